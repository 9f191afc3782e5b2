#include "net/AddressResolver.h"

#include <fmt/format.h>

#include <algorithm>
#include <asio.hpp>
#include <exception>
#include <regex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "net/KvNet.h"

namespace Holmfast {

using engine::Log;

// One outstanding lookup. The pending map owns it; the seam's callback
// holds it weakly, and an answer on its way to the main thread holds it.
struct AddressResolver::Request {
  LookupId id = 0;
  std::string host;
  double timeout = 0;   // seconds, as set when the lookup started
  double deadline = 0;  // real time
  Done done;
  AddressResolver* owner = nullptr;  // valid while live
  // Main thread writes; a worker reads it only to skip posting a dead answer.
  std::atomic<bool> live{true};
  // The seam answered (once is all that counts).
  std::atomic<bool> answered{false};
};

AddressResolver::AddressResolver() = default;

AddressResolver::~AddressResolver() { CancelAll(); }

AddressResolver::LookupId AddressResolver::Lookup(const std::string& host, Done done) {
  if (!engine::Engine::Exists()) {
    Log::Error("AddressResolver: no engine to deliver the answer for " + host);
    return 0;
  }
  auto request = std::make_shared<Request>();
  request->id = nextId_++;
  request->host = host;
  request->timeout = timeoutSeconds;
  request->deadline = engine::Time::realtimeSinceStartup() + std::max(0.0, timeoutSeconds);
  request->done = std::move(done);
  request->owner = this;
  pending_[request->id] = request;

  // The answer crosses to the main thread at the engine's next frame
  // boundary; an engine that is gone by then takes nothing.
  std::weak_ptr<engine::MainThreadQueue> mainThread = engine::Engine::Current().mainThreadQueue();
  auto deliver = [mainThread](const std::shared_ptr<Request>& r, std::string failure,
                              std::vector<std::string> addresses) {
    if (!r->live.load(std::memory_order_acquire) || r->answered.exchange(true)) return;
    auto queue = mainThread.lock();
    if (!queue) return;
    queue->Post([r, failure = std::move(failure), addresses = std::move(addresses)]() mutable {
      if (r->live.load(std::memory_order_relaxed)) r->owner->Finish(*r, std::move(failure), std::move(addresses));
    });
  };

  const NameResolver& resolve = nameResolver_ ? nameResolver_ : NameResolver(&SystemResolve);
  try {
    resolve(host, [weak = std::weak_ptr<Request>(request), deliver](std::error_code ec,
                                                                     std::vector<std::string> addresses) {
      if (auto r = weak.lock()) deliver(r, ec ? ec.message() : std::string(), std::move(addresses));
    });
  } catch (const std::exception& e) {
    deliver(request, e.what(), {});
  }
  return request->id;
}

void AddressResolver::Cancel(LookupId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  it->second->live.store(false, std::memory_order_release);
  pending_.erase(it);
}

void AddressResolver::CancelAll() {
  for (auto& [id, request] : pending_) request->live.store(false, std::memory_order_release);
  pending_.clear();
}

void AddressResolver::Update(double now) {
  std::vector<std::shared_ptr<Request>> due;
  for (const auto& [id, request] : pending_)
    if (now >= request->deadline) due.push_back(request);
  // One answer's caller may cancel or start others; each is looked at again.
  for (const auto& request : due)
    if (request->live.load(std::memory_order_relaxed))
      Finish(*request, fmt::format("name resolution of {0} timed out after {1} s", request->host, request->timeout), {});
}

void AddressResolver::Finish(Request& request, std::string failure, std::vector<std::string> addresses) {
  request.live.store(false, std::memory_order_release);
  pending_.erase(request.id);
  Done done = std::move(request.done);
  const std::string host = request.host;

  if (!failure.empty() || addresses.empty()) {
    if (!failure.empty()) Log::Error(failure);
    Log::Error("域名解析失败:" + host);
    if (done) done(false, ConnectInfo{});
    return;
  }
  for (const auto& address : addresses)
    Log::Info(fmt::format("DnsHost ip:{0} AddressFamily:{1}", address, AddressFamilyName(FamilyOf(address))));
  ConnectInfo info;
  info.ip = addresses[static_cast<std::size_t>(PickAddress(addresses))];
  info.addressFamily = FamilyOf(info.ip);
  if (info.addressFamily != KvCore::kAddressFamilyIPv4 && info.addressFamily != KvCore::kAddressFamilyIPv6)
    Log::Error(fmt::format(
        "域名解析异异常,解析出的地址协议非(InterNetworkV6 or InterNetwork) ip:{0} addressFamily:{1}", info.ip,
        AddressFamilyName(info.addressFamily)));
  if (done) done(true, info);
}

void AddressResolver::SystemResolve(const std::string& host, ResolveDone done) {
  auto resolver = std::make_shared<asio::ip::tcp::resolver>(KvCore::NetIoContext());
  // No address_configured flag: a host with only loopback interfaces still
  // gets the answers, as the platform resolvers give them. Asio runs the
  // lookup on the context's own resolver thread, never on an I/O lane.
  resolver->async_resolve(host, "", asio::ip::resolver_base::flags(),
                          [resolver, done = std::move(done)](const std::error_code& ec,
                                                             const asio::ip::tcp::resolver::results_type& results) {
                            std::vector<std::string> addresses;
                            if (!ec)
                              for (const auto& entry : results) addresses.push_back(entry.endpoint().address().to_string());
                            done(ec, std::move(addresses));
                          });
}

bool AddressResolver::IsIP4(const std::string& toTest) {
  static const std::regex pattern(R"(^\d{1,3}(\.\d{1,3}){3}$)");
  return std::regex_match(toTest, pattern);
}

int AddressResolver::FamilyOf(const std::string& address) {
  std::error_code ec;
  auto parsed = asio::ip::make_address(address, ec);
  if (ec) return -1;
  return parsed.is_v4() ? KvCore::kAddressFamilyIPv4 : KvCore::kAddressFamilyIPv6;
}

int AddressResolver::PickAddress(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return -1;
  for (int i = static_cast<int>(addresses.size()) - 1; i >= 0; --i)
    if (FamilyOf(addresses[static_cast<std::size_t>(i)]) == KvCore::kAddressFamilyIPv4) return i;
  return 0;
}

std::string AddressResolver::AddressFamilyName(int family) {
  if (family == KvCore::kAddressFamilyIPv4) return "InterNetwork";
  if (family == KvCore::kAddressFamilyIPv6) return "InterNetworkV6";
  return std::to_string(family);
}

}  // namespace Holmfast

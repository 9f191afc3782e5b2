#pragma once
// The server address of a connect or reconnect (GetConnectInfo),
// found without ever waiting on the main thread: a host name is looked up
// on a worker (the system resolver runs on the I/O context's resolver
// thread), and the answer comes back to the main thread at the engine's next
// frame boundary, where it is logged, picked and handed to the caller. A
// lookup that has not answered within `timeoutSeconds` of real time (the
// engine's clock, so a manual clock drives it in tests) fails with the
// Part's log lines; an answer after that is dropped.
//
// One resolver per network manager, so per client; nothing here is static
// but the pure helpers.
//
// Threads: Lookup, Cancel, Update and the delivery of answers run on the
// main thread. The name resolver seam may answer on any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace Holmfast {

class AddressResolver {
 public:
  // What a connection is started with: the address text and its family
  // (2 IPv4, 23 IPv6, -1 unknown).
  struct ConnectInfo {
    std::string ip = "0.0.0.0";
    int addressFamily = -1;
  };
  // The answer of one lookup, on the main thread: true with the picked
  // address, or false (already logged) when the name could not be resolved.
  using Done = std::function<void(bool ok, const ConnectInfo& info)>;
  using LookupId = std::uint64_t;  // 0 is never a lookup

  // The seam to the outside world: starts looking `host` up and calls
  // `done` once, on any thread, with the addresses in the resolver's order
  // or an error. It must not wait for the answer itself. The system
  // resolver by default; the one piece that loopback tests cannot drive,
  // so each resolver's can be replaced.
  using ResolveDone = std::function<void(std::error_code, std::vector<std::string> addresses)>;
  using NameResolver = std::function<void(const std::string& host, ResolveDone done)>;
  static void SystemResolve(const std::string& host, ResolveDone done);

  AddressResolver();
  ~AddressResolver();  // drops every outstanding lookup: its `done` never runs
  AddressResolver(const AddressResolver&) = delete;
  AddressResolver& operator=(const AddressResolver&) = delete;

  // Longest wait, in seconds of real time, for a host name's addresses.
  double timeoutSeconds = 5.0;
  // An empty resolver means the system's.
  void SetNameResolver(NameResolver resolver) { nameResolver_ = std::move(resolver); }

  // Starts looking `host` up. `done` runs on the main thread at a later
  // frame boundary, never within this call, exactly once, unless the
  // lookup is cancelled first. Main thread.
  LookupId Lookup(const std::string& host, Done done);
  // The lookup's `done` will not run; nothing is logged. Unknown or
  // finished ids are ignored.
  void Cancel(LookupId id);
  void CancelAll();
  // Main thread, once per frame: fails the lookups whose time is up.
  void Update(double now);
  std::size_t PendingCount() const { return pending_.size(); }
  bool Pending(LookupId id) const { return pending_.count(id) != 0; }

  // ---- the address rules, without state ----
  // Four groups of 1 to 3 digits; no range check ("999.1.1.1" matches).
  static bool IsIP4(const std::string& toTest);
  // The address taken from an answer: the last IPv4 one, else the first;
  // -1 for an empty answer.
  static int PickAddress(const std::vector<std::string>& addresses);
  // 2 or 23 for an address text, -1 for anything else.
  static int FamilyOf(const std::string& address);
  // "InterNetwork", "InterNetworkV6", or the number.
  static std::string AddressFamilyName(int family);

 private:
  struct Request;
  // Main thread: the answer of `request` has come, or its time is up
  // (`failure` then says so): logs it and runs the caller's `done`.
  void Finish(Request& request, std::string failure, std::vector<std::string> addresses);

  NameResolver nameResolver_;
  LookupId nextId_ = 1;
  std::map<LookupId, std::shared_ptr<Request>> pending_;
};

}  // namespace Holmfast

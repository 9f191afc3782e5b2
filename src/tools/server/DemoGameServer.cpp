/*
 * Runs a small chat lobby over ReferenceServer, which calls OnMessage and OnClose. OnMessage
 * unpacks a body with FromBody and Decode; answers are built as Fields and packed by Body and
 * Encode. Login has to come first, since chat is taken from, and Broadcast reaches, only the
 * connections in players_. playerCount_ mirrors the size of that map so that other threads can
 * read it without touching the map.
 */
#include "tools/server/DemoGameServer.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/ByteOrder.h"

namespace Holmfast {
namespace {

// Seven bits go out per byte, lowest first, with the top bit set on every byte but the last: 300
// becomes 0xAC 0x02.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Moves `at` past what it reads. False when the bytes run out or the tenth still has its top bit
// set.
bool GetVarint(const std::vector<std::uint8_t>& in, std::size_t& at, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const std::uint8_t byte = in[at++];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

constexpr int kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5;

}  // namespace

std::vector<std::uint8_t> DemoGameServer::Encode(const Fields& fields) {
  // Numbers are gathered from both maps and sorted, so fields go out in rising order; a text field
  // with several entries repeats its key for each.
  std::vector<int> numbers;
  for (const auto& [n, v] : fields.text) numbers.push_back(n);
  for (const auto& [n, v] : fields.number) numbers.push_back(n);
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::uint8_t> out;
  for (int n : numbers) {
    if (auto it = fields.number.find(n); it != fields.number.end()) {
      PutVarint(out, static_cast<std::uint64_t>(n) << 3 | kVarint);
      PutVarint(out, it->second);
    }
    if (auto it = fields.text.find(n); it != fields.text.end())
      for (const auto& text : it->second) {
        PutVarint(out, static_cast<std::uint64_t>(n) << 3 | kLengthDelimited);
        PutVarint(out, text.size());
        out.insert(out.end(), text.begin(), text.end());
      }
  }
  return out;
}

// Adds to `fields` without clearing it, and may leave it partly filled when it returns false.
bool DemoGameServer::Decode(const std::vector<std::uint8_t>& bytes, Fields& fields) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint64_t key = 0, value = 0;
    if (!GetVarint(bytes, at, key)) return false;
    // A key is the field number shifted left by three plus the wire type: 10 is field 1,
    // length-delimited.
    const int n = static_cast<int>(key >> 3);
    switch (key & 7) {
      case kVarint:
        if (!GetVarint(bytes, at, value)) return false;
        fields.number[n] = value;
        break;
      case kLengthDelimited:
        // The length is compared with the bytes left, because at + value could wrap for a huge
        // length.
        if (!GetVarint(bytes, at, value) || value > bytes.size() - at) return false;
        fields.text[n].emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + value));
        at += value;
        break;
      case kFixed64:
      case kFixed32: {
        const std::size_t width = (key & 7) == kFixed64 ? 8 : 4;
        if (width > bytes.size() - at) return false;
        at += width;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> DemoGameServer::Body(const Fields& fields) {
  const auto message = Encode(fields);
  const auto n = static_cast<std::uint32_t>(message.size());
  std::vector<std::uint8_t> body(4 + message.size());
  engine::StoreLittle(body.data(), n);
  std::copy(message.begin(), message.end(), body.begin() + 4);
  return body;
}

bool DemoGameServer::FromBody(const std::vector<std::uint8_t>& body, Fields& fields) {
  if (body.size() < 4) return false;
  const auto n = engine::LoadLittle<std::uint32_t>(body.data());
  // The count must match the rest exactly, so short and overlong bodies are both refused.
  if (n != body.size() - 4) return false;
  return Decode(std::vector<std::uint8_t>(body.begin() + 4, body.end()), fields);
}

DemoGameServer::DemoGameServer(ReferenceServer::Options options) : server_(std::move(options)) {
  server_.SetHandler([this](int connection, const ReferenceServer::Message& message) {
    return OnMessage(connection, message);
  });
  server_.SetCloseHandler([this](int connection) { OnClose(connection); });
}

std::vector<ReferenceServer::Message> DemoGameServer::OnMessage(int connection,
                                                                const ReferenceServer::Message& message) {
  if (message.id != kLoginRequest && message.id != kChatSend) return {message};
  Fields in;
  if (!FromBody(message.body, in)) return {};  // not a message of the demo: nothing to answer
  // The last entry wins when the field is repeated, as protocol buffers has it for a single-valued
  // field.
  const std::string text = in.text[1].empty() ? "" : in.text[1].back();

  if (message.id == kLoginRequest) {
    Fields reply;
    // The connection's own entry does not count as taken, so a player may log in again under the
    // same or a new name.
    const bool taken = std::any_of(players_.begin(), players_.end(), [&](const auto& p) {
      return p.first != connection && p.second == text;
    });
    const bool ok = !text.empty() && !taken;
    reply.number[1] = ok ? 1 : 0;
    reply.text[2] = {text};
    if (!ok) reply.text[3] = {text.empty() ? "a name is needed" : "the name " + text + " is in the lobby already"};
    // A refusal leaves players_ alone, so someone already logged in keeps the earlier name.
    if (ok) players_[connection] = text;
    playerCount_.store(players_.size(), std::memory_order_relaxed);
    server_.SendTo(connection, {kLoginReply, Body(reply)});
    if (ok) BroadcastPlayers();
    return {};
  }
  auto player = players_.find(connection);
  if (player == players_.end()) return {};
  Fields chat;
  // The name is the one stored at login, not anything in the message.
  chat.text[1] = {player->second};
  chat.text[2] = {text};
  Broadcast(kChatMessage, chat);
  return {};
}

void DemoGameServer::OnClose(int connection) {
  // A connection that never logged in has nothing to erase, and the others then need no new list.
  if (!players_.erase(connection)) return;
  playerCount_.store(players_.size(), std::memory_order_relaxed);
  BroadcastPlayers();
}

void DemoGameServer::Broadcast(std::uint16_t id, const Fields& fields) {
  const auto body = Body(fields);
  for (const auto& [connection, name] : players_) server_.SendTo(connection, {id, body});
}

void DemoGameServer::BroadcastPlayers() {
  Fields list;
  auto& names = list.text[1];
  for (const auto& [connection, name] : players_) names.push_back(name);
  // players_ runs by connection number, so the names need a sort of their own.
  std::sort(names.begin(), names.end());
  Broadcast(kPlayerList, list);
}

}  // namespace Holmfast

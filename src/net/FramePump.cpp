#include "net/FramePump.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "codec/Chlxor.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"
#include "net/ScriptDispatch.h"

namespace Holmfast {

using engine::Log;
using KvCore::KvNet;

FramePump::FramePump(ScriptDispatch& scripts) : scripts_(scripts) {}

FramePump::~FramePump() = default;

void FramePump::SetConnection(std::shared_ptr<KvNet> net) {
  std::lock_guard parser(parserLock_);
  net_ = std::move(net);
}

void FramePump::SendMessage(ByteBuffer* buffer) {
  if (!buffer) {
    Log::Error("SendMessage: no message buffer");
    return;
  }
  const std::span<const std::uint8_t> message = buffer->Written();
  const std::size_t length = message.size();
  if (length < 2 || length > static_cast<std::size_t>(kMaxScriptBuffer)) {
    // Either the id is missing (the peer would read a frame shorter than its
    // header) or the frame length would not fit its 16 bits.
    Log::Error(length < 2 ? fmt::format("SendMessage: a message of {0} bytes has no message id", length)
                          : fmt::format("SendMessage: a message of {0} bytes does not fit one frame (at most {1})",
                                        length, kMaxScriptBuffer));
    buffer->Close();
    return;
  }
  // The script wrote the id first; the rest is the body.
  const auto id = engine::LoadLittle<std::uint16_t>(message.data());
  Frame::Make(id, message.subspan(2), sendFrame_);
  // A refusal shows as the connection's state, which the check reports.
  Send(sendFrame_, static_cast<std::int32_t>(sendFrame_.size()));
  if (net_) scripts_.NoteSent(id);
  buffer->Close();
}

void FramePump::Send(std::span<const std::uint8_t> bytes, std::int32_t size) {
  // Main thread: the only writer of net_, so reading it needs no lock.
  if (size <= 0 || !net_) return;
  if (static_cast<std::size_t>(size) > bytes.size()) {
    Log::Error(fmt::format("Send: {0} bytes asked for, {1} given", size, bytes.size()));
    return;
  }
  net_->Send(bytes, 0, size);
}

void FramePump::ProcessMsg() {
  if (Holding()) return;
  std::lock_guard parser(parserLock_);
  // The current connection's ring, whichever connection's receive ran us.
  KvNet* net = net_.get();
  if (!net || net->ProtocolFailed()) return;
  KvCore::KvStreamBuffer& ring = net->GetRecvBuffer();

  bool malformed = false;
  int left = kProcessLimit;
  {
    const Chlxor::Hold cipher;  // one table for the run's frames
    for (; left > 0; --left) {
      Frame::Header header;
      const Frame::CutStatus status = Frame::PeekHeader(ring, header);
      if (status == Frame::CutStatus::kIncomplete) break;
      if (status == Frame::CutStatus::kMalformed) {
        Log::Error(fmt::format("pid {0} frame length {1} is shorter than the {2}-byte header, id:{3}", header.id,
                               header.length, Frame::kHeaderSize, net->id));
        malformed = true;
        break;
      }
      const auto bodyLength = static_cast<std::size_t>(header.length - Frame::kHeaderSize);
      try {
        Frame::TakeBody(ring, header, inbox_.Push(header.id, bodyLength));
      } catch (const std::exception& e) {
        // No room for the message: this frame only is lost. (No stack trace:
        // C++ exceptions carry none.)
        ring.ShiftRead(header.length);
        Log::Error(fmt::format("pid {0} exception {1} \n{2}", header.id, e.what(), ""));
      }
    }
  }
  budgetSpent_.store(left == 0, std::memory_order_relaxed);

  // Handed over in one go, so the main thread meets the queue lock once per run.
  const std::size_t parsed = inbox_.size();
  const std::size_t limit = MaxQueuedMessages();
  std::size_t queued = 0;
  std::int32_t firstRefused = 0;
  {
    std::lock_guard queue(msgLock_);
    const std::size_t room = limit > msgLuaBuffs.size() ? limit - msgLuaBuffs.size() : 0;
    queued = std::min(room, parsed);
    if (queued < parsed) firstRefused = inbox_.IdAt(queued);
    msgLuaBuffs.Splice(inbox_, queued);
    pending_.store(msgLuaBuffs.size(), std::memory_order_release);
  }
  const bool full = queued < parsed;
  if (full)
    Log::Error(fmt::format("pid {0}: {1} received messages wait for the scripts already (maxQueuedMessages), id:{2}",
                           firstRefused, limit, net->id));
  if (malformed || full) net->OnProtocolError();
}

void FramePump::PopMsg() {
  // Read without the parser lock: a stale answer costs one frame's delay or
  // one run that finds nothing to do.
  if (budgetSpent_.load(std::memory_order_relaxed)) ProcessMsg();
  if (pending_.load(std::memory_order_acquire) == 0) return;
  ByteBuffInfo entry;
  {
    std::lock_guard queue(msgLock_);
    if (msgLuaBuffs.empty()) return;
    entry = msgLuaBuffs.Front();
  }
  // Not under the queue lock: the handler may run the parser, which appends.
  entry._bb->createReader();
  scripts_.DeliverMessage(entry._op, entry._bb);
  {
    std::lock_guard queue(msgLock_);
    if (!msgLuaBuffs.empty() && msgLuaBuffs.FrontBuffer() == entry._bb) msgLuaBuffs.PopFront();
    pending_.store(msgLuaBuffs.size(), std::memory_order_release);
  }
  entry._bb->Close();
}

void FramePump::OnReceived() { ProcessMsg(); }

void FramePump::ResetReceiveRing(KvCore::KvStreamBuffer& ring) {
  std::lock_guard parser(parserLock_);
  ring.Reset();
}

std::vector<ByteBuffInfo> FramePump::PeekMessages() const {
  std::lock_guard queue(msgLock_);
  return msgLuaBuffs.Peek();
}

std::size_t FramePump::PendingMessageCount() const { return pending_.load(std::memory_order_acquire); }

void FramePump::ClearMessages() {
  std::lock_guard queue(msgLock_);
  msgLuaBuffs.Clear();
  pending_.store(0, std::memory_order_release);
}

}  // namespace Holmfast

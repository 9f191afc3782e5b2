#pragma once
// The frame pump of one network manager: frames the scripts'
// messages onto the current connection, cuts received frames out of the
// current connection's receive ring on the receiving thread, queues them,
// and each frame hands the oldest one to the script dispatch.
//
// Threads: ProcessMsg normally runs on the I/O thread that completed a
// receive (this is the connections' KvNetSink); everything else runs on the
// main thread. Parser runs are serialised by the parser lock, which also
// guards the pump's view of the current connection and the run's inbox; the
// queue of parsed messages has its own lock, which a run takes once to hand
// over its inbox. Parsing allocates nothing per frame: bodies go into the
// inbox's reused arrays, and a message is made a ByteBuffer on the main
// thread, when it is dispatched.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "net/Frame.h"
#include "net/KvNetSink.h"
#include "net/MessageQueue.h"

namespace KvCore {
class KvNet;
}  // namespace KvCore

namespace Holmfast {

class ByteBuffer;
class ScriptDispatch;

class FramePump final : public KvCore::KvNetSink {
 public:
  static constexpr std::int32_t kMessageCapacity = 65536;                  // data array of a received message
  static constexpr std::int32_t kMaxScriptBuffer = Frame::kMaxLength - 4;  // id + body
  static constexpr std::int32_t kProcessLimit = 100;
  static constexpr std::size_t kDefaultMaxQueuedMessages = 4096;

  explicit FramePump(ScriptDispatch& scripts);
  ~FramePump();
  FramePump(const FramePump&) = delete;
  FramePump& operator=(const FramePump&) = delete;

  // The connection whose rings the pump uses from now on (none: nullptr).
  // Main thread; waits for a parser run in progress.
  void SetConnection(std::shared_ptr<KvCore::KvNet> net);

  // Frames the script's writer-mode buffer onto the current connection and
  // closes it. Buffers shorter than the 2-byte id or longer than 65,531
  // bytes cannot be framed: an error is logged and nothing is sent.
  void SendMessage(ByteBuffer* buffer);
  // The first `size` bytes as they are (no frame, no cipher).
  void Send(std::span<const std::uint8_t> bytes, std::int32_t size);
  // The frame parser: at most 100 frames of the current connection's
  // receive ring per run. Any thread; runs are serialised.
  void ProcessMsg();
  // Main thread, once per frame: runs the parser again when its last run
  // stopped at the budget (no received block may come to run it), then hands
  // the first parsed message to "networkmgr.OnSocket" and closes it.
  void PopMsg();

  // While held the parser does nothing (scripts: NetworkManager.SetHolding).
  void SetHolding(bool hold) { hold_.store(hold, std::memory_order_release); }
  bool Holding() const { return hold_.load(std::memory_order_acquire); }
  // Most received messages waiting for the scripts, which take one per
  // frame. A peer that sends more ends its connection like a malformed
  // frame does (state 7), instead of holding the client's memory.
  void SetMaxQueuedMessages(std::size_t limit) { maxQueued_.store(limit, std::memory_order_relaxed); }
  std::size_t MaxQueuedMessages() const { return maxQueued_.load(std::memory_order_relaxed); }

  // A copy of the parsed messages not yet dispatched, in arrival order.
  std::vector<ByteBuffInfo> PeekMessages() const;
  std::size_t PendingMessageCount() const;
  // Drops every parsed message not yet dispatched.
  void ClearMessages();

 private:
  // KvCore::KvNetSink: every connection's received block runs the parser,
  // and its receive ring is emptied only under the parser lock.
  void OnReceived() override;
  void ResetReceiveRing(KvCore::KvStreamBuffer& ring) override;

  ScriptDispatch& scripts_;
  std::atomic<bool> hold_{false};
  std::atomic<std::size_t> maxQueued_{kDefaultMaxQueuedMessages};
  std::vector<std::uint8_t> sendFrame_;  // SendMessage's frame, kept for the next one

  std::mutex parserLock_;
  std::shared_ptr<KvCore::KvNet> net_;     // written under parserLock_ by the main thread
  MessageQueue inbox_{kMessageCapacity};   // one run's messages, under the parser lock
  std::atomic<bool> budgetSpent_{false};  // the last parser run stopped at its 100 frames
  mutable std::mutex msgLock_;
  mutable MessageQueue msgLuaBuffs{kMessageCapacity};  // peeking makes the buffers
  // msgLuaBuffs.size(), written under msgLock_: the main thread looks at it
  // every frame without meeting the receiving thread on the lock.
  std::atomic<std::size_t> pending_{0};
};

}  // namespace Holmfast

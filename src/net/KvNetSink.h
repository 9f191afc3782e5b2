#pragma once
// What a connection (KvNet) hands to its owner, the consumer of its receive
// ring. The owner's parser may read a ring on any connection's I/O thread,
// so the lock that guards the ring is the owner's.
namespace KvCore {

class KvStreamBuffer;

class KvNetSink {
 public:
  // A received block has just been written into the receive ring. On the
  // I/O thread that received it, under the connection's recv lock.
  virtual void OnReceived() = 0;
  // Empties `ring` under the owner's lock, so that no parser run reads it
  // meanwhile. Under the connection's recv and send locks.
  virtual void ResetReceiveRing(KvStreamBuffer& ring) = 0;

 protected:
  ~KvNetSink() = default;
};

}  // namespace KvCore

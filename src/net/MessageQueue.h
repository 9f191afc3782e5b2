#pragma once
// Received messages in arrival order, as the frame pump keeps them: the
// bodies back to back in one array and a record per message, both kept as
// messages leave, so that a steady stream of frames is queued without
// allocating once the arrays have grown to its size. A message becomes the
// ByteBuffer that scripts see (capacity mode, the body at its start) the
// first time it is asked for, and stays that same buffer.
//
// One thread at a time; the frame pump guards each queue with a lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Holmfast {

class ByteBuffer;

// One parsed message, owned by the queue until it has been dispatched.
struct ByteBuffInfo {
  std::int32_t _op = 0;
  std::shared_ptr<ByteBuffer> _bb;
};

class MessageQueue {
 public:
  // `capacity`: the data array of each message's ByteBuffer.
  explicit MessageQueue(std::int32_t capacity) : capacity_(capacity) {}

  std::size_t size() const { return records_.size() - first_; }
  bool empty() const { return size() == 0; }

  // A new last message with a body of `length` bytes, to be filled through
  // the span before anything else changes the queue. Throws std::bad_alloc
  // when the arrays cannot grow; the queue is unchanged then.
  std::span<std::uint8_t> Push(std::int32_t id, std::size_t length);
  // The id of message `index` (0: the first).
  std::int32_t IdAt(std::size_t index) const { return records_[first_ + index].info._op; }

  // The first message, made a ByteBuffer if it is not one yet.
  const ByteBuffInfo& Front();
  // The first message's ByteBuffer if it was made, else null.
  const std::shared_ptr<ByteBuffer>& FrontBuffer() const { return records_[first_].info._bb; }
  void PopFront();
  // Every message, each made a ByteBuffer.
  std::vector<ByteBuffInfo> Peek();
  void Clear();

  // Moves the first `count` messages of `from` behind the last of this
  // queue and drops the rest of `from`, which ends empty.
  void Splice(MessageQueue& from, std::size_t count);

 private:
  struct Record {
    ByteBuffInfo info;  // info._bb: null until made
    std::size_t offset = 0;  // the body in bytes_
    std::size_t length = 0;
  };

  void Materialise(Record& record);
  // Moves the live messages to the front of both arrays.
  void Compact();
  // Room for `records` more records and `bytes` more body bytes.
  void Reserve(std::size_t records, std::size_t bytes);

  std::int32_t capacity_;
  std::vector<Record> records_;  // live from first_ on
  std::size_t first_ = 0;
  std::vector<std::uint8_t> bytes_;  // its size is its high-water mark, so growing zeroes only new room
  std::size_t end_ = 0;              // bodies end here
};

}  // namespace Holmfast

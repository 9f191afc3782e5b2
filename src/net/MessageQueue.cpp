/*
 * Keeps message bodies back to back in one byte array, located by the offset and length in each
 * record. Push appends and PopFront merely advances first_; the room in front is won back when the
 * queue runs empty or when Reserve finds an array full. Front and Peek copy a body into its
 * ByteBuffer on first request. Front and PopFront need a non-empty queue.
 */
#include "net/MessageQueue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "net/ByteBuffer.h"

namespace Holmfast {

std::span<std::uint8_t> MessageQueue::Push(std::int32_t id, std::size_t length) {
  Reserve(1, length);
  Record& record = records_.emplace_back();  // reserved: cannot throw
  record.info._op = id;
  record.offset = end_;
  record.length = length;
  const std::span<std::uint8_t> body(bytes_.data() + end_, length);
  end_ += length;
  return body;
}

const ByteBuffInfo& MessageQueue::Front() {
  Record& record = records_[first_];
  Materialise(record);
  return record.info;
}

void MessageQueue::PopFront() {
  // The record stays in the array until a later Clear or Compact, so the queue's hold on the
  // buffer is dropped here.
  records_[first_].info._bb.reset();
  if (++first_ == records_.size()) Clear();
}

std::vector<ByteBuffInfo> MessageQueue::Peek() {
  std::vector<ByteBuffInfo> out;
  out.reserve(size());
  for (std::size_t i = first_; i < records_.size(); ++i) {
    Materialise(records_[i]);
    out.push_back(records_[i].info);
  }
  return out;
}

void MessageQueue::Clear() {
  // Neither array gives up its memory: clear keeps the capacity and bytes_ keeps its size, so
  // later pushes reuse both.
  records_.clear();
  first_ = 0;
  end_ = 0;
}

void MessageQueue::Splice(MessageQueue& from, std::size_t count) {
  count = std::min(count, from.size());
  if (count == 0) {
    from.Clear();
    return;
  }
  if (empty()) {
    // What usually happens: the scripts took every message before these
    // came, so the arrays change places and nothing is copied.
    Clear();
    std::swap(records_, from.records_);
    std::swap(first_, from.first_);
    std::swap(bytes_, from.bytes_);
    std::swap(end_, from.end_);
    // Popped records before first_ came along and stay. With first_ 1 and count 2, records from
    // index 3 on go, and end_ drops to the end of record 2, so the next Push writes over the
    // discarded bodies.
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(first_ + count), records_.end());
    end_ = records_.back().offset + records_.back().length;
  } else {
    const Record& first = from.records_[from.first_];
    const Record& last = from.records_[from.first_ + count - 1];
    const std::size_t base = first.offset;
    const std::size_t total = last.offset + last.length - base;
    Reserve(count, total);
    for (std::size_t i = 0; i < count; ++i) {
      Record& r = from.records_[from.first_ + i];
      // Buffers already made move with their record. With end_ 100 and base 40, a body at 55 lands
      // at 115; end_ must not advance before the copy below.
      records_.push_back(Record{std::move(r.info), end_ + (r.offset - base), r.length});
    }
    if (total > 0) std::memcpy(bytes_.data() + end_, from.bytes_.data() + base, total);
    end_ += total;
  }
  from.Clear();
}

void MessageQueue::Materialise(Record& record) {
  if (record.info._bb) return;
  const auto body = bytes_.begin() + static_cast<std::ptrdiff_t>(record.offset);
  record.info._bb =
      std::make_shared<ByteBuffer>(ByteArray(body, body + static_cast<std::ptrdiff_t>(record.length)), capacity_);
}

void MessageQueue::Compact() {
  const std::size_t begin = first_ < records_.size() ? records_[first_].offset : end_;
  // With the first live body at 300 and end_ at 500, 200 bytes move to 0 and each offset drops by
  // 300. The ranges may overlap, hence memmove.
  if (end_ > begin) std::memmove(bytes_.data(), bytes_.data() + begin, end_ - begin);
  end_ -= begin;
  records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(first_));
  for (Record& r : records_) r.offset -= begin;
  first_ = 0;
}

void MessageQueue::Reserve(std::size_t records, std::size_t bytes) {
  if (records_.size() + records <= records_.capacity() && end_ + bytes <= bytes_.size()) return;
  // Messages that left make room first; the arrays grow only for what is
  // still queued, and then by doubling.
  if (first_ > 0) Compact();
  // Resized, not just reserved, because bodies are written through data(). From 1000 bytes, a need
  // of 1100 gives 2000 and a need of 2400 gives 2400.
  if (end_ + bytes > bytes_.size()) bytes_.resize(std::max(end_ + bytes, 2 * bytes_.size()));
  if (records_.size() + records > records_.capacity())
    records_.reserve(std::max(records_.size() + records, 2 * records_.capacity()));
}

}  // namespace Holmfast

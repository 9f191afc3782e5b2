#pragma once
// Fixed-capacity byte ring between a socket and the code on either side of it.
//
// Lock-free for exactly one producer thread and one consumer thread. The two
// offsets are free-running 32-bit counters (never reduced modulo the
// capacity), so the whole capacity is usable and a full ring is told from an
// empty one by the counters alone. The physical position of a counter is
// counter % capacity; keep the capacity a power of two so that position stays
// continuous when a counter wraps past 2^32.
//
// Both sides can peek before committing: TryRead + ShiftRead on the consumer
// side (look at a frame header, take the frame once all of it is there),
// TryWrite + ShiftWrite on the producer side.
//
// Each side keeps its own copy of the other side's counter and reads the
// shared one only when its copy says there is too little room (producer) or
// too little data (consumer): while the ring is neither full nor empty, the
// two threads never touch each other's cache lines.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace KvCore {

class KvStreamBuffer {
 public:
  // Allocates the storage once; nothing is allocated afterwards.
  // Throws std::invalid_argument for a capacity below 1.
  explicit KvStreamBuffer(int32_t iBufSize);

  KvStreamBuffer(const KvStreamBuffer&) = delete;
  KvStreamBuffer& operator=(const KvStreamBuffer&) = delete;

  // Empties the ring. Not synchronised: call only while neither side uses it.
  void Reset();

  // Fresh counts from the shared counters; any thread may ask.
  int32_t ReadAvailable() const;
  int32_t WriteAvailable() const;
  int32_t Capacity() const { return m_iBufSize; }

  // Consumer side.
  // Peek: copies iSize bytes into kBuf[iOffset..]; the read counter stays.
  bool TryRead(std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) const;
  // Commit: consumes iSize bytes without checking how many are readable.
  void ShiftRead(int32_t iSize);
  // Copy out and commit; does nothing when fewer than iSize bytes are readable.
  void Read(std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize);

  // Producer side.
  // Copies iSize bytes from kBuf[iOffset..] into the ring without publishing them.
  bool TryWrite(std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize);
  // Publish: makes iSize more bytes readable without checking the free space.
  void ShiftWrite(int32_t iSize);
  // Copy in and publish; does nothing when the free space is below iSize.
  void Write(std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize);

  // Every operation treats a negative iSize, or an iOffset/iSize that reaches
  // outside kBuf, as a refused request: nothing is copied and no counter moves
  // (TryRead/TryWrite return false). A negative size can only come from a
  // malformed frame length, and must never move a counter backwards.

 private:
  // Two lines: x86 fetches cache lines in adjacent pairs, and some ARM cores
  // have 128-byte lines.
  static constexpr size_t kLine = 128;

  // The consumer's read counter when at least iSize bytes are readable.
  bool Readable(int32_t iSize, uint32_t& uReadOffset) const;
  // The producer's write counter when at least iSize bytes are free.
  bool Writable(int32_t iSize, uint32_t& uWriteOffset);
  // counter % capacity.
  uint32_t Position(uint32_t uOffset) const;
  void CopyOut(uint32_t uReadOffset, std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) const;
  void CopyIn(uint32_t uWriteOffset, std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize);

  // Page-aligned storage: block copies of aligned sources (a socket's receive
  // buffer, a frame) then neither split cache lines nor alias the source in
  // the low address bits, and a 4 KiB block is one page for the prefetchers.
  struct PageDelete {
    void operator()(uint8_t* p) const;
  };

  const int32_t m_iBufSize;
  const uint32_t m_uMask;  // capacity - 1 for a power of two, else 0
  const std::unique_ptr<uint8_t[], PageDelete> m_kBuf;
  // The consumer's line: its counter and its last look at the producer's.
  // Only the consumer writes either (TryRead is const but refreshes its copy).
  alignas(kLine) std::atomic<uint32_t> m_uReadOffset{0};
  mutable uint32_t m_uWriteSeen = 0;
  // The producer's line: its counter and its last look at the consumer's.
  alignas(kLine) std::atomic<uint32_t> m_uWriteOffset{0};
  uint32_t m_uReadSeen = 0;
  // (The class's alignment pads its size, so nothing that follows the ring
  // shares the producer's line.)
};

}  // namespace KvCore

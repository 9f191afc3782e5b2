#include "net/KvStreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace KvCore {
namespace {

int32_t CheckedCapacity(int32_t iBufSize) {
  // A zero capacity would make every position a division by zero.
  if (iBufSize < 1) throw std::invalid_argument("KvStreamBuffer: capacity must be positive, got " + std::to_string(iBufSize));
  return iBufSize;
}

constexpr std::align_val_t kPage{4096};

uint8_t* PageAligned(int32_t size) {
  auto* p = static_cast<uint8_t*>(::operator new(static_cast<size_t>(size), kPage));
  std::memset(p, 0, static_cast<size_t>(size));
  return p;
}

// The caller's range kBuf[iOffset, iOffset + iSize) must exist.
bool ValidRange(size_t uBufLength, int32_t iOffset, int32_t iSize) {
  return iSize >= 0 && iOffset >= 0 && static_cast<uint64_t>(iOffset) + static_cast<uint64_t>(iSize) <= uBufLength;
}

}  // namespace

KvStreamBuffer::KvStreamBuffer(int32_t iBufSize)
    : m_iBufSize(CheckedCapacity(iBufSize)),
      m_uMask((iBufSize & (iBufSize - 1)) == 0 ? static_cast<uint32_t>(iBufSize) - 1 : 0),
      m_kBuf(PageAligned(iBufSize)) {}

void KvStreamBuffer::PageDelete::operator()(uint8_t* p) const { ::operator delete(p, kPage); }

uint32_t KvStreamBuffer::Position(uint32_t uOffset) const {
  // A division costs more than the rest of a small read or write.
  return m_uMask != 0 ? uOffset & m_uMask : uOffset % static_cast<uint32_t>(m_iBufSize);
}

void KvStreamBuffer::Reset() {
  m_uReadOffset.store(0, std::memory_order_relaxed);
  m_uWriteOffset.store(0, std::memory_order_relaxed);
  m_uWriteSeen = 0;
  m_uReadSeen = 0;
}

// Any thread. Acquire, so that a side which acts on the count also sees the
// bytes (or the freed room) behind it; the pairs are described below.
int32_t KvStreamBuffer::ReadAvailable() const {
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  return static_cast<int32_t>(w - r);
}

int32_t KvStreamBuffer::WriteAvailable() const {
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  return static_cast<int32_t>(static_cast<uint32_t>(m_iBufSize) + r - w);
}

// Memory order, one pair per direction:
//  - bytes: the producer copies them in, then stores its counter with
//    release; the consumer loads that counter with acquire before it copies
//    them out. The copy-in thus happens before the copy-out.
//  - room: the consumer copies bytes out, then stores its counter with
//    release; the producer loads that counter with acquire before it writes
//    over their room. The copy-out thus happens before the overwrite.
// A side's own counter is written only by itself, so it reads it relaxed.
// A copy of the other side's counter is never ahead of it, so a copy that
// shows enough data or room is true; only a short one sends a side to the
// shared counter.

bool KvStreamBuffer::Readable(int32_t iSize, uint32_t& uReadOffset) const {
  const uint32_t r = m_uReadOffset.load(std::memory_order_relaxed);
  const uint32_t cap = static_cast<uint32_t>(m_iBufSize);
  const uint32_t n = static_cast<uint32_t>(iSize);
  uReadOffset = r;
  // Unsigned: a copy left behind by the unchecked commits reads as more than
  // the capacity, and is refreshed like a short one.
  if (uint32_t seen = m_uWriteSeen - r; seen <= cap && seen >= n) return true;
  m_uWriteSeen = m_uWriteOffset.load(std::memory_order_acquire);  // pairs with the producer's release store
  return static_cast<int32_t>(m_uWriteSeen - r) >= iSize;
}

bool KvStreamBuffer::Writable(int32_t iSize, uint32_t& uWriteOffset) {
  const uint32_t w = m_uWriteOffset.load(std::memory_order_relaxed);
  const uint32_t cap = static_cast<uint32_t>(m_iBufSize);
  const uint32_t n = static_cast<uint32_t>(iSize);
  uWriteOffset = w;
  if (uint32_t used = w - m_uReadSeen; used <= cap && cap - used >= n) return true;
  m_uReadSeen = m_uReadOffset.load(std::memory_order_acquire);  // pairs with the consumer's release store
  return static_cast<int32_t>(cap + m_uReadSeen - w) >= iSize;
}

void KvStreamBuffer::CopyOut(uint32_t uReadOffset, std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) const {
  const uint32_t cap = static_cast<uint32_t>(m_iBufSize);
  const uint32_t n = static_cast<uint32_t>(iSize);
  const uint32_t p = Position(uReadOffset);
  const uint32_t first = std::min(cap - p, n);
  uint8_t* dst = kBuf.data() + iOffset;
  if (first > 0) std::memcpy(dst, m_kBuf.get() + p, first);
  if (n > first) std::memcpy(dst + first, m_kBuf.get(), n - first);
}

void KvStreamBuffer::CopyIn(uint32_t uWriteOffset, std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  const uint32_t cap = static_cast<uint32_t>(m_iBufSize);
  const uint32_t n = static_cast<uint32_t>(iSize);
  const uint32_t p = Position(uWriteOffset);
  const uint32_t first = std::min(cap - p, n);
  const uint8_t* src = kBuf.data() + iOffset;
  if (first > 0) std::memcpy(m_kBuf.get() + p, src, first);
  if (n > first) std::memcpy(m_kBuf.get(), src + first, n - first);
}

bool KvStreamBuffer::TryRead(std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) const {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return false;
  uint32_t r;
  if (!Readable(iSize, r)) return false;
  CopyOut(r, kBuf, iOffset, iSize);
  return true;
}

void KvStreamBuffer::ShiftRead(int32_t iSize) {
  if (iSize < 0) return;
  const uint32_t r = m_uReadOffset.load(std::memory_order_relaxed);
  // Release: the bytes copied out before are read before the producer may reuse their room.
  m_uReadOffset.store(r + static_cast<uint32_t>(iSize), std::memory_order_release);
}

void KvStreamBuffer::Read(std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return;
  uint32_t r;
  if (!Readable(iSize, r)) return;
  CopyOut(r, kBuf, iOffset, iSize);
  // Release: pairs with the producer's acquire load in Writable.
  m_uReadOffset.store(r + static_cast<uint32_t>(iSize), std::memory_order_release);
}

bool KvStreamBuffer::TryWrite(std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return false;
  uint32_t w;
  if (!Writable(iSize, w)) return false;
  CopyIn(w, kBuf, iOffset, iSize);
  return true;
}

void KvStreamBuffer::ShiftWrite(int32_t iSize) {
  if (iSize < 0) return;
  const uint32_t w = m_uWriteOffset.load(std::memory_order_relaxed);
  // Release: the bytes copied in before are visible to the consumer's acquire load.
  m_uWriteOffset.store(w + static_cast<uint32_t>(iSize), std::memory_order_release);
}

void KvStreamBuffer::Write(std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return;
  uint32_t w;
  if (!Writable(iSize, w)) return;
  CopyIn(w, kBuf, iOffset, iSize);
  // Release: pairs with the consumer's acquire load in Readable.
  m_uWriteOffset.store(w + static_cast<uint32_t>(iSize), std::memory_order_release);
}

}  // namespace KvCore

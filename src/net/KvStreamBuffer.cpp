#include "net/KvStreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace KvCore {
namespace {

int32_t CheckedCapacity(int32_t iBufSize) {
  // A zero capacity would make every position a division by zero.
  if (iBufSize < 1) throw std::invalid_argument("KvStreamBuffer: capacity must be positive, got " + std::to_string(iBufSize));
  return iBufSize;
}

// The caller's range kBuf[iOffset, iOffset + iSize) must exist.
bool ValidRange(size_t uBufLength, int32_t iOffset, int32_t iSize) {
  return iSize >= 0 && iOffset >= 0 && static_cast<uint64_t>(iOffset) + static_cast<uint64_t>(iSize) <= uBufLength;
}

#if defined(__SANITIZE_THREAD__)
#define KV_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_TSAN 1
#endif
#endif

// Full fence between the copy and the store that publishes it. The release
// store alone orders the copy for the other side's acquire load; the fence
// also keeps the copy from moving past anything this thread does afterwards.
// ThreadSanitizer does not model stand-alone fences (and warns about them),
// so its builds rely on the release store, which is what it checks.
inline void FullFence() {
#ifndef KV_TSAN
  std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

}  // namespace

KvStreamBuffer::KvStreamBuffer(int32_t iBufSize)
    : m_iBufSize(CheckedCapacity(iBufSize)), m_kBuf(new uint8_t[static_cast<size_t>(iBufSize)]()) {}

void KvStreamBuffer::Reset() {
  m_uReadOffset.store(0, std::memory_order_release);
  m_uWriteOffset.store(0, std::memory_order_release);
}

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

void KvStreamBuffer::CopyOut(uint32_t uReadOffset, std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) const {
  const uint32_t cap = static_cast<uint32_t>(m_iBufSize);
  const uint32_t n = static_cast<uint32_t>(iSize);
  const uint32_t p = uReadOffset % cap;
  const uint32_t first = std::min(cap - p, n);
  uint8_t* dst = kBuf.data() + iOffset;
  if (first > 0) std::memcpy(dst, m_kBuf.get() + p, first);
  if (n > first) std::memcpy(dst + first, m_kBuf.get(), n - first);
}

void KvStreamBuffer::CopyIn(uint32_t uWriteOffset, std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  const uint32_t cap = static_cast<uint32_t>(m_iBufSize);
  const uint32_t n = static_cast<uint32_t>(iSize);
  const uint32_t p = uWriteOffset % cap;
  const uint32_t first = std::min(cap - p, n);
  const uint8_t* src = kBuf.data() + iOffset;
  if (first > 0) std::memcpy(m_kBuf.get() + p, src, first);
  if (n > first) std::memcpy(m_kBuf.get(), src + first, n - first);
}

bool KvStreamBuffer::TryRead(std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) const {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return false;
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  if (static_cast<int32_t>(w - r) < iSize) return false;
  CopyOut(r, kBuf, iOffset, iSize);
  return true;
}

void KvStreamBuffer::ShiftRead(int32_t iSize) {
  if (iSize < 0) return;
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  m_uReadOffset.store(r + static_cast<uint32_t>(iSize), std::memory_order_release);
}

void KvStreamBuffer::Read(std::span<uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return;
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  if (static_cast<int32_t>(w - r) < iSize) return;
  CopyOut(r, kBuf, iOffset, iSize);
  // The bytes must be out before the producer may see their room as free.
  FullFence();
  m_uReadOffset.store(r + static_cast<uint32_t>(iSize), std::memory_order_release);
}

bool KvStreamBuffer::TryWrite(std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return false;
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  if (static_cast<int32_t>(static_cast<uint32_t>(m_iBufSize) + r - w) < iSize) return false;
  CopyIn(w, kBuf, iOffset, iSize);
  return true;
}

void KvStreamBuffer::ShiftWrite(int32_t iSize) {
  if (iSize < 0) return;
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  m_uWriteOffset.store(w + static_cast<uint32_t>(iSize), std::memory_order_release);
}

void KvStreamBuffer::Write(std::span<const uint8_t> kBuf, int32_t iOffset, int32_t iSize) {
  if (!ValidRange(kBuf.size(), iOffset, iSize)) return;
  uint32_t r = m_uReadOffset.load(std::memory_order_acquire);
  uint32_t w = m_uWriteOffset.load(std::memory_order_acquire);
  if (static_cast<int32_t>(static_cast<uint32_t>(m_iBufSize) + r - w) < iSize) return;
  CopyIn(w, kBuf, iOffset, iSize);
  // The bytes must be in place before the consumer may see them as readable.
  FullFence();
  m_uWriteOffset.store(w + static_cast<uint32_t>(iSize), std::memory_order_release);
}

}  // namespace KvCore

#include "codec/Chlxor.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "codec/CipherSettings.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"

namespace Holmfast {
namespace {

// The reset table's generators: full-period affine maps on bytes, so each
// half is a permutation of 0..255. Changing any of these breaks every
// server and every enciphered script file; they are pinned by a test.
constexpr std::uint8_t kFirstSeed = 0x6B;
constexpr std::uint8_t NextFirst(std::uint8_t x) { return static_cast<std::uint8_t>(5 * x + 0x3B); }
constexpr std::uint8_t kSecondSeed = 0xC5;
constexpr std::uint8_t NextSecond(std::uint8_t x) { return static_cast<std::uint8_t>(29 * x + 0x97); }

constexpr std::size_t kHalf = Chlxor::kTableSize / 2;

// The cipher's process-wide state.
//
// A call's keystream depends only on the table and the position in the
// call, so the whole period is expanded once per key into a Keys and a call
// is one XOR of the caller's bytes with its start.
//
// Calls take no lock and write no shared line: each thread announces the
// Keys it is about to read in a slot of its own (a hazard pointer), then
// checks that they are still the current ones. Re-keying fills the Keys not
// in use, publishes them, and waits until no slot names the old ones; those
// become the spare for the next re-key. So a call reads one table from its
// first byte to its last, and a re-key waits only for calls in progress. (A
// seqlock would not do: a call writes the caller's bytes in place and could
// not be retried after seeing a torn table.)
using XorFn = void (*)(std::uint8_t* data, const std::uint8_t* key, std::size_t n);
XorFn PickXor();

struct Keys {
  std::array<std::uint8_t, Chlxor::kTableSize> table{};
  alignas(64) std::uint8_t keystream[Chlxor::kPeriod]{};
};

// One thread's slot: the Keys its calls in progress read, or null.
struct Reader {
  Reader();
  ~Reader();
  alignas(64) std::atomic<const Keys*> reading{nullptr};
  // This thread's own: how many calls and holds are in progress, on which Keys.
  int depth = 0;
  const Keys* held = nullptr;
};

struct State {
  XorFn xorInto = PickXor();
  alignas(64) std::atomic<bool> open{true};
  Keys keys[2];
  std::atomic<const Keys*> current{&keys[0]};
  std::mutex rekey;      // one re-key at a time
  std::mutex readersLock;  // guards `readers`; a thread joins once and leaves at its end
  std::vector<Reader*> readers;
};

// Never destroyed: a thread may leave (and drop its slot) after static
// destruction has begun.
State& state() {
  static State* s = new State;
  return *s;
}

Reader::Reader() {
  State& s = state();
  std::lock_guard guard(s.readersLock);
  s.readers.push_back(this);
}

Reader::~Reader() {
  State& s = state();
  std::lock_guard guard(s.readersLock);
  std::erase(s.readers, this);
}

Reader& ThisThread() {
  thread_local Reader r;
  return r;
}

// The current Keys, safe to read until the matching Leave.
const Keys& Enter() {
  Reader& r = ThisThread();
  if (r.depth++ > 0) return *r.held;
  const State& s = state();
  const Keys* keys = s.current.load(std::memory_order_relaxed);
  // Announce, then confirm: a re-key that published other Keys before the
  // announcement is seen here; one that publishes after it sees the slot.
  for (;;) {
    r.reading.store(keys, std::memory_order_seq_cst);
    const Keys* now = s.current.load(std::memory_order_seq_cst);
    if (now == keys) break;
    keys = now;
  }
  r.held = keys;
  return *keys;
}

void Leave() {
  Reader& r = ThisThread();
  if (--r.depth == 0) r.reading.store(nullptr, std::memory_order_release);
}

class Pin {
 public:
  Pin() : keys_(Enter()) {}
  ~Pin() { Leave(); }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  const Keys& keys() const { return keys_; }

 private:
  const Keys& keys_;
};

// Expands `table` into one keystream period.
void Expand(Keys& k, const std::array<std::uint8_t, Chlxor::kTableSize>& table) {
  k.table = table;
  for (std::size_t high = 0; high < kHalf; ++high) {
    std::uint8_t* row = k.keystream + high * kHalf;
    const std::uint8_t h = table[kHalf + high];
    for (std::size_t low = 0; low < kHalf; ++low) row[low] = table[low] ^ h;
  }
}

void StoreTable(State& s, const std::array<std::uint8_t, Chlxor::kTableSize>& table) {
  std::lock_guard guard(s.rekey);
  const Keys* old = s.current.load(std::memory_order_relaxed);
  // No call reads the spare: the re-key that retired it waited for them all.
  Keys& spare = old == &s.keys[0] ? s.keys[1] : s.keys[0];
  Expand(spare, table);
  s.current.store(&spare, std::memory_order_seq_cst);
  std::lock_guard readers(s.readersLock);
  for (const Reader* r : s.readers)
    while (r->reading.load(std::memory_order_seq_cst) == old) std::this_thread::yield();
}

// data[i] ^= key[i] for the leading whole blocks of four W-byte vectors;
// returns how many bytes that covered. The vector type lowers to SSE2, AVX2
// or NEON; memcpy keeps the loads and stores legal at any alignment.
template <std::size_t W>
[[gnu::always_inline]] inline std::size_t XorBlocks(std::uint8_t* data, const std::uint8_t* key, std::size_t n) {
  typedef std::uint8_t Wide __attribute__((vector_size(W)));
  std::size_t i = 0;
  for (; i + 4 * W <= n; i += 4 * W) {
    Wide d0, d1, d2, d3, k0, k1, k2, k3;
    std::memcpy(&d0, data + i, W);
    std::memcpy(&d1, data + i + W, W);
    std::memcpy(&d2, data + i + 2 * W, W);
    std::memcpy(&d3, data + i + 3 * W, W);
    std::memcpy(&k0, key + i, W);
    std::memcpy(&k1, key + i + W, W);
    std::memcpy(&k2, key + i + 2 * W, W);
    std::memcpy(&k3, key + i + 3 * W, W);
    d0 ^= k0;
    d1 ^= k1;
    d2 ^= k2;
    d3 ^= k3;
    std::memcpy(data + i, &d0, W);
    std::memcpy(data + i + W, &d1, W);
    std::memcpy(data + i + 2 * W, &d2, W);
    std::memcpy(data + i + 3 * W, &d3, W);
  }
  return i;
}

void XorTail(std::uint8_t* data, const std::uint8_t* key, std::size_t i, std::size_t n) {
  for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
    std::uint64_t a, k;
    std::memcpy(&a, data + i, sizeof a);
    std::memcpy(&k, key + i, sizeof k);
    a ^= k;
    std::memcpy(data + i, &a, sizeof a);
  }
  for (; i < n; ++i) data[i] ^= key[i];
}

// data[i] ^= key[i] for i < n.
void XorInto(std::uint8_t* data, const std::uint8_t* key, std::size_t n) {
  XorTail(data, key, XorBlocks<16>(data, key, n), n);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// On x86 the baseline is SSE2; machines with AVX2 (nearly all) XOR twice as
// wide. Chosen once, when the state is first used.
[[gnu::target("avx2")]] void XorIntoAvx2(std::uint8_t* data, const std::uint8_t* key, std::size_t n) {
  XorTail(data, key, XorBlocks<32>(data, key, n), n);
}
XorFn PickXor() {
  __builtin_cpu_init();  // the state may first be used from a static constructor
  return __builtin_cpu_supports("avx2") ? XorIntoAvx2 : XorInto;
}
#else
XorFn PickXor() { return XorInto; }
#endif

// One call while switched on: the keystream starts at 0 and wraps every period.
void Apply(State& s, std::uint8_t* data, std::size_t n) {
  const Pin pin;
  while (n > 0) {
    const std::size_t chunk = n < Chlxor::kPeriod ? n : Chlxor::kPeriod;
    s.xorInto(data, pin.keys().keystream, chunk);
    data += chunk;
    n -= chunk;
  }
}

void ApplyRange(std::span<std::uint8_t> bytes, std::uint32_t offset, std::uint32_t len, const char* name) {
  State& s = state();
  if (!s.open.load(std::memory_order_relaxed) || offset >= len) return;
  if (len > bytes.size())
    throw std::out_of_range(std::string("Chlxor.") + name + ": end index " + std::to_string(len) +
                            " is beyond the array's length " + std::to_string(bytes.size()));
  Apply(s, bytes.data() + offset, len - offset);
}

}  // namespace

std::array<std::uint8_t, Chlxor::kTableSize> Chlxor::ResetTable() {
  std::array<std::uint8_t, kTableSize> table{};
  table[0] = kFirstSeed;
  for (std::size_t i = 1; i < kHalf; ++i) table[i] = NextFirst(table[i - 1]);
  table[kHalf] = kSecondSeed;
  for (std::size_t i = kHalf + 1; i < kTableSize; ++i) table[i] = NextSecond(table[i - 1]);
  return table;
}

void Chlxor::ReSet() { StoreTable(state(), ResetTable()); }

void Chlxor::ChangeSbox(std::uint32_t key) {
  auto table = ResetTable();
  // Words are little-endian whatever the machine's byte order, so the table
  // is the same on every client and on the server.
  auto xorWords = [&table](std::size_t begin, std::uint32_t k) {
    std::uint8_t word[4];
    engine::StoreLittle(word, k);
    for (std::size_t i = begin; i < begin + kHalf; i += 4)
      for (std::size_t b = 0; b < 4; ++b) table[i + b] ^= word[b];
  };
  xorWords(0, key);
  xorWords(kHalf, key * key);  // unsigned: the product wraps modulo 2^32
  StoreTable(state(), table);
}

void Chlxor::Init() { ChangeSbox(CipherSettings::Current().builtInKey); }

Chlxor::Hold::Hold() { Enter(); }

Chlxor::Hold::~Hold() { Leave(); }

void Chlxor::Encode(std::span<std::uint8_t> bytes, std::uint32_t offset, std::uint32_t len) {
  ApplyRange(bytes, offset, len, "Encode");
}

void Chlxor::Decode(std::span<std::uint8_t> bytes, std::uint32_t offset, std::uint32_t len) {
  ApplyRange(bytes, offset, len, "Decode");
}

void Chlxor::DecodeAll(std::span<std::uint8_t> bytes) {
  State& s = state();
  if (s.open.load(std::memory_order_relaxed)) Apply(s, bytes.data(), bytes.size());
}

bool Chlxor::valid() { return state().open.load(std::memory_order_relaxed); }

void Chlxor::SetValid(bool on) { state().open.store(on, std::memory_order_relaxed); }

std::array<std::uint8_t, Chlxor::kTableSize> Chlxor::xorsub() {
  const Pin pin;
  return pin.keys().table;
}

bool Chlxor::SetXorsub(std::span<const std::uint8_t> table) {
  if (table.size() != kTableSize) {
    engine::Log::Error("Chlxor.xorsub must be " + std::to_string(kTableSize) + " bytes, not " +
                       std::to_string(table.size()));
    return false;
  }
  std::array<std::uint8_t, kTableSize> copy;
  std::memcpy(copy.data(), table.data(), kTableSize);
  StoreTable(state(), copy);
  return true;
}

}  // namespace Holmfast

#pragma once
// Chlxor: the client's keystream XOR cipher for network message bodies and
// enciphered script files. One 512-byte table per process, derived from a
// 32-bit key; enciphering and deciphering are the same operation.
//
// Byte n of a call's range (n counted from 0 at `offset`) is XORed with
//   xorsub[n mod 256] ^ xorsub[256 + (n div 256) mod 256],
// so the keystream restarts at every call and repeats every 65,536 bytes.
// The algorithm, the reset table and the default key are written down in
// docs/cipher.md for the server and the packaging tool.
//
// Threads: Encode runs on the main thread while Decode runs on the network's
// receiving thread; calls may overlap freely. Re-keying (ReSet, ChangeSbox,
// Init, SetXorsub) waits for calls in progress and is never seen half done.
// Calls take no lock; a Hold spares a run of calls on one thread even the
// little they do to keep a re-key from changing the table under them.
//
// Script names: the operations below keep their script names; the script
// properties map as SetValid and mOpen -> valid()/SetValid(), and
// xorsub -> xorsub()/SetXorsub().
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Holmfast {

class Chlxor {
 public:
  static constexpr std::size_t kTableSize = 512;
  // Length after which the keystream repeats.
  static constexpr std::size_t kPeriod = 65536;

  // The table before any key: fixed seeds and recurrences (docs/cipher.md).
  static std::array<std::uint8_t, kTableSize> ResetTable();

  // Fills the table with the reset table.
  static void ReSet();
  // ReSet, then XOR the first half's little-endian words with `key` and the
  // second half's with key*key (mod 2^32). One key always gives one table.
  static void ChangeSbox(std::uint32_t key);
  // ChangeSbox with CipherSettings::Current().builtInKey.
  static void Init();

  // Encipher / decipher bytes[offset, len) in place; `len` is the end index,
  // not a count. Nothing happens while switched off or when offset >= len;
  // otherwise len > bytes.size() throws std::out_of_range before any byte
  // is touched.
  static void Encode(std::span<std::uint8_t> bytes, std::uint32_t offset, std::uint32_t len);
  static void Decode(std::span<std::uint8_t> bytes, std::uint32_t offset, std::uint32_t len);
  // Deciphers the whole buffer as one call (what loading an enciphered
  // script file needs); any size, no range to get wrong.
  static void DecodeAll(std::span<std::uint8_t> bytes);

  // mOpen: the cipher is switched on (true at start). When off, both
  // directions leave data unchanged.
  static bool valid();
  static void SetValid(bool on);

  // A copy of the table (512 zero bytes before the first ReSet).
  static std::array<std::uint8_t, kTableSize> xorsub();

  // Keeps this thread on the current table while it lives, so that the
  // calls it makes meanwhile (the frames of one received block) find it
  // already theirs. A re-key waits for it as for a call: keep it short, and
  // never re-key on a thread that holds one.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
  // Replaces the table with any 512 bytes; a table of another size is
  // logged and refused (returns false), leaving the current one in force.
  static bool SetXorsub(std::span<const std::uint8_t> table);
};

}  // namespace Holmfast

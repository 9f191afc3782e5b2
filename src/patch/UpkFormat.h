#pragma once
// The UPK archive: a folder tree packed into one file, uncompressed.
//
//   count              int32 LE   number of entries N
//   N entries          each: id, start, size, L (int32 LE), then L bytes of
//                      UTF-8 path relative to the packed folder, "/" separated
//   data area          the entries' bytes, concatenated in table order
//
// Offsets are absolute from the start of the archive. The packer numbers the
// entries 0, 1, 2 ... and places the data right after the table; a reader
// takes each entry's start and size as given.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Holmfast {

// One entry in memory. m_data is filled only while packing.
struct OneFileInfor {
  std::int32_t m_id = 0;
  std::int32_t m_StartPos = 0;
  std::int32_t m_Size = 0;
  std::int32_t m_PathLength = 0;
  std::string m_Path;
  std::vector<std::uint8_t> m_data;
};

// An archive whose content cannot be packed or extracted as it stands
// (damaged table, truncated data, an entry that would leave its folder).
// File-system failures come as std::system_error / std::filesystem_error.
class UpkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace upk {

constexpr std::size_t kCountSize = 4;
constexpr std::size_t kEntryFixedSize = 16;  // id, start, size, L
// Data is copied in chunks of this size; progress is reported once per chunk.
constexpr std::size_t kChunkSize = 1024;

// True for a path that stays below the folder it is extracted into: not
// empty, relative, no ".." segment, no "\" (a separator elsewhere), no NUL,
// and naming a file rather than a folder (no trailing "/" or ".").
bool IsSafeEntryPath(std::string_view path);

}  // namespace upk
}  // namespace Holmfast

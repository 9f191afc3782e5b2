#pragma once
// Extracts a UPK archive (layout in UpkFormat.h) from a file or from bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "patch/CodeProgress.h"
#include "patch/UpkFormat.h"

namespace Holmfast {

// The whole table is read and checked before any file is written: a table
// that runs past the archive, a negative start or size, a repeated id, or a
// path that would leave `outputpath` (absolute, "..", "\", empty) refuses
// the archive with an UpkError naming the entry. Two entries with different
// ids and the same path are allowed; the later one wins.
//
// A file that exists is written beside and renamed over, so it is replaced
// whole or, on failure, left as it was; a new file is written in place and
// removed again on failure. When the
// archive ends inside an entry's data, extraction stops with an UpkError
// naming that entry and its beside file is removed; files renamed into
// place before it stay. File-system failures are std::system_error /
// std::filesystem_error. Nothing is created (not even `outputpath`) for
// an archive without entries.
//
// Beside files a killed process left anywhere below `outputpath` are
// removed first. Extraction returns only once every file is on the disk
// (one syncfs), so a record written after it never names files a power
// loss could take; with Flush::ByCaller the caller makes that flush, once
// for several extractions, before it reports them done.
//
// Progress: the table pass reports SetProgress(running total of sizes,
// entry size) per entry; the data pass SetProgressPercent(total of all
// sizes, bytes written so far) per 1024-byte chunk.
class UPKExtra {
 public:
  enum class Flush { OnReturn, ByCaller };
  static void ExtraUPK(const std::string& upkfilepath, const std::string& outputpath, CodeProgress* progress,
                       Flush flush = Flush::OnReturn);
  static void ExtraUPKFromBytes(std::span<const std::uint8_t> bytes, const std::string& outputpath,
                                CodeProgress* progress);

  // The checked table alone (m_data stays empty), for listing an archive.
  static std::vector<OneFileInfor> ReadTable(const std::string& upkfilepath);
  static std::vector<OneFileInfor> ReadTableFromBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace Holmfast

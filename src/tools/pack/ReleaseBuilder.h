#pragma once
// A release: what the patch server publishes to take clients from one built
// package to the next. Both builds are content folders as the client reads
// them (the desktop package's StreamingAssets, the phone package's assets/):
// a "version.json" and the files named relative to it.
//
// Every file of the new build whose MD5 differs from the old build's (or
// that the old build lacks) travels in a patch archive: one per top-level
// folder ("lua.upkl" for lua/...), and "root.upkl" for files directly in the
// build. Each archive holds its files under their full relative names, so
// unpacking "<archive>.upkl" into "base/<archive>" puts a file at
// "base/<archive>/<name>". The release folder holds
//
//   version.json   the new version record
//   upkInfo.cfg    the archives, as the client's unpacking reads them
//   <archive>.upkl the archives
//   patchMd5.lua   one line per patched file: name, MD5, archive (tabs)
//   upkMd5.lua     one line per archive: file name, MD5, size (tabs)
//   summary.txt    what changed, and its bytes before and after compression
//
// The same two builds always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/PackCommands.h"

namespace Holmfast::pack {

struct ReleaseFile {
  std::string name;     // relative to the build, "/" separated
  std::string md5;
  std::int64_t size = 0;
  std::string archive;  // without ".upkl"
  bool added = false;   // the old build has no such file
};

struct ReleaseSummary {
  std::string fromVersion;
  std::string version;  // of the new record
  std::vector<ReleaseFile> files;     // added or changed, in byte order of the name
  std::vector<std::string> removed;   // in the old build only
  std::vector<PatchArchive> archives;
  std::int64_t bytes = 0;  // of the patched files

  bool empty() const { return files.empty(); }
  std::int64_t upkBytes() const;
  std::int64_t upklBytes() const;
};

// The new record's version: the new build's own when it is above the old
// build's; otherwise, when anything changed, the old one stepped at `place`
// (1 major, 2 minor, 3 patch, as VersionCfg::UpVersion); otherwise the old.
//
// Writes the release folder `out`, replacing it whole, and only when all of
// it could be made. Throws PackError for builds that cannot be read, an
// `out` inside either build, or a version that cannot be stepped.
ReleaseSummary BuildRelease(const std::string& fromBuild, const std::string& toBuild, const std::string& out,
                            int place = 2, const Progress& progress = {});

// The summary as "summary.txt" holds it (and the tool prints it).
std::string FormatReleaseSummary(const ReleaseSummary& summary);

}  // namespace Holmfast::pack

// The package's file lists: "addPatchMd5.lua" (name TAB md5 per line, read by
// GlobalPath::ParsePackageList), "patchMd5.lua" (GlobalPath::ParsePatchList)
// and "upkInfo.cfg" (ZipInterface::ParseUpkInfo). Every listed file is then
// found the way the client looks it up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "patch/GlobalPath.h"
#include "patch/ZipInterface.h"

using Holmfast::GlobalPath;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Assignment replaces whatever the previous input left in this shared list, so the checks below
  // see the entries of this input alone.
  GlobalPath::packageMd5Infos() = GlobalPath::ParsePackageList(text);
  for (const auto& [name, md5] : GlobalPath::packageMd5Infos()) {
    fuzz::Check(name.find_first_of("\t\n") == std::string::npos && md5.find_first_of("\t\n") == std::string::npos,
                "a package list entry holds neither a tab nor a line break");
    // The lookup takes one tab-separated line, so name "a" with MD5 "b" is asked for as "a", tab,
    // "b", tab, "0". A tab inside either part would shift the fields, which is why the check above
    // comes first.
    fuzz::Check(GlobalPath::PackageExists(name + "\t" + md5 + "\t0"), "every listed file with its MD5 is found");
    // The added "x" gives a value that differs from the listed MD5 even when that one is empty.
    fuzz::Check(!GlobalPath::PackageExists(name + "\t" + md5 + "x\t0"), "a file with another MD5 is not found");
  }

  GlobalPath::localPaths() = GlobalPath::ParsePatchList(text);
  for (const std::string& name : GlobalPath::localPaths()) {
    fuzz::Check(name.find_first_of("\t\n") == std::string::npos,
                "a patch list name holds neither a tab nor a line break");
    fuzz::Check(GlobalPath::LocalExists(name), "every patched file is found");
  }

  // These names are checked for their form alone. A slash would make one a path, while a tab is
  // let through here, unlike in the two lists above.
  for (const std::string& name : Holmfast::ZipInterface::ParseUpkInfo(text))
    fuzz::Check(!name.empty() && name.find_first_of("/\n") == std::string::npos,
                "an archive list name is one non-empty file name");
  return 0;
}

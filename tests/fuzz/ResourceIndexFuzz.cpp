// The resource index ("resinfo.gra", OriginalResInfo): a file that reads is
// an index whose lookups find the later entry of each bundle name, and that
// is saved and read back to the same entries. One that does not read is a
// ResInfoError and leaves the index in memory as it was.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/io/Files.h"
#include "patch/OriginalResInfo.h"

using Holmfast::OriginalResInfo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = (fuzz::Scratch() / "resinfo.gra").string();
  const std::string saved = (fuzz::Scratch() / "saved" / "resinfo.gra").string();
  engine::files::WriteAtomic(file, std::string_view(reinterpret_cast<const char*>(data), size));

  OriginalResInfo index;
  index.Format({"Assets/ResForPackage/Kept.txt"});
  const auto kept = index.resList();
  try {
    index.Load(file);
  } catch (const Holmfast::ResInfoError&) {
    fuzz::Check(index.resList() == kept, "an unreadable index file leaves the index as it was");
    return 0;
  }

  std::map<std::string, OriginalResInfo::Info> later;
  for (const auto& info : index.resList()) later[info._packPath] = info;
  for (const auto& [name, info] : later) {
    const auto found = index.GetInfo(name);
    fuzz::Check(found && *found == info, "a lookup finds the later entry of its bundle name");
  }

  fuzz::Check(index.Save(saved), "an index that was read can be saved");
  OriginalResInfo again;
  again.Load(saved);
  fuzz::Check(again.resList() == index.resList(), "a saved index reads back to the same entries");
  return 0;
}

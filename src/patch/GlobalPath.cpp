/*
 * Decides where a resource is loaded from. InitLocalPaths fills two per-client lists, and until it
 * has finished LocalExists, PackageExists and, on phones, GetRelPath answer from incomplete lists.
 * GetRelPath uses the patch list to choose between the writable folder and the package,
 * GetPlatFormPath turns such a choice into a loader URL, and GetLocalPlatFormPath gives a plain
 * file path instead. A report on mounted drives and the folder of the debug tools are worked out
 * separately.
 */
#include "patch/GlobalPath.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Loader.h"
#include "host/ThreadMgr.h"
#include "host/UtilPlatform.h"

namespace Holmfast {
namespace {

using engine::Application;
namespace Platform = engine::RuntimePlatform;

// What a client knows of its patches and package, and its debug tools' folder.
struct PatchLists {
  std::vector<std::string> localPaths;
  std::map<std::string, std::string> packageMd5Infos;
  std::string doLuaToolFilePath;
};

PatchLists& Lists() { return engine::ClientContext::Current().Get<PatchLists>(); }

// Keeps empty parts: "a\t\tb" gives "a", "" and "b", and empty text gives one empty part. The
// parts are views into `text`, so they must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string>& GlobalPath::localPaths() { return Lists().localPaths; }

std::map<std::string, std::string>& GlobalPath::packageMd5Infos() { return Lists().packageMd5Infos; }

// Keeps just the text before the first tab: "a.lua\tab12\n\nb.lua" gives "a.lua" and "b.lua".
std::vector<std::string> GlobalPath::ParsePatchList(const std::string& text) {
  std::vector<std::string> names;
  for (auto line : Split(text, '\n'))
    if (!line.empty()) names.emplace_back(line.substr(0, line.find('\t')));
  return names;
}

std::map<std::string, std::string> GlobalPath::ParsePackageList(const std::string& text) {
  // A line without a tab names a file with an empty MD5; a repeated name keeps its last MD5.
  std::map<std::string, std::string> infos;
  for (auto line : Split(text, '\n')) {
    if (line.empty()) continue;
    auto fields = Split(line, '\t');
    infos[std::string(fields[0])] = fields.size() > 1 ? std::string(fields[1]) : std::string();
  }
  return infos;
}

engine::Routine GlobalPath::InitLocalPaths(std::function<void()> complateFunc) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](std::function<void()> complateFunc) -> engine::Routine {
    // Emptied before the first wait, so a missing or failed list leaves no stale entries. Until
    // the patch list is loaded, GetRelPath on a phone points to the package.
    localPaths().clear();
    packageMd5Infos().clear();

    // The existence test takes a file path while the loader takes a URL, hence the two path
    // functions for one file.
    if (engine::files::Exists(GetLocalPlatFormPath("patchMd5.lua"))) {
      auto request = engine::Loader::Load(GetPlatFormPath("patchMd5.lua", true));
      co_await request;
      if (!request->error().empty()) engine::Log::Error("patchMd5.lua load faild!");
      localPaths() = ParsePatchList(request->text());
    }

    // Passing false asks for the package's copy, even on a phone that has a writable folder.
    auto request = engine::Loader::Load(GetPlatFormPath("addPatchMd5.lua", false));
    co_await request;
    if (request->error().empty())
      packageMd5Infos() = ParsePackageList(request->text());
    else  // a phone's package carries the list; a desktop build has none to miss
      engine::Log::Write(engine::Application::isMobilePlatform() ? engine::LogType::Info : engine::LogType::Debug,
                         request->error());

    // Reached whether or not the lists loaded, so the callback is no sign of success.
    if (complateFunc) ThreadMgr::QueueMainThread(std::move(complateFunc), 0);
  };
  return routine(std::move(complateFunc));
}

bool GlobalPath::LocalExists(const std::string& resName) {
  const auto& paths = localPaths();
  return std::find(paths.begin(), paths.end(), resName) != paths.end();
}

bool GlobalPath::PackageExists(const std::string& info) {
  if (info.empty()) return false;
  auto fields = Split(info, '\t');
  // "a.lua\tab12\t7" has three fields and goes on to the MD5 comparison; "a.lua\tab12" has two and
  // is refused. The third field is not compared.
  if (fields.size() != 3) return false;
  const auto& infos = packageMd5Infos();
  auto it = infos.find(std::string(fields[0]));
  return it != infos.end() && it->second == fields[1];
}

std::string GlobalPath::GetRelPath(const std::string& resName) {
  if (Util::IsIos() || Util::IsAndroid()) return GetPlatFormPath(resName, LocalExists(resName));
  // The flag has no effect in the WindowsPlayer and default branches of GetPlatFormPath.
  return GetPlatFormPath(resName, true);
}

std::string GlobalPath::GetPlatFormPath(const std::string& resName, bool bDataPath) {
  switch (Application::platform()) {
    case Platform::WindowsPlayer: return "file://" + Application::streamingAssetsPath() + "/" + resName;
    case Platform::IPhonePlayer:
      return bDataPath ? "file://" + Application::persistentDataPath() + "/" + resName
                       : "file://" + Application::dataPath() + "/Raw/" + resName;
    case Platform::Android:
      // An unpatched Android resource sits inside the application archive, so its URL names the
      // archive, then "!" and the path within it.
      return bDataPath ? "file://" + Application::persistentDataPath() + "/" + resName
                       : "jar:file://" + Application::dataPath() + "!/assets/" + resName;
    default: return "file:///" + Util::PackagePath() + "/patch/" + resName;
  }
}

std::string GlobalPath::GetLocalPlatFormPath(const std::string& name) {
  switch (Application::platform()) {
    case Platform::WindowsEditor: return Util::PackagePath() + "/patch/" + name;
    case Platform::WindowsPlayer: return Application::streamingAssetsPath() + "/" + name;
    default: return Application::persistentDataPath() + "/" + name;
  }
}

std::string GlobalPath::GetDrivesInfo() {
  // The mounted file systems stand in for the system's drive list.
  std::ifstream mounts("/proc/mounts");
  std::ostringstream out;
  std::string device, mountPoint, type, rest;
  // The three extractions take the leading columns and getline discards the rest of the line, so
  // the next round starts on a new mount.
  while (mounts >> device >> mountPoint >> type && std::getline(mounts, rest)) {
    if (device.empty() || device[0] != '/') continue;  // real devices only
    struct statvfs stat {};
    if (::statvfs(mountPoint.c_str(), &stat) != 0) continue;
    // Block counts are in units of f_frsize. Widening before the multiplication prevents overflow
    // where the count type is 32 bits: 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes.
    unsigned long long total = static_cast<unsigned long long>(stat.f_blocks) * stat.f_frsize;
    // f_bavail leaves out blocks reserved for privileged users, so this can be less than all the
    // free space.
    unsigned long long free = static_cast<unsigned long long>(stat.f_bavail) * stat.f_frsize;
    std::string driveType = device.starts_with("/dev/") ? "Fixed" : "Unknown";
    out << "磁盘分区号：" << mountPoint << "盘\t\n磁盘格式：" << type << "\t\n磁盘品牌：" << driveType
        << "\t\n磁盘卷标：" << device << "\t\n磁盘总容量" << total << "\t\n磁盘空余容量：" << free << "\n";
  }
  return out.str();
}

}  // namespace Holmfast

namespace Holmfast::Util {

const std::string& doLuaToolFilePath() {
  std::string& value = Lists().doLuaToolFilePath;
  // Empty means not worked out yet. The editors get a plain path, the other platforms a loader
  // URL.
  if (value.empty()) {
    int p = engine::Application::platform();
    value = p == engine::RuntimePlatform::OSXEditor || p == engine::RuntimePlatform::WindowsEditor
                ? engine::Application::dataPath() + "/debug_file/"
                : GlobalPath::GetPlatFormPath("debug_file/", false);
  }
  return value;
}

}  // namespace Holmfast::Util

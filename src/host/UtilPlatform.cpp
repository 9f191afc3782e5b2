/*
 * Answers which platform the client runs on and builds the folder paths that follow from it. Each
 * path getter hands its slot in a per-client record, with a lambda that computes the path, to one
 * helper; once the slot is filled, later calls return the kept string and do not ask the engine
 * again. The file lookup joins the two main folders: it tests the data folder first and falls back
 * to the content folder.
 */
#include "host/UtilPlatform.h"

#include <functional>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/io/Files.h"

namespace Holmfast::Util {
namespace {

using engine::Application;
namespace Platform = engine::RuntimePlatform;

// The client's folders, each computed at its first use and kept.
struct ClientFolders {
  std::string dataPath, appContentPath, packagePath, luaConfigPath;
};

ClientFolders& Folders() { return engine::ClientContext::Current().Get<ClientFolders>(); }

// A folder computed at first use and kept; an empty result is computed again.
const std::string& Cached(std::string& slot, const std::function<std::string()>& compute) {
  if (slot.empty()) slot = compute();
  return slot;
}

}  // namespace

int ApplicationPlatform() { return Application::platform(); }
bool IsIos() { return Application::platform() == Platform::IPhonePlayer; }
bool IsAndroid() { return Application::platform() == Platform::Android; }

bool IsResearchPlatform() {
  int p = Application::platform();
  return p == Platform::OSXEditor || p == Platform::OSXPlayer || p == Platform::WindowsEditor ||
         p == Platform::WindowsPlayer;
}

const std::string& DataPath() {
  return Cached(Folders().dataPath, [] {
    switch (Application::platform()) {
      case Platform::IPhonePlayer:
      case Platform::Android:
      case Platform::WindowsPlayer:
      case Platform::WindowsEditor: return Application::persistentDataPath() + "/";
      case Platform::OSXEditor: {
        const std::string& persistent = Application::persistentDataPath();
        auto slash = persistent.rfind('/');
        // The slash stays in the parent, so "/home/u/app" gives "/home/u/holmfast/"; a path
        // without a slash gives the relative "holmfast/".
        std::string parent = slash == std::string::npos ? std::string() : persistent.substr(0, slash + 1);
        return parent + "holmfast/";
      }
      default: return std::string();
    }
  });
}

const std::string& AppContentPath() {
  return Cached(Folders().appContentPath, [] {
    switch (Application::platform()) {
      case Platform::WindowsPlayer: return Application::dataPath() + "/StreamingAssets/";
      case Platform::IPhonePlayer: return Application::dataPath() + "/Raw/";
      case Platform::Android: return Application::persistentDataPath() + "/";
      // The package path carries no trailing slash, hence the leading one here. The nested call
      // fills its own slot, not the one being computed.
      default: return PackagePath() + "/patch/";
    }
  });
}

const std::string& PackagePath() {
  return Cached(Folders().packagePath, [] { return Application::dataPath() + "/../../publish_res"; });
}

const std::string& LuaConfigPath() {
  return Cached(Folders().luaConfigPath, [] { return Application::dataPath() + "/Holmfast/Lua/config/"; });
}

std::string getFullPathForIos(const std::string& file) {
  // Returns only the folder, with its trailing slash, so the caller appends `file` itself. The
  // content folder is not checked for the file.
  return engine::files::Exists(DataPath() + file) ? DataPath() : AppContentPath();
}

void createDirectory(const std::string& path) { engine::files::CreateDirectories(path); }

}  // namespace Holmfast::Util

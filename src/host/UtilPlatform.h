#pragma once
// Util: the platform and the client's folders. Util is one script-facing
// class; its operations are declared beside the subject they serve.
#include <string>

namespace Holmfast {
// The script class Util: one class for scripts, its operations described in
// the binding files beside each subject.
struct UtilClass {};
}  // namespace Holmfast

namespace Holmfast::Util {

int ApplicationPlatform();
bool IsIos();
bool IsAndroid();
// Desktop players and editors, used for development.
bool IsResearchPlatform();

// The folders below are the current client's, each computed at its first
// use and kept (computed again while it comes out empty).
//
// The writable data directory (patches, the data copy of "version.json",
// the client cache); empty on a platform without a rule.
const std::string& DataPath();
// The content directory, whose "lua" folder holds script sources.
const std::string& AppContentPath();
const std::string& PackagePath();
const std::string& LuaConfigPath();
// The data directory when the patched `file` exists there, else the content directory.
std::string getFullPathForIos(const std::string& file);
void createDirectory(const std::string& path);

}  // namespace Holmfast::Util

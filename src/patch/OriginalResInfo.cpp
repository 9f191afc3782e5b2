/*
 * Keeps an index from bundle names to original resource paths and stores it as JSON. Format builds
 * the list from resource paths and Load reads it from a file; both finish the whole list first and
 * then hand it to Replace, which swaps the list and rebuilds the lookup together. GetInfo relies
 * on that pairing, because the lookup holds positions in the list. Save writes the list alone, as
 * the lookup can be derived from it.
 */
#include "patch/OriginalResInfo.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace Holmfast {
using nlohmann::ordered_json;

const std::string OriginalResInfo::buildPath = "Assets/ResForPackage";

namespace {

constexpr std::string_view kBundleExtension = ".bundle3d";

void LogGuidance() {
  engine::Log::Error("请执行以下操作");
  engine::Log::Error("1、打开打包工具");
  engine::Log::Error("2、选择原始资源");
  engine::Log::Error("3、点击生成资源配置");
}

// Changes only A to Z, so UTF-8 characters pass through untouched and the result does not depend
// on the locale.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The reference points into `entry`, so it must be copied before the JSON goes away. `index`
// serves only the error message.
const std::string& StringMember(const ordered_json& entry, const char* key, std::size_t index) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string())
    throw ResInfoError("_infoList[" + std::to_string(index) + "]: member \"" + key + "\" must be a string");
  return it->get_ref<const std::string&>();
}

}  // namespace

// ---- stored form ----

std::string OriginalResInfo::InfoList::ToJson() const {
  ordered_json list = ordered_json::array();
  for (const Info& info : _infoList) {
    ordered_json entry = ordered_json::object();
    entry["_packPath"] = info._packPath;
    entry["_orilPath"] = info._orilPath;
    list.push_back(std::move(entry));
  }
  ordered_json root = ordered_json::object();
  root["_infoList"] = std::move(list);
  try {
    return root.dump();
  } catch (const nlohmann::json::exception& e) {
    // A path that is not UTF-8 cannot be stored as JSON text.
    throw ResInfoError(e.what());
  }
}

OriginalResInfo::InfoList OriginalResInfo::InfoList::Parse(std::string_view json) {
  ordered_json root;
  try {
    root = ordered_json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    // Turned into ResInfoError so that Load needs to handle just one type for any bad index.
    throw ResInfoError(e.what());
  }
  if (!root.is_object()) throw ResInfoError("the index must be a JSON object");
  auto list = root.find("_infoList");
  if (list == root.end() || !list->is_array()) throw ResInfoError("member \"_infoList\" must be an array");
  // Filled locally, so one bad entry rejects the whole index. Members other than the two paths are
  // ignored.
  InfoList out;
  out._infoList.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const ordered_json& entry = (*list)[i];
    if (!entry.is_object()) throw ResInfoError("_infoList[" + std::to_string(i) + "] must be an object");
    out._infoList.push_back({StringMember(entry, "_packPath", i), StringMember(entry, "_orilPath", i)});
  }
  return out;
}

// ---- the index ----

OriginalResInfo::Info OriginalResInfo::MakeInfo(std::string_view resourcePath) {
  // Only the leading folder is taken off: a deeper folder of the same name
  // is part of the resource's own path.
  const std::string prefix = buildPath + "/";
  // The size test refuses the bare folder prefix, which has no resource name behind it.
  if (!resourcePath.starts_with(prefix) || resourcePath.size() == prefix.size())
    throw ResInfoError("not a resource below " + buildPath + ": " + std::string(resourcePath));
  std::string_view relative = resourcePath.substr(prefix.size());
  // The extension is the file name's; a "." in a folder name does not count.
  auto nameStart = relative.rfind('/');
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  // For "UI/Main.Menu.prefab" the name starts at 3 and the last dot is at 12, giving the bundle
  // "ui/main.menu.bundle3d"; the original path keeps its case. In "v1.2/readme" the dot at 2 lies
  // before the name at 5, so it is refused.
  auto dot = relative.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart)
    throw ResInfoError("resource file without an extension: " + std::string(resourcePath));
  return {AsciiLower(relative.substr(0, dot)) + std::string(kBundleExtension), std::string(relative)};
}

void OriginalResInfo::Format(const std::vector<std::string>& paths) {
  std::vector<Info> list;
  list.reserve(paths.size());
  // A path that MakeInfo refuses throws before Replace, leaving the current index as it was.
  for (const std::string& path : paths) list.push_back(MakeInfo(path));
  Replace(std::move(list));
}

void OriginalResInfo::Replace(std::vector<Info> list) {
  m_ResList = std::move(list);
  // Old positions refer to the previous list and must go before the new ones are entered.
  m_list.clear();
  // A later entry of the same bundle name wins the lookup.
  for (std::size_t i = 0; i < m_ResList.size(); ++i) m_list[m_ResList[i]._packPath] = i;
}

// The path is looked up as given, so callers pass the lower-case bundle name with its extension.
// The result is a copy and stays valid after a later Replace.
std::optional<OriginalResInfo::Info> OriginalResInfo::GetInfo(const std::string& path) const {
  auto it = m_list.find(path);
  if (it == m_list.end()) {
    engine::Log::Error("未找到资源:(" + path + "), 请检查资源是否存在, 或重新生成资源配置！！");
    return std::nullopt;
  }
  return m_ResList[it->second];
}

void OriginalResInfo::Load(const std::string& path) {
  if (!engine::files::Exists(path)) {
    engine::Log::Error("未找到资源配置信息, 请生成！！！");
    LogGuidance();
    // A missing file is logged but does not throw, and the index keeps its contents; a malformed
    // one throws.
    return;
  }
  std::string text = engine::files::ReadText(path).value_or("");
  InfoList stored;
  try {
    stored = InfoList::Parse(text);
  } catch (const ResInfoError& e) {
    // The index in memory stays whole; the caller decides what to do.
    engine::Log::Error(path + ": " + e.what());
    engine::Log::Error("加载资源配置信息错误，请重新生成！！！");
    LogGuidance();
    throw;
  }
  Replace(std::move(stored._infoList));
}

// Failures are logged and returned as false, unlike in Load, where a parse error is thrown on.
bool OriginalResInfo::Save(const std::string& path) const {
  std::string json;
  try {
    json = InfoList{m_ResList}.ToJson();
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent folder, so there is nothing to create.
    if (!folder.empty()) engine::files::CreateDirectories(folder);
  } catch (const std::exception& e) {
    engine::Log::Error(path + ": " + e.what());
    return false;
  }
  try {
    engine::files::WriteAtomic(path, json);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return false;
  }
}

}  // namespace Holmfast

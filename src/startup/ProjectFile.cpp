#include "startup/ProjectFile.h"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace Holmfast {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One member's reader: checks the value and stores it, or says what it should be.
using Member = std::function<std::string(const json& value, ProjectFile& project)>;

Member Text(std::string ProjectFile::*field, std::set<std::string> allowed = {}) {
  return [field, allowed](const json& value, ProjectFile& project) -> std::string {
    std::string list;
    for (const auto& word : allowed) list += (list.empty() ? "" : ", ") + ("\"" + word + "\"");
    if (!value.is_string()) return allowed.empty() ? "a text" : "one of " + list;
    const auto text = value.get<std::string>();
    if (!allowed.empty() && !allowed.count(text)) return "one of " + list + ", not \"" + text + "\"";
    project.*field = text;
    return "";
  };
}

Member NonEmptyText(std::string ProjectFile::*field) {
  return [field](const json& value, ProjectFile& project) -> std::string {
    if (!value.is_string() || value.get<std::string>().empty()) return "a text that is not empty";
    project.*field = value.get<std::string>();
    return "";
  };
}

Member Whole(int ProjectFile::*field, int lowest, int highest) {
  return [=](const json& value, ProjectFile& project) -> std::string {
    const std::string range = "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    if (!value.is_number_integer()) return range;
    const auto number = value.get<long long>();
    if (number < lowest || number > highest) return range + ", not " + std::to_string(number);
    project.*field = static_cast<int>(number);
    return "";
  };
}

// Three whole numbers joined by dots, as the version record and the release step them.
bool IsVersion(const std::string& text) {
  int parts = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('.', at);
    const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
    ++parts;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts == 3;
}

const std::map<std::string, Member>& Members() {
  static const std::map<std::string, Member> members{
      {"title", NonEmptyText(&ProjectFile::title)},
      {"package_name", Text(&ProjectFile::packageName)},
      {"version",
       [](const json& value, ProjectFile& project) -> std::string {
         if (!value.is_string() || !IsVersion(value.get<std::string>())) return "a version MAJOR.MINOR.PATCH";
         project.version = value.get<std::string>();
         return "";
       }},
      {"width", Whole(&ProjectFile::width, 1, 16384)},
      {"height", Whole(&ProjectFile::height, 1, 16384)},
      {"orientation", Text(&ProjectFile::orientation, {"landscape", "portrait"})},
      {"frame_rate", Whole(&ProjectFile::frameRate, 1, 1000)},
      {"design_height", Whole(&ProjectFile::designHeight, 2, 16384)},
      {"platform", NonEmptyText(&ProjectFile::platform)},
      {"log_level", Text(&ProjectFile::logLevel, {"error", "warn", "warning", "info", "debug"})},
      {"console",
       [](const json& value, ProjectFile& project) -> std::string {
         if (!value.is_boolean()) return "true or false";
         project.console = value.get<bool>();
         return "";
       }},
      {"reload", Text(&ProjectFile::reload, {"swap", "restart"})},
  };
  return members;
}

}  // namespace

ProjectFile ProjectFile::Read(const fs::path& file) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ProjectFileError(name + ": cannot be read");
  json document;
  try {
    document = json::parse(in);
  } catch (const json::parse_error& e) {
    throw ProjectFileError(name + ": not JSON: " + e.what());
  }
  if (!document.is_object()) throw ProjectFileError(name + ": not a JSON object");
  ProjectFile project;
  project.folder = fs::absolute(file).lexically_normal().parent_path();
  for (const auto& [key, value] : document.items()) {
    auto member = Members().find(key);
    if (member == Members().end()) throw ProjectFileError(name + ": unknown member \"" + key + "\"");
    if (std::string wanted = member->second(value, project); !wanted.empty())
      throw ProjectFileError(name + ": \"" + key + "\" must be " + wanted);
  }
  const bool landscape = project.width >= project.height;
  if (project.orientation == "landscape" ? !landscape : project.width > project.height)
    throw ProjectFileError(name + ": \"orientation\" is \"" + project.orientation + "\" but the size " +
                           std::to_string(project.width) + "x" + std::to_string(project.height) + " is not");
  return project;
}

std::optional<ProjectFile> ProjectFile::Find(const fs::path& projectFolder, const fs::path& package) {
  if (!projectFolder.empty()) return Read(projectFolder / kFileName);
  std::error_code ec;
  if (!package.empty()) {
    fs::path packagePath = fs::absolute(package).lexically_normal();
    if (!packagePath.has_filename()) packagePath = packagePath.parent_path();  // "mygame/package/"
    const fs::path beside = packagePath.parent_path() / kFileName;
    if (fs::is_regular_file(beside, ec)) return Read(beside);
  }
  if (fs::is_regular_file(kFileName, ec)) return Read(kFileName);
  return std::nullopt;
}

}  // namespace Holmfast

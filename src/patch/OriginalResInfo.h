#pragma once
// The original resource index ("resinfo.gra"): for every resource file below
// the project folder "Assets/ResForPackage", the bundle it is packed into and
// its own path. The pack tool builds it (Format, Save); the bundle loader
// reads it (Load, GetInfo) when the client runs from unpacked resources.
//
// Stored form, one compact JSON line without a line break, UTF-8:
//   {"_infoList":[{"_packPath":"ui/main/icon.bundle3d","_orilPath":"UI/Main/Icon.png"}, ...]}
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Holmfast {

// A resource path that gives no entry, or an index file that does not read.
class ResInfoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OriginalResInfo {
 public:
  struct Info {
    std::string _packPath;  // bundle name: relative, lower case, ".bundle3d"
    std::string _orilPath;  // below buildPath, original case, with its extension

    bool operator==(const Info&) const = default;
  };

  // The stored form.
  struct InfoList {
    std::vector<Info> _infoList;

    std::string ToJson() const;
    // Throws ResInfoError for text that is not the stored form.
    static InfoList Parse(std::string_view json);
  };

  static const std::string buildPath;  // "Assets/ResForPackage"

  // The entry for one resource path "Assets/ResForPackage/<path>.<ext>".
  // Throws ResInfoError for a path outside buildPath or a file name without
  // an extension.
  static Info MakeInfo(std::string_view resourcePath);

  OriginalResInfo() = default;

  // Rebuilds the index: one entry per path, in order. On a bad path
  // (ResInfoError) the index stays as it was.
  void Format(const std::vector<std::string>& paths);

  // The entry whose bundle name is `path`; logs and gives nothing when none.
  std::optional<Info> GetInfo(const std::string& path) const;

  // Replaces the index with the file's. A missing file is logged with
  // guidance and changes nothing; a file that does not read is logged with
  // guidance, changes nothing, and throws ResInfoError.
  void Load(const std::string& path);

  // Writes the stored form, creating the folder; written beside and renamed
  // into place. A failure is logged; false then, and the old file stays.
  bool Save(const std::string& path) const;

  // Every entry in order; two resources of one bundle name both stay here,
  // while GetInfo finds the later.
  const std::vector<Info>& resList() const { return m_ResList; }

 private:
  void Replace(std::vector<Info> list);

  std::vector<Info> m_ResList;
  std::unordered_map<std::string, std::size_t> m_list;  // _packPath -> index in m_ResList
};

}  // namespace Holmfast

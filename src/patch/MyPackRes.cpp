#include "patch/MyPackRes.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace Holmfast {
namespace {
namespace fs = std::filesystem;

std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Files of a folder first, then its subfolders, each sorted by name. Linked
// folders are not followed, so a link loop cannot make the walk endless.
void ListFiles(const fs::path& folder, std::vector<fs::path>& out) {
  std::vector<fs::path> files, folders;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory() && !entry.is_symlink())
      folders.push_back(entry.path());
    else if (entry.is_regular_file())
      files.push_back(entry.path());
  }
  auto byName = [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (auto& f : files)
    if (f.extension() != ".meta") out.push_back(f);
  for (auto& d : folders) ListFiles(d, out);
}

}  // namespace

void MyPackRes::PackFolder(const std::string& folderpath, const std::string& upkfilepath, CodeProgress* progress) {
  std::string root = Slashed(fs::absolute(folderpath).lexically_normal().string());
  if (!root.ends_with('/')) root += '/';
  engine::Log::Info("遍历文件夹 " + root);
  if (!fs::is_directory(root))
    throw fs::filesystem_error("cannot list the folder", root, std::make_error_code(std::errc::not_a_directory));

  std::vector<fs::path> paths;
  ListFiles(root, paths);

  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::vector<OneFileInfor> entries;
  entries.reserve(paths.size());
  std::int64_t total = 0;
  std::int64_t tableEnd = upk::kCountSize;
  for (const auto& path : paths) {
    std::string full = Slashed(path.string());
    OneFileInfor entry;
    entry.m_Path = full.substr(root.size());
    auto data = engine::files::ReadBytes(path.string());
    if (!data) throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot read " + full);
    if (static_cast<std::int64_t>(data->size()) > kMax) throw UpkError(entry.m_Path + ": a file above 2 GiB cannot be packed");
    entry.m_id = static_cast<std::int32_t>(entries.size());
    entry.m_Size = static_cast<std::int32_t>(data->size());
    entry.m_PathLength = static_cast<std::int32_t>(entry.m_Path.size());
    entry.m_data = std::move(*data);
    total += entry.m_Size;
    tableEnd += static_cast<std::int64_t>(upk::kEntryFixedSize) + entry.m_PathLength;
    entries.push_back(std::move(entry));
  }
  engine::Log::Info("文件数量 : " + std::to_string(entries.size()));
  engine::Log::Info("文件总大小 : " + std::to_string(total));
  if (tableEnd + total > kMax) throw UpkError(root + ": an archive above 2 GiB cannot be represented");

  std::int64_t start = tableEnd;
  for (auto& entry : entries) {
    entry.m_StartPos = static_cast<std::int32_t>(start);
    start += entry.m_Size;
  }

  std::vector<std::uint8_t> table;
  table.reserve(static_cast<std::size_t>(tableEnd));
  upk::PutInt32(table, static_cast<std::int32_t>(entries.size()));
  for (const auto& entry : entries) {
    upk::PutInt32(table, entry.m_id);
    upk::PutInt32(table, entry.m_StartPos);
    upk::PutInt32(table, entry.m_Size);
    upk::PutInt32(table, entry.m_PathLength);
    table.insert(table.end(), entry.m_Path.begin(), entry.m_Path.end());
  }

  upk::ReplacingFile out(upkfilepath);
  out.Write(table.data(), table.size());
  std::int64_t written = 0;
  for (const auto& entry : entries) {
    for (std::size_t done = 0; done < entry.m_data.size(); done += upk::kChunkSize) {
      std::size_t n = std::min(upk::kChunkSize, entry.m_data.size() - done);
      out.Write(entry.m_data.data() + done, n);
      written += static_cast<std::int64_t>(n);
      if (progress) progress->SetProgressPercent(total, written);
    }
  }
  out.Commit();
}

}  // namespace Holmfast

#include "patch/UtilMd5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/io/Md5.h"

namespace Holmfast::Util {

std::string md5(const std::string& source) { return engine::Md5Hex(source); }

std::string md5(std::span<const std::uint8_t> bytes) { return engine::Md5Hex(bytes); }

std::string md5file(const std::string& file, std::int64_t& length) {
  length = 0;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) {
    if (errno != ENOENT) engine::Log::Error("md5file " + file + ": " + std::strerror(errno));
    return "";
  }
  engine::Md5 digest;
  std::uint8_t buffer[1 << 16];
  std::int64_t total = 0;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    digest.Update(std::span<const std::uint8_t>(buffer, n));
    total += static_cast<std::int64_t>(n);
  }
  if (std::ferror(f.get())) {
    engine::Log::Error("md5file " + file + ": read error");
    return "";
  }
  length = total;
  return digest.Hex();
}

}  // namespace Holmfast::Util

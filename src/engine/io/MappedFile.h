#pragma once
// A file mapped read-only into memory: only the pages read are loaded, and
// nothing is copied (a 20 MB font of which a console draws a few glyphs).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class MappedFile {
 public:
  // nullptr when the file cannot be opened or mapped; an empty file has no bytes.
  static std::unique_ptr<MappedFile> Open(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

}  // namespace engine

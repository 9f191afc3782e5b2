#pragma once
// A text or bytes asset of a bundle.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"

namespace engine {

class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::vector<std::uint8_t> bytes) : name(std::move(name)), bytes_(std::move(bytes)) {}

  std::string name;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  // New content for whoever holds this asset.
  void SetBytes(std::vector<std::uint8_t> bytes) { bytes_ = std::move(bytes); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine

#pragma once
// A decoded image whose pixels stay readable by scripts (RGBA, 8 bits each,
// rows from the top).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Texture2D : public Object {
 public:
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
      : width_(width), height_(height), pixels_(std::move(rgba)) {}

  // Decodes PNG, JPEG and the other common formats; nothing (with `error`
  // set) for bytes that are not an image.
  static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& GetRawTextureData() const { return pixels_; }
  std::vector<std::uint8_t> EncodeToPNG() const;

  std::string name;

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine

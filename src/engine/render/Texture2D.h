#pragma once
// A decoded image whose pixels stay readable by scripts (RGBA, 8 bits each,
// rows from the top). Drawn, it is uploaded to the device on first use.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba) : Texture(width, height), pixels_(std::move(rgba)) {}

  // Decodes PNG, JPEG and the other common formats; nothing (with `error`
  // set) for bytes that are not an image.
  static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes, std::string& error);

  const std::vector<std::uint8_t>& GetRawTextureData() const { return pixels_; }
  // Takes the pixels (and size) of `other`: whatever draws this texture shows
  // them from the next draw on, uploaded again.
  void ReplacePixels(Texture2D& other);
  std::vector<std::uint8_t> EncodeToPNG() const;
  // Quality from 1 to 100; alpha is dropped.
  std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

  TextureId DeviceTexture(GraphicsDevice& device) override;

  std::string name;

 private:
  std::vector<std::uint8_t> pixels_;
  DeviceResource deviceTexture_{ResourceKind::Texture};
};

}  // namespace engine

/*
 * Converts between encoded image bytes and RGBA pixels through the stb libraries. Decode copies
 * stb's buffer into a vector the texture owns and frees the original; EncodeToPNG collects the
 * encoder's output in memory.
 */
#include "engine/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace engine {

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> bytes, std::string& error) {
  int width = 0, height = 0, channels = 0;
  // The final 4 forces four channels whatever the source has, so the size below is width * height
  // * 4.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) {
    error = std::string("not an image: ") + stbi_failure_reason();
    return nullptr;
  }
  std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return std::make_shared<Texture2D>(width, height, std::move(rgba));
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // Appends, since the encoder may deliver its output in pieces.
        auto* o = static_cast<std::vector<std::uint8_t>*>(context);
        auto* b = static_cast<std::uint8_t*>(data);
        o->insert(o->end(), b, b + size);
      },
      &out, width_, height_, 4, pixels_.data(), width_ * 4);
  return out;
}

}  // namespace engine

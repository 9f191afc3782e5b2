#pragma once
// The texts a canvas prints, laid out and turned into quads once and kept
// while they are printed again frame after frame: a text printed every
// frame costs no layout and allocates nothing. A new text takes the place
// of one printed neither in this frame nor in the one before.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/UIGeometry.h"
#include "uikit/text/TextPrinter.h"

namespace uikit {

class TextCache {
 public:
  struct Key {
    std::string_view text;
    Font* font = nullptr;
    int size = 16;
    float width = 0;  // 0: no wrapping
    TextAlignment alignment = TextAlignment::Left;
  };

  // The quads of the text in white (markup colours kept), its region's top
  // left at the origin, lines going down; `frame` is the frame printing it.
  // Valid until the next Get.
  const UIGeometry& Get(const Key& key, std::int64_t frame);

 private:
  struct Entry {
    std::string text;
    std::size_t hash = 0;
    Font* font = nullptr;
    int generation = 0;  // of the font when it was printed
    int size = 0;
    float width = 0;
    TextAlignment alignment = TextAlignment::Left;
    std::int64_t used = 0;
    UIGeometry geometry;
  };
  Entry& Slot(std::int64_t frame);

  std::vector<Entry> entries_;
};

}  // namespace uikit

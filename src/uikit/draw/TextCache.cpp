/*
 * A lookup compares every field of the key and the font's current generation with the stored
 * entries, and on a miss prints the text into an entry supplied by Slot. Both paths stamp the
 * entry with the frame, which is what Slot judges its age by.
 */
#include "uikit/draw/TextCache.h"

#include <functional>

namespace uikit {

const UIGeometry& TextCache::Get(const Key& key, std::int64_t frame) {
  const std::size_t hash = std::hash<std::string_view>{}(key.text);
  // Quads point into the font's texture, so an entry printed under an earlier generation no longer
  // matches and the text is printed anew.
  const int generation = key.font->generation();
  for (Entry& e : entries_)
    if (e.hash == hash && e.font == key.font && e.size == key.size && e.width == key.width &&
        e.alignment == key.alignment && e.generation == generation && e.text == key.text) {
      e.used = frame;
      return e.geometry;
    }
  Entry& e = Slot(frame);
  // The key only views its text; the entry owns a copy, and the layout below is made from that
  // copy.
  e.text.assign(key.text);
  e.hash = hash;
  e.font = key.font;
  e.size = key.size;
  e.width = key.width;
  e.alignment = key.alignment;
  e.used = frame;
  PrintSettings settings;
  settings.font = key.font;
  settings.fontSize = key.size;
  settings.regionWidth = key.width;
  settings.alignment = key.alignment;
  const TextLayout layout = TextPrinter::Layout(e.text, settings);
  // Printing renders the glyphs it has not seen; when that grows the
  // font's texture, the quads printed before it moved: print again.
  do {
    e.generation = key.font->generation();
    e.geometry.Clear();
    TextPrinter::Print(layout, settings, {0, 0}, e.geometry);
  } while (e.generation != key.font->generation());
  return e.geometry;
}

TextCache::Entry& TextCache::Slot(std::int64_t frame) {
  // In frame 10 an entry last used in frame 8 is taken over, while one used in frame 9 stays.
  for (Entry& e : entries_)
    if (e.used < frame - 1) return e;
  return entries_.emplace_back();
}

}  // namespace uikit

#pragma once
// The desktop's clipboard through SDL2, which a window's surface offers for
// as long as SDL's video is up.
#include "engine/platform/Clipboard.h"

namespace engine {

class SdlClipboard final : public Clipboard {
 public:
  std::string GetText() override;
  // Text is cut at a NUL byte, which SDL's text cannot hold.
  void SetText(std::string_view text) override;
};

}  // namespace engine

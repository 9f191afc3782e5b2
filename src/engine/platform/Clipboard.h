#pragma once
// The system's clipboard of text, as the program's window back end offers
// it: while a display shows a window whose surface has one (the desktop's,
// through SDL), that one; otherwise (off-screen, a phone build that brings
// none) a stand-in that keeps the text in the client, so that copying and
// pasting still work within the game.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // UTF-8; empty when the clipboard holds no text.
  virtual std::string GetText() = 0;
  virtual void SetText(std::string_view text) = 0;

  // The client's clipboard.
  static Clipboard& Current();
  // Puts `clipboard` in use for the client; nullptr goes back to the stand-in.
  static void Use(std::shared_ptr<Clipboard> clipboard);
};

}  // namespace engine

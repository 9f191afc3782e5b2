#pragma once
// A widget that prints a text (UTF-8).
#include <string>

#include "uikit/UIWidget.h"

namespace uikit {

class UILabel : public UIWidget {
 public:
  const std::string& text() const { return text_; }
  void SetText(const std::string& text) { SetAndMark(text_, text); }

 private:
  std::string text_;
};

}  // namespace uikit

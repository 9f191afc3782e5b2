#pragma once
// Behaviour a higher layer gives a toolkit component without deriving from
// it: the component hands its press and click events and its frame on to
// the extension it carries, which lives as long as the component does.
// Scripts' handler lists on widgets are built this way, above the toolkit.
#include <memory>

#include "uikit/UIEventReceiver.h"

namespace uikit {

class UIExtension : public UIEventReceiver {
 public:
  virtual ~UIExtension() = default;
  // Each frame, after the component's own update.
  virtual void Update() {}
};

// The slot for one extension, carried by the components that take one.
class UIExtensible {
 public:
  UIExtension* extension() const { return extension_.get(); }
  void SetExtension(std::unique_ptr<UIExtension> extension) { extension_ = std::move(extension); }

 protected:
  void ExtendPress(bool pressed) {
    if (extension_) extension_->OnPress(pressed);
  }
  void ExtendClick() {
    if (extension_) extension_->OnClick();
  }
  void ExtendUpdate() {
    if (extension_) extension_->Update();
  }

 private:
  std::unique_ptr<UIExtension> extension_;
};

}  // namespace uikit

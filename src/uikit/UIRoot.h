#pragma once
// The top of a UI: scales its object so that the UI is laid out in a fixed
// number of units from the bottom of the screen to the top, whatever the
// screen's pixels. With FixedHeight that is `manualHeight`; with FitWithin
// the screen's own height in pixels (pixel-perfect) kept within
// `minimumHeight` and `maximumHeight`. The UI camera is orthographic with
// orthographicSize 1: the root's scale of 2 / activeHeight maps the UI
// onto it.
#include "engine/core/Component.h"

namespace uikit {

class UIRoot : public engine::Component {
 public:
  enum class Scaling { FixedHeight, FitWithin };

  // The height a new root lays out in: 720, or the client's design height
  // (a game's project file sets it).
  static int designHeight();
  static void SetDesignHeight(int height);

  Scaling scalingStyle = Scaling::FixedHeight;
  int manualHeight = designHeight();
  int minimumHeight = 320;
  int maximumHeight = 1536;

  // The UI's height and width in units at the current screen size.
  int activeHeight() const;
  int activeWidth() const;
  // UI units per screen pixel.
  float pixelSizeAdjustment() const;

  // Sets the object's scale for the screen; done every frame.
  void UpdateScale();

 protected:
  void Awake() override { UpdateScale(); }
  void Update() override { UpdateScale(); }
};

}  // namespace uikit

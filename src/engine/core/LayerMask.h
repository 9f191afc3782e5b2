#pragma once
// The engine's 32 layers and their names. An object's layer (GameObject::
// layer) decides which cameras draw it and which physics and input queries
// see it; masks hold one bit per layer.
#include <array>
#include <string>
#include <vector>

namespace engine {

struct LayerMask {
  static constexpr int kLayerCount = 32;

  int value = 0;

  // The layer named `name`, or -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  // The layer's name; "" for an unnamed layer or a number out of range.
  static std::string LayerToName(int layer);
  // The mask with the bits of the named layers; unknown names add nothing.
  static int GetMask(const std::vector<std::string>& layerNames);

  // Names layers as the game's project does (an empty name unnames it).
  // Until then: "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2,
  // "Water" 4, "UI" 5. Numbers out of range are ignored.
  static void SetLayerName(int layer, std::string name);
  static void ResetLayerNames();
};

}  // namespace engine

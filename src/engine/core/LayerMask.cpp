/*
 * Keeps a table of layer names in the current ClientContext and translates between names, numbers
 * and bit masks. Lookups and changes go through LayerNames(), so they act on the table of
 * whichever context is current.
 */
#include "engine/core/LayerMask.h"
#include "engine/core/ClientContext.h"

namespace engine {
namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names Defaults() {
  Names names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  return names;
}

struct ClientLayerNames {
  Names value = Defaults();
};

Names& LayerNames() { return ClientContext::Current().Get<ClientLayerNames>().value; }

bool InRange(int layer) { return layer >= 0 && layer < LayerMask::kLayerCount; }

}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  // Unnamed layers hold empty strings, so without this an empty name would match layer 3 of the
  // defaults.
  if (name.empty()) return -1;
  const Names& names = LayerNames();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) { return InRange(layer) ? LayerNames()[layer] : std::string(); }

int LayerMask::GetMask(const std::vector<std::string>& layerNames) {
  // Unsigned, so that bit 31 can be set. "Default" and "UI" give 1 | 32 = 33.
  unsigned mask = 0;
  for (const std::string& name : layerNames)
    if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (InRange(layer)) LayerNames()[layer] = std::move(name);
}

void LayerMask::ResetLayerNames() { LayerNames() = Defaults(); }

}  // namespace engine

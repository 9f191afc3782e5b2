#pragma once
// Authored content: object templates and scenes as JSON text that people
// write and tools generate. Components and their fields are read and written
// through the class registry, so every component scripts can see can be
// authored. The format (docs/content.md):
//
//   {"name": "Login", "active": true, "layer": 5,
//    "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
//    "components": [{"type": "UILabel",
//                    "fields": {"text": "Hello", "depth": 3, "color": [1, 0.5, 0, 1],
//                               "icon": {"asset": "ui/texture/common/icon"},
//                               "target": {"object": "panel/button"}}}],
//    "children": [ ...objects... ]}
//
// A scene: {"scene": "town", "objects": [ ...objects... ]}.
// Only "name" is required; the rest take the defaults of a new object.
// A field of a value type (a colour, a vector) takes an array of its fields or
// an object of some of them ({"a": 0.5}); so do "position", "rotation", "scale".
// {"asset": R} refers to another asset by its reference R (AssetBundle::
// ResolveReference); {"object": P} to an object of the same tree by its path
// from the root ("" is the root), with "type" added for one of its components.
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Object.h"

namespace engine {

class GameObject;

// Malformed content: the message names what is wrong and where ("children[2].components[0]: unknown class \"UIFoo\"").
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The asset a reference names, or nullptr (the reader logs a warning and leaves the field unset).
using AssetResolver = std::function<std::shared_ptr<Object>(std::string_view reference)>;

// A template: a tree of template objects (in no scene; their components never
// run) that the returned pointer owns whole. Throws ContentError.
std::shared_ptr<GameObject> ReadObjectTemplate(std::string_view json, const AssetResolver& resolve);

// A scene: its root objects as templates, instantiated when the scene loads.
class SceneAsset : public Object {
 public:
  std::string name;
  std::vector<std::shared_ptr<GameObject>> roots;
};
std::shared_ptr<SceneAsset> ReadScene(std::string_view json, const AssetResolver& resolve);

// The asset references in content text, each once, in order of appearance
// (what the pack tool turns into dependencies). Throws ContentError.
std::vector<std::string> ReferencesOf(std::string_view json);

// Names the reference of an asset that a field holds, for writing; empty
// when the asset has none (the field is then left out).
using AssetNamer = std::function<std::string(const Object& asset)>;
// The text form of an object tree (ReadObjectTemplate reads it back to an equal tree).
std::string WriteObjectTemplate(const GameObject& root, const AssetNamer& name = {});
std::string WriteScene(std::string_view sceneName, std::span<GameObject* const> roots, const AssetNamer& name = {});

}  // namespace engine

/*
 * Turns JSON text into trees of template objects and writes such trees back as text, finding
 * component classes and their fields through the class registry. Reading makes objects, components
 * and plain fields in one walk, and holds back the fields that point at objects of the tree until
 * the whole tree exists. Writing compares a tree with the defaults of new objects and components
 * and records what differs. A separate walk gathers asset references from the text without
 * building any objects. Malformed text ends in a ContentError that carries the path of the bad
 * value, whereas a missing asset costs a warning and an unset field.
 */
#include "engine/assets/Content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCopy.h"
#include "engine/reflect/CheckedNumber.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

// Authored key order is kept: fields are set, and references listed, in the order written.
using Json = nlohmann::ordered_json;

// An empty path is the top of the document, so the key then stands alone, without a leading dot.
std::string Key(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
// Index("children[2]", "components", 0) gives "children[2].components[0]", the form that error
// messages use.
std::string Index(const std::string& path, std::string_view key, std::size_t i) {
  return Key(path, key) + "[" + std::to_string(i) + "]";
}

// An empty place means the whole document, and the message then goes without a prefix. Because
// this never returns, functions such as Reference may end in a call to it instead of a return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw ContentError(where.empty() ? what : where + ": " + what);
}

// A number of the document as the type that holds it.
template <class T>
T NumberAt(const Json& j, const std::string& where) {
  // The conversion does not know which part of the document it was given, so its error is thrown
  // again with the place in front.
  try {
    return JsonNumber<T>(j);
  } catch (const NumberError& e) {
    Fail(where, e.what());
  }
}

// How deep values may nest: some 250 generations of objects. The readers
// recurse along the nesting; text nested deeper would end their stack.
constexpr int kMaxDepth = 512;

// The callback sees the depth while the text is being parsed, so nesting that is too deep is
// refused before any recursive reader starts on it.
Json Parse(std::string_view text) {
  const auto shallow = [](int depth, Json::parse_event_t, Json&) {
    // A generation of objects takes two levels, the object and its "children" array, so 512 levels
    // hold about 256 generations. ContentError is no Json::exception, so it passes the catch below
    // with its own message.
    if (depth > kMaxDepth) throw ContentError("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
  };
  try {
    return Json::parse(text, shallow);
  } catch (const Json::exception& e) {
    throw ContentError(std::string("not JSON: ") + e.what());
  }
}

// Makes a misspelt key an error instead of a setting silently ignored. The value must already be
// known to be an object.
void OnlyKeys(const Json& object, const std::string& path, std::initializer_list<std::string_view> keys) {
  for (auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view k : keys) known = known || key == k;
    if (!known) Fail(Key(path, key), "unknown key");
  }
}

// Returns nullptr for an absent key. A key written with null does give a pointer, so "layer": null
// fails the type check rather than counting as left out. The pointer reaches into the document and
// is good while that lives.
const Json* Member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A missing member reads as an empty array, so callers loop without a test. That array is static
// because the result is a reference.
const Json& ArrayMember(const Json& object, const std::string& path, std::string_view key) {
  static const Json empty = Json::array();
  const Json* value = Member(object, key);
  if (!value) return empty;
  if (!value->is_array()) Fail(Key(path, key), "an array expected");
  return *value;
}

// A field value that is an object names an asset or an object of the tree.
bool IsAssetReference(const Json& j) { return j.is_object() && j.contains("asset"); }
bool IsObjectReference(const Json& j) { return j.is_object() && j.contains("object"); }

// Looks through arrays at any depth: one object reference among the items is enough to make the
// whole field wait until the tree is built.
bool HoldsObjectReference(const Json& j) {
  if (IsObjectReference(j)) return true;
  if (j.is_array())
    for (const Json& item : j)
      if (HoldsObjectReference(item)) return true;
  return false;
}

// Once this returns, the reference member is known to be a string, which callers rely on when they
// take it with get_ref. The asset form is tested first, so a value with both "asset" and "object"
// fails on "object" as an unknown key.
void CheckReferenceShape(const Json& j, const std::string& where) {
  if (IsAssetReference(j)) {
    OnlyKeys(j, where, {"asset"});
    if (!j["asset"].is_string()) Fail(Key(where, "asset"), "a string expected");
  } else if (IsObjectReference(j)) {
    OnlyKeys(j, where, {"object", "type"});
    if (!j["object"].is_string()) Fail(Key(where, "object"), "a string expected");
    if (j.contains("type") && !j["type"].is_string()) Fail(Key(where, "type"), "a string expected");
  } else {
    Fail(where, "an object value is {\"asset\": reference} or {\"object\": path}");
  }
}

// The registered class's property `name`, found up the bases, with its class.
std::optional<ComponentField> FindField(const ClassInfo& type, std::string_view name) {
  // The search starts at the class itself, so its own property wins over one of the same name in a
  // base.
  for (const ClassInfo* c = &type; c; c = c->BaseClass())
    for (const PropertyInfo& p : c->properties)
      if (p.name == name) return ComponentField{c, &p};
  return std::nullopt;
}

// ReadComponent passes a null value when "type" is absent, which is why null is reported as
// missing. Being registered is not enough: without addComponent there is no way to put the class
// on an object.
const ClassInfo& ComponentClass(const Json& typeName, const std::string& path) {
  if (!typeName.is_string()) Fail(Key(path, "type"), typeName.is_null() ? "missing" : "a string expected");
  const std::string& name = typeName.get_ref<const std::string&>();
  const ClassInfo* type = ClassRegistry::Instance().Find(name);
  if (!type) Fail(path, "unknown class \"" + name + "\"");
  if (!type->addComponent) Fail(path, name + " is not a component");
  return *type;
}

// ---- reading ----

class TreeReader {
 public:
  explicit TreeReader(const AssetResolver& resolve) : resolve_(resolve) {}

  // The document must outlive this call, because pending entries point into it. A reader serves
  // one tree: pending_ is not emptied afterwards, and root_ belongs to this tree.
  std::shared_ptr<GameObject> Read(const Json& j, const std::string& path) {
    auto root = GameObject::CreateTemplate(NameOf(j, path));
    // Borrowed from the shared pointer above; Reference starts its path searches here.
    root_ = root.get();
    ReadObject(j, path, *root);
    // References to objects of the tree, now that all of it is there.
    for (auto& pending : pending_)
      if (auto value = Value(*pending.json, pending.where)) Set(pending.component, pending.field, *value, pending.where);
    return root;
  }

 private:
  // A field whose value names an object of the tree, kept with its component and its place in the
  // text so that a late failure is still reported where it was written.
  struct Pending {
    RegisteredComponent component;
    ComponentField field;
    const Json* json;
    std::string where;
  };

  // Runs before the object is made, since a template is created with its name. It also establishes
  // that the value is an object, which ReadObject takes for granted.
  static std::string NameOf(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "an object expected");
    const Json* name = Member(j, "name");
    if (!name) Fail(Key(path, "name"), "missing");
    if (!name->is_string()) Fail(Key(path, "name"), "a string expected");
    return name->get<std::string>();
  }

  // A pose member ("position"), read as a field of its value type is.
  template <class V>
  static void Pose(const Json& j, const std::string& path, std::string_view key, V& value) {
    const Json* member = Member(j, key);
    if (!member) return;
    const ClassInfo* type = ClassInfoOf<V>();
    if (!type) Fail(Key(path, key), "the value types are not registered");
    if (!member->is_array() && !member->is_object()) Fail(Key(path, key), Shape(*type) + " expected");
    // Writes straight into the transform's value, so an object that gives one field changes that
    // one and the others keep what the transform held.
    FillValue(*type, *member, Key(path, key), reinterpret_cast<unsigned char*>(&value));
  }

  // Expects a value that has passed NameOf. Components come before children, and the recursion
  // goes one child at a time, down to its last descendant.
  void ReadObject(const Json& j, const std::string& path, GameObject& object) {
    OnlyKeys(j, path, {"name", "active", "layer", "position", "rotation", "scale", "components", "children"});
    if (const Json* active = Member(j, "active")) {
      if (!active->is_boolean()) Fail(Key(path, "active"), "true or false expected");
      object.SetActive(active->get<bool>());
    }
    if (const Json* layer = Member(j, "layer")) {
      // A layer of 5.0 is refused too: the parser takes it as a float, not an integer.
      if (!layer->is_number_integer()) Fail(Key(path, "layer"), "an integer expected");
      object.layer = NumberAt<int>(*layer, Key(path, "layer"));
    }
    Transform& t = object.transform();
    Pose(j, path, "position", t.localPosition);
    Pose(j, path, "rotation", t.localRotation);
    Pose(j, path, "scale", t.localScale);

    const Json& components = ArrayMember(j, path, "components");
    for (std::size_t i = 0; i < components.size(); ++i) ReadComponent(components[i], Index(path, "components", i), object);
    const Json& children = ArrayMember(j, path, "children");
    for (std::size_t i = 0; i < children.size(); ++i) {
      std::string childPath = Index(path, "children", i);
      // NameOf checks the child before AddTemplateChild runs, so a child that is no object or has
      // no name is never added to the tree.
      ReadObject(children[i], childPath, *object.AddTemplateChild(NameOf(children[i], childPath)));
    }
  }

  void ReadComponent(const Json& j, const std::string& path, GameObject& object) {
    if (!j.is_object()) Fail(path, "an object expected");
    OnlyKeys(j, path, {"type", "fields"});
    const Json* typeName = Member(j, "type");
    const ClassInfo& type = ComponentClass(typeName ? *typeName : Json(), path);
    const Json* fields = Member(j, "fields");
    if (fields && !fields->is_object()) Fail(Key(path, "fields"), "an object expected");
    auto* added = dynamic_cast<Component*>(type.addComponent(object).sceneRaw);
    RegisteredComponent component(*added);
    if (!fields) return;
    for (auto& [name, value] : fields->items()) {
      std::string where = Key(Key(path, "fields"), name);
      auto field = FindField(type, name);
      if (!field) Fail(where, type.fullName + " has no field \"" + name + "\"");
      if (field->property->readOnly()) Fail(where, "read-only");
      // Value types go first because {"a": 0.5} is an object too, and Value would reject it as a
      // malformed reference. The field's current value is the starting point, so a partial object
      // keeps the component's own defaults. A null or a plain scalar falls through to the branches
      // below and is judged by Set.
      if (const ClassInfo* valueType = ValueTypeOf(*field); valueType && (value.is_array() || value.is_object())) {
        Set(component, *field, ValueOfType(*valueType, value, where, field->Get(component).AsValue()), where);
      } else if (HoldsObjectReference(value)) {
        // The pointer leads into the document, not to a copy. Targets may stand later in the text,
        // such as a sibling not yet read, so the lookup waits for Read.
        pending_.push_back({component, *field, &value, where});
      } else if (auto v = Value(value, where)) {
        Set(component, *field, *v, where);
      }
    }
  }

  static const ClassInfo* ValueTypeOf(const ComponentField& field) {
    return field.property->valueType ? field.property->valueType() : nullptr;
  }

  // A value type (a colour, a vector) written as an array of its fields in
  // order ([r, g, b, a]) or as an object of some of them ({"a": 0.5}); the
  // fields an object leaves out keep what `start` holds.
  static Variant ValueOfType(const ClassInfo& type, const Json& j, const std::string& where, const InlineValue& start) {
    // If the starting value is of another type, its bytes mean nothing here, and filling begins
    // from zeroed ones instead.
    InlineValue out = start;
    if (out.type != &type) out = InlineValue{&type, {}};
    FillValue(type, j, where, out.bytes);
    return Variant(out);
  }

  // Writes the fields at their offsets inside bytes, which must have room for a whole value of the
  // type. Nested types recurse with the base moved on: an inner field at offset 4 of a nested
  // value at offset 12 lands at byte 16.
  static void FillValue(const ClassInfo& type, const Json& j, const std::string& where, unsigned char* bytes) {
    const auto& fields = type.valueFields;
    auto fill = [&](const ValueField& field, const Json& item, const std::string& at) {
      if (const ClassInfo* nested = field.nested ? field.nested() : nullptr) {
        if (!item.is_array() && !item.is_object()) Fail(at, Shape(*nested) + " expected");
        FillValue(*nested, item, at, bytes + field.offset);
      } else {
        // Innermost fields are stored as floats. They are copied bytewise because the target is a
        // plain byte buffer, not a float object.
        const float f = NumberAt<float>(item, at);
        std::memcpy(bytes + field.offset, &f, sizeof f);
      }
    };
    // An array has no names to go by, so it must give all the fields, in registered order. An
    // object may give any subset, and an empty one changes nothing.
    if (j.is_array()) {
      if (j.size() != fields.size()) Fail(where, Shape(type) + " expected");
      for (std::size_t i = 0; i < fields.size(); ++i) fill(fields[i], j[i], where + "[" + std::to_string(i) + "]");
      return;
    }
    for (auto& entry : j.items()) {
      const std::string& key = entry.key();
      auto field = std::find_if(fields.begin(), fields.end(), [&](const ValueField& f) { return f.name == key; });
      if (field == fields.end()) Fail(Key(where, key), type.fullName + " has no field \"" + key + "\"");
      fill(*field, entry.value(), Key(where, key));
    }
  }

  // "an array of 4 numbers (r, g, b, a)": how a value type is written.
  static std::string Shape(const ClassInfo& type) {
    std::string names;
    bool plain = true;
    for (const ValueField& field : type.valueFields) {
      names += (names.empty() ? "" : ", ") + field.name;
      plain = plain && !field.nested;
    }
    return "an array of " + std::to_string(type.valueFields.size()) + (plain ? " numbers (" : " values (") + names +
           ") or an object of them";
  }

  // The field value, or nothing when an asset it names is not there.
  std::optional<Variant> Value(const Json& j, const std::string& where) {
    switch (j.type()) {
      case Json::value_t::null: return Variant();
      case Json::value_t::boolean: return Variant(j.get<bool>());
      case Json::value_t::number_integer: return Variant(j.get<std::int64_t>());
      // The parser gives non-negative integers as unsigned, so a plain 3 arrives here. Values up
      // to 9223372036854775807 become signed like other integers, and 9223372036854775808 and
      // above stay unsigned instead of wrapping to a negative number.
      case Json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? Variant::Unsigned(u)
                                                                                         : Variant(static_cast<std::int64_t>(u));
      }
      case Json::value_t::number_float: return Variant(j.get<double>());
      case Json::value_t::string: return Variant(j.get<std::string>());
      case Json::value_t::array: {
        Variant::Array items;
        for (std::size_t i = 0; i < j.size(); ++i) {
          auto item = Value(j[i], where + "[" + std::to_string(i) + "]");
          // One missing asset drops the whole array, since leaving out the item alone would shift
          // those after it to other indices.
          if (!item) return std::nullopt;
          items.push_back(std::move(*item));
        }
        return Variant(std::move(items));
      }
      case Json::value_t::object: return Reference(j, where);
      default: Fail(where, "a value content cannot hold");
    }
  }

  std::optional<Variant> Reference(const Json& j, const std::string& where) {
    CheckReferenceShape(j, where);
    if (IsAssetReference(j)) {
      const std::string& reference = j["asset"].get_ref<const std::string&>();
      // An empty resolver is allowed and finds nothing, so each asset reference then ends in the
      // warning below.
      std::shared_ptr<Object> asset = resolve_ ? resolve_(reference) : nullptr;
      if (!asset) {
        Log::Warning(where + ": no asset \"" + reference + "\"; the field is left unset");
        return std::nullopt;
      }
      try {
        return Variant(MakeHandle(asset));
      } catch (const ConversionError& e) {
        Fail(where, e.what());
      }
    }
    // From here on root_ must be set and its tree complete, which holds because fields with object
    // references are read from the pending list.
    const std::string& path = j["object"].get_ref<const std::string&>();
    Transform* target = root_->transform().Find(path);
    if (!target) Fail(where, "no object \"" + path + "\" in the tree");
    GameObject& object = *target->gameObject();
    if (!j.contains("type")) return Variant(MakeHandle(&object));
    const std::string& typeName = j["type"].get_ref<const std::string&>();
    const ClassInfo* type = ClassRegistry::Instance().Find(typeName);
    if (!type) Fail(where, "unknown class \"" + typeName + "\"");
    // A Transform is taken from the target directly, without a search of the component list.
    if (type->type == std::type_index(typeid(Transform))) return Variant(MakeHandle(target));
    for (const auto& component : object.components()) {
      RegisteredComponent c(*component);
      // IsA lets a base class name stand for a component derived from it; the first match in
      // component order is taken.
      if (c.type && c.type->IsA(type)) return Variant(MakeHandle(component.get()));
    }
    Fail(where, "\"" + path + "\" has no " + typeName);
  }

  // Checks the kind of value first, then its range where the property has a range check, and
  // stores it last. Exceptions from the setter become ContentErrors too, so callers have one type
  // to catch and the message still gives the place.
  static void Set(const RegisteredComponent& component, const ComponentField& field, const Variant& value,
                  const std::string& where) {
    if (field.property->check(value) == Match::No) Fail(where, detail::Mismatch(field.property->describe(), value));
    if (field.property->rangeFault)
      if (std::string fault = field.property->rangeFault(value); !fault.empty()) Fail(where, fault);
    try {
      field.Set(component, value);
    } catch (const std::exception& e) {
      Fail(where, e.what());
    }
  }

  // Borrowed from the caller, so the resolver must live as long as the reader.
  const AssetResolver& resolve_;
  GameObject* root_ = nullptr;
  std::vector<Pending> pending_;
};

// ---- writing ----

// A float as the shortest decimal that reads back as the same float.
Json FloatValue(float f) {
  // Going through text keeps the number short: 0.1f becomes "0.1" and then the double 0.1, where a
  // direct cast would write 0.10000000149011612. The buffer leaves room for the terminator that
  // strtod needs. Callers pass finite values, as they test for that first.
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
  *end = '\0';
  double d = std::strtod(buffer, nullptr);
  // Within an int64 before the cast, which is undefined beyond it (ARM
  // saturates where x86 gives INT64_MIN).
  const bool whole = d >= -0x1p63 && d < 0x1p63 && d == std::trunc(d);
  // Whole numbers are written as integers, so 1.0f appears as 1 and not 1.0.
  return whole ? Json(static_cast<std::int64_t>(d)) : Json(d);
}

// A transform value, left out with a warning when no reader would take it back.
void PutFloats(Json& j, const GameObject& object, const char* key, std::initializer_list<float> values) {
  Json out = Json::array();
  for (float f : values) {
    if (!std::isfinite(f)) {
      Log::Warning("content: \"" + object.name() + "\" " + key + " left out: not a finite number");
      // Returns before the key is set, because the reader demands an array of full length: one bad
      // number takes the whole member with it.
      return;
    }
    out.push_back(FloatValue(f));
  }
  j[key] = std::move(out);
}

class TreeWriter {
 public:
  // Both arguments are kept by reference and must outlive the writer. The root decides which
  // references are written as paths and which go to the namer.
  TreeWriter(const GameObject& root, const AssetNamer& name) : root_(root), name_(name) {}

  // Members equal to those of a new object are left out, as the reader leaves them at the same
  // defaults. Only the name is written in every case.
  Json ObjectJson(const GameObject& object) {
    Json j;
    j["name"] = object.name();
    if (!object.activeSelf()) j["active"] = false;
    if (object.layer != 0) j["layer"] = object.layer;
    const Transform& t = object.transform();
    if (t.localPosition != Vector3{}) PutFloats(j, object, "position", {t.localPosition.x, t.localPosition.y, t.localPosition.z});
    const Quaternion& r = t.localRotation;
    // The identity rotation is (0, 0, 0, 1), so w is compared with 1 and the others with 0.
    if (r.x != 0 || r.y != 0 || r.z != 0 || r.w != 1) PutFloats(j, object, "rotation", {r.x, r.y, r.z, r.w});
    if (t.localScale != Vector3::One()) PutFloats(j, object, "scale", {t.localScale.x, t.localScale.y, t.localScale.z});
    Json components = Json::array();
    for (const auto& component : object.components())
      if (component->IsAlive())
        if (auto c = ComponentJson(*component, object)) components.push_back(std::move(*c));
    if (!components.empty()) j["components"] = std::move(components);
    Json children = Json::array();
    for (int i = 0; i < t.childCount(); ++i) children.push_back(ObjectJson(*t.GetChild(i)->gameObject()));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  }

 private:
  std::optional<Json> ComponentJson(Component& component, const GameObject& object) {
    RegisteredComponent c(component);
    if (!c.type || !c.type->addComponent) {
      Log::Warning("content: \"" + object.name() + "\" has a component of an unregistered class (" +
                   typeid(component).name() + "); it is left out");
      return std::nullopt;
    }
    // Comparing with a real new component, not with zero, leaves out whatever its constructor sets
    // up anyway.
    const RegisteredComponent& fresh = Defaults(*c.type);
    Json fields = Json::object();
    for (const ComponentField& field : WritableFields(*c.type)) {
      // The try covers a single field, so one that cannot be read or written is left out with a
      // warning and the rest still follow.
      try {
        Variant value = field.Get(c);
        if (value == field.Get(fresh)) continue;
        if (auto json = Value(value)) fields[field.property->name] = std::move(*json);
      } catch (const std::exception& e) {
        Log::Warning("content: " + c.type->fullName + "." + field.property->name + " left out: " + e.what());
      }
    }
    Json j;
    j["type"] = c.type->fullName;
    // A component with nothing but defaults is still written with its type, since its presence is
    // itself part of the tree.
    if (!fields.empty()) j["fields"] = std::move(fields);
    return j;
  }

  // A new component of the class, whose values need not be written.
  const RegisteredComponent& Defaults(const ClassInfo& type) {
    // One default component is made per class and reused for the whole tree. References into an
    // unordered_map survive later insertions, so the result stays good while other classes are
    // added.
    auto it = defaults_.find(&type);
    if (it != defaults_.end()) return it->second;
    if (!scratch_) scratch_ = GameObject::CreateTemplate("defaults");
    auto* added = dynamic_cast<Component*>(type.addComponent(*scratch_).sceneRaw);
    return defaults_.emplace(&type, RegisteredComponent(*added)).first->second;
  }

  std::optional<Json> Value(const Variant& v) {
    switch (v.type()) {
      case Variant::Type::Nil: return Json(nullptr);
      case Variant::Type::Bool: return Json(v.AsBool());
      // Mirrors the reader: integers too large for a signed 64-bit value keep their unsigned form.
      case Variant::Type::Integer: return v.isUnsigned() ? Json(v.AsUnsigned()) : Json(v.AsInteger());
      // The exception reaches ComponentJson, which names the field in a warning and leaves it out.
      case Variant::Type::Number:
        // JSON has no infinity or NaN: written, they would be null.
        if (!std::isfinite(v.AsNumber())) throw std::runtime_error("not a finite number");
        return Json(v.AsNumber());
      case Variant::Type::String: return Json(v.AsString());
      case Variant::Type::Array: {
        Json out = Json::array();
        for (const Variant& item : v.AsArray()) {
          auto json = Value(item);
          // An item without a text form drops the whole array, so the remaining items do not
          // change places.
          if (!json) return std::nullopt;
          out.push_back(std::move(*json));
        }
        return out;
      }
      case Variant::Type::Object: return Reference(v.AsObject());
      case Variant::Type::Value: return ValueJson(*v.AsValue().type, v.AsValue().bytes);
      default: return std::nullopt;  // byte arrays and functions have no text form
    }
  }

  // A value type as the array of its fields, the form the reader takes back.
  static Json ValueJson(const ClassInfo& type, const unsigned char* bytes) {
    // A nested value becomes an inner array, so a type made of two nested values is written as
    // [[...], [...]].
    Json out = Json::array();
    for (const ValueField& field : type.valueFields) {
      if (field.nested) {
        out.push_back(ValueJson(*field.nested(), bytes + field.offset));
        continue;
      }
      float f;
      std::memcpy(&f, bytes + field.offset, sizeof f);
      if (!std::isfinite(f)) throw std::runtime_error("not a finite number");
      out.push_back(FloatValue(f));
    }
    return out;
  }

  std::optional<Json> Reference(const ObjectHandle& h) {
    if (!h.get() || !h.sceneRaw) return std::nullopt;
    auto* object = dynamic_cast<const GameObject*>(h.sceneRaw);
    auto* component = dynamic_cast<const Component*>(h.sceneRaw);
    if (component) object = component->gameObject();
    // The tree is tried before the namer, so its own objects are written as paths. Objects outside
    // it go on to the namer like any other asset.
    if (object && InTree(*object)) {
      auto path = PathOf(*object);
      if (!path) return std::nullopt;
      Json j;
      j["object"] = *path;
      if (component) {
        j["type"] = RegisteredComponent(const_cast<Component&>(*component)).type->fullName;
      } else if (h.identity == &object->transform()) {
        // A Transform's handle holds the GameObject in sceneRaw, so its identity is what tells it
        // from a handle to the object. Without the type the reader would return the object.
        j["type"] = h.type->fullName;
      }
      return j;
    }
    if (!name_) return std::nullopt;
    std::string reference = name_(*h.sceneRaw);
    if (reference.empty()) return std::nullopt;
    Json j;
    j["asset"] = std::move(reference);
    return j;
  }

  // Climbs to the topmost ancestor and compares that with the root, so objects count as inside
  // only when the root itself has no parent.
  bool InTree(const GameObject& object) const {
    const Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject() == &root_;
  }

  // The path from the root by names; nothing when a sibling of the same name comes first.
  std::optional<std::string> PathOf(const GameObject& object) const {
    std::string path;
    // Stops short of the root, whose name is no part of the path: for a button in a panel below
    // the root, path grows from "button" to "panel/button". For the root itself it stays empty.
    for (const Transform* t = &object.transform(); t->parent(); t = t->parent())
      path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    // Makes the same search the reader will make, and accepts the path only if it leads back to
    // this very object.
    if (root_.transform().Find(path) != &object.transform()) {
      Log::Warning("content: a reference to \"" + path + "\" is left out: an object before it has the same path");
      return std::nullopt;
    }
    return path;
  }

  const GameObject& root_;
  const AssetNamer& name_;
  // Owns the components that defaults_ refers to, so it must live as long as that map.
  std::shared_ptr<GameObject> scratch_;
  std::unordered_map<const ClassInfo*, RegisteredComponent> defaults_;
};

// Text beyond ASCII is written as it is, not as escapes. Invalid UTF-8 is replaced by U+FFFD,
// where the default handler would throw and lose the whole output.
std::string Text(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

// ---- references ----

void CollectReferences(const Json& value, const std::string& where, std::vector<std::string>& out,
                       std::unordered_set<std::string>& seen) {
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      CollectReferences(value[i], where + "[" + std::to_string(i) + "]", out, seen);
  } else if (IsAssetReference(value)) {
    // Other objects are values (a colour) or object references, which the reader judges.
    CheckReferenceShape(value, where);
    const std::string& reference = value["asset"].get_ref<const std::string&>();
    // The set spots repeats while the vector keeps the order: "a", "b", "a" gives "a", "b".
    if (seen.insert(reference).second) out.push_back(reference);
  }
}

// Follows the layout that ReadObject reads but checks just the shapes it needs to go on. Names,
// classes and unknown keys are not examined, so the registry is not needed, and text accepted here
// may still be refused by the reader.
void CollectObjectReferences(const Json& j, const std::string& path, std::vector<std::string>& out,
                             std::unordered_set<std::string>& seen) {
  if (!j.is_object()) Fail(path, "an object expected");
  const Json& components = ArrayMember(j, path, "components");
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::string where = Index(path, "components", i);
    if (!components[i].is_object()) Fail(where, "an object expected");
    const Json* fields = Member(components[i], "fields");
    if (!fields) continue;
    if (!fields->is_object()) Fail(Key(where, "fields"), "an object expected");
    for (auto& [name, value] : fields->items()) CollectReferences(value, Key(Key(where, "fields"), name), out, seen);
  }
  const Json& children = ArrayMember(j, path, "children");
  for (std::size_t i = 0; i < children.size(); ++i) CollectObjectReferences(children[i], Index(path, "children", i), out, seen);
}

// Either key is enough, so a scene without its name is still searched as a scene here, although
// ReadScene demands the name.
bool IsScene(const Json& j) { return j.is_object() && (j.contains("scene") || j.contains("objects")); }

}  // namespace

// The parsed document is a temporary that lasts until Read has returned, as long as the pending
// pointers into it are used.
std::shared_ptr<GameObject> ReadObjectTemplate(std::string_view json, const AssetResolver& resolve) {
  return TreeReader(resolve).Read(Parse(json), "");
}

std::shared_ptr<SceneAsset> ReadScene(std::string_view json, const AssetResolver& resolve) {
  Json j = Parse(json);
  if (!j.is_object()) Fail("", "a scene object expected");
  OnlyKeys(j, "", {"scene", "objects"});
  const Json* name = Member(j, "scene");
  if (!name) Fail("scene", "missing");
  if (!name->is_string()) Fail("scene", "a string expected");
  auto scene = std::make_shared<SceneAsset>();
  scene->name = name->get<std::string>();
  // A scene without "objects" is valid and has no roots.
  const Json& objects = ArrayMember(j, "", "objects");
  // Each root is a tree of its own: references reach within it.
  for (std::size_t i = 0; i < objects.size(); ++i) scene->roots.push_back(TreeReader(resolve).Read(objects[i], Index("", "objects", i)));
  return scene;
}

std::vector<std::string> ReferencesOf(std::string_view json) {
  Json j = Parse(json);
  std::vector<std::string> out;
  // Shared by all the roots, so an asset used in two of them is listed once.
  std::unordered_set<std::string> seen;
  if (IsScene(j)) {
    const Json& objects = ArrayMember(j, "", "objects");
    for (std::size_t i = 0; i < objects.size(); ++i) CollectObjectReferences(objects[i], Index("", "objects", i), out, seen);
  } else {
    CollectObjectReferences(j, "", out, seen);
  }
  return out;
}

std::string WriteObjectTemplate(const GameObject& root, const AssetNamer& name) {
  return Text(TreeWriter(root, name).ObjectJson(root));
}

// Gives each root its own writer, matching ReadScene: a reference from one root to another is not
// a path but a question for the namer. The root pointers must not be null.
std::string WriteScene(std::string_view sceneName, std::span<GameObject* const> roots, const AssetNamer& name) {
  Json j;
  j["scene"] = std::string(sceneName);
  Json objects = Json::array();
  for (GameObject* root : roots) objects.push_back(TreeWriter(*root, name).ObjectJson(*root));
  j["objects"] = std::move(objects);
  return Text(j);
}

}  // namespace engine

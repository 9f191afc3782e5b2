#include "tools/pack/ScriptApi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/Files.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast::pack {
namespace {

constexpr std::string_view kGeneratedBy = "-- Written by `holmfast-pack api` from the host's class registry; do not edit.\n";

constexpr std::array kHooks = {
    ScriptHook{"game", "Main", "startType: string, p1: integer, p2: integer",
               "The scripts' entry point: \"game\" at the first start, \"ReStart\" after a restart."},
    ScriptHook{"game", "OnApplicationFocus", "focus: boolean", "The application gained or lost the focus."},
    ScriptHook{"game", "OnApplicationQuit", "", "The application quits, or the scripts restart."},
    ScriptHook{"game", "OnUserScreenShot", "path: string, flag: boolean", "The user took a screenshot."},
    ScriptHook{"game", "onAndroidBackPressed", "", "The back key went down."},
    ScriptHook{"game", "onClickUrl", "url: string", "A link of a label was clicked."},
    ScriptHook{"schedule", "InvokeCallBack", "id: integer, last: boolean",
               "A timer of Holmfast.Util.InvokeFunc is due; `last` on its last call."},
    ScriptHook{"networkmgr", "OnSocket", "id: integer, buffer: Holmfast.ByteBuffer",
               "A message received from the game server, one per frame."},
    ScriptHook{"networkmgr", "OnConnecting", "", "The connection is being made."},
    ScriptHook{"networkmgr", "OnReconnecting", "", "The connection is being made again."},
    ScriptHook{"networkmgr", "OnSocketDisconnectWait", "", "The connection dropped; a reconnect waits."},
    ScriptHook{"networkmgr", "OnConnected", "", "The connection is up."},
    ScriptHook{"networkmgr", "OnConnectFail", "", "The connection could not be made."},
    ScriptHook{"networkmgr", "OnDisconnected", "", "The connection is closed."},
    ScriptHook{"networkmgr", "OnSocketException", "", "A reconnect was asked for while connected."},
    ScriptHook{"layermgr", "OnLevelWasLoaded", "sceneName: string, failed: boolean", "A scene load ended."},
    ScriptHook{"statistics", "ResLoadStart", "path: string", "A resource load starts (with statistics on)."},
    ScriptHook{"statistics", "ResLoadOver", "path: string", "A resource load ended (with statistics on)."},
    ScriptHook{"sdktool", "JavaCall", "text: string", "A message from the Android side."},
    ScriptHook{"sdktool", "iOSCall", "text: string", "A message from the iOS side."},
    ScriptHook{"aimgr", "Call", "guid: string, eventId: integer", "An animation event of a scene behaviour."},
    ScriptHook{"Network", "OnSocket", "id: integer, body: any", "A socket command of the application facade."},
    ScriptHook{"", "logMsg", "op: integer, text: string", "A network trace, with msgLogType 2."},
    ScriptHook{"", "HandleCommand", "command: string", "A command typed into the debug console."},
};

// The binding runtime's own globals (src/lua), which no class describes.
constexpr std::string_view kRuntimeAnnotations = R"(---A byte array of the host, indexed from 0.
---@class Engine.ByteArray
---@field Length integer
---@field [integer] integer
Engine.ByteArray = {}
---@param length integer
---@return Engine.ByteArray
function Engine.ByteArray.New(length) end
---@param text string
---@return Engine.ByteArray
function Engine.ByteArray.FromString(text) end
---@return string
function Engine.ByteArray:ToString() end

---A per-frame event of the runtime; a failing listener is logged, the others still run.
---@class Holmfast.Event
local Event = {}
---@param func function
---@param self_? any
function Event:Add(func, self_) end
---@param func function
---@param self_? any
function Event:Remove(func, self_) end
---@return integer
function Event:Count() end
function Event:Clear() end

---Raised every frame with (deltaTime, unscaledDeltaTime).
---@type Holmfast.Event
UpdateBeat = {}
---Raised late in every frame.
---@type Holmfast.Event
LateUpdateBeat = {}
---Raised every fixed step, with the step.
---@type Holmfast.Event
FixedUpdateBeat = {}

---Starts f(...) as a coroutine run by the script host's frame loop.
---@param f function
---@return thread
function coroutine.start(f, ...) end
---Waits `seconds` of scaled game time.
---@param seconds number
function coroutine.wait(seconds) end
---Waits `frames` frames (1 when absent).
---@param frames? integer
function coroutine.step(frames) end
function coroutine.waitforfixedupdate() end
function coroutine.waitforendofframe() end
---@param co thread
function coroutine.stop(co) end
)";

// The same globals for luacheck: each name, and its fields.
struct RuntimeGlobal {
  std::string_view path;
  std::vector<std::string_view> fields;
};
const std::vector<RuntimeGlobal>& RuntimeGlobals() {
  static const std::vector<RuntimeGlobal> globals = {
      {"Engine.ByteArray", {"New", "FromString"}},
      {"UpdateBeat", {"Add", "Remove", "Count", "Clear"}},
      {"LateUpdateBeat", {"Add", "Remove", "Count", "Clear"}},
      {"FixedUpdateBeat", {"Add", "Remove", "Count", "Clear"}},
      {"coroutine", {"start", "wait", "step", "waitforfixedupdate", "waitforendofframe", "stop"}},
  };
  return globals;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
    parts.emplace_back(text.substr(start, at - start));
  parts.emplace_back(text.substr(start));
  return parts;
}

bool IsIdentifier(std::string_view name) {
  static const std::set<std::string_view> keywords = {
      "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
      "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return !keywords.contains(name);
}

// A key as a table constructor and an annotation write it: ["end"] for a keyword.
std::string Key(const std::string& name) { return IsIdentifier(name) ? name : "[\"" + name + "\"]"; }

// The registry's script type ("table of string", "Engine.Vector3 or nil",
// "byte array") in the language server's notation.
std::string LuaType(std::string_view type) {
  constexpr std::string_view kOrNil = " or nil", kTableOf = "table of ";
  if (type.ends_with(kOrNil)) return LuaType(type.substr(0, type.size() - kOrNil.size())) + "?";
  if (type.starts_with(kTableOf)) {
    std::string item = LuaType(type.substr(kTableOf.size()));
    return (item.ends_with("?") ? "(" + item + ")" : item) + "[]";
  }
  if (type == "byte array") return "Engine.ByteArray";
  if (type == "host object" || type == "value" || type.empty()) return "any";
  return std::string(type);
}

struct Param {
  std::string name, type;
};

// "(number, string or nil, ...)" as parameters.
std::vector<Param> ParamsOf(const engine::Overload& o) {
  std::string text = o.describe ? o.describe() : "(...)";
  if (text.size() >= 2) text = text.substr(1, text.size() - 2);
  std::vector<Param> params;
  for (const std::string& type : Split(text, ", ")) {
    if (type == "...")
      params.push_back({"...", "any"});  // "fun(...: any)", "---@param ... any"
    else
      params.push_back({"arg" + std::to_string(params.size() + 1), LuaType(type)});
  }
  return params;
}

// Its results, or nothing when the overload does not say.
std::vector<std::string> ResultsOf(const engine::Overload& o, const std::string& constructed) {
  if (!constructed.empty()) {
    const std::string r = o.describeResults ? o.describeResults() : "";
    return {r.empty() ? constructed : LuaType(r)};
  }
  std::vector<std::string> results;
  if (o.describeResults)
    for (const std::string& r : Split(o.describeResults(), ", ")) results.push_back(LuaType(r));
  return results;
}

// A parameter that takes nil ("string?") is optional: "arg1?" of type string.
std::string NameOf(const Param& p) { return p.type.ends_with("?") ? p.name + "?" : p.name; }
std::string TypeOf(const Param& p) { return p.type.ends_with("?") ? p.type.substr(0, p.type.size() - 1) : p.type; }

// fun(arg1: number, arg2?: string): boolean
std::string FunType(const std::vector<Param>& params, const std::vector<std::string>& results, bool method,
                    const std::string& self) {
  std::vector<std::string> list;
  if (method) list.push_back("self: " + self);
  for (const Param& p : params) list.push_back(NameOf(p) + ": " + TypeOf(p));
  std::string out = "fun(";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
  out += ")";
  for (std::size_t i = 0; i < results.size(); ++i) out += (i ? ", " : ": ") + results[i];
  return out;
}

// Each dotted prefix of the namespaces ("Holmfast", "Holmfast.GameBuildCfg"),
// shallow ones first, that no class is.
std::vector<std::string> NamespaceTables(const engine::ClassRegistry& registry) {
  std::set<std::string> names;
  for (const auto& c : registry.classes()) {
    if (c->ns.empty()) continue;
    for (std::size_t dot = c->ns.find('.');; dot = c->ns.find('.', dot + 1)) {
      std::string prefix = c->ns.substr(0, dot);
      if (!registry.Find(prefix)) names.insert(prefix);
      if (dot == std::string::npos) break;
    }
  }
  names.insert("Engine");  // the runtime's ByteArray lives there
  std::vector<std::string> list(names.begin(), names.end());
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '.') < std::count(b.begin(), b.end(), '.');
  });
  return list;
}

// The classes, a table before the classes nested in it.
std::vector<const engine::ClassInfo*> ClassesInOrder(const engine::ClassRegistry& registry) {
  std::vector<const engine::ClassInfo*> list;
  for (const auto& c : registry.classes()) list.push_back(c.get());
  std::stable_sort(list.begin(), list.end(), [](const engine::ClassInfo* a, const engine::ClassInfo* b) {
    return std::count(a->fullName.begin(), a->fullName.end(), '.') <
           std::count(b->fullName.begin(), b->fullName.end(), '.');
  });
  return list;
}

class AnnotationWriter {
 public:
  explicit AnnotationWriter(const engine::ClassRegistry& registry) : registry_(registry) {}

  std::string Write() {
    out_ = "---@meta\n" + std::string(kGeneratedBy) + "\n";
    for (const std::string& ns : NamespaceTables(registry_)) out_ += "---@class " + ns + "\n" + ns + " = {}\n\n";
    for (const engine::ClassInfo* c : ClassesInOrder(registry_)) {
      if (c->kind == engine::ClassInfo::Kind::Enum)
        Enum(c->fullName, c->values);
      else
        Class(*c);
      out_ += "\n";
    }
    out_ += kRuntimeAnnotations;
    Hooks();
    return std::move(out_);
  }

 private:
  void Enum(const std::string& path, const std::vector<std::pair<std::string, std::int64_t>>& values) {
    out_ += "---@enum " + path + "\n" + path + " = {\n";
    for (const auto& [name, value] : values)
      out_ += "  " + Key(name) + " = " + std::to_string(value) + ",\n";
    out_ += "}\n";
  }

  void Class(const engine::ClassInfo& c) {
    out_ += "---@class " + c.fullName;
    if (const engine::ClassInfo* base = c.BaseClass()) out_ += " : " + base->fullName;
    out_ += "\n";
    for (const auto* list : {&c.staticProperties, &c.properties})
      for (const engine::PropertyInfo& p : *list) Field(p);
    for (const auto& e : c.enums) out_ += "---@field " + e.name + " " + c.fullName + "." + e.name + "\n";
    Operators(c);
    out_ += c.fullName + " = {}\n";
    for (const auto& e : c.enums) Enum(c.fullName + "." + e.name, e.values);
    if (!c.constructor.overloads.empty()) Function(c, c.constructor, false, c.fullName);
    for (const engine::FunctionInfo& f : c.statics) Function(c, f, false, "");
    for (const engine::FunctionInfo& f : c.methods) Function(c, f, true, "");
  }

  void Field(const engine::PropertyInfo& p) {
    std::string note = p.doc;
    if (p.readOnly()) note += note.empty() ? "(read-only)" : " (read-only)";
    out_ += "---@field " + Key(p.name) + " " + LuaType(p.describe ? p.describe() : "");
    out_ += (note.empty() ? "" : " " + note) + "\n";
  }

  void Operators(const engine::ClassInfo& c) {
    static constexpr std::pair<engine::Operator, const char*> kNames[] = {
        {engine::Operator::Add, "add"}, {engine::Operator::Subtract, "sub"}, {engine::Operator::Multiply, "mul"},
        {engine::Operator::Divide, "div"}, {engine::Operator::Negate, "unm"}};
    for (auto [op, name] : kNames)
      for (const engine::Overload& o : c.operators[static_cast<int>(op)].overloads) {
        const std::vector<Param> params = ParamsOf(o);
        const std::vector<std::string> results = ResultsOf(o, "");
        const std::string result = results.empty() ? c.fullName : results.front();
        if (op == engine::Operator::Negate) {
          out_ += "---@operator unm: " + result + "\n";
        } else if (params.size() == 2) {
          // The language server names the other operand; the class is either side.
          const std::string& other = params[0].type == c.fullName ? params[1].type : params[0].type;
          out_ += std::string("---@operator ") + name + "(" + other + "): " + result + "\n";
        }
      }
  }

  // One function with its overloads: the first as its signature, the others
  // as "---@overload". `constructed` is the class a constructor makes.
  void Function(const engine::ClassInfo& c, const engine::FunctionInfo& f, bool method, const std::string& constructed) {
    if (f.overloads.empty()) return;
    if (!f.doc.empty()) out_ += "---" + f.doc + "\n";
    const std::vector<Param> params = ParamsOf(f.overloads.front());
    for (const Param& p : params) out_ += "---@param " + NameOf(p) + " " + TypeOf(p) + "\n";
    for (const std::string& r : ResultsOf(f.overloads.front(), constructed)) out_ += "---@return " + r + "\n";
    for (std::size_t i = 1; i < f.overloads.size(); ++i)
      out_ += "---@overload " + FunType(ParamsOf(f.overloads[i]), ResultsOf(f.overloads[i], constructed), method,
                                        c.fullName) + "\n";
    std::string names;
    for (const Param& p : params) names += (names.empty() ? "" : ", ") + p.name;
    if (IsIdentifier(f.name))
      out_ += "function " + c.fullName + (method ? ":" : ".") + f.name + "(" + names + ") end\n";
    else
      out_ += c.fullName + "[\"" + f.name + "\"] = function(" + std::string(method ? "self" : "") +
              (method && !names.empty() ? ", " : "") + names + ") end\n";
  }

  void Hooks() {
    out_ += "\n-- The scripts' own functions that the host calls.\n";
    std::set<std::string_view> tables;
    for (const ScriptHook& h : kHooks)
      if (!h.table.empty() && tables.insert(h.table).second)
        out_ += "---@class " + std::string(h.table) + "\n" + std::string(h.table) + " = {}\n";
    for (const ScriptHook& h : kHooks) {
      out_ += "---" + std::string(h.doc) + "\n";
      std::string names;
      for (const std::string& p : Split(h.params, ", ")) {
        const std::size_t colon = p.find(": ");
        out_ += "---@param " + p.substr(0, colon) + " " + p.substr(colon + 2) + "\n";
        names += (names.empty() ? "" : ", ") + p.substr(0, colon);
      }
      out_ += "function " + (h.table.empty() ? "" : std::string(h.table) + ".") + std::string(h.function) + "(" +
              names + ") end\n";
    }
  }

  const engine::ClassRegistry& registry_;
  std::string out_;
};

// A global's fields as luacheck reads them: { fields = { ... } }.
struct FieldTree {
  std::map<std::string, FieldTree> fields;
  bool settable = false;
  bool otherFields = false;  // a value whose fields are not checked (a string, a number)

  FieldTree& At(const std::string& path) {
    FieldTree* node = this;
    for (const std::string& part : Split(path, ".")) node = &node->fields[part];
    return *node;
  }

  void Write(std::string& out, int depth) const {
    const std::string indent(2 * depth, ' ');
    for (const auto& [name, node] : fields) {
      out += indent + Key(name) + " = {";
      if (node.settable) out += " read_only = false,";
      if (node.otherFields) out += " other_fields = true,";
      if (!node.fields.empty()) {
        out += " fields = {\n";
        node.Write(out, depth + 1);
        out += indent + "}";
      }
      out += " },\n";
    }
  }
};

// The fields luacheck checks below the host's globals: a class table's
// statics, and through static properties the members of the objects they
// hold, two objects deep ("Engine.Camera.main.transform.position"). Only an
// object of a class that no other class derives from is checked: one typed
// by a base may be any of its derived classes.
class LintFields {
 public:
  explicit LintFields(const engine::ClassRegistry& registry) : registry_(registry) {
    for (const auto& c : registry.classes())
      if (const engine::ClassInfo* base = c->BaseClass()) bases_.insert(base);
  }

  // What a class table answers: its own statics, static properties, enums
  // and constructor, then its bases'.
  void AddClass(const engine::ClassInfo& c, FieldTree& node) const {
    for (const engine::ClassInfo* k = &c; k; k = k->BaseClass()) {
      if (!k->constructor.overloads.empty()) node.fields["New"];
      for (const auto& f : k->statics) node.fields[f.name];
      for (const auto& p : k->staticProperties) AddProperty(p, node.fields[p.name], 2);
      for (const auto& e : k->enums)
        for (const auto& [value, number] : e.values) node.fields[e.name].fields[value];
      for (const auto& [value, number] : k->values) node.fields[value];
    }
  }

 private:
  // A property's value: an object's members while `depth` lasts, else unchecked.
  void AddProperty(const engine::PropertyInfo& p, FieldTree& field, int depth) const {
    field.settable |= !p.readOnly();
    const engine::ClassInfo* type = p.describe ? registry_.Find(p.describe()) : nullptr;
    if (depth == 0 || !type || type->kind != engine::ClassInfo::Kind::Class || bases_.contains(type)) {
      field.otherFields = true;
      return;
    }
    for (const engine::ClassInfo* k = type; k; k = k->BaseClass()) {
      for (const auto& f : k->methods) field.fields[f.name];
      for (const auto& member : k->properties) AddProperty(member, field.fields[member.name], depth - 1);
    }
  }

  const engine::ClassRegistry& registry_;
  std::set<const engine::ClassInfo*> bases_;
};

}  // namespace

std::span<const ScriptHook> ScriptHooks() { return kHooks; }

std::string LuaLsAnnotations(const engine::ClassRegistry& registry) { return AnnotationWriter(registry).Write(); }

std::string LuacheckConfig(const engine::ClassRegistry& registry) {
  FieldTree host;
  const LintFields lint(registry);
  for (const auto& c : registry.classes()) lint.AddClass(*c, host.At(c->fullName));
  for (const RuntimeGlobal& g : RuntimeGlobals())
    for (std::string_view field : g.fields) host.At(std::string(g.path)).fields[std::string(field)];
  // (luacheck adds coroutine's fields here to those of its std.)

  std::string out(kGeneratedBy);
  out += "std = \"luajit\"\n"
         "exclude_files = { \".holmfast\" }\n"
         "-- The host's classes, namespaces and the runtime's globals.\n"
         "read_globals = {\n";
  host.Write(out, 1);
  out += "}\n-- The scripts' own tables and functions that the host calls; the scripts define them.\nglobals = {\n";
  std::set<std::string_view> names;
  for (const ScriptHook& h : kHooks) names.insert(h.table.empty() ? h.function : h.table);
  for (std::string_view name : names) out += "  \"" + std::string(name) + "\",\n";
  return out + "}\n";
}

ScriptApiFiles WriteScriptApi(const engine::ClassRegistry& registry, const std::string& outDir) {
  namespace fs = std::filesystem;
  const fs::path root(outDir);
  ScriptApiFiles files;
  files.classes = registry.classes().size();
  files.annotations = (root / ".holmfast" / "holmfast-api.lua").string();
  files.luarc = (root / ".luarc.json").string();
  files.luacheckrc = (root / ".luacheckrc").string();
  const std::vector<std::pair<std::string, std::string>> contents = {
      {files.annotations, LuaLsAnnotations(registry)},
      {files.luacheckrc, LuacheckConfig(registry)},
      {files.luarc, "{\n  \"runtime.version\": \"LuaJIT\",\n  \"workspace.library\": [\".holmfast\"]\n}\n"}};
  // A team's own configuration in the folder is never replaced: only a file
  // this command wrote (its mark, or for the JSON, which has no comments,
  // its very text), and nothing at all while one is in the way.
  auto writtenHere = [](const std::string& old, const std::string& text) {
    return old == text || old.starts_with(kGeneratedBy) || old.starts_with("---@meta\n" + std::string(kGeneratedBy));
  };
  for (const auto& [path, text] : contents) {
    const std::optional<std::string> old = engine::files::ReadText(path);
    if (old && !writtenHere(*old, text))
      throw std::runtime_error(path + ": not written by holmfast-pack api; move it aside (and merge what it sets "
                               "into the new one) before writing the script API here");
  }
  engine::files::CreateDirectories((root / ".holmfast").string());
  for (const auto& [path, text] : contents) engine::files::WriteAtomic(path, text);
  return files;
}

}  // namespace Holmfast::pack

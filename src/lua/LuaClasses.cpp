// The registry's classes in Lua: a class table per class under its
// namespace, and a metatable per class for its instances.
#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>

#include "lua/BaseScript.h"
#include "lua/LuaInternal.h"
#include "lua/LuaState.h"

namespace lua {
namespace detail {

// Compares the host identity and not the userdata, so two boxes for one host object are equal. If
// ToObject gives null for either operand, the answer is false and no error is raised.
int Binding::Eq(lua_State* L) {
  ObjectBox* a = ToObject(L, 1);
  ObjectBox* b = ToObject(L, 2);
  lua_pushboolean(L, a && b && a->handle.identity == b->handle.identity);
  return 1;
}

// Gives no result when the argument is not an object. A destroyed object prints its class name
// without an address.
int Binding::ToString(lua_State* L) {
  ObjectBox* box = ToObject(L, 1);
  if (!box) return 0;
  const char* name = box->handle.type ? box->handle.type->fullName.c_str() : "host object";
  if (box->handle.destroyed())
    lua_pushfstring(L, "%s (destroyed)", name);
  else
    lua_pushfstring(L, "%s: %p", name, box->handle.identity);
  return 1;
}

// Runs only the destructor, because the userdata's memory belongs to Lua, which frees it later.
int Binding::ObjectGc(lua_State* L) {
  if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1))) box->~ObjectBox();
  return 0;
}

}  // namespace detail

using detail::Binding;
using detail::Entry;
using detail::SetFunction;

namespace {
// The values of an enum as fields of the table at `table`.
void SetValues(lua_State* L, int table, const std::vector<std::pair<std::string, std::int64_t>>& values) {
  // `table` has to be an absolute index, since the pushed number shifts relative ones. The values
  // pass through lua_Number, a double, which holds integers exactly up to 2^53 in magnitude.
  for (auto& [key, value] : values) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_setfield(L, table, key.c_str());
  }
}

// The Lua source of a componentwise value class's arithmetic: each
// operator computes the forms of operands the host's operator takes
// (vector + vector, vector * number, ...) field by field, in code the JIT
// compiles into the script's traces, and hands any other to the host's
// (`slow`), which takes the rest or raises the error. Empty for a class with
// nested values.
std::string ComponentwiseSource(const engine::ClassInfo& info) {
  for (const auto& f : info.valueFields)
    if (f.nested) return {};
  // Sample operands that serve only to ask overload resolution which forms an operator takes; the
  // operators themselves are not called here.
  engine::InlineValue sample;
  sample.type = &info;
  const engine::Variant value(sample), number(1.0);
  auto takes = [&](engine::Operator op, std::initializer_list<engine::Variant> operands) {
    const engine::FunctionInfo& f = info.operators[static_cast<int>(op)];
    return f.Resolve(std::span<const engine::Variant>(operands.begin(), operands.size())) != nullptr;
  };
  // A new value whose field k (as `["x"]`) is expression(k).
  auto made = [&](const std::function<std::string(const std::string&)>& expression) {
    // For fields x and y and a sum this yields setmetatable({["x"] = a["x"] + b["x"], ["y"] =
    // a["y"] + b["y"]}, mt). The bracketed form also works for a field whose name is a Lua
    // keyword.
    std::string out = "setmetatable({";
    for (std::size_t i = 0; i < info.valueFields.size(); ++i) {
      const std::string k = "[\"" + info.valueFields[i].name + "\"]";
      out += (i ? ", " : "") + k + " = " + expression(k);
    }
    return out + "}, mt)";
  };
  // The chunk receives the metatable and the table of host operators as its varargs. Its locals
  // spare the operators a global lookup on each call.
  std::string src =
      "local getmetatable, setmetatable, type = getmetatable, setmetatable, type\n"
      "local mt, slow = ...\n"
      "local ops = {}\n";
  for (auto [op, name, symbol] : {std::tuple{engine::Operator::Add, "__add", " + "},
                                  std::tuple{engine::Operator::Subtract, "__sub", " - "},
                                  std::tuple{engine::Operator::Multiply, "__mul", " * "},
                                  std::tuple{engine::Operator::Divide, "__div", " / "}}) {
    // An operator the class lacks gets no function, since its last line would call an entry of
    // `slow` that is nil.
    if (info.operators[static_cast<int>(op)].overloads.empty()) continue;
    const std::string sym = symbol;
    src += std::string("function ops.") + name + "(a, b)\n";
    auto branch = [&](const char* test, const std::string& result) {
      src += std::string("  if ") + test + " then return " + result + " end\n";
    };
    // Both operands must carry this very metatable, so a mix of two classes falls through to
    // `slow`.
    if (takes(op, {value, value}))
      branch("getmetatable(a) == mt and getmetatable(b) == mt", made([&](auto& k) { return "a" + k + sym + "b" + k; }));
    if (takes(op, {value, number}))
      branch("type(b) == 'number' and getmetatable(a) == mt", made([&](auto& k) { return "a" + k + sym + "b"; }));
    if (takes(op, {number, value}))
      branch("type(a) == 'number' and getmetatable(b) == mt", made([&](auto& k) { return "a" + sym + "b" + k; }));
    src += std::string("  return slow.") + name + "(a, b)\nend\n";
  }
  // Lua passes the operand of a unary minus twice, hence the second parameter, which is only
  // handed on.
  if (takes(engine::Operator::Negate, {value}))
    src += "function ops.__unm(a, b)\n  if getmetatable(a) == mt then return " +
           made([](auto& k) { return "-a" + k; }) + " end\n  return slow.__unm(a, b)\nend\n";
  return src + "return ops\n";
}
}  // namespace

// Prepares what all metatables share before the first class is bound, as PushMetatable reads these
// references. The class binding chunk is required and its failure throws. The fast access chunk is
// optional: without its table the reference is not set here, and properties use the C accessors.
void State::InstallClassBinding() {
  // One function object serves all host classes. Lua 5.1 calls __eq only when both operands'
  // metatables hold the same one, so a function made per class would end comparisons between
  // objects bound under different classes.
  lua_pushcfunction(L_, &Binding::Eq);
  eqRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  if (luaL_loadstring(L_, base_script::kIndex) != 0 || lua_pcall(L_, 0, 1, 0) != 0 || !lua_isfunction(L_, -1))
    throw std::runtime_error("cannot set up the class binding");
  indexRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  const int top = lua_gettop(L_);
  if (luaL_loadstring(L_, base_script::kFastAccess) == 0) {
    lua_pushlightuserdata(L_, reinterpret_cast<void*>(&State::SetFromFields));
    lua_pushlightuserdata(L_, reinterpret_cast<void*>(&State::GetToFields));
    if (lua_pcall(L_, 2, 1, 0) == 0 && lua_istable(L_, -1)) fastAccessRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  }
  // Drops an error message or a result that is not a table; after luaL_ref there is nothing left
  // to drop.
  lua_settop(L_, top);
  BindClasses();
}

// Slots are keyed by the address of the ClassInfo, which therefore has to stay put. Each slot has
// its own heap allocation, so a reference held by a caller survives the insertion of further
// classes during nested binding.
detail::ClassSlot& State::SlotFor(const engine::ClassInfo& info) {
  auto& slot = classes_[&info];
  if (!slot) slot = std::make_unique<detail::ClassSlot>();
  return *slot;
}

// Can be run again after more classes are registered, because BindClass returns at once for a
// class already bound.
void State::BindClasses() {
  const auto& list = engine::ClassRegistry::Instance().classes();
  for (std::size_t i = 0; i < list.size(); ++i) BindClass(*list[i]);
}

// Leaves one value on the stack, the table at the end of the dotted path. For "ui.shop" the first
// pass takes "ui" (dot = 2, start becomes 3) and the second takes "shop" (no dot, start becomes 7,
// the length). An empty namespace gives the globals table itself, and a missing table is created
// on the way.
void State::PushNamespace(lua_State* L, const std::string& ns) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  while (start < ns.size()) {
    std::size_t dot = ns.find('.', start);
    std::string part = ns.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    start = dot == std::string::npos ? ns.size() : dot + 1;
    lua_pushlstring(L, part.data(), part.size());
    // Raw access here and in the store below keeps metamethods on the globals or on a namespace
    // from running.
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      // The stack is parent, new table, key, new table, so the parent is at -4. The lower copy
      // stays as the parent of the next part.
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
  }
}

// entries_ owns the entry on the heap, so its address holds while the container grows. Lua
// functions and light userdata keep that bare address, so an entry must outlive whatever can still
// call it. `index` counts within the list of `info` that `kind` selects, such as its methods or
// properties.
detail::Entry& State::NewEntry(const engine::ClassInfo& info, std::uint8_t kind, std::size_t index) {
  auto e = std::make_unique<Entry>();
  e->state = this;
  e->info = &info;
  e->kind = static_cast<Entry::Kind>(kind);
  e->index = index;
  entries_.push_back(std::move(e));
  return *entries_.back();
}

// Creates the class table and stores it under its namespace. The base is bound first, so that its
// table reference exists when this class's metatable is given it.
void State::BindClass(const engine::ClassInfo& info) {
  auto& slot = SlotFor(info);
  if (slot.bound) return;
  slot.bound = true;
  const engine::ClassInfo* base = info.BaseClass();
  if (base) BindClass(*base);

  lua_State* L = L_;
  int top = lua_gettop(L);
  // The namespace table lies directly below the class table; the final lua_setfield relies on this
  // with table - 1.
  PushNamespace(L, info.ns);
  lua_newtable(L);
  int table = lua_gettop(L);
  if (info.kind == engine::ClassInfo::Kind::Enum) {
    SetValues(L, table, info.values);
  } else {
    if (!info.constructor.overloads.empty())
      SetFunction(L, table, "New", &Binding::Call, &NewEntry(info, Entry::Constructor, 0));
    for (std::size_t i = 0; i < info.statics.size(); ++i)
      SetFunction(L, table, info.statics[i].name.c_str(), &Binding::Call, &NewEntry(info, Entry::Static, i));
    for (auto& e : info.enums) {
      lua_newtable(L);
      SetValues(L, lua_gettop(L), e.values);
      lua_setfield(L, table, e.name.c_str());
    }
    // Static properties and the base class's statics, through the metatable.
    lua_newtable(L);
    // Both closures carry the same three upvalues: the state, the class, and the base's class
    // table or nil. Lua consults them only for keys absent from the class table, so constructors,
    // static functions and enums set above are found without them.
    for (int k = 0; k < 2; ++k) {
      lua_pushlightuserdata(L, this);
      lua_pushlightuserdata(L, const_cast<engine::ClassInfo*>(&info));
      if (base && SlotFor(*base).table != LUA_NOREF)
        lua_rawgeti(L, LUA_REGISTRYINDEX, SlotFor(*base).table);
      else
        lua_pushnil(L);
      lua_pushcclosure(L, k == 0 ? &Binding::StaticIndex : &Binding::StaticNewIndex, 3);
      lua_setfield(L, -2, k == 0 ? "__index" : "__newindex");
    }
    lua_setmetatable(L, table);
  }
  lua_pushvalue(L, table);
  // The reference keeps the class table reachable for derived classes even if a script overwrites
  // its global name. luaL_ref pops the copy and leaves the original for the next line.
  slot.table = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_setfield(L, table - 1, info.name.c_str());
  lua_settop(L, top);
}

// Has to run after the host's operators are in the metatable, because it copies them into the
// fallback table before it replaces them. The metatable is written only in the last loop, so when
// loading or running the source fails, the host's operators stay in place. `mt` must be an
// absolute index.
void State::InstallComponentwise(lua_State* L, const engine::ClassInfo& info, int mt) {
  const std::string source = ComponentwiseSource(info);
  if (source.empty()) return;
  const int top = lua_gettop(L);
  // The leading "=" makes Lua show the chunk name as it stands in error messages.
  const std::string chunk = "=" + info.fullName + " operators";
  if (luaL_loadbuffer(L, source.data(), source.size(), chunk.c_str()) != 0) {
    ReportError(L, "binding " + info.fullName);
    return;
  }
  lua_pushvalue(L, mt);
  lua_newtable(L);  // the host's operators, for the forms the Lua ones leave
  for (const char* name : {"__add", "__sub", "__mul", "__div", "__unm"}) {
    // An operator the class lacks reads as nil, and storing nil adds no key.
    lua_getfield(L, mt, name);
    lua_setfield(L, -2, name);
  }
  if (lua_pcall(L, 2, 1, 0) != 0) {
    ReportError(L, "binding " + info.fullName);
    return;
  }
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // Copying the key below the value turns ops, key, value into ops, key, key, value. lua_rawset
    // then takes the upper two, and the remaining key lets lua_next go on.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, mt);
  }
  lua_settop(L, top);
}

// Pushes a reader and a maker for a value class with one to four fields, none nested; otherwise it
// returns false. The reader gives four numbers whatever the field count, and the maker reads from
// index 0. With fields x and y the reader returns v["x"], v["y"], 0, 0 and the maker sets x = f[0]
// and y = f[1]. Both are compiled once and kept in the slot.
bool State::PushReaderAndMaker(lua_State* L, const engine::ClassInfo& info) {
  auto& slot = SlotFor(info);
  if (slot.reader == LUA_NOREF) {
    if (info.valueFields.empty() || info.valueFields.size() > 4) return false;
    std::string reads, makes;
    for (std::size_t i = 0; i < 4; ++i) {
      const bool field = i < info.valueFields.size();
      if (field && info.valueFields[i].nested) return false;
      const std::string key = field ? "[\"" + info.valueFields[i].name + "\"]" : "";
      reads += std::string(i ? ", " : "") + (field ? "v" + key : "0");
      if (field) makes += std::string(i ? ", " : "") + key + " = f[" + std::to_string(i) + "]";
    }
    const std::string source = "local setmetatable, mt = setmetatable, ...\n"
                               "return function(v) return " + reads + " end,\n"
                               "  function(f) return setmetatable({" + makes + "}, mt) end";
    if (luaL_loadstring(L, source.c_str()) != 0) {
      ReportError(L, "binding " + info.fullName);
      return false;
    }
    PushMetatable(L, info);
    if (lua_pcall(L, 1, 2, 0) != 0) {
      ReportError(L, "binding " + info.fullName);
      return false;
    }
    // The maker is the second result and so on top, which is why it is taken first.
    slot.maker = luaL_ref(L, LUA_REGISTRYINDEX);
    slot.reader = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot.reader);
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot.maker);
  return true;
}

// Builds the metatable at first use and later takes it from the registry. While it is built, five
// helper tables sit in the slots right above it. Methods and getters feed the read path and
// setters the write path; the two fast tables come into use only when at least one property got an
// FFI record.
void State::PushMetatable(lua_State* L, const engine::ClassInfo& info) {
  auto& slot = SlotFor(info);
  if (slot.metatable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.metatable);
    return;
  }
  if (!slot.bound) BindClass(info);
  lua_newtable(L);
  int mt = lua_gettop(L);
  lua_newtable(L);  // methods: their functions
  lua_newtable(L);  // getters: their functions
  lua_newtable(L);  // setters: their entries, or true for a value's field
  lua_newtable(L);  // fast writes of plain value properties: {value metatable, entry, reader}
  lua_newtable(L);  // fast reads of them: {false, entry, maker}
  int methods = mt + 1, getters = mt + 2, setters = mt + 3, fastWrites = mt + 4, fastReads = mt + 5;
  bool anyFast = false;
  auto taken = [&](int table, const std::string& name) {
    lua_getfield(L, table, name.c_str());
    bool found = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return found;
  };
  // A value's fields are plain fields of its table: only computed
  // properties go through the accessors.
  auto isValueField = [&](const std::string& name) {
    for (const auto& f : info.valueFields)
      if (f.name == name) return true;
    return false;
  };
  // The FFI path of one accessor, when the value class has one.
  auto addFast = [&](int table, const std::string& name, Entry& entry, const engine::ClassInfo& type, bool write) {
    // Without a reader and maker the property keeps just its C accessor. Otherwise the new record
    // goes below the two functions and takes one of them as its third element: a write needs the
    // reader to take the script's value apart, a read the maker to build the result.
    if (!PushReaderAndMaker(L, type)) return;
    lua_createtable(L, 3, 0);
    lua_insert(L, -3);  // record, reader, maker
    if (write) {
      lua_pop(L, 1);
      lua_rawseti(L, -2, 3);
      PushMetatable(L, type);
      lua_rawseti(L, -2, 1);
    } else {
      lua_rawseti(L, -3, 3);
      lua_pop(L, 1);
      lua_pushboolean(L, 0);
      lua_rawseti(L, -2, 1);
    }
    lua_pushlightuserdata(L, &entry);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, table, name.c_str());
    anyFast = true;
  };
  // Flattened, derived members first: a derived class hides its bases'.
  for (const engine::ClassInfo* c = &info; c; c = c->BaseClass()) {
    for (std::size_t i = 0; i < c->methods.size(); ++i) {
      const std::string& name = c->methods[i].name;
      if (taken(methods, name)) continue;
      // The entry names the declaring class `c` and not `info`, because `i` is an index into that
      // class's own list.
      SetFunction(L, methods, name.c_str(), &Binding::Call, &NewEntry(*c, Entry::Method, i));
    }
    for (std::size_t i = 0; i < c->properties.size(); ++i) {
      const auto& p = c->properties[i];
      // Both tables have to be asked, since a value's field is recorded only in setters and a
      // read-only property only in getters. A derived read-only property thus also hides a
      // writable one of its base.
      if (taken(getters, p.name) || taken(setters, p.name)) continue;
      if (isValueField(p.name)) {
        lua_pushboolean(L, 1);
        lua_setfield(L, setters, p.name.c_str());
        continue;
      }
      // The C getter and setter are registered even when the fast path applies, as the fast record
      // is only an addition to them.
      const bool fast = c->plainValueProperties && p.valueType && fastAccessRef_ != LUA_NOREF;
      Entry& getter = NewEntry(*c, Entry::Getter, i);
      SetFunction(L, getters, p.name.c_str(), &Binding::Accessor, &getter);
      if (fast) addFast(fastReads, p.name, getter, *p.valueType(), false);
      if (p.set) {
        Entry& setter = NewEntry(*c, Entry::Setter, i);
        lua_pushlightuserdata(L, &setter);
        lua_setfield(L, setters, p.name.c_str());
        if (fast && p.setValue) addFast(fastWrites, p.name, setter, *p.valueType(), true);
      }
    }
  }
  // Reads go through a Lua function, which the JIT compiles into the
  // script's traces; writes to C, or first through the FFI for plain value
  // properties.
  if (anyFast) {
    // The reference holds a table of factories. "index" is called with four arguments and returns
    // the finished __index function; storing that pops it, so the factory table is on top again
    // for "newindex".
    lua_rawgeti(L, LUA_REGISTRYINDEX, fastAccessRef_);
    lua_getfield(L, -1, "index");
    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    lua_pushvalue(L, fastReads);
    lua_pushvalue(L, mt);
    if (lua_pcall(L, 4, 1, 0) != 0) ReportError(L, "binding " + info.fullName);
    else lua_setfield(L, mt, "__index");
    // This factory waits on the stack with its first argument until the C closure and the
    // metatable are pushed below; those are the three arguments of the later call.
    lua_getfield(L, -1, "newindex");
    lua_pushvalue(L, fastWrites);
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX, indexRef_);
    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    if (lua_pcall(L, 2, 1, 0) != 0) ReportError(L, "binding " + info.fullName);
    else lua_setfield(L, mt, "__index");
  }
  // NewIndex finds setters, getters and the class as its upvalues 1 to 3, in this order.
  lua_pushvalue(L, setters);
  lua_pushvalue(L, getters);
  lua_pushlightuserdata(L, const_cast<engine::ClassInfo*>(&info));
  lua_pushcclosure(L, &Binding::NewIndex, 3);
  // make(fast, slow, mt): the FFI path first, the C one for the rest.
  if (anyFast) lua_pushvalue(L, mt);
  // A failed call has consumed the C closure, so it is built once more and writes go through C
  // alone.
  if (anyFast && lua_pcall(L, 3, 1, 0) != 0) {
    ReportError(L, "binding " + info.fullName);
    lua_pushvalue(L, setters);
    lua_pushvalue(L, getters);
    lua_pushlightuserdata(L, const_cast<engine::ClassInfo*>(&info));
    lua_pushcclosure(L, &Binding::NewIndex, 3);
  }
  lua_setfield(L, mt, "__newindex");
  // Drops the helper tables; the functions made above keep alive those they were given.
  lua_settop(L, mt);
  lua_pushstring(L, info.fullName.c_str());
  lua_setfield(L, mt, "__name");
  // Only host objects get these three: their userdata has an identity to compare and a destructor
  // to run. Values are plain Lua tables, for which Lua 5.1 calls no __gc.
  if (info.valueSize == 0) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, eqRef_);
    lua_setfield(L, mt, "__eq");
    SetFunction(L, mt, "__tostring", &Binding::ToString);
    SetFunction(L, mt, "__gc", &Binding::ObjectGc);
  }
  // The order must match engine::Operator, whose values index both this array and info.operators.
  // A new operator needs its name here at the same position.
  static constexpr const char* kMetamethods[] = {"__add", "__sub", "__mul", "__div", "__unm", "__eq", "__tostring"};
  // This runs after the shared functions are set, so a class's own equality or string operator
  // replaces them.
  for (int op = 0; op < static_cast<int>(engine::Operator::Count); ++op)
    if (!info.operators[op].overloads.empty())
      SetFunction(L, mt, kMetamethods[op], &Binding::Call, &NewEntry(info, Entry::Operator, op));
  if (info.componentwise) InstallComponentwise(L, info, mt);
  // A value class's field names, for PushValue and ReadValue.
  for (std::size_t i = 0; i < info.valueFields.size(); ++i) {
    lua_pushstring(L, info.valueFields[i].name.c_str());
    // Field 0 goes to key 1 and so on; integer keys cannot clash with the names of metamethods.
    lua_rawseti(L, mt, static_cast<int>(i + 1));
  }
  // The address of one of two static keys tags the metatable. It tells values from host objects
  // and leads back to the ClassInfo.
  lua_pushlightuserdata(L, info.valueSize ? &detail::kValueKey : &detail::kClassKey);
  lua_pushlightuserdata(L, const_cast<engine::ClassInfo*>(&info));
  lua_rawset(L, mt);
  lua_pushvalue(L, mt);
  // The reference is stored once the metatable is complete, and the table itself stays on the
  // stack as the result.
  slot.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace lua

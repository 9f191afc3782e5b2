// Calls from scripts into C++: the methods, statics, constructors and
// properties of the class registry, and host functions handed to Lua.
#include <algorithm>
#include <cstring>
#include <new>

#include "lua/LuaInternal.h"
#include "lua/LuaState.h"

namespace lua {
namespace detail {

// Methods, statics, constructors: upvalue 1 is the Entry.
int Binding::Call(lua_State* L) {
  // Invoke gives the number of results it left on top of the stack, which is just what Lua wants
  // back from a C function; a negative count means error_ holds the message.
  auto* e = static_cast<Entry*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = e->state->Invoke(L, *e);
  return n < 0 ? e->state->RaiseError(L) : n;
}

// Getters: upvalue 1 is the Entry; called from the Lua __index, so an error
// is reported where the script touched the member.
int Binding::Accessor(lua_State* L) {
  auto* e = static_cast<Entry*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = e->state->Invoke(L, *e);
  return n < 0 ? e->state->RaiseError(L, 2) : n;
}

// Host objects' and values' __newindex: (object, key, value); upvalues the
// setters (entries, or true for a value's field), the getters and the ClassInfo.
int Binding::NewIndex(lua_State* L) {
  // Exactly three slots, so index 3 is the value even when fewer arguments came in, and key and
  // value are on top for the raw set below.
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  // lua_touserdata gives null for both true and nil, so only a real setter entry enters here; the
  // two other cases are told apart further down.
  if (auto* e = static_cast<Entry*>(lua_touserdata(L, -1))) {
    lua_pop(L, 1);
    return e->state->SetProperty(L, *e) < 0 ? e->state->RaiseError(L) : 0;
  }
  if (lua_toboolean(L, -1)) {
    // A value's own field, back after the script removed it.
    lua_pop(L, 1);
    // Key and value are on top again after the pop. The set is raw because an ordinary one would
    // find the field absent and call this function again.
    lua_rawset(L, 1);
    return 0;
  }
  lua_pushvalue(L, 2);
  // A key with a getter but no setter is a read-only property; a key in neither table is unknown.
  // NoSetter words the two cases differently.
  lua_rawget(L, lua_upvalueindex(2));
  const bool readOnly = !lua_isnil(L, -1);
  State* s = State::From(L);
  s->NoSetter(L, *static_cast<const engine::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3))), readOnly);
  return s->RaiseError(L);
}

// Class tables' __index and __newindex: static properties, then the base
// class's table. Upvalues State, ClassInfo, base table (or nil).
int Binding::StaticIndex(lua_State* L) {
  auto* s = StateUp(L);
  auto* info = static_cast<const engine::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  // 0 means that the key names no static property and that nothing was pushed, so the search can
  // go on with the key still at index 2.
  int n = s->StaticAccess(L, *info, false);
  if (n < 0) return s->RaiseError(L);
  if (n > 0) return n;
  if (lua_isnil(L, lua_upvalueindex(3))) return 0;
  lua_pushvalue(L, 2);
  // This read honours metamethods, so a base table with an __index of its own carries the search
  // further up.
  lua_gettable(L, lua_upvalueindex(3));
  return 1;
}

int Binding::StaticNewIndex(lua_State* L) {
  auto* s = StateUp(L);
  auto* info = static_cast<const engine::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  int n = s->StaticAccess(L, *info, true);
  if (n < 0) return s->RaiseError(L);
  // A 0 from StaticAccess leaves key and value on top for the raw set. A static property is never
  // stored in the table itself: a raw field of that name would hide it from __index and
  // __newindex.
  if (n == 0) lua_rawset(L, 1);  // a script's own addition to the class table
  return 0;
}

// A host function as a Lua function: upvalues CallableBox, State.
int Binding::HostCall(lua_State* L) {
  auto* box = static_cast<CallableBox*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* s = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(2)));
  int n = s->CallHost(L, box->callable);
  return n < 0 ? s->RaiseError(L) : n;
}

namespace {

// Arguments of a host call: a few on the C stack, more on the heap. Only
// the values actually passed are constructed.
class Args {
 public:
  // n picks the storage once and for good: 8 arguments stay inline, 9 go to the heap. Add checks
  // no bounds, so no more than n values may be added.
  explicit Args(int n) : n_(n) {
    if (n_ > kInline) heap_.reserve(static_cast<std::size_t>(n_));
  }
  // Destroys built_ values, not n_: when converting the third of five arguments throws, just the
  // first two exist. Add counts a value after constructing it for the same reason. The heap's
  // values are left to the vector.
  ~Args() {
    if (n_ <= kInline)
      for (int i = 0; i < built_; ++i) Inline()[i].~Variant();
  }
  // A copy would duplicate the raw bytes of live Variants and destroy each of them twice.
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;

  void Add(engine::Variant&& v) {
    if (n_ > kInline)
      heap_.push_back(std::move(v));
    else
      new (Inline() + built_) engine::Variant(std::move(v));
    ++built_;
  }
  std::span<const engine::Variant> span() const {
    if (n_ > kInline) return heap_;
    return {std::launder(reinterpret_cast<const engine::Variant*>(storage_)), static_cast<std::size_t>(built_)};
  }
  // Two values give "(A, B)" with their type names, and no values give "()".
  std::string Describe() const {
    std::string out = "(";
    auto values = span();
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i].TypeName();
    return out + ")";
  }

 private:
  static constexpr int kInline = 8;
  engine::Variant* Inline() { return std::launder(reinterpret_cast<engine::Variant*>(storage_)); }
  int n_;
  int built_ = 0;
  alignas(engine::Variant) unsigned char storage_[kInline * sizeof(engine::Variant)];
  std::vector<engine::Variant> heap_;
};

// Sets the thread a host call runs on, for callbacks made during it.
class ActiveScope {
 public:
  // The old thread is kept and put back, so calls may nest: a host call made from a coroutine,
  // inside another host call, leaves the outer one its own thread again, also when an exception
  // ends it.
  ActiveScope(lua_State*& slot, lua_State* L) : slot_(slot), saved_(slot) { slot_ = L; }
  ~ActiveScope() { slot_ = saved_; }

 private:
  lua_State*& slot_;
  lua_State* saved_;
};

// Sets a property to a value of a type it takes; otherwise the error.
bool SetChecked(const engine::ClassInfo& info, const engine::PropertyInfo& p, void* self, const engine::Variant& v,
                std::string& error) {
  // Any match but No is accepted, so a setter may be handed a value that still needs converting,
  // but never one the property refuses.
  if (p.check(v) == engine::Match::No) {
    error = info.fullName + "." + p.name + ": " + p.describe() + " expected, got " + v.TypeName();
    return false;
  }
  p.set(self, v);
  return true;
}

// Pushes a host call's results; false when the stack cannot hold them.
bool PushResults(State& state, lua_State* L, const std::vector<engine::Variant>& results) {
  // The room is asked for before the first push, so a refusal leaves the stack as it was. A C
  // function starts with just LUA_MINSTACK free slots, which a long result list would overrun.
  if (!lua_checkstack(L, static_cast<int>(results.size()) + LUA_MINSTACK)) return false;
  for (auto& r : results) state.Push(L, r);
  return true;
}

}  // namespace
}  // namespace detail

using detail::Entry;

// Turns argument 1 into a pointer to the class that declares the member, which may be a base of
// the object's own class. Null means error_ is set; nothing is raised here, as the callers still
// hold C++ objects.
void* State::SelfOf(lua_State* L, const engine::ClassInfo& info, const std::string& member) {
  detail::ObjectBox* box = detail::Binding::ToObject(L, 1);
  const engine::ObjectHandle* h = box ? &box->handle : nullptr;
  // The class is tested before the lifetime, so a destroyed object of an unrelated class is
  // reported as the wrong type.
  void* p = h && h->type ? h->type->CastTo(h->ptr, info.type) : nullptr;
  if (!p) {
    const engine::ClassInfo* value = detail::Binding::ValueClass(L, 1);
    // The most telling name wins: the host object's class, then the value table's class, then the
    // plain Lua type. Calling obj.Move(5) with a dot ends with "got number".
    std::string got = h && h->type ? h->type->fullName : value ? value->fullName : luaL_typename(L, 1);
    error_ = info.fullName + "." + member + ": call it with ':' on a " + info.fullName + " (got " + got + ")";
    return nullptr;
  }
  if (!h->get()) {
    error_ = info.fullName + "." + member + ": the " + h->type->fullName + " has been destroyed";
    return nullptr;
  }
  return p;
}

// Call this only from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and with none in flight it would end the program. A ScriptError keeps its
// message unchanged and is flagged; other exceptions get the context in front.
void State::KeepHostError(const std::string& context) {
  try {
    throw;
  } catch (const engine::ScriptError& ex) {
    error_ = ex.what();
    errorFromScript_ = true;
  } catch (const std::exception& ex) {
    error_ = context + ": " + ex.what();
  } catch (...) {
    error_ = context + ": unknown error";
  }
}

// Sets a value property from plain floats without using the Lua stack. It returns 1 when the
// setter ran through and 0 otherwise, leaving error_ alone, so a caller that needs a message must
// get it another way.
int State::SetFromFields(void* box, void* entry, float a, float b, float c, float d) noexcept {
  const auto& e = *static_cast<const Entry*>(entry);
  const engine::PropertyInfo& p = e.info->properties[e.index];
  const engine::ObjectHandle& h = static_cast<detail::ObjectBox*>(box)->handle;
  void* self = h.type ? h.type->CastTo(h.ptr, e.info->type) : nullptr;
  if (!self || !h.get()) return 0;
  // Nothing is checked here: the entry must be a property with a value type and a setValue, and
  // the type may have at most four float fields, the length of the array below.
  const engine::ClassInfo& type = *p.valueType();
  alignas(8) unsigned char bytes[engine::InlineValue::kCapacity];
  const float floats[4] = {a, b, c, d};
  // A type with two fields takes a and b and ignores the padding in c and d. Each float goes to
  // its field's own offset, since the fields need not lie in the order they are listed.
  for (std::size_t i = 0; i < type.valueFields.size(); ++i)
    std::memcpy(bytes + type.valueFields[i].offset, &floats[i], sizeof(float));
  try {
    p.setValue(self, bytes);
    return 1;
  } catch (...) {
    // An exception leaving a noexcept function would end the program.
    return 0;
  }
}

// The counterpart of SetFromFields; out needs room for one float per field of the property's type.
int State::GetToFields(void* box, void* entry, float* out) noexcept {
  const auto& e = *static_cast<const Entry*>(entry);
  const engine::PropertyInfo& p = e.info->properties[e.index];
  const engine::ObjectHandle& h = static_cast<detail::ObjectBox*>(box)->handle;
  void* self = h.type ? h.type->CastTo(h.ptr, e.info->type) : nullptr;
  if (!self || !h.get()) return 0;
  try {
    const engine::Variant v = p.get(self);
    const engine::ClassInfo* type = v.AsValue().type;
    // The caller reads the floats by the declared type's fields, so a result of another type is
    // turned down before anything is written to out.
    if (!type || type != p.valueType()) return 0;
    for (std::size_t i = 0; i < type->valueFields.size(); ++i)
      std::memcpy(&out[i], v.AsValue().bytes + type->valueFields[i].offset, sizeof(float));
    return 1;
  } catch (...) {
    return 0;
  }
}

// Lends out one result vector per nesting depth: the outermost call uses list 0, and a call made
// from a script it runs uses list 1. The vectors are held by pointer, so a list in use stays put
// when a deeper call adds another.
State::ResultList::ResultList(State& state)
    : list([&]() -> std::vector<engine::Variant>& {
        if (state.resultDepth_ == state.resultLists_.size())
          state.resultLists_.push_back(std::make_unique<std::vector<engine::Variant>>());
        return *state.resultLists_[state.resultDepth_++];
      }()),
      state_(state) {}

State::ResultList::~ResultList() {
  // Clearing keeps the capacity, so the next call at this depth can reuse it. The depth is a bare
  // counter, so lists must be given back in reverse order, as scopes do.
  list.clear();
  --state_.resultDepth_;
}

// The class must match exactly, without the casts host objects get. The returned pointer is to the
// caller's copy, so changes reach the script's table only through WriteValue.
void* State::ValueSelf(lua_State* L, const engine::ClassInfo& info, const std::string& member, unsigned char* bytes) {
  if (detail::Binding::ValueClass(L, 1) != &info) {
    const engine::ClassInfo* got = detail::Binding::ValueClass(L, 1);
    error_ = info.fullName + "." + member + ": call it with ':' on a " + info.fullName + " (got " +
             (got ? got->fullName : std::string(luaL_typename(L, 1))) + ")";
    return nullptr;
  }
  ReadValue(L, 1, info, bytes);
  return bytes;
}

int State::Invoke(lua_State* L, const Entry& e) {
  const engine::ClassInfo& info = *e.info;
  // Points at a usable name from the start, so the catch below can build its message whichever
  // step throws.
  const std::string* member = &info.constructor.name;
  detail::ActiveScope active(active_, L);
  // A value's self: its table read into these bytes, and written back when
  // the member changed them (v:Normalize(), v.magnitude = 2).
  alignas(8) unsigned char value[engine::InlineValue::kCapacity];
  alignas(8) unsigned char before[engine::InlineValue::kCapacity];
  // valueSize is 0 for classes of host objects, which are used in place; values are worked on as a
  // copy, with a second one kept for comparison.
  auto selfOf = [&](const std::string& name) -> void* {
    if (!info.valueSize) return SelfOf(L, info, name);
    if (!ValueSelf(L, info, name, value)) return nullptr;
    std::memcpy(before, value, info.valueSize);
    return value;
  };
  auto writeBack = [&] {
    // Comparing the bytes spares the table a write when a method only read its value.
    if (info.valueSize && std::memcmp(before, value, info.valueSize) != 0) WriteValue(L, 1, info, value);
  };
  try {
    if (e.kind == Entry::Getter) {
      const engine::PropertyInfo& p = info.properties[e.index];
      member = &p.name;
      void* self = selfOf(p.name);
      if (!self) return -1;
      engine::Variant v = p.get(self);
      Push(L, v);
      return 1;
    }
    const engine::FunctionInfo& f = e.kind == Entry::Method     ? info.methods[e.index]
                                    : e.kind == Entry::Static   ? info.statics[e.index]
                                    : e.kind == Entry::Operator ? info.operators[e.index]
                                                                : info.constructor;
    member = &f.name;
    int first = 1;
    void* self = nullptr;
    // A method's self takes slot 1, so obj:Move(1, 2) has a top of 3 and passes 2 arguments from
    // slot 2. Operators count from 1, as both operands are arguments.
    if (e.kind == Entry::Method) {
      self = selfOf(f.name);
      if (!self) return -1;
      first = 2;
    }
    int argc = std::max(0, lua_gettop(L) - first + 1);
    // Lua passes the operand of a unary minus twice.
    if (e.kind == Entry::Operator && e.index == static_cast<std::size_t>(engine::Operator::Negate)) argc = 1;
    detail::Args args(argc);
    for (int i = 0; i < argc; ++i) args.Add(ToVariant(L, first + i));
    const engine::Overload* o = f.Resolve(args.span());
    if (!o) {
      error_ = info.fullName + "." + f.name + ": takes " + f.Candidates() + ", got " + args.Describe();
      return -1;
    }
    ResultList resultList(*this);
    std::vector<engine::Variant>& results = resultList.list;
    o->invoke(self, args.span(), results);
    // Skipped when invoke throws, so the script's table then keeps its old fields. It comes before
    // the push, so a change survives even when the results do not fit.
    if (e.kind == Entry::Method) writeBack();
    if (!detail::PushResults(*this, L, results)) {
      error_ = info.fullName + "." + f.name + ": too many results";
      return -1;
    }
    // The count is taken before resultList's destructor empties the vector.
    return static_cast<int>(results.size());
  } catch (...) {
    KeepHostError(info.fullName + "." + *member);
  }
  return -1;
}

int State::SetProperty(lua_State* L, const Entry& e) {
  const engine::ClassInfo& info = *e.info;
  const engine::PropertyInfo& p = info.properties[e.index];
  detail::ActiveScope active(active_, L);
  alignas(8) unsigned char value[engine::InlineValue::kCapacity];
  try {
    void* self = info.valueSize ? ValueSelf(L, info, p.name, value) : SelfOf(L, info, p.name);
    if (!self) return -1;
    // A value of the type the property takes goes straight from its table
    // to the setter: the hot path of transform.position = v.
    if (const engine::ClassInfo* type = p.setValue ? p.valueType() : nullptr;
        type && detail::Binding::ValueClass(L, 3) == type) {
      alignas(8) unsigned char bytes[engine::InlineValue::kCapacity];
      ReadValue(L, 3, *type, bytes);
      // No check is needed here: the class comparison above has settled the type. Everything else,
      // nil included, takes the slower route through SetChecked.
      p.setValue(self, bytes);
    } else if (!detail::SetChecked(info, p, self, ToVariant(L, 3), error_)) {
      return -1;
    }
    // The setter changed only the copy. Writing it back last means a refused or throwing set
    // leaves the script's table untouched.
    if (info.valueSize) WriteValue(L, 1, info, value);
    return 0;
  } catch (...) {
    KeepHostError(info.fullName + "." + p.name);
  }
  return -1;
}

void State::NoSetter(lua_State* L, const engine::ClassInfo& info, bool readOnly) {
  // lua_tostring gives null for a table or boolean key, which must not reach the string building
  // below, so such keys are shown by their type name.
  const char* key = lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER ? lua_tostring(L, 2)
                                                                                   : luaL_typename(L, 2);
  // lua_tostring made a number key a string in place; only the message needs it.
  error_ = readOnly ? info.fullName + "." + key + " is read-only"
                    : info.fullName + " has no field or property '" + key + "'";
}

// Returns 0 when the key is no static property, -1 with error_ set, or 1 when done; for a read,
// the 1 is also the count of pushed results.
int State::StaticAccess(lua_State* L, const engine::ClassInfo& info, bool set) {
  // Number keys must be turned away before lua_tostring, which would change them in place: t[1] =
  // x would then be stored under "1".
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  detail::ActiveScope active(active_, L);
  // Declared outside the try so that the catch can name the property; "?" stands in when the
  // lookup itself threw.
  const engine::PropertyInfo* p = nullptr;
  try {
    p = info.FindStaticProperty(lua_tostring(L, 2));
    if (!p) return 0;
    if (!set) {
      engine::Variant v = p->get(nullptr);
      Push(L, v);
      return 1;
    }
    if (!p->set) {
      error_ = info.fullName + "." + p->name + " is read-only";
      return -1;
    }
    return detail::SetChecked(info, *p, nullptr, ToVariant(L, 3), error_) ? 1 : -1;
  } catch (...) {
    KeepHostError(info.fullName + "." + (p ? p->name : std::string("?")));
  }
  return -1;
}

// There is no self and no overload choice here: each slot from 1 up becomes an argument, and the
// callable judges them itself.
int State::CallHost(lua_State* L, const engine::CallablePtr& callable) {
  detail::ActiveScope active(active_, L);
  try {
    int argc = lua_gettop(L);
    detail::Args args(argc);
    for (int i = 0; i < argc; ++i) args.Add(ToVariant(L, i + 1));
    std::vector<engine::Variant> results = callable->Call(args.span());
    if (!detail::PushResults(*this, L, results)) {
      error_ = "host function: too many results";
      return -1;
    }
    return static_cast<int>(results.size());
  } catch (...) {
    KeepHostError("host function");
  }
  return -1;
}

}  // namespace lua

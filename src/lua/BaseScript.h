#pragma once
// The runtime's own Lua code, run into every state. Each chunk receives the
// table of host primitives that State passes to it.
namespace lua::base_script {

// coroutine.start/wait/step/waitforfixedupdate/waitforendofframe/stop; run
// when the state is made. Receives { wait, stop, log_error }.
extern const char* const kCoroutines;

// The per-frame event tables UpdateBeat, LateUpdateBeat and FixedUpdateBeat;
// run by State::Start. Receives { log_error }.
extern const char* const kEvents;

// The __index of host objects and values, in Lua so that a method lookup
// costs no call into C: returns make(methods, getters) -> index. Getters are
// the binding's C functions. (__newindex is C: every write calls into C anyway.)
extern const char* const kIndex;

// The __newindex of classes with plain value setters: receives the address
// of State's SetFromFields and returns make(fast, slow) -> __newindex, where
// fast[key] = {value metatable, entry, reader} and reader(v) gives the
// value's four floats; or nothing without the FFI or the JIT.
extern const char* const kFastSet;

// Exact 64-bit integers as LuaJIT int64 cdata: returns (from(hi, lo), to(x)),
// or nothing when the FFI is not available.
extern const char* const kInt64;

}  // namespace lua::base_script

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

// The __index and __newindex of classes with plain value properties:
// receives the addresses of State's SetFromFields and GetToFields and
// returns { newindex = make(fast, slow, mt), index = make(methods, getters,
// fast, mt) } for the metatable mt, where a write's fast[key] = {value metatable, entry, reader} with
// reader(v) giving the value's floats padded to four, and a read's
// fast[key] = {_, entry, maker} with maker(floats) making the value; or
// nothing without the FFI or the JIT.
extern const char* const kFastAccess;

// Exact 64-bit integers as LuaJIT int64 cdata: returns (from(hi, lo), to(x)),
// or nothing when the FFI is not available.
extern const char* const kInt64;

}  // namespace lua::base_script

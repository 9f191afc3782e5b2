#pragma once
// Shared pieces of the pb module: the per-state pool of loaded types and the
// scratch object one encode or decode call works in.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace lua::pb {

namespace gpb = google::protobuf;

// Types loaded into one Lua state. The factory is declared after the pool so it
// (and every prototype it made) goes first.
struct Pool {
  gpb::DescriptorPool descriptors;
  gpb::DynamicMessageFactory factory{&descriptors};
};

// Everything a call owns. It lives behind a Lua userdata with __gc, so a Lua
// error raised inside the Lua API while we work (out of memory, a failing
// finalizer) still frees it, and errors we raise ourselves are raised only
// after it is released. The encoder calls no Lua API that can raise; the
// decoder keeps no owning locals in the frames such an error would skip.
struct Call {
  explicit Call(std::shared_ptr<Pool> p) : pool(std::move(p)) {}

  std::shared_ptr<Pool> pool;  // first, so the message below dies before its types
  std::unique_ptr<gpb::Message> message;
  std::string bytes;    // encode output
  std::string problem;  // what went wrong, without the field path
  std::string path;     // field path of the problem, built from the innermost level out
  std::string scratch;  // for string reads that may need a copy

  bool Fail(std::string text) {
    problem = std::move(text);
    return false;
  }
  // Puts `segment` in front of the path: a field name gets a dot, "[i]" does not.
  void Prefix(std::string_view segment);
};

// Deepest message nesting encode follows; libprotobuf parses to the same depth.
constexpr int kMaxDepth = 100;
// Stack slots one nesting level of the encoder uses at most.
constexpr int kSlotsPerLevel = 4;

// Fills `message` from the table at absolute stack index `index`. Uses only Lua
// API calls that never raise, given kMaxDepth * kSlotsPerLevel free stack slots.
// On failure leaves the reason in call.problem and call.path.
bool FillMessage(lua_State* L, int index, gpb::Message& message, Call& call, int depth);

// Pushes a table with every set field of `message`. May raise Lua errors (the
// allocations), so the caller must own nothing that a longjmp would skip.
void PushMessage(lua_State* L, const gpb::Message& message, Call& call);

}  // namespace lua::pb

#pragma once
// The per-frame driver of a Lua state: raises "UpdateBeat" every frame with
// (deltaTime, unscaledDeltaTime), "LateUpdateBeat" late in the frame and
// "FixedUpdateBeat" every fixed step with the step, then lets the collector
// take a small step. Pointed at a state whose base script has not defined
// the three tables, it logs "Lua table UpdateBeat not exists" (with the
// missing name) and removes itself.
//
// The frame path allocates nothing: the beat tables and their dispatch
// functions are held as registry references taken when the looper is pointed.
#include <memory>

#include "engine/core/Component.h"

namespace lua {

class State;
namespace detail {
struct Link;
}

class LuaLooper : public engine::Component {
 public:
  ~LuaLooper() override;

  // Points the looper at a state; nullptr releases its hooks and the looper
  // does nothing until it is pointed again.
  void SetState(State* state);
  State* state() const;

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  struct Beat {
    int table = -2;  // LUA_NOREF
    int call = -2;
  };
  void Release();
  State* Live() const;
  void Raise(const Beat& beat, const char* name, int nargs, double a, double b);

  std::shared_ptr<detail::Link> link_;
  Beat update_, late_, fixed_;
};

}  // namespace lua

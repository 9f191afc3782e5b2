#pragma once
// Something that can be called with a list of values and answers with a list
// of values: a script function held by host code, or a host function handed
// to a script. Host APIs take std::function; the conversions wrap a Callable
// into one, so the API never knows which side the function came from.
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {

class Variant;

class Callable {
 public:
  virtual ~Callable() = default;
  // Runs the function. A script function logs its own errors and answers
  // with no values; it never throws back into the host.
  virtual std::vector<Variant> Call(std::span<const Variant> args) = 0;
  // Runs the function for a caller that reports errors its own way: a script
  // function's error is thrown as ScriptError (the message, no traceback)
  // instead of logged.
  virtual std::vector<Variant> CallRaising(std::span<const Variant> args);
  // False once the function can no longer run (its script state is gone or
  // the reference was released).
  virtual bool IsAlive() const { return true; }
};

using CallablePtr = std::shared_ptr<Callable>;

// An error raised by a script function that a script called through the
// host (Util.CallMethod, Util.DoString): the host passes it back to the
// calling script unchanged instead of logging it.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A host function as a Callable, for handing C++ code to scripts.
class HostCallable final : public Callable {
 public:
  using Function = std::function<std::vector<Variant>(std::span<const Variant>)>;
  explicit HostCallable(Function f) : f_(std::move(f)) {}
  // Out of line: the results' Variant is only declared here.
  std::vector<Variant> Call(std::span<const Variant> args) override;

 private:
  Function f_;
};

inline CallablePtr MakeCallable(HostCallable::Function f) { return std::make_shared<HostCallable>(std::move(f)); }

}  // namespace engine

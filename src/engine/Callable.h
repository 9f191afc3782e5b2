#pragma once
// Something that can be called with a list of values and answers with a list
// of values: a script function held by host code, or a host function handed
// to a script. Host APIs take std::function; the conversions wrap a Callable
// into one, so the API never knows which side the function came from.
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class Variant;

class Callable {
 public:
  virtual ~Callable() = default;
  // Runs the function. A script function logs its own errors and answers
  // with no values; it never throws back into the host.
  virtual std::vector<Variant> Call(std::span<const Variant> args) = 0;
  // False once the function can no longer run (its script state is gone or
  // the reference was released).
  virtual bool IsAlive() const { return true; }
};

using CallablePtr = std::shared_ptr<Callable>;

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

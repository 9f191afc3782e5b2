#pragma once
// One client's state: its engine, and every piece of state a layer keeps
// for the client it serves (the screen, input, the log's listeners, the
// managers, the connection...), made on first use and destroyed with the
// context, last made first gone. Code reaches it through Current(): the
// context made current on this thread, else the process's own, so a
// program with one client never names a context, while a test or a bot
// pool holds several clients in one process and switches between them
// with a Scope around each one's work.
//
//   engine::ClientContext a, b;
//   { engine::ClientContext::Scope in(a); /* a's engine, screen, scripts */ }
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Engine;

class ClientContext {
 public:
  ClientContext() = default;
  ~ClientContext();
  ClientContext(const ClientContext&) = delete;
  ClientContext& operator=(const ClientContext&) = delete;

  // This thread's current context, else the process's default one.
  static ClientContext& Current() {
    ClientContext* on = current_;
    return on ? *on : ProcessDefault();
  }

  // The client's T, default-made at its first use.
  template <class T>
  T& Get() {
    const std::size_t slot = SlotOf<T>();
    if (slot < slots_.size() && slots_[slot]) return static_cast<Holder<T>&>(*slots_[slot]).value;
    return Make<T>(slot);
  }

  // The client's engine, or nullptr while none exists.
  Engine* engine() const { return engine_; }

  // Makes `context` this thread's current one while the scope lives.
  class Scope {
   public:
    explicit Scope(ClientContext& context) : previous_(current_) { current_ = &context; }
    ~Scope() { current_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ClientContext* previous_;
  };

 private:
  friend class Engine;
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder final : Slot {
    T value;
  };

  static ClientContext& ProcessDefault();
  static std::size_t NextSlot();
  template <class T>
  static std::size_t SlotOf() {
    static const std::size_t slot = NextSlot();
    return slot;
  }
  template <class T>
  T& Make(std::size_t slot) {
    // Made before it is placed: making a T may reach for other state, which
    // may grow the slots.
    auto made = std::make_unique<Holder<T>>();
    T& value = made->value;
    if (slot >= slots_.size()) slots_.resize(slot + 1);
    slots_[slot] = std::move(made);
    madeOrder_.push_back(slot);
    return value;
  }

  static thread_local ClientContext* current_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::size_t> madeOrder_;
  Engine* engine_ = nullptr;
};

}  // namespace engine

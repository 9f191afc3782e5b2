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
//
// Work that a client hands to another thread (a worker's task, an action
// run later) takes a Claim on it where it is handed over and enters it with
// a Scope where it runs; the client ends only after its claims are given up.
// Lookups may come from any thread: the state table never moves.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class Engine;

class ClientContext {
 public:
  // The most kinds of state a process's clients keep.
  static constexpr std::size_t kMaxStates = 256;

  ClientContext() = default;
  // Waits for the claims on it, then destroys its state, current meanwhile.
  ~ClientContext();
  ClientContext(const ClientContext&) = delete;
  ClientContext& operator=(const ClientContext&) = delete;

  // This thread's current context, else the process's default one.
  static ClientContext& Current() {
    if (ClientContext* on = current_) return *on;
    if (ClientContext* standIn = defaultStandIn_.load(std::memory_order_acquire)) return *standIn;
    return ProcessDefault();
  }

  // The client's T, default-made at its first use (on whichever thread).
  template <class T>
  T& Get() {
    const std::size_t slot = SlotOf<T>();
    if (Slot* made = slots_[slot].load(std::memory_order_acquire)) return static_cast<Holder<T>*>(made)->value;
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

  // Makes `context` the process's default one while the scope lives: the
  // client that threads entering none reach. For a test's fresh client,
  // while code it tests has threads that do not claim their client.
  class DefaultScope {
   public:
    explicit DefaultScope(ClientContext& context) : previous_(defaultStandIn_.exchange(&context)) {}
    ~DefaultScope() { defaultStandIn_.store(previous_); }
    DefaultScope(const DefaultScope&) = delete;
    DefaultScope& operator=(const DefaultScope&) = delete;

   private:
    ClientContext* previous_;
  };

  // A hold on a client by work that runs elsewhere and may enter it: the
  // client does not end while a claim on it lives. Copies are claims too,
  // so a claim travels inside the callbacks that carry the work.
  class Claim {
   public:
    explicit Claim(ClientContext& context = Current());
    Claim(const Claim& other) : Claim(*other.context_) {}
    Claim& operator=(const Claim&) = delete;
    ~Claim();
    ClientContext& context() const { return *context_; }

   private:
    ClientContext* context_;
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
    // Recursive: making a T may reach for other state. Another thread that
    // wants the same T meanwhile waits and then takes this one.
    std::lock_guard lock(making_);
    if (Slot* made = slots_[slot].load(std::memory_order_relaxed)) return static_cast<Holder<T>*>(made)->value;
    auto* made = new Holder<T>();
    madeOrder_.push_back(slot);
    slots_[slot].store(made, std::memory_order_release);
    return made->value;
  }

  static thread_local ClientContext* current_;
  static inline std::atomic<ClientContext*> defaultStandIn_{nullptr};
  std::array<std::atomic<Slot*>, kMaxStates> slots_{};
  std::recursive_mutex making_;
  std::vector<std::size_t> madeOrder_;
  std::mutex claimsMutex_;
  std::condition_variable claimsEnded_;
  int claims_ = 0;
  Engine* engine_ = nullptr;
};

}  // namespace engine

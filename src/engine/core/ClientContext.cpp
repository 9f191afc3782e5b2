#include "engine/core/ClientContext.h"

#include <stdexcept>

namespace engine {

thread_local ClientContext* ClientContext::current_ = nullptr;

ClientContext::~ClientContext() {
  {
    std::unique_lock lock(claimsMutex_);
    claimsEnded_.wait(lock, [this] { return claims_ == 0; });
  }
  // What a state reaches as it ends is this client's.
  Scope in(*this);
  // Last made, first gone: later state may hold on to earlier state, as
  // function statics do at process end. State made again while others end
  // is appended, and so ends too.
  while (!madeOrder_.empty()) {
    const std::size_t slot = madeOrder_.back();
    madeOrder_.pop_back();
    delete slots_[slot].exchange(nullptr, std::memory_order_acq_rel);
  }
}

ClientContext::Claim::Claim(ClientContext& context) : context_(&context) {
  std::lock_guard lock(context.claimsMutex_);
  ++context.claims_;
}

ClientContext::Claim::~Claim() {
  // Told under the lock: once the waiting end sees no claim, nothing here
  // touches the context again.
  std::lock_guard lock(context_->claimsMutex_);
  if (--context_->claims_ == 0) context_->claimsEnded_.notify_all();
}

ClientContext& ClientContext::ProcessDefault() {
  static ClientContext context;
  return context;
}

std::size_t ClientContext::NextSlot() {
  static std::atomic<std::size_t> next{0};
  const std::size_t slot = next++;
  if (slot >= kMaxStates) throw std::logic_error("more kinds of client state than ClientContext::kMaxStates");
  return slot;
}

}  // namespace engine

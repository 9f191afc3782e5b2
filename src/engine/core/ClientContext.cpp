#include "engine/core/ClientContext.h"

#include <atomic>

namespace engine {

thread_local ClientContext* ClientContext::current_ = nullptr;

ClientContext::~ClientContext() {
  // Last made, first gone: later state may hold on to earlier state, as
  // function statics do at process end.
  while (!madeOrder_.empty()) {
    const std::size_t slot = madeOrder_.back();
    madeOrder_.pop_back();
    slots_[slot].reset();
  }
}

ClientContext& ClientContext::ProcessDefault() {
  static ClientContext context;
  return context;
}

std::size_t ClientContext::NextSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace engine

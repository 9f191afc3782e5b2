#include "QuitSignals.h"

#include <atomic>

namespace holmfast_app {
namespace {

// A signal handler can reach no object: the flag is the one thing it sets.
std::atomic<bool> quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnQuitSignal(int) { quitRequested.store(true); }

}  // namespace

QuitSignals::QuitSignals() {
  quitRequested.store(false);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // The first signal asks; the next one takes the default action.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

bool QuitSignals::received() const { return quitRequested.load(); }

}  // namespace holmfast_app

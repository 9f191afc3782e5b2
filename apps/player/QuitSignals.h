#pragma once
// SIGINT and SIGTERM ask the player to stop as a window's close does: the
// frame loop ends after the frame it is in, the quit event reaches the
// scripts, the recording is written out, and the player exits 0. A second
// signal, while the first is being handled, ends the player at once (the
// system's default), in case the quit itself hangs.
#include <csignal>

namespace holmfast_app {

class QuitSignals {
 public:
  QuitSignals();   // catches both
  ~QuitSignals();  // gives both back their earlier handling
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // A signal came since the catching began.
  bool received() const;

 private:
  struct sigaction previousInt_ {}, previousTerm_ {};
};

}  // namespace holmfast_app

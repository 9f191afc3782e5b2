#pragma once
// Long commands report their progress through a bar on stderr, drawn only
// when stderr is a terminal, so piped output stays clean.
#include <utility>

#include "tools/pack/PackCommands.h"

namespace holmfast_app {

// Runs `work` with a function it reports its fraction done to (0…1); the
// bar's line is ended before `work`'s result, or its error, is printed.
template <class Work>
auto WithProgressBar(const char* label, Work&& work) {
  auto bar = Holmfast::pack::ProgressBar::OnStderr(label);
  return std::forward<Work>(work)(bar->AsProgress());
}

}  // namespace holmfast_app

#pragma once
// What the platform tells about the machine and its screen that the engine
// cannot read the same way everywhere: for diagnostics (the console's System
// tab). The program hands in its back end's source, as it hands its display
// back ends to Display::Open: the desktop's asks SDL and the system's files
// (platform/sdl), a phone build supplies its own and links no SDL. Without
// a source every fact is unknown.
#include <functional>
#include <string>

namespace engine {

struct MachineFacts {
  std::string deviceModel;
  std::string deviceType;  // "Desktop", "Handheld", ...
  std::string deviceUniqueIdentifier;
  int dpi = 0;  // 0 where the display does not say
};

class MachineInfo {
 public:
  using Source = std::function<MachineFacts()>;
  // The current client's, on its main thread; an empty source makes the facts unknown again.
  static void SetSource(Source source);
  // The source's answer, asked now.
  static MachineFacts Read();
};

}  // namespace engine

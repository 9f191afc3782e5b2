// What a phone's own program links: the client (libholmfast) and none of the
// desktop's back ends, no SDL and no EGL surfaceless context. Linking it is
// the check: the start-up it names reaches every subsystem, the console's
// System tab among them, so a desktop call left in one fails the build.
#include "engine/core/GameObject.h"
#include "startup/StartUpCommand.h"

int main(int argc, char**) {
  // Only named, never run here: a phone's platform layer would build its
  // engine and folders first.
  if (argc > 1) engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
  return 0;
}

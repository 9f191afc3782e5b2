// Describes Input to the class registry, for scripts and content.
#include "engine/input/Input.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {
// What scripts see as Input.gyro: a view of the one gyroscope.
struct Gyroscope {};
}  // namespace

// Fills the registry in four steps: the two enums, Touch, Gyroscope, then Input itself. The
// strings are the names scripts use and the member pointers are the C++ side, so renaming a C++
// member leaves scripts alone while changing a string breaks them.
void RegisterInput(ClassRegistry& registry) {
  // KeyCode: the named keys, then the runs of digits, letters and function keys.
  std::vector<std::pair<std::string, std::int64_t>> keys = {
      {"None", 0}, {"Backspace", 8}, {"Tab", 9}, {"Return", 13}, {"Escape", 27}, {"Space", 32}, {"Delete", 127},
      {"UpArrow", 273}, {"DownArrow", 274}, {"RightArrow", 275}, {"LeftArrow", 276}, {"Insert", 277}, {"Home", 278},
      {"End", 279}, {"PageUp", 280}, {"PageDown", 281}, {"RightShift", 303},
      {"LeftShift", 304}, {"RightControl", 305}, {"LeftControl", 306}, {"RightAlt", 307}, {"LeftAlt", 308},
      {"Mouse0", 323}, {"Mouse1", 324}, {"Mouse2", 325}};
  // Keys in a run are numbered by offset from its first key, so each of these runs must stay
  // contiguous in KeyCode: "Alpha7" is Alpha0 + 7, "C" is A + 2.
  for (int i = 0; i <= 9; ++i) keys.emplace_back("Alpha" + std::to_string(i), static_cast<int>(KeyCode::Alpha0) + i);
  for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(std::string(1, c), static_cast<int>(KeyCode::A) + (c - 'A'));
  // Function keys count from 1, hence the - 1: "F1" is F1 itself and "F12" is F1 + 11.
  for (int i = 1; i <= 12; ++i) keys.emplace_back("F" + std::to_string(i), static_cast<int>(KeyCode::F1) + i - 1);
  // Registered with an empty list, then given the whole table, because the loops above build part
  // of it at run time.
  registry.Enum<KeyCode>("KeyCode", "Engine", {}).values = std::move(keys);

  // These numbers are literals, not read from TouchPhase, so a change to the enum has to be
  // repeated here.
  registry.Enum<TouchPhase>("TouchPhase", "Engine",
                            {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});

  auto& t = registry.Class<Touch>("Touch", "Engine");
  t.Property("fingerId", &Touch::fingerId);
  t.Property("position", &Touch::position);
  t.Property("deltaPosition", &Touch::deltaPosition);
  t.Property("phase", &Touch::phase);

  // Gyroscope holds no data: the accessors ignore the instance and go to Input's static state, so
  // a script that keeps the object still reads current values.
  auto& g = registry.Class<Gyroscope>("Gyroscope", "Engine");
  g.Property("enabled", [](const Gyroscope&) { return Input::gyroEnabled(); },
             [](Gyroscope&, bool enabled) { Input::SetGyroEnabled(enabled); });
  g.Property("attitude", [](const Gyroscope&) { return Input::gyro().attitude; });
  g.Property("rotationRate", [](const Gyroscope&) { return Input::gyro().rotationRate; });
  g.Property("gravity", [](const Gyroscope&) { return Input::gyro().gravity; });
  g.Property("userAcceleration", [](const Gyroscope&) { return Input::gyro().userAcceleration; });

  auto& i = registry.Class<Input>("Input", "Engine");
  i.Static("GetKey", &Input::GetKey);
  i.Static("GetKeyDown", &Input::GetKeyDown);
  i.Static("GetKeyUp", &Input::GetKeyUp);
  i.StaticProperty("anyKey", &Input::anyKey);
  i.StaticProperty("anyKeyDown", &Input::anyKeyDown);
  i.Static("GetMouseButton", &Input::GetMouseButton);
  i.Static("GetMouseButtonDown", &Input::GetMouseButtonDown);
  i.Static("GetMouseButtonUp", &Input::GetMouseButtonUp);
  i.StaticProperty("mousePosition", &Input::mousePosition);
  i.StaticProperty("touchCount", &Input::touchCount);
  i.Static("GetTouch", &Input::GetTouch);
  i.StaticProperty("touches", &Input::touches);
  i.Static("GetButton", &Input::GetButton);
  i.Static("GetButtonDown", &Input::GetButtonDown);
  i.Static("GetButtonUp", &Input::GetButtonUp);
  // A new empty Gyroscope on each read; setting `enabled` on it still takes effect, since the
  // setter calls Input::SetGyroEnabled.
  i.StaticProperty("gyro", [] { return Gyroscope{}; });
  i.StaticProperty("inputString", &Input::inputString);
  // The lambda returns by value, even if compositionString returns a reference.
  i.StaticProperty("compositionString", [] { return Input::compositionString(); });
}

}  // namespace engine

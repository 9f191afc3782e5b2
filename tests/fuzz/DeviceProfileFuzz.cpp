// The player's device file (Holmfast::DeviceProfile::Parse): a text that is
// not one is refused with a DeviceProfileError naming the file and nothing
// else; one that is, applied to the desktop's Java stand-in, makes it answer
// as the file says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "FuzzSupport.h"
#include "device/DeviceProfile.h"
#include "engine/device/Handheld.h"
#include "engine/device/JavaStandIn.h"

namespace {

using engine::JavaBridge;
using engine::JavaValue;

// The static field `member` read as the kind of `like`; null is read as an object.
JavaValue Read(const engine::JavaRef& type, const std::string& member, const JavaValue& like) {
  return std::visit(
      [&](const auto& value) -> JavaValue {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, engine::JavaRef>) {
          if (JavaBridge::GetStatic<engine::JavaRef>(type, member)) return JavaValue(true);  // not null
          return JavaValue();
        } else {
          return JavaBridge::GetStatic<T>(type, member);
        }
      },
      like);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Holmfast::DeviceProfile profile;
  try {
    profile = Holmfast::DeviceProfile::Parse(text, "phone.json");
  } catch (const Holmfast::DeviceProfileError& e) {
    fuzz::Check(std::string(e.what()).starts_with("phone.json: "), "a refused device file is named");
    return 0;
  }
  engine::JavaStandIn& standIn = JavaBridge::standIn();
  standIn.Reset();
  profile.Apply();
  fuzz::Check(engine::Handheld::internetReachability() == profile.networkType, "the network type is the file's");
  for (const auto& [className, answers] : profile.java) {
    if (std::find(profile.missingClasses.begin(), profile.missingClasses.end(), className) !=
        profile.missingClasses.end())
      continue;
    const engine::JavaRef type = JavaBridge::FindClass(className);
    for (const auto& [member, value] : answers)
      fuzz::Check(Read(type, member, value) == value, "a Java member answers what the file says");
  }
  return 0;
}

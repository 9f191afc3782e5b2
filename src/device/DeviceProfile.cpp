#include "device/DeviceProfile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/JavaClasses.h"
#include "engine/device/JavaStandIn.h"

namespace Holmfast {
namespace {

using nlohmann::json;

// Turns JSON values into checked C++ values. It holds the source name so that an error can say
// which file and which member is wrong.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void Fail(const std::string& problem) const { throw DeviceProfileError(source_ + ": " + problem); }

  // The comparison is negated so that a NaN, which compares false with everything, would be
  // refused too.
  float Number(const json& v, const std::string& key) const {
    // Checked as a double: one beyond a float's range has no float to become.
    if (!v.is_number() || !(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()))
      Fail("\"" + key + "\" must be a number");
    return static_cast<float>(v.get<double>());
  }
  // The parser stores non-negative whole numbers as unsigned, so those are compared as unsigned,
  // and a value above the signed 64-bit range cannot wrap to a negative one. That branch skips the
  // lower bound, so low must not be above 0, as holds for the callers here. A number such as 3.0
  // is refused because it is not stored as an integer.
  std::int64_t Integer(const json& v, const std::string& key, std::int64_t low, std::int64_t high) const {
    bool fits = v.is_number_integer() &&
                (v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                                        : v.get<std::int64_t>() >= low && v.get<std::int64_t>() <= high);
    if (!fits) Fail("\"" + key + "\" must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return v.get<std::int64_t>();
  }
  bool Flag(const json& v, const std::string& key) const {
    if (!v.is_boolean()) Fail("\"" + key + "\" must be true or false");
    return v.get<bool>();
  }
  std::string Text(const json& v, const std::string& key) const {
    if (!v.is_string()) Fail("\"" + key + "\" must be a text");
    return v.get<std::string>();
  }
  std::vector<std::string> Texts(const json& v, const std::string& key) const {
    if (!v.is_array()) Fail("\"" + key + "\" must be an array of texts");
    std::vector<std::string> out;
    for (const json& item : v) out.push_back(Text(item, key + "[]"));
    return out;
  }
  // Integers are tested before numbers in general because is_number is true for both. So 5 becomes
  // a 64-bit integer and 5.0 a float. Arrays and objects match no case and fail.
  engine::JavaValue Java(const json& v, const std::string& key) const {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return Integer(v, key, std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max());
    if (v.is_number()) return Number(v, key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return std::monostate{};
    Fail("\"" + key + "\" must be true, false, a number, a text or null");
  }

 private:
  std::string source_;
};

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Anything but a text counts as not listed; a text must match an entry exactly, including case.
bool Contains(const std::vector<std::string>& list, const engine::JavaValue& value) {
  auto* text = std::get_if<std::string>(&value);
  return text && std::find(list.begin(), list.end(), *text) != list.end();
}

// Gives a default-constructed value when the call had too few arguments, so the handlers can test
// the type without checking the count. The value is static because a reference to it is returned.
const engine::JavaValue& ArgAt(std::span<const engine::JavaValue> args, std::size_t i) {
  static const engine::JavaValue none;
  return i < args.size() ? args[i] : none;
}

}  // namespace

// Members may be left out and then keep the profile's defaults. The handlers below hold references
// to the local profile and reader, so they must not outlive this call.
DeviceProfile DeviceProfile::Parse(const std::string& text, const std::string& source) {
  Reader read(source);
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Rethrown as DeviceProfileError, so callers have one error type to catch for both bad syntax
    // and bad values.
    read.Fail(e.what());
  }
  if (!root.is_object()) read.Fail("the device file is one JSON object");
  DeviceProfile p;
  // Each member, with how it is read; any other member is a mistake worth naming.
  const std::map<std::string, std::function<void(const json&, const std::string&)>> members{
      {"battery_level", [&](const json& v, const std::string& k) { p.batteryLevel = read.Number(v, k); }},
      {"battery_state",
       [&](const json& v, const std::string& k) {
         p.batteryState = static_cast<std::int32_t>(read.Integer(v, k, kInt32Min, kInt32Max));
       }},
      {"storage_free", [&](const json& v, const std::string& k) { p.storageFree = read.Integer(v, k, 0, kInt64Max); }},
      {"storage_total", [&](const json& v, const std::string& k) { p.storageTotal = read.Integer(v, k, 0, kInt64Max); }},
      {"permissions", [&](const json& v, const std::string& k) { p.permissions = read.Texts(v, k); }},
      {"installed_apps", [&](const json& v, const std::string& k) { p.installedApps = read.Texts(v, k); }},
      {"qq_group_joins", [&](const json& v, const std::string& k) { p.qqGroupJoins = read.Flag(v, k); }},
      {"brightness",
       [&](const json& v, const std::string& k) {
         p.brightness = static_cast<std::int32_t>(read.Integer(v, k, kInt32Min, kInt32Max));
       }},
      {"network_type",
       [&](const json& v, const std::string& k) {
         // The range is checked before the cast, so 3 throws and never becomes a reachability
         // value.
         p.networkType = static_cast<engine::NetworkReachability>(read.Integer(v, k, 0, 2));
       }},
      {"unique_id", [&](const json& v, const std::string& k) { p.uniqueId = read.Text(v, k); }},
      {"java",
       [&](const json& v, const std::string& k) {
         if (!v.is_object()) read.Fail("\"java\" must map class names to objects of member answers");
         for (auto& [className, answers] : v.items()) {
           if (!answers.is_object()) read.Fail("\"java\"." + className + " must map member names to answers");
           // The key passed on is the full path, such as "java.SomeClass.someMember", so that an
           // error points at the exact answer. A class with an empty object adds no entry, because
           // entries are made only in this loop.
           for (auto& [member, answer] : answers.items())
             p.java[className][member] = read.Java(answer, k + "." + className + "." + member);
         }
       }},
      {"missing_classes", [&](const json& v, const std::string& k) { p.missingClasses = read.Texts(v, k); }},
  };
  // The library keeps object members sorted by name, so of several mistakes the first by name is
  // reported, not the first in the file. Of a repeated member it keeps the last value.
  for (auto& [key, value] : root.items()) {
    auto member = members.find(key);
    if (member == members.end()) read.Fail("unknown member \"" + key + "\"");
    member->second(value, key);
  }
  return p;
}

// An empty file opens without trouble but then fails in Parse, as an empty text is not valid JSON.
DeviceProfile DeviceProfile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DeviceProfileError(path + ": the device file cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

void DeviceProfile::Apply() const {
  engine::JavaStandIn& standIn = engine::JavaBridge::standIn();
  const std::string util = JavaClasses::Util();
  standIn.SetAnswer(util, "GetBatteryLevel", batteryLevel);
  standIn.SetAnswer(util, "GetBatteryState", batteryState);
  standIn.SetAnswer(util, "GetPathSize", [free = storageFree, total = storageTotal](std::span<const engine::JavaValue> args) {
    auto* wantsFree = std::get_if<bool>(&ArgAt(args, 1));
    return engine::JavaValue(wantsFree && *wantsFree ? free : total);
  });
  standIn.SetAnswer(util, "CheckPermissions", [granted = permissions](std::span<const engine::JavaValue> args) {
    return engine::JavaValue(Contains(granted, ArgAt(args, 0)));
  });
  standIn.SetAnswer(util, "CheckInstallApp", [apps = installedApps](std::span<const engine::JavaValue> args) {
    return engine::JavaValue(Contains(apps, ArgAt(args, 0)));
  });
  standIn.SetAnswer(util, "AddQQGroup", qqGroupJoins);
  // The getter and setter share this one value, so a brightness set by the application is what it
  // reads back. Shared ownership keeps it alive as long as either handler exists, and the atomic
  // allows calls from different threads. The profile's own brightness is just the starting value.
  auto level = std::make_shared<std::atomic<std::int32_t>>(brightness);
  standIn.SetAnswer(util, "GetSystemBrightness",
                 [level](std::span<const engine::JavaValue>) { return engine::JavaValue(level->load()); });
  standIn.SetAnswer(util, "SetSystemBrightness", [level](std::span<const engine::JavaValue> args) {
    // Only a 32-bit integer is stored; any other type leaves the brightness as it was.
    if (auto* value = std::get_if<std::int32_t>(&ArgAt(args, 0))) level->store(*value);
    return engine::JavaValue();
  });
  standIn.SetAnswer(JavaClasses::DeviceUtils(), "getUniqueId", uniqueId);
  for (auto& [className, answers] : java)
    for (auto& [member, value] : answers) standIn.SetAnswer(className, member, value);
  // Removal comes after the answers above, so a class that has answers and is also listed as
  // missing has its removal requested last.
  for (const std::string& className : missingClasses) standIn.RemoveClass(className);
  engine::Handheld::SetInternetReachability(networkType);
}

// An empty path means no device file, while a path that cannot be read throws instead of falling
// back to the defaults.
void ConfigureDesktopDevice(const std::string& path) {
  (path.empty() ? DeviceProfile{} : DeviceProfile::Load(path)).Apply();
}

}  // namespace Holmfast

/*
 * Turns the text of a record into a JSON object, copies its members into typed fields and writes
 * an object back as one line. ParseObject comes first; each Read then looks its key up through
 * Member and checks the type before it assigns, so a refused member leaves its field unchanged.
 * Bad input surfaces as RecordParseError, the one type that JsonRecord::Load catches.
 */
#include "patch/JsonRecord.h"

#include <cmath>
#include <limits>

#include "patch/JsonRecordMembers.h"

namespace Holmfast::record_json {
using nlohmann::ordered_json;

void Save(const std::string& path, const std::string& line) { engine::files::WriteAtomic(path, line + "\n"); }

void ThrowNoConfig(const char* recordName) {
  throw std::logic_error(std::string(recordName) + ": the record has no Config (its file did not parse)");
}

std::string Line(const ordered_json& object) { return object.dump(-1, ' ', false); }

ordered_json ParseObject(std::string_view text) {
  ordered_json object;
  try {
    object = ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The library's own exception must not pass through, or JsonRecord::Load would not catch it
    // and a damaged file would escape to the caller.
    throw RecordParseError(e.what());
  }
  if (!object.is_object()) throw RecordParseError("a record must be a JSON object, not " + std::string(object.type_name()));
  return object;
}

// The result points into `object` and is valid only while that lives unchanged.
const ordered_json* Member(const ordered_json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

namespace {
[[noreturn]] void WrongType(const char* key, const char* expected, const ordered_json& value) {
  throw RecordParseError(std::string("member \"") + key + "\" must be " + expected + ", not " + value.type_name());
}
}  // namespace

void Read(const ordered_json& object, const char* key, std::string& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_string()) WrongType(key, "a string", *value);
  field = value->get<std::string>();
}

void Read(const ordered_json& object, const char* key, std::int32_t& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  // Fractions and values beyond 32 bits are refused rather than truncated.
  bool fits = false;
  // The unsigned test comes first because is_number_integer is true for unsigned values too. Read
  // as signed, 18446744073709551615 would become -1 and pass. So 2147483647 fits and 2147483648
  // does not.
  if (value->is_number_unsigned()) {
    fits = value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  } else if (value->is_number_integer()) {
    auto n = value->get<std::int64_t>();
    fits = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
  }
  if (!fits) WrongType(key, "a 32-bit integer", *value);
  field = static_cast<std::int32_t>(value->get<std::int64_t>());
}

void Read(const ordered_json& object, const char* key, bool& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_boolean()) WrongType(key, "true or false", *value);
  field = value->get<bool>();
}

void Read(const ordered_json& object, const char* key, float& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  // Beyond the float range the value would become infinite, which JSON
  // cannot hold: it would be saved as null and read back as the default.
  if (!value->is_number() || std::fabs(value->get<double>()) > std::numeric_limits<float>::max())
    WrongType(key, "a number within the float range", *value);
  // Integers are accepted as well, so 3 becomes 3.0f; 1e39 was refused above.
  field = static_cast<float>(value->get<double>());
}

}  // namespace Holmfast::record_json

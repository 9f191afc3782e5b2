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

namespace {

// The path of the first text in `value` that is not valid UTF-8, or empty.
std::string InvalidText(const ordered_json& value, const std::string& path) {
  if (value.is_string()) {
    try {
      (void)value.dump();
      return {};
    } catch (const nlohmann::json::type_error&) {
      return path;
    }
  }
  if (value.is_object())
    for (const auto& [key, member] : value.items())
      if (std::string found = InvalidText(member, path.empty() ? key : path + "." + key); !found.empty()) return found;
  if (value.is_array())
    for (std::size_t i = 0; i < value.size(); ++i)
      if (std::string found = InvalidText(value[i], path + "[" + std::to_string(i) + "]"); !found.empty()) return found;
  return {};
}

}  // namespace

std::string Line(const ordered_json& object) {
  try {
    return object.dump(-1, ' ', false);
  } catch (const nlohmann::json::type_error&) {
    throw RecordWriteError("record member \"" + InvalidText(object, "") + "\" is not valid UTF-8 text");
  }
}

ordered_json ParseObject(std::string_view text) {
  ordered_json object;
  try {
    object = ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw RecordParseError(e.what());
  }
  if (!object.is_object()) throw RecordParseError("a record must be a JSON object, not " + std::string(object.type_name()));
  return object;
}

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
  if (!value->is_number()) WrongType(key, "a number", *value);
  // A float would hold it as infinity, which JSON cannot write back.
  const double number = value->get<double>();
  if (std::abs(number) > std::numeric_limits<float>::max())
    throw RecordParseError(std::string("member \"") + key + "\" is " + value->dump() + ", beyond the range of a float");
  field = static_cast<float>(number);
}

}  // namespace Holmfast::record_json

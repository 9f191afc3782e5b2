#pragma once
// The line form of a record's Config, written and read from its one list of
// members. A Config names each member once, in saved order:
//
//   template <class Self, class Member>
//   static void Members(Self& self, Member&& member) {
//     member("version", self.version);
//     member("channel_id", self.channel_id);
//   }
//
// (Self is the Config, const when writing.) A member is text, a 32-bit
// integer, a flag, a float, an object with Members of its own, or a list of
// such objects. For the record sources only: it brings in the whole JSON
// library.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "patch/JsonRecord.h"

namespace Holmfast::record_json {

// The object as its JSON line, without line break.
std::string Line(const nlohmann::ordered_json& object);
// Parses text that must hold one JSON object; throws RecordParseError.
nlohmann::ordered_json ParseObject(std::string_view text);
// The member to read, or nullptr when it is absent or null.
const nlohmann::ordered_json* Member(const nlohmann::ordered_json& object, const char* key);

// Copy a member into a field when present; an absent (or null) member keeps
// the field as it is. A member of another type throws RecordParseError.
void Read(const nlohmann::ordered_json& object, const char* key, std::string& field);
void Read(const nlohmann::ordered_json& object, const char* key, std::int32_t& field);
void Read(const nlohmann::ordered_json& object, const char* key, bool& field);
void Read(const nlohmann::ordered_json& object, const char* key, float& field);
// An object member: the members it holds replace those of `field`.
template <class T>
void Read(const nlohmann::ordered_json& object, const char* key, T& field);
// A list member replaces the whole list.
template <class T>
void Read(const nlohmann::ordered_json& object, const char* key, std::vector<T>& list);

template <class T>
nlohmann::ordered_json ToJson(const T& value);
template <class T>
nlohmann::ordered_json ToJson(const std::vector<T>& list);

// Members present in `object` replace those of `value`; the rest stay.
template <class T>
void ReadMembers(const nlohmann::ordered_json& object, T& value) {
  T::Members(value, [&](const char* key, auto& field) { Read(object, key, field); });
}

// The Config as its line: every member, in the order of its list.
template <class T>
std::string ToLine(const T& value) {
  return Line(ToJson(value));
}

// Defaults for every member the text lacks; throws RecordParseError.
template <class T>
T Parse(std::string_view text) {
  T value;
  ReadMembers(ParseObject(text), value);
  return value;
}

template <class T>
nlohmann::ordered_json ToJson(const T& value) {
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return value;
  } else {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    T::Members(value, [&](const char* key, const auto& field) { object[key] = ToJson(field); });
    return object;
  }
}

template <class T>
nlohmann::ordered_json ToJson(const std::vector<T>& list) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const T& item : list) array.push_back(ToJson(item));
  return array;
}

template <class T>
void Read(const nlohmann::ordered_json& object, const char* key, T& field) {
  const nlohmann::ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_object()) throw RecordParseError(std::string("member \"") + key + "\" must be an object");
  ReadMembers(*value, field);
}

template <class T>
void Read(const nlohmann::ordered_json& object, const char* key, std::vector<T>& list) {
  const nlohmann::ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_array()) throw RecordParseError(std::string("member \"") + key + "\" must be an array");
  std::vector<T> items;
  for (const nlohmann::ordered_json& item : *value) {
    if (!item.is_object())
      throw RecordParseError(std::string("every entry of \"") + key + "\" must be an object");
    T entry;
    ReadMembers(item, entry);
    items.push_back(std::move(entry));
  }
  list = std::move(items);
}

}  // namespace Holmfast::record_json

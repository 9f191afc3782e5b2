/*
 * Builds the texts that conversion failures carry, plus the text form of a fractional number.
 */
#include "engine/reflect/ArgumentConversion.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine::detail {

std::string NotRegistered(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below once `name` holds a copy.
  // On failure the raw type name is used.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return "the host type " + name + " is not registered for scripts";
}

std::string Mismatch(std::string_view expected, const Variant& got) {
  return std::string(expected) + " expected, got " + got.TypeName();
}

std::string NumberText(double d) {
  // Lua's own number format, so that a number passed as text reads the same.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.14g", d);
  return buffer;
}

std::string ArgumentError(std::size_t index, const char* what) {
  // Indexes count from 0, messages from 1: index 0 reads "argument 1: ...".
  return "argument " + std::to_string(index + 1) + ": " + what;
}

}  // namespace engine::detail

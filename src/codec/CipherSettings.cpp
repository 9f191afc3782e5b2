#include "codec/CipherSettings.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace Holmfast {

std::optional<std::uint32_t> CipherSettings::ParseKey(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // from_chars takes no sign for unsigned types and no blanks, and reports
  // overflow, which is exactly the strictness a key wants.
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

CipherSettings CipherSettings::FromEnvironment() {
  CipherSettings settings;
  if (const char* text = std::getenv(kKeyVariable); text && *text) {
    if (auto key = ParseKey(text))
      settings.builtInKey = *key;
    else
      engine::Log::Warning(std::string(kKeyVariable) + " is not a 32-bit number: \"" + text +
                           "\"; the default cipher key stays in force");
  }
  return settings;
}

CipherSettings& CipherSettings::Current() {
  static CipherSettings settings = FromEnvironment();
  return settings;
}

}  // namespace Holmfast

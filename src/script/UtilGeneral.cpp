#include "script/UtilGeneral.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/io/Base64.h"
#include "engine/io/Files.h"
#include "patch/Lzma.h"

namespace Holmfast::Util {
namespace fs = std::filesystem;
using engine::Variant;

namespace {

// ---- conversions ----

std::string_view TrimBlanks(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\v\f";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// from_chars takes a "-" but no "+"; a second sign after "+" is still refused.
std::string_view WithoutPlus(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

template <class I>
std::optional<I> ParseInteger(std::string_view text) {
  text = WithoutPlus(TrimBlanks(text));
  I value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::string_view text) {
  text = WithoutPlus(TrimBlanks(text));
  double value = 0;
  // Text beyond the range of a double (result_out_of_range) is refused too.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Nearest integer, halves to even; nothing when the result does not fit I.
template <class I>
std::optional<I> RoundToInteger(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  double r = std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
  constexpr double lowest = static_cast<double>(std::numeric_limits<I>::min());  // -2^(n-1), exact
  if (r < lowest || r >= -lowest) return std::nullopt;
  return static_cast<I>(r);
}

template <class I>
std::optional<I> ToInteger(const Variant& o) {
  switch (o.type()) {
    case Variant::Type::Nil: return I{0};
    case Variant::Type::Bool: return I{o.AsBool() ? 1 : 0};
    case Variant::Type::Integer: {
      std::int64_t v = o.AsInteger();
      if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return std::nullopt;
      return static_cast<I>(v);
    }
    case Variant::Type::Number: return RoundToInteger<I>(o.AsNumber());
    case Variant::Type::String: return ParseInteger<I>(o.AsString());
    default: return std::nullopt;
  }
}

std::optional<double> ToDouble(const Variant& o) {
  switch (o.type()) {
    case Variant::Type::Nil: return 0.0;
    case Variant::Type::Bool: return o.AsBool() ? 1.0 : 0.0;
    case Variant::Type::Integer:
    case Variant::Type::Number: return o.AsNumber();
    case Variant::Type::String: return ParseDouble(o.AsString());
    default: return std::nullopt;
  }
}

// Narrowing a double beyond the float range is undefined behaviour in C++;
// IEEE rounding makes it an infinity from half an ulp above the largest float.
float NarrowToFloat(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  if (std::fabs(d) >= 0x1.ffffffp127) return d > 0 ? inf : -inf;
  return static_cast<float>(d);
}

std::string Describe(const Variant& o) {
  switch (o.type()) {
    case Variant::Type::String: return "\"" + o.AsString() + "\"";
    case Variant::Type::Integer: return std::to_string(o.AsInteger());
    case Variant::Type::Number: return fmt::format("{}", o.AsNumber());
    default: return o.TypeName();
  }
}

void ConversionFailed(const char* operation, const Variant& o, const char* target) {
  engine::Log::Error(fmt::format("Util.{}: {} is not {}", operation, Describe(o), target));
}

// ---- text and bytes ----

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  // The library decoder stops quietly at "-" and takes line breaks; only the
  // standard alphabet, padding and blanks get to it.
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!ok) throw std::runtime_error("the text is not Base64");
  }
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2))
    throw std::runtime_error("the text is too long");
  std::optional<std::vector<std::uint8_t>> bytes = engine::DecodeBase64(text);
  if (!bytes) throw std::runtime_error("the text is not Base64");
  return std::move(*bytes);
}

std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// ---- numbers and text ----

std::int32_t Int(const Variant& o) {
  if (auto v = ToInteger<std::int32_t>(o)) return *v;
  ConversionFailed("Int", o, "a 32-bit integer");
  return 0;
}

std::int64_t Long(const Variant& o) {
  if (auto v = ToInteger<std::int64_t>(o)) return *v;
  ConversionFailed("Long", o, "a 64-bit integer");
  return 0;
}

float Float(const Variant& o) {
  std::optional<double> d = ToDouble(o);
  if (!d) {
    ConversionFailed("Float", o, "a number");
    return 0;
  }
  float f = NarrowToFloat(*d);
  if (!std::isfinite(f)) return f;
  // A float times 100 is exact in a double, so a half here is a true half.
  return static_cast<float>(std::nearbyint(static_cast<double>(f) * 100.0) / 100.0);
}

namespace {
std::mutex randomMutex;
std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}
}  // namespace

std::int32_t Random(std::int32_t min, std::int32_t max) {
  if (max <= min) return min;
  std::lock_guard lock(randomMutex);
  return std::uniform_int_distribution<std::int32_t>(min, max - 1)(Generator());
}

float Random(float min, float max) {
  if (min > max) std::swap(min, max);
  if (!(min < max) || !std::isfinite(min) || !std::isfinite(max)) return min;
  double u;
  {
    std::lock_guard lock(randomMutex);
    u = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());  // [0, 1], both ends
  }
  double r = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * u;
  return std::clamp(static_cast<float>(r), min, max);
}

std::string Uid(const std::string& uid) {
  auto last = uid.rfind('_');
  return last == std::string::npos ? uid : uid.substr(last + 1);
}

double GetTimeD() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // 0.1 µs
  auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<double>(ticks) / 10'000.0;
}

std::string GetTime() {
  char text[32];
  std::snprintf(text, sizeof text, "%.15G", GetTimeD());
  return text;
}

bool CheckIsJson(const std::optional<std::string>& json) {
  if (!json) return false;
  nlohmann::json value = nlohmann::json::parse(*json, nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded() && value.is_object()) return true;
  engine::Log::Error("字符串不是有效的json格式:\n" + *json);
  return false;
}

void Log(const std::string& str) { engine::Log::Info(str); }
void LogWarning(const std::string& str) { engine::Log::Warning(str); }

// ---- files ----

bool CreateFile(const std::string& path, const std::string& info) {
  try {
    engine::files::WriteAtomic(path, info);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return false;
  }
}

bool CopyFile(const std::string& source, const std::string& dest, bool overwrite) {
  if (!engine::files::Exists(source)) return false;
  std::string temp;
  try {
    fs::path folder = fs::path(dest).parent_path();
    if (!folder.empty()) engine::files::CreateDirectories(folder.string());
    if (!overwrite && fs::exists(dest)) {
      engine::Log::Error("CopyFile: " + dest + " already exists");
      return false;
    }
    // Copied beside and renamed, so an interrupted copy never stands as `dest`.
    temp = TempNameBeside(dest);
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing);
    fs::rename(temp, dest);
    return true;
  } catch (const std::exception& e) {
    if (!temp.empty()) {
      std::error_code ignored;
      fs::remove(temp, ignored);
    }
    engine::Log::Error(std::string("CopyFile: ") + e.what());
    return false;
  }
}

void DelFile(const std::string& fileName) {
  if (!engine::files::Exists(fileName)) return;
  std::error_code ec;
  if (!fs::remove(fileName, ec) && ec) engine::Log::Error("DelFile: " + fileName + ": " + ec.message());
}

std::string LoadFile(const std::string& path) {
  std::optional<std::string> text = engine::files::ReadText(path);
  if (!text) return "";
  if (text->starts_with(kUtf8Bom)) text->erase(0, kUtf8Bom.size());
  return std::move(*text);
}

// ---- compression ----

engine::ByteArrayPtr Compress(const engine::ByteArrayPtr& rawData) {
  if (!rawData) return nullptr;
  try {
    return std::make_shared<engine::ByteArray>(LZMAHelper::Compress(*rawData));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Util.Compress: ") + e.what());
    return nullptr;
  }
}

engine::ByteArrayPtr Decompress(const engine::ByteArrayPtr& zippedData) {
  if (!zippedData) return nullptr;
  try {
    return std::make_shared<engine::ByteArray>(LZMAHelper::Decompress(*zippedData));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Util.Decompress: ") + e.what());
    return nullptr;
  }
}

std::string DecompressBase64ToString(const std::optional<std::string>& base64) {
  if (!base64 || base64->empty()) return "";
  try {
    std::vector<std::uint8_t> zipped = DecodeBase64(*base64);
    std::vector<std::uint8_t> raw = LZMAHelper::Decompress(zipped);
    std::string text(raw.begin(), raw.end());
    if (!engine::utf8::IsValid(text)) throw std::runtime_error("the decompressed bytes are not UTF-8 text");
    return text;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("DecompressBase64ToString: ") + e.what());
    return "";
  }
}

}  // namespace Holmfast::Util

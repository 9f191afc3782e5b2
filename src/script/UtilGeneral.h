#pragma once
// Util: small jobs the scripts hand to the host — number conversion, time
// stamps, JSON checks, logging, whole-file access and LZMA compression.
// Scene-object operations are in UtilObjects.h.
//
// Failures become results (0, "", false, nullptr) with an error log line;
// nothing here throws.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/reflect/Variant.h"

namespace Holmfast::Util {

// ---- numbers and text ----

// `o` as a 32-bit integer: numbers rounded to the nearest (halves to even),
// text parsed as a decimal integer (surrounding blanks and a sign allowed),
// true/false as 1/0, nil as 0. Anything that does not fit logs an error and
// gives 0.
std::int32_t Int(const engine::Variant& o);
// `o` as a 32-bit float, rounded to 2 decimal places (halves to even). Text
// is parsed as a decimal number; failures log an error and give 0.
float Float(const engine::Variant& o);
// `o` as a 64-bit integer, by the rules of Int.
std::int64_t Long(const engine::Variant& o);

// min <= result < max; min when the range is empty (max <= min).
std::int32_t Random(std::int32_t min, std::int32_t max);
// Between min and max, both included (in either order).
float Random(float min, float max);

// `uid` after its last "_": "a_b_123" gives "123"; unchanged without "_".
std::string Uid(const std::string& uid);

// Milliseconds since 1970-01-01 00:00:00 UTC, to 0.1 microsecond.
double GetTimeD();
// GetTimeD() in the general number format, at most 15 significant digits.
std::string GetTime();

// True when the text is a JSON object. Absent text gives false; any other
// text that is not gives false and the error log
// "字符串不是有效的json格式:\n" + json.
bool CheckIsJson(const std::optional<std::string>& json);

void Log(const std::string& str);
void LogWarning(const std::string& str);

// ---- files ----

// Creates or replaces the text file (written beside it and renamed into
// place); false, with the reason in the error log, when that fails. The
// folder must exist.
bool CreateFile(const std::string& path, const std::string& info);
// Nothing (false) when `source` is no file. Otherwise creates the folder of
// `dest` and copies; an existing `dest` without `overwrite` is refused. Every
// refusal and failure is logged; true when the copy is in place.
bool CopyFile(const std::string& source, const std::string& dest, bool overwrite);
// Deletes the file if there is one; a failure to delete is logged.
void DelFile(const std::string& fileName);
// The whole file as text, without a UTF-8 byte-order mark; "" when it
// cannot be read.
std::string LoadFile(const std::string& path);

// ---- compression (the LZMA form of patch archives, see patch/Lzma.h) ----

// nullptr for absent input or a failure (logged).
engine::ByteArrayPtr Compress(const engine::ByteArrayPtr& rawData);
engine::ByteArrayPtr Decompress(const engine::ByteArrayPtr& zippedData);
// Base64-decodes, decompresses and reads the result as UTF-8 text. "" for
// empty or absent text; "" with the failure in the error log when the text
// is not Base64, the bytes do not decompress, or the result is not UTF-8.
std::string DecompressBase64ToString(const std::optional<std::string>& base64);

}  // namespace Holmfast::Util

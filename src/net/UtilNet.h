#pragma once
// Util operations of the network: the compressed text form of the message
// log channel and the error log line scripts write.
#include <string>
#include <string_view>

namespace Holmfast::Util {

// "" for empty text. Otherwise the UTF-8 bytes compressed with Util.Compress
// (the LZMA form of patch archives) as standard Base64 with padding; any
// failure is logged as an exception and gives "".
std::string CompressStringToBase64(std::string_view compressString);

// Writes `str` to the engine log as an error.
void LogError(std::string_view str);

}  // namespace Holmfast::Util

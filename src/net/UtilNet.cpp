/*
 * Packs text into compressed Base64 and forwards error lines to the engine log, keeping no state
 * between calls.
 */
#include "net/UtilNet.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/Base64.h"
#include "script/UtilGeneral.h"

namespace Holmfast::Util {

std::string CompressStringToBase64(std::string_view compressString) {
  if (compressString.empty()) return "";
  try {
    auto raw = std::make_shared<engine::ByteArray>(compressString.begin(), compressString.end());
    engine::ByteArrayPtr zipped = Compress(raw);
    // A null result is turned into an exception so that it is logged and answered in the one
    // handler below.
    if (!zipped) throw std::runtime_error("CompressStringToBase64: the text could not be compressed");
    return engine::EncodeBase64(*zipped);
  } catch (const std::exception& e) {
    engine::Log::Exception(e.what());
    return "";
  }
}

void LogError(std::string_view str) { engine::Log::Error(str); }

}  // namespace Holmfast::Util

#include "net/UtilNet.h"

#include <openssl/evp.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "script/UtilGeneral.h"

namespace Holmfast::Util {

std::string CompressStringToBase64(std::string_view compressString) {
  if (compressString.empty()) return "";
  try {
    auto raw = std::make_shared<engine::ByteArray>(compressString.begin(), compressString.end());
    engine::ByteArrayPtr zipped = Compress(raw);
    if (!zipped) throw std::runtime_error("CompressStringToBase64: the text could not be compressed");
    // EVP_EncodeBlock writes 4 characters per 3 bytes (padded) and a NUL.
    std::string out(4 * ((zipped->size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), zipped->data(),
                                        static_cast<int>(zipped->size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
  } catch (const std::exception& e) {
    engine::Log::Exception(e.what());
    return "";
  }
}

void LogError(std::string_view str) { engine::Log::Error(str); }

}  // namespace Holmfast::Util

/*
 * Keeps one process-wide table of OpenSSL functions for its callers. A failed lookup returns null
 * to each caller, but the call_once guard keeps repeated failures from filling the log.
 */
#include "engine/io/LibCrypto.h"

#include <openssl/opensslv.h>

#include "engine/core/Log.h"

namespace engine {

const LibCryptoFunctions* LibCrypto() {
  static LibraryTable<LibCryptoFunctions> library(
      {"libcrypto.so." OPENSSL_MSTR(OPENSSL_VERSION_MAJOR)},
      [](const SharedLibrary& lib, LibCryptoFunctions& table) { return HOLMFAST_LIBCRYPTO_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true; });
  static std::once_flag logged;
  std::string error;
  const LibCryptoFunctions* table = library.Get(error);
  if (!table) std::call_once(logged, [&] { Log::Error("MD5 and Base64 are not available: " + error); });
  return table;
}

}  // namespace engine

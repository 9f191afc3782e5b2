#pragma once
// OpenSSL's libcrypto, opened when the first MD5 or Base64 text is made: the
// library is large (thousands of relocations), and a run that checks no file
// and sends no log should not load it at start.
#include <openssl/evp.h>

#include "engine/core/SharedLibrary.h"

#define HOLMFAST_LIBCRYPTO_FUNCTIONS(X) \
  X(EVP_md5) X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex) \
  X(EVP_EncodeBlock) X(EVP_ENCODE_CTX_new) X(EVP_ENCODE_CTX_free) X(EVP_DecodeInit) X(EVP_DecodeUpdate) \
  X(EVP_DecodeFinal)

namespace engine {

struct LibCryptoFunctions {
  HOLMFAST_LIBCRYPTO_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

// The table, or nullptr with one error logged when libcrypto cannot be opened.
const LibCryptoFunctions* LibCrypto();

}  // namespace engine

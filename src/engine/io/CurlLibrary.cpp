/*
 * Opens libcurl at run time and fills a table of function pointers that callers use in place of
 * linked functions. The first Get does the work: load the library, look up each function, then run
 * curl_global_init. A failure at any step logs one error and yields nullptr.
 */
#include "engine/io/CurlLibrary.h"

#include <dlfcn.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The soname of the libcurl the engine was built against.
constexpr const char* kLibrary = "libcurl.so.4";

// F is the slot's own pointer type, so the cast follows the declaration in CurlLibrary.
template <class F>
bool Resolve(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(handle, name));
  return slot != nullptr;
}

const CurlLibrary* Open() {
  // RTLD_NOW binds the library's symbols here, so an unresolved one fails now and not in the
  // middle of a transfer. RTLD_LOCAL keeps them from resolving references in libraries loaded
  // later.
  void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    Log::Error(std::string("HTTP is not available: ") + ::dlerror());
    return nullptr;
  }
  // Kept for the life of the process, as a linked library would be.
  static CurlLibrary curl;
  // Stops at the first missing name. A function added to CurlLibrary needs a line here too, or its
  // pointer stays null.
  const bool ok = Resolve(handle, "curl_global_init", curl.global_init) &&
                  Resolve(handle, "curl_easy_init", curl.easy_init) &&
                  Resolve(handle, "curl_easy_cleanup", curl.easy_cleanup) &&
                  Resolve(handle, "curl_easy_setopt", curl.easy_setopt) &&
                  Resolve(handle, "curl_easy_getinfo", curl.easy_getinfo) &&
                  Resolve(handle, "curl_easy_strerror", curl.easy_strerror) &&
                  Resolve(handle, "curl_multi_init", curl.multi_init) &&
                  Resolve(handle, "curl_multi_cleanup", curl.multi_cleanup) &&
                  Resolve(handle, "curl_multi_add_handle", curl.multi_add_handle) &&
                  Resolve(handle, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                  Resolve(handle, "curl_multi_perform", curl.multi_perform) &&
                  Resolve(handle, "curl_multi_poll", curl.multi_poll) &&
                  Resolve(handle, "curl_multi_wakeup", curl.multi_wakeup) &&
                  Resolve(handle, "curl_multi_info_read", curl.multi_info_read) &&
                  Resolve(handle, "curl_slist_append", curl.slist_append) &&
                  Resolve(handle, "curl_slist_free_all", curl.slist_free_all);
  if (!ok) {
    Log::Error(std::string("HTTP is not available: ") + kLibrary + " lacks a function the engine needs");
    return nullptr;
  }
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    Log::Error("HTTP is not available: curl_global_init failed");
    return nullptr;
  }
  return &curl;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
  // Initialised once even when threads race for it. A failure is kept as well: later calls return
  // nullptr without trying or logging again.
  static const CurlLibrary* library = Open();
  return library;
}

}  // namespace engine

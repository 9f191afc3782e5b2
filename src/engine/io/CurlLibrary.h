#pragma once
// libcurl, opened on first use. It brings two dozen shared libraries of its
// own (TLS, Kerberos, LDAP, IDN, ...), which a client that makes no HTTP
// request should not load at start; so the engine does not link it but
// opens it when the first request is made.
#include <curl/curl.h>

namespace engine {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;

  // The library with curl_global_init done, or nullptr (with one error
  // logged) when it cannot be opened; then every request fails.
  static const CurlLibrary* Get();
};

}  // namespace engine

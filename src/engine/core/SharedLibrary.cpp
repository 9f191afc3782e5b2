/*
 * Loads shared libraries with dlopen and searches their handles in the order they were opened.
 */
#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::Open(const std::vector<const char*>& sonames, std::string& error) {
  for (const char* soname : sonames) {
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      error = ::dlerror();
      return false;
    }
    handles_.push_back(handle);
  }
  return true;
}

void* SharedLibrary::Find(const char* name) const {
  for (void* handle : handles_)
    if (void* symbol = ::dlsym(handle, name)) return symbol;
  return nullptr;
}

}  // namespace engine

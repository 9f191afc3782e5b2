#pragma once
// Util: the host's way into the scripts. Each call looks the script host up
// in the manager registry, so it is safe before the scripts have started and
// after the state has closed: it then does nothing.
#include <string>
#include <vector>

#include "engine/Variant.h"

namespace Holmfast::Util {

// Calls `module.func` (or the global `func` when module is empty) with `args`.
void CallMethod(const std::string& module, const std::string& func, const std::vector<engine::Variant>& args = {});
// Runs `chunk` as a chunk named `chunkName`; an error raised by it is logged with its traceback.
void DoString(const std::string& chunk, const std::string& chunkName);
// Fetches the text at a URL and runs it as the chunk "LuaState", on a later frame.
void DoPath(const std::string& path);
void DoUrl(const std::string& url);
// Fetches bytes, deciphers them with Chlxor, and runs them the same way.
void ChlxorDoPath(const std::string& path);

}  // namespace Holmfast::Util

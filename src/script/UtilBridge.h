#pragma once
// Util: the host's way into the scripts. Each call finds the script host
// registered in the facade (kept while it lives), so it is safe before the
// scripts have started and after the state has closed: it then does nothing.
//
// Host code's calls are protected: an error raised by the script is logged
// with its traceback and the host goes on. A script's calls (Util.CallMethod
// and Util.DoString from Lua) pass such an error back to the calling script.
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Variant.h"

namespace Holmfast::Util {

// Calls `module.func` (or the global `func` when module is empty) with `args`.
void CallMethod(std::string_view module, std::string_view func, const std::vector<engine::Variant>& args = {});
// Runs `chunk` as a chunk named `chunkName`; an error raised by it is logged with its traceback.
void DoString(const std::string& chunk, const std::string& chunkName);
// The same two for a script caller: the error is thrown as engine::ScriptError.
void CallMethodFromScript(const std::string& module, const std::string& func,
                          const std::vector<engine::Variant>& args = {});
void DoStringFromScript(const std::string& chunk, const std::string& chunkName);
// Fetches the text at a URL and runs it as the chunk "LuaState", on a later frame.
void DoPath(const std::string& path);
void DoUrl(const std::string& url);
// Fetches bytes, deciphers them with Chlxor, and runs them the same way.
void ChlxorDoPath(const std::string& path);

}  // namespace Holmfast::Util

#pragma once
// Util: HTTP for scripts. A form post answers a Lua callback on the main
// thread (at most five per frame, in completion order); downloads of text,
// bytes and images run as routines on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/reflect/Callable.h"
#include "engine/render/Texture2D.h"

namespace Holmfast::Util {

// Posts `data` as a form to `url`; later calls luaFunction(isError, text),
// where a failure reads "error:" followed by its message. The answer waits
// in the posting client, and is dropped if that client has ended.
void HttpPost(const std::string& url, const std::string& data, engine::CallablePtr luaFunction);
// Delivers the current client's finished posts: run by GameManager every frame.
void DisposeHttpPostLuaFunction();
bool isHttps(const std::string& url);
// Finished posts whose callbacks have not run yet.
std::size_t HttpPostsWaiting();

using TextDone = std::function<void(bool ok, const std::string& text)>;
using BytesDone = std::function<void(bool ok, std::shared_ptr<std::vector<std::uint8_t>> bytes)>;
using TextureDone = std::function<void(bool ok, std::shared_ptr<engine::Texture2D> texture)>;

// Only a failure without a response fails; an error page is a result. With a
// localPath the result is written there first (replacing the file).
engine::Routine _downLoadText(std::string url, std::string localPath, TextDone completeFunc);
engine::Routine _downLoadBytes(std::string url, std::string localPath, BytesDone completeFunc);
engine::Routine _downLoadTexture2D(std::string url, std::string localPath, TextureDone completeFunc);

// Run the downloads on GameManager.Instance; the Lua function is called
// only while the script still holds it.
void DownLoadText(const std::string& url, const std::string& localPath, engine::CallablePtr func);
void DownLoadTexture2D(const std::string& url, const std::string& localPath, engine::CallablePtr func);

// Waits `time` seconds of real time, then calls `complate`.
engine::Routine CoroutineWait(float time, std::function<void()> complate);

}  // namespace Holmfast::Util

#include "script/UtilHttp.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Loader.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/reflect/Variant.h"
#include "host/Facade.h"

namespace Holmfast::Util {
namespace {

struct HttpPostLuaFunctionInfo {
  engine::CallablePtr luaFunction;
  bool isError;
  std::string strResult;
};

// A client's finished posts. The requests in flight hold it weakly, since
// an answer may come after its client has ended.
struct PostAnswers {
  std::mutex queueMutex;
  std::deque<HttpPostLuaFunctionInfo> HttpPostLuaFunctionQueque;

  void Enqueue(engine::CallablePtr function, bool isError, std::string result) {
    if (!function) return;
    std::lock_guard lock(queueMutex);
    HttpPostLuaFunctionQueque.push_back({std::move(function), isError, std::move(result)});
  }
};

struct ClientPosts {
  std::shared_ptr<PostAnswers> answers = std::make_shared<PostAnswers>();
};

std::shared_ptr<PostAnswers>& Answers() { return engine::ClientContext::Current().Get<ClientPosts>().answers; }

void WriteLocal(const std::string& localPath, std::string_view content) {
  if (localPath.empty()) return;
  engine::files::WriteAtomic(localPath, content);
}

// A request that got no response at all; an error page is a response.
bool FailedWithoutResponse(const engine::LoadRequest& request) { return !request.error().empty(); }

}  // namespace

void HttpPost(const std::string& url, const std::string& data, engine::CallablePtr luaFunction) {
  // The whole request runs on the HTTP client's thread, so the frame loop
  // never waits for a connection; only the answer crosses back.
  std::weak_ptr<PostAnswers> client = Answers();
  engine::HttpClient::Shared().PostForm(url, data, [client, luaFunction](engine::HttpResult result) {
    auto answers = client.lock();
    if (!answers) return;
    if (result.ok)
      answers->Enqueue(luaFunction, false, std::move(result.body));
    else
      answers->Enqueue(luaFunction, true, "error:" + result.error);
  });
}

void DisposeHttpPostLuaFunction() {
  PostAnswers& answers = *Answers();
  for (int i = 0; i < 5; ++i) {
    HttpPostLuaFunctionInfo info;
    {
      std::lock_guard lock(answers.queueMutex);
      if (answers.HttpPostLuaFunctionQueque.empty()) return;
      info = std::move(answers.HttpPostLuaFunctionQueque.front());
      answers.HttpPostLuaFunctionQueque.pop_front();
    }
    try {
      info.luaFunction->CallRaising(std::vector<engine::Variant>{info.isError, info.strResult});
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("分发HttpPostLuaFunc错误 error:") + e.what());
    }
  }
}

std::size_t HttpPostsWaiting() {
  PostAnswers& answers = *Answers();
  std::lock_guard lock(answers.queueMutex);
  return answers.HttpPostLuaFunctionQueque.size();
}

bool isHttps(const std::string& url) {
  if (url.size() < 5) return false;
  std::string scheme = url.substr(0, 5);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "https";
}

namespace {

// Loads `url` and hands the request to `handle`, or nullptr when no response
// came; the failure is logged after the handler has run.
constexpr auto Download = [](std::string url,
                             std::function<void(const engine::LoadRequest*)> handle) -> engine::Routine {
  auto request = engine::Loader::Load(url);
  co_await request;
  if (FailedWithoutResponse(*request)) {
    handle(nullptr);
    engine::Log::Warning(request->error());
    co_return;
  }
  handle(request.get());
};

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

engine::Routine _downLoadText(std::string url, std::string localPath, TextDone completeFunc) {
  return Download(std::move(url), [localPath, completeFunc](const engine::LoadRequest* request) {
    if (!request) {
      if (completeFunc) completeFunc(false, std::string());
      return;
    }
    std::string text = request->text();
    WriteLocal(localPath, text);
    if (completeFunc) completeFunc(true, text);
  });
}

engine::Routine _downLoadBytes(std::string url, std::string localPath, BytesDone completeFunc) {
  return Download(std::move(url), [localPath, completeFunc](const engine::LoadRequest* request) {
    if (!request) {
      if (completeFunc) completeFunc(false, nullptr);
      return;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(request->bytes());
    WriteLocal(localPath, AsText(*bytes));
    if (completeFunc) completeFunc(true, bytes);
  });
}

engine::Routine _downLoadTexture2D(std::string url, std::string localPath, TextureDone completeFunc) {
  return Download(url, [url, localPath, completeFunc](const engine::LoadRequest* request) {
    std::string error;
    auto texture = request ? engine::Texture2D::Decode(request->bytes(), error) : nullptr;
    if (!texture) {
      // No response, or one that is not an image: there is no texture to hand over.
      if (completeFunc) completeFunc(false, nullptr);
      if (request) engine::Log::Warning(url + ": " + error);
      return;
    }
    texture->name = url;
    // The file holds the bytes as they came, so it decodes to the same texture.
    WriteLocal(localPath, AsText(request->bytes()));
    if (completeFunc) completeFunc(true, texture);
  });
}

void DownLoadText(const std::string& url, const std::string& localPath, engine::CallablePtr func) {
  engine::Component* runner = AppFacade::Instance().RoutineRunner();
  if (!runner) return;
  runner->StartRoutine(_downLoadText(url, localPath, [func](bool ok, const std::string& text) {
    if (func && func->IsAlive()) func->Call(std::vector<engine::Variant>{ok, text});
  }));
}

void DownLoadTexture2D(const std::string& url, const std::string& localPath, engine::CallablePtr func) {
  engine::Component* runner = AppFacade::Instance().RoutineRunner();
  if (!runner) return;
  runner->StartRoutine(
      _downLoadTexture2D(url, localPath, [func](bool ok, std::shared_ptr<engine::Texture2D> texture) {
        if (func && func->IsAlive()) func->Call(std::vector<engine::Variant>{ok, texture ? engine::Variant(engine::MakeHandle(texture)) : engine::Variant()});
      }));
}

engine::Routine CoroutineWait(float time, std::function<void()> complate) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](float time, std::function<void()> complate) -> engine::Routine {
    co_await engine::WaitRealtime(time);
    if (complate) complate();
  };
  return routine(time, std::move(complate));
}

}  // namespace Holmfast::Util

/*
 * Checks downloads and form posts of the HTTP client, directly and through the Loader, against a
 * test server inside the same process. Downloads finish at a frame boundary, so tests step frames
 * until a request is done; posts call back on the HTTP thread, and a locked log collects their
 * results. A gate holds the server's slow handlers, which lets a test look at, abort or shut down
 * a transfer while it is surely half finished. The gate must be opened before the server is torn
 * down.
 */
#include "engine/io/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "HttpTestServer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/io/Loader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;
using testing_support::EngineFixture;
using testing_support::Gate;
using testing_support::TempDir;
using testing_support::TestHttpServer;

namespace {

// The body of /slow: its first half is sent at once, the rest when the gate opens.
const std::string kSlowBody = [] {
  std::string s(64 * 1024, '\0');
  // The letters repeat every 26 bytes and the second half starts at 'i' (32768 % 26 = 8), so a
  // body with its halves swapped or one of them sent twice would not compare equal.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}();
// Exactly half of kSlowBody, which the progress of 0.5 relies on; change both sizes together.
constexpr std::size_t kSlowHalf = 32 * 1024;

// Collects post results from the HTTP thread; shared with the callbacks, so
// a late one after a failed wait finds it still there.
struct PostLog : std::enable_shared_from_this<PostLog> {
  // Guards both vectors, which the HTTP thread fills while the test thread reads them.
  std::mutex mutex;
  std::vector<HttpResult> results;
  std::vector<std::thread::id> threads;

  // The callback owns a share of the log. The log must therefore be made with make_shared: on one
  // that no shared_ptr owns, shared_from_this throws.
  HttpClient::PostCallback Callback() {
    return [self = shared_from_this()](HttpResult r) {
      std::lock_guard lock(self->mutex);
      self->results.push_back(std::move(r));
      self->threads.push_back(std::this_thread::get_id());
    };
  }
  std::size_t size() {
    std::lock_guard lock(mutex);
    return results.size();
  }
};

// Waits frame by frame for requests to end.
class HttpFixture : public EngineFixture {
 protected:
  // Steps frames instead of blocking, because a request is only marked done at a frame boundary.
  // The request is handed back so that calls can be chained.
  std::shared_ptr<LoadRequest> AwaitDone(std::shared_ptr<LoadRequest> request) {
    FramesUntil([&] { return request->isDone(); });
    return request;
  }
  HttpResult AwaitPost(const std::string& url, const std::string& body = "a=1") {
    auto posts = std::make_shared<PostLog>();
    HttpClient::Shared().PostForm(url, body, posts->Callback());
    FramesUntil([&] { return posts->size() == 1; });
    std::lock_guard lock(posts->mutex);
    // If the wait gave up there is no result to index; the empty one lets the caller's checks fail
    // instead of reading out of range.
    return posts->results.empty() ? HttpResult{} : posts->results[0];
  }
};

class HttpClientTest : public HttpFixture {
 protected:
  HttpClientTest() {
    auto& r = server.routes();
    r.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    r.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    r.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // The server calls the provider again with the offset reached so far. The first call, at 0,
      // sends 32 KiB and returns; the second, at 32768, waits at the gate and then sends the rest.
      // The full size is announced up front.
      res.set_content_provider(kSlowBody.size(), "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write(kSlowBody.data(), kSlowHalf);
                                 gate.Wait();
                                 return sink.write(kSlowBody.data() + offset, kSlowBody.size() - offset);
                               });
    });
    r.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Joins content type and body with "|", so that one comparison on the client side covers
      // both.
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    r.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("stack trace", "text/plain");
    });
    r.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such form", "text/plain");
    });
    r.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before waiting, so a test can tell that the post has reached the server.
      ++held;
      gate.Wait();
      res.set_content("late", "text/plain");
    });
    // Started last, once every route is in place, so no route is added while requests are being
    // served.
    server.Start();
  }
  // Handlers still waiting must end before the server can stop.
  ~HttpClientTest() override { gate.Open(); }

  // The gate and the counter are declared before the server because members are destroyed in
  // reverse order: the server goes first, while handlers can still use both.
  Gate gate;
  std::atomic<int> held{0};
  TestHttpServer server;
};

TEST_F(HttpClientTest, GetKeepsStatusAndBodyOfEveryResponse) {
  struct Case {
    std::string path;
    long status;
    std::string body;
  } cases[] = {
      {"/hello", 200, "hello"},
      {"/missing", 404, "no such page"},  // an error page is a response, not a failure
      {"/moved", 200, "hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = AwaitDone(Loader::Load(server.Url(c.path)));
    EXPECT_EQ(request->error(), "");
    // For /moved this is the status of the page the redirect leads to, not of the redirect itself.
    EXPECT_EQ(request->responseCode(), c.status);
    EXPECT_EQ(request->text(), c.body);
  }
}

// libcurl and the two dozen libraries behind it are not loaded at start.
TEST_F(HttpClientTest, LibcurlIsOpenedByTheFirstRequestOnly) {
  // Looks for the library among the files mapped into this process. The first check thus needs a
  // process in which nothing has loaded libcurl before.
  auto curlMapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("libcurl") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(curlMapped()) << "libcurl is linked again";
  auto request = AwaitDone(Loader::Load(server.Url("/hello")));
  EXPECT_EQ(request->text(), "hello");
  EXPECT_TRUE(curlMapped());
}

TEST_F(HttpClientTest, RoutineAwaitsAWebLoadWithTheSchemeInCapitals) {
  // Does nothing itself; a routine just needs a component to run on.
  struct Host : Component {};
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  std::string seen;
  // The scheme in capitals is still a web URL.
  std::string url = "HTTP" + server.Url("/hello").substr(4);
  // The lambda captures nothing, because the temporary closure is gone after this statement while
  // the routine is still suspended. Parameters live in the coroutine's frame: url is a copy, and
  // out refers to seen, which outlives the wait below.
  host->StartRoutine([](std::string url, std::string& out) -> Routine {
    auto request = Loader::Load(url);
    co_await request;
    out = std::to_string(request->responseCode()) + " " + request->text();
  }(url, seen));
  FramesUntil([&] { return engine->routineCount() == 0; });
  EXPECT_EQ(seen, "200 hello");
}

TEST_F(HttpClientTest, FailuresWithoutResponseReportAnError) {
  struct Case {
    std::string name;
    // The .invalid domain is reserved and never resolves, so the first case fails at name lookup
    // and the second only when connecting.
    std::string url;
  } cases[] = {
      {"unresolvable host", "http://holmfast-test.invalid/x"},
      {"refused connection", "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto get = AwaitDone(HttpClient::Shared().Get(c.url));
    EXPECT_NE(get->error(), "");
    // "aborted" is kept for requests ended by Abort or Shutdown, so a network failure must read
    // differently.
    EXPECT_NE(get->error(), "aborted");
    EXPECT_EQ(get->responseCode(), 0);
    EXPECT_TRUE(get->bytes().empty());

    // A post reports the same failure through its result: not ok, status 0 and an error text.
    HttpResult post = AwaitPost(c.url);
    EXPECT_FALSE(post.ok);
    EXPECT_EQ(post.status, 0);
    EXPECT_NE(post.error, "");
  }
}

TEST_F(HttpClientTest, ProgressCountsBytesAgainstTheAnnouncedTotal) {
  auto request = HttpClient::Shared().Get(server.Url("/slow"));
  // An exact comparison is fine here: the server holds the second half back until the gate opens,
  // so the count stays at 32768.
  FramesUntil([&] { return request->downloadedBytes() == kSlowHalf; });
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->totalBytes(), static_cast<std::int64_t>(kSlowBody.size()));
  EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);

  gate.Open();
  AwaitDone(request);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->downloadedBytes(), kSlowBody.size());
  EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_EQ(request->text(), kSlowBody);
}

TEST_F(HttpClientTest, StreamsTheBodyToAFileAndRemovesItOnFailure) {
  TempDir dir;
  auto ok = AwaitDone(HttpClient::Shared().Get(server.Url("/hello"), dir / "hello.part"));
  EXPECT_EQ(ok->error(), "");
  EXPECT_EQ(dir.Read("hello.part"), "hello");
  // A body streamed to a file is not kept in memory as well.
  EXPECT_TRUE(ok->bytes().empty());

  // Missing folders are not created; the request fails and its error names the path.
  auto unwritable = AwaitDone(HttpClient::Shared().Get(server.Url("/hello"), dir / "no/such/dir/hello.part"));
  EXPECT_NE(unwritable->error().find("no/such/dir/hello.part"), std::string::npos) << unwritable->error();

  // Aborted halfway: what was written so far goes.
  auto aborted = HttpClient::Shared().Get(server.Url("/slow"), dir / "slow.part");
  // Waiting for the first half makes sure there is a partial file to remove.
  FramesUntil([&] { return aborted->downloadedBytes() == kSlowHalf; });
  EXPECT_TRUE(std::filesystem::exists(dir / "slow.part"));
  aborted->Abort();
  AwaitDone(aborted);
  EXPECT_EQ(aborted->error(), "aborted");
  EXPECT_FALSE(std::filesystem::exists(dir / "slow.part"));
}

TEST_F(HttpClientTest, AbortInFlightEndsTheRequestAsFailed) {
  auto request = HttpClient::Shared().Get(server.Url("/slow"));
  FramesUntil([&] { return request->downloadedBytes() == kSlowHalf; });
  request->Abort();
  EXPECT_FALSE(request->isDone());  // finished at a frame boundary, like every request
  AwaitDone(request);
  EXPECT_EQ(request->error(), "aborted");
  // The status reads 0 although the response had begun and half its body had arrived; those bytes
  // are dropped too.
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_TRUE(request->bytes().empty());

  // The client goes on serving.
  EXPECT_EQ(AwaitDone(Loader::Load(server.Url("/hello")))->text(), "hello");
}

TEST_F(HttpClientTest, SixPostsEachCallBackOnceOnTheHttpThread) {
  auto posts = std::make_shared<PostLog>();
  // The text holds bytes outside ASCII, which must reach the server unchanged, as /echo returns
  // the raw body.
  for (int i = 0; i < 6; ++i)
    HttpClient::Shared().PostForm(server.Url("/echo"), "n=" + std::to_string(i) + "&text=\xE4\xB8\xAD\xE6\x96\x87",
                                  posts->Callback());
  FramesUntil([&] { return posts->size() == 6; });
  // Extra frames give a wrong second callback time to show up before the results are counted.
  Frames(3);

  std::lock_guard lock(posts->mutex);
  ASSERT_EQ(posts->results.size(), 6u);
  // Counted by body, since the six posts may finish in any order.
  std::map<std::string, int> calls;
  for (const auto& r : posts->results) {
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    ++calls[r.body];
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(calls["application/x-www-form-urlencoded|n=" + std::to_string(i) + "&text=\xE4\xB8\xAD\xE6\x96\x87"], 1)
        << i;
  // Callbacks run off the test's own thread, so whatever they touch needs a lock.
  for (auto id : posts->threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(HttpClientTest, PostOfAnErrorStatusIsAnErrorWithTheBodyKept) {
  struct Case {
    std::string path;
    long status;
    std::string error, body;
  } cases[] = {
      {"/fail", 500, "The remote server returned an error: (500) Internal Server Error.", "stack trace"},
      {"/missing", 404, "The remote server returned an error: (404) Not Found.", "no such form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResult r = AwaitPost(server.Url(c.path));
    // Unlike a Get, where a 404 page leaves the error empty, a post with an error status fails,
    // yet its status and body stay readable.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.body, c.body);
  }
}

TEST_F(HttpClientTest, ShutdownAbortsWhatIsOutstanding) {
  // A client of its own, because shutting down is final and the other tests go on using the shared
  // one.
  auto client = std::make_unique<HttpClient>();
  auto get = client->Get(server.Url("/slow"));
  auto posts = std::make_shared<PostLog>();
  client->PostForm(server.Url("/hold"), "a=1", posts->Callback());
  // Waits until both are truly in flight: the download is half done and the post sits in its
  // handler.
  FramesUntil([&] { return get->downloadedBytes() == kSlowHalf && held == 1; });

  // The gate is still closed, so the server answers neither request; Shutdown has to end both by
  // itself.
  client->Shutdown();
  ASSERT_EQ(posts->size(), 1u);  // before Shutdown returns
  EXPECT_FALSE(posts->results[0].ok);
  EXPECT_EQ(posts->results[0].error, "aborted");
  // The post has already called back, but the download still needs a frame to be marked done.
  AwaitDone(get);
  EXPECT_EQ(get->error(), "aborted");

  // Nothing starts any more; requests fail at once.
  auto late = AwaitDone(client->Get(server.Url("/hello")));
  EXPECT_EQ(late->error(), "aborted");
  client->PostForm(server.Url("/echo"), "a=1", posts->Callback());
  // No frame runs in between: after Shutdown, PostForm calls back before it returns.
  ASSERT_EQ(posts->size(), 2u);
  EXPECT_EQ(posts->results[1].error, "aborted");
  client.reset();
}

// A separate fixture, so that the plain HTTP server and its routes are not set up for this test.
class HttpsClientTest : public HttpFixture {};

TEST_F(HttpsClientTest, RefusesASelfSignedServer) {
  TempDir dir;
  testing_support::WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
  std::atomic<int> served{0};
  // Declared after served, which its handlers hold by reference, so the server is destroyed first.
  TestHttpServer server(dir / "cert.pem", dir / "key.pem");
  server.routes().Get("/hello", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content("hello", "text/plain");
  });
  server.routes().Post("/echo", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content("posted", "text/plain");
  });
  server.Start();

  auto get = AwaitDone(HttpClient::Shared().Get(server.Url("/hello")));
  // The error must mention the certificate; merely failing to connect would not prove that it was
  // checked.
  EXPECT_NE(get->error().find("certificate"), std::string::npos) << get->error();
  EXPECT_EQ(get->responseCode(), 0);

  HttpResult post = AwaitPost(server.Url("/echo"));
  EXPECT_FALSE(post.ok);
  EXPECT_NE(post.error.find("certificate"), std::string::npos) << post.error;
  // No handler ran, so the client gave up before either request, including the post's form data,
  // was served.
  EXPECT_EQ(served, 0);
}

}  // namespace

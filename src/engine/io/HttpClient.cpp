/*
 * Runs HTTP GETs and form POSTs on one worker thread that drives a libcurl multi handle. Get and
 * PostForm wrap each request in a Transfer and submit it; the worker takes it from incoming_ to
 * active_, collects the response through the curl callbacks and ends it in Finish or Fail. A GET's
 * result is posted to the main thread's queue, while a POST's callback is called directly,
 * normally on the worker. A Transfer has one owner at a time, and only the incoming list and the
 * stop flag are shared under the mutex.
 */
#include "engine/io/HttpClient.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/io/CurlLibrary.h"

namespace engine {
namespace {

// Only called where a transfer or the multi handle exists, so the library is open.
const CurlLibrary& Curl() { return *CurlLibrary::Get(); }

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kMaxRedirects = 10;
// The longest the loop sleeps with nothing to do; new work, aborts and Stop end the sleep early
// through Wake.
constexpr int kIdlePollMs = 1000;
constexpr const char* kAborted = "aborted";

// Empty for a status not listed, which StatusError takes as no phrase.
const char* ReasonPhrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request-URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "";
  }
}

// 404 with no reason gives "The remote server returned an error: (404) Not Found."; an unlisted
// 418 with none ends in "(418).".
std::string StatusError(long status, const std::string& reason) {
  std::string text = "The remote server returned an error: (" + std::to_string(status) + ")";
  // HTTP/2 carries no reason phrase; the standard one stands in.
  std::string phrase = reason.empty() ? ReasonPhrase(status) : reason;
  if (!phrase.empty()) text += " " + phrase;
  return text + ".";
}

// The length is checked first because std::equal reads as many characters of `text` as `prefix`
// has.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

namespace detail {

class HttpWorker;

// The request handed out by Get; the worker fills in its progress.
class WebRequest final : public LoadRequest {
 public:
  // Both links are weak, so a request that a caller keeps holds neither the queue nor the worker
  // alive.
  WebRequest(std::string url, std::string filePath, std::weak_ptr<MainThreadQueue> mainThread,
             std::weak_ptr<HttpWorker> worker)
      : LoadRequest(std::move(url), std::move(filePath)),
        mainThread_(std::move(mainThread)),
        worker_(std::move(worker)) {}

  void Progress(std::uint64_t received, std::int64_t total) { SetProgress(received, total); }

  // Any thread: hands the result to the main thread.
  static void Deliver(const std::shared_ptr<WebRequest>& request, std::vector<std::uint8_t> bytes, std::string error,
                      long status, bool wroteFile) {
    // With the queue gone there is no main thread to tell: the result is dropped and Complete is
    // not called.
    auto queue = request->mainThread_.lock();
    if (!queue) return;
    queue->Post([request, bytes = std::move(bytes), error = std::move(error), status, wroteFile]() mutable {
      // Aborted after the worker had finished: the file is no result either.
      if (request->abortRequested() && wroteFile) std::remove(request->filePath().c_str());
      request->Complete(std::move(bytes), std::move(error), status);
    });
  }

 private:
  void OnAbort() override;

  std::weak_ptr<MainThreadQueue> mainThread_;
  std::weak_ptr<HttpWorker> worker_;
};

// One transfer, owned by the worker thread from submission to its end.
struct Transfer {
  // The url and postBody live here because curl works from this object for the whole transfer.
  std::string url;
  // Set for a GET and null for a POST; that alone tells the two apart from here on.
  std::shared_ptr<WebRequest> request;  // a GET
  HttpClient::PostCallback done;        // a POST
  std::string postBody;

  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  // curl writes into this buffer, so the Transfer must not move while `easy` exists; it is held by
  // unique_ptr throughout.
  char errorText[CURL_ERROR_SIZE] = {};

  // The response in progress; a new status line (redirect, 100 Continue)
  // starts it over.
  std::string reason;
  std::vector<std::uint8_t> body;
  std::uint64_t received = 0;
  // -1 while the length is unknown, as in a response without Content-Length.
  std::int64_t total = -1;
  std::FILE* file = nullptr;
  bool wroteFile = false;
  std::string writeError;

  // The easy handle goes before the header list, which curl may use until then. It must already be
  // out of the multi handle.
  ~Transfer() {
    if (file) std::fclose(file);
    if (easy) Curl().easy_cleanup(easy);
    if (headers) Curl().slist_free_all(headers);
  }

  bool toFile() const { return request && !request->filePath().empty(); }

  // Drops what an earlier response left, so that the body of a redirect does not end up in front
  // of the final one.
  void Reset() {
    body.clear();
    received = 0;
    total = -1;
    if (file) {
      // Flushed before the cut; bytes still in stdio's buffer would otherwise be written after it.
      std::fflush(file);
      if (::ftruncate(::fileno(file), 0) != 0 || std::fseek(file, 0, SEEK_SET) != 0)
        writeError = request->filePath() + ": " + std::strerror(errno);
    }
    Report();
  }

  // Called only once there is a body to write or the transfer has succeeded, so a failed
  // connection leaves a file already at that path as it was.
  bool OpenFile() {
    if (file) return true;
    file = std::fopen(request->filePath().c_str(), "wb");
    if (!file) {
      writeError = request->filePath() + ": " + std::strerror(errno);
      return false;
    }
    // From here the path holds our data, and DiscardFile may remove it.
    wroteFile = true;
    return true;
  }

  // Drops the partial file of a failed GET.
  void DiscardFile() {
    if (file) std::fclose(file);
    file = nullptr;
    // Without wroteFile the file at this path was never opened by this transfer, so it stays.
    if (wroteFile) std::remove(request->filePath().c_str());
    wroteFile = false;
  }

  void Report() {
    if (request) request->Progress(received, total);
  }
};

class HttpWorker : public std::enable_shared_from_this<HttpWorker> {
 public:
  // Sets stopping_ without the lock, as no other thread knows the worker yet.
  HttpWorker() {
    multi_ = CurlLibrary::Get() ? Curl().multi_init() : nullptr;
    // Without a multi handle nothing can run: every request fails as aborted.
    if (!multi_) stopping_ = true;
  }

  // The thread must be out of the loop before the multi handle it uses is cleaned up.
  ~HttpWorker() {
    Stop();
    if (multi_) Curl().multi_cleanup(multi_);
  }

  // Not part of the constructor, because shared_from_this works only once a shared_ptr owns the
  // worker.
  void StartThread() {
    if (!multi_) return;
    // The thread keeps the worker alive, in case it is stopped from one of its own callbacks.
    thread_ = std::thread([self = shared_from_this()] { self->Run(); });
  }

  // Once stopped, hands the transfer back for the caller to fail.
  std::unique_ptr<Transfer> Submit(std::unique_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      // Checked under the lock that Run holds when it takes the list and the flag together. A
      // transfer accepted here is therefore seen by the loop, to be begun or failed, and cannot be
      // stranded by a Stop.
      if (stopping_) return transfer;
      incoming_.push_back(std::move(transfer));
    }
    Wake();
    return nullptr;
  }

  void Wake() {
    // curl_multi_wakeup may be called from any thread, unlike the other multi calls, which stay on
    // the worker while it runs. A wakeup sent before the poll begins makes that poll return at
    // once.
    if (multi_) Curl().multi_wakeup(multi_);
  }

  // May be called again, as the destructor does after Shutdown: the thread is then no longer
  // joinable and nothing is left to do.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    Wake();
    if (thread_.joinable()) {
      // Stopped from one of its own callbacks: the loop ends on its own.
      if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
      else
        thread_.join();
    }
  }

  // Ends a transfer without a response, so the status is 0. A GET's failure goes through the main
  // thread's queue; a POST's callback runs on the calling thread.
  static void Fail(Transfer& t, const std::string& error) {
    if (t.request) {
      t.DiscardFile();
      WebRequest::Deliver(t.request, {}, error, 0, false);
    } else if (t.done) {
      HttpResult result;
      result.error = error;
      RunGuarded([&] { t.done(std::move(result)); });
    }
  }

 private:
  void Run() {
    // A peer that closes early must not end the process with SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    // Each round takes new work, drops aborted transfers, lets curl move data, finishes what is
    // done, then sleeps. Aborts are looked at after Begin, so a request aborted while still queued
    // ends in the same round.
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> added;
      bool stopping;
      {
        std::lock_guard lock(mutex_);
        added.swap(incoming_);
        stopping = stopping_;
      }
      if (stopping) {
        for (auto& t : added) Fail(*t, kAborted);
        auto running = std::move(active_);
        for (auto& t : running) {
          // Taken out of the multi handle here, because the Transfer's destructor cleans up the
          // easy handle when `running` goes.
          Curl().multi_remove_handle(multi_, t->easy);
          Fail(*t, kAborted);
        }
        return;
      }
      for (auto& t : added) Begin(std::move(t));
      // `i` advances only past a transfer that stays: Take erases the entry and the next one
      // slides into its place.
      for (std::size_t i = 0; i < active_.size();) {
        if (active_[i]->request && active_[i]->request->abortRequested()) {
          auto t = Take(active_[i]->easy);
          Fail(*t, kAborted);
        } else {
          ++i;
        }
      }

      int running = 0;
      // Does what can be done without blocking; the callbacks OnHeader and OnBody run inside this
      // call.
      Curl().multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* message = Curl().multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied first, since the message is no longer valid once Take removes the handle from the
        // multi handle.
        CURLcode code = message->data.result;
        if (auto t = Take(message->easy_handle)) Finish(*t, code);
      }
      // Returns on socket activity, a wakeup or after the idle time, whichever comes first.
      Curl().multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
    }
  }

  // Owns the transfer until it is in active_; on either early return it is failed and then freed.
  void Begin(std::unique_ptr<Transfer> t) {
    t->easy = Curl().easy_init();
    if (!t->easy) return Fail(*t, "cannot create an HTTP transfer");
    CURL* e = t->easy;
    Curl().easy_setopt(e, CURLOPT_URL, t->url.c_str());
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    // Keeps curl from using signals for its timeouts, which would be process-wide in a program
    // with threads.
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // An abort must not wait for a host name lookup to end.
    Curl().easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list; one leading to another scheme, such as ftp, fails the
    // transfer.
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // The two checks go together: the first asks for a certificate from a known authority, the
    // second that it names the host in the URL.
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpWorker::OnHeader);
    // The callbacks get the bare pointer. It stays valid when active_ grows or shrinks, as the
    // vector moves only the unique_ptrs.
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpWorker::OnBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (!t->request) {
      t->headers = Curl().slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
      // No wait for "100 Continue" before a large body.
      t->headers = Curl().slist_append(t->headers, "Expect:");
      Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
      Curl().easy_setopt(e, CURLOPT_POST, 1L);
      // curl does not copy this data, so postBody must stay unchanged until the transfer ends.
      Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.data());
      // The explicit size lets the body hold NUL bytes, where curl would otherwise measure it with
      // strlen.
      Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    }
    if (Curl().multi_add_handle(multi_, e) != CURLM_OK) return Fail(*t, "cannot start an HTTP transfer");
    active_.push_back(std::move(t));
  }

  // Gives ownership back to the caller and detaches the handle from the multi handle, so the
  // Transfer can be freed. Null when no active transfer has this handle.
  std::unique_ptr<Transfer> Take(CURL* easy) {
    auto it = std::find_if(active_.begin(), active_.end(), [easy](auto& t) { return t->easy == easy; });
    if (it == active_.end()) return nullptr;
    auto t = std::move(*it);
    active_.erase(it);
    Curl().multi_remove_handle(multi_, easy);
    return t;
  }

  static void Finish(Transfer& t, CURLcode code) {
    long status = 0;
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    // Our own write error comes first: curl would only say that writing failed, not which file or
    // why.
    if (!t.writeError.empty())
      error = t.writeError;
    else if (code != CURLE_OK)
      error = t.errorText[0] ? t.errorText : Curl().easy_strerror(code);

    if (t.request) {
      // The file is closed here, not in the destructor, because fclose writes the last buffered
      // bytes and a full disk may show only then.
      if (error.empty() && t.toFile()) {
        // An empty body is still a file.
        if (!t.OpenFile() || std::fclose(std::exchange(t.file, nullptr)) != 0) {
          error = t.writeError.empty() ? t.request->filePath() + ": " + std::strerror(errno) : t.writeError;
        }
      }
      if (!error.empty()) {
        t.DiscardFile();
        // The status goes along with the error and may be a 200, if the connection broke in the
        // middle of the body.
        WebRequest::Deliver(t.request, {}, std::move(error), status, false);
        return;
      }
      // With no length announced, what arrived is the total: 4096 bytes received turn -1 into
      // 4096, so the last report shows received equal to total.
      if (t.total < 0) t.total = static_cast<std::int64_t>(t.received);
      t.Report();
      // A GET answered with 404 also comes this way, with its body, its status and no error text;
      // only the POST branch below turns such a status into an error.
      WebRequest::Deliver(t.request, std::move(t.body), {}, status, t.wroteFile);
      return;
    }

    HttpResult result;
    result.status = status;
    if (!error.empty()) {
      result.error = std::move(error);
    } else {
      result.body.assign(t.body.begin(), t.body.end());
      // 400 and above fail; the body is kept in the result all the same.
      result.ok = status < 400;
      if (!result.ok) result.error = StatusError(status, t.reason);
    }
    if (t.done) RunGuarded([&] { t.done(std::move(result)); });
  }

  // curl calls this once per header line, line end included. A return other than `n` would end the
  // transfer.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      // "HTTP/1.1 404 Not Found\r\n"
      t.reason.clear();
      // In the example `code` is 8 and `phrase` is 12, so the reason starts at 13. "HTTP/2 200"
      // followed by a blank leaves nothing after trimming, and StatusError falls back to its
      // table.
      auto code = line.find(' ');
      auto phrase = code == std::string_view::npos ? code : line.find(' ', code + 1);
      if (phrase != std::string_view::npos) {
        std::string_view rest = line.substr(phrase + 1);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' '))
          rest.remove_suffix(1);
        t.reason = rest;
      }
      t.Reset();
    } else if (line == "\r\n" || line == "\n") {
      // The blank line ends the headers, so the length is known by now if the server sent one;
      // otherwise curl gives -1 and `total` stays as Reset left it.
      curl_off_t length = -1;
      if (Curl().easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        t.total = static_cast<std::int64_t>(length);
      t.Report();
    }
    return n;
  }

  // Called with each piece of the body as it arrives. Returning less than `n` makes curl end the
  // transfer, and Finish then reports writeError.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t.toFile()) {
      if (!t.OpenFile()) return 0;  // curl ends the transfer with a write error
      if (std::fwrite(data, 1, n, t.file) != n) {
        t.writeError = t.request->filePath() + ": " + std::strerror(errno);
        return 0;
      }
    } else {
      t.body.insert(t.body.end(), data, data + n);
    }
    t.received += n;
    t.Report();
    return n;
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  // Guarded by mutex_, as is incoming_. It is never set back, so a stopped worker takes no more
  // work.
  bool stopping_ = false;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  std::vector<std::unique_ptr<Transfer>> active_;  // worker thread only
};

void WebRequest::OnAbort() {
  // Only wakes the loop, which finds the request by abortRequested() and fails it on its own
  // thread.
  if (auto worker = worker_.lock()) worker->Wake();
}

}  // namespace detail

HttpClient::HttpClient() : worker_(std::make_shared<detail::HttpWorker>()) { worker_->StartThread(); }

HttpClient::~HttpClient() { Shutdown(); }

HttpClient& HttpClient::Shared() {
  static HttpClient client;
  return client;
}

bool HttpClient::IsWebUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

std::shared_ptr<LoadRequest> HttpClient::Get(std::string url, std::string filePath) {
  // The url is copied here because the transfer takes the original below. The result goes to the
  // queue of the engine current at this call.
  auto request = std::make_shared<detail::WebRequest>(url, std::move(filePath), Engine::Current().mainThreadQueue(),
                                                      worker_);
  auto transfer = std::make_unique<detail::Transfer>();
  transfer->url = std::move(url);
  transfer->request = request;
  // Fail only posts the error to the queue, so even a refused request is returned to the caller as
  // usual.
  if (auto refused = worker_->Submit(std::move(transfer))) detail::HttpWorker::Fail(*refused, kAborted);
  return request;
}

void HttpClient::PostForm(std::string url, std::string body, PostCallback done) {
  auto transfer = std::make_unique<detail::Transfer>();
  transfer->url = std::move(url);
  transfer->postBody = std::move(body);
  transfer->done = std::move(done);
  // After a Shutdown, `done` runs here on the caller's thread, before PostForm returns.
  if (auto refused = worker_->Submit(std::move(transfer))) detail::HttpWorker::Fail(*refused, kAborted);
}

// Fails what is queued or running as aborted and waits for the worker, unless called from one of
// its callbacks.
void HttpClient::Shutdown() { worker_->Stop(); }

}  // namespace engine

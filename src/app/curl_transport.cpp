// SPDX-License-Identifier: MIT
#include "app/online_transport.h"

#ifdef __EMSCRIPTEN__

namespace contrail::app {
// Carries HTTP requests on one worker thread so the game loop need not wait for the network; under
// Emscripten the factory returns null instead. Send queues a request and wakes the worker, Run
// takes the oldest, Perform makes it a blocking libcurl transfer, and the answer waits in a second
// queue until Poll collects it. One mutex guards both queues, the outstanding count and stopping_,
// and it is not held during a transfer. A failed transfer is an answer too, with status 0 and a
// reason, so callers match answers to requests by id.
std::unique_ptr<OnlineTransport> MakeCurlTransport(std::string, TransportLimits) { return nullptr; }
}  // namespace contrail::app

#else

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace contrail::app {

namespace {

// Shared by all transports in the process, so libcurl's global setup runs once, before the first
// worker creates its handle.
std::once_flag globalInit;

class CurlTransport final : public OnlineTransport {
 public:
  // Trailing slashes go because Perform joins base and path as they are: a base ending in "/api//"
  // becomes "/api", and the path brings its own slash.
  CurlTransport(std::string baseUrl, TransportLimits limits) : baseUrl_(std::move(baseUrl)), limits_(limits) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Started last, since the worker reads baseUrl_ and limits_ without the lock; they must not
    // change from here on.
    thread_ = std::thread([this] { Run(); });
  }

  // Requests still queued are dropped without an answer, and a running transfer is cut short
  // through Progress. The join must come before the members go, because the worker uses them until
  // it ends.
  ~CurlTransport() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    stopFlag_ = true;
    wake_.notify_all();
    thread_.join();
  }

  bool Send(OnlineRequest request) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The limit covers queued, running and uncollected requests together, so a caller that never
      // polls is refused in the end. On false the request has been neither queued nor counted.
      if (outstanding_ >= kMaxRequestsQueued) return false;
      ++outstanding_;
      requests_.push_back(std::move(request));
    }
    wake_.notify_all();
    return true;
  }

  bool Poll(OnlineAnswer& answer) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_.empty()) return false;
    answer = std::move(answers_.front());
    answers_.pop_front();
    // A request stops counting only here, when its answer is handed over, not when the transfer
    // ends.
    --outstanding_;
    return true;
  }

  size_t Outstanding() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return outstanding_;
  }

  // True means there is an answer to poll or nothing left to wait for; false means the time ran
  // out. A zero, negative or NaN time just checks the current state.
  bool WaitForAnswer(double seconds) override {
    std::unique_lock<std::mutex> lock(mutex_);
    return answered_.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                              [this] { return !answers_.empty() || outstanding_ == 0; });
  }

 private:
  // Lives on Perform's stack for one transfer. tooLarge records why Write stopped, which libcurl's
  // own write error would not tell.
  struct Transfer {
    CurlTransport* self;
    std::string* body;
    bool tooLarge = false;
  };

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // An answer of exactly the limit passes. With a limit of 1000 and 900 bytes held, a chunk of
    // 200 is refused whole.
    if (t->body->size() + n > t->self->limits_.maxAnswerBytes) {
      t->tooLarge = true;
      return 0;  // libcurl ends the transfer
    }
    t->body->append(data, n);
    return n;
  }

  // Gets one header line at a time, with no terminating zero, so every read is bounded by n. The
  // name is compared in lower case because header names ignore case.
  static size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* retryAfter = static_cast<int*>(user);
    const size_t n = size * count;
    static constexpr char kName[] = "retry-after:";
    constexpr size_t kLen = sizeof(kName) - 1;
    if (n > kLen) {
      bool match = true;
      for (size_t i = 0; i < kLen && match; ++i)
        match = static_cast<char>(std::tolower(static_cast<unsigned char>(data[i]))) == kName[i];
      if (match) {
        // Seconds only: an HTTP date is taken as no advice (the caller's own backoff holds).
        long v = 0;
        size_t i = kLen;
        while (i < n && data[i] == ' ') ++i;
        bool digits = false;
        // Stopping once v reaches a million keeps it within an int: "1234567890" is read as
        // 1234567, and the largest possible result is 9999999.
        for (; i < n && data[i] >= '0' && data[i] <= '9' && v < 1000000; ++i, digits = true)
          v = v * 10 + (data[i] - '0');
        if (digits) *retryAfter = static_cast<int>(v);
      }
    }
    // Any other count would make libcurl fail the transfer, so headers of no interest are accepted
    // as well.
    return n;
  }

  // A nonzero return makes libcurl abort the transfer. It reads the atomic flag, so it needs no
  // lock while the destructor runs.
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransport*>(user)->stopFlag_.load() ? 1 : 0;
  }

  void Run() {
    // The handle belongs to this thread alone. If it cannot be created, the loop still runs and
    // answers each request with a failure, so callers are not left waiting.
    CURL* curl = curl_easy_init();
    for (;;) {
      OnlineRequest request;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        // Stopping wins over requests still in the queue.
        if (stopping_) break;
        request = std::move(requests_.front());
        requests_.pop_front();
      }
      OnlineAnswer answer =
          curl ? Perform(curl, request) : OnlineAnswer{request.id, 0, {}, 0, "libcurl could not start"};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(std::move(answer));
      }
      answered_.notify_all();
    }
    if (curl) curl_easy_cleanup(curl);
  }

  OnlineAnswer Perform(CURL* curl, const OnlineRequest& request) {
    OnlineAnswer answer;
    answer.id = request.id;
    // Clears the options of the previous request, such as a custom method or a body, but keeps
    // open connections for reuse.
    curl_easy_reset(curl);
    const std::string url = baseUrl_ + request.path;
    Transfer transfer{this, &answer.body};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status is handed to the caller like any other.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalSeconds * 1000));
    // Refuses early when the server announces its size; Write catches answers that grow past the
    // limit unannounced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlTransport::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CurlTransport::Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.retryAfter);
    // Progress is called only with this set to 0; without it, shutdown would wait for the transfer
    // to finish or time out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlTransport::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "contrail/" CONTRAIL_VERSION);
    switch (request.method) {
      case OnlineRequest::Method::Get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
      case OnlineRequest::Method::Post:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        break;
      case OnlineRequest::Method::Put:
        // Only the method's name is changed; the body is sent through the same POSTFIELDS options
        // as a Post.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
      case OnlineRequest::Method::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    if (request.method == OnlineRequest::Method::Post || request.method == OnlineRequest::Method::Put) {
      // libcurl does not copy the body, so request has to outlive the perform call. The explicit
      // size lets it hold zero bytes.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_slist* headers = nullptr;
    const std::string type = std::string("Content-Type: ") + request.contentType;
    headers = curl_slist_append(headers, type.c_str());
    // An empty value removes the header, so libcurl does not pause for a "100 Continue" before
    // sending a larger body.
    headers = curl_slist_append(headers, "Expect:");
    std::string auth;
    if (!request.token.empty()) {
      auth = "Authorization: Bearer " + request.token;
      headers = curl_slist_append(headers, auth.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    // The list must last until the transfer ends and holds its own copies of the strings.
    curl_slist_free_all(headers);
    // The token's header leaves no copy behind in memory that outlives the call.
    std::fill(auth.begin(), auth.end(), '\0');
    if (code != CURLE_OK) {
      answer.status = 0;
      // Drops a partly received body, so a failed answer never looks like a short but complete
      // one.
      answer.body.clear();
      answer.failure = transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? "the answer is too large"
                                                                            : curl_easy_strerror(code);
      return answer;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // HTTP errors such as 404 arrive here too, with their body: status 0 is for transfers that
    // failed.
    answer.status = static_cast<int>(status);
    return answer;
  }

  std::string baseUrl_;
  TransportLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable answered_;
  std::deque<OnlineRequest> requests_;
  std::deque<OnlineAnswer> answers_;
  size_t outstanding_ = 0;
  // Two flags for one event: stopping_ changes under the mutex, so the waiting worker cannot miss
  // it, while stopFlag_ is for the callback that runs without the mutex.
  bool stopping_ = false;
  std::atomic<bool> stopFlag_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<OnlineTransport> MakeCurlTransport(std::string baseUrl, TransportLimits limits) {
  return std::make_unique<CurlTransport>(std::move(baseUrl), limits);
}

}  // namespace contrail::app

#endif

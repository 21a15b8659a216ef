// SPDX-License-Identifier: MIT
// The page's online calls: the browser's fetch, behind the game's own
// transport. A call's answer arrives between frames (the browser runs its
// callbacks only then) and waits, with its body read up to the bound, until
// the service takes it at a frame boundary. No redirect is followed, no
// cookie is sent, and only http and https addresses are called.
#include "web/fetch_transport.h"

#include <emscripten.h>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/online_transport.h"

namespace web {

namespace {

using contrail::app::OnlineAnswer;
using contrail::app::OnlineRequest;
using contrail::app::OnlineTransport;
using contrail::app::TransportLimits;

class FetchTransport;
/// The page has one game, so one transport at a time hears the browser.
FetchTransport* current = nullptr;

const char* MethodWord(OnlineRequest::Method m) {
  switch (m) {
    case OnlineRequest::Method::Post:
      return "POST";
    case OnlineRequest::Method::Put:
      return "PUT";
    case OnlineRequest::Method::Delete:
      return "DELETE";
    case OnlineRequest::Method::Get:
      break;
  }
  return "GET";
}

// Starts the call; the browser answers through contrail_fetch_done, with the
// body kept aside until contrail_fetch_take copies it into the game's memory.
// The token goes in the Authorization header alone and is never logged.
// clang-format off
EM_JS(void, contrail_fetch_send,
      (int id, const char* method, const char* url, const char* body, int bodyLength, const char* type,
       const char* token, int timeoutMs, int maxBytes),
      {
        const bodies = Module.contrailFetchBodies || (Module.contrailFetchBodies = new Map());
        const m = UTF8ToString(method);
        const headers = {};
        const bearer = UTF8ToString(token);
        if (bearer) headers['Authorization'] = 'Bearer ' + bearer;
        const init = {method : m, headers : headers, redirect : 'error', cache : 'no-store', credentials : 'omit'};
        if (m === 'POST' || m === 'PUT') {
          headers['Content-Type'] = UTF8ToString(type);
          init.body = HEAPU8.slice(body, body + bodyLength);
        }
        const abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
        if (abort) init.signal = abort.signal;
        let finished = false;
        const done = (status, bytes, retryAfter, failure) => {
          if (finished) return;
          finished = true;
          clearTimeout(timer);
          if (bytes) bodies.set(id, bytes);
          Module['_contrail_fetch_done'](id, status, bytes ? bytes.length : 0, retryAfter, failure);
        };
        const timer = setTimeout(() => {
          if (abort) abort.abort();
          done(0, null, 0, 1);
        }, timeoutMs);
        const read = async (response) => {
          const chunks = [];
          let total = 0;
          if (response.body && response.body.getReader) {
            const reader = response.body.getReader();
            for (;;) {
              const part = await reader.read();
              if (part.done) break;
              total += part.value.length;
              if (total > maxBytes) {
                if (abort) abort.abort();
                return null;
              }
              chunks.push(part.value);
            }
          } else {
            const all = new Uint8Array(await response.arrayBuffer());
            if (all.length > maxBytes) return null;
            chunks.push(all);
            total = all.length;
          }
          const out = new Uint8Array(total);
          let at = 0;
          for (const c of chunks) {
            out.set(c, at);
            at += c.length;
          }
          return out;
        };
        let target;
        try {
          target = new URL(UTF8ToString(url));
        } catch (e) {
          target = null;
        }
        if (!target || (target.protocol !== 'http:' && target.protocol !== 'https:')) {
          setTimeout(() => done(0, null, 0, 2), 0);
          return;
        }
        fetch(target.href, init)
            .then(async (response) => {
              const retry = parseInt(response.headers.get('Retry-After') || '0', 10);
              const bytes = await read(response);
              if (!bytes) {
                done(0, null, 0, 3);
                return;
              }
              done(response.status, bytes, retry > 0 ? retry : 0, 0);
            })
            .catch(() => done(0, null, 0, 2));
      });

EM_JS(void, contrail_fetch_take, (int id, char* into), {
  const bodies = Module.contrailFetchBodies;
  const bytes = bodies && bodies.get(id);
  if (!bytes) return;
  HEAPU8.set(bytes, into);
  bodies.delete(id);
});
// clang-format on

class FetchTransport final : public OnlineTransport {
 public:
  FetchTransport(std::string baseUrl, TransportLimits limits)
      : baseUrl_(std::move(baseUrl)), limits_(limits) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    current = this;
  }
  ~FetchTransport() override {
    // Answers still to come go nowhere.
    if (current == this) current = nullptr;
  }

  bool Send(OnlineRequest request) override {
    if (waiting_.size() + answers_.size() >= contrail::app::kMaxRequestsQueued) return false;
    const std::string url = baseUrl_ + request.path;
    waiting_.emplace(request.id, true);
    contrail_fetch_send(static_cast<int>(request.id), MethodWord(request.method), url.c_str(),
                        request.body.data(), static_cast<int>(request.body.size()), request.contentType,
                        request.token.c_str(), static_cast<int>(limits_.totalSeconds * 1000),
                        static_cast<int>(limits_.maxAnswerBytes));
    return true;
  }

  bool Poll(OnlineAnswer& answer) override {
    if (answers_.empty()) return false;
    answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
  }

  size_t Outstanding() const override { return waiting_.size() + answers_.size(); }

  // The page cannot wait: the browser answers only once the frame returns.
  bool WaitForAnswer(double) override { return !answers_.empty() || waiting_.empty(); }

  void Done(int id, int status, int length, int retryAfter, int failure) {
    if (waiting_.erase(static_cast<uint32_t>(id)) == 0) return;
    OnlineAnswer a;
    a.id = static_cast<uint32_t>(id);
    a.status = status;
    a.retryAfter = retryAfter;
    if (length > 0) {
      a.body.resize(static_cast<size_t>(length));
      contrail_fetch_take(id, a.body.data());
    }
    a.failure = failure == 1   ? "timed out"
                : failure == 2 ? "the server cannot be reached"
                : failure == 3 ? "the answer is larger than the game takes"
                               : "";
    answers_.push_back(std::move(a));
  }

 private:
  std::string baseUrl_;
  TransportLimits limits_;
  std::unordered_map<uint32_t, bool> waiting_;
  std::deque<OnlineAnswer> answers_;
};

std::unique_ptr<OnlineTransport> MakeFetchTransport(std::string baseUrl, TransportLimits limits) {
  return std::make_unique<FetchTransport>(std::move(baseUrl), limits);
}

}  // namespace

void UseFetchTransport() { contrail::app::UseTransport(&MakeFetchTransport); }

}  // namespace web

/// The browser's answer to a call (see contrail_fetch_send).
extern "C" EMSCRIPTEN_KEEPALIVE void contrail_fetch_done(int id, int status, int length, int retryAfter,
                                                         int failure) {
  if (web::current) web::current->Done(id, status, length, retryAfter, failure);
}

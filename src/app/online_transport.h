// SPDX-License-Identifier: MIT
#pragma once
/// The game's one way to call the online game services over HTTP. The game
/// hands requests over and takes answers back only between frames (the
/// online service does, at each frame boundary), so what the network does
/// enters a game at a frame boundary and nowhere else; the calls themselves
/// run elsewhere (a thread of its own on the desktop and headless, the
/// browser's fetch on the page) and no frame ever waits for one.
///
///   transport->Send({id, Method::Post, "/v1/players", "{}", kJson, token});
///   ...each frame:
///   while (transport->Poll(answer)) handle(answer);   // nothing waiting: no allocation
///
/// An answer's body is bounded (kMaxAnswerBytes): a longer one, a truncated
/// one, a refused connection or a timeout comes back as status 0 with the
/// reason in `failure`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace contrail::app {

inline constexpr const char* kJsonType = "application/json";
inline constexpr const char* kReplayType = "application/octet-stream";
/// The largest answer body taken (a board page is a few KiB).
inline constexpr size_t kMaxAnswerBytes = 256u << 10;
/// Requests waiting or running at once; Send refuses more.
inline constexpr size_t kMaxRequestsQueued = 16;

struct OnlineRequest {
  enum class Method { Get, Post, Put, Delete };
  uint32_t id = 0;
  Method method = Method::Get;
  /// Appended to the service's address ("/v1/tickets").
  std::string path;
  std::string body;
  const char* contentType = kJsonType;
  /// Sent as `Authorization: Bearer TOKEN` when not empty; never logged.
  std::string token;
};

struct OnlineAnswer {
  uint32_t id = 0;
  /// The HTTP status; 0 when no whole answer came (see failure).
  int status = 0;
  std::string body;
  /// Seconds of Retry-After (0: none given).
  int retryAfter = 0;
  /// Why no answer came (refused, timed out, too large, truncated).
  std::string failure;
};

class OnlineTransport {
 public:
  virtual ~OnlineTransport() = default;
  /// Queues a request; false (nothing sent) when kMaxRequestsQueued are
  /// already waiting.
  virtual bool Send(OnlineRequest request) = 0;
  /// Takes one finished answer; false when none is waiting.
  virtual bool Poll(OnlineAnswer& answer) = 0;
  /// Requests sent whose answers have not been taken by Poll yet.
  virtual size_t Outstanding() const = 0;
  /// Blocks for at most `seconds` of real time until an answer is waiting
  /// to be polled or nothing is outstanding (scripts' `online wait`, never a
  /// frame). True when an answer is waiting or nothing is outstanding.
  virtual bool WaitForAnswer(double seconds) = 0;
};

struct TransportLimits {
  double connectSeconds = 5;
  double totalSeconds = 15;
  size_t maxAnswerBytes = kMaxAnswerBytes;
};

/// The desktop's and headless runs' transport: libcurl on a thread of its
/// own, TLS verified, no redirect followed, http and https only. Null in a
/// build without it (the page has a fetch transport of its own).
std::unique_ptr<OnlineTransport> MakeCurlTransport(std::string baseUrl, TransportLimits limits = {});

/// A front end's own transport (the page's fetch).
using TransportMaker = std::unique_ptr<OnlineTransport> (*)(std::string baseUrl, TransportLimits limits);
/// Sessions made after this call use `maker` (null: libcurl's again).
void UseTransport(TransportMaker maker);
/// The transport a session uses: the front end's, else libcurl's (null when
/// there is neither).
std::unique_ptr<OnlineTransport> MakeTransport(std::string baseUrl, TransportLimits limits = {});

}  // namespace contrail::app

// SPDX-License-Identifier: MIT
#include "server/server.h"

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "server/api_error.h"
#include "server/board.h"
#include "server/migrations.h"
#include "server/verifier.h"
#include "server/verify_queue.h"

namespace contrail::server {

namespace {

/// The library's server with a listening queue of a real server's length:
/// the library asks for 5, and a burst of new connections past that waits
/// for the client's SYN to be sent again, a second or more.
class HttpServer : public httplib::Server {
 public:
  // Calls listen again on the socket the library has already bound, which replaces its queue
  // length. Start has to call this after binding and before the listener thread begins accepting.
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

// JsonBody checks this smaller limit itself, because the library's own limit is set to
// kReplayLimit and would let a JSON body of up to 64 KiB through.
constexpr size_t kJsonLimit = 4 * 1024;
constexpr size_t kReplayLimit = 64 * 1024;

/// What the request's thread is answering, for the log and the metrics.
thread_local std::string tRoute = "unknown";
// Set before routing and read by the logger. Both run on the thread that serves the request, so no
// lock is needed.
thread_local std::chrono::steady_clock::time_point tStarted;

// The status is set before dump(), which throws on text that is not UTF-8. Inside Answer that
// exception replaces the status with a 500.
void SendJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Gives refusals one shape: a stable code under "error" and a readable text under "message".
// Retry-After is sent only for a positive wait, so errors that a later try would not cure carry
// none.
void SendError(httplib::Response& res, const ApiError& e) {
  res.status = e.Status();
  res.set_content(nlohmann::json{{"error", e.Code()}, {"message", e.what()}}.dump(), "application/json");
  if (e.RetryAfter() > 0) res.set_header("Retry-After", std::to_string(e.RetryAfter()));
}

// Keeps the member in the answer as an explicit null when the time is not known, instead of
// leaving it out.
nlohmann::json TimeOrNull(const std::optional<std::int64_t>& ms) {
  return ms ? nlohmann::json(FormatTime(*ms)) : nlohmann::json(nullptr);
}

/// The body as the JSON object a call asks for (an empty body is {}).
nlohmann::json JsonBody(const httplib::Request& req) {
  // The size is checked before parsing, so an oversized body costs no parse. Exactly 4096 bytes
  // still passes.
  if (req.body.size() > kJsonLimit) throw ApiError(413, "too_large", "a JSON body is at most 4 KiB");
  if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return nlohmann::json::object();
  // With exceptions turned off, a syntax error comes back as a discarded value. Arrays, numbers
  // and strings parse well but are refused by the is_object test.
  nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    throw ApiError(400, "bad_request", "the body is not a JSON object in UTF-8");
  return body;
}

/// A whole number query parameter in [lo, hi], `fallback` when absent; values
/// over `hi` are taken as `hi` when `clamp`.
std::int64_t Number(const httplib::Request& req, const char* name, std::int64_t fallback, std::int64_t lo,
                    std::int64_t hi, bool clamp) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  // The upper bound is named only when going over it is an error; with `clamp` a larger value is
  // accepted and lowered.
  const std::string message = std::string(name) + " is a whole number from " + std::to_string(lo) +
                              (clamp ? "" : " to " + std::to_string(hi));
  // Only digits pass, so a sign, a space or a decimal point gives a 400. Twelve digits reach at
  // most 999999999999, which keeps stoll below from overflowing.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    throw ApiError(400, "bad_request", message);
  const std::int64_t v = std::stoll(text);
  if (v < lo) throw ApiError(400, "bad_request", message);
  // For limit, with hi 100 and clamping, 500 becomes 100. For offset, with hi 1000000000 and no
  // clamping, 1000000001 is a 400.
  if (v > hi) {
    if (!clamp) throw ApiError(400, "bad_request", message);
    return hi;
  }
  return v;
}

// A missing parameter means the all-time board, while one that ParsePeriod does not accept is a
// 400 and does not fall back to it.
Period PeriodParam(const httplib::Request& req) {
  Period p = Period::All;
  if (req.has_param("period") && !ParsePeriod(req.get_param_value("period"), p))
    throw ApiError(400, "bad_request", "period is day, week or all");
  return p;
}

nlohmann::json BoardJson(const BoardPage& page) {
  nlohmann::json entries = nlohmann::json::array();
  for (const BoardEntry& e : page.entries)
    entries.push_back({{"rank", e.rank},
                       {"player", e.player},
                       {"name", e.name},
                       {"score", e.score},
                       {"run", e.run},
                       {"verified", FormatTime(e.verified)}});
  // The all-time board has no starting moment, so "starts" is null there and page.starts is not
  // read.
  return {{"period", PeriodName(page.period)},
          {"starts",
           page.period == Period::All ? nlohmann::json(nullptr) : nlohmann::json(FormatTime(page.starts))},
          {"total", page.total},
          {"entries", std::move(entries)}};
}

}  // namespace

// Uses a connection of its own, local to the try block, not one from the pool. A DbError leaves as
// std::runtime_error with a prefix, so Start's callers need not know the database's error type.
void PrepareDatabase(const std::string& url) {
  try {
    Connection c(url);
    for (const std::string& name : ApplyMigrations(c, EmbeddedMigrations()))
      spdlog::info("database: applied migration {}", name);
  } catch (const DbError& e) {
    throw std::runtime_error(std::string("the database: ") + e.what());
  }
}

// The verifier is kept by reference and must outlive the server. A player rate of 100 gives a
// burst of 20, while a rate of 10 would give 2 and is raised to 5. Addresses work the same way
// with a floor of 10.
Server::Server(const Config& config, Verifier& verifier)
    : config_(config),
      verifier_(verifier),
      pool_(config.db, static_cast<size_t>(config.dbConnections)),
      // A burst of a fifth of a minute's calls, at least a few.
      byPlayer_(config.ratePlayer, std::max(5.0, config.ratePlayer / 5)),
      byAddress_(config.rateAddress, std::max(10.0, config.rateAddress / 5)) {}

// Stop joins the listener thread here, before the members are destroyed. Destroying a std::thread
// that is still joinable would end the process.
Server::~Server() { Stop(); }

// Finds the caller from the bearer token and charges the call to that player. It throws its
// refusals, so it belongs inside a body run by Answer, which turns them into responses. The limit
// is charged after authentication, so calls with a wrong secret do not use up the named player's
// allowance.
std::string Server::Player(Connection& c, const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  // The length bounds come before any query or hash: at least one character after the prefix, and
  // at most 300 in the whole header.
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0 || header.size() > 300)
    throw ApiError(401, "unauthorized", "a valid player token is needed (Authorization: Bearer TOKEN)");
  const std::string player = Authenticate(c, header.substr(prefix.size()));
  if (const int wait = byPlayer_.Take(player); wait > 0)
    throw ApiError(429, "rate_limited", "too many calls from this player; slow down", wait);
  return player;
}

// Runs one call with a borrowed connection and turns whatever it throws into a response. The
// specific handlers stand before std::exception, so a refusal keeps its own status and does not
// end as a 500. The details of other failures go to the log, and the client gets a fixed text.
void Server::Answer(const std::string& route, const httplib::Request&, httplib::Response& res,
                    const std::function<void(Connection&)>& body) {
  tRoute = route;
  try {
    // Borrowing sits inside the try, so a DbError from it also becomes a 503. The lease lasts for
    // the whole body and ends before a catch block writes its answer.
    Pool::Lease c = pool_.Borrow();
    body(*c);
  } catch (const ApiError& e) {
    SendError(res, e);
  } catch (const DbError& e) {
    // A lost connection is not logged as a refused statement, but the client gets the same 503
    // with a two-second Retry-After.
    if (!e.ConnectionLost()) spdlog::error("{}: the database refused a statement: {}", route, e.what());
    SendError(res, ApiError(503, "busy", "the server cannot take more work just now", 2));
  } catch (const std::exception& e) {
    spdlog::error("{}: {}", route, e.what());
    SendError(res, ApiError(500, "internal", "the server failed to answer"));
  }
}

// Registers the handlers on http_, so Start must have created it first. The handlers capture this
// and run on the library's threads, so the Server must stay in place until Stop has joined the
// listener.
void Server::Routes() {
  httplib::Server& s = *http_;
  s.Post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("players_create", req, res, [&](Connection& c) {
      // The parsed value is not used. The call is here to refuse a malformed or oversized body
      // before a player is created.
      JsonBody(req);
      const NewPlayer p = CreatePlayer(c, clock_.NowMs());
      // The token is handed out here in full; the database holds only a hash of its secret half,
      // so it cannot be shown again later.
      SendJson(res, 201, {{"player", p.player}, {"token", p.token}, {"name", p.name}});
    });
  });
  s.Get("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("players_me", req, res, [&](Connection& c) {
      const PlayerInfo p = GetPlayer(c, Player(c, req));
      SendJson(res, 200, {{"player", p.player}, {"name", p.name}, {"created", FormatTime(p.created)}});
    });
  });
  s.Put("/v1/players/me/name", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("players_name", req, res, [&](Connection& c) {
      // Authentication comes before the body is looked at, so a caller without a valid token gets
      // 401 whatever was sent.
      const std::string player = Player(c, req);
      const nlohmann::json body = JsonBody(req);
      // contains has to come first: body is const, and reading a missing key of a const JSON
      // object with [] is undefined behaviour.
      if (!body.contains("name") || !body["name"].is_string())
        throw ApiError(400, "bad_request", "the body is {\"name\": NAME}");
      SendJson(res, 200, {{"name", SetPlayerName(c, player, body["name"].get<std::string>())}});
    });
  });
  s.Delete("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("players_delete", req, res, [&](Connection& c) {
      DeletePlayer(c, Player(c, req));
      res.status = 204;
    });
  });
  s.Post("/v1/tickets", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("tickets_create", req, res, [&](Connection& c) {
      const std::string player = Player(c, req);
      JsonBody(req);
      const NewTicket t = CreateTicket(c, player, clock_.NowMs());
      // The seed travels as a string because it uses all 64 bits, and many JSON readers keep
      // numbers as doubles. 9007199254740993 would be read there as 9007199254740992.
      SendJson(res, 201,
               {{"ticket", t.ticket}, {"seed", std::to_string(t.seed)}, {"expires", FormatTime(t.expires)}});
    });
  });
  s.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("runs_submit", req, res, [&](Connection& c) {
      const std::string player = Player(c, req);
      if (req.body.size() > kReplayLimit) throw ApiError(413, "too_large", "a replay is at most 64 KiB");
      if (!req.has_param("ticket"))
        throw ApiError(404, "no_ticket", "the ticket is missing (?ticket=TICKET)");
      ReplayHeader header;
      std::string problem;
      // The header is read before SubmitRun opens its transaction. A replay that is too large or
      // unreadable throws here, so its ticket stays unused and can be sent again with a good
      // replay.
      switch (verifier_.ReadHeader(req.body, header, problem)) {
        case ReplayRead::Ok:
          break;
        case ReplayRead::TooLarge:
          throw ApiError(413, "too_large", "the replay expands past its format's bound");
        case ReplayRead::Unreadable:
          throw ApiError(400, "bad_replay", "the replay cannot be read: " + problem.substr(0, 200));
      }
      SubmitLimits limits;
      limits.queueLimit = config_.queueLimit;
      const Submission sub =
          SubmitRun(c, player, req.get_param_value("ticket"), req.body, header, limits, clock_.NowMs());
      // Wakes the workers only after SubmitRun has returned and its transaction is over, so the
      // queued row is there to be found. workers_ is null when the configuration asks for no
      // workers.
      if (workers_) workers_->Wake();
      // A run refused at once is also answered with 202; the client has to read "status" to tell
      // "rejected" from "pending".
      SendJson(res, 202, {{"run", sub.run}, {"status", sub.status}});
    });
  });
  // The group takes no slash, so this pattern cannot match the replay address registered below. No
  // token is asked for, and GetRun leaves out hidden runs and players.
  s.Get(R"(/v1/runs/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("runs_get", req, res, [&](Connection& c) {
      const RunInfo r = GetRun(c, req.matches[1]);
      SendJson(res, 200,
               {{"run", r.run},
                {"player", r.player},
                {"name", r.name},
                {"status", r.status},
                {"reason", r.reason ? nlohmann::json(*r.reason) : nlohmann::json(nullptr)},
                {"score", r.score ? nlohmann::json(*r.score) : nlohmann::json(nullptr)},
                {"coins", r.coins ? nlohmann::json(*r.coins) : nlohmann::json(nullptr)},
                {"version", r.version},
                {"submitted", FormatTime(r.submitted)},
                {"verified", TimeOrNull(r.verified)}});
    });
  });
  s.Get(R"(/v1/runs/([^/]+)/replay)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("runs_replay", req, res, [&](Connection& c) {
      res.status = 200;
      res.set_content(GetReplay(c, req.matches[1]), "application/octet-stream");
    });
  });
  s.Get("/v1/boards/best_players", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("board_page", req, res, [&](Connection& c) {
      const Period period = PeriodParam(req);
      const std::int64_t offset = Number(req, "offset", 0, 0, 1'000'000'000, false);
      // A limit of 0 is allowed, and one above 100 is lowered to 100. An offset past its bound is
      // refused instead, since lowering it would return a different page from the one asked for.
      const std::int64_t limit = Number(req, "limit", 50, 0, 100, true);
      SendJson(res, 200, BoardJson(ReadBoard(c, period, offset, limit, clock_.NowMs())));
    });
  });
  s.Get("/v1/boards/best_players/me", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("board_me", req, res, [&](Connection& c) {
      const std::string player = Player(c, req);
      const Period period = PeriodParam(req);
      const std::int64_t around = Number(req, "around", 2, 0, 10, true);
      const BoardStanding st = ReadStanding(c, player, period, around, clock_.NowMs());
      nlohmann::json body = BoardJson(st.board);
      body["rank"] = st.rank ? nlohmann::json(*st.rank) : nlohmann::json(nullptr);
      // Rounds to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
      body["percentile"] =
          st.percentile ? nlohmann::json(std::round(*st.percentile * 100) / 100) : nlohmann::json(nullptr);
      // The members in the contract's order: period, starts, total, rank, percentile, entries.
      nlohmann::ordered_json ordered;
      // The plain json type sorts its keys by name, so the order comes from this list. A member
      // added to BoardJson does not reach this answer until its key is listed here too.
      for (const char* key : {"period", "starts", "total", "rank", "percentile", "entries"})
        ordered[key] = body[key];
      res.status = 200;
      res.set_content(ordered.dump(), "application/json");
    });
  });
  s.Get("/healthz", [this](const httplib::Request& req, httplib::Response& res) {
    Answer("healthz", req, res, [&](Connection& c) {
      // Goes through the pool and makes a real round trip, so a database failure shows as Answer's
      // 503.
      c.Exec("SELECT 1");
      SendJson(res, 200, {{"ok", true}});
    });
  });
  // Does not use Answer, so the metrics can still be read when the database cannot. It therefore
  // sets tRoute itself, and waits at most half a second for a connection.
  s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    tRoute = "metrics";
    // Stays -1 when the queue could not be counted, which keeps that case apart from an empty
    // queue.
    std::int64_t pending = -1;
    try {
      Pool::Lease c = pool_.Borrow(std::chrono::milliseconds(500));
      pending = PendingRuns(*c);
    } catch (const DbError&) {
    }
    res.set_content(metrics_.Render(pending), "text/plain; version=0.0.4");
  });
}

// The order matters: migrations run before anything queries the tables, handlers and limits are
// set before the listener accepts, and the address is bound before the workers start, so a port
// already taken throws with no thread running.
void Server::Start() {
  PrepareDatabase(config_.db);
  http_ = std::make_unique<HttpServer>();
  httplib::Server& s = *http_;
  // This version of the library has no body limit of its own: the largest
  // body any call takes is a replay.
  s.set_payload_max_length(kReplayLimit);
  // A request that stops sending is cut off; an idle connection is closed.
  s.set_read_timeout(config_.readTimeoutSeconds, 0);
  s.set_write_timeout(config_.readTimeoutSeconds, 0);
  s.set_keep_alive_timeout(config_.readTimeoutSeconds);
  s.set_keep_alive_max_count(10000);
  const int threads = config_.httpThreads;
  // The library calls this when it starts listening and owns the pool it returns. The count is
  // captured by value because the local is gone once Start returns.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };

  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Threads serve many requests in turn. Without this reset, a request that matches no route
    // would be logged under the route served before it.
    tRoute = "unknown";
    tStarted = std::chrono::steady_clock::now();
    // Charged before any token is looked at, so calls with bad tokens count against the address as
    // well.
    if (const int wait = byAddress_.Take(req.remote_addr); wait > 0) {
      SendError(res, ApiError(429, "rate_limited", "too many calls from this address; slow down", wait));
      return httplib::Server::HandlerResponse::Handled;
    }
    // A compressed body could expand far past its limit: none is taken.
    const std::string encoding = req.get_header_value("Content-Encoding");
    if (!encoding.empty() && encoding != "identity") {
      SendError(res, ApiError(400, "bad_request", "compressed bodies are not accepted"));
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The library calls this for error statuses, including those SendError has already answered. A
  // response that has a body is left alone, so its own code and message survive.
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413)
      SendError(res, ApiError(413, "too_large", "the body is over its limit"));
    else if (res.status == 404)
      SendError(res, ApiError(404, "not_found", "no such call"));
    else if (res.status == 408)
      SendError(res, ApiError(408, "bad_request", "the request came too slowly"));
    else
      SendError(res, ApiError(res.status, "bad_request", "the request cannot be read"));
  });
  // Catches what is thrown outside Answer, such as an exception from the metrics handler that is
  // not a DbError.
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SendError(res, ApiError(500, "internal", "the server failed to answer"));
  });
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    // Metrics take seconds and the log takes milliseconds: 0.0123 is logged as 12.3 ms. The steady
    // clock keeps the duration right when the system time is changed.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStarted).count();
    metrics_.CountRequest(tRoute, res.status, seconds);
    // The route's name, never the path or query: they carry tickets.
    spdlog::info("{} {} {} {:.1f} ms", req.method, tRoute, res.status, seconds * 1000);
  });
  Routes();

  if (config_.listenPort == 0) {
    port_ = s.bind_to_any_port(config_.listenHost);
    if (port_ < 0) throw std::runtime_error("cannot listen on " + config_.listenHost);
  } else {
    if (!s.bind_to_port(config_.listenHost, config_.listenPort))
      throw std::runtime_error("cannot listen on " + config_.listenHost + ":" +
                               std::to_string(config_.listenPort));
    port_ = config_.listenPort;
  }
  // The cast is valid because Start created http_ as an HttpServer.
  static_cast<HttpServer&>(s).WidenBacklog();
  if (config_.workers > 0) {
    workers_ = std::make_unique<VerifyWorkers>(config_.db, verifier_, clock_, metrics_, config_.workers,
                                               config_.verifyCpuSeconds);
    workers_->Start();
  }
  // Set once the steps above have succeeded. If one of them throws, stopped_ stays true and the
  // destructor's Stop does nothing.
  stopped_ = false;
  // listen_after_bind blocks until http_->stop(), so it gets a thread of its own.
  listener_ = std::thread([this] { http_->listen_after_bind(); });
}

void Server::Stop() {
  // Makes a second call harmless, such as the destructor's after an explicit Stop, and protects a
  // server that was not started, whose http_ is still null.
  if (stopped_) return;
  stopped_ = true;
  // The listener is stopped and joined before the workers, because a request still in flight may
  // call Wake on them.
  http_->stop();
  if (listener_.joinable()) listener_.join();
  if (workers_) workers_->Stop();
}

}  // namespace contrail::server

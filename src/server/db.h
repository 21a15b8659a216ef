// SPDX-License-Identifier: MIT
#pragma once
/// PostgreSQL through libpq: statements always take their values as
/// parameters, never spliced into the SQL text.

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace contrail::server {

/// A failed statement or connection. `ConnectionLost()` tells a database that
/// cannot be reached (answered 503) from a statement it refused.
class DbError : public std::runtime_error {
 public:
  DbError(const std::string& message, std::string sqlState, bool connectionLost)
      : std::runtime_error(message), sqlState_(std::move(sqlState)), connectionLost_(connectionLost) {}
  const std::string& SqlState() const { return sqlState_; }
  bool ConnectionLost() const { return connectionLost_; }
  /// A unique constraint refused the row.
  bool UniqueViolation() const { return sqlState_ == "23505"; }
  /// A transaction that may succeed when tried again (deadlock, serialization).
  bool Retryable() const { return sqlState_ == "40P01" || sqlState_ == "40001"; }

 private:
  std::string sqlState_;
  bool connectionLost_;
};

/// One statement parameter: text, binary bytes (bytea), or NULL.
struct Param {
  Param(std::string text) : value(std::move(text)) {}            // NOLINT: parameters read as values
  Param(const char* text) : value(text) {}                       // NOLINT
  Param(std::int64_t number) : value(std::to_string(number)) {}  // NOLINT
  Param(int number) : value(std::to_string(number)) {}           // NOLINT
  Param(bool flag) : value(flag ? "true" : "false") {}           // NOLINT
  static Param Bytes(std::string_view bytes) {
    Param p{std::string(bytes)};
    p.binary = true;
    return p;
  }
  static Param Null() {
    Param p{""};
    p.null = true;
    return p;
  }
  std::string value;
  bool binary = false;
  bool null = false;
};

class Result {
 public:
  explicit Result(PGresult* r) : result_(r, PQclear) {}
  int Rows() const { return PQntuples(result_.get()); }
  bool IsNull(int row, int col) const { return PQgetisnull(result_.get(), row, col) != 0; }
  std::string Text(int row, int col) const {
    return std::string(PQgetvalue(result_.get(), row, col),
                       static_cast<size_t>(PQgetlength(result_.get(), row, col)));
  }
  std::int64_t Int(int row, int col) const;
  bool Bool(int row, int col) const { return Text(row, col) == "t"; }
  std::optional<std::string> Optional(int row, int col) const {
    if (IsNull(row, col)) return std::nullopt;
    return Text(row, col);
  }
  /// Rows a statement changed (UPDATE, DELETE, INSERT).
  std::int64_t Affected() const;

 private:
  std::shared_ptr<PGresult> result_;
};

class Connection {
 public:
  /// Connects at once; throws DbError (connection lost) when it cannot.
  explicit Connection(const std::string& url);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Result Exec(const std::string& sql, const std::vector<Param>& params = {});
  /// The same, every column of the answer in binary (a bytea comes back as
  /// its bytes).
  Result ExecBinary(const std::string& sql, const std::vector<Param>& params = {});
  /// Several statements without parameters (a migration file).
  void ExecScript(const std::string& sql);
  /// True while the link to the server is up.
  bool Healthy() const;
  /// Connects again after a lost link; throws DbError when it cannot.
  void Reconnect();
  /// The server's process for this link (tests terminate it).
  int BackendPid() const { return PQbackendPID(conn_); }

 private:
  Result Run(const std::string& sql, const std::vector<Param>& params, int resultFormat);
  std::string url_;
  PGconn* conn_ = nullptr;
};

/// Runs `body(connection)` inside BEGIN ... COMMIT, rolled back when it
/// throws; tried again (up to a few times) when PostgreSQL reports a deadlock
/// or a serialization failure.
template <class Body>
auto InTransaction(Connection& c, Body&& body) -> decltype(body(c)) {
  for (int attempt = 0;; ++attempt) {
    c.Exec("BEGIN");
    try {
      if constexpr (std::is_void_v<decltype(body(c))>) {
        body(c);
        c.Exec("COMMIT");
        return;
      } else {
        auto value = body(c);
        c.Exec("COMMIT");
        return value;
      }
    } catch (const DbError& e) {
      if (!e.ConnectionLost()) {
        try {
          c.Exec("ROLLBACK");
        } catch (const DbError&) {
        }
      }
      if (!e.Retryable() || attempt >= 4) throw;
    } catch (...) {
      try {
        c.Exec("ROLLBACK");
      } catch (const DbError&) {
      }
      throw;
    }
  }
}

/// Connections shared by the request threads: a request borrows one for its
/// whole answer. A lost link is made again when next borrowed.
class Pool {
 public:
  Pool(std::string url, size_t size) : url_(std::move(url)), size_(size) {}

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(&pool), conn_(std::move(c)) {}
    Lease(Lease&& other) noexcept = default;
    ~Lease() {
      if (conn_) pool_->Give(std::move(conn_));
    }
    Connection& operator*() { return *conn_; }
    Connection* operator->() { return conn_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> conn_;
  };

  /// Waits at most `wait` for a free connection; throws DbError (connection
  /// lost) when none comes or the database cannot be reached.
  Lease Borrow(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

 private:
  void Give(std::unique_ptr<Connection> c);
  std::string url_;
  size_t size_;
  size_t lent_ = 0;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace contrail::server

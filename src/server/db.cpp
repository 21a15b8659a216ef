// SPDX-License-Identifier: MIT
#include "server/db.h"

#include <cstdlib>

namespace contrail::server {

// Wraps libpq: results are read by row and column, failures surface as DbError, and a pool shares
// connections between threads. Borrow takes an idle connection or opens one, statements go through
// Exec or ExecBinary, which both end in Run, and Give takes the connection back. DbError's last
// argument tells a lost or unavailable database from a refused statement. The pool's mutex guards
// the idle list and the lent count, not the statements on a connection.
std::int64_t Result::Int(int row, int col) const {
  return std::strtoll(PQgetvalue(result_.get(), row, col), nullptr, 10);
}

std::int64_t Result::Affected() const {
  // PQcmdTuples gives an empty string for commands that count no rows, which becomes 0.
  const char* n = PQcmdTuples(result_.get());
  return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

Connection::Connection(const std::string& url) : url_(url) { Reconnect(); }

Connection::~Connection() {
  if (conn_) PQfinish(conn_);
}

// The old link is closed first, and a failed attempt leaves conn_ null, so nothing is closed
// twice.
void Connection::Reconnect() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  // A statement never waits on a lock or a stalled server past this: a
  // request answers 503 instead of hanging its thread.
  const char* keys[] = {"dbname", "connect_timeout", "options", "application_name", nullptr};
  const char* values[] = {url_.c_str(), "3", "-c statement_timeout=10000 -c lock_timeout=5000",
                          "contrail-server", nullptr};
  // The final 1 makes libpq expand the URL passed as dbname; the keys listed after it win over the
  // same settings in the URL.
  conn_ = PQconnectdbParams(keys, values, 1);
  if (PQstatus(conn_) != CONNECTION_OK) {
    // Copied before PQfinish, which frees libpq's text.
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    PQfinish(conn_);
    conn_ = nullptr;
    throw DbError("cannot reach the database: " + message, "", true);
  }
  // PostgreSQL's notices (a table that already exists) are not the log's business.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  // Times leave the database in UTC whatever the server's zone.
  PQclear(PQexec(conn_, "SET TIME ZONE 'UTC'"));
}

bool Connection::Healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

Result Connection::Exec(const std::string& sql, const std::vector<Param>& params) {
  return Run(sql, params, 0);
}

// Takes several statements in one call, which the parameter form in Run cannot. Only a final
// result without rows passes, so a script that ends in a SELECT throws.
void Connection::ExecScript(const std::string& sql) {
  PGresult* r = PQexec(conn_, sql.c_str());
  if (r && PQresultStatus(r) == PGRES_COMMAND_OK) {
    PQclear(r);
    return;
  }
  std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const std::string sqlState = state ? state : "";
  if (r) PQclear(r);
  throw DbError(message, sqlState, PQstatus(conn_) != CONNECTION_OK);
}

// Columns arrive in binary form, so Int, which parses decimal text, cannot read them.
Result Connection::ExecBinary(const std::string& sql, const std::vector<Param>& params) {
  return Run(sql, params, 1);
}

Result Connection::Run(const std::string& sql, const std::vector<Param>& params, int resultFormat) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Param& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                             lengths.data(), formats.data(), resultFormat);
  const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
  std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string sqlState = state ? state : "";
  if (r) PQclear(r);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  for (char& ch : message)
    if (ch == '\n' || ch == '\t') ch = ' ';
  // Class 08 is a connection failure; 57P0x the server shutting down.
  const bool lost = PQstatus(conn_) != CONNECTION_OK || sqlState.rfind("08", 0) == 0 ||
                    sqlState.rfind("57P0", 0) == 0 || sqlState.empty();
  // An empty SQLSTATE counts as lost too: libpq then failed without an error report from the
  // server.
  throw DbError(message, sqlState, lost);
}

Pool::Lease Pool::Borrow(std::chrono::milliseconds wait) {
  std::unique_ptr<Connection> c;
  {
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait, [&] { return !idle_.empty() || lent_ < size_; }))
      throw DbError("every database connection is busy", "", true);
    if (!idle_.empty()) {
      c = std::move(idle_.back());
      idle_.pop_back();
    }
    // Counted under the lock before connecting outside it, so a slow connect holds up no other
    // borrower, and idle plus lent connections stay within size_.
    ++lent_;
  }
  try {
    if (!c) {
      c = std::make_unique<Connection>(url_);
    } else if (!c->Healthy()) {
      c->Reconnect();
    }
  } catch (...) {
    // The place must be given back, or each failed connect would shrink the pool by one until
    // Borrow could only time out.
    std::lock_guard lock(mutex_);
    --lent_;
    freed_.notify_one();
    throw;
  }
  return Lease(*this, std::move(c));
}

void Pool::Give(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  --lent_;
  // A link that broke is dropped; the next borrower connects anew.
  if (c->Healthy()) idle_.push_back(std::move(c));
  freed_.notify_one();
}

}  // namespace contrail::server

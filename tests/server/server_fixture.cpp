// SPDX-License-Identifier: MIT
#include "server/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "server/verify_queue.h"

namespace contrail::test {

namespace {

// Reads the output to its end before pclose, which waits for the command to exit, and throws on a
// nonzero status with that output in the message. Trailing newlines are trimmed so the result can
// be used directly, as Start does for the URL.
std::string RunScript(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  if (pclose(p) != 0) throw std::runtime_error(command + " failed: " + out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

// The cluster starts at the first call and is shared by the whole process; its destructor stops it
// when the program exits normally.
PgCluster& PgCluster::Get() {
  static PgCluster cluster;
  return cluster;
}

PgCluster::PgCluster() {
  // Set before Start because the script inherits this environment, as do the server processes
  // forked later.
  setenv("PGPASSFILE", folder_.File("pgpass").c_str(), 1);
  // Tests need no durability across a power cut: the cluster skips fsync.
  setenv("CONTRAIL_PG_FSYNC", "off", 1);
  Start();
}

PgCluster::~PgCluster() { Stop(); }

void PgCluster::Start() {
  url_ = RunScript(std::string(CONTRAIL_SOURCE_DIR) + "/scripts/pg-cluster start " + folder_.Path().string());
}

void PgCluster::Stop() {
  RunScript(std::string(CONTRAIL_SOURCE_DIR) + "/scripts/pg-cluster stop " + folder_.Path().string());
}

void PgCluster::Crash() {
  RunScript(std::string(CONTRAIL_SOURCE_DIR) + "/scripts/pg-cluster crash " + folder_.Path().string());
}

std::string PgCluster::NewDatabase() {
  // The process id keeps test programs apart and the counter keeps databases apart: process 4242
  // makes t4242_1, then t4242_2.
  const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  server::Connection c(url_);
  c.Exec("CREATE DATABASE " + name);  // a name of this program's own making, never outside input
  // Everything after the URL's last slash is replaced by the new name, so query parameters there
  // would be lost.
  return url_.substr(0, url_.rfind('/') + 1) + name;
}

Api::Api(int port) : port_(port), client_("127.0.0.1", port) {
  client_.set_read_timeout(20, 0);
  client_.set_connection_timeout(5, 0);
}

Reply Api::Call(const std::string& method, const std::string& path, const std::string& body,
                const std::string& token, const std::string& type) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // Any method other than GET, POST or PUT is sent as DELETE, and only POST and PUT carry the
  // body.
  httplib::Result r = method == "GET"    ? client_.Get(path.c_str(), headers)
                      : method == "POST" ? client_.Post(path.c_str(), headers, body, type.c_str())
                      : method == "PUT"  ? client_.Put(path.c_str(), headers, body, type.c_str())
                                         : client_.Delete(path.c_str(), headers);
  Reply reply;
  // With no HTTP response at all, the caller gets an untouched Reply instead of an exception.
  if (!r) return reply;
  reply.status = r->status;
  reply.raw = r->body;
  reply.headers = r->headers;
  // Parsing without exceptions: an empty or non-JSON answer gives a discarded value, while raw
  // still holds the text.
  reply.body = nlohmann::json::parse(r->body, nullptr, false);
  return reply;
}

nlohmann::json Api::NewPlayer() {
  const Reply r = Call("POST", "/v1/players", "{}");
  if (r.status != 201)
    throw std::runtime_error("POST /v1/players answered " + std::to_string(r.status) + r.raw);
  return r.body;
}

nlohmann::json Api::NewTicket(const std::string& token) {
  const Reply r = Call("POST", "/v1/tickets", "{}", token);
  if (r.status != 201)
    throw std::runtime_error("POST /v1/tickets answered " + std::to_string(r.status) + r.raw);
  return r.body;
}

Reply Api::PostRun(const std::string& token, const std::string& ticket, const std::string& replay) {
  return Call("POST", "/v1/runs?ticket=" + ticket, replay, token, "application/octet-stream");
}

// The replay is taken by value, so writing the ticket's seed into it leaves the caller's copy
// reusable for the next post.
Reply Api::PostPlayed(const std::string& token, FakeReplay replay) {
  const nlohmann::json t = NewTicket(token);
  replay.seed = std::stoull(t["seed"].get<std::string>());
  return PostRun(token, t["ticket"], replay.Bytes());
}

// Polls every 20 ms for up to 20 s. On timeout it returns the last body seen, perhaps still
// pending, so callers must check the status themselves.
nlohmann::json Api::WaitVerified(const std::string& run) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  Reply r;
  while (std::chrono::steady_clock::now() < until) {
    r = Call("GET", "/v1/runs/" + run);
    if (r.status == 200 && r.body["status"] != "pending") return r.body;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return r.body;
}

// An empty db means a new database; passing another server's lets this one continue with its data.
// A verifier passed in is not owned and must outlive this object.
TestServer::TestServer(int workers, std::string db, server::Verifier* verifier)
    : verifier_(verifier ? verifier : &fake_) {
  config_.db = db.empty() ? PgCluster::Get().NewDatabase() : db;
  config_.listenHost = "127.0.0.1";
  config_.listenPort = 0;
  config_.workers = workers;
  config_.ratePlayer = 0;
  config_.rateAddress = 0;
  config_.httpThreads = 16;
  config_.dbConnections = 8;
  config_.verifyCpuSeconds = 0.2;
  // Short enough for the test of an unfinished body to see its connection closed within 5 s.
  config_.readTimeoutSeconds = 1;
}

TestServer::~TestServer() { Stop(); }

void TestServer::Start() {
  // The configuration is handed over here, so tests change it through GetConfig before calling
  // Start.
  server_ = std::make_unique<server::Server>(config_, *verifier_);
  server_->Start();
}

void TestServer::Stop() {
  if (server_) server_->Stop();
}

// Binding to port 0 makes the system choose a free port, which getsockname reads back; closing the
// socket releases it for the server to bind.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// Runs this same test program again with --serve, which main passes to ServeMain. A port of 0 or
// less skips the wait for readiness, as for a worker that serves no HTTP.
ChildServer::ChildServer(const std::vector<std::string>& args, int port) : port_(port) {
  std::vector<std::string> all = {"/proc/self/exe", "--serve"};
  all.insert(all.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only if execv fails. _exit skips static destructors, which in this forked copy would
    // otherwise stop the parent's cluster.
    _exit(127);
  }
  if (port_ > 0) {
    // Ready when it answers.
    httplib::Client probe("127.0.0.1", port_);
    for (int i = 0; i < 200; ++i) {
      if (auto r = probe.Get("/healthz"); r && r->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("the server process did not start");
  }
}

ChildServer::~ChildServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void ChildServer::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int ChildServer::Wait() {
  int status = 0;
  if (pid_ <= 0) return -1;
  waitpid(pid_, &status, 0);
  // Once reaped, the process id may be reused, so it is cleared: later Kill calls and the
  // destructor do nothing, and another Wait returns -1.
  pid_ = -1;
  // A death by signal reads as in a shell: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ServeMain(int argc, char** argv) {
  // Drop "--serve"; the rest are the server's options.
  std::vector<char*> args = {argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  const server::ParsedConfig parsed = server::ParseConfig(static_cast<int>(args.size()), args.data());
  if (!parsed.run) return parsed.exitStatus;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  // Blocked before any thread starts, because threads inherit the mask. SIGTERM then stays pending
  // until sigwait takes it, instead of ending the process before Stop can run.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  FakeVerifier verifier;
  int signal = 0;
  // Without a Server in this mode, the database is prepared here before the workers use it.
  if (parsed.config.workerOnly) {
    server::PrepareDatabase(parsed.config.db);
    server::Clock clock;
    server::Metrics metrics;
    server::VerifyWorkers workers(parsed.config.db, verifier, clock, metrics, parsed.config.workers,
                                  parsed.config.verifyCpuSeconds);
    workers.Start();
    sigwait(&set, &signal);
    workers.Stop();
    return 0;
  }
  server::Server s(parsed.config, verifier);
  s.Start();
  sigwait(&set, &signal);
  s.Stop();
  return 0;
}

}  // namespace contrail::test

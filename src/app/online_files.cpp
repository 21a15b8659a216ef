// SPDX-License-Identifier: MIT
#include "app/online_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

namespace contrail::app {

namespace fs = std::filesystem;

namespace {

// First line of every queued file. Add writes it, and Load and RunServer require an exact match,
// so changing it makes Load set aside the runs already waiting.
constexpr const char* kOutboxMagic = "contrail-outbox 1";

/// FNV-1a of the address: one player file per server, and a token is sent to
/// the server that gave it and to no other.
std::string AddressKey(const std::string& server) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : server) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen hex digits and the terminating null. The zero padding keeps every key the same length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

/// Writes `bytes` to `path` through a temporary file: whole or not at all,
/// on disk before it replaces anything, with `mode` from the start.
bool WriteWhole(const std::string& path, const std::string& bytes, mode_t mode, std::string& error) {
  const std::string tmp = path + ".tmp";
  // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link, so the bytes cannot
  // land in a file elsewhere. The mode given here is cut by the umask and has no effect on a
  // leftover file, which is why it is set again below.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) {
    error = tmp + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, mode);
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes or be interrupted by a signal, so the loop carries
    // on from what was done.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = tmp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename; otherwise a power cut could leave the final name
  // on an incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    error = tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself last. This is best effort: the new file is already
  // in place, so a failure here is not reported.
  const int dirFd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// Returns false both for a file that cannot be opened and for one over the limit. In the second
// case `out` has still been filled, so callers must go by the result.
bool ReadSmall(const std::string& path, size_t limit, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return out.size() <= limit;
}

}  // namespace

// Accepts 1 to 256 characters from a fixed ASCII set. With spaces and line breaks excluded, a
// ticket fits on one line of an outbox file.
bool IsServerId(const std::string& id) {
  if (id.empty() || id.size() > 256) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '~';
  });
}

// Returns true only for a complete player of this very server. `out` may already be changed when
// the last check fails, so it is to be used only after true.
bool LoadPlayer(const std::string& dir, const std::string& server, OnlinePlayer& out) {
  const std::string path = (fs::path(dir) / ("player-" + AddressKey(server) + ".json")).string();
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name is turned down like a missing
  // file.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Readable by the player alone, whatever made it otherwise.
  if ((st.st_mode & 077) != 0) ::chmod(path.c_str(), 0600);
  std::string text;
  if (!ReadSmall(path, 8192, text)) return false;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  // The address is compared in full as well, since the file name holds only a hash of it. A file
  // copied from another server's name is refused too.
  if (!j.is_object() || !j.contains("server") || j["server"] != server || !j.contains("token") ||
      !j["token"].is_string() || !j.contains("player") || !j["player"].is_string()) {
    engine::LogError("Online: " + path + " is not a player file; a new player is made");
    return false;
  }
  out.player = j["player"];
  out.token = j["token"];
  out.name = j.value("name", "");
  // A missing or non-integer best counts as 0 and does not cost the player their identity.
  out.bestVerified = j.contains("best") && j["best"].is_number_integer() ? j["best"].get<int64_t>() : 0;
  return !out.token.empty() && IsServerId(out.player);
}

bool SavePlayer(const std::string& dir, const std::string& server, const OnlinePlayer& player,
                std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const nlohmann::json j = {{"server", server},
                            {"player", player.player},
                            {"name", player.name},
                            {"token", player.token},
                            {"best", player.bestVerified}};
  return WriteWhole((fs::path(dir) / ("player-" + AddressKey(server) + ".json")).string(), j.dump(), 0600,
                    error);
}

namespace {

/// The server a queued or refused run's file was meant for (empty when the
/// file is not one).
std::string RunServer(const fs::path& file) {
  // Reads just the first two lines, so counting or forgetting runs does not load the replays. The
  // 7 below is the length of "server ".
  std::ifstream in(file, std::ios::binary);
  std::string magic, server;
  if (!std::getline(in, magic) || magic != kOutboxMagic || !std::getline(in, server) ||
      server.rfind("server ", 0) != 0)
    return {};
  return server.substr(7);
}

// Calls `each` for the regular files in the folder that name this server. A folder that does not
// exist simply gives no calls.
template <class Each>
void EachRunOf(const fs::path& folder, const std::string& server, Each each) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && RunServer(it->path()) == server) each(it->path());
}

}  // namespace

bool ForgetServer(const std::string& dir, const std::string& server, std::string& error) {
  // The list is complete before anything is deleted, so the folders are not changed while they are
  // being walked.
  std::vector<fs::path> files{fs::path(dir) / ("player-" + AddressKey(server) + ".json")};
  for (const char* folder : {"outbox", "refused"})
    EachRunOf(fs::path(dir) / folder, server, [&](const fs::path& f) { files.push_back(f); });
  for (const fs::path& f : files) {
    std::error_code ec;
    // remove also returns false for a file that was not there, but without an error code. Having
    // no player file is therefore no failure; a real error stops at once and leaves the later
    // files in place.
    if (!fs::remove(f, ec) && ec) {
      error = f.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

size_t RefusedRuns(const std::string& dir, const std::string& server) {
  size_t n = 0;
  EachRunOf(fs::path(dir) / "refused", server, [&](const fs::path&) { ++n; });
  return n;
}

Outbox::Outbox(std::string dir) : dir_(std::move(dir)) { Load(); }

// Rebuilds the queue from the folder at construction. Each file must prove itself whole before it
// joins runs_; others are moved to the refused folder so that they are not tried at every start.
void Outbox::Load() {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      fs::remove(entry.path(), ec);  // a write a kill cut short: never queued
      continue;
    }
    if (name.rfind("run-", 0) == 0 && name.size() > 9 && name.compare(name.size() - 5, 5, ".post") == 0)
      names.push_back(name);
  }
  // Directory order is unspecified. The numbers are padded to 16 digits, so sorting by name puts
  // the oldest run first.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    OutboxRun run;
    run.file = (fs::path(dir_) / name).string();
    std::string text;
    bool ok = ReadSmall(run.file, kOutboxMaxBytes + 4096, text);
    if (ok) {
      std::istringstream in(text);
      std::string magic, server, ticket, bytes;
      ok = std::getline(in, magic) && magic == kOutboxMagic && std::getline(in, server) &&
           server.rfind("server ", 0) == 0 && std::getline(in, ticket) && ticket.rfind("ticket ", 0) == 0 &&
           std::getline(in, bytes) && bytes.rfind("bytes ", 0) == 0;
      if (ok) {
        run.server = server.substr(7);
        run.ticket = ticket.substr(7);
        run.bytes = std::strtoull(bytes.c_str() + 6, nullptr, 10);
        const size_t body = static_cast<size_t>(in.tellg());
        // The header and the stated byte count must add up to the exact file size, which catches
        // both cut-off files and extra data.
        ok = IsServerId(run.ticket) && body + run.bytes == text.size();
      }
    }
    if (!ok) {
      engine::LogError("Online: " + run.file + " is not a queued run; set aside");
      SetAside(run.file);
      continue;
    }
    // New names start past the highest number loaded: after run-0000000000000007.post the next is
    // 8, so a waiting run is not overwritten.
    nextNumber_ = std::max<uint64_t>(nextNumber_, std::strtoull(name.c_str() + 4, nullptr, 10) + 1);
    runs_.push_back(std::move(run));
  }
}

// Queues a run on disk first and in memory second. On false nothing is queued and `error` says
// why.
bool Outbox::Add(const std::string& server, const std::string& ticket, const std::vector<uint8_t>& replay,
                 std::string& error) {
  // The limit counts replay bytes, including the new one but not the short headers; reaching it
  // exactly is still allowed.
  size_t total = replay.size();
  for (const OutboxRun& r : runs_) total += r.bytes;
  if (runs_.size() >= kOutboxMaxRuns || total > kOutboxMaxBytes) {
    error = "the outbox is full (" + std::to_string(runs_.size()) + " runs waiting)";
    return false;
  }
  if (!IsServerId(ticket)) {
    error = "the ticket is not one the server gives";
    return false;
  }
  char name[40];
  std::snprintf(name, sizeof name, "run-%016llu.post", static_cast<unsigned long long>(nextNumber_));
  OutboxRun run{(fs::path(dir_) / name).string(), server, ticket, replay.size()};
  std::string text = std::string(kOutboxMagic) + "\nserver " + server + "\nticket " + ticket + "\nbytes " +
                     std::to_string(replay.size()) + "\n";
  text.append(reinterpret_cast<const char*>(replay.data()), replay.size());
  if (!WriteWhole(run.file, text, 0600, error)) return false;
  // Advanced only after a successful write, so a failed attempt leaves its number for the next
  // one.
  ++nextNumber_;
  runs_.push_back(std::move(run));
  return true;
}

bool Outbox::ReadReplay(const OutboxRun& run, std::string& bytes) const {
  std::string text;
  if (!ReadSmall(run.file, kOutboxMaxBytes + 4096, text) || text.size() < run.bytes) return false;
  // The replay is the file's tail, so it is cut from the end by its length and the header need not
  // be parsed again.
  bytes = text.substr(text.size() - run.bytes);
  return true;
}

// Drops the run from the queue even if the file could not be deleted; in that case the next Load
// finds it again.
void Outbox::Remove(const std::string& file) {
  std::error_code ec;
  fs::remove(file, ec);
  runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [&](const OutboxRun& r) { return r.file == file; }),
              runs_.end());
}

// Moves the file to "refused" beside the outbox folder, keeping its name, and drops it from the
// queue. Load also calls this for files that never entered runs_, where the erase finds nothing.
void Outbox::SetAside(const std::string& file) {
  std::error_code ec;
  const fs::path refused = fs::path(dir_).parent_path() / "refused";
  fs::create_directories(refused, ec);
  fs::rename(file, refused / fs::path(file).filename(), ec);
  runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [&](const OutboxRun& r) { return r.file == file; }),
              runs_.end());
}

}  // namespace contrail::app

// SPDX-License-Identifier: MIT
#include "app/trace_writer.h"

#include <cerrno>
#include <cstring>

#include "engine/runtime.h"

namespace contrail::app {

// Writes trace lines to a C stream and feeds it from two sources: once attached, bus events reach
// OnRaise and log messages reach OnLog, and both build a line with Begin and pass it to Write. The
// first failed write is kept in failure_ and silences the rest. Destruction detaches, so neither
// source keeps a pointer to a dead writer.
TraceWriter::TraceWriter(std::FILE* out) : out_(out) {}

TraceWriter::~TraceWriter() { Detach(); }

JsonLine TraceWriter::Begin(const char* ev) const {
  JsonLine line;
  line.Num("t", engine::Runtime::Get().GetTime().time);
  line.Str("ev", ev);
  return line;
}

void TraceWriter::Write(const JsonLine& line) {
  if (!failure_.empty()) return;
  const std::string text = line.Done();
  // Cleared so that an older error is not reported as the cause; a failure that sets no errno
  // becomes "write error".
  errno = 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), out_) == text.size() &&
                  std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
  if (!ok) failure_ = errno != 0 ? std::strerror(errno) : "write error";
}

void TraceWriter::Attach() {
  if (attached_) return;
  attached_ = true;
  SetBusObserver(this);
  engine::Runtime::Get().GetLog().listeners.Add(
      engine::Delegate<engine::LogLevel, const std::string&>::From<&TraceWriter::OnLog>(this));
}

void TraceWriter::Detach() {
  if (!attached_) return;
  attached_ = false;
  // Another observer may have taken the place since Attach; it is left alone.
  if (GetBusObserver() == this) SetBusObserver(nullptr);
  // The runtime may be gone before the writer.
  if (engine::Runtime::Exists())
    engine::Runtime::Get().GetLog().listeners.Remove(
        engine::Delegate<engine::LogLevel, const std::string&>::From<&TraceWriter::OnLog>(this));
}

void TraceWriter::OnRaise(const char* enumeration, const char* payloadType, const char* eventName,
                          const std::string& payloadText) {
  // Repeated scores are dropped: payloads 5, 5, 6, 5 give three lines.
  if (std::strcmp(eventName, "ScoreChanged") == 0 && std::strcmp(enumeration, "GameModeEvent") == 0) {
    if (haveScore_ && payloadText == lastScore_) return;
    haveScore_ = true;
    lastScore_ = payloadText;
  }
  JsonLine line = Begin("bus");
  line.Str("channel", std::string(enumeration) + "/" + payloadType);
  line.Str("event", eventName);
  // These payloads go in unquoted, so their text must already be valid JSON.
  const bool bare = std::strcmp(payloadType, "bool") == 0 || std::strcmp(payloadType, "int") == 0 ||
                    std::strcmp(payloadType, "float") == 0;
  if (bare)
    line.Raw("payload", payloadText);
  else
    line.Str("payload", payloadText);
  Write(line);
}

void TraceWriter::OnLog(engine::LogLevel level, const std::string& text) {
  JsonLine line = Begin("log");
  line.Str("level", level == engine::LogLevel::Error ? "error" : "info");
  line.Str("text", text);
  Write(line);
}

}  // namespace contrail::app

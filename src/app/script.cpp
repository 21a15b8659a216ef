// SPDX-License-Identifier: MIT
#include "app/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/shown_text.h"

namespace contrail::app {

namespace {

// Turns a script's text into a list of commands, throwing ScriptError at the first bad line, so
// the caller gets the whole list or nothing. ParseScript takes one line at a time: it checks the
// length, cuts the comment, splits the rest at whitespace, and lets the branch for the first word
// check the argument count before the values. The number parsers only return false; ParseScript
// words the message with the file and line.
bool ParseDecimal(const std::string& s, double& out) {
  if (s.empty()) return false;
  // Narrows what strtod would accept: exponents such as "1e3", hexadecimal, "inf", "nan" and
  // leading spaces all fail here.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // The end test catches text that passes the character check but is not one number: for "1.2.3"
  // strtod stops after "1.2".
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// A coordinate must also fit a float: a huge decimal would become infinite there.
bool ParseCoordinate(const std::string& s, float& out) {
  double d = 0;
  if (!ParseDecimal(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool ParseCount(const std::string& s, long long& out) {
  // Twelve digits fit a long long with room to spare, so atoll below cannot overflow. Signs fail
  // the digit check, which keeps the count at 0 or more.
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::atoll(s.c_str());
  return true;
}

}  // namespace

std::string QuotedWord(const std::string& word) {
  constexpr size_t kShown = 40;
  return "'" + engine::ShownText(word, kShown) + "'";
}

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& fileName) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Measured before the comment is cut off, so a long comment counts towards the limit too.
    if (raw.size() > kMaxScriptLine)
      throw ScriptError(fileName, lineNo,
                        "the line is longer than " + std::to_string(kMaxScriptLine) +
                            " characters, the most a line may hold");
    // A '#' starts a comment even inside a word: "click a#b" becomes "click a".
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Blank and comment-only lines add no command, but lineNo has counted them, so reported
    // numbers match the file.
    if (w.empty()) continue;

    // Always throws, so the code after a failed check never runs and needs no return.
    auto fail = [&](const std::string& what) { throw ScriptError(fileName, lineNo, what); };
    auto expectArgs = [&](size_t n, const char* usage) {
      // n leaves out the command word: "joystick 1 2" has n = 2 and three words. Once this passes,
      // w[1] to w[n] can be read without further checks.
      if (w.size() != n + 1) fail(std::string("expected: ") + usage);
    };
    ScriptCommand c{};
    c.line = lineNo;
    const std::string& cmd = w[0];
    if (cmd == "wait") {
      expectArgs(1, "wait SECONDS");
      c.kind = CommandKind::Wait;
      if (!ParseDecimal(w[1], c.number) || c.number < 0)
        fail("wait needs a number of seconds >= 0, got " + QuotedWord(w[1]));
    } else if (cmd == "frames") {
      expectArgs(1, "frames N");
      c.kind = CommandKind::Frames;
      long long n = 0;
      if (!ParseCount(w[1], n)) fail("frames needs a whole number >= 0, got " + QuotedWord(w[1]));
      // At most twelve digits, which a double holds exactly, so the cast back to an integer when
      // the command runs loses nothing.
      c.number = static_cast<double>(n);
    } else if (cmd == "click") {
      expectArgs(1, "click NAME");
      c.kind = CommandKind::Click;
      c.word = w[1];
    } else if (cmd == "hold" || cmd == "release") {
      expectArgs(1, cmd == "hold" ? "hold left|right" : "release left|right");
      c.kind = cmd == "hold" ? CommandKind::Hold : CommandKind::Release;
      if (w[1] != "left" && w[1] != "right") fail(cmd + " needs left or right, got " + QuotedWord(w[1]));
      c.word = w[1];
    } else if (cmd == "joystick") {
      expectArgs(2, "joystick X Y");
      c.kind = CommandKind::Joystick;
      if (!ParseCoordinate(w[1], c.x) || !ParseCoordinate(w[2], c.y)) fail("joystick needs two numbers");
    } else if (cmd == "touch") {
      expectArgs(4, "touch PHASE FINGER X Y");
      c.kind = CommandKind::Touch;
      static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
      bool known = false;
      for (const char* p : phases) known |= w[1] == p;
      if (!known)
        fail("unknown touch phase " + QuotedWord(w[1]) + " (began, moved, stationary, ended, canceled)");
      c.word = w[1];
      long long finger = 0;
      // The upper limit also makes the narrowing to int below exact.
      if (!ParseCount(w[2], finger) || finger > 1000)
        fail("touch needs a finger id from 0 to 1000, got " + QuotedWord(w[2]));
      c.finger = static_cast<int>(finger);
      if (!ParseCoordinate(w[3], c.x) || !ParseCoordinate(w[4], c.y))
        fail("touch needs X and Y in screen pixels");
    } else if (cmd == "key") {
      expectArgs(1, "key back|s|pause");
      c.kind = CommandKind::Key;
      if (w[1] != "back" && w[1] != "s" && w[1] != "pause")
        fail("unknown key " + QuotedWord(w[1]) + " (back, s, pause)");
      c.word = w[1];
    } else if (cmd == "focus") {
      expectArgs(1, "focus on|off");
      c.kind = CommandKind::Focus;
      if (w[1] != "on" && w[1] != "off") fail("focus needs on or off, got " + QuotedWord(w[1]));
      c.number = w[1] == "on" ? 1 : 0;
    } else if (cmd == "online") {
      // Told apart by its second word before any count is checked, because this form takes one
      // argument more than on and off. The size test comes first so that a bare "online" does not
      // read w[1].
      if (w.size() >= 2 && w[1] == "wait") {
        expectArgs(2, "online wait S");
        c.kind = CommandKind::OnlineWait;
        if (!ParseDecimal(w[2], c.number) || c.number < 0 || c.number > 3600)
          fail("online wait needs seconds from 0 to 3600, got " + QuotedWord(w[2]));
      } else {
        expectArgs(1, "online on|off|wait S");
        c.kind = CommandKind::Online;
        if (w[1] != "on" && w[1] != "off") fail("online needs on, off or wait S, got " + QuotedWord(w[1]));
        c.number = w[1] == "on" ? 1 : 0;
      }
    } else if (cmd == "ads") {
      if (w.size() >= 2 && w[1] == "ready") {
        if (w.size() != 4) fail("expected: ads ready PLACEMENT on|off");
        c.kind = CommandKind::AdsReady;
        if (w[2] != "rewarded" && w[2] != "interstitial" && w[2] != "banner")
          fail("unknown placement " + QuotedWord(w[2]) + " (rewarded, interstitial, banner)");
        if (w[3] != "on" && w[3] != "off") fail("ads ready needs on or off, got " + QuotedWord(w[3]));
        c.word = w[2];
        c.number = w[3] == "on" ? 1 : 0;
      } else if (w.size() >= 2 && w[1] == "next") {
        // The size is tested first, so w[2] is read only when there are four words; the same check
        // covers w[3] below.
        if (w.size() != 4 || w[2] != "rewarded") fail("expected: ads next rewarded finished|skipped|failed");
        c.kind = CommandKind::AdsNext;
        if (w[3] != "finished" && w[3] != "skipped" && w[3] != "failed")
          fail("unknown result " + QuotedWord(w[3]) + " (finished, skipped, failed)");
        c.word = w[3];
      } else {
        fail("expected: ads ready PLACEMENT on|off, or ads next rewarded RESULT");
      }
    } else if (cmd == "state") {
      expectArgs(0, "state");
      c.kind = CommandKind::State;
    } else if (cmd == "kill") {
      expectArgs(0, "kill");
      c.kind = CommandKind::Kill;
    } else {
      fail("unknown command " + QuotedWord(cmd));
    }
    // Reached only when each check for this line has passed, so ScriptRunner can rely on the words
    // and ranges admitted above.
    out.push_back(c);
  }
  return out;
}

}  // namespace contrail::app

// SPDX-License-Identifier: MIT
// docs/formats.md is the contract that programs outside the repository drive
// the game by: these tests read its tables and examples and hold them to the
// command-line parser, the script parser, the trace the program writes and the
// preferences store, in both directions where the code can say what it knows.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_keys.h"
#include "app/script.h"
#include "engine/button.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "in_process_game.h"
#include "run_program.h"

namespace formats_doc {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;

// Joins `relative` to CONTRAIL_SOURCE_DIR, a macro the build must define, so the path counts from
// the source tree and not from the working directory.
std::string SourceFile(const std::string& relative) {
  return scenarios::ReadFile(fs::path(CONTRAIL_SOURCE_DIR) / relative);
}

// Reads the page on the first call and keeps it for the life of the process, so the returned
// reference stays valid and the helpers below can scan it repeatedly without reading the file
// again.
const std::string& Doc() {
  static const std::string text = SourceFile("docs/formats.md");
  return text;
}

// Blank lines inside the text are kept as empty strings, while a newline at the very end adds no
// extra line. Table and Fenced rely on this to find where a table or block stops.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  // Without this check a blank cell would call substr with npos, which throws.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

/// The cells of a table line `| a | b |`.
Row Cells(const std::string& line) {
  // A cell is stored only when its closing bar is met, so text after the last bar is dropped: `| a
  // | b |` gives "a" and "b". A bar inside backticks splits the cell as well.
  Row cells;
  std::string cell;
  // Starts at 1 to step over the opening bar, which would otherwise yield an empty first cell.
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

/// The rows of the table whose header is `header` (its cells, in order).
std::vector<Row> Table(const Row& header) {
  const auto lines = Lines(Doc());
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // `rfind("|", 0) == 0` asks whether the line starts with a bar. The header must match cell for
    // cell, so renaming a column in the page means changing the tests that ask for it.
    if (lines[i].rfind("|", 0) != 0 || Cells(lines[i]) != header) continue;
    std::vector<Row> rows;
    // Line i + 1 is the rule of dashes under the header, so the rows begin at i + 2. The table
    // ends at the first line that does not start with a bar.
    for (size_t j = i + 2; j < lines.size() && lines[j].rfind("|", 0) == 0; ++j) {
      rows.push_back(Cells(lines[j]));
      // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
      // be used in a function that returns one.
      EXPECT_EQ(rows.back().size(), header.size()) << "a row of the table " << header[0] << ": " << lines[j];
    }
    EXPECT_FALSE(rows.empty()) << "the table " << header[0] << " has no rows";
    // The first table with this header wins; a later one with the same header is not read.
    return rows;
  }
  ADD_FAILURE() << "docs/formats.md has no table with the header | " << header[0] << " | ...";
  return {};
}

/// The lines of the fenced block opened by ``` + `info`.
std::vector<std::string> Fenced(const std::string& info) {
  const auto lines = Lines(Doc());
  for (size_t i = 0; i < lines.size(); ++i) {
    // The whole line has to match, language word and label together, which is what keeps `json
    // trace` and `json prefs` apart.
    if (lines[i] != "```" + info) continue;
    std::vector<std::string> block;
    // The block runs to a line that is exactly three backticks, or to the end of the page if none
    // follows.
    for (size_t j = i + 1; j < lines.size() && lines[j] != "```"; ++j) block.push_back(lines[j]);
    EXPECT_FALSE(block.empty()) << "the block ```" << info << " is empty";
    return block;
  }
  ADD_FAILURE() << "docs/formats.md has no block opened by ```" << info;
  return {};
}

/// Every `quoted` span of a cell, in order.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> out;
  // Group 1 is the text between two backticks. A span cannot itself hold a backtick, so the marks
  // pair off from left to right.
  const std::regex span("`([^`]*)`");
  for (std::sregex_iterator it(cell.begin(), cell.end(), span), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

// A first cell without backticks fails the test but still yields an empty string, so the caller
// goes on and can report its other rows too.
std::string FirstQuoted(const Row& row) {
  const auto spans = Quoted(row.at(0));
  EXPECT_FALSE(spans.empty()) << "the row of " << row.at(0) << " names nothing in backticks";
  return spans.empty() ? "" : spans[0];
}

/// Every capture of `pattern` in the sources of `dir` (under src/).
std::set<std::string> Captures(const std::string& dir, const std::string& pattern) {
  std::set<std::string> out;
  const std::regex re(pattern);
  // With an empty `dir` the walk covers the whole of src/. The search is textual, so a match
  // inside a source comment counts like one in code.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(CONTRAIL_SOURCE_DIR) / "src" / dir)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    const std::string text = scenarios::ReadFile(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.insert((*it)[1]);
  }
  return out;
}

// Being a set, the result ignores the order of the rows, and a name listed twice counts once.
std::set<std::string> FirstColumn(const std::vector<Row>& rows) {
  std::set<std::string> out;
  for (const Row& row : rows) out.insert(FirstQuoted(row));
  return out;
}

// ---- the command line

struct Parsed {
  // True when the parser returned a value. A request for help sets this and `exitNow` together, so
  // `ok` alone does not mean that a game should run.
  bool ok = false;
  bool exitNow = false;
  std::string out;
  std::string err;
};

/// The program's own parser on `words` (argv[0] included), its output caught.
Parsed ParseWords(std::vector<std::string> words) {
  // The words are taken by value because argv needs writable characters. The pointers lead into
  // `words`, which must not grow or be reassigned until the parser has returned.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  std::ostringstream out, err;
  // The parser prints to the global streams, so their buffers are swapped for local ones. The old
  // ones have to go back before `out` and `err` are destroyed, or later output would go through
  // dangling buffers.
  auto* oldOut = std::cout.rdbuf(out.rdbuf());
  auto* oldErr = std::cerr.rdbuf(err.rdbuf());
  Parsed p;
  p.ok = contrail::app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.exitNow).has_value();
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  p.out = out.str();
  p.err = err.str();
  return p;
}

// Splits at runs of whitespace and knows no shell quoting, so an example in the page cannot use an
// argument that contains a space.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

const std::vector<Row>& Options() {
  static const std::vector<Row> rows = Table({"option", "value", "effect"});
  return rows;
}

TEST(FormatsDoc, TheOptionsListedAreTheOptionsTheParserKnows) {
  const Parsed help = ParseWords({"contrail", "--help"});
  ASSERT_TRUE(help.ok && help.exitNow) << help.err;
  std::set<std::string> known;
  // Matches a help line indented by exactly two spaces, with an optional short form and a comma
  // before the long name: `  -h,--help` captures `--help`. Other lines of the help text are passed
  // over.
  const std::regex option("^  (?:-[a-z],)?(--[a-z][a-z-]*)");
  for (const std::string& line : Lines(help.out)) {
    std::smatch m;
    if (std::regex_search(line, m, option)) known.insert(m[1]);
  }
  // If the layout of the help changed, the pattern would match little or nothing; this says so
  // before the comparison below blames the page.
  ASSERT_GT(known.size(), 5u) << "no options read from the help:\n" << help.out;
  EXPECT_EQ(FirstColumn(Options()), known) << "the options of docs/formats.md against the program's --help";
}

TEST(FormatsDoc, EveryOptionParsesWithTheValueItDescribes) {
  // Sample values by the placeholder the page uses in its value column. A new placeholder in the
  // page needs an entry here, or the test stops at the row that uses it.
  const std::map<std::string, std::string> samples = {
      {"DIR", "/tmp/contrail-formats"}, {"N", "3"}, {"FILE", "play.txt"}, {"S", "1.5"}, {"WxH", "720x1280"},
      {"URL", "http://127.0.0.1:8080"},
  };
  for (const Row& row : Options()) {
    const std::string name = FirstQuoted(row);
    std::vector<std::string> words = {"contrail", name};
    const auto value = Quoted(row[1]);
    // An option whose value cell quotes nothing is a plain switch and is parsed alone; one that
    // quotes `N` is parsed with 3 after it. Only the first quoted span of the cell is used.
    if (!value.empty()) {
      ASSERT_TRUE(samples.count(value[0])) << name << ": no sample value for " << value[0];
      words.push_back(samples.at(value[0]));
    }
    const Parsed p = ParseWords(words);
    EXPECT_TRUE(p.ok) << name << ": " << p.err;
  }
  // The parser does refuse what the page does not list.
  EXPECT_FALSE(ParseWords({"contrail", "--no-such-option"}).ok);
  // A known option with a value of the wrong kind must be refused too, or the loop above would
  // prove little about the values.
  EXPECT_FALSE(ParseWords({"contrail", "--seed", "many"}).ok);
}

TEST(FormatsDoc, TheCommandLineExamplesParse) {
  for (const std::string& line : Fenced("sh command-line")) {
    auto words = Words(line);
    // A blank line inside the example block ends the test here, since `words[0]` would not exist.
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], "contrail") << line;
    const Parsed p = ParseWords(words);
    EXPECT_TRUE(p.ok) << line << ": " << p.err;
  }
}

TEST(FormatsDoc, TheExitStatusesAreTheProgramsOwn) {
  std::set<std::string> listed = FirstColumn(Table({"status", "when"}));
  // The cells are compared as text, so `128 + N` has to be written just so. Of these statuses,
  // only 0 and 2 are produced by the runs below.
  EXPECT_EQ(listed, (std::set<std::string>{"0", "1", "2", "3", "128 + N"}));
  const auto good = scenarios::RunGame(scenarios::FreshDir("formats-status"), "", "frames 1\n");
  EXPECT_EQ(good.status, 0) << good.err;
  // The bad command stands on the second line of the script, and the message must name that line.
  const auto bad = scenarios::RunGame(scenarios::FreshDir("formats-status"), "", "frames 1\nfly away\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("script.txt:2: unknown command 'fly'"), std::string::npos) << bad.err;
}

// ---- scenario scripts

const std::vector<Row>& Commands() {
  static const std::vector<Row> rows = Table({"command", "effect"});
  return rows;
}

TEST(FormatsDoc, TheScriptCommandsListedAreTheCommandsTheParserKnows) {
  // A cell may quote several forms of one command; the first word of each goes into the set, so
  // the forms collapse to one name.
  std::set<std::string> listed;
  for (const Row& row : Commands())
    for (const std::string& form : Quoted(row[0])) listed.insert(Words(form).at(0));
  // The parser tells its commands apart by their first word.
  const std::set<std::string> known = Captures("app", R"re(cmd == "([a-z]+)")re");
  // The known words come from comparisons of the form `cmd == "word"` in src/app. Should the
  // parser be written another way, this guard fails before the page is compared with a nearly
  // empty set.
  ASSERT_GT(known.size(), 5u) << "no command words read from src/app/script.cpp";
  EXPECT_EQ(listed, known);
}

TEST(FormatsDoc, EveryFormOfEveryCommandParses) {
  const std::map<std::string, std::string> samples = {
      {"S", "0.5"}, {"N", "3"},         {"NAME", "PlayButton"}, {"X", "0.25"},
      {"Y", "-1"},  {"PHASE", "began"}, {"FINGER", "1"},        {"PLACEMENT", "banner"},
  };
  for (const Row& row : Commands()) {
    for (const std::string& form : Quoted(row[0])) {
      // The placeholders in capitals take a sample value, the other words stay.
      std::string line;
      // Only a whole word that equals a placeholder is replaced: a form `joystick X Y` would
      // become `joystick 0.25 -1`.
      for (const std::string& w : Words(form))
        line += (line.empty() ? "" : " ") + (samples.count(w) ? samples.at(w) : w);
      // ParseScript reports a bad line by throwing. Catching it per form lets the loop go on to
      // the remaining forms and name each one that fails.
      try {
        const auto commands = contrail::app::ParseScript(line + "\n", "formats.md");
        EXPECT_EQ(commands.size(), 1u) << line;
      } catch (const contrail::app::ScriptError& e) {
        ADD_FAILURE() << "the form `" << form << "` as `" << line << "`: " << e.what();
      }
    }
  }
}

const std::vector<std::string>& ExampleScript() {
  static const std::vector<std::string> lines = Fenced("text script");
  return lines;
}

// Puts back the newline that Lines removed from each line, so the block can be handed to the
// parser or to a run as a script file's text.
std::string ExampleScriptText() {
  std::string text;
  for (const std::string& line : ExampleScript()) text += line + "\n";
  return text;
}

TEST(FormatsDoc, TheExampleScriptParses) {
  try {
    EXPECT_GT(contrail::app::ParseScript(ExampleScriptText(), "formats.md").size(), 5u);
  } catch (const contrail::app::ScriptError& e) {
    ADD_FAILURE() << e.what();
  }
}

TEST(FormatsDoc, EveryButtonListedIsAButtonOfTheDefaultScene) {
  scenarios::InProcessGame game(scenarios::FreshDir("formats-buttons"), 1, "");
  game.Frame();
  for (const Row& row : Table({"button", "where", "what it does"})) {
    const std::string name = FirstQuoted(row);
    // Checks one direction only: a listed button must exist, but a button of the scene that the
    // page leaves out does not fail here.
    EXPECT_NE(engine::FindButton(game.Runtime().GetScene(), name), nullptr) << name;
  }
}

// ---- trace lines

const std::vector<Row>& TraceKinds() {
  static const std::vector<Row> rows = Table({"ev", "keys after t and ev", "written when"});
  return rows;
}

// The keys of a state line have a table of their own, one row per key, and the order of its rows
// is the order expected in the trace.
const std::vector<std::string>& StateKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const Row& row : Table({"state key", "value"})) out.push_back(FirstQuoted(row));
    return out;
  }();
  return keys;
}

/// The keys a line of kind `ev` holds after "t" and "ev", in order.
std::map<std::string, std::vector<std::string>> KeysByKind() {
  std::map<std::string, std::vector<std::string>> out;
  for (const Row& row : TraceKinds()) {
    const std::string ev = FirstQuoted(row);
    // For `state` the key cell of the kinds table is not used; the keys come from StateKeys
    // instead.
    out[ev] = ev == "state" ? StateKeys() : Quoted(row[1]);
  }
  return out;
}

TEST(FormatsDoc, TheTraceKindsListedAreTheKindsTheGameWrites) {
  // Every trace line is begun with its kind: Begin("kind").
  const std::set<std::string> written = Captures("", R"re(Begin\("([a-z_]+)"\))re");
  // Guards against an empty match, as a renamed Begin would otherwise look like a page that lists
  // too much.
  ASSERT_GT(written.size(), 5u) << "no trace kinds read from src/";
  EXPECT_EQ(FirstColumn(TraceKinds()), written);
}

/// Whether `line` is a trace line of a listed kind with the listed keys in order.
void ExpectDocumented(const std::string& line, const std::map<std::string, std::vector<std::string>>& kinds) {
  // ordered_json keeps the keys in the order they were written, where plain json would sort them
  // and hide a wrong order. The last argument turns exceptions off, so malformed text fails the
  // is_object check below.
  const auto j = nlohmann::ordered_json::parse(line, nullptr, false);
  ASSERT_TRUE(j.is_object()) << line;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // Has to hold before the first two keys are read and `begin() + 2` is formed.
  ASSERT_GE(keys.size(), 2u) << line;
  EXPECT_EQ(keys[0], "t") << line;
  EXPECT_EQ(keys[1], "ev") << line;
  const std::string ev = j["ev"].get<std::string>();
  const auto kind = kinds.find(ev);
  ASSERT_NE(kind, kinds.end()) << "a line of a kind docs/formats.md does not list: " << line;
  // Compares whole lists, so a missing key, an extra key and two swapped keys each fail.
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 2, keys.end()), kind->second) << line;
}

TEST(FormatsDoc, TheExampleTraceLinesHaveTheListedKeys) {
  const auto kinds = KeysByKind();
  for (const std::string& line : Fenced("json trace")) ExpectDocumented(line, kinds);
}

TEST(FormatsDoc, TheExampleScriptRunsAndItsTraceHasTheListedKeys) {
  const auto dir = scenarios::FreshDir("formats-example");
  const auto run = scenarios::RunGame(dir, "--seed 7", ExampleScriptText());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto kinds = KeysByKind();
  std::set<std::string> seen;
  for (const std::string& line : Lines(run.traceText)) {
    if (line.empty()) continue;
    ExpectDocumented(line, kinds);
    seen.insert(nlohmann::json::parse(line)["ev"].get<std::string>());
  }
  // The example shows the lines a scripted game writes most.
  for (const char* ev : {"bus", "analytics", "popup", "ad", "sound", "log", "state"})
    EXPECT_TRUE(seen.count(ev)) << "the example script's trace has no " << ev << " line";

  // Every key the game saved is listed under its kind.
  std::map<std::string, std::string> listed;
  // The kind cell is taken as it stands, without looking for backticks, because it is compared
  // with the group names of the saved file.
  for (const Row& row : Table({"key", "kind", "holds"})) listed[FirstQuoted(row)] = row[1];
  // Gives the listed kind of a saved key, trying the exact name first and the numbered form
  // second. An unlisted key yields an empty string, so the comparison below fails and names the
  // key.
  auto kindOf = [&](std::string key) -> std::string {
    if (listed.count(key)) return listed.at(key);
    // A numbered key: PlatformSkin1 is listed as PlatformSkinN.
    while (!key.empty() && std::isdigit(static_cast<unsigned char>(key.back()))) key.pop_back();
    return listed.count(key + "N") ? listed.at(key + "N") : "";
  };
  // The file nests two levels, kind and then key, hence the paired loops below.
  const auto saved = nlohmann::json::parse(scenarios::ReadFile(dir / "data" / "prefs.json"));
  ASSERT_TRUE(saved.is_object());
  EXPECT_FALSE(saved.empty());
  for (auto kind = saved.begin(); kind != saved.end(); ++kind)
    for (auto kv = kind->begin(); kv != kind->end(); ++kv)
      EXPECT_EQ(kindOf(kv.key()), kind.key()) << "the saved key " << kv.key();
  for (auto kind = saved.begin(); kind != saved.end(); ++kind)
    for (auto kv = kind->begin(); kv != kind->end(); ++kv)
      EXPECT_TRUE(contrail::app::IsGameKey(kv.key()))
          << "the saved key " << kv.key() << " could be set aside";
}

// The keys listed are the game's own: the bound on a file's keys never sets
// one of them aside.
TEST(FormatsDoc, EveryListedKeyIsOneOfTheGamesOwn) {
  for (const Row& row : Table({"key", "kind", "holds"})) {
    const std::string key = FirstQuoted(row);
    std::vector<std::string> keys = {key};
    // A numbered key is tried with one digit and with two, so a rule that accepts a single digit
    // only would be caught.
    if (key.back() == 'N') keys = {key.substr(0, key.size() - 1) + "1", key.substr(0, key.size() - 1) + "21"};
    if (key == "Controls.ACTION") {
      // "Controls.ACTION" itself ends in N, so the step above has already filled `keys` with
      // "Controls.ACTIO1" and "Controls.ACTIO21". Those must go before the real action names,
      // quoted in the third cell, are added.
      keys.clear();
      for (const std::string& action : Quoted(row.at(2))) keys.push_back("Controls." + action);
    }
    for (const std::string& k : keys) EXPECT_TRUE(contrail::app::IsGameKey(k)) << k;
  }
  // Shows that IsGameKey does refuse names; if it accepted everything, the loop above would pass
  // without meaning.
  EXPECT_FALSE(contrail::app::IsGameKey("Controls.Nothing"));
  EXPECT_FALSE(contrail::app::IsGameKey("Extra1"));
}

// ---- the preferences file

TEST(FormatsDoc, ThePreferencesExampleLoadsWithEveryValue) {
  const auto block = Fenced("json prefs");
  // The example has to be a single line, because only `block[0]` is parsed and written to disk
  // below.
  ASSERT_EQ(block.size(), 1u);
  const auto doc = nlohmann::json::parse(block[0]);
  EXPECT_EQ(doc.size(), 3u);

  const auto dir = scenarios::FreshDir("formats-prefs");
  const std::string file = (dir / "prefs.json").string();
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before Open reads it.
  std::ofstream(file) << block[0];
  engine::Runtime::Options options;
  options.consoleLog = false;
  engine::Runtime runtime(options);
  engine::Preferences prefs;
  prefs.Open(file);
  // A load that went wrong would show as a logged error or as a copy of the file set aside, so
  // both are ruled out before the values are compared.
  EXPECT_EQ(runtime.GetLog().ErrorCount(), 0);
  EXPECT_FALSE(fs::exists(file + ".damaged-1"));
  // The fallback of -1 makes a key that was not loaded differ from its example value, as long as
  // the example does not itself use -1.
  for (auto kv = doc["int"].begin(); kv != doc["int"].end(); ++kv)
    EXPECT_EQ(prefs.GetInt(kv.key(), -1), kv->get<int>()) << kv.key();
  // Keeps the loop above from passing on an empty group.
  EXPECT_GT(doc["int"].size(), 0u);
  for (const char* kind : {"float", "string"}) EXPECT_TRUE(doc[kind].is_object()) << kind;
}

}  // namespace formats_doc

// SPDX-License-Identifier: MIT
// The man page speaks for the program: every option of --help, every control,
// every file a run leaves in the data folder and every exit status of
// docs/formats.md, and nothing the program does not have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/control_bindings.h"
#include "engine/folder_lock.h"
#include "sdk/analytics_log.h"
#include "sdk/local_game_services.h"
#include "support/temp_folder.h"

namespace {

using contrail::test::TempFolder;

std::string ManPage() {
  std::string text = TempFolder::Read(std::string(CONTRAIL_SOURCE_DIR) + "/packaging/contrail.6.in");
  // roff's escaped hyphens, as the reader sees them.
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

/// The text of the section `.SH name`, up to the next one.
std::string Section(const std::string& page, const std::string& name) {
  const size_t at = page.find("\n.SH " + name + "\n");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 6;
  const size_t end = page.find("\n.SH ", from);
  return page.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

/// The first line after each `.TP` of a section: the tags of its items.
std::vector<std::string> Tags(const std::string& section) {
  std::vector<std::string> tags;
  std::istringstream in(section);
  for (std::string line; std::getline(in, line);)
    if (line == ".TP" && std::getline(in, line)) tags.push_back(line);
  return tags;
}

std::set<std::string> Matches(const std::string& text, const std::regex& re) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

std::string Help() {
  const TempFolder folder("man");
  EXPECT_EQ(std::system((std::string(CONTRAIL_BINARY) + " --help >" + folder.File("help")).c_str()), 0);
  return TempFolder::Read(folder.File("help"));
}

TEST(ManPage, TheOptionsAreTheOptionsOfTheHelp) {
  const std::string help = Help();
  const std::set<std::string> known = Matches(help, std::regex(R"(\n  (?:-[a-z],)?(--[a-z][a-z-]*))"));
  ASSERT_GT(known.size(), 5u) << help;
  std::string tags;
  for (const std::string& tag : Tags(Section(ManPage(), "OPTIONS"))) tags += tag + "\n";
  EXPECT_EQ(Matches(tags, std::regex(R"((--[a-z][a-z-]*))")), known)
      << "the options of packaging/contrail.6.in against the program's --help";
}

// Each control under its own name, with its default keys, as the help lists them.
TEST(ManPage, EveryControlWithItsKeys) {
  const std::string controls = Section(ManPage(), "CONTROLS");
  const engine::ControlBindings defaults;
  for (size_t i = 0; i < engine::kControlActionCount; ++i) {
    const auto action = static_cast<engine::ControlAction>(i);
    const std::string label = engine::ControlBindings::Label(action);
    const size_t at = controls.find(".TP\n.B " + label + "\n");
    ASSERT_NE(at, std::string::npos) << label;
    const std::string item = controls.substr(at, controls.find(".TP", at + 3) - at);
    for (const std::string& key : defaults.Get(action).keys) {
      if (key.empty()) continue;
      EXPECT_NE(item.find(key), std::string::npos) << label << ": " << key;
    }
    if (!defaults.Get(action).button.empty()) {
      EXPECT_NE(item.find("controller"), std::string::npos) << label << ": its controller button";
    }
  }
}

// The help names a controller's buttons as they are printed on the pad (LB,
// Start, B), not by SDL's names for them (leftshoulder, start, b).
TEST(ManPage, TheHelpNamesControllerButtonsAsThePadShowsThem) {
  const std::string help = Help();
  const engine::ControlBindings defaults;
  for (size_t i = 0; i < engine::kControlActionCount; ++i) {
    const auto action = static_cast<engine::ControlAction>(i);
    const std::string& button = defaults.Get(action).button;
    if (button.empty()) continue;
    const std::string label = engine::ControlBindings::Label(action);
    EXPECT_NE(help.find(label + ": "), std::string::npos) << label;
    const std::string line = help.substr(help.find(label + ": "),
                                         help.find('\n', help.find(label + ": ")) - help.find(label + ": "));
    EXPECT_NE(line.find("controller " + engine::ControlBindings::ButtonLabel(button)), std::string::npos)
        << line;
  }
}

// Every file the game makes in a data folder is named, by a run that makes them.
TEST(ManPage, EveryFileOfTheDataFolder) {
  const std::string files = Section(ManPage(), "FILES");
  std::set<std::string> named;
  for (const std::string& tag : Tags(files))
    for (const std::string& word :
         Matches(tag, std::regex(R"(([A-Za-z_][A-Za-z0-9_.-]*(?:\.[A-Za-z0-9-]+|/)))")))
      named.insert(word);
  const TempFolder folder("man-files");
  ASSERT_EQ(std::system((std::string(CONTRAIL_BINARY) + " --headless --autopilot --games 1 --data-dir " +
                         folder.File("data") + " >/dev/null")
                            .c_str()),
            0);
  std::set<std::string> made = {engine::FolderLock::kFileName, sdk::AnalyticsLog::kFileName,
                                sdk::LocalGameServices::kFileName,
                                std::string(sdk::LocalGameServices::kFileName) + ".pending"};
  for (const auto& e : std::filesystem::directory_iterator(folder.Path() / "data"))
    made.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
  ASSERT_GE(made.size(), 5u);
  for (const std::string& file : made)
    EXPECT_TRUE(named.count(file)) << file << " is not in the man page's FILES";
  for (const char* aside : {"prefs.json.damaged-N", "ScreenShot_N.png"})
    EXPECT_TRUE(named.count(aside)) << aside;
}

// The same exit statuses as the formats page's table.
TEST(ManPage, EveryExitStatusOfTheFormatsPage) {
  const std::string formats = TempFolder::Read(std::string(CONTRAIL_SOURCE_DIR) + "/docs/formats.md");
  const size_t table = formats.find("| status | when |");
  ASSERT_NE(table, std::string::npos) << "docs/formats.md has no table of exit statuses";
  const std::string rows = formats.substr(table, formats.find("\n\n", table) - table);
  const std::set<std::string> documented = Matches(rows, std::regex(R"(\n\| `([0-9]+)` \|)"));
  ASSERT_GE(documented.size(), 3u);
  std::string tags;
  for (const std::string& tag : Tags(Section(ManPage(), "EXIT STATUS"))) tags += tag + "\n";
  EXPECT_EQ(Matches(tags, std::regex(R"(\.B ([0-9]+))")), documented);
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "engine/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "support/temp_folder.h"

namespace {

using engine::AppEvent;
using engine::Application;
using engine::HeadlessApplicationBackend;
using Call = HeadlessApplicationBackend::Call;

// Drives an Application owned by a Runtime and compares two records of each request: the calls
// kept by the headless backend and the events heard by listeners. SetUp subscribes before the test
// body runs, so heard starts empty and misses nothing. Requests that are refused leave both
// records untouched and show up in the log's error count instead.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.listeners.Add(engine::Delegate<AppEvent, const std::string&>::FromCallable(
        [this](AppEvent e, const std::string& arg) {
          heard.push_back({e, arg});
        }));
  }
  // The cast to a reference throws when another backend is installed, so call this only while the
  // headless one is in place.
  HeadlessApplicationBackend& Backend() { return dynamic_cast<HeadlessApplicationBackend&>(app.Backend()); }

  // Members initialise in declaration order, so rt has to come before app, which refers to an
  // object obtained from it.
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  Application& app = rt.GetApplication();
  std::vector<Call> heard;
};

TEST_F(ApplicationTest, UrlsGoToThePlatformUnchanged) {
  // The last entry mixes spaces, quotes and shell characters: nothing is escaped or cut before the
  // backend gets it.
  const std::vector<std::string> urls = {
      "https://example.com/privacy?a=1&b=2#top",
      "market://details?id=com.contrail.game",
      "mailto:someone@example.com",
      "https://example.com/$(rm -rf ~);`id`|cat 'x' \"y\"",
  };
  std::vector<Call> expected;
  for (const auto& url : urls) {
    app.OpenURL(url);
    expected.push_back({AppEvent::OpenURL, url});
  }
  EXPECT_EQ(Backend().calls, expected);
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(rt.GetLog().ErrorCount(), 0);
}

TEST_F(ApplicationTest, UrlsThatCouldMisleadTheOpenerAreRefused) {
  // In turn: an empty string, no scheme, a leading dash, a line break, a scheme that starts with a
  // digit, and an empty scheme.
  for (const std::string url : {"", "example.com/privacy", "-n https://example.com", "https://x\nrm -rf /",
                                "1http://example.com", "://example.com"}) {
    // Counting from the current total checks each string by itself: exactly one error apiece.
    const int before = rt.GetLog().ErrorCount();
    app.OpenURL(url);
    EXPECT_EQ(rt.GetLog().ErrorCount(), before + 1) << url;
  }
  EXPECT_TRUE(Backend().calls.empty());
  EXPECT_TRUE(heard.empty());
}

TEST_F(ApplicationTest, QuitReachesThePlatformOnce) {
  EXPECT_FALSE(app.QuitRequested());
  app.Quit();
  app.Quit();
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_EQ(Backend().calls, (std::vector<Call>{{AppEvent::Quit, ""}}));
  EXPECT_EQ(heard, (std::vector<Call>{{AppEvent::Quit, ""}}));
}

// Unlike Quit, repeated requests are not merged.
TEST_F(ApplicationTest, EveryVibrationIsForwardedAndHeard) {
  app.Vibrate();
  app.Vibrate();
  const std::vector<Call> twice = {{AppEvent::Vibrate, ""}, {AppEvent::Vibrate, ""}};
  EXPECT_EQ(Backend().calls, twice);
  EXPECT_EQ(heard, twice);
}

// A relative name is joined to the data folder for the backend, while an absolute path passes as
// it is. The empty name reaches neither record and accounts for the single error.
TEST_F(ApplicationTest, ScreenshotsLandInTheDataFolderUnlessAbsolute) {
  app.SetPersistentDataPath("/data/contrail");
  app.CaptureScreenshot("ScreenShot_0.png");
  app.CaptureScreenshot("/tmp/shot.png");
  app.CaptureScreenshot("");
  EXPECT_EQ(Backend().calls, (std::vector<Call>{{AppEvent::Screenshot, "/data/contrail/ScreenShot_0.png"},
                                                {AppEvent::Screenshot, "/tmp/shot.png"}}));
  // Listeners hear the name as asked, so traces do not depend on the folder.
  EXPECT_EQ(heard, (std::vector<Call>{{AppEvent::Screenshot, "ScreenShot_0.png"},
                                      {AppEvent::Screenshot, "/tmp/shot.png"}}));
  EXPECT_EQ(rt.GetLog().ErrorCount(), 1);
}

TEST_F(ApplicationTest, TargetFrameRateIsKeptInTheFrameClock) {
  app.SetTargetFrameRate(60);
  EXPECT_EQ(rt.GetTime().targetFrameRate, 60);
  EXPECT_EQ(app.TargetFrameRate(), 60);
  // Zero is stored as -1, not as a rate of zero.
  app.SetTargetFrameRate(0);
  EXPECT_EQ(rt.GetTime().targetFrameRate, -1);
}

TEST_F(ApplicationTest, APlatformBackendReplacesTheHeadlessOne) {
  struct Counting : engine::ApplicationBackend {
    int* count;
    explicit Counting(int* c) : count(c) {}
    void OpenURL(const std::string&) override { ++*count; }
    void Quit() override { ++*count; }
    void Vibrate() override { ++*count; }
    void CaptureScreenshot(const std::string&) override { ++*count; }
  };
  int count = 0;
  app.SetBackend(std::make_unique<Counting>(&count));
  app.Vibrate();
  app.OpenURL("https://example.com");
  EXPECT_EQ(count, 2);
  // Listeners are told whichever backend is installed.
  EXPECT_EQ(heard.size(), 2u);
  // Null brings back a headless backend with an empty record, so only the vibration that follows
  // is counted.
  app.SetBackend(nullptr);
  app.Vibrate();
  EXPECT_EQ(Backend().calls.size(), 1u);
}

TEST(ApplicationDataPath, DefaultsToTheRuntimeDataFolder) {
  // Declared before the runtime so that it is destroyed after it, and the folder exists for the
  // runtime's whole life.
  const contrail::test::TempFolder folder("app");
  engine::Runtime rt{engine::Runtime::Options{1, folder.Path().string(), false}};
  EXPECT_EQ(rt.GetApplication().PersistentDataPath(), folder.Path().string());
}

}  // namespace

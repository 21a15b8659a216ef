// SPDX-License-Identifier: MIT
// The disk writer and the preferences it serves: jobs run in order off the
// caller's thread, a frame's save hands its text over without waiting, the
// latest text wins, a durable save waits, and shutdown waits for the disk.

#include "engine/disk_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "support/full_disk.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

/// Holds the writer in a job of its own until released, as a slow disk would.
class Stall final : public engine::DiskSink {
 public:
  void RunDiskJob(engine::DiskJob&) override {
    std::unique_lock lock(mutex_);
    running_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  void Hold(engine::DiskWriter& writer) {
    writer.Post(this, 0, [](engine::DiskJob&) {});
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return running_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool released_ = false;
};

/// Records the jobs it runs and on which thread.
class Recorder final : public engine::DiskSink {
 public:
  void RunDiskJob(engine::DiskJob& job) override {
    std::lock_guard lock(mutex);
    texts.push_back(job.text);
    offThread = offThread && std::this_thread::get_id() != caller;
  }
  std::mutex mutex;
  std::vector<std::string> texts;
  std::thread::id caller = std::this_thread::get_id();
  bool offThread = true;
};

TEST(DiskWriter, JobsRunInOrderOffTheCallersThreadAndShutdownFinishesThem) {
  Recorder recorder;
  {
    Stall stall;  // outlives the writer, whose end may still be leaving its job
    engine::DiskWriter writer;
    stall.Hold(writer);
    // More than the writer's first room, queued behind a stalled job.
    for (int i = 0; i < 300; ++i)
      writer.Post(&recorder, 0, [&](engine::DiskJob& job) { job.text = std::to_string(i); });
    {
      std::lock_guard lock(recorder.mutex);
      EXPECT_TRUE(recorder.texts.empty());
    }
    stall.Release();
  }  // the writer's end waits for every job
  ASSERT_EQ(recorder.texts.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(recorder.texts[static_cast<size_t>(i)], std::to_string(i));
  EXPECT_TRUE(recorder.offThread);
}

/// Notes its jobs and the ends of its groups in a list it shares with others.
class GroupNotes final : public engine::DiskSink {
 public:
  GroupNotes(std::string name, int order, std::mutex& mutex, std::vector<std::string>& notes)
      : name_(std::move(name)), order_(order), mutex_(mutex), notes_(notes) {}
  void RunDiskJob(engine::DiskJob& job) override {
    std::lock_guard lock(mutex_);
    notes_.push_back(name_ + " " + job.text);
  }
  void EndDiskGroup() override {
    std::lock_guard lock(mutex_);
    notes_.push_back(name_ + " synced");
  }
  int DiskGroupOrder() const override { return order_; }

 private:
  std::string name_;
  int order_;
  std::mutex& mutex_;
  std::vector<std::string>& notes_;
};

// Group commit: the jobs queued while the writer was busy run together, in
// the order posted, and each sink then makes its writes durable once, the
// saves before the log; the next group waits for its turn (a second after
// the last) unless something waits for it.
TEST(DiskWriter, QueuedJobsRunAsOneGroupWithOneSyncPerSink) {
  std::mutex mutex;
  std::vector<std::string> notes;
  GroupNotes log("log", 1, mutex, notes);
  GroupNotes save("save", 0, mutex, notes);
  Stall stall;
  engine::DiskWriter writer;
  stall.Hold(writer);
  auto post = [&](GroupNotes& sink, const char* text) {
    writer.Post(&sink, 0, [&](engine::DiskJob& job) { job.text = text; });
  };
  post(log, "1");
  post(save, "2");
  post(log, "3");
  post(save, "4");
  stall.Release();
  writer.Drain();
  {
    std::lock_guard lock(mutex);
    const std::vector<std::string> expected = {"log 1",  "save 2",      "log 3",
                                               "save 4", "save synced", "log synced"};
    EXPECT_EQ(notes, expected);
    notes.clear();
  }
  EXPECT_EQ(writer.GroupsEnded(), 2u);  // the stalled job's, and theirs

  // Nobody waits for this one: it waits for its group's turn.
  post(log, "5");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(notes.empty()) << "a group started before its turn";
  }
  writer.Drain();  // starts it now
  std::lock_guard lock(mutex);
  EXPECT_EQ(notes, (std::vector<std::string>{"log 5", "log synced"}));
}

// The player is told once a run, the first time the disk fills, however
// many saves then find it full.
TEST(DiskWriter, AFullDiskIsToldOnceARun) {
  engine::DiskWriter writer;
  EXPECT_FALSE(writer.TakeDiskFullNotice());
  writer.NoteDiskFull();
  writer.NoteDiskFull();
  EXPECT_TRUE(writer.TakeDiskFullNotice());
  writer.NoteDiskFull();
  EXPECT_FALSE(writer.TakeDiskFullNotice());
}

class WrittenPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.File("prefs.json");
    prefs = std::make_unique<engine::Preferences>();
    prefs->SetWriter(&writer);
    prefs->Open(path);
  }
  void TearDown() override { prefs.reset(); }
  int StoredCoin() {
    engine::Preferences check;
    check.Open(path);
    return check.GetInt("Coin", -1);
  }

  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  engine::DiskWriter writer;
  contrail::test::TempFolder folder{"writer"};
  const fs::path& dir = folder.Path();
  std::string path;
  std::unique_ptr<engine::Preferences> prefs;
};

// The end-of-frame save hands the text over and returns while the disk is
// busy; changes that come faster than the disk are taken together, the
// latest winning; nothing is lost.
TEST_F(WrittenPreferencesTest, AFrameNeverWaitsAndTheLatestTextWins) {
  prefs->SetInt("Coin", 1);
  prefs->SaveIfDirty();
  prefs->Flush();
  ASSERT_EQ(StoredCoin(), 1);

  Stall stall;
  stall.Hold(writer);
  for (int coin = 2; coin <= 50; ++coin) {
    prefs->SetInt("Coin", coin);
    prefs->SaveIfDirty();  // returns although the writer is held
  }
  EXPECT_FALSE(prefs->IsDirty());
  EXPECT_EQ(StoredCoin(), 1) << "written on the frame's thread";
  stall.Release();
  prefs->Flush();
  EXPECT_EQ(StoredCoin(), 50);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// What the player paid for or chose is on disk when the frame's save
// returns, even behind a slow disk; a plain save is not waited for.
TEST_F(WrittenPreferencesTest, ADurableSaveIsOnDiskBeforeTheFrameEnds) {
  for (const bool durable : {true, false}) {
    SCOPED_TRACE(durable ? "durable" : "plain");
    Stall stall;
    stall.Hold(writer);
    // The durable save must wait for the held writer, so something else
    // lets it go; the plain one is let go only after the check.
    std::thread release;
    if (durable)
      release = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stall.Release();
      });
    const int coin = durable ? 7 : 8;
    prefs->SetInt("Coin", coin);
    if (durable) prefs->RequestDurableSave();
    prefs->SaveIfDirty();
    const int stored = StoredCoin();
    if (durable) {
      release.join();
      EXPECT_EQ(stored, coin);
    } else {
      EXPECT_NE(stored, coin) << "a plain save waited for the disk";
      stall.Release();
    }
    prefs->Flush();
    EXPECT_EQ(StoredCoin(), coin);
  }
}

// A store that goes away (the game's shutdown) waits for its writes.
TEST_F(WrittenPreferencesTest, ShutdownWaitsForTheWriter) {
  Stall stall;
  stall.Hold(writer);
  prefs->SetInt("Coin", 3);
  prefs->SaveIfDirty();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stall.Release();
  });
  prefs.reset();
  release.join();
  EXPECT_EQ(StoredCoin(), 3);
}

// A background save that fails is logged at the next point the game waits
// for the disk anyway (a durable save or the shutdown), never at a moment
// set by the writer's timing; the data is kept and written once it can be.
TEST_F(WrittenPreferencesTest, ABackgroundFailureIsReportedAtAFixedPointAndRetried) {
  std::vector<std::string> errors;
  rt.GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
      [&](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Error) errors.push_back(text);
      }));
  prefs->SetInt("Coin", 1);
  ASSERT_TRUE(prefs->Save());
  {
    contrail::test::FullDisk full(1000);
    prefs->SetString("Big", std::string(4000, 'b'));
    prefs->SetInt("Coin", 2);
    prefs->SaveIfDirty();
    prefs->Flush();
    EXPECT_TRUE(errors.empty()) << "logged at the writer's moment: " << errors[0];
    EXPECT_EQ(StoredCoin(), 1);  // the old file is whole
    prefs->SetInt("Coin", 3);
    prefs->RequestDurableSave();
    prefs->SaveIfDirty();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("could not save"), std::string::npos) << errors[0];
  }
  // The disk has room again: the writer tries again on its own.
  for (int i = 0; i < 200 && StoredCoin() != 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(StoredCoin(), 3);
  prefs.reset();
  EXPECT_EQ(errors.size(), 1u) << errors.back();
}

}  // namespace

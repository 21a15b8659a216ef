// SPDX-License-Identifier: MIT
#pragma once
/// Owns the scene and every engine service; the one door through which code
/// reaches the frame clock, input, the random generator, the log, the
/// preferences and application services. A program or a test creates one;
/// tests make a fresh one each, so nothing leaks between them. Its end is the
/// session's end: the slots enrolled in session_slots.h are reset. There is at
/// most one per thread, and several threads may each run one at once.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/interface_cues.h"
#include "engine/time.h"

namespace engine {

class Log;
class Random;
class Preferences;
class Input;
class Application;
class AudioBackend;
class PhysicsWorld;
class Scene;
class DiskWriter;
class Strings;

class Runtime {
 public:
  struct Options {
    uint64_t seed = 1;
    /// Folder of the preferences file and other saved data; empty keeps the
    /// preferences in memory only.
    std::string dataDir;
    bool consoleLog = true;
    /// Something shows the pictures and plays the sounds. Without (headless)
    /// the assets keep their sizes and lengths but not their pixels and samples.
    bool presentsMedia = true;
    /// The headless audio and application backends keep a list of every call
    /// made to them (sounds, vibrations, links), for tests to read. The
    /// program turns it off: nobody reads them there, and a long run would
    /// fill memory with them.
    bool recordsBackendCalls = true;
  };

  Runtime();
  explicit Runtime(const Options& options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The calling thread's runtime; it is a programming error to ask when there is none.
  static Runtime& Get();
  static bool Exists();

  const Options& GetOptions() const { return options_; }
  Time& GetTime() { return time_; }
  Log& GetLog() { return *log_; }
  Random& GetRandom() { return *random_; }
  /// The presentation's own generator (particles, trails, sound variation),
  /// seeded from the same seed but never drawn by the game's logic, so how
  /// many particles an effect emits never moves a missile or a coin.
  Random& GetPresentationRandom() { return *presentationRandom_; }
  Preferences& GetPreferences() { return *preferences_; }
  /// The thread that writes saved data (see disk_writer.h).
  DiskWriter& GetDiskWriter() { return *diskWriter_; }
  Input& GetInput() { return *input_; }
  Application& GetApplication() { return *application_; }
  AudioBackend& GetAudio() { return *audio_; }
  /// Replaces the audio backend (the desktop installs its own). Call before
  /// building the scene.
  void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
  PhysicsWorld& GetPhysics() { return *physics_; }
  Scene& GetScene() { return *scene_; }
  InterfaceCues& GetInterfaceCues() { return interfaceCues_; }
  /// The texts the player sees, in the session's language (see strings.h).
  Strings& GetStrings() { return *strings_; }

 private:
  Options options_;
  Time time_;
  InterfaceCues interfaceCues_;
  std::unique_ptr<Log> log_;
  /// Made before and ended after everything that hands it work.
  std::unique_ptr<DiskWriter> diskWriter_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Random> presentationRandom_;
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<Strings> strings_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Application> application_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Scene> scene_;
};

}  // namespace engine

// SPDX-License-Identifier: MIT
#pragma once
/// A folder of a test's own under the system's temporary folder (TMPDIR),
/// with the two file helpers tests use in it. Header only, so the engine's
/// tests, which stand on the engine alone, use it too.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace contrail::test {

class TempFolder {
 public:
  /// A new, empty folder named "contrail-<stem>-" and six random letters,
  /// removed with all it holds when this goes.
  explicit TempFolder(const std::string& stem = "test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("contrail-" + stem + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  /// `name` inside the folder (it may name a subfolder: "data/prefs.json").
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  /// A folder named "contrail-<name>-<process id>", emptied and made now and
  /// left behind when the test ends: a run whose files are read afterwards
  /// (the scenarios' traces), or a second run on the same folder.
  static std::filesystem::path Kept(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("contrail-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

  /// Replaces the file's contents with `bytes`.
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  /// The file's bytes; empty when it cannot be read.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace contrail::test

/*
 * Each object creates its own uniquely named folder on construction and deletes the whole tree on
 * destruction, so it has to outlive whatever still uses files in it. File only joins a name to the
 * folder's path, while the static Write and Read take full paths and treat the content as raw
 * bytes.
 */
#pragma once
/// A fresh folder under the system's temporary folder, removed with all it
/// holds when the test ends.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace contrail::test {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so the string names the real folder only after the
    // call.
    std::string pattern = (std::filesystem::temp_directory_path() / "contrail-rely-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace contrail::test

// SPDX-License-Identifier: MIT
// Writes the game's icons:
//   contrail-icons OUT_DIR        for installing: OUT_DIR/hicolor/{16x16,…,512x512}/apps/<app id>.png
//                                 and OUT_DIR/hicolor/scalable/apps/<app id>.svg
//   contrail-icons --web OUT_DIR  for the web page: OUT_DIR/icon-<size>.png (the rounded square) and
//                                 OUT_DIR/icon-maskable-<size>.png at each size its manifest lists
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "content/app_icon.h"

namespace {

// stb's own deflate leaves the icons about a third larger than zlib at its
// best, and the web page downloads them on a first visit. stb frees what
// this returns with free().
unsigned char* DeflateBest(unsigned char* data, int length, int* out_length, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (out == nullptr) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *out_length = static_cast<int>(size);
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS DeflateBest
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

namespace fs = std::filesystem;
using contrail::content::IconShape;

bool WritePng(const fs::path& file, int size, IconShape shape) {
  const contrail::content::IconPixels icon = contrail::content::DrawAppIcon(size, shape);
  if (!stbi_write_png(file.string().c_str(), size, size, 4, icon.rgba.data(), size * 4)) {
    std::cerr << "contrail-icons: cannot write " << file.string() << "\n";
    return false;
  }
  return true;
}

int WriteDesktopIcons(const fs::path& root) {
  const fs::path out = root / "hicolor";
  const std::string name = contrail::content::kAppId;
  for (int size : contrail::content::kAppIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path dir = out / folder / "apps";
    fs::create_directories(dir);
    if (!WritePng(dir / (name + ".png"), size, IconShape::Rounded)) return 1;
  }
  const fs::path dir = out / "scalable" / "apps";
  fs::create_directories(dir);
  std::ofstream svg(dir / (name + ".svg"));
  svg << contrail::content::AppIconSvg();
  if (!svg.flush()) {
    std::cerr << "contrail-icons: cannot write " << (dir / (name + ".svg")).string() << "\n";
    return 1;
  }
  return 0;
}

int WriteWebIcons(const fs::path& dir) {
  fs::create_directories(dir);
  for (int size : contrail::content::kWebIconSizes) {
    const std::string s = std::to_string(size);
    if (!WritePng(dir / ("icon-" + s + ".png"), size, IconShape::Rounded)) return 1;
    if (!WritePng(dir / ("icon-maskable-" + s + ".png"), size, IconShape::Maskable)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--web") return WriteWebIcons(argv[2]);
  if (argc == 2 && std::string(argv[1]).rfind("--", 0) != 0) return WriteDesktopIcons(argv[1]);
  std::cerr << "usage: contrail-icons OUT_DIR | contrail-icons --web OUT_DIR\n";
  return 2;
}

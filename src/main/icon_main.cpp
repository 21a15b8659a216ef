// SPDX-License-Identifier: MIT
// Writes the game's icons for installing: contrail-icons OUT_DIR makes
// OUT_DIR/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/<app id>.png and
// OUT_DIR/hicolor/scalable/apps/<app id>.svg.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "content/app_icon.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: contrail-icons OUT_DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = fs::path(argv[1]) / "hicolor";
  const std::string name = contrail::content::kAppId;
  for (int size : contrail::content::kAppIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path dir = out / folder / "apps";
    fs::create_directories(dir);
    const contrail::content::IconPixels icon = contrail::content::DrawAppIcon(size);
    const std::string file = (dir / (name + ".png")).string();
    if (!stbi_write_png(file.c_str(), size, size, 4, icon.rgba.data(), size * 4)) {
      std::cerr << "contrail-icons: cannot write " << file << "\n";
      return 1;
    }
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

// SPDX-License-Identifier: MIT
#pragma once
/// The game's icon, drawn by code: a bright low-poly plane with its contrails
/// climbing over faceted green ground, in a rounded square. One description
/// gives both the pixels (the window's icon, the installed PNGs) and the
/// scalable SVG, so they always match.

#include <cstdint>
#include <string>
#include <vector>

namespace contrail::content {

/// The reverse-DNS name the desktop knows the game by: the desktop entry, the
/// icon files and the AppStream metainfo are named after it.
inline constexpr const char* kAppId = "com.contrail.game";

/// The sizes in pixels the icon is installed at (the desktop's icon theme
/// picks among them: menus and panels at 16 to 48, launchers and stores above).
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

struct IconPixels {
  int size = 0;
  std::vector<uint8_t> rgba;  // size × size, top row first, not premultiplied
};

/// The sizes of the web page's icons (the manifest lists each, in both shapes).
inline constexpr int kWebIconSizes[] = {192, 512};

enum class IconShape {
  Rounded,   // the rounded square, clear outside it (desktops, the page's own icon)
  Maskable,  // the whole square filled, the plane inside the middle circle (a launcher cuts its shape)
};

/// The icon at `size` × `size` pixels, its edges smoothed. Throws
/// std::invalid_argument for a size outside 16 … 1024.
IconPixels DrawAppIcon(int size, IconShape shape = IconShape::Rounded);

/// The same icon as an SVG document (a 256-unit square).
std::string AppIconSvg();

}  // namespace contrail::content

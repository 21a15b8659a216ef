// SPDX-License-Identifier: MIT
// The one home of the single-file libraries' implementations: the font
// rasteriser behind the text atlas and the PNG writer behind screenshots.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>

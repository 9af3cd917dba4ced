// The desktop icons: the game's tile at the freedesktop sizes, written as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

// The icon at size x size pixels, with soft (not keyed) edges.
Image make_desktop_icon(int size);
// An 8-bit RGBA PNG of the image, its deflate stream made of stored blocks.
std::vector<uint8_t> png_encode(const Image& img);
// Writes icons/hicolor/NxN/apps/pellix.png under the data folder for every size the
// desktop asks for; prints the reason and returns false when one cannot be written.
bool icons_write(const std::string& out_dir);

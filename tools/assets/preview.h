// Pictures for looking at the generated data as the game will show it: a board of every
// tile kind for each graphics set, and the title with a menu on it.
#pragma once

#include <string>

// Reads the data folder's files and writes preview BMPs into out_dir. Returns false when a
// file is missing or cannot be read.
bool preview_write(const std::string& data_dir, const std::string& out_dir);

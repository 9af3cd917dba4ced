// Level checker: loads one level-set file as the game does and sums up what it holds.
#pragma once

#include <string>

struct LevelSet;

// Loads the file at path the way the game's catalogue loads it, printing the same
// console line under the file's own name; the set (held in levelset_list), or null
// when the game would only have a placeholder for it.
const LevelSet* lint_load(const std::string& path);

// One line: chapters, levels, limit type, and marbles/colours of every level.
std::string lint_summary(const LevelSet* set);

// 1 when the game could not play the set as it stands: a placeholder, a file with
// errors, or a set without chapters.
int lint_has_error(const LevelSet* set);

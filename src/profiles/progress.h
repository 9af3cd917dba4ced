// Progress rules: a profile's record for a level set, first solutions, level access
// and the level that follows a solved one.
#pragma once

struct LevelSet;
struct Profile;
struct SetInfo;

// The profile's record for the level set: found by name, made when missing, reset
// (with a warning) when the set's sizes changed. Null only when memory ran out.
// Called once at the start of every game.
SetInfo* prf_get_set(Profile* profile, const LevelSet* set);

// Opens the chapter for good. Called whenever a level of it is set up.
void set_open_chapter(SetInfo* info, int chapter);

// Index of the level's solved flag in the record, or -1 when the record cannot hold
// the level. Used wherever a level's flag is read.
int set_level_index(const SetInfo* info, int chapter, int level);

// Marks the level solved and counts it in the profile's totals when it was not solved
// before; true for such a first solution. Called by the game when a level is solved.
bool set_record_solution(Profile* profile, SetInfo* info, int chapter, int level, int score,
                         float ratio);

// Whether the player may jump to the level: solved, or in an open chapter.
// Called by the info panel's level grid.
bool set_level_accessible(const SetInfo* info, int chapter, int level);

// Moves game.chapter_id and game.level_id on to the level that follows a solved one;
// false when the level set is finished. Called by the game loop after a solved level.
bool game_next_level(void);

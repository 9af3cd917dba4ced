// Numbers that several modules agree on: how a level set limits its levels, the
// difficulties, and the name of the profile made when there is none.
#pragma once

// A level set's limit_type: its levels are limited by seconds or by moves.
enum { LIMIT_TIME = 0, LIMIT_MOVES = 1 };

// The configuration's difficulty, in the order of the menu's switch.
enum {
    DIFFICULTY_EASY = 0,
    DIFFICULTY_NORMAL = 1,
    DIFFICULTY_HARD = 2,
    DIFFICULTY_BRAINSTORM = 3,
    DIFFICULTY_COUNT = 4,
};

// The profile a fresh configuration names and a missing profiles file starts with.
#define DEFAULT_PROFILE_NAME "Vandrel"

// A whole game for the loop tests: the built images, fonts and sounds, small level sets
// written here, one profile, and the helpers to start a game and reach its cells.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "loop_driver.h"

struct LevelSet;

class GameTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

public:
    // Chooses the level set of that name for the next game_start.
    static void choose_set(const char* name);
    static LevelSet* set_named(const char* name);
    // Plays a game from game_start to the end of game_run under the script.
    static std::string play(const Script& script);

    // Screen pixel of the middle of cell (x, y) of the level being played.
    static int cx(int x);
    static int cy(int y);
    // Pointer motion to the middle of cell (x, y), then a tap of button there.
    static Step tap_cell(int x, int y, int button = 1);
    static Step point_cell(int x, int y);
    // Until the marble rests.
    static Step until_rest();
    // Key pressed, then released in the following pass.
    static Step press(int sym);
    static Step release(int sym);
    // Escape and 'y': the quit question confirmed.
    static Step quit_game();

    static std::string install;   // the game folder of the suite
    static std::string prfs;      // its profiles file
};

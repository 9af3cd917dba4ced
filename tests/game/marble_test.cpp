// The selected marble in play: selection, legs and their stops with sounds and costs,
// motion, undo, the pointer rule and the figure check, over small maps written as text.
#include "game/marble.h"

#include <string>
#include <vector>

#include "core/globals.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "play_fixture.h"
#include "shell/config.h"
#include "shell/video.h"

namespace {

using Sounds = std::vector<std::string>;

// Rolls marbles across small text maps and checks where they rest, which sounds they play and what
// they cost. A test builds a level with start(), lifts a marble with select() or select_zero(),
// then begins a move with move() and either steps marble_update() by hand or lets play() run it to
// the end. Results are read back from the shared game and level globals, the sound log, the queued
// rectangles and the pixels. Because that state is global, tests that go through several maps call
// start() for each. Map strings are rows, so column x of row y is level.map[x][y].
class MarbleTest : public PlayTest {
protected:
    // Selects the marble of colour 0 and forgets the select sound.
    void select_zero()
    {
        // A selected marble is lifted off the map and its cell reads -1, so the scan finds colour
        // 0 only while that marble still lies there. If several had this colour, the leftmost
        // column would win, then the topmost row.
        for (int x = 0; x < level.map_w; x++)
            for (int y = 0; y < level.map_h; y++)
                if (level.map[x][y].marble == 0) {
                    select(x, y);
                    sounds();
                    return;
                }
        // FAIL() returns from the function it stands in, which is why this helper returns void;
        // the calling test itself goes on.
        FAIL() << "no marble 0 on the map";
    }

    // A whole player move of the selected marble, which must be legal.
    bool play(int dir)
    {
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns bool.
        EXPECT_TRUE(game.legal_dirs & can_bit(dir)) << "direction " << dir << " not legal";
        move(dir);
        return finish();
    }

    // Turns a direction into its bit in legal_dirs. The table is indexed by the direction itself,
    // so it holds only while up, right, down and left are numbered 0 to 3 in that order.
    static int can_bit(int dir)
    {
        static const int bits[4] = {CAN_UP, CAN_RIGHT, CAN_DOWN, CAN_LEFT};
        return bits[dir];
    }

    // The floats can be compared exactly because a finished leg sets the marble onto its target
    // pixel. Cell and pixel position are separate fields, so both are checked.
    bool at_rest_on(int x, int y)
    {
        return !game.moving && game.sel_x == x && game.sel_y == y &&
               game.marble_x == (float)cell_px(x) && game.marble_y == (float)cell_py(y);
    }
};

TEST_F(MarbleTest, SelectingLiftsTheMarbleRedrawsItsCellAndSavesTheUndoPoint)
{
    start({"aaaaaa", "a0  aa", "a  1Ba", "aaaaaa"}, {"9"}, 1, 40);
    // background shows the marble until the selection redraws the cell as bare floor.
    SDL_Rect cell = {(Sint16)cell_px(1), (Sint16)cell_py(1), 32, 32};
    // Paints the cell in the marble's colour, so the floor pixel found after the selection can
    // only come from its redraw.
    SDL_FillRect(game.background, &cell, colour_of(game.background, marble_rgb(0, 0)));
    select(1, 1);

    EXPECT_TRUE(game.sel_active);
    EXPECT_EQ(game.sel_marble, 0);
    EXPECT_EQ(level.map[1][1].marble, -1);
    EXPECT_EQ(game.sel_x, 1);
    EXPECT_EQ(game.sel_y, 1);
    EXPECT_EQ(game.marble_x, (float)cell_px(1));
    EXPECT_EQ(game.marble_y, (float)cell_py(1));
    EXPECT_EQ(game.legal_dirs, CAN_RIGHT | CAN_DOWN);
    EXPECT_EQ(pixel_at(game.background, cell_px(1) + 16, cell_py(1) + 16),
              colour_of(game.background, FLOOR_RGB));
    // The undo record holds the place in pixels together with the limit, which lets an undo return
    // the moves spent since.
    EXPECT_EQ(game.undo_x, cell_px(1));
    EXPECT_EQ(game.undo_y, cell_py(1));
    EXPECT_EQ(game.undo_limit, 40);
    EXPECT_EQ(sounds(), Sounds{"select"});

    // A crumbling wall right next to the marble closes that way.
    select(3, 2);
    EXPECT_EQ(level.map[1][1].marble, 0) << "the first marble went back";
    EXPECT_EQ(game.sel_marble, 1);
    // Marble 1 at (3, 2) has the crumbling wall on its right and a plain wall below, which leaves
    // left and up.
    EXPECT_EQ(game.legal_dirs, CAN_LEFT | CAN_UP);
}

TEST_F(MarbleTest, ATapThatFindsNoMarbleSelectsNothing)
{
    start({"aaaaa", "a0  a", "a   a", "aaaaa"});
    game.pointer_action = PTR_SELECT;  // left over from a motion over a marble
    // marble_select() takes pixels, and an offset of 5 still falls inside the empty cell (2, 2).
    marble_select(cell_px(2) + 5, cell_py(2) + 5);
    EXPECT_FALSE(game.sel_active);
    // Column 20 lies outside this map of 5 columns, so the lookup has no cell to offer.
    marble_select(cell_px(20), cell_py(1));
    EXPECT_FALSE(game.sel_active);
    EXPECT_EQ(sounds(), Sounds{});
}

TEST_F(MarbleTest, DeselectingPutsTheMarbleBackAndForgetsTheUndoPoint)
{
    start({"aaaaa", "a0  a", "aaaaa"});
    select_zero();
    // The marble rolls from (1, 1) to (3, 1), so the check below tells its present cell from the
    // one it was picked up from.
    ASSERT_TRUE(play(DIR_RIGHT));
    marble_deselect();
    EXPECT_FALSE(game.sel_active);
    EXPECT_EQ(level.map[3][1].marble, 0);
    EXPECT_EQ(pixel_at(game.background, cell_px(3) + 5, cell_py(1) + 5),
              colour_of(game.background, marble_rgb(0, 0)));
    // -1 marks an empty undo record.
    EXPECT_EQ(game.undo_x, -1);
    EXPECT_EQ(game.undo_y, -1);
    EXPECT_CURSOR("default");
    // With the record empty, undo neither selects the marble again nor takes it back to (1, 1).
    marble_undo();
    EXPECT_FALSE(game.sel_active);
    EXPECT_EQ(level.map[3][1].marble, 0);
}

// One whole move of marble 0: where it rests, what it played, what it cost.
struct LegCase {
    const char* name;
    std::vector<std::string> map;
    int dir;
    int end_x, end_y;
    Sounds sounds;
    int moves;      // moves charged in a moves-limited set
    int stop_kind;  // kept while the marble rests
};

TEST_F(MarbleTest, MovesEndWhereTheTilesSayWithTheirSoundsAndCosts)
{
    // An arrow that turns the marble is a stop with its own sound and costs a move, and so does
    // the final stop. In the third case marble 0 passes r at (2, 3), turns at u on (4, 3) and ends
    // at (4, 1), for 2 moves. A teleport jump is free, so only the stop after it is charged. A
    // crumbling wall straight ahead goes before the arrow under the marble: at u on (3, 2) it
    // stays, though (3, 1) is open.
    const LegCase cases[] = {
        {"plain stop at a wall", {"aaaaaa", "a0   a", "aaaaaa"}, DIR_RIGHT, 4, 1, {"stop"}, 1, 0},
        {"stop before another marble", {"aaaaaa", "a0  1a", "aaaaaa"}, DIR_RIGHT, 3, 1, {"stop"}, 1, 0},
        {"passes an arrow its way, turns on another",
         {"aaaaaaa", "aaaa aa", "aaaa aa", "a0r u a", "aaaaaaa"}, DIR_RIGHT, 4, 1,
         {"arrow", "stop"}, 2, 0},
        {"stops before an arrow pointing at it", {"aaaaaa", "a0 l a", "aaaaaa"}, DIR_RIGHT, 2, 1,
         {"stop"}, 1, 0},
        {"stops before a one-way tile against it",
         {"aaa", "a0a", "a a", "aUa", "a a", "aaa"}, DIR_DOWN, 1, 2, {"stop"}, 1, 0},
        {"passes a one-way tile its way", {"aaa", "a a", "aUa", "a0a", "aaa"}, DIR_UP, 1, 1,
         {"stop"}, 1, 0},
        {"arrow into a wall gives a leg of length 0", {"aaaaa", "a0 da", "aaaaa"}, DIR_RIGHT, 3,
         1, {"arrow", "stop"}, 2, 0},
        {"arrow with a crumbling wall beyond hits it and keeps the marble",
         {"aaaaaa", "aaa aa", "a0 uBa", "aaaaaa"}, DIR_RIGHT, 3, 2, {"stop"}, 1, TILE_CRUMBLE},
        {"teleport with a crumbling wall beyond hits it and keeps the marble",
         {"aaaaaaa", "a0 wBwa", "aaaaaaa"}, DIR_RIGHT, 3, 1, {"stop"}, 1, TILE_CRUMBLE},
        {"teleport jumps to its partner, the stop there is free",
         {"aaaaaaa", "a0 w  a", "aaaaaaa", "a  w  a", "aaaaaaa"}, DIR_RIGHT, 5, 3,
         {"teleport", "stop"}, 1, 0},
        {"teleport without a partner keeps the marble for free",
         {"aaaaaaa", "a0 w  a", "aaaaaaa"}, DIR_RIGHT, 3, 1, {}, 0, TILE_TELEPORT_0},
    };
    for (const LegCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with 99 moves, so whatever is missing from the limit afterwards is the
        // cost. No map here has a marble 9, so the figure cannot form.
        start(c.map, {"9"}, 1, 99);
        select_zero();
        ASSERT_TRUE(play(c.dir));
        EXPECT_TRUE(at_rest_on(c.end_x, c.end_y))
            << "rests on " << game.sel_x << "," << game.sel_y;
        EXPECT_EQ(sounds(), c.sounds);
        EXPECT_EQ(99 - level.limit, c.moves);
        EXPECT_EQ(game.stop_kind, c.stop_kind);
        EXPECT_EQ(level.map[c.end_x][c.end_y].marble, -1) << "the selected marble stays lifted";
    }
}

TEST_F(MarbleTest, TeleportWithItsPartnerTakenSendsTheMarbleOnFromTheNearOne)
{
    start({"aaaaaaa", "a0 w  a", "aaaaaaa", "a  w  a", "aaaaaaa"});
    // A marble set by hand occupies the partner at (3, 3). The rolling one then keeps its
    // direction and goes on from (3, 1) to (5, 1), with no teleport sound and one move for the
    // final stop.
    level.map[3][3].marble = 4;
    select_zero();
    ASSERT_TRUE(play(DIR_RIGHT));
    EXPECT_TRUE(at_rest_on(5, 1));
    EXPECT_EQ(sounds(), Sounds{"stop"});
    EXPECT_EQ(99 - level.limit, 1);
}

TEST_F(MarbleTest, CrumblingWallTakesThreeHitsThenBreaksAndOpensTheWay)
{
    // C starts with tile_arg 2. The first hit leaves 1, the second 0, and the third turns the tile
    // into floor.
    start({"aaaaaaa", "a0   Ca", "aaaaaaa"});
    select_zero();
    Uint32 floor = colour_of(screen, FLOOR_RGB);
    for (int hit = 1; hit <= 3; hit++) {
        SCOPED_TRACE("hit " + std::to_string(hit));
        // While the marble rests against the wall the way right is closed, so later hits need a
        // run back to (1, 1) first. The sound of that stop is dropped.
        if (hit > 1) {
            ASSERT_TRUE(play(DIR_LEFT));
            sounds();
        }
        // Empties the queue, so a wall rectangle found below belongs to this hit.
        sdl_clear_rects();
        ASSERT_TRUE(play(DIR_RIGHT));
        ASSERT_TRUE(at_rest_on(4, 1));
        int wx = cell_px(5), wy = cell_py(1);
        // The wall cell is redrawn into background, copied to the screen and queued.
        bool queued = false;
        for (int i = 0; i < sdl_rect_count(); i++) {
            SDL_Rect r = sdl_rect_at(i);
            // Other rectangles may be queued as well; it is enough that one of them is exactly the
            // wall cell.
            queued |= r.x == wx && r.y == wy && r.w == 32 && r.h == 32;
        }
        EXPECT_TRUE(queued);
        EXPECT_EQ(pixel_at(screen, wx + 16, wy + 16), pixel_at(game.background, wx + 16, wy + 16));
        if (hit < 3) {
            EXPECT_EQ(sounds(), Sounds{"stop"});
            EXPECT_EQ(level.map[5][1].tile_arg, 2 - hit);
            // This pixel lies on the digit, whose colour is picked by the new tile_arg. Once the
            // wall is broken the same pixel has to be floor.
            EXPECT_EQ(pixel_at(screen, wx + 27, wy + 27), colour_of(screen, DIGIT_RGB[2 - hit]));
            EXPECT_FALSE(game.legal_dirs & CAN_RIGHT);
            EXPECT_EQ(particles.count, 0);
        } else {
            EXPECT_EQ(sounds(), (Sounds{"stop", "explode"}));
            EXPECT_EQ(level.map[5][1].tile, TILE_FLOOR);
            EXPECT_EQ(pixel_at(screen, wx + 27, wy + 27), floor);
            EXPECT_TRUE(game.legal_dirs & CAN_RIGHT);
            EXPECT_EQ(particles.count, 64);
            EXPECT_EQ(game.undo_x, cell_px(4)) << "undo starts past the broken wall";
        }
    }
    // A wall broken with animations off leaves no fragments.
    dl_clear(&particles);
    // A breaks at the first hit. The particle list was emptied just before, so a count of 0 means
    // that this break added none.
    start({"aaaaaa", "a0  Aa", "aaaaaa"});
    Config.animations = 0;
    select_zero();
    ASSERT_TRUE(play(DIR_RIGHT));
    EXPECT_EQ(level.map[4][1].tile, TILE_FLOOR);
    EXPECT_EQ(particles.count, 0);
}

TEST_F(MarbleTest, MarbleRollsAtPointFifteenPixelsPerMillisecondAndLandsExactly)
{
    start({"aaaaaaaaa", "a0      a", "aaaaaaaaa"});
    select_zero();
    move(DIR_RIGHT);
    // Six cells of 32 pixels lie ahead, 192 in all.
    EXPECT_EQ(game.target_x, cell_px(7));
    EXPECT_EQ(game.target_y, cell_py(1));
    EXPECT_CURSOR("busy");
    float x0 = game.marble_x;
    ASSERT_TRUE(marble_update(100));
    EXPECT_FLOAT_EQ(game.marble_x, x0 + 15);
    // The frame advances by 0.024 per millisecond, so 2.4 in this step. The next step would give
    // 4.8, which becomes 0 and not a remainder.
    EXPECT_NEAR(game.roll_frame, 2.4f, 1e-5);
    ASSERT_TRUE(marble_update(100));
    EXPECT_EQ(game.roll_frame, 0.0f) << "4.8 turns round to 0";
    EXPECT_TRUE(game.moving);
    EXPECT_EQ(sounds(), Sounds{});
    // 162 pixels are left: one long frame overshoots and is set back onto the target.
    ASSERT_TRUE(marble_update(2000));
    // 2000 ms would carry the marble 300 pixels, far past the target.
    EXPECT_TRUE(at_rest_on(7, 1));
    EXPECT_EQ(game.roll_frame, 0.0f);
    EXPECT_EQ(sounds(), Sounds{"stop"});

    // Up and left turn the frames backward, from 0 round to 4.
    move(DIR_LEFT);
    ASSERT_TRUE(marble_update(100));
    // Taking 2.4 from 0 falls below zero and gives 4 flat; the next step takes 2.4 from that and
    // leaves 1.6.
    EXPECT_EQ(game.roll_frame, 4.0f);
    ASSERT_TRUE(marble_update(100));
    EXPECT_NEAR(game.roll_frame, 1.6f, 1e-5);
    EXPECT_FLOAT_EQ(game.marble_x, (float)cell_px(7) - 30);
}

TEST_F(MarbleTest, SkipMoveEndsTheLegAtOnce)
{
    start({"aaaaaaaaa", "a0      a", "aaaaaaaaa"});
    select_zero();
    move(DIR_RIGHT);
    // One millisecond alone moves the marble 0.15 pixels, so its rest on (7, 1) comes from the
    // flag. Sound and charge are those of a leg rolled out in full, and the flag is used up.
    game.skip_move = true;
    ASSERT_TRUE(marble_update(1));
    EXPECT_TRUE(at_rest_on(7, 1));
    EXPECT_FALSE(game.skip_move);
    EXPECT_EQ(sounds(), Sounds{"stop"});
    EXPECT_EQ(99 - level.limit, 1);
}

TEST_F(MarbleTest, UndoInTheMiddleOfAChainGivesBackEveryMoveOfIt)
{
    start({"aaaaaaa", "aaaa aa", "aaaa aa", "a0r u a", "aaaaaaa"});
    select_zero();
    move(DIR_RIGHT);
    // Steps of 10 ms are 1.5 pixels each, fine enough to stop just after the turn at (4, 3), with
    // the 64-pixel leg upward still ahead.
    while (game.move_dir != DIR_UP)
        ASSERT_TRUE(marble_update(10));
    ASSERT_TRUE(game.moving);
    // The turn has already charged its move, although the chain is not over.
    ASSERT_EQ(level.limit, 98);
    marble_undo();
    EXPECT_TRUE(at_rest_on(1, 3));
    EXPECT_EQ(level.limit, 99);
    EXPECT_EQ(game.stop_kind, 0);
    // The start cell (1, 3) has walls on its other three sides.
    EXPECT_EQ(game.legal_dirs, CAN_RIGHT);
    // The record stays: a second undo changes nothing.
    marble_undo();
    EXPECT_TRUE(at_rest_on(1, 3));
    EXPECT_EQ(level.limit, 99);
}

TEST_F(MarbleTest, UndoRightAfterAWallBrokeChangesNothing)
{
    start({"aaaaaa", "a0  Aa", "aaaaaa"});
    select_zero();
    ASSERT_TRUE(play(DIR_RIGHT));
    ASSERT_EQ(level.map[4][1].tile, TILE_FLOOR);
    // Breaking the wall moved the undo record to (3, 1) with the limit of 98, so the undo sets the
    // marble where it already is and gives no move back.
    marble_undo();
    EXPECT_TRUE(at_rest_on(3, 1));
    EXPECT_EQ(level.limit, 98);
}

TEST_F(MarbleTest, AfterAWallHitTheNextMoveStillBelongsToTheSameUndo)
{
    start({"aaaaaa", "a0  Ba", "aaa aa", "aaa aa", "aaaaaa"});
    select_zero();
    ASSERT_TRUE(play(DIR_RIGHT));
    ASSERT_EQ(level.map[4][1].tile_arg, 0);
    // A stop against a wall that still stands does not close the undo record. The limit falls from
    // 99 to 98 at the wall and to 97 at (3, 3), and a single undo returns both moves.
    ASSERT_TRUE(play(DIR_DOWN));
    ASSERT_TRUE(at_rest_on(3, 3));
    ASSERT_EQ(level.limit, 97);
    marble_undo();
    EXPECT_TRUE(at_rest_on(1, 1));
    EXPECT_EQ(level.limit, 99);
}

TEST_F(MarbleTest, SelectingAgainMakesTheSelectedMarblesRestTheUndoPoint)
{
    start({"aaaaaa", "a0   a", "a    a", "a   1a", "aaaaaa"});
    select_zero();
    ASSERT_TRUE(play(DIR_RIGHT));
    // Before this tap the record points at (1, 1), where the roll began; selecting again rewrites
    // it to (4, 1).
    select(4, 1);  // the same marble, tapped again
    marble_undo();
    EXPECT_TRUE(at_rest_on(4, 1));

    ASSERT_TRUE(play(DIR_DOWN));
    ASSERT_TRUE(at_rest_on(4, 2));
    // Both animation frames are set by hand to values other than 0, so the zeros below show that
    // the selection resets them.
    game.sframe_anim.frame = 4;
    game.frame_anim.frame = 2.5f;
    select(4, 3);  // the other marble
    EXPECT_EQ(level.map[4][2].marble, 0);
    EXPECT_EQ(game.sframe_anim.frame, 0.0f);
    EXPECT_EQ(game.frame_anim.frame, 0.0f);
    EXPECT_EQ(game.undo_x, cell_px(4));
    EXPECT_EQ(game.undo_y, cell_py(3));
    // Marble 1 rolls from (4, 3) to (1, 3), and the undo brings back this marble, not the one
    // selected before it.
    ASSERT_TRUE(play(DIR_LEFT));
    marble_undo();
    EXPECT_TRUE(at_rest_on(4, 3));
    EXPECT_EQ(game.sel_marble, 1);
}

TEST_F(MarbleTest, UndoNeverGivesTimeBack)
{
    start({"aaaaaa", "a0   a", "aaaaaa"}, {"9"}, 0, 5);
    level.limit = 6000;
    select_zero();
    ASSERT_TRUE(play(DIR_RIGHT));
    EXPECT_EQ(level.limit, 6000) << "stops cost no moves in a time-limited set";
    // Plays the part of 2 seconds going by. The limit was 6000 at the selection, and restoring
    // that value as in a moves-limited set would hand the time back.
    level.limit = 4000;
    marble_undo();
    EXPECT_TRUE(at_rest_on(1, 1));
    EXPECT_EQ(level.limit, 4000);
}

TEST_F(MarbleTest, RunningOutOfMovesEndsTheLevelUnlessTheLastMoveFormsTheFigure)
{
    struct Case {
        std::vector<std::string> figure;
        int limit;
        bool goes_on, solved;
    } cases[] = {
        {{"10"}, 1, true, true},    // the last move forms the figure
        {{"01"}, 1, false, false},  // the last move does not
        {{"01"}, 2, true, false},   // a move is left
    };
    for (const Case& c : cases) {
        // Marble 0 rolls from (4, 1) to (2, 1), next to marble 1 at (1, 1), which forms the row
        // 10. In the first case the limit reaches 0 with that stop, yet the formed figure keeps
        // the level going.
        start({"aaaaaa", "a1  0a", "aaaaaa"}, c.figure, 1, c.limit);
        select_zero();
        move(DIR_LEFT);
        EXPECT_EQ(finish(), c.goes_on) << c.figure[0] << " with " << c.limit;
        EXPECT_EQ(game.level_solved, c.solved);
        EXPECT_EQ(level.map[2][1].marble, -1) << "the check puts the marble back out";
    }
}

TEST_F(MarbleTest, ARingOfArrowsRunsUntilTheMovesAreGoneOrForeverOnTime)
{
    const std::vector<std::string> ring = {"aaaaa", "ar0da", "a a a", "au la", "aaaaa"};
    start(ring, {"9"}, 1, 10);
    select_zero();
    move(DIR_RIGHT);
    // Each corner arrow costs a move, so ten turns bring the limit to 0 and end a chain that has
    // no resting place.
    EXPECT_FALSE(finish());
    EXPECT_EQ(level.limit, 0);

    start(ring, {"9"}, 0, 60);
    select_zero();
    move(DIR_RIGHT);
    // 3000 steps of 10 ms are 30 seconds, about 17 rounds of the 256-pixel ring.
    for (int i = 0; i < 3000; i++)
        ASSERT_TRUE(marble_update(10));
    EXPECT_TRUE(game.moving);
}

TEST_F(MarbleTest, FormingTheFigureSetsSolvedAndUndoingItClearsIt)
{
    // The figure needs 0 below 1, with a free place in between that asks for nothing.
    start({"aaaaaa", "a1   a", "a    a", "a   0a", "a    a", "aaaaaa"}, {"1 ", "  ", "0 "});
    select_zero();
    // The marble rolls from (4, 3) to (1, 3), two rows below marble 1 at (1, 1), which matches the
    // left column of the figure.
    ASSERT_TRUE(play(DIR_LEFT));
    EXPECT_TRUE(game.level_solved);
    EXPECT_TRUE(game.sel_active);
    // The lifted marble counted in the figure check, yet its cell has to be empty again
    // afterwards.
    EXPECT_EQ(level.map[1][3].marble, -1);
    marble_undo();
    EXPECT_FALSE(game.level_solved);
}

// The pointer around a marble selected at (2, 2) of an open room whose cell above is a wall.
struct PointerCase {
    const char* name;
    int dx, dy;  // from the centre of the selected cell
    int action;
    const char* cursor;
};

TEST_F(MarbleTest, PointerShowsWhatATapWouldDo)
{
    // The larger of the two distances picks the direction, and a tie goes to the vertical: (40,
    // 40) is down, (-40, -40) is up, which the wall at (2, 1) closes. A marble under the pointer
    // comes first: (64, 64) is a diagonal too, but it falls on marble 1 at (4, 4).
    const PointerCase cases[] = {
        {"own cell", 10, -10, PTR_SELECT, "select"},
        {"another marble", 64, 64, PTR_SELECT, "select"},
        {"right", 50, 10, PTR_RIGHT, "right"},
        {"left", -50, -10, PTR_LEFT, "left"},
        {"exact diagonal goes down", 40, 40, PTR_DOWN, "down"},
        {"exact diagonal up is the wall", -40, -40, PTR_NONE, "default"},
        {"up is illegal", 3, -60, PTR_NONE, "default"},
    };
    start({"aaaaaa", "a a  a", "a 0  a", "a    a", "a   1a", "aaaaaa"});
    select_zero();
    int cx = cell_px(2) + 16, cy = cell_py(2) + 16;
    for (const PointerCase& c : cases) {
        // Overwritten before each call, so an action left from the previous case cannot pass for a
        // new one.
        game.pointer_action = -1;
        pointer_update(cx + c.dx, cy + c.dy);
        EXPECT_EQ(game.pointer_action, c.action) << c.name;
        EXPECT_CURSOR(c.cursor) << c.name;
    }
    // Right of x = 440 is the panel, whatever lies toward it.
    pointer_update(440, cy);
    EXPECT_EQ(game.pointer_action, PTR_RIGHT);
    pointer_update(441, cy);
    EXPECT_EQ(game.pointer_action, PTR_NONE);
    EXPECT_CURSOR("default");

    // While the marble moves only the cursor follows: busy over the board.
    game.pointer_action = PTR_RIGHT;
    move(DIR_RIGHT);
    pointer_update(440, cy);
    EXPECT_CURSOR("busy");
    pointer_update(441, cy);
    EXPECT_CURSOR("default");
    // Had the action been worked out during the motion, the pointer at 441 would have changed it
    // to PTR_NONE.
    EXPECT_EQ(game.pointer_action, PTR_RIGHT);

    // Nothing selected: only marbles answer.
    finish();
    // The marble came to rest at (4, 2) and is put down there, so its old cell (2, 2) under the
    // pointer is now empty.
    marble_deselect();
    pointer_update(cx, cy);
    EXPECT_EQ(game.pointer_action, PTR_NONE);
    pointer_update(cell_px(4) + 1, cell_py(4) + 1);
    EXPECT_EQ(game.pointer_action, PTR_SELECT);
}

TEST_F(MarbleTest, PointerUpTo31PixelsOffTheBoardCountsAsTheFirstColumnOrRow)
{
    start({"0   ", "    ", "    ", "    "});
    // The limit of 31 agrees with integer division, which rounds toward zero: -31 / 32 is 0, the
    // first column, while -32 / 32 is -1.
    pointer_update(game.board_x - 31, game.board_y + 5);
    EXPECT_EQ(game.pointer_action, PTR_SELECT);
    pointer_update(game.board_x + 5, game.board_y - 31);
    EXPECT_EQ(game.pointer_action, PTR_SELECT);
    pointer_update(game.board_x - 32, game.board_y + 5);
    EXPECT_EQ(game.pointer_action, PTR_NONE);
}

TEST_F(MarbleTest, AMapNotClosedByWallsStopsMarblesAtItsEdge)
{
    // An arrow sending the marble off the map gives a leg of length 0.
    start({"0u  ", "    ", "    ", "    "});
    select_zero();
    // The arrow at (1, 0) points up and out of the map. The turn and the stop of length 0 cost a
    // move each.
    ASSERT_TRUE(play(DIR_RIGHT));
    EXPECT_TRUE(at_rest_on(1, 0));
    EXPECT_EQ(sounds(), (Sounds{"arrow", "stop"}));
    EXPECT_EQ(99 - level.limit, 2);
    ASSERT_TRUE(play(DIR_DOWN));
    EXPECT_TRUE(at_rest_on(1, 3));
    ASSERT_TRUE(play(DIR_RIGHT));
    EXPECT_TRUE(at_rest_on(3, 3));
    EXPECT_EQ(game.legal_dirs, CAN_UP | CAN_LEFT);

    // The largest map, open everywhere, with the marble in its far corner.
    std::vector<std::string> big(MAP_MAX_H, std::string(MAP_MAX_W, ' '));
    big[MAP_MAX_H - 1][MAP_MAX_W - 1] = '0';
    start(big);
    select_zero();
    EXPECT_EQ(game.legal_dirs, CAN_UP | CAN_LEFT);
    // The pointer is 40 pixels past the far corner on both axes, beyond the last cell. No result
    // is checked; the call exercises the lookup at its upper bounds.
    pointer_update(game.board_x + 32 * MAP_MAX_W + 40, game.board_y + 32 * MAP_MAX_H + 40);
    ASSERT_TRUE(play(DIR_UP));
    EXPECT_TRUE(at_rest_on(MAP_MAX_W - 1, 0));
}

}  // namespace

// The rule book: entry, legal directions, legs, stops, whole moves, the figure check,
// allowances, the clock and scores, on small maps written in the level-set characters.
#include "game/rules.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One map character as the level-set format reads it.
Cell cell_of(char ch)
{
    return levelset_map_cell(ch);
}

// A level from map rows and figure rows. Everything outside the map is floor, so a rule
// that looked past the map's edge would let marbles run on.
Level make_level(const std::vector<std::string>& rows, const std::vector<std::string>& fig = {"0 "},
                 int limit = 10)
{
    return level_from_text(rows, fig, limit, TILE_FLOOR, '#');
}

// The map back as text (marbles, walls, crumbling walls with their hits, floor).
std::vector<std::string> map_text(const Level& lv)
{
    std::vector<std::string> rows;
    for (int y = 0; y < lv.map_h; y++) {
        std::string r;
        for (int x = 0; x < lv.map_w; x++) {
            const Cell& c = lv.map[x][y];
            // A marble hides the tile under it, so these rows cannot show whether a teleport or an
            // arrow is still there. Kinds without a branch of their own are looked up by number: 2
            // gives 'U', 9 gives 'r' and 11 to 14 give 'w' to 'z'.
            if (c.marble >= 0)
                r += (char)('0' + c.marble);
            else if (c.tile == TILE_FLOOR)
                r += ' ';
            else if (c.tile == TILE_WALL)
                r += (char)('a' + c.tile_arg);
            else if (c.tile == TILE_CRUMBLE)
                r += (char)('A' + c.tile_arg);
            else if (c.tile == TILE_EMPTY)
                r += '#';
            else
                r += "??UDLRudlr?wxyz"[c.tile];
        }
        rows.push_back(r);
    }
    return rows;
}

// The first marble of a colour, column by column.
void find_marble(const Level& lv, int colour, int* x, int* y)
{
    // Counts with the caller's own x and y, so they hold the cell on return. FAIL can only be used
    // in a function that returns void, hence the pointers; when nothing matches they are left at
    // map_w and map_h, outside the map.
    for (*x = 0; *x < lv.map_w; (*x)++)
        for (*y = 0; *y < lv.map_h; (*y)++)
            if (lv.map[*x][*y].marble == colour)
                return;
    FAIL() << "no marble " << colour;
}

const char* dir_name(int dir) { return dir == DIR_UP ? "up" : dir == DIR_RIGHT ? "right" : dir == DIR_DOWN ? "down" : "left"; }

// ---- Entry and legal directions ---------------------------------------------------

TEST(Rules, EntryTableByTileAndDirection)
{
    // Kinds a marble cannot enter besides walls and crumbling walls, per direction.
    const std::vector<int> closed[4] = {{3, 4, 5, 7}, {2, 3, 4, 8}, {2, 4, 5, 6}, {2, 3, 5, 9}};
    // The rows of closed stand for up, right, down and left. Going up, 3, 4 and 5 are the one-way
    // tiles down, left and right, and 7 is the arrow pointing down. Arrows that point sideways are
    // open, since a marble has to reach them to be turned.
    for (int dir = 0; dir < 4; dir++) {
        for (int kind = 0; kind < 16; kind++) {
            Level lv = make_level({"aaaa", "a  a", "a  a", "aaaa"});
            lv.map[1][1].tile = kind;
            bool expect = kind != TILE_WALL && kind != TILE_CRUMBLE &&
                          std::find(closed[dir].begin(), closed[dir].end(), kind) == closed[dir].end();
            EXPECT_EQ(rules_cell_open(&lv, 1, 1, dir), expect) << dir_name(dir) << " kind " << kind;
            lv.map[1][1].marble = 3;
            EXPECT_FALSE(rules_cell_open(&lv, 1, 1, dir)) << "a marble blocks";
        }
    }
}

TEST(Rules, LegalDirectionsCountOnlyTheNeighbours)
{
    // The masks are compared whole, so a direction too many fails as well as one too few. In the
    // second map the wall is above, the crumbling wall to the left and marble 1 below, which
    // leaves only right.
    struct Case {
        std::vector<std::string> map;
        int expect;
        const char* why;
    } cases[] = {
        {{"aaaaa", "a   a", "a 0 a", "a   a", "aaaaa"}, CAN_LEFT | CAN_RIGHT | CAN_UP | CAN_DOWN, "open room"},
        {{"aaaaa", "a a a", "aA0 a", "a 1 a", "aaaaa"}, CAN_RIGHT, "wall, crumbling wall and marble next door"},
        {{"aaaaaa", "a    a", "aA 0 a", "a    a", "aaaaaa"}, CAN_LEFT | CAN_RIGHT | CAN_UP | CAN_DOWN, "crumbling wall two cells away"},
        {{"aaaaa", "a d a", "ar0la", "a u a", "aaaaa"}, 0, "arrows pointing at the marble"},
        {{"    ", " 0  ", "    ", "    "}, CAN_LEFT | CAN_RIGHT | CAN_UP | CAN_DOWN, "open map, not at its edge"},
        {{"0   ", "    ", "    ", "    "}, CAN_RIGHT | CAN_DOWN, "the map's edge counts as a wall"},
    };
    for (const Case& c : cases) {
        Level lv = make_level(c.map);
        int x, y;
        find_marble(lv, 0, &x, &y);
        lv.map[x][y].marble = -1;  // lifted, as the game does
        EXPECT_EQ(rules_legal_dirs(&lv, x, y), c.expect) << c.why;
    }
    // Resting on a one-way tile allows only its own axis.
    const char* oneways = "UDLR";
    const int axis[4] = {CAN_UP | CAN_DOWN, CAN_UP | CAN_DOWN, CAN_LEFT | CAN_RIGHT, CAN_LEFT | CAN_RIGHT};
    // All four neighbours are floor, so whatever is missing from the mask comes from the tile at
    // (2, 2) itself. No marble is needed there: the rule takes a cell and tells where one could
    // go.
    for (int k = 0; k < 4; k++) {
        Level lv = make_level({"aaaaa", "a   a", "a   a", "a   a", "aaaaa"});
        lv.map[2][2].tile = cell_of(oneways[k]).tile;
        EXPECT_EQ(rules_legal_dirs(&lv, 2, 2), axis[k]) << oneways[k];
    }
}

// ---- One leg ----------------------------------------------------------------------

TEST(Rules, WalkOfOneLeg)
{
    // stop_kind is 0 when the next cell is simply closed, otherwise the kind that ended the leg.
    // In the third case the marble leaves (1,1), crosses the right arrow at (2,1) and ends on the
    // up arrow at (4,1). A crumbling wall just beyond wins over the arrow or teleport the marble
    // stands on.
    struct Case {
        std::vector<std::string> map;
        int dir;
        int end_x, end_y, stop_kind;
        const char* why;
    } cases[] = {
        {{"aaaaaaa", "a0    a", "aaaaaaa"}, DIR_RIGHT, 5, 1, 0, "slides to the wall"},
        {{"aaaaaaa", "a0 1  a", "aaaaaaa"}, DIR_RIGHT, 2, 1, 0, "stops before a marble"},
        {{"aaaaaaa", "a0r u a", "aaaaaaa"}, DIR_RIGHT, 4, 1, TILE_ARROW_UP, "passes an arrow its way, stops on a turning one"},
        {{"aaaaaaa", "a0  l a", "aaaaaaa"}, DIR_RIGHT, 3, 1, 0, "stops before an arrow against it"},
        {{"aaaaaaa", "a0 d  a", "aaaaaaa"}, DIR_RIGHT, 3, 1, TILE_ARROW_DOWN, "stops on a crossing arrow"},
        {{"aaa", "a0a", "a a", "aUa", "a a", "aaa"}, DIR_DOWN, 1, 2, 0, "moving down stops before one-way up"},
        {{"aaa", "a a", "aUa", "a a", "a0a", "aaa"}, DIR_UP, 1, 1, 0, "moving up passes one-way up"},
        {{"aaaaaa", "a0 R a", "aaaaaa"}, DIR_RIGHT, 4, 1, 0, "passes one-way right"},
        {{"aaaaaa", "a0 L a", "aaaaaa"}, DIR_RIGHT, 2, 1, 0, "stops before one-way left"},
        {{"aaaaaa", "a0 # a", "aaaaaa"}, DIR_RIGHT, 4, 1, 0, "passes a cell with no tile"},
        {{"aaaaaa", "a0a  a", "aaaaaa"}, DIR_RIGHT, 1, 1, 0, "first cell closed: length 0"},
        {{"aaaaaa", "a0  Ca", "aaaaaa"}, DIR_RIGHT, 3, 1, TILE_CRUMBLE, "stops before a crumbling wall"},
        {{"aaaaaa", "a0 uCa", "aaaaaa"}, DIR_RIGHT, 3, 1, TILE_CRUMBLE, "arrow with a crumbling wall beyond"},
        {{"aaaaaa", "a0 wAa", "aaaaaa"}, DIR_RIGHT, 3, 1, TILE_CRUMBLE, "teleport with a crumbling wall beyond"},
        {{"aaaaaa", "a0 x a", "aaaaaa"}, DIR_RIGHT, 3, 1, TILE_TELEPORT_1, "stops on a teleport"},
        {{"      ", " 0    ", "      "}, DIR_RIGHT, 5, 1, 0, "an open map ends at its last column"},
        {{"      ", " 0    ", "      "}, DIR_UP, 1, 0, 0, "and at its first row"},
    };
    for (const Case& c : cases) {
        Level lv = make_level(c.map);
        int x, y;
        find_marble(lv, 0, &x, &y);
        lv.map[x][y].marble = -1;
        Leg leg = rules_walk_leg(&lv, x, y, c.dir);
        EXPECT_EQ(leg.x, c.end_x) << c.why;
        EXPECT_EQ(leg.y, c.end_y) << c.why;
        EXPECT_EQ(leg.stop_kind, c.stop_kind) << c.why;
    }
}

// A stop of this kind at (x, y) after moving in dir: what it did to the wall beyond.
int crumble_after_stop(Level* lv, int x, int y, int dir, int kind = TILE_CRUMBLE)
{
    // Expects what all its callers need, that the stop rests and costs 1, and returns only the
    // effect on the wall. The level is changed, so repeated calls wear the wall down.
    StopResult s;
    rules_stop(lv, x, y, dir, kind, &s);
    EXPECT_EQ(s.next, STOP_REST);
    EXPECT_EQ(s.cost, 1);
    return s.crumble;
}

TEST(Rules, CrumblingWallTakesOneHitMoreThanItsArg)
{
    // The letters A, B and C give tile_arg 0, 1 and 2, and the X in the map only keeps a place for
    // them. For C the first two hits leave 1 and 0, and the third turns the wall into floor.
    const char kinds[] = "ABC";
    for (int arg = 0; arg < 3; arg++) {
        Level lv = make_level({"aaaaa", "a0 Xa", "aaaaa"});
        lv.map[3][1] = cell_of(kinds[arg]);
        for (int hit = 0; hit < arg; hit++) {
            EXPECT_EQ(crumble_after_stop(&lv, 2, 1, DIR_RIGHT), CRUMBLE_HIT);
            EXPECT_EQ(lv.map[3][1].tile_arg, arg - hit - 1);
        }
        EXPECT_EQ(crumble_after_stop(&lv, 2, 1, DIR_RIGHT), CRUMBLE_BROKEN) << kinds[arg];
        EXPECT_EQ(lv.map[3][1].tile, TILE_FLOOR);
        EXPECT_EQ(crumble_after_stop(&lv, 2, 1, DIR_RIGHT), CRUMBLE_NONE);
        EXPECT_EQ(rules_legal_dirs(&lv, 2, 1) & CAN_RIGHT, CAN_RIGHT) << "the way is open now";
    }
    // Nothing happens to a plain wall, and nothing is read past the map's edge.
    Level lv = make_level({"aaaa", "a0 a", "aaaa"});
    EXPECT_EQ(crumble_after_stop(&lv, 2, 1, DIR_RIGHT), CRUMBLE_NONE);
    EXPECT_EQ(crumble_after_stop(&lv, 3, 1, DIR_RIGHT), CRUMBLE_NONE);
    EXPECT_EQ(lv.map[3][1].tile, TILE_WALL);
    // Only a stop before the wall hits it.
    Level before = make_level({"aaaaa", "a0 Ba", "aaaaa"});
    // Kind 0 with a B wall right beyond: the kind handed in decides about the hit, not the
    // neighbour, so tile_arg stays 1.
    EXPECT_EQ(crumble_after_stop(&before, 2, 1, DIR_RIGHT, 0), CRUMBLE_NONE);
    EXPECT_EQ(before.map[3][1].tile_arg, 1);
}

TEST(Rules, WhatAStopDoesNext)
{
    // Teleports 'w' at (3,1) and (1,3), one 'x' at (3,3); an arrow 'd' at (2,2).
    struct Case {
        // Each row is one stop and what has to follow. The direction changes only at the arrow. In
        // the third row the marble stands on the w at (3,1) and goes on from its partner at (1,3),
        // still heading right, at no cost.
        int x, y, dir, kind;
        int next, cell_x, cell_y, next_dir, cost;
        const char* why;
    } cases[] = {
        {2, 1, DIR_RIGHT, 0, STOP_REST, 2, 1, DIR_RIGHT, 1, "a plain stop rests"},
        {2, 2, DIR_LEFT, TILE_ARROW_DOWN, STOP_TURN, 2, 2, DIR_DOWN, 1, "an arrow turns"},
        {3, 1, DIR_RIGHT, TILE_TELEPORT_0, STOP_JUMP, 1, 3, DIR_RIGHT, 0, "a free partner: jump"},
        {3, 3, DIR_UP, TILE_TELEPORT_1, STOP_REST, 3, 3, DIR_UP, 0, "no partner: rest"},
    };
    for (const Case& c : cases) {
        Level lv = make_level({"aaaaa", "a  wa", "a d a", "aw xa", "aaaaa"});
        Level before = lv;
        StopResult s;
        rules_stop(&lv, c.x, c.y, c.dir, c.kind, &s);
        EXPECT_EQ(s.next, c.next) << c.why;
        EXPECT_EQ(s.cell, rules_board_cell(c.cell_x, c.cell_y)) << c.why;
        EXPECT_EQ(s.dir, c.next_dir) << c.why;
        EXPECT_EQ(s.cost, c.cost) << c.why;
        EXPECT_EQ(s.crumble, CRUMBLE_NONE) << c.why;
        EXPECT_EQ(memcmp(&lv, &before, sizeof(lv)), 0) << c.why << ": the level changed";
    }
    // A taken partner: on the same way from the near one.
    Level lv = make_level({"aaaaa", "a  wa", "a d a", "aw xa", "aaaaa"});
    // Blocks the far w. The stop then gives STOP_ON instead of STOP_REST: the marble rolls on from
    // (3,1) in its old direction, and the teleport still costs nothing.
    lv.map[1][3].marble = 2;
    StopResult s;
    rules_stop(&lv, 3, 1, DIR_RIGHT, TILE_TELEPORT_0, &s);
    EXPECT_EQ(s.next, STOP_ON);
    EXPECT_EQ(s.cell, rules_board_cell(3, 1));
    EXPECT_EQ(s.dir, DIR_RIGHT);
    EXPECT_EQ(s.cost, 0);
}

TEST(Rules, TeleportPartnerIsTheFirstOtherInColumnOrder)
{
    // Teleports 'w' at (1,3), (3,1), (3,2): columns first, then rows.
    Level lv = make_level({"aaaaa", "a  wa", "a  wa", "aw  a", "aaaaa"});
    // Packing the answer as px * 10 + py checks both at once: 13 is (1,3). From (3,1) and from
    // (3,2) the first other w in column order is (1,3), and from (1,3) it is (3,1), so no jump
    // ever leads to (3,2).
    int px = -1, py = -1;
    EXPECT_EQ(rules_teleport_partner(&lv, 3, 1, TILE_TELEPORT_0, &px, &py), TELEPORT_JUMP);
    EXPECT_EQ(px * 10 + py, 13);
    EXPECT_EQ(rules_teleport_partner(&lv, 3, 2, TILE_TELEPORT_0, &px, &py), TELEPORT_JUMP);
    EXPECT_EQ(px * 10 + py, 13);
    EXPECT_EQ(rules_teleport_partner(&lv, 1, 3, TILE_TELEPORT_0, &px, &py), TELEPORT_JUMP);
    EXPECT_EQ(px * 10 + py, 31);
    lv.map[3][1].marble = 4;  // only the first match counts, even when it is taken
    EXPECT_EQ(rules_teleport_partner(&lv, 1, 3, TILE_TELEPORT_0, &px, &py), TELEPORT_BLOCKED);
    EXPECT_EQ(px * 10 + py, 31);
    EXPECT_EQ(rules_teleport_partner(&lv, 1, 1, TILE_TELEPORT_1, &px, &py), TELEPORT_NONE);
}

// ---- Whole moves ------------------------------------------------------------------

TEST(Rules, WholeMoves)
{
    // legs counts the walks, even those of length 0, and charge adds up the cost of the stops. In
    // the first row the marble rolls from (1,2) to the arrow at (3,2) for 1, turns up and rests at
    // (3,1) for 1 more. In the third row the first stop is a teleport, so only the rest is
    // charged.
    struct Case {
        std::vector<std::string> before;
        int dir;
        std::vector<std::string> after;
        int outcome, stop_kind, legs, charge;
        const char* why;
        int block_x = -1, block_y = -1;  // a marble put onto a teleport there
    } cases[] = {
        {{"aaaaa", "a   a", "a0 ua", "aaaaa"}, DIR_RIGHT, {"aaaaa", "a  0a", "a  ua", "aaaaa"}, MOVE_DONE, 0, 2, 2,
         "an arrow turns the marble; both legs cost"},
        {{"aaaaa", "a  aa", "a0 ua", "aaaaa"}, DIR_RIGHT, {"aaaaa", "a  aa", "a  0a", "aaaaa"}, MOVE_DONE, 0, 2, 2,
         "an arrow into a wall: a leg of length 0 that costs one more"},
        {{"aaaaaaa", "a0 w  a", "aw    a", "aaaaaaa"}, DIR_RIGHT, {"aaaaaaa", "a  w  a", "aw   0a", "aaaaaaa"}, MOVE_DONE, 0, 2, 1,
         "partner free: the marble jumps and goes on; the teleport stop is free"},
        {{"aaaaaaa", "a0 w  a", "aw    a", "aaaaaaa"}, DIR_RIGHT, {"aaaaaaa", "a  w 0a", "a1    a", "aaaaaaa"}, MOVE_DONE, 0, 2, 1,
         "partner taken: goes on from the near one", 1, 2},
        {{"aaaaaa", "a0 w a", "a    a", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a  0 a", "a    a", "aaaaaa"}, MOVE_DONE, TILE_TELEPORT_0, 1, 0,
         "no partner: rests on the teleport for nothing"},
        {{"aaaaaa", "a0  Ba", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a  0Aa", "aaaaaa"}, MOVE_DONE, TILE_CRUMBLE, 1, 1,
         "hits a crumbling wall"},
        {{"aaaaaa", "a0  Aa", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a  0 a", "aaaaaa"}, MOVE_DONE, TILE_CRUMBLE, 1, 1,
         "breaks it on its last hit"},
        {{"aaaaaa", "a0 uCa", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a  0Ba", "aaaaaa"}, MOVE_DONE, TILE_CRUMBLE, 1, 1,
         "an arrow before a crumbling wall: the wall is hit, the marble stays on the arrow"},
        {{"aaaaaaa", "a0 w  a", "a   wAa", "aaaaaaa"}, DIR_RIGHT, {"aaaaaaa", "a  w  a", "a   0 a", "aaaaaaa"}, MOVE_DONE, TILE_CRUMBLE, 2, 1,
         "a teleport whose partner stands before a crumbling wall"},
        {{"aaaaaa", "a r da", "a    a", "a0u la", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a r da", "a    a", "a0u la", "aaaaaa"}, MOVE_ENDLESS, 0, 0, 0,
         "a ring of four arrows never ends"},
        {{"aaaaaaaaa", "a0w w w a", "aaaaaaaaa"}, DIR_RIGHT, {"aaaaaaaaa", "a0w w w a", "aaaaaaaaa"}, MOVE_ENDLESS, 0, 0, 0,
         "three teleports of one kind send it round for ever"},
        {{"aaaaaa", "a0Aa a", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a0Aa a", "aaaaaa"}, MOVE_ILLEGAL, 0, 0, 0,
         "a crumbling wall next door cannot be hit by the player"},
        {{"aaaaaa", "a d la", "a 0 ua", "a    a", "aaaaaa"}, DIR_RIGHT, {"aaaaaa", "a d la", "a   ua", "a 0  a", "aaaaaa"}, MOVE_DONE, 0, 4, 4,
         "arrows lead the marble back over its own start cell"},
        {{"     ", " 0   ", "     "}, DIR_DOWN, {"     ", "     ", " 0   "}, MOVE_DONE, 0, 1, 1,
         "a map not closed by walls ends at its edge"},
    };
    // The row with teleports at x = 2, 4 and 6 shows how a move gets caught: from 2 the marble
    // jumps to 4, rolls to 6, jumps to 2, rolls to 4 and jumps to 2 again. It has already started
    // a leg there in the same direction, so the move is endless.
    for (const Case& c : cases) {
        Level lv = make_level(c.before);
        // One character holds a marble or a tile, so a marble on a teleport has to be added
        // afterwards. It gets colour 1, because find_marble looks for colour 0.
        if (c.block_x >= 0)
            lv.map[c.block_x][c.block_y].marble = 1;
        int x, y;
        find_marble(lv, 0, &x, &y);
        MoveResult r;
        int outcome = rules_move(&lv, x, y, c.dir, &r);
        EXPECT_EQ(outcome, c.outcome) << c.why;
        // Checked for each outcome: in the illegal and endless rows the map after repeats the map
        // before, so a move that is not carried out must leave it alone.
        EXPECT_EQ(map_text(lv), c.after) << c.why;
        if (outcome != MOVE_DONE || c.outcome != MOVE_DONE)
            continue;
        EXPECT_EQ(r.stop_kind, c.stop_kind) << c.why;
        EXPECT_EQ(r.legs, c.legs) << c.why;
        EXPECT_EQ(r.charge, c.charge) << c.why;
        EXPECT_EQ(r.colour, 0);
    }
}

TEST(Rules, ThreeHitsFromTwoCellsAway)
{
    // The player must back off between hits: next to the wall its direction is not legal.
    Level lv = make_level({"aaaaaa", "a0  Ca", "aaaaaa"});
    MoveResult r;
    const char* walls[] = {"B", "A", " "};
    // Each round rolls from (1,1) to (3,1) and hits the wall at (4,1) once, so C becomes B, then
    // A, then floor.
    for (int hit = 0; hit < 3; hit++) {
        ASSERT_EQ(rules_move(&lv, 1, 1, DIR_RIGHT, &r), MOVE_DONE);
        EXPECT_EQ(map_text(lv)[1].substr(3, 2), std::string("0") + walls[hit]);
        EXPECT_EQ(rules_move(&lv, 3, 1, DIR_RIGHT, &r), hit < 2 ? MOVE_ILLEGAL : MOVE_DONE);
        // After the third hit the way is open, and the step just tried has taken the marble on to
        // (4,1). Before that it is rolled back to (1,1), because the next round starts there.
        if (hit == 2)
            EXPECT_EQ(map_text(lv)[1], "a   0a");
        else
            ASSERT_EQ(rules_move(&lv, 3, 1, DIR_LEFT, &r), MOVE_DONE);
    }
}

// A legal way as the rules state it: along a one-way tile's axis only, and into an open
// neighbour.
bool reference_legal(const Level& lv, int x, int y, int dir)
{
    // Writes out only the axis rule itself and leaves openness, and with it the map's edge, to
    // rules_cell_open. It looks at the tile of (x, y) and at the neighbour, so it does not matter
    // whether a marble stands on (x, y).
    int tile = lv.map[x][y].tile;
    bool vertical = dir == DIR_UP || dir == DIR_DOWN;
    if ((tile == TILE_ONEWAY_UP || tile == TILE_ONEWAY_DOWN) && !vertical)
        return false;
    if ((tile == TILE_ONEWAY_LEFT || tile == TILE_ONEWAY_RIGHT) && vertical)
        return false;
    return rules_cell_open(&lv, x + rules_step_x(dir), y + rules_step_y(dir), dir);
}

// A whole move as the game's marble code plays it: leg by leg on the level with the marble
// lifted, every stop taken by rules_stop, endless once a leg starts twice from one cell in
// one direction. Leaves *lv and *r alone unless the move is done.
int reference_move(Level* lv, int x, int y, int dir, MoveResult* r)
{
    int colour = lv->map[x][y].marble;
    // The range check must come before reference_legal, since the test also tries -1 and 4, which
    // are no directions.
    if (colour == -1 || dir < DIR_UP || dir > DIR_LEFT || !reference_legal(*lv, x, y, dir))
        return MOVE_ILLEGAL;
    Level moving = *lv;
    // Without this, a chain that leads back over the start cell would stop at the marble's own old
    // place.
    moving.map[x][y].marble = -1;
    MoveResult m = {};
    m.from = rules_board_cell(x, y);
    m.colour = colour;
    // A wall changes only at a stop that ends the move, so until then a leg depends on nothing but
    // its cell and direction. A start seen twice must therefore repeat for ever, and as there are
    // finitely many starts the loop has to end.
    std::set<std::tuple<int, int, int>> starts;
    StopResult stop;
    do {
        if (!starts.insert({x, y, dir}).second)
            return MOVE_ENDLESS;
        Leg leg = rules_walk_leg(&moving, x, y, dir);
        // A leg is straight, so at least one of the two differences is 0. Jumps are not counted,
        // because x and y move to the partner only after this line.
        m.rolled += std::abs(leg.x - x) + std::abs(leg.y - y);
        m.legs++;
        m.stop_kind = leg.stop_kind;
        rules_stop(&moving, leg.x, leg.y, dir, leg.stop_kind, &stop);
        // Taken before the cost is added, so after the last leg it holds the charge without the
        // final stop. For an arrow and then a rest it ends at 1 while charge is 2.
        m.charge_before_rest = m.charge;
        m.charge += stop.cost;
        // The stop tells where the next leg starts: the partner's cell after a jump, the same cell
        // with a new direction after a turn.
        x = rules_board_x(stop.cell);
        y = rules_board_y(stop.cell);
        dir = stop.dir;
    } while (stop.next != STOP_REST);
    m.to = stop.cell;
    m.dir = stop.dir;
    m.crumble = stop.crumble;
    m.crumble_cell = stop.crumble_cell;
    m.crumble_hits = stop.crumble_hits;
    moving.map[x][y].marble = colour;
    *lv = moving;
    *r = m;
    return MOVE_DONE;
}

TEST(Rules, BoardMovesAsTheLegByLegReference)
{
    // Random maps of every tile kind, not closed by walls, with marbles on any tile: every
    // marble tries every way on the board and in the reference, and the outcome, the
    // whole result and the board after must agree. A refused move changes nothing.
    std::mt19937 rng(77);
    // Repeats weight the draw: floor is the likeliest tile, and w and x come twice so that
    // teleports find partners more often. With the fixed seed and plain remainders of mt19937 the
    // same 200 maps come up on each run.
    const char tiles[] = "          aABCUDLRudlrwwxxyz#";
    int plain = 0, chains = 0, endless = 0, refused = 0, hits = 0, broken = 0, on_teleport = 0;
    for (int round = 0; round < 200; round++) {
        int w = 3 + (int)(rng() % (MAP_MAX_W - 2)), h = 3 + (int)(rng() % (MAP_MAX_H - 2));
        std::vector<std::string> rows((size_t)h);
        for (std::string& row : rows)
            for (int x = 0; x < w; x++)
                row += tiles[rng() % (sizeof(tiles) - 1)];
        Level lv = make_level(rows);
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++)
                if (rng() % 100 < 15)
                    lv.map[x][y].marble = (int)(rng() % 4);
        // Loaded once for a map and shared by all its moves, so each finished move has to be taken
        // back exactly before the next is tried.
        RulesBoard board;
        rules_board_load(&board, &lv);
        for (int x = 0; x < w; x++) {
            for (int y = 0; y < h; y++) {
                int cell = rules_board_cell(x, y);
                std::string at = "round " + std::to_string(round) + " (" + std::to_string(x) +
                                 "," + std::to_string(y) + ")";
                int legal = 0;
                for (int dir = DIR_UP; dir <= DIR_LEFT; dir++)
                    legal |= reference_legal(lv, x, y, dir) ? rules_can_bit(dir) : 0;
                ASSERT_EQ(rules_board_legal_dirs(&board, cell), legal) << at;
                if (lv.map[x][y].marble == -1) {
                    MoveResult untouched;
                    ASSERT_EQ(rules_board_move(&board, cell, DIR_UP, &untouched), MOVE_ILLEGAL) << at;
                    continue;
                }
                // The solver's look at all four ways: legal as the move is, and the rest
                // told wherever the move is one leg to a wall or a marble.
                RulesWays ways;
                rules_board_ways(&board, cell, &ways);
                // Goes one past both ends, so that -1 and 4 are tried as moves too and must be
                // refused.
                for (int dir = -1; dir <= 4; dir++) {
                    std::string what = at + " " + std::to_string(dir);
                    Level expect_level = lv;
                    MoveResult expect, got;
                    // Both results start from the same filling, so the whole comparison further
                    // down also catches a move that writes to its result although it is refused or
                    // endless.
                    memset(&expect, 0x5a, sizeof(expect));
                    memset(&got, 0x5a, sizeof(got));
                    int expect_outcome = reference_move(&expect_level, x, y, dir, &expect);
                    if (dir >= DIR_UP && dir <= DIR_LEFT) {
                        bool way = (ways.ways >> dir) & 1;
                        ASSERT_EQ(way, expect_outcome != MOVE_ILLEGAL) << what << ": the ways";
                        // The shortcut covers a single leg that ends plainly. Anything with an
                        // arrow, a teleport or a wall hit is expected as RULES_CHAIN, and so is an
                        // endless move: it is legal, but has no end cell.
                        bool one_leg = expect_outcome == MOVE_DONE && expect.legs == 1 &&
                                       expect.stop_kind == 0 && expect.crumble == CRUMBLE_NONE;
                        if (way) {
                            ASSERT_EQ(ways.end[dir], one_leg ? expect.to : (int)RULES_CHAIN)
                                << what << ": the leg's end";
                        }
                        if (way && !one_leg) {
                            // Played from there as the chain, the same move.
                            RulesBoard chained = board;
                            MoveResult r;
                            memset(&r, 0x5a, sizeof(r));
                            ASSERT_EQ(rules_board_move_chain(&chained, cell, dir, &r),
                                      expect_outcome) << what << ": the chain";
                            // A chain that proves endless must leave the board as it was; a
                            // finished one must equal a board loaded afresh from the reference
                            // level.
                            RulesBoard expect_board = board;
                            if (expect_outcome == MOVE_DONE) {
                                ASSERT_EQ(memcmp(&r, &expect, sizeof(r)), 0) << what;
                                rules_board_load(&expect_board, &expect_level);
                            }
                            ASSERT_EQ(memcmp(&chained, &expect_board, sizeof(chained)), 0)
                                << what << ": the chain's board";
                        }
                    }
                    RulesBoard before = board;
                    ASSERT_EQ(rules_board_move(&board, cell, dir, &got), expect_outcome) << what;
                    ASSERT_EQ(memcmp(&got, &expect, sizeof(got)), 0) << what << ": the result";
                    if (expect_outcome != MOVE_DONE) {
                        ASSERT_EQ(memcmp(&board, &before, sizeof(board)), 0) << what << ": refused";
                        endless += expect_outcome == MOVE_ENDLESS;
                        refused += expect_outcome == MOVE_ILLEGAL;
                        continue;
                    }
                    // The move updates the board in place while this one is built from scratch, so
                    // comparing every byte also covers whatever the board keeps besides the
                    // marbles.
                    RulesBoard expect_board;
                    rules_board_load(&expect_board, &expect_level);
                    ASSERT_EQ(memcmp(&board, &expect_board, sizeof(board)), 0) << what << ": the board";
                    plain += got.legs == 1 && got.stop_kind == 0;
                    chains += got.legs > 1;
                    hits += got.crumble == CRUMBLE_HIT;
                    broken += got.crumble == CRUMBLE_BROKEN;
                    on_teleport += rules_is_teleport(got.stop_kind);
                    // Needs the board as the move left it and the result that move gave. Hits on
                    // walls and broken walls must come back too, not just the marble.
                    rules_board_unmove(&board, &got);
                    ASSERT_EQ(memcmp(&board, &before, sizeof(board)), 0) << what << ": not taken back";
                }
            }
        }
    }
    // The boards must reach the one-leg moves and every way out of them.
    EXPECT_GT(plain, 1000);
    EXPECT_GT(chains, 100);
    EXPECT_GT(endless, 0);
    EXPECT_GT(refused, 1000);
    EXPECT_GT(hits, 10);
    EXPECT_GT(broken, 10);
    EXPECT_GT(on_teleport, 10);
}

// ---- Charges ----------------------------------------------------------------------

TEST(Rules, MovesRunOut)
{
    EXPECT_EQ(rules_stop_cost(0), 1);
    EXPECT_EQ(rules_stop_cost(TILE_ARROW_LEFT), 1);
    EXPECT_EQ(rules_stop_cost(TILE_CRUMBLE), 1);
    EXPECT_EQ(rules_stop_cost(TILE_TELEPORT_2), 0);
    // The call takes the stop's cost from limit and tells whether play goes on. A teleport leaves
    // 1 at 1; a plain stop takes 1 to 0, which is allowed only when the figure is formed.
    int32_t limit = 1;
    EXPECT_TRUE(rules_charge_stop(&limit, TILE_TELEPORT_0, false));
    EXPECT_EQ(limit, 1);
    EXPECT_TRUE(rules_charge_stop(&limit, 0, true)) << "the last move forms the figure";
    EXPECT_EQ(limit, 0);
    limit = 1;
    EXPECT_FALSE(rules_charge_stop(&limit, 0, false));

    // Arrow, then rest: two stops. With 2 left the move is fine only if it solves; with
    // 1 left it runs out on the arrow, whatever the rest would have formed.
    Level lv = make_level({"aaaaa", "a   a", "a0 ua", "aaaaa"});
    MoveResult r;
    ASSERT_EQ(rules_move(&lv, 1, 2, DIR_RIGHT, &r), MOVE_DONE);
    EXPECT_FALSE(rules_move_runs_out(3, &r, false));
    EXPECT_TRUE(rules_move_runs_out(2, &r, false));
    EXPECT_FALSE(rules_move_runs_out(2, &r, true));
    EXPECT_TRUE(rules_move_runs_out(1, &r, true));
    // A first stop on a teleport is free but still checked: an allowance of 0 runs out there.
    Level tele = make_level({"aaaaaaa", "a0 w  a", "aw    a", "aaaaaaa"});
    ASSERT_EQ(rules_move(&tele, 1, 1, DIR_RIGHT, &r), MOVE_DONE);
    EXPECT_TRUE(rules_move_runs_out(0, &r, true));
    // With 1 left the teleport takes nothing and the final stop brings it to 0, which passes
    // because the figure is formed.
    EXPECT_FALSE(rules_move_runs_out(1, &r, true));
}

// ---- The figure -------------------------------------------------------------------

TEST(Rules, FigureCheck)
{
    // at_x and at_y are the map cell under the figure's top-left place. A figure fits only if
    // offset plus size stays below the map's size: in a map 5 wide, 01 at x = 3 gives 3 + 2 = 5
    // and is refused though both marbles match. In the seventh map both (1,2) and (3,1) match, and
    // column 1 comes first.
    struct Case {
        std::vector<std::string> map, fig;
        bool formed;
        int at_x, at_y;
        const char* why;
    } cases[] = {
        {{"aaaaa", "a01 a", "a   a", "aaaaa"}, {"01"}, true, 1, 1, "side by side"},
        {{"aaaaa", "a0 1a", "a   a", "aaaaa"}, {"01"}, false, 0, 0, "apart"},
        {{"aaaaa", "a0 1a", "a   a", "aaaaa"}, {"0 1"}, true, 1, 1, "a place that asks for nothing"},
        {{"aaaaa", "a021a", "a   a", "aaaaa"}, {"0 1"}, true, 1, 1, "whatever stands on it"},
        {{"aaaaa", "a  01", "a   a", "aaaaa"}, {"01"}, false, 0, 0, "only fits touching the last column"},
        {{"aaaa", "a  a", "a 0a", "a 1a"}, {"0", "1"}, false, 0, 0, "only fits touching the last row"},
        {{"aaaaaa", "a  0 a", "a0 1 a", "a1   a", "aaaaaa"}, {"0", "1"}, true, 1, 2, "first offset column by column"},
        {{"aaaaa", "a0  a", "a   a", "aaaaa"}, {"  "}, true, 0, 0, "no place asks for anything"},
    };
    for (const Case& c : cases) {
        Level lv = make_level(c.map, c.fig);
        int at_x = -1, at_y = -1;
        EXPECT_EQ(rules_figure_formed(&lv, &at_x, &at_y), c.formed) << c.why;
        if (c.formed) {
            EXPECT_EQ(at_x, c.at_x) << c.why;
            EXPECT_EQ(at_y, c.at_y) << c.why;
        }
        // The one-offset check agrees, with the same strict bounds, on every cell.
        RulesBoard board;
        rules_board_load(&board, &lv);
        // Walks the cells by number, so the first hit agrees with the column-by-column search only
        // if the numbers run down the columns: in the seventh map (1,2) has to come before (3,1).
        // Where no figure is formed, every one of the RB_CELLS cells must answer no.
        int first = -1;
        for (int cell = 0; cell < RB_CELLS && first < 0; cell++)
            if (rules_board_figure_at(&board, cell))
                first = cell;
        EXPECT_EQ(first, c.formed ? rules_board_cell(c.at_x, c.at_y) : -1) << c.why;
    }
}

// ---- Allowances, clock and scores -------------------------------------------------

TEST(Rules, Allowances)
{
    // limit_type 1 counts moves, 0 time. The rows for difficulty 1 fit a tenth of the file's limit
    // added for each chapter below 5 and taken off for each above: 12 + 6 = 18 in chapter 0, 10 -
    // 2 = 8 in chapter 7. Time goes from seconds to milliseconds with one second on top, 60 to
    // 61000. At the ends of the range values stick instead of wrapping.
    struct Case {
        int limit_type, file_limit, difficulty, chapter;
        int32_t expect;
    } cases[] = {
        {1, 12, 0, 0, 24}, {1, 12, 1, 0, 18}, {1, 12, 2, 0, 16}, {1, 12, 3, 0, 12},
        {1, 10, 1, 7, 8},             // 10 + ceil(-2)
        {1, 7, 1, 5, 8},              // chapter 5: no extra, odd rounded up
        {1, 7, 3, 0, 7},              // Brainstorm keeps odd counts
        {1, 9, 1, 6, 10},             // 9 + ceil(-0.9) = 9, then even
        {1, 12, 7, 0, 18},            // an unknown difficulty counts as Normal
        {1, INT32_MAX, 0, 0, INT32_MAX - 1},
        {1, INT32_MIN, 0, 0, INT32_MIN},
        {0, 60, 0, 3, 61000}, {0, 60, 3, 0, 61000}, {0, 0, 1, 0, 1000},
        {0, INT32_MAX, 1, 0, INT32_MAX}, {0, INT32_MIN, 1, 0, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules_allowance(c.limit_type, c.file_limit, c.difficulty, c.chapter), c.expect)
            << c.limit_type << " " << c.file_limit << " " << c.difficulty << " " << c.chapter;
}

TEST(Rules, ClockAlarmsInTheLastThirtySeconds)
{
    // An alarm is due each time the clock drops below a full second from 30 down to 1. 25500
    // passes 25000 to 1000, which makes 25; 500 is below them all and gives none.
    struct Case {
        int32_t start;
        int dt;
        int alarms;
    } cases[] = {{61000, 7, 30}, {61000, 250, 30}, {30000, 3, 30}, {25500, 5, 25}, {500, 1, 0}};
    for (const Case& c : cases) {
        int32_t limit = c.start;
        int alarms = 0, passes = 0, events = 0;
        int32_t first_alarm_at = -1;
        while (!(events & CLOCK_OUT)) {
            events = rules_clock_charge(&limit, c.dt);
            passes++;
            if (events & CLOCK_ALARM) {
                alarms++;
                if (first_alarm_at < 0)
                    first_alarm_at = limit;
            }
            ASSERT_LT(passes, 1000000);
        }
        EXPECT_EQ(alarms, c.alarms) << c.start << " by " << c.dt;
        // The last step may overshoot: 61000 in steps of 7 comes down to 2 and then to -5, and the
        // clock has to be held at 0.
        EXPECT_EQ(limit, 0);
        EXPECT_LT(first_alarm_at, 30000) << "no alarm above 30 seconds";
    }
    int32_t limit = 100;
    EXPECT_EQ(rules_clock_charge(&limit, 100), 0) << "0 left is not yet out";
    EXPECT_EQ(rules_clock_charge(&limit, 1), CLOCK_OUT);
    EXPECT_EQ(limit, 0);
}

TEST(Rules, LevelScore)
{
    // units is what is left, in moves or milliseconds. Each is worth 25, 50, 100 or 250 by
    // difficulty, so 7 at difficulty 0 give 175 on top of 500. ratio is units in thousandths of
    // the file's limit, rounded down: 7 * 1000 / 12 = 583. Negative units add nothing, and values
    // too big for 32 bits stop at INT32_MAX.
    struct Case {
        int difficulty, units, file_limit;
        int32_t level_bonus, move_bonus, score, ratio;
    } cases[] = {
        {0, 7, 12, 500, 175, 675, 583},
        {1, 7, 12, 1000, 350, 1350, 583},
        {2, 7, 12, 2000, 700, 2700, 583},
        {3, 7, 12, 5000, 1750, 6750, 583},
        {0, 1, 12, 500, 25, 525, 83},
        {1, 20000, 60, 1000, 1000000, 1001000, 333333},  // 20 s left of a time limit
        {1, 0, 10, 1000, 0, 1000, 0},
        {1, 5, 0, 1000, 250, 1250, 0},                   // no division by a limit of 0
        {1, 5, -3, 1000, 250, 1250, 0},
        {0, -1, 0, 500, 0, 500, 0},                      // solved below zero moves left
        {3, INT32_MAX, 1, 5000, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        LevelScore s = rules_level_score(c.difficulty, c.units, c.file_limit);
        EXPECT_EQ(s.level_bonus, c.level_bonus) << c.difficulty << " " << c.units;
        EXPECT_EQ(s.move_bonus, c.move_bonus) << c.difficulty << " " << c.units;
        EXPECT_EQ(s.score, c.score) << c.difficulty << " " << c.units;
        EXPECT_EQ(s.ratio, c.ratio) << c.difficulty << " " << c.units;
    }
}

}  // namespace

// The solver's moves against the game's own: random legal moves played through
// marble_select, marble_start_move and marble_update, frame by frame, and through the
// solver's move generator, with the same maps, walls, charges and running out of moves
// after every move.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/gamestate.h"
#include "game/marble.h"
#include "game/rules.h"
#include "base/dirreader.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "levels.h"
#include "shell/config.h"
#include "statekey.h"
#include "statestore.h"
#include "support/testutil.h"

namespace {

// The game's marble code playing on its working copy, with nothing drawn: no screen, no
// graphics set, no sound device, animations off.
class GameBoard {
public:
    explicit GameBoard(const Level& level)
    {
        game_state_start_values();
        Config.animations = 0;
        work_ = level;
        memset(&set_, 0, sizeof(set_));
        set_.limit_type = 1;
        game.level = &work_;
        game.level_set = &set_;
        game.board_x = 24;
        game.board_y = 8;
        game.pointer_x = 600;  // over the panel, away from every marble
        game.pointer_y = 400;
    }
    ~GameBoard()
    {
        game.level = nullptr;
        game.level_set = nullptr;
    }

    // A player's move with limit moves left: select the marble, send it, let the frames run
    // until it rests or marble_update reports the moves used up (*ran_out; the loop would
    // restart the level there). The charge, or -1 when the marble still rolls after a
    // minute (then the move is undone).
    int play(int x, int y, int dir, int32_t limit, std::mt19937& rng, int* legal, bool* ran_out)
    {
        work_.limit = limit;
        game.level_solved = false;  // a solved level takes no further move
        *ran_out = false;
        marble_select(game.board_x + x * cell_w + 16, game.board_y + y * cell_h + 16);
        *legal = game.legal_dirs;
        game.pointer_action = dir + PTR_UP;
        marble_start_move();
        int ms = 0;
        while (game.moving && ms < 60000) {
            int dt = 1 + (int)(rng() % 40);
            if (rng() % 50 == 0)
                game.skip_move = true;
            if (!marble_update(dt)) {
                *ran_out = true;
                break;
            }
            ms += dt;
        }
        int charge = limit - work_.limit;
        if (game.moving) {
            marble_undo();
            charge = -1;
        }
        marble_deselect();
        return charge;
    }

    // Sets the working copy back, as after a restart in the middle of a move.
    void restore(const Level& level) { work_ = level; }

    const Level& level() const { return work_; }

private:
    Level work_;
    LevelSet set_;
};

// What differs between the game's map and the solver's board, as text.
std::string differences(const Level& lv, const RulesBoard& b)
{
    std::string d;
    for (int x = 0; x < lv.map_w; x++) {
        for (int y = 0; y < lv.map_h; y++) {
            const Cell& c = lv.map[x][y];
            int i = rules_board_cell(x, y);
            std::string at = " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            if (c.marble != b.marble[i])
                d += "marble" + at;
            bool crumble = c.tile == TILE_CRUMBLE;
            if (crumble != (b.tile[i] == TILE_CRUMBLE) || (crumble && c.tile_arg != b.hits[i]))
                d += "wall" + at;
        }
    }
    return d;
}

// How much of the rules the moves went through.
struct Coverage {
    int played, endless, ran_out, broke, jumped, chained;
};

// Plays moves random legal moves on the level three ways: the game's marble code, the
// solver's board, and the whole move on a level.
void cross_check(const Level& lv, unsigned seed, int moves, Coverage* cover)
{
    std::mt19937 rng(seed);
    GameBoard g(lv);
    Level whole = lv;
    RulesBoard b;
    rules_board_load(&b, &lv);
    KeyLayout layout;
    key_layout_init(&layout, &b);
    std::vector<uint8_t> key(layout.key_len + KEY_SLACK), after(layout.key_len + KEY_SLACK),
        fresh(layout.key_len + KEY_SLACK);
    key_encode(layout, &b, key.data());
    for (int i = 0; i < moves; i++) {
        std::vector<std::pair<int, int>> options;  // cell and direction
        for (int cell = 0; cell < RB_CELLS; cell++) {
            if (b.marble[cell] == -1)
                continue;
            int dirs = rules_board_legal_dirs(&b, cell);
            for (int dir = DIR_UP; dir <= DIR_LEFT; dir++)
                if (dirs & rules_can_bit(dir))
                    options.push_back({cell, dir});
        }
        if (options.empty())
            break;
        auto [cell, dir] = options[rng() % options.size()];
        int x = rules_board_x(cell), y = rules_board_y(cell);
        std::string what = "move " + std::to_string(i) + ": (" + std::to_string(x) + "," +
                           std::to_string(y) + ") dir " + std::to_string(dir);
        int legal_dirs = rules_board_legal_dirs(&b, cell);
        RulesBoard saved = b;
        MoveResult m;
        int outcome = rules_board_move(&b, cell, dir, &m);
        if (outcome == MOVE_DONE) {
            RulesBoard undone = b;
            rules_board_unmove(&undone, &m);
            EXPECT_EQ(memcmp(&undone, &saved, sizeof(saved)), 0) << what << ": not taken back";
        } else {
            EXPECT_EQ(memcmp(&b, &saved, sizeof(saved)), 0) << what << ": a refused move changed the board";
        }

        // First with a few moves left; when they run out, again from the same level with
        // moves to spare, as far as the move goes.
        int32_t limit = 1 + (int32_t)(rng() % 4);
        Level before = g.level();
        int game_legal = 0;
        bool ran_out = false, again = false;
        int charge = g.play(x, y, dir, limit, rng, &game_legal, &ran_out);
        if (ran_out) {
            g.restore(before);
            charge = g.play(x, y, dir, 1000000000, rng, &game_legal, &again);
        }
        EXPECT_EQ(game_legal, legal_dirs) << what;
        if (outcome == MOVE_ENDLESS) {
            EXPECT_EQ(charge, -1) << what << ": the game's marble stopped";
            cover->endless++;
        } else {
            EXPECT_EQ(outcome, MOVE_DONE) << what;
            EXPECT_EQ(charge, m.charge) << what;
            bool formed =
                rules_rest_checks_figure(m.stop_kind) && rules_board_figure_formed(&b, nullptr);
            EXPECT_EQ(game.level_solved, formed) << what;
            EXPECT_EQ(ran_out, rules_move_runs_out(limit, &m, formed))
                << what << " with " << limit << " moves left";
            EXPECT_FALSE(again) << what;
            MoveResult lm;
            EXPECT_EQ(rules_move(&whole, x, y, dir, &lm), MOVE_DONE) << what;
            EXPECT_EQ(memcmp(&whole.map, &g.level().map, sizeof(whole.map)), 0)
                << what << ": the whole move on the level differs";
            key_after_move(layout, key.data(), m, after.data());
            key_encode(layout, &b, fresh.data());
            EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + layout.key_len),
                      std::vector<uint8_t>(fresh.begin(), fresh.begin() + layout.key_len))
                << what << ": the key after the move is not the board's";
            key = fresh;
            cover->ran_out += ran_out;
            cover->broke += m.crumble == CRUMBLE_BROKEN;
            cover->jumped += m.legs > m.charge;
            cover->chained += m.legs > 2;
        }
        std::string d = differences(g.level(), b);
        EXPECT_EQ(d, "") << what;
        RulesBoard reloaded;
        rules_board_load(&reloaded, &g.level());
        EXPECT_EQ(memcmp(&reloaded, &b, sizeof(b)), 0) << what << ": the game's level loads another board";
        if (!d.empty() || ::testing::Test::HasFailure())
            return;
        cover->played++;
    }
}

// A random level not closed by walls, with cells of no tile and dense special tiles;
// beyond the map is floor, so a rule that looked past its edge would let marbles run on.
Level open_random_level(std::mt19937& rng)
{
    static const char tiles[] = "          aaaaABCUDLRudlrwwxxy#";
    int w = 4 + (int)(rng() % 10), h = 4 + (int)(rng() % 11);
    std::vector<std::string> rows((size_t)h, std::string((size_t)w, ' '));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int roll = (int)(rng() % 100);
            if (roll < 12)
                rows[(size_t)y][(size_t)x] = (char)('0' + rng() % 3);
            else if (roll < 60)
                rows[(size_t)y][(size_t)x] = tiles[rng() % (sizeof(tiles) - 1)];
        }
    return level_from_text(rows, {"01", "2 "}, 30, TILE_FLOOR, '#');
}

TEST(CrossCheck, GameAndSolverMoveAlikeOnRandomLevels)
{
    Coverage cover = {};
    for (unsigned seed = 1; seed <= 80 && !::testing::Test::HasFailure(); seed++) {
        SCOPED_TRACE("level seed " + std::to_string(seed));
        Level lv = solver_random_level(1000 + seed, 5 + (int)(seed % 9), 5 + (int)(seed / 9 % 10));
        cross_check(lv, seed, 60, &cover);
    }
    EXPECT_GT(cover.played, 3000);
}

TEST(CrossCheck, GameAndSolverMoveAlikeOnOpenRandomLevels)
{
    std::mt19937 rng(2024);
    Coverage cover = {};
    for (unsigned round = 0; round < 150 && !::testing::Test::HasFailure(); round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        cross_check(open_random_level(rng), round, 40, &cover);
    }
    // The boards must really exercise the rules the comparison is about.
    EXPECT_GT(cover.played, 3000);
    EXPECT_GT(cover.endless, 0);
    EXPECT_GT(cover.ran_out, 0);
    EXPECT_GT(cover.broke, 0);
    EXPECT_GT(cover.jumped, 0);
    EXPECT_GT(cover.chained, 0);
}

TEST(CrossCheck, GameAndSolverMoveAlikeOnFixtureAndShippedLevels)
{
    std::vector<Level> levels = {
        solver_level({"aaaaaaa", "a0 B 1a", "aaaaaaa"}, {"01"}),
        solver_level({"aaaaaaa", "a 2   a", "a0w  1a", "a     a", "aaawaaa", "aaaaaaa"}, {"01"}),
        solver_level({"aaaaaaa", "a rd 1a", "a ul  a", "a 0   a", "aaaaaaa"}, {"01"}),
        // Not closed by walls: moves end at the map's edge.
        solver_level({"   0  ", " C  u ", "1 w  w", "  l 2 "}, {"01"}),
    };
    std::vector<std::string> sets;
    if (DirReader* r = dir_open(PELLIX_SOURCE_DIR "/data/levels")) {
        while (const char* name = dir_next(r))
            sets.push_back(name);
        dir_close(r);
    }
    for (const std::string& name : sets) {
        std::string path = std::string(PELLIX_SOURCE_DIR) + "/data/levels/" + name;
        capture([&] { levelset_load_file(path.c_str(), name.c_str()); });
        const LevelSet* set = static_cast<const LevelSet*>(levelset_list.tail.prev->item);
        for (int c = 0; set->chapters && c < set->chapter_count; c++)
            for (int l = 0; l < set->level_count; l++)
                levels.push_back(set->chapters[c].levels[l]);
    }
    dl_clear(&levelset_list);
    Coverage cover = {};
    for (size_t i = 0; i < levels.size() && !::testing::Test::HasFailure(); i++) {
        SCOPED_TRACE("level " + std::to_string(i));
        cross_check(levels[i], (unsigned)i + 7, 40, &cover);
    }
    EXPECT_GT(cover.played, 100);
}

}  // namespace

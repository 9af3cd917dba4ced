// The solver's moves against the game's own: random legal moves played through
// marble_select, marble_start_move and marble_update, frame by frame, and through the
// solver's move generator, with the same maps, walls and charges after every move, and
// the solver's stored keys unpacked back to the same state.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/gamestate.h"
#include "game/marble.h"
#include "game/rules.h"
#include "base/dirreader.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "heuristic.h"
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
        work_.limit = 1000000000;  // never runs out: only the charges are compared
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

    // A player's move: select the marble, send it, let the frames run. The charge, or -1
    // when the marble still rolls after a minute (then the move is undone).
    int play(int x, int y, int dir, std::mt19937& rng, int* legal)
    {
        int32_t before = work_.limit;
        marble_select(game.board_x + x * cell_w + 16, game.board_y + y * cell_h + 16);
        *legal = game.legal_dirs;
        game.pointer_action = dir + PTR_UP;
        marble_start_move();
        int ms = 0;
        while (game.moving && ms < 60000) {
            int dt = 1 + (int)(rng() % 40);
            if (rng() % 50 == 0)
                game.skip_move = true;
            marble_update(dt);
            ms += dt;
        }
        int charge = before - work_.limit;
        if (game.moving) {
            marble_undo();
            charge = -1;
        }
        marble_deselect();
        return charge;
    }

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

// Plays moves random legal moves on the level both ways; the number of moves played.
int cross_check(const Level& lv, unsigned seed, int moves)
{
    std::mt19937 rng(seed);
    GameBoard g(lv);
    RulesBoard b;
    rules_board_load(&b, &lv);
    KeyLayout layout;
    key_layout_init(&layout, &b);
    std::vector<uint8_t> key(layout.key_len + KEY_SLACK), after(layout.key_len + KEY_SLACK),
        fresh(layout.key_len + KEY_SLACK), back(layout.key_len + KEY_SLACK);
    key_encode(layout, &b, key.data());
    // Stored keys: packed, they come back as they were, and two states never share one.
    Heuristic h(b, layout);
    KeyPacker packer;
    packer.init(layout, h.resting_cells(layout, key.data()));
    std::vector<uint8_t> packed(packer.packed_len() + KEY_SLACK);
    std::map<std::vector<uint8_t>, std::vector<uint8_t>> seen;  // packed to plain
    int played = 0;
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
        MoveResult m;
        int outcome = rules_board_move(&b, cell, dir, &m);
        int game_legal = 0;
        int charge = g.play(x, y, dir, rng, &game_legal);
        EXPECT_EQ(game_legal, legal_dirs) << what;
        if (outcome == MOVE_ENDLESS) {
            EXPECT_EQ(charge, -1) << what << ": the game's marble stopped";
        } else {
            EXPECT_EQ(outcome, MOVE_DONE) << what;
            EXPECT_EQ(charge, m.charge) << what;
            key_after_move(layout, key.data(), m, after.data());
            key_encode(layout, &b, fresh.data());
            EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + layout.key_len),
                      std::vector<uint8_t>(fresh.begin(), fresh.begin() + layout.key_len))
                << what << ": the key after the move is not the board's";
            key = fresh;
            packer.pack(key.data(), packed.data());
            packer.unpack(packed.data(), back.data());
            std::vector<uint8_t> plain(key.begin(), key.begin() + layout.key_len);
            EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + layout.key_len), plain)
                << what << ": the packed key does not come back";
            auto [it, fresh_key] = seen.emplace(
                std::vector<uint8_t>(packed.begin(), packed.begin() + packer.packed_len()), plain);
            EXPECT_TRUE(fresh_key || it->second == plain) << what << ": two states pack alike";
        }
        std::string d = differences(g.level(), b);
        EXPECT_EQ(d, "") << what;
        if (!d.empty() || ::testing::Test::HasFailure())
            return played;
        played++;
    }
    return played;
}

TEST(CrossCheck, GameAndSolverMoveAlikeOnRandomLevels)
{
    int played = 0;
    for (unsigned seed = 1; seed <= 80 && !::testing::Test::HasFailure(); seed++) {
        SCOPED_TRACE("level seed " + std::to_string(seed));
        Level lv = solver_random_level(1000 + seed, 5 + (int)(seed % 9), 5 + (int)(seed / 9 % 10));
        played += cross_check(lv, seed, 60);
    }
    EXPECT_GT(played, 3000);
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
    int played = 0;
    for (size_t i = 0; i < levels.size() && !::testing::Test::HasFailure(); i++) {
        SCOPED_TRACE("level " + std::to_string(i));
        played += cross_check(levels[i], (unsigned)i + 7, 40);
    }
    EXPECT_GT(played, 100);
}

}  // namespace

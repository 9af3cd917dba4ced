// The shipped level sets: they load cleanly, every level is closed and can form its
// figure, and every level's written-down solution plays through the rule book.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/dirreader.h"
#include "game/rules.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "support/testutil.h"

namespace {

std::vector<std::string> shipped_names()
{
    std::vector<std::string> names;
    DirReader* reader = dir_open(PELLIX_SOURCE_DIR "/data/levels");
    if (!reader)
        return names;
    while (const char* name = dir_next(reader))
        names.push_back(name);
    dir_close(reader);
    return names;
}

// A cell a marble may stand on now or once a crumbling wall has broken.
bool passable(int tile)
{
    return tile != TILE_WALL && tile != TILE_EMPTY;
}

// Problems of one level, as text; empty when it is sound.
std::string level_faults(const Level& l)
{
    std::string faults;
    std::map<int, int> marbles, needed, teleports;
    for (int x = 0; x < l.map_w; x++)
        for (int y = 0; y < l.map_h; y++) {
            const Cell& c = l.map[x][y];
            if (c.marble >= 0)
                marbles[c.marble]++;
            if (c.tile >= TILE_TELEPORT_0 && c.tile <= TILE_TELEPORT_3)
                teleports[c.tile]++;
            if (!passable(c.tile))
                continue;
            const int step[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            for (const auto& s : step) {
                int nx = x + s[0], ny = y + s[1];
                if (nx < 0 || ny < 0 || nx >= l.map_w || ny >= l.map_h ||
                    l.map[nx][ny].tile == TILE_EMPTY)
                    faults += " open edge at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    for (int x = 0; x < l.fig_w; x++)
        for (int y = 0; y < l.fig_h; y++)
            if (l.figure[x][y] >= 0)
                needed[l.figure[x][y]]++;
    for (const auto& [colour, count] : needed)
        if (marbles[colour] < count)
            faults += " too few marbles of colour " + std::to_string(colour);
    for (const auto& [kind, count] : teleports)
        if (count != 2)
            faults += " teleport " + std::to_string(kind) + " without one partner";
    if (l.limit <= 0)
        faults += " no limit";
    return faults;
}

}  // namespace

TEST(Shipped, EverySetLoadsCleanlyAndEveryLevelIsSound)
{
    std::vector<std::string> names = shipped_names();
    ASSERT_GE(names.size(), 2u);
    std::set<int> kinds, limit_types;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = std::string(PELLIX_SOURCE_DIR "/data/levels/") + name;
        dl_clear(&levelset_list);
        Captured c = capture([&] { levelset_load_file(path.c_str(), name.c_str()); });
        EXPECT_EQ(c.out, name + "... ok\n");
        ASSERT_EQ(levelset_list.count, 1);
        const LevelSet* set = (const LevelSet*)levelset_list.tail.prev->item;
        ASSERT_NE(set->chapters, nullptr);
        EXPECT_GE(set->chapter_count, 3);
        EXPECT_EQ(set->chapters[0].open, 1);
        limit_types.insert(set->limit_type);
        for (int ch = 0; ch < set->chapter_count; ch++)
            for (int lv = 0; lv < set->level_count; lv++) {
                const Level& l = set->chapters[ch].levels[lv];
                EXPECT_EQ(level_faults(l), "") << "chapter " << ch << " level " << lv;
                for (int x = 0; x < l.map_w; x++)
                    for (int y = 0; y < l.map_h; y++)
                        kinds.insert(l.map[x][y].tile * 4 + l.map[x][y].tile_arg);
            }
    }
    dl_clear(&levelset_list);
    EXPECT_EQ(limit_types, (std::set<int>{0, 1}));  // a time set and a moves set
    // Every tile kind, and every wall look and crumbling strength, is used somewhere.
    for (int tile = TILE_FLOOR; tile <= TILE_CRUMBLE; tile++) {
        int looks = tile == TILE_WALL || tile == TILE_CRUMBLE ? 3 : 1;
        for (int arg = 0; arg < looks; arg++)
            EXPECT_TRUE(kinds.count(tile * 4 + arg)) << "tile " << tile << " look " << arg;
    }
}

TEST(Shipped, EveryWrittenSolutionSolvesItsLevelOnEveryDifficulty)
{
    for (const std::string& name : shipped_names()) {
        SCOPED_TRACE(name);
        std::string path = std::string(PELLIX_SOURCE_DIR "/data/levels/") + name;
        dl_clear(&levelset_list);
        capture([&] { levelset_load_file(path.c_str(), name.c_str()); });
        const LevelSet* set = (const LevelSet*)levelset_list.tail.prev->item;
        ASSERT_NE(set->chapters, nullptr);
        // One line per level: chapter, level (both from 0), then steps "x,yD" (a marble's
        // cell and the direction it is sent in: U, R, D or L).
        std::istringstream lines(read_file(PELLIX_TEST_DATA "/leveldata/solutions/" + name));
        std::set<std::pair<int, int>> covered;
        std::string line;
        while (std::getline(lines, line)) {
            SCOPED_TRACE(line);
            std::istringstream words(line);
            int ch = -1, lv = -1;
            words >> ch >> lv;
            ASSERT_TRUE(ch >= 0 && ch < set->chapter_count && lv >= 0 && lv < set->level_count);
            EXPECT_TRUE(covered.insert({ch, lv}).second) << "a second solution";
            const Level& level = set->chapters[ch].levels[lv];
            for (int difficulty = 0; difficulty < 4; difficulty++) {
                Level board = level;
                int32_t left = rules_allowance(set->limit_type, level.limit, difficulty, ch);
                bool formed = false;
                std::istringstream steps(line);
                steps >> ch >> lv;
                for (std::string step; steps >> step;) {
                    int x = -1, y = -1;
                    char dir = 0;
                    ASSERT_EQ(sscanf(step.c_str(), "%d,%d%c", &x, &y, &dir), 3) << step;
                    ASSERT_FALSE(formed) << "formed before " << step;
                    size_t d = std::string("URDL").find(dir);
                    ASSERT_NE(d, std::string::npos) << step;
                    MoveResult r;
                    ASSERT_EQ(rules_move(&board, x, y, (int)d, &r), MOVE_DONE) << step;
                    formed = rules_rest_checks_figure(r.stop_kind) &&
                             rules_figure_formed(&board, nullptr, nullptr);
                    if (set->limit_type == 1) {
                        ASSERT_FALSE(rules_move_runs_out(left, &r, formed))
                            << step << " runs out on difficulty " << difficulty;
                        left -= r.charge;
                    }
                }
                EXPECT_TRUE(formed) << "difficulty " << difficulty;
            }
        }
        EXPECT_EQ((int)covered.size(), set->chapter_count * set->level_count);
    }
    dl_clear(&levelset_list);
}

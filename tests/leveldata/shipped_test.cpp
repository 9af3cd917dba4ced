// The shipped level sets: they load cleanly and within what a profile can hold, every
// level is closed and can form its figure, every level's stored cheapest solution plays
// through the rule book within its limit on every difficulty at exactly the recorded
// optimal charge, the chapters get harder, the limits are fair and no map is used twice.
// That the recorded charges are optimal is proven on demand by tools/levelgen/prove.sh.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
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

// A folder that cannot be opened gives an empty list, and the loops over it would then check
// nothing. The first test therefore demands at least three names.
std::vector<std::string> shipped_names()
{
    std::vector<std::string> names;
    DirReader* reader = dir_open(PELLIX_SOURCE_DIR "/data/levels");
    if (!reader)
        return names;
    // Each name is copied into a string at once, so it does not depend on the reader after the
    // next call or after closing.
    while (const char* name = dir_next(reader))
        names.push_back(name);
    dir_close(reader);
    return names;
}

// Loads one shipped set alone into levelset_list; its console line goes to *out.
const LevelSet* load_shipped(const std::string& name, std::string* out = nullptr)
{
    std::string path = std::string(PELLIX_SOURCE_DIR "/data/levels/") + name;
    // Clearing the list ends the use of the set returned by the previous call, so callers work on
    // one set at a time.
    dl_clear(&levelset_list);
    Captured c = capture([&] { levelset_load_file(path.c_str(), name.c_str()); });
    if (out)
        *out = c.out;
    // Null unless exactly one set was added. A set that stopped at an error can still be returned,
    // so validity has to be checked separately.
    if (levelset_list.count != 1)
        return nullptr;
    return (const LevelSet*)levelset_list.tail.prev->item;
}

// A cell a marble may stand on now or once a crumbling wall has broken.
bool passable(int tile)
{
    // One-way tiles, arrows, teleports and crumbling walls all count as passable; only solid walls
    // and empty tiles do not.
    return tile != TILE_WALL && tile != TILE_EMPTY;
}

// Counts the filled cells, not the size of the box: a 2 by 2 figure with one gap has 3 marbles.
int figure_marbles(const Level& l)
{
    int n = 0;
    for (int x = 0; x < l.fig_w; x++)
        for (int y = 0; y < l.fig_h; y++)
            n += l.figure[x][y] >= 0;
    return n;
}

// Problems of one level, as text; empty when it is sound.
std::string level_faults(const Level& l)
{
    // All faults are collected instead of stopping at the first, so one failed check shows
    // everything wrong with the level.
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
            // A passable cell must have a real tile on all four sides, so that no marble can roll
            // off the map. Each open side adds its own fault: a floor in the corner of the map
            // reports at least two.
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
    // Looking up a colour that is not on the map yields 0, so a missing colour counts as too few.
    // A figure needing two marbles of colour 1 with one on the map fails as 1 < 2.
    for (const auto& [colour, count] : needed)
        if (marbles[colour] < count)
            faults += " too few marbles of colour " + std::to_string(colour);
    // Only kinds that occur on the map have an entry, so a level without teleports passes, while
    // one or three of a kind do not.
    for (const auto& [kind, count] : teleports)
        if (count != 2)
            faults += " teleport " + std::to_string(kind) + " without one partner";
    int n = figure_marbles(l);
    if (n < 2 || n > 10)
        faults += " a figure of " + std::to_string(n) + " marbles";
    if (l.limit <= 0)
        faults += " no limit";
    // Only the yes or no is of interest, so both further arguments are null. A level already
    // solved at the start would need no move.
    if (rules_figure_formed(&l, nullptr, nullptr))
        faults += " formed at the start";
    return faults;
}

// The map as the text a file would hold, size included.
std::string map_text(const Level& l)
{
    // The size in front keeps two maps apart whose cells come in the same order but with another
    // row length, such as 4x6 and 6x4.
    std::string t = std::to_string(l.map_w) + "x" + std::to_string(l.map_h) + ":";
    for (int y = 0; y < l.map_h; y++)
        for (int x = 0; x < l.map_w; x++) {
            const Cell& c = l.map[x][y];
            // Three characters a cell: tile, argument and marble. The marble is shifted by one so
            // that -1 becomes a and colour 0 becomes b. Figure and limit are left out, so the same
            // map with another figure still counts as a repeat.
            t += (char)('A' + c.tile);
            t += (char)('0' + c.tile_arg);
            t += (char)('a' + c.marble + 1);
        }
    return t;
}

// Marbles on the map that the figure does not need: of a colour it does not ask for, or
// more of a colour than it asks for.
bool has_decoys(const Level& l)
{
    // Map marbles add to their colour and figure cells take from it. Three marbles of colour 1
    // under a figure that needs two leave 1, a decoy. A negative rest is a shortage, which
    // level_faults reports.
    std::map<int, int> surplus;
    for (int x = 0; x < l.map_w; x++)
        for (int y = 0; y < l.map_h; y++)
            if (l.map[x][y].marble >= 0)
                surplus[l.map[x][y].marble]++;
    for (int x = 0; x < l.fig_w; x++)
        for (int y = 0; y < l.fig_h; y++)
            if (l.figure[x][y] >= 0)
                surplus[l.figure[x][y]]--;
    for (const auto& [colour, n] : surplus)
        if (n > 0)
            return true;
    return false;
}

// The tile families a level uses, as bits: 1 one-way, 2 arrow, 4 teleport, 8 crumbling.
int families(const Level& l)
{
    // A family sets its bit once, however many such tiles there are. The range checks need the
    // four directions of one-way tiles and of arrows to be numbered without other tiles between
    // them. A level with arrows and teleports gives 2 + 4 = 6.
    int f = 0;
    for (int x = 0; x < l.map_w; x++)
        for (int y = 0; y < l.map_h; y++) {
            int t = l.map[x][y].tile;
            if (t >= TILE_ONEWAY_UP && t <= TILE_ONEWAY_RIGHT)
                f |= 1;
            if (t >= TILE_ARROW_UP && t <= TILE_ARROW_RIGHT)
                f |= 2;
            if (rules_is_teleport(t))
                f |= 4;
            if (t == TILE_CRUMBLE)
                f |= 8;
        }
    return f;
}

// One stored solution: "chapter level optimal-charge x,yD ...".
struct Solution {
    int chapter = -1, level = -1, optimal = -1;
    std::vector<std::string> steps;
};

std::vector<Solution> read_solutions(const std::string& name)
{
    std::vector<Solution> all;
    std::istringstream lines(read_file(PELLIX_TEST_DATA "/leveldata/solutions/" + name));
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and lines starting with # carry no solution.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Solution s;
        words >> s.chapter >> s.level >> s.optimal;
        // After the three numbers, the remaining words of the line are the moves, in playing
        // order.
        for (std::string step; words >> step;)
            s.steps.push_back(step);
        all.push_back(s);
    }
    return all;
}

// What playing a solution on one difficulty came to.
struct Replay {
    std::string fault;  // empty when it formed the figure within the allowance
    // Sums over the moves played so far. rolled is in cells, which paced_seconds turns into
    // pixels.
    int charge = 0, moves = 0, rolled = 0;
};

Replay replay(const LevelSet* set, const Solution& s, int difficulty)
{
    Replay out;
    // The moves are played on a copy, so the set stays as loaded and the same level can be
    // replayed for the next difficulty.
    Level board = set->chapters[s.chapter].levels[s.level];
    int32_t left = rules_allowance(set->limit_type, board.limit, difficulty, s.chapter);
    bool formed = false;
    for (const std::string& step : s.steps) {
        int x = -1, y = -1;
        char dir = 0;
        // npos stands for a bad step. It stays when the step does not hold two numbers and a
        // letter, and find returns it for a letter that is no direction. "3,4R" gives x 3, y 4 and
        // direction 1.
        size_t d = std::string::npos;
        if (sscanf(step.c_str(), "%d,%d%c", &x, &y, &dir) == 3)
            d = std::string("URDL").find(dir);
        // The comma sets the fault first and then returns the whole record, in one statement, here
        // and in the returns below.
        if (d == std::string::npos)
            return out.fault = "bad step " + step, out;
        // The figure was complete while steps remained, so the stored solution is longer than it
        // needs to be.
        if (formed)
            return out.fault = "formed before " + step, out;
        MoveResult r;
        if (rules_move(&board, x, y, (int)d, &r) != MOVE_DONE)
            return out.fault = "cannot play " + step, out;
        // The figure is looked for only after the kinds of stop at which the rules check it, so
        // marbles that merely pass through the right shape do not count.
        formed = rules_rest_checks_figure(r.stop_kind) &&
                 rules_figure_formed(&board, nullptr, nullptr);
        // Only a set with a moves limit can run out here; the time of the other sets is judged
        // through paced_seconds. The check needs the allowance as it was before this move, so the
        // charge is taken off afterwards.
        if (set->limit_type == 1 && rules_move_runs_out(left, &r, formed))
            return out.fault = step + " runs out", out;
        left -= r.charge;
        out.charge += r.charge;
        out.rolled += r.rolled;
        out.moves++;
    }
    // This also catches a solution without any steps.
    if (!formed)
        out.fault = "figure not formed";
    return out;
}

// Seconds a steady player needs: 2 s of thought a move and the rolling at 0.15 px/ms.
double paced_seconds(const Replay& r)
{
    // A cell is 32 pixels wide. Ten moves rolling 60 cells take 20 s of thought and 60 * 32 / 0.15
    // = 12800 ms of rolling, 32.8 s in all.
    return 2.0 * r.moves + r.rolled * 32 / 0.15 / 1000;
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST(Shipped, EverySetLoadsCleanlyWithinTheProfileLimits)
{
    std::vector<std::string> names = shipped_names();
    ASSERT_GE(names.size(), 3u);
    std::set<int> kinds, limit_types;
    int levels = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string out;
        const LevelSet* set = load_shipped(name, &out);
        // The whole console output is compared, so a set that loads with a mere warning fails too.
        EXPECT_EQ(out, name + "... ok\n");
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->chapters, nullptr);
        EXPECT_EQ(set->valid, 1);
        EXPECT_LE(name.size(), 31u) << "too long for the profile's set name";
        EXPECT_GE(set->chapter_count, 3);
        EXPECT_LE(set->chapter_count, SET_MAX_CHAPTERS);
        // The limit applies to the product: 10 chapters of 10 levels count as 100 levels.
        EXPECT_LE(set->chapter_count * set->level_count, SET_MAX_LEVELS);
        limit_types.insert(set->limit_type);
        levels += set->chapter_count * set->level_count;
        std::set<std::string> looks;
        for (int ch = 0; ch < set->chapter_count; ch++) {
            const Chapter& chapter = set->chapters[ch];
            EXPECT_STRNE(chapter.name, "");
            EXPECT_STREQ(chapter.author, "Pellix Team");
            // Only the first chapter may start open.
            EXPECT_EQ(chapter.open, ch == 0 ? 1 : 0) << "chapter " << ch;
            // The graphics folder is looked up in the build tree, while the level files come from
            // the source tree, so the graphics have to be built before this test runs.
            EXPECT_TRUE(is_folder(std::string(PELLIX_BUILD_DIR "/gfx/") + chapter.gfx_set))
                << chapter.gfx_set;
            looks.insert(chapter.gfx_set);
            for (int lv = 0; lv < set->level_count; lv++) {
                const Level& l = chapter.levels[lv];
                EXPECT_EQ(level_faults(l), "") << "chapter " << ch << " level " << lv;
                // Tile and argument are packed into one number. The arguments looked for below are
                // 0 to 2, so four places for each tile keep the pairs apart.
                for (int x = 0; x < l.map_w; x++)
                    for (int y = 0; y < l.map_h; y++)
                        kinds.insert(l.map[x][y].tile * 4 + l.map[x][y].tile_arg);
            }
        }
        EXPECT_GE(looks.size(), 2u) << "chapters drawn with the different graphics sets";
    }
    dl_clear(&levelset_list);
    EXPECT_GE(levels, 100);
    EXPECT_EQ(limit_types, (std::set<int>{0, 1}));  // a time set and a moves set
    // Every tile kind, and every wall look and crumbling strength, is used somewhere.
    for (int tile = TILE_FLOOR; tile <= TILE_CRUMBLE; tile++) {
        // Walls and crumbling walls come in three variants, arguments 0 to 2; the other tiles only
        // have 0.
        int looks = tile == TILE_WALL || tile == TILE_CRUMBLE ? 3 : 1;
        for (int arg = 0; arg < looks; arg++)
            EXPECT_TRUE(kinds.count(tile * 4 + arg)) << "tile " << tile << " look " << arg;
    }
}

TEST(Shipped, EveryStoredSolutionSolvesItsLevelAtTheRecordedOptimumOnEveryDifficulty)
{
    for (const std::string& name : shipped_names()) {
        SCOPED_TRACE(name);
        const LevelSet* set = load_shipped(name);
        ASSERT_TRUE(set && set->chapters);
        // Together with the range check and the final count, this proves that each level has
        // exactly one solution: no pair may occur twice, and there must be as many pairs as
        // levels.
        std::set<std::pair<int, int>> covered;
        for (const Solution& s : read_solutions(name)) {
            SCOPED_TRACE("chapter " + std::to_string(s.chapter) + " level " +
                         std::to_string(s.level));
            ASSERT_TRUE(s.chapter >= 0 && s.chapter < set->chapter_count && s.level >= 0 &&
                        s.level < set->level_count);
            EXPECT_TRUE(covered.insert({s.chapter, s.level}).second) << "a second solution";
            // The difficulty changes the allowance but must not change the charge, so the same
            // optimum is expected four times.
            for (int difficulty = 0; difficulty < 4; difficulty++) {
                Replay r = replay(set, s, difficulty);
                EXPECT_EQ(r.fault, "") << "difficulty " << difficulty;
                EXPECT_EQ(r.charge, s.optimal) << "difficulty " << difficulty;
            }
        }
        EXPECT_EQ((int)covered.size(), set->chapter_count * set->level_count);
    }
    dl_clear(&levelset_list);
}

TEST(Shipped, ChaptersGetHarderAndLimitsStayFairWithShrinkingMargins)
{
    double hardest_last_mean = 0;
    int hardest_last_max = 0;
    for (const std::string& name : shipped_names()) {
        SCOPED_TRACE(name);
        const LevelSet* set = load_shipped(name);
        ASSERT_TRUE(set && set->chapters);
        std::vector<double> mean(set->chapter_count, 0), margin(set->chapter_count, 0);
        std::vector<int> most(set->chapter_count, 0);
        for (const Solution& s : read_solutions(name)) {
            ASSERT_TRUE(s.chapter >= 0 && s.chapter < set->chapter_count);
            const Level& l = set->chapters[s.chapter].levels[s.level];
            // Only the moves and rolled cells of this replay are used, and only for a set with a
            // time limit.
            Replay r = replay(set, s, 3);
            // The need is in the unit of the limit: the optimal charge for a moves set, seconds
            // for a time set.
            double need = set->limit_type == 1 ? s.optimal : paced_seconds(r);
            EXPECT_GE(l.limit, need) << "chapter " << s.chapter << " level " << s.level;
            // Each level adds its share, so the sums become chapter means once every level has
            // been met. They rely on one solution a level, which the test above checks.
            mean[s.chapter] += s.optimal / (double)set->level_count;
            // A limit of 60 against a need of 40 counts as 1.5, so a falling mean leaves the
            // player less to spare.
            margin[s.chapter] += l.limit / need / set->level_count;
            most[s.chapter] = std::max(most[s.chapter], s.optimal);
        }
        // Neighbouring chapters may be equal, but charges may not fall and margins may not grow.
        // The tiny allowance absorbs rounding in the sums.
        for (int ch = 1; ch < set->chapter_count; ch++) {
            EXPECT_GE(mean[ch], mean[ch - 1]) << "optimal charges in chapter " << ch;
            EXPECT_LE(margin[ch], margin[ch - 1] + 1e-9) << "limit margins in chapter " << ch;
        }
        // The hardest set is the one with the highest mean in its last chapter. Its largest charge
        // is taken along with it, so both final checks speak of the same chapter.
        if (mean.back() > hardest_last_mean) {
            hardest_last_mean = mean.back();
            hardest_last_max = most.back();
        }
    }
    dl_clear(&levelset_list);
    // The last chapter of the hardest set is for players who know this kind of puzzle.
    EXPECT_GE(hardest_last_mean, 25.0);
    EXPECT_GE(hardest_last_max, 35);
}

TEST(Shipped, EachSetUsesEveryTileFamilyDecoysAndColoursAndNoMapTwice)
{
    // Declared outside the loop, so a map repeated in another set is found as well; the counters
    // below start afresh for each set.
    std::set<std::string> maps;
    for (const std::string& name : shipped_names()) {
        SCOPED_TRACE(name);
        const LevelSet* set = load_shipped(name);
        ASSERT_TRUE(set && set->chapters);
        int family_levels[4] = {0, 0, 0, 0}, decoys = 0;
        std::set<int> colours, figure_sizes;
        for (int ch = 0; ch < set->chapter_count; ch++)
            for (int lv = 0; lv < set->level_count; lv++) {
                const Level& l = set->chapters[ch].levels[lv];
                EXPECT_TRUE(maps.insert(map_text(l)).second)
                    << "chapter " << ch << " level " << lv << " repeats a map";
                // Bit b of the result belongs to entry b of the family names below, so the two
                // orders have to stay in step.
                int f = families(l);
                for (int b = 0; b < 4; b++)
                    family_levels[b] += (f >> b) & 1;
                // Counts levels with decoys, not the spare marbles themselves.
                decoys += has_decoys(l);
                figure_sizes.insert(figure_marbles(l));
                // Colours are taken from the figures only, so a colour that appears just as a
                // decoy does not help to reach three.
                for (int x = 0; x < l.fig_w; x++)
                    for (int y = 0; y < l.fig_h; y++)
                        if (l.figure[x][y] >= 0)
                            colours.insert(l.figure[x][y]);
            }
        const char* family[4] = {"one-way", "arrow", "teleport", "crumbling wall"};
        for (int b = 0; b < 4; b++)
            EXPECT_GE(family_levels[b], 3) << family[b];
        EXPECT_GE(decoys, 3);
        EXPECT_GE(colours.size(), 3u);
        EXPECT_GE(figure_sizes.size(), 3u);
    }
    dl_clear(&levelset_list);
}

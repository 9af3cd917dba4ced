// The level-set parser: the example file, every error message, and the edge cases.
#include "leveldata/levelset.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/token.h"
#include "leveldata/catalogue.h"
#include "support/testutil.h"

namespace {

// Parses bytes as one file; the console output and the set appended (or null).
struct Parsed {
    // What levelset_parse returned: 1 when a set was appended, even an invalid one, and 0 when
    // none was.
    int result;
    std::string out;
    // Belongs to levelset_list. The next call of parse clears that list, so read what is needed
    // from one result before parsing again.
    LevelSet* set;
};

Parsed parse(const std::string& bytes)
{
    // Starting from an empty list lets the count be compared with the result below and makes the
    // last item the set just read.
    dl_clear(&levelset_list);
    // fmemopen wants a writable buffer, which the const argument cannot give. The copy has to live
    // until fclose.
    std::string data = bytes;
    // A stream over zero bytes may be refused, so an empty input falls back to /dev/null, which is
    // at its end from the first read.
    FILE* file = fmemopen(data.empty() ? nullptr : &data[0], data.size(), "rb");
    if (!file)
        file = fopen("/dev/null", "rb");
    parse_line = 1;
    Parsed p{};
    Captured c = capture([&] { p.result = levelset_parse(file); });
    fclose(file);
    p.out = c.out;
    EXPECT_EQ(c.err, "");
    // Checked on each parse: the result and the list must agree on whether a set was kept.
    EXPECT_EQ(levelset_list.count, p.result);
    // The tail is a sentinel node without a set of its own, so the last item hangs on the node
    // before it.
    p.set = levelset_list.count ? (LevelSet*)levelset_list.tail.prev->item : nullptr;
    return p;
}

std::string example()
{
    return read_file(std::string(PELLIX_TEST_DATA) + "/leveldata/fixtures/example");
}

// Splits at newlines and leaves them out. Text after the last newline is dropped, so the input has
// to end with one: "a\nb\nc" gives only a and b.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    return lines;
}

// The example with line n (1-based) replaced; an empty replacement drops the line.
std::string example_with(int n, const std::string& line)
{
    std::string text;
    std::vector<std::string> lines = lines_of(example());
    for (size_t i = 0; i < lines.size(); i++) {
        // Dropping a line moves all later ones up by one, so the parser then meets the old line n
        // + 1 as line n.
        if ((int)i + 1 == n) {
            if (!line.empty())
                text += line + "\n";
        } else {
            text += lines[i] + "\n";
        }
    }
    return text;
}

// One level of the format with its figure and map rows.
std::string level_text(int w, int h, const std::vector<std::string>& figure,
                       const std::vector<std::string>& map, int fig_w = 2, int limit = 30)
{
    // fig_h follows from the number of figure rows, but map_h is taken as given, so the caller has
    // to pass h map rows. A level takes 11 lines plus its figure and map rows, which helps when
    // working out the line number in an expected message.
    std::string t = "<level>\nlimit=" + std::to_string(limit) + ";\nmap_w=" + std::to_string(w) +
                    ";\nmap_h=" + std::to_string(h) + ";\nfig_w=" + std::to_string(fig_w) +
                    ";\nfig_h=" + std::to_string(figure.size()) + ";\n<figure>\n";
    for (const std::string& row : figure)
        t += row + ";\n";
    t += "</figure>\n<map>\n";
    for (const std::string& row : map)
        t += row + ";\n";
    return t + "</map>\n</level>\n";
}

std::string set_text(int levels, int chapters, const std::string& body,
                     const std::string& limit = "moves")
{
    return "<info>\nlevels=" + std::to_string(levels) + ";\nchapters=" + std::to_string(chapters) +
           ";\nlimit=" + limit + ";\n</info>\n" + body;
}

std::string chapter_text(const std::string& name, const std::string& levels)
{
    return "<chapter>\nname=" + name + ";\nauthor=Ann;\ngfx_set=stone;\nopen=0;\n" + levels +
           "</chapter>\n";
}

// Only for a result whose set is not null and has at least one chapter with one level.
const Level& level0(const Parsed& p)
{
    return p.set->chapters[0].levels[0];
}

}  // namespace

TEST(LevelSet, ExampleParsesToItsMapFigureAndFields)
{
    Parsed p = parse(example());
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.out, "ok\n");
    const LevelSet& s = *p.set;
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.level_count, 1);
    EXPECT_EQ(s.chapter_count, 1);
    EXPECT_EQ(s.limit_type, 0);
    EXPECT_STREQ(s.name, "");  // named by the catalogue
    const Chapter& c = s.chapters[0];
    EXPECT_STREQ(c.name, "First");
    EXPECT_STREQ(c.author, "Ann");
    EXPECT_STREQ(c.gfx_set, "stone");
    EXPECT_EQ(c.open, 1);
    const Level& l = c.levels[0];
    EXPECT_EQ(l.limit, 60);
    EXPECT_EQ(l.map_w, 4);
    EXPECT_EQ(l.map_h, 4);
    EXPECT_EQ(l.fig_w, 2);
    EXPECT_EQ(l.fig_h, 1);
    // The column comes first in figure and map alike: the row "01" puts 0 in figure[0][0] and 1 in
    // figure[1][0].
    EXPECT_EQ(l.figure[0][0], 0);
    EXPECT_EQ(l.figure[1][0], 1);
    // The expected map in shorthand, not in the file's own characters: W is a wall, a digit is a
    // floor with that marble and a dot is a bare floor.
    const char* rows[] = {"WWWW", "W0.W", "W.1W", "WWWW"};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            const Cell& cell = l.map[x][y];
            // The strings are stored row by row, so the indices are swapped against map[x][y].
            char want = rows[y][x];
            EXPECT_EQ(cell.tile, want == 'W' ? TILE_WALL : TILE_FLOOR) << x << "," << y;
            EXPECT_EQ(cell.tile_arg, 0);
            EXPECT_EQ(cell.marble, want >= '0' && want <= '9' ? want - '0' : -1) << x << "," << y;
        }
}

TEST(LevelSet, BrokenFilesReportTheirLineAndStop)
{
    struct Case {
        int line;              // line of the example to replace (0: the whole file)
        const char* text;      // replacement ("" drops the line)
        const char* message;   // everything printed
        int result;
    } cases[] = {
        // Info block: nothing is kept.
        {0, "", "ERROR: line 1: '<info>' expected\n", 0},
        {1, "<inf>", "ERROR: line 1: '<info>' expected\n", 0},
        {2, "level=1;", "ERROR: line 2: 'levels' expected\n", 0},
        {3, "chapter=1;", "ERROR: line 3: 'chapters' expected\n", 0},
        {4, "lim=time;", "ERROR: line 4: 'limit' expected\n", 0},
        {5, "</nfo>", "ERROR: line 5: '</info>' expected\n", 0},
        {3, "chapters=11;", "ERROR: line 3: 'chapters' out of range (0-10): 11\n", 0},
        {3, "chapters=-1;", "ERROR: line 3: 'chapters' out of range (0-10): -1\n", 0},
        {2, "levels=0;", "ERROR: line 2: 'levels' out of range (1-100): 0\n", 0},
        {2, "levels=101;", "ERROR: line 2: 'levels' out of range (1-100): 101\n", 0},
        // After the info block: the set is kept with valid 0.
        {6, "<chap>", "ERROR: line 6: '<chapter>' expected\n", 1},
        {7, "nam=First;", "ERROR: line 7: 'name' expected\n", 1},
        {8, "writer=Ann;", "ERROR: line 8: 'author' expected\n", 1},
        {9, "gfx=stone;", "ERROR: line 9: 'gfx_set' expected\n", 1},
        {10, "opened;", "ERROR: line 10: 'open' expected\n", 1},
        {11, "<lvl>", "ERROR: line 11: '<level>' expected\n", 1},
        {12, "time=60;", "ERROR: line 12: 'limit' expected\n", 1},
        {13, "mapw=4;", "ERROR: line 13: 'map_w' expected\n", 1},
        {14, "maph=4;", "ERROR: line 14: 'map_h' expected\n", 1},
        {15, "figw=2;", "ERROR: line 15: 'fig_w' expected\n", 1},
        {16, "figh=1;", "ERROR: line 16: 'fig_h' expected\n", 1},
        {17, "<fig>", "ERROR: line 17: '<figure>' expected\n", 1},
        {19, "</fig>", "ERROR: line 19: '</figure>' expected\n", 1},
        {20, "<mop>", "ERROR: line 20: '<map>' expected\n", 1},
        {25, "</mop>", "ERROR: line 25: '</map>' expected\n", 1},
        {26, "</lvl>", "ERROR: line 26: '</level>' expected\n", 1},
        {27, "</chap>", "ERROR: line 27: '</chapter>' expected\n", 1},
        {27, "", "ERROR: line 27: '</chapter>' expected\n", 1},  // missing at the end
        // Ranges, with the number read like atoi.
        {13, "map_w=14;", "ERROR: line 13: 'map_w' out of range (4-13): 14\n", 1},
        {13, "map_w=x;", "ERROR: line 13: 'map_w' out of range (4-13): 0\n", 1},
        {14, "map_h=3;", "ERROR: line 14: 'map_h' out of range (4-14): 3\n", 1},
        {14, "map_h=15;", "ERROR: line 14: 'map_h' out of range (4-14): 15\n", 1},
        {15, "fig_w=1;", "ERROR: line 15: 'fig_w' out of range (2-10): 1\n", 1},
        {15, "fig_w=11;", "ERROR: line 15: 'fig_w' out of range (2-10): 11\n", 1},
        {16, "fig_h=0;", "ERROR: line 16: 'fig_h' out of range (1-10): 0\n", 1},
        {16, "fig_h=-5;", "ERROR: line 16: 'fig_h' out of range (1-10): -5\n", 1},
        {16, "fig_h=99999999999;", "ERROR: line 16: 'fig_h' out of range (1-10): 2147483647\n", 1},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.line ? example_with(c.line, c.text) : std::string(c.text));
        SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
        EXPECT_EQ(p.out, c.message);
        EXPECT_EQ(p.result, c.result);
        // The info block was accepted, so the chapters have been allocated with the count it gave,
        // even though reading stopped later.
        if (p.result == 1) {
            EXPECT_EQ(p.set->valid, 0);
            ASSERT_NE(p.set->chapters, nullptr);
            EXPECT_EQ(p.set->chapter_count, 1);
        }
    }
}

TEST(LevelSet, ErrorKeepsWhatWasReadAndClearsTheRest)
{
    // The map is read, then '</map>' is missing: chapter fields, figure and map stay.
    Parsed p = parse(example_with(25, "</mop>"));
    ASSERT_EQ(p.result, 1);
    EXPECT_STREQ(p.set->chapters[0].name, "First");
    EXPECT_EQ(level0(p).limit, 60);
    EXPECT_EQ(level0(p).figure[1][0], 1);
    EXPECT_EQ(level0(p).map[1][1].marble, 0);

    // An error in the first chapter leaves the second and every unread level harmless.
    std::string good = level_text(5, 4, {"01"}, {"aaaaa", "a0 1a", "a   a", "aaaaa"});
    std::string bad = "<level>\nlimit=7;\nmap_w=13;\nmap_h=99;\n";
    p = parse(set_text(2, 2, chapter_text("One", good + bad) + chapter_text("Two", good)));
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.out, "ERROR: line 30: 'map_h' out of range (4-14): 99\n");
    EXPECT_EQ(p.set->valid, 0);
    EXPECT_EQ(p.set->chapters[0].levels[0].map_w, 5);
    const Level& half = p.set->chapters[0].levels[1];
    // Fields accepted before the error keep their values. The refused map_h shows 4, the least its
    // range allows, and not 99.
    EXPECT_EQ(half.limit, 7);
    EXPECT_EQ(half.map_w, 13);
    EXPECT_EQ(half.map_h, 4);  // the bad value is not taken
    // The second chapter was never reached, so its name is still the empty string.
    EXPECT_STREQ(p.set->chapters[1].name, "");
    // The half-read level belongs here too: its figure and map come after the line that failed.
    const Level* unread[] = {&half, &p.set->chapters[1].levels[0], &p.set->chapters[1].levels[1]};
    for (const Level* l : unread) {
        // The sizes of an unread level are the least their ranges allow, so code that loops over
        // them stays inside the arrays.
        EXPECT_EQ(l->fig_w, 2);
        EXPECT_EQ(l->fig_h, 1);
        // The whole array is checked, not just fig_w by fig_h, because the clearing must also
        // cover cells outside the current size.
        for (int x = 0; x < FIG_MAX; x++)
            for (int y = 0; y < FIG_MAX; y++)
                ASSERT_EQ(l->figure[x][y], -1);
        for (int x = 0; x < MAP_MAX_W; x++)
            for (int y = 0; y < MAP_MAX_H; y++) {
                ASSERT_EQ(l->map[x][y].tile, TILE_EMPTY);
                ASSERT_EQ(l->map[x][y].marble, -1);
            }
    }
}

TEST(LevelSet, SeveralChaptersAndLevelsLandInTheirPlaces)
{
    // The two levels differ in size, limit and contents, and the second chapter holds them in
    // reverse order, so a level stored under the wrong chapter or index would show.
    std::string a = level_text(4, 4, {"1 "}, {"aaaa", "a1 a", "a  a", "aaaa"});
    std::string b = level_text(13, 14, {"22", " 3"},
                               std::vector<std::string>(14, "c     2  3  c"), 2, 120);
    Parsed p = parse(set_text(2, 2, chapter_text("One", a + b) + chapter_text("Two", b + a),
                              "timed"));
    ASSERT_EQ(p.out, "ok\n");
    // "timed" begins with "time", which is enough for type 0.
    EXPECT_EQ(p.set->limit_type, 0);
    const Level& big = p.set->chapters[1].levels[0];
    EXPECT_EQ(big.map_w, 13);  // 13 x 14 is the largest map
    EXPECT_EQ(big.map_h, 14);
    EXPECT_EQ(big.limit, 120);
    // The bottom right corner is the last cell of the largest map. Its character c is a wall with
    // argument 2.
    EXPECT_EQ(big.map[12][13].tile, TILE_WALL);
    EXPECT_EQ(big.map[12][13].tile_arg, 2);
    EXPECT_EQ(big.map[6][13].marble, 2);
    // The second figure row is " 3": the blank becomes -1 and the 3 stands in column 1.
    EXPECT_EQ(big.figure[0][1], -1);
    EXPECT_EQ(big.figure[1][1], 3);
    EXPECT_EQ(p.set->chapters[1].levels[1].map[1][1].marble, 1);
    EXPECT_STREQ(p.set->chapters[1].name, "Two");
}

TEST(LevelSet, InfoLimitAndKeyPrefixes)
{
    // A value that starts with "time" in lower case, after any leading blanks, gives type 0.
    // Whatever else stands there, even nothing, gives 1 without a message. The last case shows
    // that the key is matched by its prefix as well.
    struct Case {
        const char* line4;
        int limit_type;
    } cases[] = {
        {"limit=time;", 0},   {"limit=timed;", 0}, {"limit=   time;", 0}, {"limit=Time;", 1},
        {"limit=moves;", 1},  {"limit=tim;", 1},   {"limit=;", 1},       {"limitless=time;", 0},
    };
    for (const Case& c : cases) {
        Parsed p = parse(example_with(4, c.line4));
        ASSERT_EQ(p.out, "ok\n") << c.line4;
        EXPECT_EQ(p.set->limit_type, c.limit_type) << c.line4;
    }
    // Keys and tags match by their prefix; numbers stop at the first other character.
    Parsed p = parse(example_with(2, "levelsX=1;"));
    EXPECT_EQ(p.out, "ok\n");
    // Reading stops at the blank, so "4 cells" counts as 4 and still fits the map rows that
    // follow.
    p = parse(example_with(13, "map_w=4 cells;"));
    EXPECT_EQ(p.out, "ok\n");
    p = parse(example_with(11, "<levelfoo>"));
    EXPECT_EQ(p.out, "ok\n");
    // Blanks around the key and the value are skipped, and a plus sign is accepted.
    p = parse(example_with(12, " limit = +45 ;"));
    EXPECT_EQ(level0(p).limit, 45);
}

TEST(LevelSet, ZeroChaptersIsReadButHoldsNoChapters)
{
    // With no chapters the level count of 0 is accepted, though it is out of range otherwise. The
    // text after the info block is not looked at, which is why it can be anything.
    Parsed p = parse(set_text(0, 0, "anything at all;"));
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.out, "ok\n");
    EXPECT_EQ(p.set->valid, 1);
    EXPECT_EQ(p.set->chapters, nullptr);
}

TEST(LevelSet, SetLimitsOfTheProgressRecord)
{
    struct Case {
        int levels, chapters;
        const char* message;
    } cases[] = {
        {10, 10, "ok\n"},
        {100, 1, "ok\n"},
        {11, 10, "ERROR: line 2: 'levels' out of range (1-10): 11\n"},
        {34, 3, "ERROR: line 2: 'levels' out of range (1-33): 34\n"},
        {-2, 1, "ERROR: line 2: 'levels' out of range (1-100): -2\n"},
    };
    for (const Case& c : cases) {
        std::string lv = level_text(4, 4, {"11"}, {"aaaa", "a11a", "a  a", "aaaa"});
        std::string chapter;
        // A negative count leaves the chapter without levels, which does no harm since the info
        // block is refused before any chapter is read.
        for (int i = 0; i < c.levels; i++)
            chapter += lv;
        std::string body;
        for (int i = 0; i < c.chapters; i++)
            body += chapter_text("C", chapter);
        Parsed p = parse(set_text(c.levels, c.chapters, body));
        EXPECT_EQ(p.out, c.message) << c.levels << " x " << c.chapters;
        // Only the message "ok" starts with an o; a range error in the info block keeps no set.
        EXPECT_EQ(p.result, c.message[0] == 'o' ? 1 : 0);
    }
}

TEST(LevelSet, EveryMapCharacter)
{
    // An unknown map character becomes an empty tile and prints nothing, since the output must
    // still be just "ok". This includes tab, carriage return and a byte above 127. The letters a
    // to c and A to C carry their position as tile_arg, so b gives 1.
    struct Case {
        char c;
        int tile, tile_arg, marble;
    } cases[] = {
        {' ', TILE_FLOOR, 0, -1},        {'0', TILE_FLOOR, 0, 0},
        {'9', TILE_FLOOR, 0, 9},         {'U', TILE_ONEWAY_UP, 0, -1},
        {'D', TILE_ONEWAY_DOWN, 0, -1},  {'L', TILE_ONEWAY_LEFT, 0, -1},
        {'R', TILE_ONEWAY_RIGHT, 0, -1}, {'u', TILE_ARROW_UP, 0, -1},
        {'d', TILE_ARROW_DOWN, 0, -1},   {'l', TILE_ARROW_LEFT, 0, -1},
        {'r', TILE_ARROW_RIGHT, 0, -1},  {'a', TILE_WALL, 0, -1},
        {'b', TILE_WALL, 1, -1},         {'c', TILE_WALL, 2, -1},
        {'w', TILE_TELEPORT_0, 0, -1},   {'x', TILE_TELEPORT_1, 0, -1},
        {'y', TILE_TELEPORT_2, 0, -1},   {'z', TILE_TELEPORT_3, 0, -1},
        {'A', TILE_CRUMBLE, 0, -1},      {'B', TILE_CRUMBLE, 1, -1},
        {'C', TILE_CRUMBLE, 2, -1},      {'#', TILE_EMPTY, 0, -1},
        {'.', TILE_EMPTY, 0, -1},        {'m', TILE_EMPTY, 0, -1},
        {'n', TILE_EMPTY, 0, -1},        {'o', TILE_EMPTY, 0, -1},
        {'p', TILE_EMPTY, 0, -1},        {'q', TILE_EMPTY, 0, -1},
        {'s', TILE_EMPTY, 0, -1},        {'t', TILE_EMPTY, 0, -1},
        {'v', TILE_EMPTY, 0, -1},        {'E', TILE_EMPTY, 0, -1},
        {'\t', TILE_EMPTY, 0, -1},       {'\r', TILE_EMPTY, 0, -1},
        {'\x80', TILE_EMPTY, 0, -1},
    };
    for (const Case& c : cases) {
        // The character under test lands in map[1][1]. The marbles of colour 1 beside and below it
        // supply the two that the figure "11" asks for.
        std::string row = std::string("a") + c.c + "1a";
        Parsed p = parse(set_text(1, 1, chapter_text("C", level_text(4, 4, {"11"},
                                                                 {"aaaa", row, "a1 a", "aaaa"}))));
        ASSERT_EQ(p.out, "ok\n") << (int)c.c;
        const Cell& cell = level0(p).map[1][1];
        // The character is printed as a number because some of them are control characters.
        EXPECT_EQ(cell.tile, c.tile) << "character " << (int)c.c;
        EXPECT_EQ(cell.tile_arg, c.tile_arg) << "character " << (int)c.c;
        EXPECT_EQ(cell.marble, c.marble) << "character " << (int)c.c;
    }
}

TEST(LevelSet, ShortAndLongRows)
{
    // Map: a short row leaves empty cells, a long one is cut at map_w; a row that is
    // only ';' reads as an empty token.
    Parsed p = parse(set_text(1, 1, chapter_text("C", level_text(6, 4, {"1", "23 4", "5x"},
                                                                 {"aaaaaa", "a1", "a 23 aXYZ", ""},
                                                                 3))));
    ASSERT_EQ(p.out, "WARNING: line 20: bad figure marble 'x'\nok\n");
    const Level& l = level0(p);
    // The row "a1" fills columns 0 and 1; columns 2 to 5 keep the empty tile they were cleared to.
    EXPECT_EQ(l.map[1][1].marble, 1);
    for (int x = 2; x < 6; x++)
        EXPECT_EQ(l.map[x][1].tile, TILE_EMPTY) << x;
    // Column 5 holds the last a of "a 23 aXYZ"; the three letters after it lie beyond the width of
    // 6.
    EXPECT_EQ(l.map[5][2].tile, TILE_WALL);
    EXPECT_EQ(l.map[6][2].tile, TILE_EMPTY);  // beyond map_w: left as cleared
    for (int x = 0; x < 6; x++)
        EXPECT_EQ(l.map[x][3].tile, TILE_EMPTY);
    // Figure: a short row and a bad character leave -1; extra characters are ignored.
    int want[3][3] = {{1, -1, -1}, {2, 3, -1}, {5, -1, -1}};
    // The expected values are written row by row, hence want[y][x]. The row "23 4" gives 2, 3 and
    // -1, and its 4 falls outside the width of 3.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(l.figure[x][y], want[y][x]) << x << "," << y;
}

TEST(LevelSet, LongValuesAreCutToTheirFields)
{
    std::string longer(300, 'n');
    std::string text = example_with(7, "name=" + longer + ";");
    // The lengths 10 and 13 in the two replacements are those of the search texts, so only the
    // field itself is swapped and its semicolon stays.
    text = text.replace(text.find("author=Ann"), 10, "author=" + std::string(200, 'a'));
    text = text.replace(text.find("gfx_set=stone"), 13, "gfx_set=" + std::string(100, 'g'));
    Parsed p = parse(text);
    ASSERT_EQ(p.out, "ok\n");
    const Chapter& c = p.set->chapters[0];
    // Of 300, 200 and 100 characters, 63, 31 and 35 are kept.
    EXPECT_EQ(std::string(c.name), std::string(63, 'n'));
    EXPECT_EQ(std::string(c.author), std::string(31, 'a'));
    EXPECT_EQ(std::string(c.gfx_set), std::string(35, 'g'));
    // The field after the longest cuts is still read correctly, so the surplus did not spill over
    // into the next token.
    EXPECT_EQ(c.open, 1);
    // A token far beyond the reader's buffer is consumed whole.
    p = parse(example_with(22, "a0 a" + std::string(5000, ' ') + ";"));
    // If part of the long row were left behind, it would be taken for the next row or the closing
    // tag and the parse would fail.
    EXPECT_EQ(p.out, "ok\n");
}

TEST(LevelSet, GarbageNeverCrashes)
{
    // Bytes that are not a level set at all, and the example cut at every length.
    std::string text = example();
    // Both ends are included: length 0 is the empty file and the last length is the complete
    // example. The results are ignored, but parse still checks that nothing goes to standard error
    // and that result and list agree.
    for (size_t n = 0; n <= text.size(); n++)
        parse(text.substr(0, n));
    std::string noise;
    unsigned seed = 7;
    for (int i = 0; i < 20000; i++) {
        // A fixed seed and unsigned wraparound give the same bytes on each run, so a failure can
        // be repeated.
        seed = seed * 1103515245u + 12345u;
        noise += (char)(seed >> 16);
    }
    parse(noise);
    // With a valid opening tag the noise gets beyond the parser's first check.
    parse("<info>" + noise);
    // The list is global, so the last noise result is not left behind for later tests.
    dl_clear(&levelset_list);
}

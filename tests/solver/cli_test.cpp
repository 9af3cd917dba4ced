// pellix-solve as authors run it: text and JSON reports, --check verdicts and exit codes;
// and the deep level generator refusing a level it cannot climb from.
#include <stdio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "search.h"
#include "support/testutil.h"
#include "verdict.h"

namespace {

struct CliRun {
    std::string out, err;
    int code;
};

CliRun solve_cli(const std::string& args)
{
    TempDir dir;
    std::string err_file = dir.file("err");
    std::string command =
        std::string(PELLIX_BUILD_DIR) + "/pellix-solve " + args + " 2>" + err_file;
    CommandRun run = run_command(command);
    return CliRun{run.out, read_file(err_file), run.code};
}

std::string fixture(const std::string& name)
{
    return std::string(PELLIX_TEST_DATA) + "/solver/fixtures/" + name;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool starts_with(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The solution steps of a JSON report line.
std::vector<SolveStep> json_steps(const std::string& line)
{
    std::vector<SolveStep> steps;
    size_t at = line.find("\"solution\": [");
    if (at == std::string::npos)
        return steps;
    const char* p = line.c_str() + at;
    int x, y, used;
    char dir[16];
    while ((p = strstr(p, "{\"x\": ")) &&
           sscanf(p, "{\"x\": %d, \"y\": %d, \"dir\": \"%15[a-z]\"}%n", &x, &y, dir, &used) == 3) {
        int d = 0;
        while (d < 4 && strcmp(dir_name(d), dir) != 0)
            d++;
        steps.push_back({x, y, d});
        p += used;
    }
    return steps;
}

}  // namespace

TEST(Cli, CheckNamesTheLevelThatMissesItsLimit)
{
    ASSERT_TRUE(file_exists(std::string(PELLIX_BUILD_DIR) + "/pellix-solve"))
        << "build the pellix-solve target first";
    // The wall level needs 3 moves: a limit of 3 passes everywhere, a limit of 2 only
    // where the difficulty adds moves (4 on Easy, Normal and Hard), not on Brainstorm.
    CliRun r = solve_cli("--check " + fixture("moves_limits"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "FAIL: moves_limits chapter 0 level 1 on brainstorm: needs 3 moves, "
                     "allowed 2\n");
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], "moves_limits... ok");
    EXPECT_EQ(out[2].substr(0, 38), "chapter 0 level 0: optimal 3 in 3 move");
    EXPECT_EQ(out[4], "  easy 6 ok, normal 6 ok, hard 4 ok, brainstorm 3 ok");
    EXPECT_EQ(out[7], "  easy 4 ok, normal 4 ok, hard 4 ok, brainstorm 2 FAIL");
    EXPECT_EQ(out[8], "check: 2 levels, 1 failed");

    r = solve_cli("--check --difficulty hard " + fixture("moves_limits"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).back(), "check: 2 levels, 0 failed");

    // Time limits ask only for a solution; without --check nothing fails.
    r = solve_cli("--check " + fixture("time_limits"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "FAIL: time_limits chapter 0 level 1: no solution\n");
    EXPECT_EQ(solve_cli(fixture("time_limits")).code, 0);

    // A solution exists, but rolling it takes longer than the clock gives.
    r = solve_cli("--check --difficulty easy " + fixture("time_too_short"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.substr(r.err.find("FAIL")),
              "FAIL: time_too_short chapter 0 level 0 on easy: rolls 3.0 s, allowed 2 s\n");
    EXPECT_NE(r.out.find("  rolling 2.987 s\n"), std::string::npos) << r.out;
    r = solve_cli("--check --format json " + fixture("time_too_short"));
    EXPECT_NE(r.out.find(", \"rolling_ms\": 2986.7, "), std::string::npos) << r.out;
}

// Standard output holds one JSON object per level and nothing else; its solution
// replays through the rules on the level as the game's parser reads it.
TEST(Cli, JsonLinesCarryReplayableSolutions)
{
    for (const char* algo : {"astar", "bfs"}) {
        CliRun r = solve_cli(std::string("--format json --algo ") + algo + " " +
                          fixture("moves_limits"));
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.err.find("moves_limits... ok"), std::string::npos);
        std::vector<std::string> out = lines_of(r.out);
        ASSERT_EQ(out.size(), 2u) << r.out;
        ASSERT_TRUE(capture([] {
                        return levelset_load_file(fixture("moves_limits").c_str(), "moves_limits");
                    }).err.empty());
        const LevelSet* set = static_cast<const LevelSet*>(levelset_list.tail.prev->item);
        for (int lv = 0; lv < 2; lv++) {
            const std::string& line = out[(size_t)lv];
            EXPECT_PRED2(starts_with, line,
                         "{\"set\": \"moves_limits\", \"chapter\": 0, \"level\": " +
                             std::to_string(lv) +
                             ", \"solved\": true, \"optimal\": 3, \"moves\": 3, ");
            EXPECT_NE(line.find("\"expanded\": "), std::string::npos);
            EXPECT_NE(line.find("\"generated\": "), std::string::npos);
            EXPECT_NE(line.find("\"seconds\": "), std::string::npos);
            EXPECT_EQ(line.back(), '}');
            std::vector<SolveStep> steps = json_steps(line);
            ASSERT_EQ(steps.size(), 3u);
            Replay p = replay_solution(&set->chapters[0].levels[lv], steps, -1);
            EXPECT_TRUE(p.legal && p.solved);
            EXPECT_EQ(p.charge, 3);
        }
        dl_clear(&levelset_list);
    }
    // An unsolvable level: no numbers, an empty solution.
    CliRun r = solve_cli("--format json --level 1 " + fixture("time_limits"));
    EXPECT_PRED2(starts_with, r.out,
              "{\"set\": \"time_limits\", \"chapter\": 0, \"level\": 1, \"solved\": false, "
              "\"optimal\": null, \"moves\": null, \"solution\": [], \"outcome\": \"none\", ");
}

TEST(Cli, RefusesWhatItCannotDo)
{
    TempDir dir;
    write_file(dir.file("broken"), "<info>\nlevels=1;\nchapters=1;\nlimit=moves;\n</info>\n");
    struct Case {
        std::string args;
        int code;
        std::string err;  // the first line of standard error
    } cases[] = {
        {"", 2, "pellix-solve: no level-set file given"},
        {"--difficulty extreme " + fixture("moves_limits"), 2,
         "pellix-solve: unknown difficulty: extreme"},
        {"--max-states 0 " + fixture("moves_limits"), 2,
         "pellix-solve: --max-states needs a number from 1: 0"},
        {"--memory 0 " + fixture("moves_limits"), 2,
         "pellix-solve: --memory needs a number of bytes from 1: 0"},
        {"--seconds -1 " + fixture("moves_limits"), 2,
         "pellix-solve: --seconds needs a number above 0: -1"},
        {"--threads 0 " + fixture("moves_limits"), 2,
         "pellix-solve: --threads needs a number from 1 to 1024: 0"},
        {"--level -1 " + fixture("moves_limits"), 2,
         "pellix-solve: --level needs a number from 0: -1"},
        {fixture("moves_limits") + " --algo", 2, "pellix-solve: --algo needs a value"},
        {"--chapter 1 " + fixture("moves_limits"), 1,
         "ERROR: " + fixture("moves_limits") + " has chapters 0-0 and levels 0-1"},
        {dir.file("broken"), 1, "ERROR: " + dir.file("broken") +
                                    " cannot be played as it stands; nothing solved"},
    };
    for (const Case& c : cases) {
        CliRun r = solve_cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(lines_of(r.err).empty() ? "" : lines_of(r.err)[0], c.err) << c.args;
    }
    // A search that runs out of time gives the lower bound it proved, never an answer,
    // and fails.
    CliRun r = solve_cli("--seconds 0.000000001 --level 0 " + fixture("moves_limits"));
    EXPECT_EQ(r.code, 1);
    // The seconds shown are how long it took, which a loaded machine stretches.
    EXPECT_NE(r.out.find("chapter 0 level 0: out of time after "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s: no solution charges fewer than "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("optimal"), std::string::npos);
    r = solve_cli("--check --seconds 0.000000001 --level 0 " + fixture("moves_limits"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("FAIL: moves_limits chapter 0 level 0: out of time after ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(" s: no solution charges fewer than "), std::string::npos) << r.err;
}

// The deep level generator climbs only from a level whose rows make a map and figure of
// the sizes a level may have; anything else is refused before the climb starts.
TEST(Cli, GeneratorRefusesALevelItCannotClimbFrom)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string figure, map;
    } cases[] = {
        {"rows of different lengths", "0;", "aaaa;\na0 a;\na;\naaaa;"},
        {"a map wider than any level", "0;",
         "aaaaaaaaaaaaaaaaaaaa;\na0                 a;\naaaaaaaaaaaaaaaaaaaa;"},
        {"no figure", "", "aaaa;\na0 a;\naaaa;"},
    };
    for (const Case& c : cases) {
        std::string file = dir.file("set");
        write_file(file, "<level>\n<figure>\n" + c.figure + "\n</figure>\n<map>\n" + c.map +
                             "\n</map>\n</level>\n");
        TempDir out;
        // A climb that starts anyway never ends on these: the time limit tells it apart.
        CommandRun run = run_command("timeout 30 " + std::string(PELLIX_BUILD_DIR) +
                                     "/pellix-solve-deepgen 1 --from " + file + " --level 0 2>" +
                                     out.file("err"));
        EXPECT_EQ(run.code, 1) << c.what;
        EXPECT_TRUE(starts_with(read_file(out.file("err")), "pellix-solve-deepgen: " + file +
                                                                " has no level 0 with a map"))
            << c.what;
    }
}

// Far less room than the search needs: it goes on in that memory, on any number of
// threads, and proves the same optimum.
TEST(Cli, TinyMemoryStillGivesTheOptimum)
{
    for (const char* args : {"--max-states 2", "--memory 1000 --threads 1",
                             "--memory 1000 --threads 4"}) {
        CliRun r = solve_cli(std::string("--check --level 0 ") + args + " " +
                             fixture("moves_limits"));
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
        EXPECT_NE(r.out.find("chapter 0 level 0: optimal 3 in 3 moves"), std::string::npos)
            << args << "\n" << r.out;
    }
}

// pellix-lint: the game's console line per file, a summary, and the exit code.
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "leveldata/catalogue.h"
#include "support/testutil.h"

namespace {

struct LintRun {
    std::string out;
    int code;
};

LintRun lint(const std::string& args)
{
    CommandRun run = run_command(std::string(PELLIX_BUILD_DIR) + "/pellix-lint " + args + " 2>&1");
    return LintRun{run.out, run.code};
}

std::string fixtures()
{
    return std::string(PELLIX_TEST_DATA) + "/leveldata/fixtures/";
}

// What the game prints for the file, as its catalogue loads it.
std::string game_line(const std::string& name)
{
    Captured c = capture([&] { levelset_load_file((fixtures() + name).c_str(), name.c_str()); });
    dl_clear(&levelset_list);
    return c.out;
}

}  // namespace

TEST(Lint, PrintsWhatTheGamePrintsAndASummary)
{
    ASSERT_TRUE(file_exists(std::string(PELLIX_BUILD_DIR) + "/pellix-lint"))
        << "build the pellix-lint target first";
    struct Case {
        const char* file;
        const char* summary;
        int code;
    } cases[] = {
        {"example", "  summary: chapters 1, levels 1 each, limit time; marbles/colours: 2/2\n", 0},
        {"figure_warning", "  summary: chapters 1, levels 1 each, limit moves; marbles/colours: 2/1\n",
         0},
        {"error_in_chapter2",
         "  summary: chapters 2, levels 1 each, limit moves, has errors; marbles/colours: 2/2 | "
         "0/0\n",
         1},
        {"bad_info", "  summary: no good info block; the game cannot play this set\n", 1},
    };
    for (const Case& c : cases) {
        LintRun run = lint(fixtures() + c.file);
        EXPECT_EQ(run.out, game_line(c.file) + c.summary) << c.file;
        EXPECT_EQ(run.code, c.code) << c.file;
    }
    // Several files: one failing file fails the run; a missing file is reported as the game does.
    LintRun run = lint(fixtures() + "example " + fixtures() + "no_such_file");
    EXPECT_EQ(run.out, game_line("example") +
                           "  summary: chapters 1, levels 1 each, limit time; marbles/colours: 2/2\n"
                           "no_such_file... WARNING: levelset not found...\n"
                           "  summary: no good info block; the game cannot play this set\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(lint("").code, 2);
}

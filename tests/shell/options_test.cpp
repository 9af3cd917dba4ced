// The command line: what each option asks for, and what is refused.
#include "shell/options.h"

#include <string>
#include <vector>

#include "support/testutil.h"

TEST(Options, EachCommandLineGivesItsAction)
{
    struct Case {
        std::vector<const char*> args;
        OptAction action;
        int fullscreen, scale;
        std::string message;
    };
    // A fullscreen of -1 means the command line did not say, and a scale of 0 that no factor was
    // asked for. The later of --fullscreen and --windowed wins. --scale alone implies a window,
    // yet a following --fullscreen still takes effect. --help ends the parsing, so the --bogus
    // behind it is not reported.
    const Case cases[] = {
        {{}, OPT_RUN, -1, 0, ""},
        {{"--windowed"}, OPT_RUN, 0, 0, ""},
        {{"--fullscreen"}, OPT_RUN, 1, 0, ""},
        {{"--fullscreen", "--windowed"}, OPT_RUN, 0, 0, ""},
        {{"--scale", "3"}, OPT_RUN, 0, 3, ""},
        {{"--scale=2"}, OPT_RUN, 0, 2, ""},
        {{"--scale", "8", "--fullscreen"}, OPT_RUN, 1, 8, ""},
        {{"--version"}, OPT_VERSION, -1, 0, ""},
        {{"--windowed", "--help", "--bogus"}, OPT_HELP, 0, 0, ""},
        {{"-h"}, OPT_HELP, -1, 0, ""},
        {{"--bogus"}, OPT_ERROR, -1, 0, "pellix: unknown option '--bogus'"},
        {{"level1"}, OPT_ERROR, -1, 0, "pellix: unknown option 'level1'"},
        {{"--scale"}, OPT_ERROR, -1, 0, "pellix: --scale takes a whole number from 1 to 8"},
        {{"--scale", "0"}, OPT_ERROR, -1, 0,
         "pellix: --scale takes a whole number from 1 to 8, not '0'"},
        {{"--scale", "9"}, OPT_ERROR, -1, 0,
         "pellix: --scale takes a whole number from 1 to 8, not '9'"},
        {{"--scale=2x"}, OPT_ERROR, -1, 0,
         "pellix: --scale takes a whole number from 1 to 8, not '2x'"},
        {{"--scale", "-1"}, OPT_ERROR, -1, 0,
         "pellix: --scale takes a whole number from 1 to 8, not '-1'"},
        {{"--scale="}, OPT_ERROR, -1, 0, "pellix: --scale takes a whole number from 1 to 8, not ''"},
    };
    for (const Case& c : cases) {
        // The program name comes first, as in main, and must not be taken for an option.
        std::vector<const char*> argv = {"pellix"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        // 7 matches none of the expected values, so -1 and 0 can pass only if opt_parse wrote them
        // itself.
        Options o = {7, 7};
        char message[256];
        EXPECT_EQ(opt_parse((int)argv.size(), argv.data(), &o, message, (int)sizeof(message)),
                  c.action)
            << line;
        // For these two actions the message and the options are not compared, so those columns of
        // the table are just filler.
        if (c.action == OPT_HELP || c.action == OPT_VERSION)
            continue;
        EXPECT_EQ(message, c.message) << line;
        if (c.action == OPT_RUN) {
            EXPECT_EQ(o.fullscreen, c.fullscreen) << line;
            EXPECT_EQ(o.scale, c.scale) << line;
        }
    }
}

TEST(Options, LongArgumentsAreCutNotOverrun)
{
    std::string longer(400, 'x');
    const char* argv[] = {"pellix", longer.c_str()};
    Options o;
    // Room for 31 characters and the NUL: the text up to the opening quote takes 24, which leaves
    // 7 of the 400 x's and no closing quote.
    char message[32];
    EXPECT_EQ(opt_parse(2, argv, &o, message, (int)sizeof(message)), OPT_ERROR);
    EXPECT_EQ(std::string(message), "pellix: unknown option 'xxxxxxx");
}

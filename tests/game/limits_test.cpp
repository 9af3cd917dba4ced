// A level's allowance in play: its set-up by difficulty and chapter, the clock with its
// alarm and time-out, and the score of a first solution.
#include "game/limits.h"

#include <cstring>
#include <vector>

#include "game/gamestate.h"
#include "game/rules.h"
#include "play_fixture.h"
#include "profiles/profile.h"
#include "shell/config.h"

namespace {

const std::vector<std::string> room = {"aaaa", "a0 a", "a  a", "aaaa"};

// Puts a zeroed profile and set record behind the game's pointers. A test calls begin first and
// changes level.limit or the profile afterwards, because begin works the allowance out anew.
class LimitsTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // Has to come before dl_init, as zeroing the profile afterwards would wipe the list's
        // settings.
        memset(&profile, 0, sizeof(profile));
        snprintf(profile.name, sizeof(profile.name), "Tess");
        dl_init(&profile.sets, DL_AUTODELETE | DL_NOCALLBACK, NULL);
        memset(&info, 0, sizeof(info));
        info.chapter_count = CHAPTERS;
        // With one level to a chapter, the index of a solved flag equals the chapter number, so
        // chapter 3 has flag 3.
        info.levels_per_chapter = 1;
        info.total_levels = CHAPTERS;
        game.profile = &profile;
        game.set_info = &info;
        shown.clear();
    }

    // A level set up as game_level_init leaves it.
    void begin(int limit_type, int file_limit, int difficulty, int chapter)
    {
        start(room, {"9"}, limit_type, file_limit);
        game.profile = &profile;
        game.set_info = &info;
        game.chapter_id = chapter;
        // Chapter and difficulty go in before limits_level_start, which forms level.limit from
        // them.
        Config.difficulty = difficulty;
        limits_level_start();
    }

    static void record_results(float level_bonus, float move_bonus)
    {
        shown.push_back({level_bonus, move_bonus});
    }

    // The clock test adds up the results of repeated calls, which relies on sounds() giving each
    // sound only once.
    int alarms()
    {
        int n = 0;
        for (const std::string& s : sounds())
            n += s == "alarm";
        return n;
    }

    struct Shown {
        float level_bonus, move_bonus;
    };
    static std::vector<Shown> shown;
    Profile profile;
    SetInfo info;
};

std::vector<LimitsTest::Shown> LimitsTest::shown;

TEST_F(LimitsTest, AllowanceFollowsTheDifficultyAndTheChapter)
{
    // File limit 12 in chapter 0 gives 24, 18, 16 and 12 moves for difficulty 0 to 3; chapter 7
    // brings 10 on difficulty 1 down to 8. Time limits follow neither: 60 s becomes 60 x 1000 +
    // 1000 = 61000 ms.
    struct Case {
        int limit_type, file_limit, difficulty, chapter, allowance;
    } cases[] = {
        {1, 12, 0, 0, 24}, {1, 12, 1, 0, 18}, {1, 12, 2, 0, 16}, {1, 12, 3, 0, 12},
        {1, 10, 1, 7, 8},  {1, 11, 3, 2, 11},  // Brainstorm keeps an odd limit
        {0, 60, 0, 0, 61000}, {0, 60, 3, 9, 61000},
    };
    for (const Case& c : cases) {
        begin(c.limit_type, c.file_limit, c.difficulty, c.chapter);
        EXPECT_EQ(level.limit, c.allowance) << "limit " << c.file_limit << " difficulty "
                                            << c.difficulty << " chapter " << c.chapter;
        EXPECT_EQ(set.chapters[c.chapter].levels[0].limit, c.file_limit) << "the file stays";
    }
    // A 60-second level starts at 1:01.
    begin(0, 60, 1, 0);
    int seconds = level.limit / 1000;
    EXPECT_EQ(seconds / 60, 1);
    EXPECT_EQ(seconds % 60, 1);
}

TEST_F(LimitsTest, AlarmSoundsOncePerSecondInTheLastThirtyThenTheLevelRestarts)
{
    // From 61000 ms the changes from 30 to 29 down to 1 to 0 sound, 30 in all. From 21000 ms the
    // first charge already turns 21 into 20, and 20 more changes follow, making 21.
    struct Case {
        int file_seconds, alarms;
    } cases[] = {{60, 30}, {20, 21}};  // a short level sounds from its first second change
    for (const Case& c : cases) {
        begin(0, c.file_seconds, 1, 0);
        int flagged = 0, played = 0, outs = 0, passes = 0;
        bool early = false;
        // The cap only stops a clock that never runs out: 61000 ms at 7 ms a charge takes 8715
        // passes.
        while (outs == 0 && passes < 100000) {
            int before = level.limit;
            int result = limits_clock_charge(7);
            passes++;
            if (result & CLOCK_ALARM) {
                flagged++;
                // The change from 31 to 30 seconds must still be silent, and it happens in the
                // last charge that starts at 31000 or more.
                early |= before >= 31000;
            }
            outs += (result & CLOCK_OUT) != 0;
            if (passes % 20 == 0)
                played += alarms();  // keeps the channels free
        }
        played += alarms();
        EXPECT_EQ(flagged, c.alarms) << c.file_seconds << " s";
        EXPECT_EQ(played, c.alarms);
        EXPECT_FALSE(early);
        EXPECT_EQ(outs, 1);
        EXPECT_EQ(level.limit, 0);
    }
    // Exactly nothing left is not yet out.
    begin(0, 1, 1, 0);
    // 5 - 5 leaves 0 and the level goes on; only the charge that would pass 0 reports CLOCK_OUT.
    level.limit = 5;
    EXPECT_EQ(limits_clock_charge(5) & CLOCK_OUT, 0);
    EXPECT_NE(limits_clock_charge(1) & CLOCK_OUT, 0);
}

TEST_F(LimitsTest, TheClockLeavesMovesLimitedLevelsAlone)
{
    begin(1, 12, 1, 0);
    EXPECT_EQ(limits_clock_charge(5000), 0);
    EXPECT_EQ(level.limit, 18);
    EXPECT_EQ(alarms(), 0);
}

TEST_F(LimitsTest, FirstSolutionScoresAndASecondOneScoresNothing)
{
    // Difficulty 0 pays 500 for the level and 25 for each move left: 7 x 25 = 175, and 1000 + 500
    // + 175 = 1675.
    begin(1, 12, 0, 3);
    level.limit = 7;  // moves left when the figure was formed
    profile.total_score = 1000;
    profile.levels_solved = 1;
    profile.limit_average = 100;
    EXPECT_TRUE(limits_level_solved(record_results));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].level_bonus, 500.0f);
    EXPECT_EQ(shown[0].move_bonus, 175.0f);
    EXPECT_EQ(profile.total_score, 1675);
    EXPECT_EQ(profile.levels_solved, 2);
    EXPECT_FLOAT_EQ(profile.limit_average, (100.0f + 583.0f) / 2);  // 7 x 1000 / 12
    EXPECT_NE(info.solved_flags[3], 0);

    // More moves left would pay more, yet the flag set by the first solution rules out a second
    // score.
    level.limit = 12;
    EXPECT_FALSE(limits_level_solved(record_results));
    EXPECT_EQ(shown.size(), 1u) << "no results screen";
    EXPECT_EQ(profile.total_score, 1675);
    EXPECT_EQ(profile.levels_solved, 2);
}

// The results screen shows the bonuses while the profile still holds its old total.
int total_seen = -1;
void peek_total(float, float) { total_seen = game.profile->total_score; }

TEST_F(LimitsTest, TheResultsScreenComesBeforeTheScoreIsRecorded)
{
    begin(1, 12, 1, 0);
    profile.total_score = 40;
    limits_level_solved(peek_total);
    EXPECT_EQ(total_seen, 40);
    EXPECT_EQ(profile.total_score, 40 + 1000 + 18 * 50);
}

TEST_F(LimitsTest, TimeLevelsScoreEveryMillisecondLeft)
{
    // 20 s left on difficulty 1 pays 50 a millisecond, 20000 x 50 = 1000000. Its ratio is 20000 x
    // 1000 / 60 = 333333, with the file limit in seconds.
    struct Case {
        int limit_type, file_limit, difficulty, left;
        float level_bonus, move_bonus;
        float ratio;
    } cases[] = {
        {0, 60, 1, 20000, 1000, 1000000, 333333},  // 20 s left on Normal
        {1, 0, 2, 3, 2000, 300, 0},                // a file limit of 0 divides nothing
        {1, 10, 3, 0, 5000, 0, 0},
    };
    for (const Case& c : cases) {
        begin(c.limit_type, c.file_limit, c.difficulty, 0);
        // Every case solves chapter 0, so without this the second one would count as solved
        // already.
        memset(info.solved_flags, 0, sizeof(info.solved_flags));
        profile.total_score = 0;
        profile.levels_solved = 0;
        profile.limit_average = 0;
        level.limit = c.left;
        shown.clear();
        ASSERT_TRUE(limits_level_solved(record_results));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].level_bonus, c.level_bonus);
        EXPECT_EQ(shown[0].move_bonus, c.move_bonus);
        EXPECT_EQ(profile.total_score, (int)(c.level_bonus + c.move_bonus));
        EXPECT_FLOAT_EQ(profile.limit_average, c.ratio);
    }
}

TEST_F(LimitsTest, ALevelTheRecordCannotHoldIsNotScored)
{
    begin(1, 12, 1, 0);
    // Changed after begin, so the set-up is a normal one and only the scoring meets the mismatch.
    info.chapter_count = 0;  // a record out of step with the set
    EXPECT_FALSE(limits_level_solved(record_results));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(profile.total_score, 0);
}

}  // namespace

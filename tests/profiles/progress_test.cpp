// Progress rules: finding and resetting a set's record, first solutions, level access
// and the level that follows a solved one.
#include "profiles/progress.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "game/gamestate.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"
#include "support/testutil.h"

namespace {

// A level set built by hand: only names, sizes and the chapters' own open flags matter here.
struct HandSet {
    // set.chapters points into the vector beside it. A copy of a HandSet would still point to the
    // chapters of the original, so the tests use each object where it was built and while it
    // lives.
    LevelSet set;
    std::vector<Chapter> chapters;

    // levels is the number per chapter, and open has one entry per chapter: levels 4 with three
    // flags gives a record of 12 levels.
    HandSet(const char* name, int levels, std::vector<int> open)
    {
        memset(&set, 0, sizeof(set));
        text_copy(set.name, sizeof(set.name), name);
        set.chapter_count = (int)open.size();
        set.level_count = levels;
        chapters.resize(open.size());
        for (size_t c = 0; c < open.size(); c++) {
            memset(&chapters[c], 0, sizeof(Chapter));
            chapters[c].open = open[c];
        }
        set.chapters = chapters.data();
        set.valid = 1;
    }
};

class Progress : public testing::Test {
protected:
    void SetUp() override
    {
        // Emptied first because prf_create refuses a name already in the store. The profile
        // belongs to the list; ann is a plain pointer to it and is dead once TearDown has cleared
        // the list.
        dl_clear(&profiles);
        prf_create("Ann");
        ann = (Profile*)dl_get(&profiles, 0);
    }
    void TearDown() override { dl_clear(&profiles); }

    Profile* ann = nullptr;
};

}  // namespace

TEST_F(Progress, RecordsAreMadeFoundAndReset)
{
    // 256 + 3 does not fit in the one byte a record has for a chapter, so this flag shows what is
    // kept of a larger value.
    HandSet pebbles("Pebbles", 4, {1, 0, 256 + 3});
    ann->total_score = 1234;
    SetInfo* info = nullptr;
    EXPECT_EQ(capture([&] { info = prf_get_set(ann, &pebbles.set); }).out, "");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->set_name, "Pebbles");
    EXPECT_EQ(info->chapter_count, 3);
    EXPECT_EQ(info->levels_per_chapter, 4);
    EXPECT_EQ(info->total_levels, 12);
    EXPECT_EQ(info->chapter_open[0], 1);
    EXPECT_EQ(info->chapter_open[1], 0);
    EXPECT_EQ(info->chapter_open[2], 3);  // the low byte of the set's flag
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(info->solved_flags[i], 0);

    // Same set again: the same record, untouched, silently.
    info->solved_flags[5] = 1;
    info->chapter_open[1] = 1;
    SetInfo* again = nullptr;
    EXPECT_EQ(capture([&] { again = prf_get_set(ann, &pebbles.set); }).out, "");
    EXPECT_EQ(again, info);
    EXPECT_EQ(info->solved_flags[5], 1);
    EXPECT_EQ(ann->sets.count, 1);

    // Names differ by case: a record of its own, appended.
    HandSet lower("pebbles", 4, {1, 1, 1});
    SetInfo* other = prf_get_set(ann, &lower.set);
    EXPECT_NE(other, info);
    EXPECT_EQ(dl_get(&ann->sets, 1), other);

    // The set grew a chapter: the record is reset in place with the warning.
    HandSet grown("Pebbles", 4, {1, 0, 0, 1});
    // The record is found by name, and then its sizes are compared with those of the set: 3
    // chapters against 4. Solved marks and the chapter opened by hand are lost, the open flags
    // come from the set again, and the total score of the profile stays.
    EXPECT_EQ(capture([&] { again = prf_get_set(ann, &grown.set); }).out,
              "WARNING: profile 'Ann': set info 'Pebbles' seems to be out of date\n");
    EXPECT_EQ(again, info);
    EXPECT_EQ(dl_get(&ann->sets, 0), info);
    EXPECT_EQ(info->chapter_count, 4);
    EXPECT_EQ(info->total_levels, 16);
    EXPECT_EQ(info->solved_flags[5], 0);
    EXPECT_EQ(info->chapter_open[1], 0);
    EXPECT_EQ(info->chapter_open[3], 1);
    EXPECT_EQ(ann->total_score, 1234);
    EXPECT_EQ(ann->sets.count, 2);
}

TEST_F(Progress, LongSetNamesAreCutAndFoundAgain)
{
    // The odd letter at index 35 lies behind the 31 characters a record can hold. The lookup has
    // to allow for that cut; comparing the whole name with the stored one would append a new
    // record on every call.
    std::string name(40, 'x');
    name[35] = 'A';
    HandSet long_set(name.c_str(), 2, {1});
    SetInfo* info = prf_get_set(ann, &long_set.set);
    EXPECT_EQ(std::string(info->set_name), name.substr(0, 31));
    EXPECT_EQ(prf_get_set(ann, &long_set.set), info);
    EXPECT_EQ(ann->sets.count, 1);
}

TEST_F(Progress, FirstSolutionsCountOnce)
{
    HandSet set("Pebbles", 3, {1, 0});
    SetInfo* info = prf_get_set(ann, &set.set);

    // Chapter 1, level 2 is flag 1 x 3 + 2 = 5. The average is (average x solved + ratio) /
    // (solved + 1): first (0 x 0 + 1000) / 1 = 1000, then (1000 x 1 + 500) / 2 = 750.
    EXPECT_TRUE(set_record_solution(ann, info, 1, 2, 300, 1000.0f));
    EXPECT_EQ(info->solved_flags[5], 1);
    EXPECT_EQ(ann->levels_solved, 1);
    EXPECT_EQ(ann->total_score, 300);
    EXPECT_EQ(ann->limit_average, 1000.0f);

    EXPECT_TRUE(set_record_solution(ann, info, 0, 0, 50, 500.0f));
    EXPECT_EQ(ann->limit_average, 750.0f);
    EXPECT_EQ(ann->levels_solved, 2);
    EXPECT_EQ(ann->total_score, 350);

    // The level is already solved, so neither the higher score of 999 nor the ratio of 0 may
    // change anything.
    EXPECT_FALSE(set_record_solution(ann, info, 1, 2, 999, 0.0f));
    EXPECT_EQ(ann->levels_solved, 2);
    EXPECT_EQ(ann->total_score, 350);
    EXPECT_EQ(ann->limit_average, 750.0f);

    // The running average is single precision throughout.
    ann->levels_solved = 2;
    ann->limit_average = 0.37f;
    float ratio = 333.2f;
    float single = (2.0f * 0.37f + ratio) / 3.0f;
    // Guards the choice of numbers: if float and double arithmetic gave the same result here, the
    // check below could not tell them apart.
    ASSERT_NE(single, (float)((2.0 * (double)0.37f + (double)ratio) / 3.0));
    set_record_solution(ann, info, 0, 1, 0, ratio);
    EXPECT_EQ(ann->limit_average, single);
    EXPECT_EQ(ann->levels_solved, 3);

    // The counters stop at the largest value instead of turning negative.
    ann->levels_solved = INT_MAX;
    // Adding 100 would pass the limit by 95. The level used must still be unsolved, since a
    // repeated solution would not reach the counters.
    ann->total_score = INT_MAX - 5;
    set_record_solution(ann, info, 0, 2, 100, 10.0f);
    EXPECT_EQ(ann->levels_solved, INT_MAX);
    EXPECT_EQ(ann->total_score, INT_MAX);
}

TEST_F(Progress, JumpRule)
{
    HandSet set("Pebbles", 3, {1, 0});
    SetInfo* info = prf_get_set(ann, &set.set);
    info->solved_flags[3 + 1] = 1;  // chapter 1, level 1
    for (int l = 0; l < 3; l++) {
        EXPECT_TRUE(set_level_accessible(info, 0, l));
        // A closed chapter gives access to its solved levels and to no others; in chapter 1 that
        // is level 1.
        EXPECT_EQ(set_level_accessible(info, 1, l), l == 1);
    }
    set_open_chapter(info, 1);
    EXPECT_TRUE(set_level_accessible(info, 1, 0));
    EXPECT_EQ(info->chapter_open[1], 1);
}

TEST_F(Progress, NextLevelWalk)
{
    // 2 chapters of 3 levels; solved lists flag indices (chapter x 3 + level).
    struct Case {
        // solved is the state when the walk starts from chapter and level. next_chapter and
        // next_level are compared only if more is true, so they mean nothing for the finished set.
        const char* what;
        std::vector<int> set_open;
        std::vector<int> solved;
        int chapter, level;
        bool more;
        int next_chapter, next_level;
        int chapter1_open;
    };
    // With chapter 1 closed, a gap in chapter 0 pulls the walk back: flags 0 and 2 solved lead
    // from level 2 to level 1. With chapter 1 open the same gap is passed over. In the last
    // chapter the search starts again from chapter 0, and with every flag set there is no next
    // level.
    const Case cases[] = {
        {"next level of the chapter", {1, 0}, {0}, 0, 0, true, 0, 1, 0},
        {"chapter done: next chapter", {1, 0}, {0, 1, 2}, 0, 2, true, 1, 0, 0},
        {"back to the first unsolved", {1, 0}, {0, 2}, 0, 2, true, 0, 1, 0},
        {"jumped ahead: opens chapter 1", {1, 0}, {0, 1, 2}, 0, 1, true, 0, 2, 1},
        {"open by itself: straight on", {1, 1}, {0, 2}, 0, 2, true, 1, 0, 1},
        {"last chapter: back to chapter 0", {1, 0}, {1, 2, 3, 4, 5}, 1, 2, true, 0, 0, 0},
        {"last chapter: back within it", {1, 0}, {0, 1, 2, 3, 5}, 1, 2, true, 1, 1, 0},
        {"set finished", {1, 0}, {0, 1, 2, 3, 4, 5}, 1, 2, false, 2, 0, 0},
        {"last chapter, more levels", {1, 0}, {0, 1, 2, 3}, 1, 0, true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, prf_get_set would return the record of the previous case, as name and
        // sizes match, with its solved and open flags still set.
        dl_clear(&ann->sets);
        HandSet set("Pebbles", 3, c.set_open);
        SetInfo* info = prf_get_set(ann, &set.set);
        for (int i : c.solved)
            info->solved_flags[i] = 1;
        // game_next_level takes no arguments: it reads its position from the global game and moves
        // chapter_id and level_id there, so every field is set anew for each case.
        game.level_set = &set.set;
        game.profile = ann;
        game.set_info = info;
        game.chapter_id = c.chapter;
        game.level_id = c.level;
        EXPECT_EQ(game_next_level(), c.more);
        if (c.more) {
            EXPECT_EQ(game.chapter_id, c.next_chapter);
            EXPECT_EQ(game.level_id, c.next_level);
        }
        EXPECT_EQ(info->chapter_open[1], c.chapter1_open);
    }
    // The last level set went out of scope with the loop and the profile is freed in TearDown, so
    // the global must not keep pointers to them.
    game.level_set = nullptr;
    game.profile = nullptr;
    game.set_info = nullptr;
}

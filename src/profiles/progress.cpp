// Progress rules over a profile's per-level-set records.
#include "profiles/progress.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/text.h"
#include "game/gamestate.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"

// A profile's record holds every level a set can have.
static_assert((int)PRF_MAX_CHAPTERS == (int)SET_MAX_CHAPTERS &&
                  (int)PRF_MAX_LEVELS == (int)SET_MAX_LEVELS,
              "profile records and level sets agree on their sizes");

// Level-set names longer than the record's field are matched on what fits.
static bool same_set(const SetInfo* info, const LevelSet* set)
{
    return strncmp(info->set_name, set->name, PRF_SET_NAME_SIZE - 1) == 0;
}

// Fills the record for the set: its sizes, its own chapter flags, nothing solved.
// The parser refuses sets a record cannot hold; clamping only keeps the arrays safe.
static void fill_from_set(SetInfo* info, const LevelSet* set)
{
    int chapters = set->chapter_count;
    int levels = set->level_count;
    if (chapters < 0)
        chapters = 0;
    if (chapters > PRF_MAX_CHAPTERS)
        chapters = PRF_MAX_CHAPTERS;
    if (levels < 0)
        levels = 0;
    // Limits the levels per chapter rather than the total, so the total stays chapters x levels,
    // which read_set demands when the file is loaded again. With 3 chapters the limit is 33 levels
    // each, 99 in all.
    if (chapters > 0 && levels > PRF_MAX_LEVELS / chapters)
        levels = PRF_MAX_LEVELS / chapters;
    info->levels_per_chapter = levels;
    info->chapter_count = chapters;
    info->total_levels = chapters * levels;
    memset(info->chapter_open, 0, sizeof(info->chapter_open));
    // Old flags cannot be carried over: their index depends on levels_per_chapter, so after a size
    // change they would mark other levels.
    memset(info->solved_flags, 0, sizeof(info->solved_flags));
    for (int c = 0; c < chapters && set->chapters; c++)
        info->chapter_open[c] = (unsigned char)(set->chapters[c].open & 0xff);
}

SetInfo* prf_get_set(Profile* profile, const LevelSet* set)
{
    for (DynNode* node = profile->sets.head.next; node != &profile->sets.tail;
         node = node->next) {
        SetInfo* info = (SetInfo*)node->item;
        if (!same_set(info, set))
            continue;
        if (info->chapter_count == set->chapter_count &&
            info->levels_per_chapter == set->level_count)
            return info;
        // Resets the record in place, so its list position and address stay the same. The
        // profile's own totals are not touched.
        fill_from_set(info, set);
        printf("WARNING: profile '%s': set info '%s' seems to be out of date\n", profile->name,
               set->name);
        return info;
    }
    SetInfo* info = (SetInfo*)calloc(1, sizeof(SetInfo));
    if (!info)
        return NULL;
    text_copy(info->set_name, sizeof(info->set_name), set->name);
    fill_from_set(info, set);
    // From here the profile's list owns the record; prf_clear and prf_free release it through
    // dl_clear.
    dl_insert(&profile->sets, profile->sets.count, info);
    return info;
}

void set_open_chapter(SetInfo* info, int chapter)
{
    if (chapter >= 0 && chapter < info->chapter_count && chapter < PRF_MAX_CHAPTERS)
        info->chapter_open[chapter] = 1;
}

int set_level_index(const SetInfo* info, int chapter, int level)
{
    // Flags lie chapter after chapter: with 5 levels per chapter, chapter 2, level 3 is flag 2 * 5
    // + 3 = 13. The level is checked against its chapter first, since level 5 of chapter 0 would
    // otherwise land on chapter 1.
    if (chapter < 0 || chapter >= info->chapter_count || level < 0 ||
        level >= info->levels_per_chapter)
        return -1;
    int i = chapter * info->levels_per_chapter + level;
    return i < info->total_levels && i < PRF_MAX_LEVELS ? i : -1;
}

static bool is_solved(const SetInfo* info, int chapter, int level)
{
    int i = set_level_index(info, chapter, level);
    return i >= 0 && info->solved_flags[i] != 0;
}

// Keeps a counter at the int32_t limit instead of letting it wrap: 2147483647 plus 1 stays
// 2147483647. Callers must add in 64 bits before passing the sum.
static int32_t saturate(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (int32_t)value;
}

bool set_record_solution(Profile* profile, SetInfo* info, int chapter, int level, int score,
                         float ratio)
{
    int i = set_level_index(info, chapter, level);
    if (i < 0 || info->solved_flags[i] != 0)
        return false;
    // The flag is what makes a repeated solution return false above, so score and average count
    // once per level while the record stands.
    info->solved_flags[i] = 1;
    // The running mean needs the count from before this solution, so n is read before
    // levels_solved is raised. With n 3, a mean of 400 and a ratio of 800, the result is (1200 +
    // 800) / 4 = 500.
    int32_t n = profile->levels_solved;
    // n below 0 only comes from a hand-edited file; it would divide by zero.
    if (n <= 0)
        profile->limit_average = ratio;
    else
        profile->limit_average =
            ((float)n * profile->limit_average + ratio) / (float)((int64_t)n + 1);
    profile->levels_solved = saturate((int64_t)n + 1);
    profile->total_score = saturate((int64_t)profile->total_score + score);
    return true;
}

bool set_level_accessible(const SetInfo* info, int chapter, int level)
{
    // A solved level stays reachable even when its chapter is closed.
    if (is_solved(info, chapter, level))
        return true;
    return chapter >= 0 && chapter < info->chapter_count && chapter < PRF_MAX_CHAPTERS &&
           info->chapter_open[chapter] != 0;
}

// Every level of chapters 0 to last (inclusive) solved.
static bool solved_through(const SetInfo* info, int last, int levels)
{
    // A level the record cannot hold counts as unsolved, so the answer is then false.
    for (int c = 0; c <= last; c++)
        for (int l = 0; l < levels; l++)
            if (!is_solved(info, c, l))
                return false;
    return true;
}

// Steps to the next level of the chapter, or past its end to the next chapter. If that chapter is
// closed in the set, the first unsolved level of the chapters before it comes first.
bool game_next_level(void)
{
    const LevelSet* set = game.level_set;
    SetInfo* info = game.set_info;
    int chapters = set->chapter_count;
    int levels = set->level_count;

    game.level_id++;
    if (game.level_id < levels) {
        // Levels can be solved out of order, so the chapter may be complete before its last level
        // is reached; the next one is then opened at once.
        if (game.chapter_id < chapters - 1 && solved_through(info, game.chapter_id, levels))
            set_open_chapter(info, game.chapter_id + 1);
        return true;
    }

    game.level_id = 0;
    game.chapter_id++;
    // The set's own flag decides here, not the record's.
    if (game.chapter_id < chapters && set->chapters && set->chapters[game.chapter_id].open != 0)
        return true;
    // For example, after the last level of chapter 1 with chapter 2 closed, an unsolved level 3 in
    // chapter 0 sends the player back to chapter 0, level 3.
    for (int c = 0; c < game.chapter_id; c++) {
        for (int l = 0; l < levels; l++) {
            if (!is_solved(info, c, l)) {
                game.chapter_id = c;
                game.level_id = l;
                return true;
            }
        }
    }
    // Nothing earlier is left unsolved: a closed next chapter is entered at level 0. After the
    // last chapter the result is false, and chapter_id then equals the chapter count, so it must
    // not be used as an index.
    return game.chapter_id < chapters;
}

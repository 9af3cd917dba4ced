// A level's allowance in play and the score of its first solution; the numbers come
// from the rule book, this adds the alarm, the results screen and the profile.
#include "game/limits.h"

#include "audio/sound.h"
#include "game/gamestate.h"
#include "game/results.h"
#include "game/rules.h"
#include "game/solved.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"
#include "profiles/progress.h"
#include "shell/config.h"
#include "shell/resources.h"

// The limit the level set's file gives the level being played (never changed in play).
static int32_t file_limit(void)
{
    const LevelSet* set = game.level_set;
    if (!set || !set->chapters || game.chapter_id < 0 || game.chapter_id >= set->chapter_count ||
        game.level_id < 0 || game.level_id >= set->level_count)
        return 0;
    const Chapter& chapter = set->chapters[game.chapter_id];
    return chapter.levels ? chapter.levels[game.level_id].limit : 0;
}

// Whether the profile's record already marks the level solved; a level the record
// cannot hold counts as solved, since no solution of it can be recorded.
static bool solved_before(const SetInfo* info)
{
    int i = set_level_index(info, game.chapter_id, game.level_id);
    return i < 0 || info->solved_flags[i] != 0;
}

void limits_level_start(void)
{
    if (!game.level || !game.level_set)
        return;
    game.level->limit = rules_allowance(game.level_set->limit_type, game.level->limit,
                                        Config.difficulty, game.chapter_id);
}

int limits_clock_charge(int dt)
{
    if (!game.level || !game.level_set || game.level_set->limit_type != LIMIT_TIME)
        return 0;
    int result = rules_clock_charge(&game.level->limit, dt);
    if (result & CLOCK_ALARM)
        sound_play(snd_alarm);
    return result;
}

bool limits_level_solved(void (*show_results)(float level_bonus, float move_bonus))
{
    if (!game.level || !game.profile || !game.set_info || solved_before(game.set_info))
        return false;
    LevelScore score = rules_level_score(Config.difficulty, game.level->limit, file_limit());
    // The results screen counts up from the total the profile had before this level.
    if (show_results)
        show_results((float)score.level_bonus, (float)score.move_bonus);
    set_record_solution(game.profile, game.set_info, game.chapter_id, game.level_id,
                        score.score, (float)score.ratio);
    return true;
}

bool limits_solved(void)
{
    // The burst comes first, whether or not the level was solved before.
    solved_sequence();
    return limits_level_solved(results_show);
}

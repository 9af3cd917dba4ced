// The token reader and the level-set parser on any bytes; a parsed set must keep its
// invariants, and its levels are played through the rule book move by move.
#include <stdio.h>
#include <string.h>

#include "base/dynlist.h"
#include "base/token.h"
#include "game/rules.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"

#include "common.h"

// Each input is read twice from memory: token by token into small buffers, then as a whole level
// set. A set that comes out has its counts, ranges and string terminators checked, and if it is
// marked valid its levels are played. A failed check aborts the process, which the fuzzer records
// as a finding. Parsed sets land in the global levelset_list, so every run has to leave that list
// empty for the next.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet();
    return 0;
}

// Every token of the file, with each terminator set.
static void read_tokens(const uint8_t* data, size_t size)
{
    FILE* file = fmemopen((void*)data, size, "rb");
    if (!file)
        return;
    parse_line = 1;
    // The loop cycles through these by i % 4, so token 5 is read with PARSE_KEY again.
    static const int flag_sets[] = {PARSE_TAG, PARSE_KEY, PARSE_PAREN, PARSE_TAG | PARSE_KEY};
    char token[64], value[32];
    // The cap ends the loop even if the reader stops advancing before the end of the file.
    for (int i = 0; i < 4096 && !feof(file); i++) {
        parser_read(file, token, sizeof(token), flag_sets[i % 4]);
        FUZZ_CHECK(strlen(token) < sizeof(token));
        const char* rest;
        parser_skip_blanks(token, &rest);
        value[0] = 0;  // untouched when the token holds no '='
        if (parser_get_value(token, value, sizeof(value)))
            FUZZ_CHECK(strlen(value) < sizeof(value));
        parser_check(token, PARSE_KEY, "name", value, sizeof(value));
        parser_check(token, PARSE_TAG, "level", value, sizeof(value));
    }
    fclose(file);
}

static void check_level(const Level* lv)
{
    FUZZ_CHECK(lv->map_w >= 0 && lv->map_w <= MAP_MAX_W);
    FUZZ_CHECK(lv->map_h >= 0 && lv->map_h <= MAP_MAX_H);
    FUZZ_CHECK(lv->fig_w >= 0 && lv->fig_w <= FIG_MAX);
    FUZZ_CHECK(lv->fig_h >= 0 && lv->fig_h <= FIG_MAX);
    // Covers the whole array, not just fig_w by fig_h, so cells outside the figure must hold -1 to
    // 9 as well.
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++)
            FUZZ_CHECK(lv->figure[x][y] >= -1 && lv->figure[x][y] <= 9);
    for (int x = 0; x < MAP_MAX_W; x++) {
        for (int y = 0; y < MAP_MAX_H; y++) {
            const Cell& c = lv->map[x][y];
            FUZZ_CHECK(c.marble >= -1 && c.marble <= 9);
            FUZZ_CHECK(c.tile >= TILE_EMPTY && c.tile <= TILE_CRUMBLE);
        }
    }
}

// Every legal move of every marble, each taken back: the board must be as before.
static void play_level(const Level* lv)
{
    // Played on a copy, since the parsed level is const.
    Level work = *lv;
    rules_figure_formed(&work, NULL, NULL);
    RulesBoard board;
    rules_board_load(&board, &work);
    for (int x = 0; x < work.map_w; x++) {
        for (int y = 0; y < work.map_h; y++) {
            int cell = rules_board_cell(x, y);
            if (board.marble[cell] < 0)
                continue;
            for (int dir = 0; dir < 4; dir++) {
                // The snapshot serves both outcomes: a completed move must be undone exactly, and
                // a refused one must not have touched the board.
                RulesBoard before = board;
                MoveResult r;
                int outcome = rules_board_move(&board, cell, dir, &r);
                if (outcome == MOVE_DONE) {
                    FUZZ_CHECK(board.marble[r.to] == before.marble[cell]);
                    int at;
                    rules_board_figure_formed(&board, &at);
                    rules_board_unmove(&board, &r);
                }
                FUZZ_CHECK(memcmp(&before, &board, sizeof(board)) == 0);
                // The same move through the Level form of the rules, on a fresh copy so that moves
                // don't build on each other. Its result is not compared; the call only has to
                // survive.
                Level copy = work;
                MoveResult lr;
                rules_move(&copy, x, y, dir, &lr);
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_tokens(data, size);
    FILE* file = fmemopen((void*)data, size, "rb");
    if (!file)
        return 0;
    parse_line = 1;
    int kept = levelset_parse(file);
    fclose(file);
    // Holds only because the list was empty before the parse.
    FUZZ_CHECK(levelset_list.count == kept);
    if (kept) {
        // The last node before the tail is the set added most recently.
        const LevelSet* set = (const LevelSet*)levelset_list.tail.prev->item;
        if (set->chapters) {
            FUZZ_CHECK(set->chapter_count >= 1 && set->chapter_count <= SET_MAX_CHAPTERS);
            FUZZ_CHECK(set->level_count >= 1);
            FUZZ_CHECK(set->chapter_count * set->level_count <= SET_MAX_LEVELS);
            FUZZ_CHECK(set->limit_type == 0 || set->limit_type == 1);
            for (int c = 0; c < set->chapter_count; c++) {
                const Chapter& ch = set->chapters[c];
                // memchr looks for the terminator within the array's own size, where strlen could
                // run past the end of an unterminated name.
                FUZZ_CHECK(memchr(ch.name, 0, sizeof(ch.name)) != NULL);
                FUZZ_CHECK(memchr(ch.author, 0, sizeof(ch.author)) != NULL);
                FUZZ_CHECK(memchr(ch.gfx_set, 0, sizeof(ch.gfx_set)) != NULL);
                for (int l = 0; l < set->level_count; l++) {
                    check_level(&ch.levels[l]);
                    if (set->valid)
                        play_level(&ch.levels[l]);
                }
            }
        }
    }
    // Without this the next input's count check would fail on sets left from this one.
    dl_clear(&levelset_list);
    return 0;
}

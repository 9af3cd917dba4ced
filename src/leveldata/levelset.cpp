// Level-set parser: reads the tagged text of one file into a LevelSet.
#include "leveldata/levelset.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "base/dynlist.h"
#include "base/text.h"
#include "base/token.h"
#include "core/codes.h"

// Usable (empty) from the start, so the parser can append before the first loading.
DynList levelset_list = {DL_AUTODELETE, 0, {&levelset_list.tail, NULL, NULL},
                         {NULL, &levelset_list.head, NULL}, levelset_free};  // every loaded set

enum {
    TOKEN_SIZE = 512,  // longer tokens are not expected; their rest is dropped
};

// Numbers are read like atoi, but saturate instead of overflowing.
static int read_number(const char* text)
{
    // A single sign is accepted after leading blanks and reading ends at the first character that
    // is not a digit: "12;" gives 12, and a text without digits gives 0 instead of an error.
    while (isspace((unsigned char)*text))
        text++;
    int negative = 0;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        // Digits are added only until the value passes 2147483648, so it can never exceed
        // 21474836489, which a long long holds easily. Later digits are just skipped:
        // "99999999999" stops growing at 9999999999 and is returned as INT_MAX.
        if (value <= (long long)INT_MAX + 1)
            value = value * 10 + (*text - '0');
        text++;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

// Reads one token and tests it for the tag; prints the message when it is not.
// The tag is compared without its '>', so "<levelfoo>" passes for "<level>".
static int expect_tag(FILE* file, int read_flags, const char* tag)
{
    char token[TOKEN_SIZE];
    parser_read(file, token, sizeof(token), read_flags);
    // The stem must hold the whole tag, or the wrong character would be cut off below. The longest
    // tag used here, "</chapter>", has 10 characters.
    char stem[16];
    text_copy(stem, sizeof(stem), tag);
    stem[strlen(stem) - 1] = 0;
    if (parser_check(token, PARSE_TAG, stem, NULL, 0))
        return 1;
    printf("ERROR: line %i: '%s' expected\n", parse_line, tag);
    return 0;
}

// Reads one key token and its value (cut to size).
static int expect_key(FILE* file, const char* key, char* value, size_t size)
{
    char token[TOKEN_SIZE];
    parser_read(file, token, sizeof(token), PARSE_KEY);
    if (parser_check(token, PARSE_KEY, key, value, size))
        return 1;
    printf("ERROR: line %i: '%s' expected\n", parse_line, key);
    return 0;
}

static int expect_number(FILE* file, const char* key, int* out)
{
    // Only a missing key counts as a failure, and out is then left alone. A value that is not a
    // number is stored as 0, so callers that need a sensible number must check its range
    // themselves.
    char value[TOKEN_SIZE];
    if (!expect_key(file, key, value, sizeof(value)))
        return 0;
    *out = read_number(value);
    return 1;
}

// A number that must lie in low..high; out-of-range values are not stored.
static int expect_range(FILE* file, const char* key, int low, int high, int32_t* out)
{
    int value;
    if (!expect_number(file, key, &value))
        return 0;
    // Both limits are allowed values. For the map and figure sizes this check is what keeps
    // read_map and read_figure inside their fixed arrays: a map_w of 13 passes, 14 would index
    // past map[12].
    if (value < low || value > high) {
        printf("ERROR: line %i: '%s' out of range (%i-%i): %i\n", parse_line, key, low, high,
               value);
        return 0;
    }
    *out = value;
    return 1;
}

// What a level not (fully) read holds: a harmless empty 4 x 4 map and 2 x 1 figure.
static void level_clear(Level* level)
{
    memset(level, 0, sizeof(*level));
    level->map_w = 4;
    level->map_h = 4;
    level->fig_w = 2;
    level->fig_h = 1;
    // The zeroes from memset would mean a marble of colour 0 in each cell, so "no marble" has to
    // be written explicitly, over the full arrays and not just the 4 x 4 and 2 x 1 part.
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++)
            level->figure[x][y] = -1;
    for (int x = 0; x < MAP_MAX_W; x++)
        for (int y = 0; y < MAP_MAX_H; y++) {
            level->map[x][y].marble = -1;
            level->map[x][y].tile = TILE_EMPTY;
        }
}

Cell levelset_map_cell(char c)
{
    // This starting value is also the result for unknown characters. A zero, which read_map passes
    // beyond the end of a short row, must reach it too: strchr would find the terminator of its
    // string, so both letter tests check c first.
    Cell cell = {-1, TILE_EMPTY, 0};
    if (c == ' ') {
        cell.tile = TILE_FLOOR;
    } else if (c >= '0' && c <= '9') {
        cell.tile = TILE_FLOOR;
        cell.marble = c - '0';
    } else if (c && strchr("UDLR", c)) {
        // The letters stand in the order of the TILE_ constants (up, down, left, right), and the
        // two must be changed together: 'L' stands for TILE_ONEWAY_LEFT, two after TILE_ONEWAY_UP.
        cell.tile = TILE_ONEWAY_UP + (int)(strchr("UDLR", c) - "UDLR");
    } else if (c && strchr("udlr", c)) {
        cell.tile = TILE_ARROW_UP + (int)(strchr("udlr", c) - "udlr");
    } else if (c >= 'a' && c <= 'c') {
        cell.tile = TILE_WALL;
        cell.tile_arg = c - 'a';
    } else if (c >= 'w' && c <= 'z') {
        cell.tile = TILE_TELEPORT_0 + (c - 'w');
    } else if (c >= 'A' && c <= 'C') {
        // 'A' stores 0 further hits and 'C' stores 2, so a 'C' wall breaks on the third hit.
        cell.tile = TILE_CRUMBLE;
        cell.tile_arg = c - 'A';
    }
    return cell;
}

// Figure rows: the characters before the row's ';'. Cells the row leaves unset stay -1.
static void read_figure(FILE* file, Level* level)
{
    for (int y = 0; y < level->fig_h; y++) {
        char row[TOKEN_SIZE];
        parser_read(file, row, sizeof(row), PARSE_KEY);
        size_t length = strlen(row);
        // Without this, a row shorter than fig_w would have its ';' reported as a bad marble: with
        // fig_w 4, "12;" has it at x = 2.
        if (length > 0 && row[length - 1] == ';')
            length--;
        for (int x = 0; x < level->fig_w && (size_t)x < length; x++) {
            char c = row[x];
            // A wrong character costs only a warning. The cell keeps the -1 from level_clear and
            // the level still loads.
            if (c >= '0' && c <= '9')
                level->figure[x][y] = c - '0';
            else if (c != ' ')
                printf("WARNING: line %i: bad figure marble '%c'\n", parse_line, c);
        }
    }
}

// Map rows: every character is accepted; a short row leaves empty cells.
static void read_map(FILE* file, Level* level)
{
    for (int y = 0; y < level->map_h; y++) {
        char row[TOKEN_SIZE];
        parser_read(file, row, sizeof(row), PARSE_KEY);
        size_t length = strlen(row);
        // The ';' needs no trimming here as it does for a figure: if it falls inside the width it
        // becomes an empty cell, just like the padding of a short row.
        for (int x = 0; x < level->map_w; x++)
            level->map[x][y] = levelset_map_cell((size_t)x < length ? row[x] : 0);
    }
}

static int read_level(FILE* file, Level* level)
{
    // Elements must come in exactly this order, and the first mismatch ends the reading. Whatever
    // was stored by then stays in the level, which is why it has to be cleared with level_clear
    // beforehand.
    if (!expect_tag(file, PARSE_TAG | PARSE_KEY, "<level>"))
        return 0;
    int limit;
    if (!expect_number(file, "limit", &limit))
        return 0;
    level->limit = limit;
    // The sizes must be known before the blocks that follow, since fig_h and map_h decide how many
    // rows are read. If a height does not match the rows in the file, the next closing tag is
    // looked for in the wrong place and the level fails.
    if (!expect_range(file, "map_w", 4, MAP_MAX_W, &level->map_w) ||
        !expect_range(file, "map_h", 4, MAP_MAX_H, &level->map_h) ||
        !expect_range(file, "fig_w", 2, FIG_MAX, &level->fig_w) ||
        !expect_range(file, "fig_h", 1, FIG_MAX, &level->fig_h))
        return 0;
    if (!expect_tag(file, PARSE_TAG | PARSE_KEY, "<figure>"))
        return 0;
    read_figure(file, level);
    if (!expect_tag(file, PARSE_TAG | PARSE_KEY, "</figure>") ||
        !expect_tag(file, PARSE_TAG | PARSE_KEY, "<map>"))
        return 0;
    read_map(file, level);
    return expect_tag(file, PARSE_TAG | PARSE_KEY, "</map>") &&
           expect_tag(file, PARSE_TAG | PARSE_KEY, "</level>");
}

static int read_chapter(FILE* file, Chapter* chapter, int level_count)
{
    if (!expect_tag(file, PARSE_TAG | PARSE_KEY, "<chapter>") ||
        !expect_key(file, "name", chapter->name, sizeof(chapter->name)) ||
        !expect_key(file, "author", chapter->author, sizeof(chapter->author)) ||
        !expect_key(file, "gfx_set", chapter->gfx_set, sizeof(chapter->gfx_set)) ||
        !expect_number(file, "open", &chapter->open))
        return 0;
    // The count comes from the info block and is the same for each chapter, so a chapter with
    // fewer or more levels than announced fails on the next tag.
    for (int i = 0; i < level_count; i++)
        if (!read_level(file, &chapter->levels[i]))
            return 0;
    return expect_tag(file, PARSE_TAG, "</chapter>");
}

// Steps of the info block; 0 when it is bad.
static int read_info(FILE* file, LevelSet* set)
{
    char value[TOKEN_SIZE];
    if (!expect_tag(file, PARSE_TAG | PARSE_KEY, "<info>") ||
        !expect_number(file, "levels", &set->level_count))
        return 0;
    // The level count can be judged only once the chapter count is known, and parse_line may have
    // moved on by then. The line is kept so that the message points to 'levels'.
    int levels_line = parse_line;
    if (!expect_number(file, "chapters", &set->chapter_count))
        return 0;
    // A profile's progress record holds 10 chapters and 100 levels at most.
    if (set->chapter_count < 0 || set->chapter_count > SET_MAX_CHAPTERS) {
        printf("ERROR: line %i: 'chapters' out of range (%i-%i): %i\n", parse_line, 0,
               SET_MAX_CHAPTERS, set->chapter_count);
        return 0;
    }
    if (set->chapter_count > 0) {
        // The limit of 100 levels is shared by all chapters: with 3 chapters, 100 / 3 allows 33
        // levels in each, and 34 is refused. The test for zero chapters above also keeps this
        // division valid.
        int most = SET_MAX_LEVELS / set->chapter_count;
        if (set->level_count < 1 || set->level_count > most) {
            printf("ERROR: line %i: 'levels' out of range (%i-%i): %i\n", levels_line, 1, most,
                   set->level_count);
            return 0;
        }
    }
    if (!expect_key(file, "limit", value, sizeof(value)))
        return 0;
    // Just the first four characters count, so text after "time" does no harm, and any other value
    // means moves.
    set->limit_type = strncmp(value, "time", 4) == 0 ? LIMIT_TIME : LIMIT_MOVES;
    return expect_tag(file, PARSE_TAG | PARSE_KEY, "</info>");
}

// Chapter and level arrays, zeroed so that parts never read stay harmless.
static int allocate_chapters(LevelSet* set)
{
    if (set->chapter_count == 0)
        return 1;
    // The zeroed records matter for clean-up too: if an allocation below fails, the chapters not
    // reached have null levels, which levelset_free can pass to free.
    set->chapters = (Chapter*)calloc((size_t)set->chapter_count, sizeof(Chapter));
    if (!set->chapters)
        return 0;
    for (int c = 0; c < set->chapter_count; c++) {
        Chapter* chapter = &set->chapters[c];
        chapter->levels = (Level*)malloc((size_t)set->level_count * sizeof(Level));
        if (!chapter->levels)
            return 0;
        for (int i = 0; i < set->level_count; i++)
            level_clear(&chapter->levels[i]);
    }
    return 1;
}

int levelset_parse(FILE* file)
{
    LevelSet* set = (LevelSet*)calloc(1, sizeof(LevelSet));
    if (!set) {
        printf("ERROR: line %i: out of memory\n", parse_line);
        return 0;
    }
    // Until dl_insert the record belongs to this function, so each early return has to free it.
    // levelset_free copes with a set whose chapters were never allocated.
    if (!read_info(file, set)) {
        levelset_free(set);
        return 0;
    }
    if (!allocate_chapters(set)) {
        printf("ERROR: line %i: out of memory\n", parse_line);
        levelset_free(set);
        return 0;
    }
    int ok = 1;
    // Reading stops at the first bad chapter, but the set is still kept with valid 0 and its
    // remaining levels as level_clear left them. A set with no chapters skips the loop and counts
    // as valid.
    for (int c = 0; c < set->chapter_count && ok; c++)
        ok = read_chapter(file, &set->chapters[c], set->level_count);
    if (ok)
        printf("ok\n");
    set->valid = ok;
    // Inserting at the current count appends, which keeps the list in loading order. From here on
    // the list owns the set and releases it through levelset_free.
    dl_insert(&levelset_list, levelset_list.count, set);
    return 1;
}

void levelset_free(void* item)
{
    LevelSet* set = (LevelSet*)item;
    if (!set)
        return;
    if (set->chapters) {
        // Only chapter_count tells how many records the array has, so it must not change once the
        // chapters are allocated.
        for (int c = 0; c < set->chapter_count; c++)
            free(set->chapters[c].levels);
        free(set->chapters);
    }
    free(set);
}

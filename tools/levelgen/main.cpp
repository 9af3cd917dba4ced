// pellix-levelgen: map search for new levels, and the optimal solutions of level sets.
//   pellix-levelgen gen [--size WxH] [--marbles COLOURS] [--figure ROW/ROW...]
//       [--specials TILES] [--walls SHARE] [--seconds S] [--max-states N] [--max-charge N]
//       [--seed N]
//   pellix-levelgen solve FILE [--max-states N]
// Figure rows use '.' for a place without a colour.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include "base/dynlist.h"
#include "explore.h"
#include "leveldata/catalogue.h"
#include "levelio.h"
#include "mapgen.h"

namespace {

const char usage[] =
    "usage: pellix-levelgen gen [--size WxH] [--marbles COLOURS] [--figure ROW/ROW...]\n"
    "           [--specials TILES] [--walls SHARE] [--seconds S] [--max-states N] [--max-charge N] [--seed N]\n"
    "       pellix-levelgen solve FILE [--max-states N]\n";

// The list starts with one empty row, so text without a slash is a single row; "01/.2" gives "01"
// and " 2".
std::vector<std::string> split_rows(const std::string& s)
{
    std::vector<std::string> rows(1);
    for (char c : s) {
        if (c == '/')
            rows.emplace_back();
        else
            rows.back() += c == '.' ? ' ' : c;
    }
    return rows;
}

// Returns 0 with a map printed, 1 when the time ran out without a solvable one, and 2 for bad
// arguments.
int run_gen(int argc, char** argv)
{
    GenRequest request;
    // GenRequest has no figure of its own, so this one stands when --figure is absent.
    request.figure = {"01"};
    // Options follow the command word as pairs of name and value, hence the start at 2 and the
    // step of 2.
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--size")
            sscanf(v.c_str(), "%dx%d", &request.w, &request.h);
        else if (k == "--marbles")
            request.marbles = v;
        else if (k == "--figure")
            request.figure = split_rows(v);
        else if (k == "--specials")
            request.specials = v;
        else if (k == "--walls")
            request.walls = atof(v.c_str());
        else if (k == "--seconds")
            request.seconds = atof(v.c_str());
        else if (k == "--max-states")
            request.max_states = strtoull(v.c_str(), nullptr, 10);
        else if (k == "--max-charge")
            request.max_charge = atoi(v.c_str());
        else if (k == "--seed")
            request.seed = (uint32_t)strtoul(v.c_str(), nullptr, 10);
        else {
            fprintf(stderr, "pellix-levelgen: unknown option %s\n%s", k.c_str(), usage);
            return 2;
        }
    }
    // The search draws inner cells modulo w - 2 and h - 2, which a size of 2 would make zero, and
    // the level record holds no more than MAP_MAX_W by MAP_MAX_H cells. At the smallest size the
    // inner area is 2 by 2.
    if (request.w < 4 || request.w > MAP_MAX_W || request.h < 4 || request.h > MAP_MAX_H) {
        fprintf(stderr, "pellix-levelgen: map size out of range\n");
        return 2;
    }
    GenResult r = mapgen_search(request);
    if (!r.best.solved) {
        printf("# nothing found in %d maps\n", r.evaluations);
        return 1;
    }
    // A seed fixes the sequence of maps, but the time limit decides how far it runs, so a repeat
    // with the same seed can end with another map.
    printf("# charge %d moves %zu rolled %d states %zu maps %d seed %u\n", r.best.charge,
           r.best.steps.size(), r.best.rolled, r.best.states, r.evaluations, request.seed);
    printf("%s", levelio_block(r.level, 0).c_str());
    printf("# solution %s\n", explore_steps_text(r.best.steps).c_str());
    return 0;
}

// Returns 0 only if every level was solved; a level the search gave up on counts as failed, but
// the remaining levels are still searched.
int run_solve(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "%s", usage);
        return 2;
    }
    size_t max_states = 20000000;
    for (int i = 3; i + 1 < argc; i += 2)
        if (!strcmp(argv[i], "--max-states"))
            max_states = strtoull(argv[i + 1], nullptr, 10);
    const char* path = argv[2];
    const char* slash = strrchr(path, '/');
    // The part after the last slash goes along as a second argument; a path without a slash is
    // passed whole both times.
    if (!levelset_load_file(path, slash ? slash + 1 : path))
        return 1;
    const LevelSet* set = (const LevelSet*)levelset_list.tail.prev->item;
    if (!set->chapters || !set->valid)
        return 1;
    int failed = 0;
    for (int ch = 0; ch < set->chapter_count; ch++)
        for (int lv = 0; lv < set->level_count; lv++) {
            auto t0 = std::chrono::steady_clock::now();
            Exploration e = explore_level(set->chapters[ch].levels[lv], max_states);
            double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!e.solved) {
                printf("%d %d unsolved%s\n", ch, lv, e.gave_up ? " (gave up)" : "");
                failed++;
                continue;
            }
            // chapter level charge moves rolled states seconds: steps
            printf("%d %d %d %zu %d %zu %.3f : %s\n", ch, lv, e.charge, e.steps.size(),
                   e.rolled, e.states, s, explore_steps_text(e.steps).c_str());
        }
    // The set is reached through this list, so the list is cleared only once the last level has
    // been read.
    dl_clear(&levelset_list);
    return failed ? 1 : 0;
}

}  // namespace

// The count is checked before argv[1] is read, so a call without a command gets the usage text and
// exit code 2.
int main(int argc, char** argv)
{
    if (argc >= 2 && !strcmp(argv[1], "gen"))
        return run_gen(argc, argv);
    if (argc >= 2 && !strcmp(argv[1], "solve"))
        return run_solve(argc, argv);
    fprintf(stderr, "%s", usage);
    return 2;
}

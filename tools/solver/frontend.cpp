// pellix-solve's front end: arguments, the shared level-set loader, one report per level.
#include "frontend.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "lint.h"
#include "report.h"
#include "search.h"
#include "verdict.h"

// Turns the argument list into a SolverCommand and carries it out. solver_parse_args has to
// succeed before solver_run, which then loads one set at a time, solves each chosen level through
// solve_one and folds the results into one exit status. Reports go to standard output and errors
// to standard error; in JSON mode the loader's lines and the check summary are moved to standard
// error too.
const char solver_usage[] =
    "usage: pellix-solve FILE... [--chapter C] [--level L]\n"
    "       [--difficulty easy|normal|hard|brainstorm|all] [--check] [--format text|json]\n"
    "       [--max-states N] [--memory BYTES] [--seconds S] [--threads N] [--algo astar|bfs]\n"
    "Chapters and levels count from 0. --check exits 1 when a level cannot be solved\n"
    "within its limit on a difficulty asked for. A search that outgrows --memory (default:\n"
    "half the memory available) goes on in that memory; one that runs past --seconds\n"
    "reports the lower bound it proved and exits 1.\n";

// Writes *value only on success, so a caller's number is untouched by bad text. "12x" fails
// because the conversion stops at the x and *end is not the terminator.
bool parse_count(const char* text, uint64_t max, uint64_t* value)
{
    // strtoull takes a minus sign and wraps: "-1" would come back as the largest value with errno
    // still 0, and would pass where max is UINT64_MAX. Empty text would convert to 0 without an
    // error.
    if (!text || !*text || *text == '-' || *text == '+')
        return false;
    // Overflow is reported through errno, and a successful call does not reset it, so an older
    // error would otherwise reject a good number.
    errno = 0;
    char* end;
    unsigned long long v = strtoull(text, &end, 10);
    if (errno || *end || v > max)
        return false;
    *value = v;
    return true;
}

// Fields are filled as the arguments are read, so after a false return the command may be half
// set. A repeated option overrides the earlier one, while file names add up.
bool solver_parse_args(int argc, char** argv, SolverCommand* c, std::string* error)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        uint64_t n = 0;
        // Handled before the value check because it is the one option that takes no value.
        if (a == "--check") {
            c->check = true;
            continue;
        }
        // Anything without two leading dashes is a file name, "-" and "-x" included.
        if (a.compare(0, 2, "--") != 0) {
            c->files.push_back(a);
            continue;
        }
        if (!value) {
            *error = a + " needs a value";
            return false;
        }
        // Steps over the value whatever it looks like: in "--level --check" the second word is
        // taken as the number and refused.
        i++;
        if (a == "--chapter" || a == "--level") {
            // The cap keeps the cast to int below exact. Whether the set has such a chapter or
            // level is only known once it is loaded, so solver_run tests that.
            if (!parse_count(value, 1000000, &n)) {
                *error = a + " needs a number from 0: " + value;
                return false;
            }
            (a == "--chapter" ? c->chapter : c->level) = (int)n;
        } else if (a == "--difficulty") {
            if (strcmp(value, "all") == 0) {
                c->difficulties = {0, 1, 2, 3};
            } else if (difficulty_by_name(value) >= 0) {
                c->difficulties = {difficulty_by_name(value)};
            } else {
                *error = std::string("unknown difficulty: ") + value;
                return false;
            }
        } else if (a == "--format") {
            if (strcmp(value, "text") != 0 && strcmp(value, "json") != 0) {
                *error = std::string("unknown format: ") + value;
                return false;
            }
            c->json = strcmp(value, "json") == 0;
        } else if (a == "--max-states") {
            if (!parse_count(value, UINT32_MAX, &n) || n == 0) {
                *error = std::string("--max-states needs a number from 1: ") + value;
                return false;
            }
            c->max_states = n;
        } else if (a == "--memory") {
            if (!parse_count(value, UINT64_MAX, &n) || n == 0) {
                *error = std::string("--memory needs a number of bytes from 1: ") + value;
                return false;
            }
            c->memory = n;
        } else if (a == "--threads") {
            if (!parse_count(value, 1024, &n) || n == 0) {
                *error = std::string("--threads needs a number from 1 to 1024: ") + value;
                return false;
            }
            c->threads = (int)n;
        } else if (a == "--seconds") {
            char* end = nullptr;
            errno = 0;
            double v = strtod(value, &end);
            // strtod also accepts "nan" and "inf": !(v > 0) catches the first, where v <= 0 would
            // not, and the upper limit catches the second.
            if (errno || end == value || *end || !(v > 0) || v > 1e9) {
                *error = std::string("--seconds needs a number above 0: ") + value;
                return false;
            }
            c->seconds = v;
        } else if (a == "--algo") {
            if (strcmp(value, "astar") != 0 && strcmp(value, "bfs") != 0) {
                *error = std::string("unknown algorithm: ") + value;
                return false;
            }
            c->algo = strcmp(value, "bfs") == 0 ? ALGO_BFS : ALGO_ASTAR;
        } else {
            *error = "unknown option: " + a;
            return false;
        }
    }
    if (c->files.empty()) {
        *error = "no level-set file given";
        return false;
    }
    return true;
}

// The checker's loader prints the game's console line; with JSON on standard output it
// goes to standard error instead, so that standard output holds nothing but the objects.
static const LevelSet* load_set(const std::string& path, bool quiet_stdout)
{
    // Stays -1 when nothing was redirected or dup failed, and the restore below depends on it.
    int saved = -1;
    if (quiet_stdout) {
        // Text still in the buffer belongs to the real standard output and must leave before the
        // descriptor changes.
        fflush(stdout);
        saved = dup(1);
        if (saved >= 0)
            dup2(2, 1);
    }
    const LevelSet* set = lint_load(path);
    std::string summary = lint_summary(set);
    printf("%s\n", summary.c_str());
    if (saved >= 0) {
        // Without this flush the buffered summary would come out after the restore, among the JSON
        // objects.
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
    return set;
}

// Chapter and level must be within the set, as they index it directly. The level is searched once,
// and every difficulty's verdict is drawn from that one result.
static LevelReport solve_one(const SolverCommand& c, const LevelSet* set, int chapter, int level)
{
    const Level* lv = &set->chapters[chapter].levels[level];
    LevelReport r;
    r.chapter = chapter;
    r.level = level;
    r.limit_type = set->limit_type;
    r.file_limit = lv->limit;
    SolveOptions o;
    o.algo = c.algo;
    o.max_states = c.max_states;
    o.memory = c.memory;
    o.seconds = c.seconds;
    // hardware_concurrency may return 0 when the count is unknown; one thread is used then.
    o.threads = c.threads > 0 ? c.threads : (int)std::max(1u, std::thread::hardware_concurrency());
    o.progress = true;
    // A check only asks whether the largest allowance suffices; nothing beyond it matters.
    o.bound = c.check ? verdict_bound(lv, set->limit_type, chapter, c.difficulties) : -1;
    r.bound = o.bound;
    r.result = solve_level(lv, o);
    r.replay_ok = false;
    if (r.result.outcome == SOLVE_FOUND) {
        // A found solution is played again from the level itself and must be legal, end solved,
        // and agree with the search on both charge and number of moves. For other outcomes
        // replay_ok stays false, so look at the outcome first.
        Replay p = replay_solution(lv, r.result.steps, -1);
        r.replay_ok = p.legal && p.solved && p.charge == r.result.optimal &&
                      p.moves == (int)r.result.steps.size();
    }
    for (int d : c.difficulties)
        r.verdicts.push_back(level_verdict(lv, set->limit_type, chapter, d, r.result));
    return r;
}

// The status only ever goes from 0 to 1, so one bad file or level marks the run while the
// remaining ones are still handled.
int solver_run(const SolverCommand& c)
{
    int status = 0;
    int levels = 0, failed = 0;
    FILE* notes = c.json ? stderr : stdout;  // lines for people, beside the JSON
    for (const std::string& path : c.files) {
        const LevelSet* set = load_set(path, c.json);
        if (lint_has_error(set)) {
            fprintf(stderr, "ERROR: %s cannot be played as it stands; nothing solved\n",
                    path.c_str());
            status = 1;
            continue;
        }
        // The default of -1 passes this test. With 5 levels, --level 4 is the last one accepted.
        if (c.chapter >= set->chapter_count || c.level >= set->level_count) {
            fprintf(stderr, "ERROR: %s has chapters 0-%d and levels 0-%d\n", path.c_str(),
                    set->chapter_count - 1, set->level_count - 1);
            status = 1;
            continue;
        }
        for (int ch = 0; ch < set->chapter_count; ch++) {
            if (c.chapter >= 0 && ch != c.chapter)
                continue;
            for (int lv = 0; lv < set->level_count; lv++) {
                if (c.level >= 0 && lv != c.level)
                    continue;
                LevelReport r = solve_one(c, set, ch, lv);
                if (c.json)
                    printf("%s\n", report_json(r, set->name).c_str());
                else
                    printf("%s", report_text(r).c_str());
                fflush(stdout);
                levels++;
                // The order matters: a failed check is counted and reported once and skips the
                // branches below. Without --check, a level found to have no solution leaves the
                // status alone.
                if (c.check && !report_passed(r)) {
                    failed++;
                    for (const std::string& line : report_failures(r, set->name))
                        fprintf(stderr, "%s\n", line.c_str());
                } else if (r.result.outcome == SOLVE_TIMED_OUT) {
                    status = 1;  // no answer: the level is not proven either way
                } else if (r.result.outcome == SOLVE_FOUND && !r.replay_ok) {
                    for (const std::string& line : report_failures(r, set->name))
                        fprintf(stderr, "%s\n", line.c_str());
                    status = 1;
                }
            }
        }
    }
    if (c.check) {
        fprintf(notes, "check: %d levels, %d failed\n", levels, failed);
        if (failed)
            status = 1;
    }
    // Done after the last file, since each set is read through its pointer until its reports are
    // printed.
    dl_clear(&levelset_list);
    return status;
}

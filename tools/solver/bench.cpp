// pellix-solve-bench: the solver's figures per level and in total, for each way of
// running it: the estimate with each marble's nearest place alone (the earlier bound) and
// with the assignment of marbles to places, at several thread counts; optionally the
// breadth-first baseline. Per run: time, states expanded and generated, generation rate
// per thread, peak bytes per stored state.
//
// pellix-solve-bench [FILE...] [--threads 1,2,4,8,0] [--bfs] [--memory BYTES]
//                    [--seconds S] [Google Benchmark flags]
// Without files: the benchmark levels beside this source (bench_levels, and the deep
// ones in bench_deep_levels) and every shipped level set.
// A thread count of 0 is every core of the machine.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "frontend.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "lint.h"
#include "search.h"

namespace {

// Measures the solver on a list of levels under several setups, then prints a table of results
// with totals and speed-ups. main fills the level and setup vectors completely before it registers
// one benchmark per pair, because each benchmark keeps pointers into them and a later push_back
// could move the elements. run_solver files its result under setup name and level name, and
// print_summary rebuilds the same key to find it, so a pair that was filtered out shows as a dash.
struct BenchLevel {
    std::string name;  // set, chapter and level
    Level level;
};

// One way of running the solver.
struct Setup {
    std::string name;
    int algo;
    bool assignment;
    // At least 1 by the time it gets here: parse_threads has already replaced 0 by the core count,
    // and print_row divides by it.
    int threads;
};

std::vector<BenchLevel> bench_levels;             // every level to measure
std::vector<Setup> setups;                        // every way to run it
std::map<std::string, SolveResult> bench_results;  // by "<setup>/<level>"
uint64_t bench_memory = 0;                        // 0: the solver's default
double bench_seconds = 0;                         // 0: no time limit

void add_set(const std::string& path)
{
    const LevelSet* set = lint_load(path);
    // True for a null set as well, so this test has to come before anything reads through the
    // pointer.
    if (lint_has_error(set)) {
        fprintf(stderr, "skipping %s: it cannot be played as it stands\n", path.c_str());
        return;
    }
    // Chapter and level count from 0 in the name: "/0.3" is the fourth level of the first chapter.
    for (int c = 0; c < set->chapter_count; c++)
        for (int l = 0; l < set->level_count; l++)
            bench_levels.push_back({std::string(set->name) + "/" + std::to_string(c) + "." +
                                        std::to_string(l),
                                    set->chapters[c].levels[l]});
}

std::vector<std::string> shipped_sets()
{
    std::vector<std::string> files;
    std::string dir = std::string(PELLIX_SOURCE_DIR) + "/data/levels";
    // A directory that cannot be opened leaves the list empty rather than ending the run.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    // readdir gives no particular order; sorting keeps the rows in the same order from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

void run_solver(benchmark::State& state, const BenchLevel* lv, const Setup* s)
{
    SolveOptions o;
    o.algo = s->algo;
    o.assignment = s->assignment;
    o.threads = s->threads;
    // Zero means the option was not given, and the default set by SolveOptions stays.
    if (bench_memory)
        o.memory = bench_memory;
    o.seconds = bench_seconds;
    SolveResult r;
    for (auto _ : state) {
        r = solve_level(&lv->level, o);
        // Keeps the compiler from treating the solve's result as unused.
        benchmark::DoNotOptimize(r.expanded);
    }
    state.counters["optimal"] = r.optimal;
    state.counters["expanded"] = (double)r.expanded;
    state.counters["generated"] = (double)r.generated;
    // For all threads together, unlike the summary's rate, which is per thread. The test avoids
    // dividing by a time of zero.
    state.counters["gen_per_s"] = r.seconds > 0 ? (double)r.generated / r.seconds : 0;
    state.counters["bytes_per_state"] = r.stored ? (double)r.peak_bytes / (double)r.stored : 0;
    bench_results[s->name + "/" + lv->name] = r;
}

// Gives one character for each outcome, so the columns stay aligned. The default takes in whatever
// ended without an answer for a reason other than time.
const char* outcome_mark(const SolveResult& r)
{
    switch (r.outcome) {
    case SOLVE_FOUND:
        return " ";
    case SOLVE_NONE:
        return "-";
    case SOLVE_TIMED_OUT:
        return "t";
    default:
        return "!";
    }
}

void print_row(const SolveResult& r, int threads)
{
    // 8,000,000 states generated in 2 seconds on 4 threads print as 1.00.
    double rate = r.seconds > 0 ? (double)r.generated / r.seconds / 1e6 / threads : 0.0;
    printf(" %8.3f%s %11llu %12llu %6.2f %5.1f |", r.seconds, outcome_mark(r),
           (unsigned long long)r.expanded, (unsigned long long)r.generated, rate,
           r.stored ? (double)r.peak_bytes / (double)r.stored : 0.0);
}

void print_summary()
{
    printf("\n%-20s %4s |", "level", "opt");
    for (const Setup& s : setups)
        printf(" %-9s %11s %12s %6s %5s |", s.name.c_str(), "expanded", "generated", "Mg/s/t",
               "B/st");
    printf("\n");
    // One running sum per setup, at the same index as in setups. Each starts as found, so its mark
    // stays blank unless some run failed to finish.
    std::vector<SolveResult> total(setups.size());
    for (SolveResult& t : total)
        t.outcome = SOLVE_FOUND;
    for (const BenchLevel& lv : bench_levels) {
        // Taking the largest over the setups lets one that solved the level outweigh another that
        // stopped with -1.
        int opt = -1;
        for (const Setup& s : setups)
            if (bench_results.count(s.name + "/" + lv.name))
                opt = std::max(opt, bench_results[s.name + "/" + lv.name].optimal);
        printf("%-20s %4d |", lv.name.c_str(), opt);
        for (size_t i = 0; i < setups.size(); i++) {
            std::string key = setups[i].name + "/" + lv.name;
            // Looked up with count first, because operator[] would insert an empty result and make
            // an unmeasured pair look measured.
            if (!bench_results.count(key)) {
                printf(" %9s %11s %12s %6s %5s |", "-", "", "", "", "");
                continue;
            }
            const SolveResult& r = bench_results[key];
            print_row(r, setups[i].threads);
            total[i].seconds += r.seconds;
            total[i].expanded += r.expanded;
            total[i].generated += r.generated;
            // Summing states and bytes separately weights the total by size: 1000 bytes for 10
            // states and 3600 for 90 give 46 bytes a state, not the mean of 100 and 40.
            total[i].stored += r.stored;
            total[i].peak_bytes += r.peak_bytes;
            // A proof that no solution exists is a finished answer and leaves no mark on the
            // total. Of several unfinished runs, the last one's mark is kept.
            if (r.outcome != SOLVE_FOUND && r.outcome != SOLVE_NONE)
                total[i].outcome = r.outcome;
        }
        printf("\n");
    }
    printf("%-20s %4s |", "total", "");
    for (size_t i = 0; i < setups.size(); i++)
        print_row(total[i], setups[i].threads);
    // Against the assignment on one thread, in total and on the level that took it longest.
    const Setup* one = nullptr;
    // The nearest setup also runs on one thread but has no assignment, so it is not picked. If the
    // thread list has no 1, there is no reference and the speed-up lines are left out.
    for (const Setup& s : setups)
        if (s.assignment && s.threads == 1 && s.algo == ALGO_ASTAR)
            one = &s;
    if (one) {
        // The pointer's offset within setups is also the index of its sum in total.
        size_t t1 = (size_t)(one - setups.data());
        std::string longest;
        // Below any real time, so even a level measured at 0 seconds can be chosen.
        double most = -1;
        for (const BenchLevel& lv : bench_levels) {
            std::string key = one->name + "/" + lv.name;
            if (bench_results.count(key) && bench_results[key].seconds > most) {
                most = bench_results[key].seconds;
                longest = lv.name;
            }
        }
        printf("\n%-25s |", "speed-up, total");
        // A reference total of 12 seconds against 3 gives 4.00; a setup with no measured time gets
        // 0.00.
        for (size_t i = 0; i < setups.size(); i++)
            printf(" %9.2f %11s %12s %6s %5s |",
                   total[i].seconds > 0 ? total[t1].seconds / total[i].seconds : 0.0, "", "",
                   "", "");
        printf("\n%-25s |", "speed-up, slowest level");
        for (const Setup& s : setups) {
            std::string key = s.name + "/" + longest;
            double v = bench_results.count(key) && bench_results[key].seconds > 0
                           ? most / bench_results[key].seconds
                           : 0.0;
            printf(" %9.2f %11s %12s %6s %5s |", v, "", "", "", "");
        }
        printf("\nslowest level: %s", longest.c_str());
    }
    printf("\nnearest: each marble's nearest place (the earlier bound); assign: marbles "
           "assigned to places; tN: N threads.\nMg/s/t: million generated states a second "
           "per thread. B/st: peak bytes of the search per stored state.\n"
           "Marks: - no solution, t out of time (--seconds), ! gave up.\n"
           "speed-up: the time of assign/t1 over each one's.\n");
}

// Reads a comma-separated list: atoi stops at each comma, so "1,4,0" on a 16-core machine gives 1,
// 4 and 16. A trailing comma adds nothing, as the loop ends at the closing null.
std::vector<int> parse_threads(const char* text)
{
    std::vector<int> t;
    // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps a usable
    // thread count.
    int cores = (int)std::max(1u, std::thread::hardware_concurrency());
    for (const char* p = text; *p;) {
        int n = atoi(p);
        t.push_back(n <= 0 ? cores : n);
        p = strchr(p, ',');
        if (!p)
            break;
        p++;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv. It must run before the loop below, which treats
    // every argument it does not recognise as a file.
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> files;
    std::vector<int> threads = parse_threads("1,2,4,8,0");
    bool bfs = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = parse_threads(argv[++i]);
        else if (strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
            // "4e9" would read as 4 bytes and send every search into bounded memory.
            if (!parse_count(argv[++i], UINT64_MAX, &bench_memory) || bench_memory == 0) {
                fprintf(stderr, "pellix-solve-bench: --memory needs a number of bytes from 1: %s\n",
                        argv[i]);
                return 2;
            }
        }
        else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            bench_seconds = atof(argv[++i]);
        else if (strcmp(argv[i], "--bfs") == 0)
            bfs = true;
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        files.push_back(std::string(PELLIX_SOURCE_DIR) + "/tools/solver/bench_levels");
        files.push_back(std::string(PELLIX_SOURCE_DIR) + "/tools/solver/bench_deep_levels");
        for (const std::string& f : shipped_sets())
            files.push_back(f);
    }
    for (const std::string& f : files)
        add_set(f);
    // The order here is the order of the table's columns.
    setups.push_back({"nearest", ALGO_ASTAR, false, 1});
    for (int t : threads)
        setups.push_back({"assign/t" + std::to_string(t), ALGO_ASTAR, true, t});
    if (bfs)
        setups.push_back({"bfs", ALGO_BFS, false, 1});
    for (const BenchLevel& lv : bench_levels) {
        for (const Setup& s : setups) {
            std::string name = s.name + "/" + lv.name;
            // One iteration means one solve per run, instead of repeats until the library's
            // minimum time is reached.
            benchmark::RegisterBenchmark(name.c_str(), run_solver, &lv, &s)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to follow the benchmarks, since they are what fills bench_results.
    print_summary();
    dl_clear(&levelset_list);
    return 0;
}

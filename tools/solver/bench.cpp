// pellix-solve-bench: A* against the breadth-first baseline on the same levels, with the
// figures that matter: time, states expanded and generated, generation rate, memory per
// stored state, and how much faster A* is.
//
// pellix-solve-bench [FILE...] [--max-states N] [Google Benchmark flags]
// Without files: the benchmark levels beside this source and every shipped level set.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "lint.h"
#include "search.h"

namespace {

struct BenchLevel {
    std::string name;  // set, chapter and level
    Level level;
};

std::vector<BenchLevel> bench_levels;              // every level to measure
std::map<std::string, SolveResult> bench_results;  // by "astar/<level>" and "bfs/<level>"
uint64_t bench_max_states = 30000000;

void add_set(const std::string& path)
{
    const LevelSet* set = lint_load(path);
    if (lint_has_error(set)) {
        fprintf(stderr, "skipping %s: it cannot be played as it stands\n", path.c_str());
        return;
    }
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
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void run_solver(benchmark::State& state, const BenchLevel* lv, int algo)
{
    SolveOptions o;
    o.algo = algo;
    o.max_states = bench_max_states;
    SolveResult r;
    for (auto _ : state) {
        r = solve_level(&lv->level, o);
        benchmark::DoNotOptimize(r.expanded);
    }
    state.counters["optimal"] = r.optimal;
    state.counters["expanded"] = (double)r.expanded;
    state.counters["generated"] = (double)r.generated;
    state.counters["gen_per_s"] = r.seconds > 0 ? (double)r.generated / r.seconds : 0;
    state.counters["bytes_per_state"] = r.stored ? (double)r.peak_bytes / (double)r.stored : 0;
    bench_results[(algo == ALGO_ASTAR ? "astar/" : "bfs/") + lv->name] = r;
}

void print_summary()
{
    printf("\n%-22s %4s | %9s %10s %11s %7s %5s | %9s %10s %11s %7s %5s | %8s\n", "level", "opt",
           "A* s", "expanded", "generated", "Mgen/s", "B/st", "BFS s", "expanded", "generated",
           "Mgen/s", "B/st", "BFS/A*");
    SolveResult total[2];
    for (const BenchLevel& lv : bench_levels) {
        if (!bench_results.count("astar/" + lv.name) || !bench_results.count("bfs/" + lv.name))
            continue;  // filtered out
        const SolveResult& a = bench_results["astar/" + lv.name];
        const SolveResult& b = bench_results["bfs/" + lv.name];
        const SolveResult* both[2] = {&a, &b};
        printf("%-22s %4d |", lv.name.c_str(), a.optimal);
        for (int i = 0; i < 2; i++) {
            const SolveResult& r = *both[i];
            printf(" %9.4f %10llu %11llu %7.2f %5.1f%s|", r.seconds, (unsigned long long)r.expanded,
                   (unsigned long long)r.generated,
                   r.seconds > 0 ? (double)r.generated / r.seconds / 1e6 : 0.0,
                   r.stored ? (double)r.peak_bytes / (double)r.stored : 0.0,
                   r.outcome == SOLVE_GAVE_UP ? "!" : " ");
            total[i].seconds += r.seconds;
            total[i].expanded += r.expanded;
            total[i].generated += r.generated;
            total[i].stored += r.stored;
            total[i].peak_bytes += r.peak_bytes;
        }
        printf(" %7.1f%s\n", a.seconds > 0 ? b.seconds / a.seconds : 0.0,
               b.outcome == SOLVE_GAVE_UP ? "+" : "");
    }
    printf("%-22s %4s |", "total", "");
    for (int i = 0; i < 2; i++) {
        const SolveResult& r = total[i];
        printf(" %9.4f %10llu %11llu %7.2f %5.1f |", r.seconds, (unsigned long long)r.expanded,
               (unsigned long long)r.generated,
               r.seconds > 0 ? (double)r.generated / r.seconds / 1e6 : 0.0,
               r.stored ? (double)r.peak_bytes / (double)r.stored : 0.0);
    }
    printf(" %7.1f\n", total[0].seconds > 0 ? total[1].seconds / total[0].seconds : 0.0);
    printf("B/st: peak bytes of the search per stored state. !: the search gave up at "
           "--max-states %llu; +: BFS gave up, so its time is a lower bound.\n",
           (unsigned long long)bench_max_states);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--max-states") == 0 && i + 1 < argc)
            bench_max_states = strtoull(argv[++i], nullptr, 10);
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        files.push_back(std::string(PELLIX_SOURCE_DIR) + "/tools/solver/bench_levels");
        for (const std::string& f : shipped_sets())
            files.push_back(f);
    }
    for (const std::string& f : files)
        add_set(f);
    for (const BenchLevel& lv : bench_levels) {
        for (int algo : {ALGO_ASTAR, ALGO_BFS}) {
            std::string name = (algo == ALGO_ASTAR ? "astar/" : "bfs/") + lv.name;
            benchmark::RegisterBenchmark(name.c_str(), run_solver, &lv, algo)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    dl_clear(&levelset_list);
    return 0;
}

// The level-set catalogue listing and loading a levels folder of 100 copies of every
// shipped set.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "bench.h"
#include "base/dynlist.h"
#include "core/globals.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "platform/platform.h"

namespace {

// Times levelset_scan followed by levelset_load_all on a throwaway folder of 300 files, three sets
// times 100 copies. The loaders find their files through the global install_dir, so the benchmark
// points it at that folder and swaps an empty list into levelset_list. What each pass loaded is
// freed with the clock stopped, and the start-up's path and list go back at the end for the
// benchmarks that run later in the process.
enum { COPIES = 100 };

const char* const shipped[] = {"Meadow", "Quarry", "Summit"};

std::string read_all(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

// A data folder whose levels folder holds the copies; its path.
std::string make_folder()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/pellix-bench-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    std::string dir = pattern;
    mkdir((dir + "/levels").c_str(), 0755);
    for (const char* name : shipped) {
        std::string text = read_all(std::string(PELLIX_SOURCE_DIR "/data/levels/") + name);
        for (int i = 0; i < COPIES; i++) {
            char file[512];
            snprintf(file, sizeof(file), "%s/levels/%s-%03d", dir.c_str(), name, i);
            FILE* f = fopen(file, "wb");
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
    }
    return dir;
}

void remove_folder(const std::string& dir)
{
    std::string command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0)
        fprintf(stderr, "pellix-bench: could not remove %s\n", dir.c_str());
}

DynList kept_sets;  // the sets the start-up loaded, put aside meanwhile

void BM_CatalogueLoad100Copies(benchmark::State& state)
{
    bench_start();
    std::string dir = make_folder();
    char saved_dir[sizeof(install_dir)];
    memcpy(saved_dir, install_dir, sizeof(saved_dir));
    snprintf(install_dir, sizeof(install_dir), "%s", dir.c_str());
    // The list's end nodes lie inside the struct, and its items link to them at levelset_list's
    // own address. The copy is therefore storage only; the links hold again once it is assigned
    // back to levelset_list.
    kept_sets = levelset_list;
    dl_init(&levelset_list, DL_AUTODELETE, levelset_free);
    for (auto _ : state) {
        bench_quietly([] {
            levelset_scan();
            levelset_load_all();
        });
        state.PauseTiming();
        dl_clear(&levelset_list);
        levelset_free_names();
        state.ResumeTiming();
    }
    state.counters["files"] = COPIES * (int)(sizeof(shipped) / sizeof(shipped[0]));
    levelset_list = kept_sets;
    memcpy(install_dir, saved_dir, sizeof(saved_dir));
    remove_folder(dir);
}
BENCHMARK(BM_CatalogueLoad100Copies)->Unit(benchmark::kMillisecond);

}  // namespace

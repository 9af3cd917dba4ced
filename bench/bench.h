// What the benchmarks share: the game's data from the build folder, a headless screen,
// one player, and a way to keep the console quiet while loading.
#pragma once

// Starts SDL on the dummy drivers and loads everything the game loads at start-up (the
// shared resources, every level set and graphics set), once per run.
void bench_start(void);

// Runs fn with standard output thrown away (the loaders report every file).
void bench_quietly(void (*fn)(void));

// What every fuzz target shares: a quiet console, a scratch folder, files from bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

// Sends the game's console lines to /dev/null (libFuzzer reports on standard error).
void fuzz_quiet(void);

// A folder of this process under /tmp, made on first use.
const std::string& fuzz_scratch(void);

// Writes size bytes of data to path; false when it cannot.
bool fuzz_write(const std::string& path, const uint8_t* data, size_t size);

// The whole file at path ("" when missing).
std::string fuzz_read(const std::string& path);

// Starts SDL with the dummy drivers and opens a 640 x 480 window, once.
void fuzz_start_sdl(void);

// The data folder with the built images and fonts ($PELLIX_FUZZ_DATA).
const char* fuzz_data_dir(void);

// Aborts with a message when the condition fails: a finding for libFuzzer.
#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond))                                                                       \
            fuzz_fail(#cond, __FILE__, __LINE__);                                          \
    } while (0)
[[noreturn]] void fuzz_fail(const char* what, const char* file, int line);

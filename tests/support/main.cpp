// Test entry: every test runs headless and away from the real home folder, whether
// it is started by ctest or by hand. Death tests fork a fresh process, which is safe
// beside SDL's threads.
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

// Leaks inside the system's multimedia libraries are not ours to fix.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL\nleak:libSDL_mixer\nleak:libX11\nleak:libpulse\nleak:libasound\n";
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string home = std::string(PELLIX_BUILD_DIR) + "/test-home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    // A device left open keeps SDL's audio thread calling the mixer while exit unloads
    // the libraries under it (under SDL 2 that thread then calls through a null pointer).
    SDL_Quit();
    return result;
}

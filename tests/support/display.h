// What reached the display, as the tests see it: a copy of the screen that takes pixels
// only where the game sent them (every flush of the update queue, and the whole-screen
// updates of a test binary that wraps SDL_UpdateRect). A rectangle that was drawn but
// never sent leaves the copy behind the screen.
#pragma once

#include <cstdint>
#include <string>

namespace display {

// Starts watching: the copy is the screen as it is now.
void watch();
void unwatch();

// Takes the screen's pixels of one rectangle into the copy; (0, 0, 0, 0) is the whole
// screen, as SDL has it. Called by the flush observer and the wrapped SDL_UpdateRect.
void take(int x, int y, int w, int h);

// Flushes that sent something since watch() or the last call.
int sends();

// Empty when the copy equals the screen; else where they first differ.
std::string differs_from_screen();

// A fingerprint of the screen's pixels, to compare two runs pass by pass.
uint64_t screen_hash();

}  // namespace display

// Drives the real game loop from the test side. The test binary is linked with SDL_Delay,
// SDL_GetTicks and SDL_WaitEvent wrapped: while a script runs, time is a virtual clock that
// only the loop's own waits move on, and before every pass (and whenever a screen blocks
// on an empty queue) the script may push the next real SDL events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

// One step of a script: wait (pass by pass) until the loop has taken every event pushed
// before and `until` holds, then push `events` and those `make` gives (worked out when the
// step is due), and run `then`. A step that pushes events ends the pass's turn.
struct Step {
    std::function<bool()> until;
    std::vector<SDL_Event> events;
    std::function<void()> then;
    std::function<std::vector<SDL_Event>()> make;
};

using Script = std::vector<Step>;

// Runs fn (which enters the loop) with the script; returns what went wrong in the script,
// empty when it was played to its end. Whatever is left when the script ran out of steps
// or a screen waited with nothing to give it ends with a window-close event.
std::string drive(const Script& script, const std::function<void()>& fn);

// For the next drive: what a screen that blocks on an empty queue is given (the results
// screen, say), instead of the script's next step. Questions get their answers pushed
// with the key that opens them.
void drive_on_wait(std::function<std::vector<SDL_Event>()> answer);

// The virtual clock while driving (the real one otherwise), and time the player spends
// without the loop running, as in a question.
Uint32 drive_now();
void drive_advance(int ms);
// Passes the loop has made so far (calls of its 5 ms wait).
int drive_passes();

// For the next drive: called at every pass's wait, when the pass before has drawn and
// flushed, before the script's steps are looked at.
void drive_each_pass(std::function<void()> fn);

// Events.
SDL_Event key_down(int sym);
SDL_Event key_up(int sym);
SDL_Event motion(int x, int y);
SDL_Event button_down(int button, int x, int y);
SDL_Event button_up(int button, int x, int y);
SDL_Event quit_event();

// Steps.
Step push(std::vector<SDL_Event> events);                    // at the next pass
Step when(std::function<bool()> until, std::vector<SDL_Event> events = {});
Step check(std::function<void()> then);                     // runs at the next pass
Step after_passes(int n);                                    // lets n passes go by

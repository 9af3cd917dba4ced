// The test side of the game loop: a virtual clock and scripted events.
#include "loop_driver.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "support/display.h"

extern "C" {
// The linker's wrap option sends calls of SDL_Delay to __wrap_SDL_Delay and keeps the library's
// function reachable as __real_SDL_Delay; C linkage makes the names match.
void __real_SDL_Delay(Uint32 ms);
Uint32 __real_SDL_GetTicks(void);
int __real_SDL_WaitEvent(SDL_Event* event);
void __wrap_SDL_Delay(Uint32 ms);
Uint32 __wrap_SDL_GetTicks(void);
int __wrap_SDL_WaitEvent(SDL_Event* event);
void __real_SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __wrap_SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
}

namespace {

enum { IDLE_PASS_LIMIT = 200000 };  // 1000 virtual seconds without a step to take

// While false, the wrapped delay, ticks and wait calls go straight to SDL.
bool driving = false;
Uint32 clock_ms = 0;
int passes = 0;
int idle = 0;
int spins = 0;  // waits other than a pass's since the last pass
const Script* script = nullptr;
size_t next = 0;
std::string problem;
std::function<std::vector<SDL_Event>()> responder;  // answers screens that wait
std::function<void()> each_pass;                     // told at every pass's wait

// Peeks without removing or pumping. The count stops at 64, which is enough because the callers
// only ask whether it is 0.
int pending_events()
{
    SDL_Event e[64];
    return SDL_PeepEvents(e, 64, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

void finish(const std::string& why)
{
    if (problem.empty() && !why.empty())
        problem = why;
    SDL_Event e = quit_event();
    SDL_PushEvent(&e);
}

// Takes the steps that are due; true when one pushed events.
bool take_steps(bool waiting)
{
    // Events pushed before must be read first, or a step's condition would be tested too early.
    if (!waiting && pending_events() > 0)
        return true;
    while (next < script->size()) {
        const Step& s = (*script)[next];
        if (s.until && !s.until()) {
            // While a screen blocks, the loop makes no passes that could bring the condition
            // about, so the script ends here instead of hanging.
            if (waiting) {
                finish("a screen waited at step " + std::to_string(next) +
                       " whose condition did not hold");
                return true;
            }
            return false;
        }
        next++;
        std::vector<SDL_Event> events = s.events;
        if (s.make) {
            std::vector<SDL_Event> made = s.make();
            events.insert(events.end(), made.begin(), made.end());
        }
        for (SDL_Event& e : events)
            SDL_PushEvent(&e);
        // Runs after the push but before the game reads the events, so time added here has passed
        // when a key is read.
        if (s.then)
            s.then();
        // A step without events lets the next one run in the same turn.
        if (!events.empty())
            return true;
    }
    return false;
}

}  // namespace

void __wrap_SDL_Delay(Uint32 ms)
{
    if (!driving) {
        __real_SDL_Delay(ms);
        return;
    }
    clock_ms += ms;
    // A wait of exactly 5 ms marks a pass of the loop; any other length is taken to be a screen's
    // own.
    if (ms != 5) {
        // A screen that polls on its own (the burst, the results) gets the standing
        // answer once it has spun a while with nothing to read.
        if (++spins % 300 == 0 && pending_events() == 0) {
            if (responder) {
                for (SDL_Event& e : responder())
                    SDL_PushEvent(&e);
            } else if (spins > 100000) {
                // Tested on every 300th spin only, so this is first reached at spin 100200. The
                // button release gives a screen that does not act on the quit something else to
                // end on.
                finish("a screen went on without an answer");
                SDL_Event e = button_up(1, 0, 0);
                SDL_PushEvent(&e);
            }
        }
        return;
    }
    spins = 0;
    passes++;
    if (each_pass)
        each_pass();
    if (take_steps(false)) {
        idle = 0;
    } else if (++idle > IDLE_PASS_LIMIT) {
        finish(next >= script->size() ? "the game went on after the script's last step"
                                      : "step " + std::to_string(next) + " never came due");
        // Counting starts again, so a game that goes on after the quit event gets another one
        // after as many idle passes.
        idle = 0;
    }
}

Uint32 __wrap_SDL_GetTicks(void) { return driving ? clock_ms : __real_SDL_GetTicks(); }

int __wrap_SDL_WaitEvent(SDL_Event* event)
{
    if (!driving)
        return __real_SDL_WaitEvent(event);
    // Each try polls and, on an empty queue, feeds it from the responder or else from the script.
    // A responder leaves the script's place untouched.
    for (int tries = 0; tries < 3; tries++) {
        if (SDL_PollEvent(event))
            return 1;
        if (responder) {
            for (SDL_Event& e : responder())
                SDL_PushEvent(&e);
            continue;
        }
        if (!take_steps(true) && next >= script->size())
            finish("a screen waited after the script's last step");
    }
    return SDL_PollEvent(event);
}

std::string drive(const Script& steps, const std::function<void()>& fn)
{
    script = &steps;
    next = 0;
    problem.clear();
    passes = 0;
    idle = 0;
    // Starts at the real time, so ticks the program took before the drive do not lie in the
    // future.
    clock_ms = __real_SDL_GetTicks();
    driving = true;
    fn();
    driving = false;
    if (problem.empty() && next < steps.size())
        problem = "the game ended at step " + std::to_string(next) + " of " +
                  std::to_string(steps.size());
    script = nullptr;
    // Both hooks last for one drive, so they have to be set anew before each drive that needs
    // them.
    responder = nullptr;
    each_pass = nullptr;
    return problem;
}

void drive_on_wait(std::function<std::vector<SDL_Event>()> answer) { responder = std::move(answer); }

void drive_each_pass(std::function<void()> fn) { each_pass = std::move(fn); }

// The whole-screen updates of level set-ups, questions and fades reach the display too.
void __wrap_SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    __real_SDL_UpdateRect(surface, x, y, w, h);
    // SDL takes four zeros as the whole screen, and they are passed on as zeros.
    if (surface == screen)
        display::take(x, y, (int)w, (int)h);
}

Uint32 drive_now() { return driving ? clock_ms : __real_SDL_GetTicks(); }
// Moves the clock without making a pass. drive sets the clock anew at its start, so this counts
// only during a drive.
void drive_advance(int ms) { clock_ms += (Uint32)ms; }
int drive_passes() { return passes; }

SDL_Event key_down(int sym)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = (SDLKey)sym;
    return e;
}

SDL_Event key_up(int sym)
{
    SDL_Event e = key_down(sym);
    e.type = e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

SDL_Event motion(int x, int y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    // Positions are 16 bits wide and unsigned, so -1 would arrive as 65535.
    e.motion.x = (Uint16)x;
    e.motion.y = (Uint16)y;
    // A step as X reports one: in the event union it lies where a key event has its key,
    // so code that reads a key from a motion event meets a value no key has.
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    return e;
}

SDL_Event button_down(int button, int x, int y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = (Uint8)button;
    e.button.state = SDL_PRESSED;
    e.button.x = (Uint16)x;
    e.button.y = (Uint16)y;
    return e;
}

SDL_Event button_up(int button, int x, int y)
{
    SDL_Event e = button_down(button, x, y);
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    return e;
}

SDL_Event quit_event()
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    return e;
}

Step push(std::vector<SDL_Event> events)
{
    Step s;
    s.events = std::move(events);
    return s;
}

Step when(std::function<bool()> until, std::vector<SDL_Event> events)
{
    Step s;
    s.until = std::move(until);
    s.events = std::move(events);
    return s;
}

Step check(std::function<void()> then)
{
    Step s;
    s.then = std::move(then);
    return s;
}

Step after_passes(int n)
{
    // Steps are copied into scripts, and the pointer lets the copies share one start. It is set
    // when the condition is first asked: asked at pass 10, n = 2 holds at pass 12. It then stays,
    // while drive sets passes back to 0, so make a new step for each drive.
    auto start = std::make_shared<int>(-1);
    Step s;
    s.until = [start, n]() {
        if (*start < 0)
            *start = passes;
        return passes - *start >= n;
    };
    return s;
}

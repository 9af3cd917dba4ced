// Screens that stop the loops until the player answers (the best-profiles table, the
// game's questions and its results): the picture under them is kept and put back, and
// the time they take is never charged to a level or a fade.
#pragma once

#include <SDL.h>

// A copy of the whole screen with colour keying off (keyed copies would let the screen
// shown later through its black pixels); null when there is no memory for it.
SDL_Surface* modal_save(void);

// Makes what the screen surface holds visible: faded in when the dim effect is on,
// updated at once otherwise. Called by the menu manager and by every modal screen.
void modal_show(void);

// Blocks until a key pressed during the wait or any mouse button is released. The key
// release that belongs to the press which opened the screen does not count. A quit
// request sets quit_requested and ends the wait when quit_ends is set; otherwise the
// wait goes on.
void modal_wait_release(bool quit_ends);

// Throws away every pending event but keeps a quit among them (quit_requested is set):
// taps and keys made while loading, during a fade or a level set-up must not act on the
// next screen, and closing the window then must still end the program. Every discard
// of pending input goes through here; an event filter would drop the quit as well.
void modal_discard_input(void);

// Puts saved back (faded out and in when the dim effect is on), frees it and takes a
// fresh tick reference. saved may be null: the screen is then only shown again.
void modal_restore(SDL_Surface* saved);

// Puts saved back at once, without fades (the pause), frees it and takes a fresh tick
// reference. saved may be null: the screen is then only updated.
void modal_put_back(SDL_Surface* saved);

// Frees saved without showing it (the picture under a confirmed question is rebuilt by
// the caller) and takes a fresh tick reference.
void modal_drop(SDL_Surface* saved);

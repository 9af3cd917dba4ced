// The menu manager: the title screen, the current menu, its highlight and its input.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include "base/dynlist.h"
#include "menu/menu.h"

struct Font;

enum { MM_KEY_COUNT = 323 };  // size of SDL 1.2's key table; codes from here on are refused

// Action codes MM_Evt hands to the menu loop.
enum {
    MM_NONE = 0,    // nothing to do
    MM_QUIT = 1,    // "Quit": leave the menu loop
    MM_START = 2,   // "Start": start a game
    MM_BEST = 3,    // "Best Profiles": show the best-profiles table
};

struct MenuManager {
    SDL_Surface* title_image;   // background with the credits burned in; owned
    SDL_Surface* logo;          // drawn over the background at (logo_x, logo_y); owned
    Font* font;                 // normal entry text; owned
    Font* font_high;            // highlight text drawn over font; owned
    int menu_x, menu_y;         // centre of the column of entries
    int logo_x, logo_y;         // top-left corner of the logo
    float fade_rate;            // transparency levels per millisecond of a fading entry
    DynList menus;              // every menu of the tree, destroyed through M_Dst
    Menu* current_menu;         // the menu shown
    unsigned char allowed_keys[MM_KEY_COUNT];  // 1 = a key entry may take this key
    Mix_Chunk* click;           // played on moves and activations; null without audio
    Menu* shown_menu;           // the menu whose entries the screen shows; null: none
};

// The one manager; the tree fills allowed_keys, the best-profiles table borrows the
// background and fonts, the menu loop passes current_menu to M_Hd, M_Upd and M_Shw.
extern MenuManager menu_manager;

// Sets up the manager, taking ownership of the images and fonts. Called by menu_build.
void MM_Crt(int menu_x, int menu_y, SDL_Surface* title_image, SDL_Surface* logo, Font* font,
            Font* font_high);

// Appends a menu; the first becomes current. Called by menu_build.
void MM_Add(Menu* menu);

// Lays out every entry of every menu. Called once by menu_build after the tree is made.
void MM_Adj(void);

// Shows the menu screen from scratch (video mode, background, logo, menu). The argument
// is not used. Called at start-up and after every game.
void MM_Shw(int unused);

// Erases the menu's entries by restoring the background under them.
void M_Hd(Menu* menu);

// Advances the highlight fades of the menu's entries by ms milliseconds. Once per frame.
void M_Upd(Menu* menu, int ms);

// Draws the menu's entries and queues their rectangles.
void M_Shw(Menu* menu);

// Draws only what changed since the screen last showed the menu: an entry whose caption,
// place or highlight changed is erased and drawn again, and a menu shown before in its
// place is erased. Nothing changed: nothing is drawn or queued. Once per frame of the
// menu loop, which this makes cost nothing while the menu is left alone.
void M_Rfr(Menu* menu);

// Handles one event; returns an action code (MM_*). Called by the menu loop.
int MM_Evt(const SDL_Event* event);

// Uses the current entry: direction 0 forward, 1 backward. Returns an action code.
int MM_Act(int direction);

// Moves the highlight to the previous / next selectable entry; no wrap-around.
int MM_Prv(void);
int MM_Nxt(void);

// Highlights the selectable entry under the point, if any.
int MM_Pnt(int x, int y);

// Releases the images, fonts, menus and the click. Called at program end.
void MM_Dst(void);

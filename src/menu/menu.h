// Menus and menu entries: the lines of the title screen and the settings they are bound to.
#pragma once

#include "base/dynlist.h"

struct Font;

// Entry kinds; only separators are skipped by the highlight.
enum {
    ME_SEPARATOR = 0,  // an empty line that keeps its place in the layout
    ME_SUBMENU = 1,    // opens submenu
    ME_SWITCH = 2,     // cycles *value through options
    ME_RANGE = 3,      // steps *value from min to max
    ME_ACTION = 4,     // returns action to the menu loop
    ME_KEY = 5,        // binds *value to a key; 0 while waiting for one
    ME_EDIT = 6,       // edits the text at value, min = its length, max = longest
};

enum {
    ME_NAME_SIZE = 32,     // name and every option text, terminator included
    ME_CAPTION_SIZE = 64,  // the line as shown
};

struct Menu;

// An entry as the menu manager last drew it on the screen.
struct EntryLook {
    int on;                         // drawn (separators and empty captions never are)
    int x, y;                       // centre of the caption
    int left, top, width, height;   // caption rectangle
    int level;                      // -1 highlighted, else the highlight's transparency level
    char caption[ME_CAPTION_SIZE];
};

struct MenuEntry {
    char name[ME_NAME_SIZE];        // the label
    char caption[ME_CAPTION_SIZE];  // the line as shown, rebuilt by ME_Upd
    DynList options;                // option texts of a switch, 32-byte buffers
    int type;                       // ME_*
    void* value;                    // int for switch, range and key; text buffer for edit
    int min;                        // smallest value; length of the text for edit
    int max;                        // largest value; longest text for edit
    int step;                       // amount a switch or range moves
    int action;                     // code an action entry returns
    Menu* submenu;                  // menu a submenu entry opens
    int x, y;                       // centre of the line on the screen
    int left, top, width, height;   // caption rectangle
    float fade;                     // transparency level of the highlight: 0 current .. 255 none
    void (*callback)(void);         // called after the entry was used
    EntryLook shown;                // what the screen shows of it; nothing at first
};

struct Menu {
    DynList entries;     // MenuEntry items, top to bottom, destroyed through ME_Dst
    MenuEntry* current;  // highlighted entry; never a separator
};

// An empty menu. Out of memory ends the program.
Menu* M_Crt(void);

// Appends an entry; the first selectable one becomes current with fade 0.
void M_Add(Menu* menu, MenuEntry* entry);

// A separator named name: the base of every maker. Out of memory ends the program.
MenuEntry* ME_Crt(const char* name);

// The kind makers, each starting from ME_Crt.
MenuEntry* ME_CrtSub(const char* name, Menu* submenu);
MenuEntry* ME_CrtAction(const char* name, int action);
MenuEntry* ME_CrtToggle(const char* name, int* value, const char* off, const char* on);
MenuEntry* ME_CrtSwitch(const char* name, int* value, const char* const* texts, int count);
MenuEntry* ME_CrtRange(const char* name, int* value, int min, int max);
MenuEntry* ME_CrtKey(const char* name, int* value);
MenuEntry* ME_CrtEdit(const char* name, char* text, int longest);

// Replaces a switch's options and sets *value to 0. Used when the profile list changes.
void ME_SetOpts(MenuEntry* entry, int* value, const char* const* texts, int count);

// Puts a switch or range value that lies outside its range (a hand-edited configuration)
// back into it, so that no missing option is ever read. Called by ME_Upd and the manager.
void ME_Fix(MenuEntry* entry);

// Rebuilds caption and the caption rectangle around (x, y) in the font.
void ME_Upd(MenuEntry* entry, const Font* font);

// Frees an entry and its options; the destroy function of a menu's entries.
void ME_Dst(void* entry);

// Frees a menu and its entries; the destroy function of the manager's menus.
void M_Dst(void* menu);

// The title screen and the whole menu tree, with the callbacks that apply settings at once.
#pragma once

#include <stddef.h>

// Loads the title images and fonts, burns the credits into the title, sets up the
// manager and builds the thirteen menus. Called once at start-up after res_load;
// the program entry then shows the menu with MM_Shw.
void menu_build(void);

// The licence line of the title: the licence and, for an installed game (exe_dir ends
// in "lib/pellix"), the folder holding its README and LICENSE, written with "~" for
// home; from a build folder, the two files by name.
void menu_licence_line(const char* exe_dir, const char* home, char* out, size_t size);

// Entry callbacks, called by the manager after the entry was used.
void cb_sound(void);           // "Sound: " applies sound on / off
void cb_volume(void);          // "Volume: " applies the volume
void cb_profile_create(void);  // "Yes" under "Create Profile"
void cb_profile_clear(void);   // "Yes" under "Clear Profile"
void cb_profile_delete(void);  // "Yes" under "Delete Profile"

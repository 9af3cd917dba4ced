// The title screen and the whole menu tree, with the callbacks that apply settings at once.
#pragma once

// Loads the title images and fonts, burns the credits into the title, sets up the
// manager and builds the thirteen menus. Called once at start-up after res_load;
// the program entry then shows the menu with MM_Shw.
void menu_build(void);

// Entry callbacks, called by the manager after the entry was used.
void cb_sound(void);           // "Sound: " applies sound on / off
void cb_volume(void);          // "Volume: " applies the volume
void cb_fullscreen(void);      // "Fullscreen:" sets the mode again at once
void cb_profile_create(void);  // "Yes" under "Create Profile"
void cb_profile_clear(void);   // "Yes" under "Clear Profile"
void cb_profile_delete(void);  // "Yes" under "Delete Profile"

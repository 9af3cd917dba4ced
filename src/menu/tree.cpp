// The title screen and the menu tree: which entries exist, what they are bound to, and
// the callbacks that make sound and profile changes take effect at once.
#include "menu/tree.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "leveldata/catalogue.h"
#include "menu/manager.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "profiles/profile.h"
#include "shell/config.h"

// The "Profile:" switches whose option lists follow the profile list.
static MenuEntry* profile_entry_game = NULL;    // in New Game
static MenuEntry* profile_entry_clear = NULL;   // in Clear Profile
static MenuEntry* profile_entry_delete = NULL;  // in Delete Profile

// The two lines burned into the bottom of the title picture: the version at the right,
// the licence and where its text lives at the left.
static const char* const credits_line = "Pellix 1.0";
static const char* const licence_words = "Free software (GPL-3.0-or-later)";

static const char* const difficulties[] = {"Easy", "Normal", "Hard", "Brainstorm"};

enum { PROFILE_NAME_LONGEST = 11 };  // Config.profile_name holds 11 characters

void cb_sound(void)
{
    sound_set_on();
}

void cb_volume(void)
{
    sound_set_volume();
}

// After the profile list changed: all three switches offer it anew, at the first profile.
static void profile_lists_changed(void)
{
    prf_update_names();
    const char* const* names = (const char* const*)profile_names;
    ME_SetOpts(profile_entry_game, &Config.profile_index, names, profile_name_count);
    ME_SetOpts(profile_entry_delete, &Config.profile_index, names, profile_name_count);
    ME_SetOpts(profile_entry_clear, &Config.profile_index, names, profile_name_count);
}

void cb_profile_create(void)
{
    prf_create(Config.profile_name);
    profile_lists_changed();
}

void cb_profile_clear(void)
{
    ME_Fix(profile_entry_clear);  // the profile the switch shows, even after a hand edit
    Profile* profile = (Profile*)dl_get(&profiles, Config.profile_index);
    if (profile)
        prf_clear(profile);
}

void cb_profile_delete(void)
{
    ME_Fix(profile_entry_delete);
    if (prf_delete(Config.profile_index))
        profile_lists_changed();
}

void menu_licence_line(const char* exe_dir, const char* home, char* out, size_t size)
{
    // An installed game runs from <prefix>/lib/pellix; its README and LICENSE are in
    // <prefix>/share/doc/pellix, wherever the prefix is.
    static const char tail[] = "/lib/pellix";
    size_t len = strlen(exe_dir), tail_len = sizeof(tail) - 1;
    char docs[300] = "";
    if (len > tail_len && strcmp(exe_dir + len - tail_len, tail) == 0 &&
        len - tail_len + sizeof("/share/doc/pellix") <= sizeof(docs)) {
        snprintf(docs, sizeof(docs), "%.*s/share/doc/pellix", (int)(len - tail_len), exe_dir);
        if (!plat_is_dir(docs))
            docs[0] = 0;
    }
    if (!docs[0]) {
        // Run from where it was built: the two files are at the top of the source.
        snprintf(out, size, "%s: see README and LICENSE", licence_words);
        return;
    }
    size_t home_len = home ? strlen(home) : 0;
    while (home_len > 1 && home[home_len - 1] == '/')
        home_len--;
    if (home_len > 1 && strncmp(docs, home, home_len) == 0 && docs[home_len] == '/')
        snprintf(out, size, "%s: ~%s", licence_words, docs + home_len);
    else
        snprintf(out, size, "%s: %s", licence_words, docs);
}

// Credits on the title itself, so every copy of the background carries them.
static void burn_credits(SDL_Surface* title)
{
    Font* small = sfnt_load("gfx/tiny.sdlfnt");
    small->align = SFNT_RIGHT + SFNT_BOTTOM;
    sfnt_write(small, title, title->w - 3, title->h - 1, credits_line, 0);
    // A folder too long to end well clear of the version is left out.
    char line[400];
    menu_licence_line(install_dir, getenv("HOME"), line, sizeof(line));
    if (sfnt_text_width(small, line) > title->w - 3 - sfnt_text_width(small, credits_line) - 16)
        snprintf(line, sizeof(line), "%s", licence_words);
    small->align = SFNT_LEFT + SFNT_BOTTOM;
    sfnt_write(small, title, 0, title->h - 1, line, 0);
    sfnt_free(small);
}

static MenuEntry* with_callback(MenuEntry* entry, void (*callback)(void))
{
    entry->callback = callback;
    return entry;
}

static void add_separator(Menu* menu)
{
    M_Add(menu, ME_Crt(""));
}

static MenuEntry* profile_switch(void)
{
    return ME_CrtSwitch("Profile:", &Config.profile_index,
                        (const char* const*)profile_names, profile_name_count);
}

// Keys a key entry may take: printable ones, the arrows and F1 to F11, but not the
// letters the game keeps for itself (f, p, r) and never F12.
static void fill_allowed_keys(void)
{
    unsigned char* allowed = menu_manager.allowed_keys;
    memset(allowed, 0, MM_KEY_COUNT);
    for (int k = 32; k <= 127; k++)
        allowed[k] = 1;
    for (int k = SDLK_UP; k <= SDLK_LEFT; k++)
        allowed[k] = 1;
    for (int k = SDLK_F1; k <= SDLK_F11; k++)
        allowed[k] = 1;
    allowed[SDLK_f] = 0;
    allowed[SDLK_p] = 0;
    allowed[SDLK_r] = 0;
}

void menu_build(void)
{
    SDL_Surface* title = ssur_load("gfx/title.bmp", 0);
    SDL_Surface* logo = ssur_load("gfx/logo.bmp", 0);
    Font* font = sfnt_load_fixed("gfx/f_yellow.bmp", 10);
    Font* font_high = sfnt_load_fixed("gfx/f_white.bmp", 10);
    MM_Crt(title->w / 2, title->h - 100, title, logo, font, font_high);
    burn_credits(title);

    Menu* main_menu = M_Crt();
    Menu* options = M_Crt();
    Menu* audio = M_Crt();
    Menu* new_game = M_Crt();
    Menu* edit_profiles = M_Crt();
    Menu* delete_profile = M_Crt();
    Menu* clear_profile = M_Crt();
    Menu* create_profile = M_Crt();
    Menu* delete_confirm = M_Crt();
    Menu* clear_confirm = M_Crt();
    Menu* create_confirm = M_Crt();
    Menu* graphics = M_Crt();
    Menu* controls = M_Crt();
    Menu* const order[] = {main_menu,      options,        audio,          new_game,
                           edit_profiles,  delete_profile, clear_profile,  create_profile,
                           delete_confirm, clear_confirm,  create_confirm, graphics,
                           controls};
    for (Menu* menu : order)
        MM_Add(menu);

    M_Add(main_menu, ME_CrtSub("New Game", new_game));
    M_Add(main_menu, ME_CrtAction("Best Profiles", MM_BEST));
    M_Add(main_menu, ME_CrtSub("Options", options));
    M_Add(main_menu, ME_CrtAction("Quit", MM_QUIT));

    M_Add(options, ME_CrtSub("Controls", controls));
    M_Add(options, ME_CrtSub("Graphics", graphics));
    M_Add(options, ME_CrtSub("Audio", audio));
    add_separator(options);
    M_Add(options, ME_CrtSub("Back", main_menu));

    M_Add(audio, with_callback(ME_CrtToggle("Sound: ", &Config.sound_on, "Off", "On"),
                               cb_sound));
    M_Add(audio, with_callback(ME_CrtRange("Volume: ", &Config.volume, 1, 8), cb_volume));
    add_separator(audio);
    M_Add(audio, ME_CrtSub("Back", options));

    M_Add(new_game, ME_CrtAction("Start", MM_START));
    add_separator(new_game);
    M_Add(new_game, ME_CrtSwitch("Difficulty:", &Config.difficulty, difficulties, 4));
    if (Config.levelset_index < 0 || Config.levelset_index >= levelset_name_count)
        Config.levelset_index = 0;
    M_Add(new_game, ME_CrtSwitch("Levelset:", &Config.levelset_index,
                                 (const char* const*)levelset_names, levelset_name_count));
    M_Add(new_game, profile_entry_game = profile_switch());
    add_separator(new_game);
    M_Add(new_game, ME_CrtSub("Edit Profiles", edit_profiles));
    add_separator(new_game);
    M_Add(new_game, ME_CrtSub("Back", main_menu));

    M_Add(edit_profiles, ME_CrtSub("Create Profile", create_profile));
    M_Add(edit_profiles, ME_CrtSub("Clear Profile", clear_profile));
    M_Add(edit_profiles, ME_CrtSub("Delete Profile", delete_profile));
    add_separator(edit_profiles);
    M_Add(edit_profiles, ME_CrtSub("Back", new_game));

    M_Add(create_profile,
          ME_CrtEdit("Profile Name", Config.profile_name, PROFILE_NAME_LONGEST));
    M_Add(create_profile, ME_CrtSub("Create Profile", create_confirm));
    add_separator(create_profile);
    M_Add(create_profile, ME_CrtSub("Back", edit_profiles));

    M_Add(create_confirm, with_callback(ME_CrtSub("Yes", create_profile), cb_profile_create));
    M_Add(create_confirm, ME_CrtSub("No", create_profile));

    M_Add(clear_profile, profile_entry_clear = profile_switch());
    M_Add(clear_profile, ME_CrtSub("Clear Profile", clear_confirm));
    add_separator(clear_profile);
    M_Add(clear_profile, ME_CrtSub("Back", edit_profiles));

    M_Add(clear_confirm, with_callback(ME_CrtSub("Yes", clear_profile), cb_profile_clear));
    M_Add(clear_confirm, ME_CrtSub("No", clear_profile));

    M_Add(delete_profile, profile_entry_delete = profile_switch());
    M_Add(delete_profile, ME_CrtSub("Delete Profile", delete_confirm));
    add_separator(delete_profile);
    M_Add(delete_profile, ME_CrtSub("Back", edit_profiles));

    M_Add(delete_confirm, with_callback(ME_CrtSub("Yes", delete_profile), cb_profile_delete));
    M_Add(delete_confirm, ME_CrtSub("No", delete_profile));

    M_Add(graphics, ME_CrtToggle("Animations:", &Config.animations, "Off", "On"));
    M_Add(graphics, ME_CrtToggle("Fullscreen:", &Config.fullscreen, "Off", "On"));
    M_Add(graphics, ME_CrtToggle("Dim Effect:", &Config.dim_effect, "Off", "On"));
    add_separator(graphics);
    M_Add(graphics, ME_CrtSub("Back", options));

    M_Add(controls, ME_CrtKey("Up", &Config.key_up));
    M_Add(controls, ME_CrtKey("Down", &Config.key_down));
    M_Add(controls, ME_CrtKey("Left", &Config.key_left));
    M_Add(controls, ME_CrtKey("Right", &Config.key_right));
    M_Add(controls, ME_CrtKey("Undo", &Config.key_undo));
    add_separator(controls);
    M_Add(controls, ME_CrtSub("Back", options));

    fill_allowed_keys();
    MM_Adj();
}

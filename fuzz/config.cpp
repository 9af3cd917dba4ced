// cfg_load on any file, then the menu tree built and shown on the settings it gave.
#include <string.h>

#include "base/dynlist.h"
#include "leveldata/catalogue.h"
#include "menu/manager.h"
#include "menu/tree.h"
#include "profiles/profile.h"
#include "core/globals.h"
#include "shell/config.h"

#include "common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet();
    fuzz_start_sdl();
    snprintf(install_dir, sizeof(install_dir), "%s", fuzz_data_dir());
    snprintf(config_path, sizeof(config_path), "%s/pellix.conf", fuzz_scratch().c_str());
    levelset_scan();
    dl_init(&profiles, DL_AUTODELETE, prf_free);
    prf_create("Vandrel");
    prf_create("Ann");
    prf_update_names();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_write(config_path, data, size))
        return 0;
    memset(&Config, 0, sizeof(Config));
    cfg_load();
    // As the start-up does once the profiles and level sets are known.
    if (Config.profile_index < 0 || Config.profile_index >= profiles.count)
        Config.profile_index = 0;
    if (Config.levelset_index < 0 || Config.levelset_index >= levelset_name_count)
        Config.levelset_index = 0;
    Config.fullscreen = 0;
    Config.dim_effect = 0;
    menu_build();
    MM_Shw(1);
    // A few keys through the manager: every entry's value is used on the way.
    static const SDLKey keys[] = {SDLK_DOWN, SDLK_RETURN, SDLK_RIGHT, SDLK_LEFT, SDLK_UP,
                                  SDLK_DOWN, SDLK_RIGHT, SDLK_ESCAPE};
    for (size_t i = 0; i < sizeof(keys) / sizeof(keys[0]); i++) {
        for (Uint8 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e;
            memset(&e, 0, sizeof(e));
            e.type = type;
            e.key.keysym.sym = keys[(i + (size ? data[0] : 0)) % 8];
            MM_Evt(&e);
        }
        M_Upd(menu_manager.current_menu, 16);
        M_Shw(menu_manager.current_menu);
    }
    MM_Dst();
    return 0;
}

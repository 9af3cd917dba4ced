// The .sdlfnt loader on any trailer behind a good glyph strip, and on any whole file;
// a font it accepts draws every character inside its strip.
#include <string.h>

#include "graphics/font.h"
#include "core/globals.h"

#include "common.h"

static std::string strip;  // the BMP part of the shipped tiny.sdlfnt

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet();
    fuzz_start_sdl();
    std::string shipped = fuzz_read(std::string(fuzz_data_dir()) + "/gfx/tiny.sdlfnt");
    // The BMP's own size field says where the trailer begins.
    if (shipped.size() > 6) {
        uint32_t bmp = (uint8_t)shipped[2] | (uint8_t)shipped[3] << 8 |
                       (uint8_t)shipped[4] << 16 | (uint32_t)(uint8_t)shipped[5] << 24;
        if (bmp <= shipped.size())
            strip = shipped.substr(0, bmp);
    }
    snprintf(install_dir, sizeof(install_dir), "%s", fuzz_scratch().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // First byte even: a trailer behind the good strip; odd: the whole file.
    std::string file = (data[0] & 1) ? std::string() : strip;
    file.append((const char*)data + 1, size - 1);
    if (!fuzz_write(fuzz_scratch() + "/f.sdlfnt", (const uint8_t*)file.data(), file.size()))
        return 0;
    Font* font = sfnt_try_load("f.sdlfnt");
    if (!font)
        return 0;
    char text[257];
    for (int i = 0; i < 256; i++)
        text[i] = (char)(i + 1 > 255 ? 32 : i + 1);
    text[256] = 0;
    FUZZ_CHECK(sfnt_text_width(font, text) >= 0);
    for (int align : {SFNT_LEFT | SFNT_TOP, SFNT_RIGHT | SFNT_BOTTOM, SFNT_HCENTER | SFNT_VCENTER}) {
        font->align = align;
        sfnt_write(font, screen, 320, 240, text, 0);
        sfnt_write(font, screen, -5, 478, text, 128);
    }
    sfnt_free(font);
    return 0;
}

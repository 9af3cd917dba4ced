// The asset generator: writes every image, font and sound of the game into a data folder.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "glyphs.h"
#include "icons.h"
#include "marbles.h"
#include "panel.h"
#include "preview.h"
#include "raster.h"
#include "sounds.h"
#include "tileset.h"
#include "title.h"

namespace {

// Fills a data folder with generated pictures, font strips and sounds, or hands over to the
// preview writer when asked. The main function stores the folder in a shared string before
// anything is written, makes the subfolders, then passes each generated result to small helpers
// that prefix that string. A failed write only raises a shared flag and the run goes on, while a
// font that cannot be opened ends it at once. The flag is read at the end to choose the exit
// status.
std::string out_dir;  // the data folder being filled
bool failed = false;  // set by the first file that cannot be written

void put_bmp(const std::string& name, const Image& img)
{
    if (!write_bmp(out_dir + "/" + name, img))
        failed = true;
}

void put_bytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (!write_bytes(out_dir + "/" + name, bytes))
        failed = true;
}

std::string font_path(const char* file) { return std::string(PELLIX_FONT_DIR) + "/" + file; }

// Returns false only when a face fails to open, before any strip is drawn; a failed write goes
// into the shared flag instead, so true does not mean the strips reached the disk.
bool make_fonts()
{
    Face mono_small, mono_big, mono_heavy, sans;
    if (!mono_small.open(font_path("DejaVuSansMono-Bold.ttf"), 10) ||
        !mono_big.open(font_path("DejaVuSansMono-Bold.ttf"), 13) ||
        !mono_heavy.open(font_path("DejaVuSansMono-Bold.ttf"), 13, 0.7f) || !sans.open(font_path("DejaVuSans.ttf"), 10))
        return false;
    const Rgb ink = rgb8(14, 12, 30);
    // With the baseline at 9 in a cell 12 high, about three rows remain below it for descenders;
    // the 16 high cells with baseline 12 leave four.
    put_bmp("gfx/f_small.bmp",
            font_fixed_strip(mono_small, 8, 12, 9, {rgb8(255, 255, 255), rgb8(196, 210, 232), ink}));
    // The menu's highlight: heavier than the yellow it is drawn over, with a glow round it.
    put_bmp("gfx/f_white.bmp", font_fixed_strip(mono_heavy, 10, 16, 12,
                                                {rgb8(255, 255, 255), rgb8(236, 242, 255), ink, false, true,
                                                 rgb8(96, 178, 255)}));
    // The clock turns from the white font to the red one in its last seconds: the same
    // heavy letters, so the warning is never fainter than the calm clock it replaces.
    put_bmp("gfx/f_red.bmp", font_fixed_strip(mono_heavy, 10, 16, 12,
                                              {rgb8(255, 150, 120), rgb8(255, 52, 36), rgb8(34, 6, 8), false,
                                               true, rgb8(200, 24, 16)}));
    put_bmp("gfx/f_yellow.bmp",
            font_fixed_strip(mono_big, 10, 16, 12, {rgb8(255, 240, 130), rgb8(242, 168, 26), rgb8(36, 20, 4)}));
    std::vector<int> widths;
    // The fourth look value turns on the shadow in place of the outline. This call must come
    // before the encoding, which needs the widths it fills in; 32 is the strip's first character
    // code.
    Image tiny = font_prop_strip(sans, 13, 10, {rgb8(240, 242, 250), rgb8(192, 202, 226), ink, true}, widths);
    put_bytes("gfx/tiny.sdlfnt", sdlfnt_encode(tiny, widths, 32));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--preview")
        return preview_write(argv[2], argv[3]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellix_assets <data folder>\n"
                             "       pellix_assets --preview <data folder> <output folder>\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    out_dir = argv[1];
    std::error_code ec;
    for (const char* sub : {"gfx", "sounds"}) {
        // Missing parents are created too, and a folder that already exists is no error, so a
        // second run into the same place works.
        std::filesystem::create_directories(out_dir + "/" + sub, ec);
        if (ec) {
            std::fprintf(stderr, "pellix_assets: cannot make '%s/%s': %s\n", out_dir.c_str(), sub,
                         ec.message().c_str());
            return 1;
        }
    }

    put_bmp("gfx/board.bmp", make_board());
    put_bmp("gfx/lights.bmp", make_lights());
    put_bmp("gfx/marbles.bmp", make_marbles());
    put_bmp("gfx/figure.bmp", make_figure());
    put_bmp("gfx/m_frame.bmp", make_frame());
    put_bmp("gfx/m_sframe.bmp", make_sframe());
    if (!make_fonts())
        return 1;
    put_bmp("gfx/title.bmp", make_title());
    // Opened this late, a missing logo font still leaves the earlier pictures in the folder.
    Face logo_face;
    if (!logo_face.open(font_path("DejaVuSans-Bold.ttf"), 92))
        return 1;
    put_bmp("gfx/logo.bmp", make_logo(logo_face));
    put_bmp("gfx/win_icon.bmp", make_icon());
    if (!icons_write(out_dir))
        failed = true;

    for (const Sound& sound : make_sounds())
        put_bytes(std::string("sounds/") + sound.file, wav_encode(sound.samples));
    for (const SetStyle& style : set_styles())
        if (!tileset_write(out_dir, style))
            failed = true;

    if (failed)
        return 1;
    // The count's type varies between platforms, hence the cast to match the format.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("pellix_assets: data written to '%s' in %lld ms\n", out_dir.c_str(), (long long)ms);
    return 0;
}

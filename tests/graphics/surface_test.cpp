// Surfaces: loading into the screen's format, the black key, the current blit and its alpha.
#include "graphics/surface.h"

#include <string>

#include "core/globals.h"
#include "shell/video.h"
#include "support/screentest.h"

namespace {

using SurfaceTest = ScreenTest;

// Colours that read back unchanged from 16 bits.
const Rgb blue = {0, 0, 255};
const Rgb red = {255, 0, 0};
const Rgb white = {255, 255, 255};

// A four-pixel image: red, pure black, a colour that is black in 16 bits, white.
SDL_Surface* load_keyed_strip(SurfaceTest* t)
{
    save_bmp(t->data.file("strip.bmp"), 4, 1, [](int x, int) {
        const Rgb colours[] = {{255, 0, 0}, {0, 0, 0}, {7, 3, 7}, {255, 255, 255}};
        return colours[x];
    });
    return ssur_load("strip.bmp", 0);
}

// Copies the whole of source to (x, y) of dest through the current blit.
void blit_at(SDL_Surface* source, SDL_Surface* dest, int x, int y, int level = -1)
{
    ssur_dest(dest, x, y, source->w, source->h);
    ssur_source(source, 0, 0);
    if (level < 0)
        ssur_blit();
    else
        ssur_alpha_blit(level);
}

}  // namespace

TEST_F(SurfaceTest, LoadedImageHasScreenFormatAndBlackNeverDraws)
{
    SDL_Surface* s = load_keyed_strip(this);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(s->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(s->format->Gmask, screen->format->Gmask);
    EXPECT_EQ(s->format->Bmask, screen->format->Bmask);
    EXPECT_EQ(s->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK | SDL_SRCALPHA), (Uint32)SDL_SRCCOLORKEY);
    EXPECT_EQ(s->format->colorkey, 0u);

    fill_rgb(screen, blue);
    blit_at(s, screen, 10, 5);
    EXPECT_EQ(rgb_at(screen, 10, 5), red);
    EXPECT_EQ(rgb_at(screen, 11, 5), blue);  // pure black
    EXPECT_EQ(rgb_at(screen, 12, 5), blue);  // (7, 3, 7) is black in 16 bits
    EXPECT_EQ(rgb_at(screen, 13, 5), white);
    EXPECT_EQ(rgb_at(screen, 14, 5), blue);
    SDL_FreeSurface(s);
}

TEST_F(SurfaceTest, UnloadableFileIsOptionalOrFatal)
{
    write_file(data.file("junk.bmp"), "BM not really an image");
    // A header the layer still loads, as 8 bits without a palette, which no blit survives.
    SDL_Surface* pal = SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, 8, 0, 0, 0, 0);
    ASSERT_EQ(SDL_SaveBMP(pal, data.file("odd.bmp").c_str()), 0);
    SDL_FreeSurface(pal);
    std::string odd = read_file(data.file("odd.bmp"));
    odd.replace(14, 4, bytes_of({0xFF, 0, 0xFF, 0}));
    odd.replace(28, 2, bytes_of({0x08, 0x90}));
    write_file(data.file("odd.bmp"), odd);
    std::string too_long(300, 'x');
    for (std::string file : {std::string("gfx/none.bmp"), std::string("junk.bmp"),
                             std::string("odd.bmp"), too_long}) {
        SDL_Surface* s = reinterpret_cast<SDL_Surface*>(1);
        Captured c = capture([&] { s = ssur_load(file.c_str(), SSUR_OPTIONAL); });
        EXPECT_EQ(s, nullptr) << file;
        EXPECT_EQ(c.err, "ERR: ssur_load: file '" + data.path() + "/" + file +
                             "' not found or not enough memory\n");
        EXPECT_EQ(c.out, "");
    }
    EXPECT_EXIT(ssur_load("gfx/none.bmp", 0), testing::ExitedWithCode(1),
                "^ERR: ssur_load: file '.*/gfx/none.bmp' not found or not enough memory\n$");
}

TEST_F(SurfaceTest, CreatedSurfaceIsBlackAndSeeThrough)
{
    SDL_Surface* s = ssur_create(8, 4, 0);
    EXPECT_EQ(s->format->BitsPerPixel, 16);
    EXPECT_EQ(pixel_at(s, 7, 3), 0u);
    fill_rgb(screen, white);
    blit_at(s, screen, 0, 0);
    EXPECT_EQ(rgb_at(screen, 3, 2), white);

    // Fills go to the destination rectangle only.
    ssur_dest(s, 2, 1, 3, 2);
    ssur_fill(SDL_MapRGB(s->format, 255, 0, 0));
    blit_at(s, screen, 0, 0);
    EXPECT_EQ(rgb_at(screen, 2, 1), red);
    EXPECT_EQ(rgb_at(screen, 4, 2), red);
    EXPECT_EQ(rgb_at(screen, 5, 2), white);
    EXPECT_EQ(rgb_at(screen, 2, 3), white);
    SDL_FreeSurface(s);
}

TEST_F(SurfaceTest, SourceTakesTheDestinationSize)
{
    SDL_Surface* s = ssur_create(8, 8, 0);
    fill_rgb(s, red);
    fill_rgb(screen, blue);
    ssur_dest(screen, 20, 20, 2, 3);
    ssur_source(s, 4, 4);
    ssur_blit();
    EXPECT_EQ(rgb_at(screen, 21, 22), red);
    EXPECT_EQ(rgb_at(screen, 22, 22), blue);
    EXPECT_EQ(rgb_at(screen, 21, 23), blue);
    // Without a new destination, the next source copies the same size again.
    ssur_source(s, 0, 0);
    ssur_blit();
    EXPECT_EQ(rgb_at(screen, 20, 20), red);
    SDL_FreeSurface(s);
}

TEST_F(SurfaceTest, AlphaBlitUsesTransparencyLevelsAndLeavesSourceOpaque)
{
    SDL_Surface* s = ssur_create(4, 4, 0);
    fill_rgb(s, white);
    struct Case {
        int level;
        int lo, hi;  // red of the result over black
    };
    const Case cases[] = {{0, 255, 255}, {128, 115, 140}, {255, 0, 0}, {256, 255, 255}};
    for (const Case& c : cases) {
        fill_rgb(screen, {0, 0, 0});
        blit_at(s, screen, 0, 0, c.level);
        int r = rgb_at(screen, 1, 1).r;
        EXPECT_GE(r, c.lo) << "level " << c.level;
        EXPECT_LE(r, c.hi) << "level " << c.level;
        EXPECT_EQ(s->flags & SDL_SRCALPHA, 0u);
        fill_rgb(screen, {0, 0, 0});
        blit_at(s, screen, 0, 0);
        EXPECT_EQ(rgb_at(screen, 1, 1), white) << "opaque again after level " << c.level;
    }
    SDL_FreeSurface(s);
}

// Bitmap fonts: the .sdlfnt trailer, fixed-width strips, alignment, missing characters, alpha.
#include "graphics/font.h"

#include <string>
#include <vector>

#include "core/globals.h"
#include "shell/video.h"
#include "support/screentest.h"

namespace {

using FontTest = ScreenTest;

const Rgb black = {0, 0, 0};

// Strip colours that tell the column they came from (never black in 16 bits).
Rgb column_colour(int x)
{
    // Red carries x / 32 and green the low five bits, with bit 32 set so that green is at least
    // 128. Column 330 gives red 10 << 3 = 80 and green (10 | 32) << 2 = 168. Five bits of red are
    // enough for columns below 1024.
    return Rgb{(x >> 5) << 3, ((x & 31) | 32) << 2, 0};
}

int column_of(Rgb c)
{
    // Reverses column_colour: the mask drops the added bit 32, so {80, 168, 0} gives 10 * 32 + 10
    // = 330. The shifts discard the low bits that a 16-bit screen can't keep.
    return ((c.r >> 3) << 5) | ((c.g >> 2) & 31);
}

// A fixed-width strip of 96 glyphs, every pixel coloured by its column.
Font* column_font(FontTest* t, int width, int height)
{
    // The strip has no trailer, so the glyph width is passed to the loader. The caller frees the
    // font.
    save_bmp(t->data.file("strip.bmp"), 96 * width, height,
             [](int x, int) { return column_colour(x); });
    return sfnt_load_fixed("strip.bmp", width);
}

// A font file: a BMP of the glyphs in the given colours, padding, then the trailer.
std::string font_file_bytes(FontTest* t, const std::vector<int>& widths,
                            const std::vector<Rgb>& colours, int height, std::string trailer)
{
    int total = 0;
    // Maps each image column to the glyph it belongs to: widths {4, 5, 6} give four 0s, five 1s
    // and six 2s, 15 columns in all.
    std::vector<int> owner;
    for (size_t i = 0; i < widths.size(); i++)
        for (int k = 0; k < widths[i]; k++)
            owner.push_back((int)i);
    total = (int)owner.size();
    std::string bmp = t->data.file("glyphs.bmp");
    save_bmp(bmp, total, height, [&](int x, int) { return colours[owner[x]]; });
    // The length 3 is needed because a plain literal would end at its first zero byte. The trailer
    // is passed in apart from the widths, so a test can make the two disagree.
    return read_file(bmp) + std::string("\0\0\0", 3) + trailer;
}

// Box of the pixels that are not black; w == 0 when there is none.
SDL_Rect drawn_box(SDL_Surface* s)
{
    // The box starts inside out, so the first coloured pixel sets all four edges, and x1 stays -1
    // if there is none.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if (pixel_at(s, x, y) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return SDL_Rect{0, 0, 0, 0};
    // Both edges are inclusive, hence the + 1: columns 46 to 54 make a width of 9.
    return SDL_Rect{(Sint16)x0, (Sint16)y0, (Uint16)(x1 - x0 + 1), (Uint16)(y1 - y0 + 1)};
}

}  // namespace

TEST_F(FontTest, FixedFontTakesGlyphsFromTheirColumns)
{
    Font* font = column_font(this, 10, 4);
    EXPECT_EQ(font->align, SFNT_LEFT + SFNT_TOP);
    EXPECT_EQ(font->height, 4);
    EXPECT_EQ(font->first, 32);
    EXPECT_EQ(font->count, 96);
    EXPECT_EQ(font->present[31] + font->present[128] + font->present[255], 0);
    EXPECT_EQ(font->present[32] + font->present[127], 2);
    fill_rgb(screen, black);
    EXPECT_EQ(sfnt_write(font, screen, 0, 0, "AB", 0), 0);
    // 'A' is code 65, glyph 65 - 32 = 33, so its columns start at 33 * 10 = 330 and those of 'B'
    // at 340. Columns 0 to 19 therefore read as 330 to 349 without a break.
    for (int x = 0; x < 20; x++)
        EXPECT_EQ(column_of(rgb_at(screen, x, 2)), 330 + x) << "column " << x;
    EXPECT_EQ(pixel_at(screen, 20, 2), 0u);
    EXPECT_EQ(sfnt_text_width(font, "AB"), 20);
    sfnt_free(font);
}

TEST_F(FontTest, AlignmentPlacesTheTextBox)
{
    Font* font = column_font(this, 3, 5);  // "ABC" is 9 x 5: odd both ways
    struct Case {
        int align, x, y;
    };
    // Expected corners for a 9 x 5 box anchored at (50, 30). Centring subtracts the halves rounded
    // down, 50 - 4 = 46 and 30 - 2 = 28; right and bottom subtract the full size, 50 - 9 = 41 and
    // 30 - 5 = 25.
    const Case cases[] = {
        {18, 50, 30}, {20, 46, 30}, {24, 41, 30}, {36, 46, 28}, {66, 50, 25},
        {68, 46, 25}, {72, 41, 25},
        {SFNT_HCENTER | SFNT_RIGHT | SFNT_VCENTER | SFNT_BOTTOM, 46, 28},  // centring wins
    };
    for (const Case& c : cases) {
        // The screen is cleared for each case because drawn_box measures everything on it,
        // including text left by the case before.
        fill_rgb(screen, black);
        font->align = c.align;
        sfnt_write(font, screen, 50, 30, "ABC", 0);
        SDL_Rect box = drawn_box(screen);
        EXPECT_EQ(box.x, c.x) << "align " << c.align;
        EXPECT_EQ(box.y, c.y) << "align " << c.align;
        EXPECT_EQ(box.w, 9) << "align " << c.align;
        EXPECT_EQ(box.h, 5) << "align " << c.align;
    }
    // "Time:" right-aligned at 100 ends at column 99.
    font->align = SFNT_RIGHT + SFNT_TOP;
    fill_rgb(screen, black);
    sfnt_write(font, screen, 100, 0, "Time:", 0);
    SDL_Rect box = drawn_box(screen);
    EXPECT_EQ(box.x + box.w - 1, 99);
    EXPECT_EQ(box.w, 15);
    // An empty text draws nothing and keeps the position.
    fill_rgb(screen, black);
    EXPECT_EQ(sfnt_write(font, screen, 100, 0, "", 0), 0);
    EXPECT_EQ(drawn_box(screen).w, 0);
    EXPECT_EQ(sfnt_text_width(font, ""), 0);
    sfnt_free(font);
}

TEST_F(FontTest, TextOffTheEdgesIsClippedNotMoved)
{
    Font* font = column_font(this, 10, 4);
    fill_rgb(screen, black);
    sfnt_write(font, screen, -5, -2, "AB", 0);
    // With the text starting at -5, screen column 0 shows text column 5, which is 330 + 5. Column
    // 14 shows the last one, 349. The four rows start at -2, so only rows 0 and 1 are visible.
    EXPECT_EQ(column_of(rgb_at(screen, 0, 0)), 335);
    EXPECT_EQ(column_of(rgb_at(screen, 14, 1)), 349);
    EXPECT_EQ(pixel_at(screen, 15, 1), 0u);
    EXPECT_EQ(pixel_at(screen, 0, 2), 0u);
    // Far outside: nothing drawn, no position wraps round onto the screen.
    for (int x : {-40000, -70000, 70000, 40000}) {
        fill_rgb(screen, black);
        // SDL_Rect holds signed 16-bit positions, so none of these values fits: 70000 would turn
        // into 4464 if it were simply cut off. The second call tries the same value vertically.
        sfnt_write(font, screen, x, 10, "ABABABABABABABABABABABABABABABAB", 0);
        sfnt_write(font, screen, 10, x, "AB", 0);
        EXPECT_EQ(drawn_box(screen).w, 0) << x;
    }
    sfnt_free(font);
}

TEST_F(FontTest, FontFileTrailerGivesTablesAndMissingCharactersBecomeSpaces)
{
    const Rgb red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255};
    write_file(data.file("three.sdlfnt"),
               font_file_bytes(this, {4, 5, 6}, {red, green, blue}, 3, bytes_of({4, 5, 6, 3, 32})));
    Font* font = sfnt_load("three.sdlfnt");
    EXPECT_EQ(font->first, 32);
    EXPECT_EQ(font->count, 3);
    EXPECT_EQ(font->height, 3);
    EXPECT_EQ(font->surface->w, 15);
    // Each offset is the sum of the widths before it: 0, 4 and 4 + 5 = 9.
    EXPECT_EQ(font->offsets[0], 0);
    EXPECT_EQ(font->offsets[1], 4);
    EXPECT_EQ(font->offsets[2], 9);
    // The total over all codes, together with the sum for 32 to 34 below, shows that no other code
    // is marked present.
    int present = 0;
    for (int c = 0; c < 256; c++)
        present += font->present[c];
    EXPECT_EQ(present, 3);
    EXPECT_EQ(font->present[32] + font->present[33] + font->present[34], 3);

    // '#', a newline, a tab and a code above 127 are all drawn as the 4-pixel space.
    struct Case {
        std::string text;
        std::vector<Rgb> columns;
    };
    // The expected run of columns for each glyph: the space is red, '!' is green and '"' is blue.
    std::vector<Rgb> sp(4, red), bang(5, green), quote(6, blue);
    auto join = [](std::vector<std::vector<Rgb>> parts) {
        std::vector<Rgb> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The columns list what should appear from left to right. The second text, for example, gives
    // 5 green, 4 red and 6 blue, 15 columns.
    const Case cases[] = {
        {"#", sp},
        {"!\n\"", join({bang, sp, quote})},
        {"\t\xe9!", join({sp, sp, bang})},
        {"\x7f\x80\xff", join({sp, sp, sp})},
    };
    for (const Case& c : cases) {
        fill_rgb(screen, black);
        // Drawing from a copy lets the next check show that replacing missing characters doesn't
        // alter the caller's text.
        std::string text = c.text;
        sfnt_write(font, screen, 0, 0, text.c_str(), 0);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(sfnt_text_width(font, c.text.c_str()), (int)c.columns.size());
        for (size_t x = 0; x < c.columns.size(); x++)
            EXPECT_EQ(rgb_at(screen, (int)x, 1), c.columns[x]) << "column " << x;
        EXPECT_EQ(pixel_at(screen, (int)c.columns.size(), 1), 0u);
    }
    sfnt_free(font);
}

TEST_F(FontTest, BadFontFilesAreRefused)
{
    const Rgb grey = {128, 128, 128};
    std::vector<Rgb> colours(4, grey);
    struct Case {
        const char* what;
        std::string trailer;
    };
    // The image is 4 + 4 + 4 = 12 columns wide, so widths of 4, 4 and 5 ask for one too many. In
    // the last case 127 widths are claimed but none were appended, so they would have to come out
    // of the image's bytes.
    const Case cases[] = {
        {"count 0", bytes_of({0, 32})},
        {"count above 127", bytes_of({4, 4, 4, 0x80, 32})},
        {"first above 127", bytes_of({4, 4, 4, 3, 0x80})},
        {"widths beyond the image", bytes_of({4, 4, 5, 3, 32})},
        {"width above 127", bytes_of({4, 0xC8, 4, 3, 32})},
        {"no space glyph", bytes_of({4, 4, 4, 3, 33})},
        {"widths reaching into the image", bytes_of({127, 32})},
    };
    for (const Case& c : cases) {
        write_file(data.file("bad.sdlfnt"), font_file_bytes(this, {4, 4, 4}, colours, 2, c.trailer));
        // EXPECT_EXIT runs the load in a child process, so the loop goes on after each fatal exit.
        EXPECT_EXIT(sfnt_load("bad.sdlfnt"), testing::ExitedWithCode(1),
                    "^ERR: sfnt_load: bad font file '.*/bad.sdlfnt'\n$")
            << c.what;
    }
    // A trailer that claims more widths than the whole file holds.
    save_bmp(data.file("dot.bmp"), 1, 1, [](int, int) { return Rgb{128, 128, 128}; });
    write_file(data.file("short.sdlfnt"), read_file(data.file("dot.bmp")) + bytes_of({127, 32}));
    EXPECT_EXIT(sfnt_load("short.sdlfnt"), testing::ExitedWithCode(1),
                "^ERR: sfnt_load: bad font file '.*/short.sdlfnt'\n$");
    // A fixed strip narrower than its 96 glyphs is refused the same way.
    save_bmp(data.file("narrow.bmp"), 95 * 8, 8, [](int, int) { return Rgb{128, 128, 128}; });
    // The image has 95 * 8 = 760 columns where 96 glyphs need 768.
    EXPECT_EXIT(sfnt_load_fixed("narrow.bmp", 8), testing::ExitedWithCode(1),
                "^ERR: sfnt_load: bad font file '.*/narrow.bmp'\n$");
    // A missing file already fails while the image is loaded, so the message names ssur_load.
    EXPECT_EXIT(sfnt_load("none.sdlfnt"), testing::ExitedWithCode(1),
                "^ERR: ssur_load: file '.*/none.sdlfnt' not found or not enough memory\n$");
}

TEST_F(FontTest, AlphaGivesHalfTransparentThenOpaqueText)
{
    Font* font = column_font(this, 10, 4);
    Rgb full = on_screen(column_colour(330));
    struct Case {
        int alpha;
        int lo, hi;  // green of the result over black
    };
    // Level 128 should leave about half the green, and the bounds allow 40 to 60 percent: a full
    // value of 168 gives 67 to 100. Level 0 is repeated after 128 and after 255 to show that
    // neither level carries over to the next text.
    const Case cases[] = {{128, full.g * 2 / 5, full.g * 3 / 5}, {0, full.g, full.g},
                          {255, 0, 0}, {0, full.g, full.g}};
    for (const Case& c : cases) {
        fill_rgb(screen, black);
        sfnt_write(font, screen, 0, 0, "A", c.alpha);
        int g = rgb_at(screen, 0, 0).g;
        EXPECT_GE(g, c.lo) << "alpha " << c.alpha;
        EXPECT_LE(g, c.hi) << "alpha " << c.alpha;
    }
    sfnt_free(font);
}

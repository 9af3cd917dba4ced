// A look at the toolkit: text in every alignment and at three transparency levels, drawn
// with a proportional font file made here, faded out and in, saved as build/demo/text_demo.bmp.
#include <string.h>

#include <string>
#include <vector>

#include "graphics/fade.h"

#include "core/globals.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "shell/video.h"
#include "support/screentest.h"

namespace {

// A 5 x 7 capital font ('#' ink); each glyph is followed by one blank column.
struct Glyph {
    char c;
    const char* rows[7];
};

// The strings of one glyph share a length, because the width is measured on the first row alone.
// Widths differ between glyphs: ':' has 1 column, '1' has 3, 'A' has 5.
const Glyph glyphs[] = {
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {':', {".", "#", "#", ".", "#", "#", "."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

const int scale = 2;               // each design pixel is 2 x 2
const int font_h = 9 * scale;      // a blank row above and below the 7 rows
const char first_code = ' ';
const char last_code = 'Z';

// Returns null for codes between ' ' and 'Z' that have no design, such as '!'. write_demo_font
// turns that null into a width of 0.
const Glyph* glyph_for(char c)
{
    for (const Glyph& g : glyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// Writes the font file: the strip of codes ' '..'Z' (undefined ones 0 wide) and the trailer.
void write_demo_font(ScreenTest* t)
{
    std::vector<int> widths;
    // Walks the codes in order, so entry i of widths belongs to code first_code + i. From 32 to 90
    // that makes 59 entries.
    for (char c = first_code; c <= last_code; c++) {
        const Glyph* g = glyph_for(c);
        // The blank column is counted in the width, which keeps neighbouring letters apart: 'L'
        // takes (5 + 1) * 2 = 12 pixels, '1' takes 8 and ':' takes 4.
        widths.push_back(g ? ((int)strlen(g->rows[0]) + 1) * scale : 0);
    }
    int total = 0;
    for (int w : widths)
        total += w;
    std::string bmp = t->data.file("demo.bmp");
    save_bmp(bmp, total, font_h, [&](int x, int y) {
        int left = 0;
        for (int i = 0; i < (int)widths.size(); i++) {
            // At this point x is at least left, so an entry of width 0 can't match. That is why g
            // below needs no null check.
            if (x < left + widths[i]) {
                const Glyph* g = glyph_for((char)(first_code + i));
                // Dividing by scale turns pixels into design pixels. Rows y = 0 and 1 give row -1,
                // y = 2 and 3 give row 0, and y = 16 and 17 give row 7, so the top and bottom rows
                // stay blank.
                int col = (x - left) / scale, row = y / scale - 1;
                // The row test must come first, since rows[row] is only valid for 0 to 6. The
                // length test rejects the blank column: in a 5-column glyph, x - left of 10 or 11
                // gives col 5.
                bool ink = row >= 0 && row < 7 && col < (int)strlen(g->rows[row]) &&
                           g->rows[row][col] == '#';
                // Warm ink, lighter at the top.
                return ink ? Rgb{255, 230 - row * 12, 90 - row * 8} : Rgb{0, 0, 0};
            }
            left += widths[i];
        }
        return Rgb{0, 0, 0};
    });
    // The font file is the finished BMP with the trailer appended: one byte for each width, then
    // the count, then the first code. Here that is 59 widths followed by 59 and 32.
    std::string bytes = read_file(bmp);
    for (int w : widths)
        bytes += (char)w;
    bytes += (char)widths.size();
    bytes += first_code;
    write_file(t->data.file("demo.sdlfnt"), bytes);
}

// The x and y give the anchor point; align says which edge or middle of the text box lies on it.
struct Label {
    int x, y, align;
    const char* text;
};

// The number in each text is the value of its flag pair, for example 20 for SFNT_HCENTER |
// SFNT_TOP, so the saved picture can be checked by eye.
const Label labels[] = {
    {320, 30, SFNT_HCENTER | SFNT_TOP, "CENTRE TOP 20"},
    {20, 100, SFNT_LEFT | SFNT_TOP, "LEFT TOP 18"},
    {620, 100, SFNT_RIGHT | SFNT_TOP, "RIGHT TOP 24"},
    {320, 200, SFNT_HCENTER | SFNT_VCENTER, "CENTRE 36"},
    {20, 300, SFNT_LEFT | SFNT_BOTTOM, "LEFT BOTTOM 66"},
    {320, 300, SFNT_HCENTER | SFNT_BOTTOM, "CENTRE BOTTOM 68"},
    {620, 300, SFNT_RIGHT | SFNT_BOTTOM, "RIGHT BOTTOM 72"},
};

class DemoTest : public ScreenTest {
protected:
    DemoTest() : ScreenTest(640, 480) {}

    // Depends only on the font and constants, so a second call rebuilds the same picture after a
    // fade has blackened the screen. It leaves font->align at the value of the last row.
    void draw(Font* font)
    {
        // A checker backdrop shows that the glyphs' black is see-through.
        for (int y = 0; y < 480; y += 40)
            for (int x = 0; x < 640; x += 40) {
                // Sets the rectangle that the following ssur_fill paints, so the two calls have to
                // stay paired.
                ssur_dest(screen, x, y, 40, 40);
                ssur_fill(((x + y) / 40) % 2 ? SDL_MapRGB(screen->format, 20, 30, 70)
                                             : SDL_MapRGB(screen->format, 30, 50, 100));
            }
        for (const Label& l : labels) {
            // The alignment is a field of the font and not an argument of sfnt_write, so it must
            // be set before each label.
            font->align = l.align;
            sfnt_write(font, screen, l.x, l.y, l.text, 0);
        }
        font->align = SFNT_HCENTER | SFNT_TOP;
        const char* alphas[] = {"ALPHA 0", "ALPHA 128", "ALPHA 200"};
        const int levels[] = {0, 128, 200};
        // The three texts are centred at x = 110, 320 and 530, one for each transparency level.
        for (int i = 0; i < 3; i++)
            sfnt_write(font, screen, 110 + i * 210, 380, alphas[i], levels[i]);
        // The anchor of every label: a green cross.
        Uint32 green = SDL_MapRGB(screen->format, 0, 255, 0);
        // Drawn after the texts so that the crosses lie on top. Each arm covers 4 pixels either
        // side of the anchor: for x = 320, columns 316 to 324.
        for (const Label& l : labels) {
            ssur_dest(screen, l.x - 4, l.y, 9, 1);
            ssur_fill(green);
            ssur_dest(screen, l.x, l.y - 4, 1, 9);
            ssur_fill(green);
        }
    }
};

}  // namespace

TEST_F(DemoTest, TextInEveryAlignmentThroughAFade)
{
    write_demo_font(this);
    Font* font = sfnt_load("demo.sdlfnt");
    ASSERT_EQ(font->height, font_h);
    // Each of the four letters has 5 columns plus the blank one, so the text is 24 design pixels
    // or 48 screen pixels wide.
    EXPECT_EQ(sfnt_text_width(font, "LEFT"), (6 + 6 + 6 + 6) * scale);

    draw(font);
    sdl_fade_out();
    // This is the middle of the green cross at the anchor of "CENTRE 36", so it was not black
    // before the fade.
    EXPECT_EQ(pixel_at(screen, 320, 200), 0u);
    // The fade left the screen black, so the picture is drawn again for the fade in to end on.
    draw(font);
    // Row 200 crosses the backdrop, the centred text and its cross. It is recorded before the
    // fade, because afterwards there would be nothing to compare with.
    std::vector<Uint32> picture;
    for (int x = 0; x < 640; x++)
        picture.push_back(pixel_at(screen, x, 200));
    sdl_fade_in();
    for (int x = 0; x < 640; x++)
        ASSERT_EQ(pixel_at(screen, x, 200), picture[x]) << x;

    std::string folder = std::string(PELLIX_BUILD_DIR) + "/demo";
    // SDL_SaveBMP does not create folders, so this one has to exist first.
    make_dirs(folder);
    EXPECT_EQ(SDL_SaveBMP(screen, (folder + "/text_demo.bmp").c_str()), 0);
    sfnt_free(font);
}

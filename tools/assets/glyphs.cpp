// Text for the asset generator: FreeType rendering, outlines and font strips.
#include "glyphs.h"

#include <algorithm>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

// Renders characters with FreeType into coverage masks from 0 to 1 and colours them into font
// strips holding codes 32 to 127 side by side. Face::open() must succeed before a glyph or metric
// is asked for. Both strip functions get their masks from strip_glyph(), place them on the
// baseline in a buffer of one cell, and pass that to style_cell() for outline, halo or shadow.
// sdlfnt_encode() then joins a strip with its width table. text_mask() is the separate path for
// unstyled text on a larger canvas.
struct Face::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FT_Pos embolden = 0;  // stroke widening in 1/64 pixel
};

Face::Face() : impl_(new Impl) {}

Face::~Face()
{
    // The face belongs to the library, so it goes first. The checks cover an open() that failed
    // halfway or was never called.
    if (impl_->face)
        FT_Done_Face(impl_->face);
    if (impl_->lib)
        FT_Done_FreeType(impl_->lib);
}

bool Face::open(const std::string& path, int pixel_size, float embolden)
{
    // FreeType measures in 1/64 pixel: 0.5 becomes 32.
    impl_->embolden = FT_Pos(embolden * 64);
    if (FT_Init_FreeType(&impl_->lib) != 0) {
        std::fprintf(stderr, "freetype: cannot start\n");
        return false;
    }
    if (FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face) != 0) {
        std::fprintf(stderr, "freetype: cannot open font '%s'\n", path.c_str());
        return false;
    }
    // Width 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixel_size)) != 0) {
        std::fprintf(stderr, "freetype: font '%s' has no size %i\n", path.c_str(), pixel_size);
        return false;
    }
    return true;
}

int Face::ascender() const { return int(impl_->face->size->metrics.ascender >> 6); }

GlyphMask Face::glyph(int code) const
{
    GlyphMask m;
    FT_Face f = impl_->face;
    FT_UInt index = FT_Get_Char_Index(f, FT_ULong(code));
    // Index 0 means that the font lacks the character; strip_glyph() draws a box for codes without
    // ink.
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        return m;
    // Only outlines can be widened, and only before rendering. The vertical strength is half the
    // horizontal one.
    if (impl_->embolden && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&f->glyph->outline, impl_->embolden, impl_->embolden / 2);
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return m;
    const FT_Bitmap& bm = f->glyph->bitmap;
    m.w = int(bm.width);
    m.h = int(bm.rows);
    m.left = f->glyph->bitmap_left;
    m.top = f->glyph->bitmap_top;
    // Adding 32 rounds to the nearest pixel: 620/64 is 9.7 and gives 10, while 600/64 is 9.4 and
    // gives 9.
    m.advance = int((f->glyph->advance.x + 32) >> 6);
    m.cov.resize(size_t(m.w) * m.h);
    // FreeType's rows lie pitch bytes apart, while cov is packed to the width.
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++)
            m.cov[size_t(y) * m.w + x] = bm.buffer[y * bm.pitch + x] / 255.0f;
    return m;
}

int Face::text_width(const std::string& text) const
{
    int w = 0;
    // Each byte is one character code; unsigned keeps codes above 127 from turning negative. The
    // sum matches how far text_mask() moves its pen.
    for (unsigned char c : text)
        w += glyph(c).advance;
    return w;
}

void text_mask(const Face& face, const std::string& text, std::vector<float>& canvas, int cw, int ch,
               int x, int baseline)
{
    for (unsigned char c : text) {
        GlyphMask g = face.glyph(c);
        for (int y = 0; y < g.h; y++)
            for (int gx = 0; gx < g.w; gx++) {
                // top counts upwards from the baseline while rows count downwards: baseline 20 and
                // top 12 put the first row at 8.
                int px = x + g.left + gx, py = baseline - g.top + y;
                if (px < 0 || py < 0 || px >= cw || py >= ch)
                    continue;
                float& d = canvas[size_t(py) * cw + px];
                // The maximum lets neighbouring glyphs overlap without erasing each other or
                // passing full coverage.
                d = std::max(d, g.at(gx, y));
            }
        x += g.advance;
    }
}

// Colours one glyph cell: the outline is the letter's coverage grown by one pixel (by two
// with a halo, which takes the inner ring), the letters are laid over it with their own
// soft edge, and faint pixels become see-through.
static void style_cell(Image& strip, int ox, int cw, int ch, const std::vector<float>& cov, int cap_y,
                       int baseline, const FontLook& look)
{
    // Pixels outside the cell count as empty, so neighbouring characters in the strip do not
    // affect each other.
    auto c_at = [&](int x, int y) { return (x < 0 || y < 0 || x >= cw || y >= ch) ? 0.0f : cov[size_t(y) * cw + x]; };
    // The coverage grown by one pixel, corners weaker so that the ring stays round.
    auto grow = [&](auto at, int x, int y) {
        // A lone pixel of coverage 1 gives 1 to its four side neighbours and 0.55 to the diagonal
        // ones.
        float g = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                g = std::max(g, at(x + dx, y + dy) * ((dx && dy) ? 0.55f : 1.0f));
        return g;
    };
    // Stays all zero without glow, so h_at() then adds nothing to the final cover.
    std::vector<float> halo(size_t(cw) * ch, 0);
    if (look.glow)
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < cw; x++)
                halo[size_t(y) * cw + x] = std::min(1.0f, grow(c_at, x, y) * 1.6f);
    auto h_at = [&](int x, int y) { return (x < 0 || y < 0 || x >= cw || y >= ch) ? 0.0f : halo[size_t(y) * cw + x]; };
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            float grown = 0;
            // Looking up and left makes the shadow fall down and to the right, weaker along the
            // sides than on the diagonal. It replaces the ring on all sides.
            if (look.shadow)
                grown = std::max(c_at(x - 1, y - 1), std::max(c_at(x, y - 1), c_at(x - 1, y)) * 0.6f);
            else
                grown = look.glow ? grow(h_at, x, y) : grow(c_at, x, y);
            // The gradient runs from the cap line to the baseline: with those at 4 and 14, row 9
            // gives 0.5. The lower bound of 1 prevents a division by zero.
            float t = clamp01(float(y - cap_y) / float(std::max(1, baseline - cap_y)));
            Rgb fill = mix(look.top, look.bottom, t);
            float a = c_at(x, y);
            float out_a = std::min(1.0f, grown * 1.6f);
            // The halo lies between the outline and the letters: outline, then halo, then fill.
            Rgb under = look.glow ? mix(look.outline, look.halo, h_at(x, y)) : look.outline;
            Rgb c = mix(under, fill, a);
            // Pixels end up either opaque or see-through; soft edges exist only in the colour mix.
            // An outline pixel grown from coverage 0.2 reaches 0.32 and is dropped, while one from
            // 0.25 reaches 0.4 and stays.
            float cover = std::max(out_a, std::max(a, h_at(x, y)));
            if (cover < 0.35f)
                strip.at(ox + x, y) = Px{{0, 0, 0}, 0};
            else
                strip.at(ox + x, y) = Px{c, 1};
        }
}

// A hollow frame one pixel thick; top equal to h stands it on the baseline.
static GlyphMask box_glyph(int w, int h)
{
    GlyphMask m;
    m.w = w;
    m.h = h;
    m.top = h;
    m.advance = w + 1;
    m.cov.assign(size_t(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                m.cov[size_t(y) * w + x] = 1;
    return m;
}

static GlyphMask strip_glyph(const Face& face, int code)
{
    GlyphMask g = face.glyph(code);
    // Code 127 gets the box even if the font has a glyph for it, and a space may be empty. With an
    // H 14 pixels high the box is 7 x 14.
    if (code == 127 || (code != 32 && g.w == 0)) {
        int h = std::max(4, face.glyph('H').top);
        return box_glyph(std::max(3, h / 2), h);
    }
    return g;
}

Image font_fixed_strip(const Face& face, int cell_w, int cell_h, int baseline, const FontLook& look)
{
    Image strip(cell_w * 96, cell_h);
    int cap_y = baseline - face.glyph('H').top;
    for (int i = 0; i < 96; i++) {
        int code = 32 + i;
        GlyphMask g = strip_glyph(face, code);
        std::vector<float> cov(size_t(cell_w) * cell_h, 0);
        // Centre the ink in the cell, keeping one pixel free on each side for the outline.
        int x0 = (cell_w - g.w) / 2;
        x0 = std::max(1, std::min(x0, cell_w - 1 - g.w));
        // Too wide for the cell: the excess is cut evenly on both sides. A glyph of 18 in a cell
        // of 16 starts at -1, and the test below drops two columns at each end.
        if (g.w > cell_w - 2)
            x0 = 1 - (g.w - (cell_w - 2)) / 2;
        for (int y = 0; y < g.h; y++)
            for (int x = 0; x < g.w; x++) {
                int px = x0 + x, py = baseline - g.top + y;
                // The free border leaves room for the one-pixel outline that style_cell() adds.
                if (px >= 1 && py >= 1 && px < cell_w - 1 && py < cell_h - 1)
                    cov[size_t(py) * cell_w + px] = g.at(x, y);
            }
        style_cell(strip, i * cell_w, cell_w, cell_h, cov, cap_y, baseline, look);
    }
    return strip;
}

Image font_prop_strip(const Face& face, int cell_h, int baseline, const FontLook& look, std::vector<int>& widths)
{
    // The masks are kept for a second pass, because the strip's total width must be known before
    // the image is made.
    std::vector<GlyphMask> glyphs;
    widths.clear();
    int total = 0;
    for (int code = 32; code < 128; code++) {
        GlyphMask g = strip_glyph(face, code);
        // One pixel of outline on each side; the pen advance already spaces the letters.
        int w = std::max(g.advance, g.left + g.w + 1) + 1;
        // Ink left of the pen needs extra room: left -1, width 8 and advance 7 give 9, then 10.
        if (g.left < 0)
            w -= g.left;
        // The cap keeps the width within the single byte that sdlfnt_encode() writes; ink beyond
        // it is cut off below.
        w = std::min(w, 127);
        widths.push_back(w);
        total += w;
        glyphs.push_back(g);
    }
    Image strip(total, cell_h);
    int cap_y = baseline - face.glyph('H').top;
    int ox = 0;
    for (size_t i = 0; i < glyphs.size(); i++) {
        const GlyphMask& g = glyphs[i];
        int cw = widths[i];
        std::vector<float> cov(size_t(cw) * cell_h, 0);
        // Shifts the pen so that ink with a negative left still starts at column 1: left -2 puts
        // the pen at 3.
        int pen = 1 + (g.left < 0 ? -g.left : 0);
        for (int y = 0; y < g.h; y++)
            for (int x = 0; x < g.w; x++) {
                int px = pen + g.left + x, py = baseline - g.top + y;
                if (px >= 0 && py >= 1 && px < cw && py < cell_h - 1)
                    cov[size_t(py) * cw + px] = g.at(x, y);
            }
        style_cell(strip, ox, cw, cell_h, cov, cap_y, baseline, look);
        ox += cw;
    }
    return strip;
}

std::vector<uint8_t> sdlfnt_encode(const Image& strip, const std::vector<int>& widths, int first)
{
    std::vector<uint8_t> bytes = bmp_encode(strip);
    // The trailer order is the widths, their count, then the first code. Each takes one byte, so
    // 96 widths add 98 bytes after the image.
    for (int w : widths)
        bytes.push_back(uint8_t(w));
    bytes.push_back(uint8_t(widths.size()));
    bytes.push_back(uint8_t(first));
    return bytes;
}

// Text for the asset generator: glyph masks from FreeType and the game's font strips.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "raster.h"

// Grey coverage of one rendered glyph, placed relative to the pen on the baseline.
struct GlyphMask {
    int w = 0, h = 0;
    int left = 0, top = 0;  // bitmap corner: pen x + left, baseline y - top
    int advance = 0;        // pen advance in whole pixels
    std::vector<float> cov;
    float at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : cov[size_t(y) * w + x]; }
};

// One TrueType face at one pixel size.
class Face {
public:
    Face();
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    // embolden widens every stroke by that many pixels (a heavier weight of the face).
    bool open(const std::string& path, int pixel_size, float embolden = 0);
    GlyphMask glyph(int code) const;
    // Width of a text in whole pixels, from the pens' advances and kerning.
    int text_width(const std::string& text) const;
    int ascender() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Colours of a font: a vertical gradient for the letters and a dark outline around them.
struct FontLook {
    Rgb top, bottom;  // fill at the cap line and at the baseline
    Rgb outline;
    bool shadow = false;  // a shadow below and to the right instead of an outline all round
    bool glow = false;    // a bright halo between the letters and the outline
    Rgb halo{0, 0, 0};    // the halo's colour
};

// A strip of the 96 characters 32..127 in cells of cell_w x cell_h, the baseline at
// baseline. Character 127 has no letter; it gets a small box.
Image font_fixed_strip(const Face& face, int cell_w, int cell_h, int baseline, const FontLook& look);

// A proportional strip of the same characters; widths receives one width per glyph.
Image font_prop_strip(const Face& face, int cell_h, int baseline, const FontLook& look,
                      std::vector<int>& widths);

// A .sdlfnt file: the strip as BMP, then the widths, the glyph count and the first code.
std::vector<uint8_t> sdlfnt_encode(const Image& strip, const std::vector<int>& widths, int first);

// Draws a text mask (coverage) into a canvas with its pen at (x, baseline).
void text_mask(const Face& face, const std::string& text, std::vector<float>& canvas, int cw, int ch,
               int x, int baseline);

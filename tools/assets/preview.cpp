// Previews: the generated files composed the way the game draws them, so that they can
// be judged together (colour key, outlines, text on the panel and the title).
#include "preview.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "raster.h"
#include "tileset.h"

namespace {

// Loads the generated BMPs back from the data folder, draws them onto an in-memory canvas and
// writes the result as new BMPs. preview_write runs board_preview once per style from set_styles,
// then title_preview. Both turn files into Pic and Font values through slurp and load, then paint
// with blit, fill and text. Later calls cover earlier ones, so the order of the drawing calls is
// the layering. Nothing is kept between previews: each loads its own files.
struct Pic {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // top-down rows
    bool ok() const { return w > 0; }
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

// A file that cannot be opened gives an empty vector, which load and file_font catch with their
// size checks.
std::vector<uint8_t> slurp(const std::string& path)
{
    std::vector<uint8_t> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return v;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

// Joins four bytes, lowest first, whatever the machine's own byte order: 54, 0, 0, 0 gives 54. The
// caller must make sure that at + 3 lies inside v.
uint32_t rd32(const std::vector<uint8_t>& v, size_t at)
{
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
}

// Reads the 24-bit bottom-up BMPs the generator writes (nothing else is needed here).
Pic load(const std::string& path)
{
    Pic p;
    std::vector<uint8_t> v = slurp(path);
    // The size test has to stay first: || stops there, so the header bytes are only read when all
    // 54 exist.
    if (v.size() < 54 || v[0] != 'B' || v[1] != 'M' || (v[28] | v[29] << 8) != 24) {
        std::fprintf(stderr, "preview: cannot read '%s'\n", path.c_str());
        return p;
    }
    int w = int(rd32(v, 18)), h = int(rd32(v, 22));
    // Rows in the file are padded to a multiple of four bytes: 10 pixels need 30 bytes and take up
    // 32.
    size_t off = rd32(v, 10), row = (size_t(w) * 3 + 3) & ~size_t(3);
    // Negative heights are turned down here, as are files too short for their rows. Extra bytes
    // after the pixels are accepted, which lets file_font find its width table there.
    if (w <= 0 || h <= 0 || off + row * h > v.size())
        return p;
    // The size is set only after all checks, so ok() also means that rgb is filled.
    p.w = w;
    p.h = h;
    p.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Picture row y is file row h - 1 - y, and the file stores blue, green, red, hence the
            // swapped indices below.
            const uint8_t* s = &v[off + row * (h - 1 - y) + x * 3];
            uint8_t* d = &p.rgb[(size_t(y) * w + x) * 3];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    return p;
}

bool keyed(const uint8_t* c) { return c[0] < 8 && c[1] < 4 && c[2] < 8; }

// Copies a part of pic onto the canvas: with key, pixels that are black on a 16-bit
// screen are skipped; opacity 0 .. 1 as the game's transparency levels give it.
void blit(Image& dst, const Pic& pic, int sx, int sy, int w, int h, int dx, int dy, bool key = true, float opacity = 1)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int px = sx + x, py = sy + y, qx = dx + x, qy = dy + y;
            // Clipping is per pixel on both sides, so backdrop tiles may run over the canvas edge.
            // A Pic that failed to load has w = 0 and therefore draws nothing.
            if (px < 0 || py < 0 || px >= pic.w || py >= pic.h || qx < 0 || qy < 0 || qx >= dst.w || qy >= dst.h)
                continue;
            const uint8_t* c = pic.at(px, py);
            if (key && keyed(c))
                continue;
            Px& d = dst.at(qx, qy);
            d.c = mix(d.c, rgb8(c[0], c[1], c[2]), opacity);
            // At coverage 1 premultiplied and straight colour are equal, so d.c can hold the mixed
            // colour as it is.
            d.a = 1;
        }
}

void fill(Image& dst, int x, int y, int w, int h, Rgb c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (i >= 0 && j >= 0 && i < dst.w && j < dst.h)
                dst.at(i, j) = Px{c, 1};
}

// Glyphs side by side in one picture. widths and offsets run in parallel: entry i belongs to
// character first + i and gives its width and its left edge in pic.
struct Font {
    Pic pic;
    std::vector<int> widths, offsets;
    int first = 32;
};

// Takes the picture as 96 equal cells starting at character 32: with w = 8, 'A' (65) is entry 33
// and begins at x = 264.
Font fixed_font(const std::string& path, int w)
{
    Font f;
    f.pic = load(path);
    for (int i = 0; i < 96; i++) {
        f.widths.push_back(w);
        f.offsets.push_back(i * w);
    }
    return f;
}

// The file is a BMP with a table at its very end: one width per glyph, then the glyph count, then
// the code of the first character. It is therefore read twice, once as a picture and once as
// bytes.
Font file_font(const std::string& path)
{
    Font f;
    f.pic = load(path);
    std::vector<uint8_t> v = slurp(path);
    if (v.size() < 2)
        return f;
    int count = v[v.size() - 2];
    f.first = v[v.size() - 1];
    int off = 0;
    for (int i = 0; i < count; i++) {
        // In a file of 1000 bytes with a count of 96, the widths are bytes 902 to 997.
        int w = v[v.size() - 2 - count + i];
        f.widths.push_back(w);
        // Left edges are running sums of the widths: 3, 5, 4 begin at 0, 3, 8.
        f.offsets.push_back(off);
        off += w;
    }
    return f;
}

// Flags to be added together, one for each axis. text never tests LEFT or TOP: they are what
// happens when no other flag of that axis is set.
enum { LEFT = 2, HCENTER = 4, RIGHT = 8, TOP = 16, VCENTER = 32, BOTTOM = 64 };

// Measures the whole string, moves the start by the alignment, then draws glyph by glyph. "1250"
// in an 8-pixel font is 32 wide, so with RIGHT at x = 620 it starts at 588.
void text(Image& dst, const Font& f, int x, int y, const char* s, int align, float opacity = 1)
{
    int width = 0;
    for (const char* p = s; *p; p++) {
        int i = (unsigned char)*p - f.first;
        // A character outside the font is measured as entry 0 and drawn as entry 0 below. Both
        // loops must agree, or centred and right-aligned text would shift.
        width += (i >= 0 && i < int(f.widths.size())) ? f.widths[i] : f.widths[0];
    }
    if (align & HCENTER)
        x -= width / 2;
    else if (align & RIGHT)
        x -= width;
    if (align & VCENTER)
        y -= f.pic.h / 2;
    else if (align & BOTTOM)
        y -= f.pic.h;
    for (const char* p = s; *p; p++) {
        int i = (unsigned char)*p - f.first;
        if (i < 0 || i >= int(f.widths.size()))
            i = 0;
        blit(dst, f.pic, f.offsets[i], 0, f.widths[i], f.pic.h, x, y, true, opacity);
        x += f.widths[i];
    }
}

// A map with every tile kind: walls in three looks, floor, holes, crumbling walls in
// their three states, arrows and one-way passages both ways, the four teleport pairs.
const char* const MAP[13] = {
    "############",
    "#..>..v..a.#",
    "#.R...#..1.#",
    "#..^.<.%.2.#",
    "#.U.&...b3.#",
    "###.#..D.###",
    "  #.L..c.#  ",
    "  #..d...#  ",
    "###.&.%..###",
    "#....##....#",
    "#.a..b..c..#",
    "#...d......#",
    "############",
};
// Laid over MAP cell by cell: a digit picks the row of marbles.bmp, a space leaves the cell
// without a marble.
const char* const MARBLES[13] = {
    "            ", "     0      ", "        1   ", " 2          ", "       3    ", "            ",
    "     4      ", "       5    ", "   6        ", " 7        8 ", "            ", "     9      ", "            ",
};

bool board_preview(const std::string& data, const SetStyle& set, const std::string& out)
{
    std::string dir = data + "/gfx/" + set.name + "/";
    Pic bg = load(dir + "background.bmp"), floor = load(dir + "floor.bmp"), wall = load(dir + "wall.bmp");
    Pic crumble = load(dir + "wall_crumble.bmp"), bar_lr = load(dir + "barrier_lr.bmp"), bar_ud = load(dir + "barrier_ud.bmp");
    Pic arrows[4] = {load(dir + "arrow_u.bmp"), load(dir + "arrow_d.bmp"), load(dir + "arrow_l.bmp"), load(dir + "arrow_r.bmp")};
    Pic ports[4];
    for (int i = 0; i < 4; i++)
        ports[i] = load(dir + "teleport" + std::to_string(i) + ".bmp");
    Pic board = load(data + "/gfx/board.bmp"), marbles = load(data + "/gfx/marbles.bmp");
    Pic frame = load(data + "/gfx/m_frame.bmp"), lights = load(data + "/gfx/lights.bmp"), figure = load(data + "/gfx/figure.bmp");
    Font small = fixed_font(data + "/gfx/f_small.bmp", 8), white = fixed_font(data + "/gfx/f_white.bmp", 10);
    Font red = fixed_font(data + "/gfx/f_red.bmp", 10);
    // Checked before drawing because sizes are used as steps and offsets: with bg.w or bg.h at 0
    // the backdrop loops would never end.
    if (!bg.ok() || !floor.ok() || !wall.ok() || !crumble.ok() || !board.ok() || !marbles.ok() || !small.pic.ok())
        return false;

    Image img(640, 480);
    for (int x = 0; x < 440; x += bg.w)
        for (int y = 0; y < 480; y += bg.h)
            blit(img, bg, 0, 0, bg.w, bg.h, x, y, false);
    blit(img, board, 0, 0, board.w, board.h, 640 - board.w, 0, false);

    // Centres the 12 x 13 cells of 32 pixels in the area left of the panel: bx = 28, by = 32.
    const int bx = (440 - 12 * 32) / 2, by = (480 - 13 * 32) / 2;
    // Cells outside the map read as empty, so walls on the border get their outline too.
    auto tile = [&](int x, int y) { return (x < 0 || y < 0 || x >= 12 || y >= 13) ? ' ' : MAP[y][x]; };
    for (int x = 0; x < 12; x++)
        for (int y = 0; y < 13; y++) {
            char t = tile(x, y);
            int px = bx + x * 32, py = by + y * 32;
            const char* looks = "#%&";
            if (t == ' ')
                continue;
            if (std::strchr(looks, t)) {
                const Rgb black{0, 0, 0};
                // Outlines lie just outside the wall, in cells that are empty and so paint nothing
                // over them. A length of 33 lets the right and bottom lines meet in the corner.
                if (tile(x + 1, y) == ' ') fill(img, px + 32, py, 1, 33, black);
                if (tile(x, y + 1) == ' ') fill(img, px, py + 32, 33, 1, black);
                if (tile(x - 1, y) == ' ') fill(img, px - 1, py, 1, 33, black);
                if (tile(x, y - 1) == ' ') fill(img, px, py - 1, 33, 1, black);
                // The position in looks is the column in wall.bmp: '%' is 1, so its picture starts
                // at x = 32.
                int look = int(std::strchr(looks, t) - looks);
                blit(img, wall, look * 32, 0, 32, 32, px, py, false);
                continue;
            }
            blit(img, floor, 0, 0, 32, 32, px, py, false);
            if (t >= '1' && t <= '3') {
                int arg = t - '1';
                blit(img, crumble, arg * 32, 0, 32, 32, px, py);
                char digit[2] = {t, 0};
                text(img, small, px + 31, py + 31, digit, RIGHT + BOTTOM);
            }
            const char* dirs = "^v<>UDLR";
            // The first four letters are plain arrows, the last four the same directions with a
            // barrier on top. 'L' is index 6: k = 2, the left arrow, plus bar_ud because 6 >= 4.
            if (const char* d = std::strchr(dirs, t)) {
                int k = int(d - dirs) % 4;
                // Frames differ per tile so that the preview shows the animation steps.
                int f = (x + y) % 4;
                // Up and down arrows keep their frames below each other, left and right arrows
                // side by side.
                if (k < 2)
                    blit(img, arrows[k], 0, f * 32, 32, 32, px, py);
                else
                    blit(img, arrows[k], f * 32, 0, 32, 32, px, py);
                if (d - dirs >= 4)
                    blit(img, k < 2 ? bar_lr : bar_ud, 0, 0, 32, 32, px, py);
            }
            if (t >= 'a' && t <= 'd')
                blit(img, ports[t - 'a'], ((x + y) % 4) * 32, 0, 32, 32, px, py, true, (255 - 32) / 255.0f);
        }
    // A second pass, so that marbles lie on top of the finished tiles.
    for (int x = 0; x < 12; x++)
        for (int y = 0; y < 13; y++)
            if (MARBLES[y][x] != ' ')
                blit(img, marbles, 0, (MARBLES[y][x] - '0') * 32, 32, 32, bx + x * 32, by + y * 32);
    // A selected marble half-way between two cells, rolling, with its frame.
    int mx = bx + 3 * 32 + 13, my = by + 9 * 32;
    blit(img, marbles, 2 * 32, 5 * 32, 32, 32, mx, my);
    // The frame is 40 pixels wide against the marble's 32, so it starts 4 pixels further up and
    // left to stay centred.
    blit(img, frame, 40, 0, 40, 40, mx - 4, my - 4);

    // The panel, at the positions the game uses.
    int S = small.pic.h + 2;
    text(img, small, 460, 25, "Player:", LEFT + TOP);
    text(img, small, 620, 25, "Vandrel", RIGHT + TOP);
    text(img, small, 460, 25 + S, "Score:", LEFT + TOP);
    text(img, small, 620, 25 + S, "1250", RIGHT + TOP);
    text(img, small, 460, 25 + 2 * S + 5, "HighScore:", LEFT + TOP);
    text(img, small, 620, 25 + 2 * S + 5, "3400", RIGHT + TOP);
    text(img, white, 480, 105, "Time:", LEFT + TOP);
    text(img, red, 600, 105, "0:29", RIGHT + TOP);
    // Each number is a 12-pixel row of figure.bmp; -1 leaves the place empty.
    const int fig[3][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, -1, 0}};
    int ox = 475 + (130 - 12 * 4) / 2, oy = 145 + (130 - 12 * 3) / 2;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            if (fig[y][x] >= 0)
                blit(img, figure, 0, 12 * fig[y][x], 12, 12, ox + 12 * x, oy + 12 * y);
    text(img, small, 540, 295, "Meadow", HCENTER + TOP);
    const int chapters = 5, levels = 10;
    int G = 290 + (175 - 12 * chapters) / 2;
    for (int i = 0; i < chapters; i++) {
        char label[8];
        std::snprintf(label, sizeof label, "%i.", i + 1);
        text(img, small, 460, G + 12 * i, label, LEFT + TOP);
        for (int j = 0; j < levels; j++) {
            // Sample progress: chapter 1 shows 7 solved and 3 open levels, chapter 2 shows 4 and
            // 6, chapter 3 is all open, and the last two are closed.
            int kind = i < 2 ? (j < 7 - i * 3 ? 0 : 1) : (i == 2 ? 1 : 2);
            blit(img, lights, kind * 12, 0, 12, 12, 490 + 12 * j, G + 12 * i);
        }
    }
    // Drawn over the light already there. Row 1, column 4 must match the caption below, which
    // counts from one.
    blit(img, lights, 36, 0, 12, 12, 490 + 12 * 4, G + 12 * 1);
    text(img, small, 540, 460, "Chapter 2, Level 5", HCENTER + BOTTOM);
    text(img, small, 220, 10, "'First Steps' (Author: Vandrel)", HCENTER + TOP);
    return write_bmp(out + "/board_" + set.name + ".bmp", img);
}

bool title_preview(const std::string& data, const std::string& out)
{
    Pic title = load(data + "/gfx/title.bmp"), logo = load(data + "/gfx/logo.bmp");
    Font yellow = fixed_font(data + "/gfx/f_yellow.bmp", 10), white = fixed_font(data + "/gfx/f_white.bmp", 10);
    Font tiny = file_font(data + "/gfx/tiny.sdlfnt");
    if (!title.ok() || !logo.ok() || !yellow.pic.ok() || !tiny.pic.ok())
        return false;
    Image img(title.w, title.h);
    blit(img, title, 0, 0, title.w, title.h, 0, 0, false);
    // The two lines the menu burns into the title.
    text(img, tiny, title.w - 3, title.h - 1, "Pellix 1.0", RIGHT + BOTTOM);
    // The licence line as an install under /usr/local shows it.
    text(img, tiny, 0, title.h - 1, "Free software (GPL-3.0-or-later): /usr/local/share/doc/pellix", LEFT + BOTTOM);
    blit(img, logo, 0, 0, logo.w, logo.h, (title.w - logo.w) / 2, 50);
    // The longest menu, with its captions as the switches show them.
    const char* menu[] = {"Start", "", "Difficulty: Brainstorm", "Levelset: Meadow", "Profile: Vandrel",
                          "", "Edit Profiles", "", "Back"};
    // my is the middle of the whole menu, not its top.
    int n = 9, h = yellow.pic.h, mx = title.w / 2, my = title.h - 100;
    for (int i = 0; i < n; i++) {
        int y = my + i * h + h / 2 - (h * n) / 2;
        text(img, i == 2 ? white : yellow, mx, y, menu[i], HCENTER + VCENTER);
    }
    return write_bmp(out + "/title_menu.bmp", img);
}

}  // namespace

bool preview_write(const std::string& data_dir, const std::string& out_dir)
{
    bool ok = true;
    for (const SetStyle& set : set_styles())
        ok = board_preview(data_dir, set, out_dir) && ok;
    return title_preview(data_dir, out_dir) && ok;
}

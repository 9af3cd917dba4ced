/*
 * Turns a text level into the game's fixed-size record or into level-set text. Both take the width
 * from the first row and the height from the number of rows; the text is indexed row first, the
 * record's arrays column first.
 */
#include "levelio.h"

#include <string.h>

Level levelio_to_level(const TextLevel& t)
{
    Level l;
    memset(&l, 0, sizeof l);
    l.map_h = (int)t.map.size();
    l.map_w = l.map_h ? (int)t.map[0].size() : 0;
    l.fig_h = (int)t.figure.size();
    l.fig_w = l.fig_h ? (int)t.figure[0].size() : 0;
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++) {
            // Places below the figure or past the end of a short row read as blank and become -1.
            // In the row " 2", x = 0 gives -1 and x = 1 gives 2.
            char c = y < l.fig_h && x < (int)t.figure[y].size() ? t.figure[y][x] : ' ';
            l.figure[x][y] = c >= '0' && c <= '9' ? c - '0' : -1;
        }
    for (int x = 0; x < MAP_MAX_W; x++)
        for (int y = 0; y < MAP_MAX_H; y++)
            l.map[x][y] = levelset_map_cell(
                y < l.map_h && x < (int)t.map[y].size() ? t.map[y][x] : '.');
    return l;
}

std::string levelio_block(const TextLevel& t, int limit)
{
    std::string s = "<level>\nlimit=" + std::to_string(limit) + ";\n";
    s += "map_w=" + std::to_string(t.map.empty() ? 0 : t.map[0].size()) + ";\n";
    s += "map_h=" + std::to_string(t.map.size()) + ";\n";
    s += "fig_w=" + std::to_string(t.figure.empty() ? 0 : t.figure[0].size()) + ";\n";
    s += "fig_h=" + std::to_string(t.figure.size()) + ";\n<figure>\n";
    for (const std::string& row : t.figure)
        s += row + ";\n";
    s += "</figure>\n<map>\n";
    for (const std::string& row : t.map)
        s += row + ";\n";
    s += "</map>\n</level>\n";
    return s;
}

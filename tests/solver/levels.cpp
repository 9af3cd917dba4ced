// Small levels for the solver tests.
#include "levels.h"

#include <string.h>

#include <algorithm>
#include <random>

#include "support/testutil.h"

Level solver_level(const std::vector<std::string>& rows, const std::vector<std::string>& fig,
                   int limit)
{
    return level_from_text(rows, fig, limit, TILE_EMPTY, 'a');
}

Level solver_random_level(unsigned seed, int w, int h)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    std::vector<std::string> rows((size_t)h, std::string((size_t)w, ' '));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                rows[(size_t)y][(size_t)x] = 'a';
    // Tiles inside: mostly floor, some of every kind; teleports come in pairs and now
    // and then alone or three of a kind.
    static const char tiles[] = "aaaaABCUDLRudlrwxyz";
    for (int y = 1; y < h - 1; y++)
        for (int x = 1; x < w - 1; x++)
            if (pick(100) < 22)
                rows[(size_t)y][(size_t)x] = tiles[pick((int)sizeof(tiles) - 1)];
    int colours = 1 + pick(3);
    int marbles = 3 + pick(3);
    std::vector<int> counts((size_t)colours, 0);
    for (int m = 0; m < marbles; m++) {
        int colour = m < colours ? m : pick(colours);
        for (int tries = 0; tries < 100; tries++) {
            int x = 1 + pick(w - 2), y = 1 + pick(h - 2);
            char& c = rows[(size_t)y][(size_t)x];
            if (c == ' ') {
                c = (char)('0' + colour);
                counts[(size_t)colour]++;
                break;
            }
        }
    }
    // A 2 x 2 figure of three or four places from the marbles on the map, now and then
    // a single row.
    std::vector<std::string> fig = {"  ", "  "};
    int places = 3 + pick(2);
    for (int k = 0, tries = 0; k < places && tries < 20; tries++) {
        int c = pick(colours);
        char& f = fig[(size_t)pick(2)][(size_t)pick(2)];
        if (counts[(size_t)c] == 0 || f != ' ')
            continue;
        counts[(size_t)c]--;
        f = (char)('0' + c);
        k++;
    }
    if (pick(5) == 0)
        fig.pop_back();
    return solver_level(rows, fig, 30);
}

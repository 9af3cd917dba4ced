// pellix-solve-deepgen: makes deep benchmark levels by hill climbing. A random walled map
// with marbles and a figure is mutated a cell at a time, and a change is kept while the
// solver's optimum does not get shorter; a level whose optimum lands in the asked range
// is printed as a level block.
//
// pellix-solve-deepgen SEED [--min M] [--max M] [--levels N] [--max-states N]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "leveldata/levelset.h"
#include "search.h"

namespace {

struct Draft {
    std::vector<std::string> map, fig;
};

Level level_of(const Draft& d)
{
    Level lv;
    memset(&lv, 0, sizeof(lv));
    lv.limit = 99;
    for (int x = 0; x < MAP_MAX_W; x++)
        for (int y = 0; y < MAP_MAX_H; y++)
            lv.map[x][y] = Cell{-1, TILE_EMPTY, 0};
    lv.map_h = (int)d.map.size();
    lv.map_w = (int)d.map[0].size();
    for (int y = 0; y < lv.map_h; y++)
        for (int x = 0; x < lv.map_w; x++)
            lv.map[x][y] = levelset_map_cell(d.map[(size_t)y][(size_t)x]);
    lv.fig_h = (int)d.fig.size();
    lv.fig_w = (int)d.fig[0].size();
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++)
            lv.figure[x][y] = -1;
    for (int y = 0; y < lv.fig_h; y++)
        for (int x = 0; x < lv.fig_w; x++)
            if (d.fig[(size_t)y][(size_t)x] != ' ')
                lv.figure[x][y] = d.fig[(size_t)y][(size_t)x] - '0';
    return lv;
}

class Maker {
public:
    Maker(unsigned seed, uint64_t max_states) : rng_(seed), max_states_(max_states) {}

    int pick(int n) { return (int)(rng_() % (unsigned)n); }

    Draft fresh()
    {
        Draft d;
        int w = 8 + pick(6), h = 8 + pick(7);
        d.map.assign((size_t)h, std::string((size_t)w, ' '));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || pick(100) < 14)
                    d.map[(size_t)y][(size_t)x] = 'a';
        int colours = 1 + pick(3);
        int marbles = 5 + pick(6);
        int fw = 2 + pick(2), fh = 2 + pick(2);
        d.fig.assign((size_t)fh, std::string((size_t)fw, ' '));
        std::vector<int> count((size_t)colours, 0);
        for (int m = 0; m < marbles; m++) {
            int c = m < colours ? m : pick(colours);
            count[(size_t)c]++;
            put_marble(&d, c);
        }
        // Places for most of the marbles, every colour at least once; the rest roam.
        int places = std::min(marbles - pick(3), fw * fh);
        places = std::max(places, std::min(3, marbles));
        for (int k = 0, tries = 0; k < places && tries < 200; tries++) {
            int c = k < colours ? k : pick(colours);
            char& f = d.fig[(size_t)pick(fh)][(size_t)pick(fw)];
            if (count[(size_t)c] == 0 || f != ' ')
                continue;
            count[(size_t)c]--;
            f = (char)('0' + c);
            k++;
        }
        return d;
    }

    void put_marble(Draft* d, int colour)
    {
        for (int tries = 0; tries < 500; tries++) {
            char& c = d->map[(size_t)(1 + pick((int)d->map.size() - 2))]
                            [(size_t)(1 + pick((int)d->map[0].size() - 2))];
            if (c == ' ') {
                c = (char)('0' + colour);
                return;
            }
        }
    }

    // One change inside the border: a wall or tile set or cleared, or a marble moved.
    Draft mutate(const Draft& d)
    {
        Draft n = d;
        int h = (int)n.map.size(), w = (int)n.map[0].size();
        int x = 1 + pick(w - 2), y = 1 + pick(h - 2);
        char& c = n.map[(size_t)y][(size_t)x];
        int kind = pick(10);
        if (c >= '0' && c <= '9') {
            char m = c;
            c = ' ';
            put_marble(&n, m - '0');
        } else if (kind < 6) {
            c = c == ' ' ? 'a' : ' ';
        } else if (kind < 9 && c == ' ') {
            static const char tiles[] = "udlrUDLRAB";
            c = tiles[pick((int)sizeof(tiles) - 1)];
        } else if (c != ' ') {
            c = ' ';
        }
        return n;
    }

    // The optimum, or -1 when none was proven.
    int optimum(const Draft& d)
    {
        Level lv = level_of(d);
        SolveOptions o;
        o.max_states = max_states_;
        o.threads = 1;
        SolveResult r = solve_level(&lv, o);
        return r.outcome == SOLVE_FOUND ? r.optimal : -1;
    }

private:
    std::mt19937 rng_;
    uint64_t max_states_;
};

void print_level(const Draft& d, int optimum)
{
    printf("<level>\nlimit=%d;\nmap_w=%d;\nmap_h=%d;\nfig_w=%d;\nfig_h=%d;\n<figure>\n",
           optimum, (int)d.map[0].size(), (int)d.map.size(), (int)d.fig[0].size(),
           (int)d.fig.size());
    for (const std::string& row : d.fig)
        printf("%s;\n", row.c_str());
    printf("</figure>\n<map>\n");
    for (const std::string& row : d.map)
        printf("%s;\n", row.c_str());
    printf("</map>\n</level>\n");
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: pellix-solve-deepgen SEED [--min M] [--max M] [--levels N] "
                        "[--max-states N]\n");
        return 1;
    }
    unsigned seed = (unsigned)strtoul(argv[1], nullptr, 10);
    int lo = 25, hi = 45, levels = 1;
    uint64_t max_states = 3000000;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--min") == 0)
            lo = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--max") == 0)
            hi = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--levels") == 0)
            levels = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--max-states") == 0)
            max_states = strtoull(argv[i + 1], nullptr, 10);
    }
    Maker maker(seed, max_states);
    for (int made = 0; made < levels;) {
        Draft best = maker.fresh();
        int best_opt = maker.optimum(best);
        if (best_opt < 0)
            continue;
        // Climb: a change that keeps the optimum as long is kept too, so that the map
        // drifts across plateaus.
        for (int step = 0, stale = 0; step < 3000 && stale < 400 && best_opt < lo; step++) {
            Draft next = maker.mutate(best);
            int opt = maker.optimum(next);
            if (opt < 0 || opt > hi || opt < best_opt) {
                stale++;
                continue;
            }
            stale = opt > best_opt ? 0 : stale + 1;
            if (opt > best_opt)
                fprintf(stderr, "seed %u: optimum %d\n", seed, opt);
            best = next;
            best_opt = opt;
        }
        if (best_opt >= lo && best_opt <= hi) {
            print_level(best, best_opt);
            made++;
        }
    }
    return 0;
}

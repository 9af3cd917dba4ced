// pellix-solve-deepgen: makes deep benchmark levels by hill climbing. A walled map with
// marbles and a figure is mutated a cell at a time, and a change is kept while the
// solver's optimum does not get shorter; each new best whose optimum lands in the asked
// range is printed as a level block. The climb starts from a random map, or from a
// level of a set file (--from), which then gains marbles up to --marbles on the way.
// With --work N the climb goes on for N more changes once it is in range, now keeping
// a change while the optimum stays as long and the solver's work (states expanded) does
// not shrink, so that the level becomes a harder proof and not only a longer one.
//
// pellix-solve-deepgen SEED [--min M] [--max M] [--levels N] [--max-states N]
//                           [--seconds S] [--marbles N] [--colours N] [--steps N]
//                           [--stale N] [--work N] [--from FILE --level L]
//
// A candidate counts only when the solver proves it within --max-states and --seconds,
// so the levels it makes stay quick to prove.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "leveldata/levelset.h"
#include "search.h"

namespace {

struct Draft {
    std::vector<std::string> map, fig;
};

struct Options {
    unsigned seed = 0;
    int lo = 25, hi = 45, levels = 1;
    uint64_t max_states = 3000000;
    double seconds = 0;   // a candidate's time; 0: no limit
    int marbles = 0;      // 0: 5 to 10 at random
    int colours = 0;      // 0: 1 to 3 at random
    int steps = 3000, stale = 400;
    int work = 0;         // changes tried for a harder proof once in range
    const char* from = nullptr;
    int from_level = 0;
};

bool is_marble(char c) { return c >= '0' && c <= '9'; }

int marbles_of(const Draft& d)
{
    int n = 0;
    for (const std::string& row : d.map)
        n += (int)std::count_if(row.begin(), row.end(), is_marble);
    return n;
}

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

// The rows between open and close, each without its closing ';'.
std::vector<std::string> block_rows(const char*& p, const char* open, const char* close)
{
    std::vector<std::string> rows;
    const char* a = strstr(p, open);
    const char* b = a ? strstr(a, close) : nullptr;
    if (!b)
        return rows;
    for (const char* s = strchr(a, '\n'); s && s < b;) {
        const char* e = strchr(++s, '\n');
        if (!e || e > b)
            break;
        std::string row(s, (size_t)(e - s));
        if (!row.empty() && row.back() == ';')
            rows.push_back(row.substr(0, row.size() - 1));
        s = e;
    }
    p = b;
    return rows;
}

// Whether the rows are all as long as the first, within the given widths and heights.
bool rectangle(const std::vector<std::string>& rows, size_t min_w, size_t max_w,
               size_t min_h, size_t max_h)
{
    if (rows.size() < min_h || rows.size() > max_h)
        return false;
    for (const std::string& row : rows)
        if (row.size() != rows[0].size() || row.size() < min_w || row.size() > max_w)
            return false;
    return true;
}

// Level L (from 0, over the whole file) of a set file written as this tool prints them.
bool read_draft(const char* path, int level, Draft* d)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0;)
        text.append(buf, n);
    fclose(f);
    const char* p = text.c_str();
    for (int i = 0; i <= level; i++) {
        p = strstr(p, "<level>");
        if (!p)
            return false;
        p += 7;
    }
    d->fig = block_rows(p, "<figure>", "</figure>");
    d->map = block_rows(p, "<map>", "</map>");
    // The climb indexes every row by the first one's length and changes cells inside
    // the border, so only rectangles of the sizes a level may have are taken.
    return rectangle(d->map, 3, MAP_MAX_W, 3, MAP_MAX_H) &&
           rectangle(d->fig, 1, FIG_MAX, 1, FIG_MAX);
}

class Maker {
public:
    explicit Maker(const Options& o) : o_(o), rng_(o.seed) {}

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
        int colours = o_.colours ? o_.colours : 1 + pick(3);
        int marbles = o_.marbles ? o_.marbles : 5 + pick(6);
        // Many marbles need a figure that takes most of them; a few stay out of it.
        int fw = 2 + pick(2), fh = 2 + pick(2);
        int places = std::min(marbles - pick(3), fw * fh);
        if (marbles >= 10) {
            fw = 3 + pick(2);
            fh = 3;
            places = std::min(marbles - 1 - pick(3), fw * fh);
        }
        places = std::max(places, std::min(3, marbles));
        d.fig.assign((size_t)fh, std::string((size_t)fw, ' '));
        std::vector<int> count((size_t)colours, 0);
        for (int m = 0; m < marbles; m++) {
            int c = m < colours ? m : pick(colours);
            count[(size_t)c]++;
            put_marble(&d, c);
        }
        // Every colour at least once in the figure.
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

    // One change inside the border: a wall or tile set or cleared, a marble moved or
    // two marbles' colours swapped; a draft short of --marbles may gain one instead.
    Draft mutate(const Draft& d)
    {
        Draft n = d;
        int h = (int)n.map.size(), w = (int)n.map[0].size();
        if (marbles_of(n) < o_.marbles && pick(4) == 0) {
            put_marble(&n, pick(std::max(1, colours_of(n))));
            return n;
        }
        int x = 1 + pick(w - 2), y = 1 + pick(h - 2);
        char& c = n.map[(size_t)y][(size_t)x];
        int kind = pick(10);
        if (is_marble(c) && kind < 2) {
            char& o = n.map[(size_t)(1 + pick(h - 2))][(size_t)(1 + pick(w - 2))];
            if (is_marble(o))
                std::swap(c, o);
        } else if (is_marble(c)) {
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

    // The optimum (-1 when none was proven within the caps) and the states expanded.
    struct Proof {
        int optimum;
        uint64_t expanded;
    };
    Proof prove(const Draft& d)
    {
        Level lv = level_of(d);
        SolveOptions so;
        so.max_states = o_.max_states;
        so.seconds = o_.seconds;
        so.threads = 1;
        SolveResult r = solve_level(&lv, so);
        return Proof{r.outcome == SOLVE_FOUND ? r.optimal : -1, r.expanded};
    }

private:
    static int colours_of(const Draft& d)
    {
        int top = -1;
        for (const std::string& row : d.fig)
            for (char c : row)
                if (is_marble(c))
                    top = std::max(top, c - '0');
        return top + 1;
    }

    Options o_;
    std::mt19937 rng_;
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

bool parse_options(int argc, char** argv, Options* o)
{
    if (argc < 2)
        return false;
    o->seed = (unsigned)strtoul(argv[1], nullptr, 10);
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        const char* k = argv[i];
        const char* v = argv[i + 1];
        if (strcmp(k, "--min") == 0)
            o->lo = atoi(v);
        else if (strcmp(k, "--max") == 0)
            o->hi = atoi(v);
        else if (strcmp(k, "--levels") == 0)
            o->levels = atoi(v);
        else if (strcmp(k, "--max-states") == 0)
            o->max_states = strtoull(v, nullptr, 10);
        else if (strcmp(k, "--seconds") == 0)
            o->seconds = atof(v);
        else if (strcmp(k, "--marbles") == 0)
            o->marbles = std::min(atoi(v), (MAP_MAX_W - 2) * (MAP_MAX_H - 2));
        else if (strcmp(k, "--colours") == 0)
            o->colours = std::max(0, std::min(atoi(v), 10));
        else if (strcmp(k, "--steps") == 0)
            o->steps = atoi(v);
        else if (strcmp(k, "--stale") == 0)
            o->stale = atoi(v);
        else if (strcmp(k, "--work") == 0)
            o->work = atoi(v);
        else if (strcmp(k, "--from") == 0)
            o->from = v;
        else if (strcmp(k, "--level") == 0)
            o->from_level = atoi(v);
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse_options(argc, argv, &o)) {
        fprintf(stderr, "usage: pellix-solve-deepgen SEED [--min M] [--max M] [--levels N] "
                        "[--max-states N] [--seconds S] [--marbles N] [--colours N] "
                        "[--steps N] [--stale N] [--work N] [--from FILE --level L]\n");
        return 1;
    }
    Draft start;
    if (o.from && !read_draft(o.from, o.from_level, &start)) {
        fprintf(stderr,
                "pellix-solve-deepgen: %s has no level %d with a map of rows of one length "
                "(3 to %d by 3 to %d) and a figure of at most %d by %d\n",
                o.from, o.from_level, MAP_MAX_W, MAP_MAX_H, FIG_MAX, FIG_MAX);
        return 1;
    }
    Maker maker(o);
    for (int made = 0, failed = 0; made < o.levels;) {
        Draft best = o.from ? start : maker.fresh();
        Maker::Proof best_p = maker.prove(best);
        if (best_p.optimum < 0) {
            // A start level beyond the caps would make the same climb for ever.
            if (o.from && ++failed >= 3) {
                fprintf(stderr, "pellix-solve-deepgen: the start level is not proven "
                                "within the caps\n");
                return 1;
            }
            continue;
        }
        auto wanted = [&](int optimum) {
            return optimum >= o.lo && marbles_of(best) >= o.marbles;
        };
        // Climb: a change that keeps the optimum as long is kept too, so that the map
        // drifts across plateaus. A level short of marbles climbs on at the top.
        for (int step = 0, stale = 0;
             step < o.steps && stale < o.stale && made < o.levels &&
             (best_p.optimum < o.hi || marbles_of(best) < o.marbles);
             step++) {
            Draft next = maker.mutate(best);
            Maker::Proof p = maker.prove(next);
            if (p.optimum < 0 || p.optimum > o.hi || p.optimum < best_p.optimum) {
                stale++;
                continue;
            }
            bool deeper = p.optimum > best_p.optimum;
            bool fuller = marbles_of(next) > marbles_of(best);
            stale = deeper || fuller ? 0 : stale + 1;
            best = next;
            best_p = p;
            if (!deeper && !fuller)
                continue;
            fprintf(stderr, "seed %u: optimum %d, %d marbles\n", o.seed, p.optimum,
                    marbles_of(best));
            if (wanted(p.optimum)) {
                print_level(best, p.optimum);
                made++;
            }
        }
        if (!wanted(best_p.optimum))
            continue;
        // Harder proofs: printed each time the work has grown by half since the last.
        uint64_t shown = best_p.expanded;
        for (int step = 0; step < o.work && made < o.levels; step++) {
            Draft next = maker.mutate(best);
            Maker::Proof p = maker.prove(next);
            if (p.optimum < best_p.optimum || p.optimum > o.hi || p.expanded < best_p.expanded)
                continue;
            best = next;
            best_p = p;
            if (p.expanded < shown + shown / 2)
                continue;
            shown = p.expanded;
            fprintf(stderr, "seed %u: optimum %d, %llu expanded\n", o.seed, p.optimum,
                    (unsigned long long)p.expanded);
            print_level(best, p.optimum);
            made++;
        }
    }
    return 0;
}

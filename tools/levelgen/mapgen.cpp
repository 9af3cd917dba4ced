/*
 * Climbs towards costlier maps within a time limit: a random map is changed a little at a time,
 * and a change is kept if the optimal charge does not drop. A map that is unsolved, too costly or
 * long without gain gives way to a fresh one, while the best result so far is held apart. Each
 * candidate is judged by explore_level, and all random draws come from one seeded generator.
 */
#include "mapgen.h"

#include <chrono>
#include <random>

namespace {

bool is_special(char c)
{
    return std::string("udlrUDLRABCwxyz").find(c) != std::string::npos;
}

bool is_marble(char c) { return c >= '0' && c <= '9'; }

// A tile of the same family with a new direction or strength.
char turn(char c, std::mt19937& rng)
{
    const char* families[] = {"udlr", "UDLR", "ABC"};
    for (const char* f : families)
        if (std::string(f).find(c) != std::string::npos)
            return f[rng() % std::string(f).size()];
    return c;
}

class Search {
public:
    explicit Search(const GenRequest& request) : request_(request), rng_(request.seed) {}

    TextLevel random_map()
    {
        TextLevel t;
        t.figure = request_.figure;
        t.map.assign(request_.h, std::string(request_.w, ' '));
        for (int y = 0; y < request_.h; y++)
            for (int x = 0; x < request_.w; x++) {
                bool edge = x == 0 || y == 0 || x == request_.w - 1 || y == request_.h - 1;
                bool corner = (x == 0 || x == request_.w - 1) && (y == 0 || y == request_.h - 1);
                if (corner)
                    t.map[y][x] = 'c';
                else if (edge)
                    t.map[y][x] = 'a';
                else if (chance(request_.walls))
                    t.map[y][x] = 'b';
            }
        for (char c : request_.specials)
            put_on_floor(&t, c);
        for (char c : request_.marbles)
            put_on_floor(&t, c);
        return t;
    }

    // One or two small changes: a wall added or taken away, a marble or a special
    // tile moved, a special tile turned.
    TextLevel mutate(const TextLevel& from)
    {
        TextLevel t = from;
        int changes = 1 + (int)(rng_() % 2);
        for (int i = 0; i < changes; i++) {
            // Only inner cells are drawn, so the border ring stays whole: for w = 9 the remainder
            // 0 to 6 gives x from 1 to 7. If the cell does not suit the change drawn next, nothing
            // happens.
            int x = 1 + (int)(rng_() % (request_.w - 2)), y = 1 + (int)(rng_() % (request_.h - 2));
            char& c = t.map[y][x];
            switch (rng_() % 4) {
            case 0:
            case 1:
                if (c == ' ')
                    c = 'b';
                else if (c == 'b')
                    c = ' ';
                break;
            case 2:
                if (is_marble(c) || is_special(c)) {
                    // c refers into the map itself, so the tile is saved before its cell is freed;
                    // the freed cell may be drawn again.
                    char moved = c;
                    c = ' ';
                    put_on_floor(&t, moved);
                }
                break;
            default:
                if (is_special(c) && !(c >= 'w' && c <= 'z'))
                    c = turn(c, rng_);
                break;
            }
        }
        return t;
    }

    Exploration evaluate(const TextLevel& t)
    {
        evaluations_++;
        return explore_level(levelio_to_level(t), request_.max_states);
    }

    int evaluations() const { return evaluations_; }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    void put_on_floor(TextLevel* t, char c)
    {
        // The first 501 draws accept only floor; later ones may also replace an inner wall, so
        // that a crowded map can still take the tile. Marbles and special tiles are not
        // overwritten.
        for (int tries = 0; tries < 1000; tries++) {
            int x = 1 + (int)(rng_() % (request_.w - 2)), y = 1 + (int)(rng_() % (request_.h - 2));
            if (t->map[y][x] == ' ' || (tries > 500 && t->map[y][x] == 'b')) {
                t->map[y][x] = c;
                return;
            }
        }
    }

    // Held by reference, so the request must outlive the search.
    const GenRequest& request_;
    std::mt19937 rng_;
    int evaluations_ = 0;
};

// Longer is better; among equals, fewer states keeps the proof cheap.
bool better_or_equal(const Exploration& a, const Exploration& b, int max_charge)
{
    if (!a.solved || a.gave_up || a.charge > max_charge)
        return false;
    if (!b.solved || b.gave_up)
        return true;
    // Equal charges pass too, which lets the search drift between maps of the same charge: 12
    // replaces 12, 11 does not.
    return a.charge >= b.charge;
}

}  // namespace

GenResult mapgen_search(const GenRequest& request)
{
    Search search(request);
    GenResult result;
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    TextLevel current;
    Exploration cur;
    int stale = 0;
    while (elapsed() < request.seconds) {
        if (!cur.solved || cur.charge > request.max_charge || stale > 400) {
            current = search.random_map();
            cur = search.evaluate(current);
            stale = 0;
            continue;
        }
        TextLevel next = search.mutate(current);
        Exploration e = search.evaluate(next);
        if (better_or_equal(e, cur, request.max_charge)) {
            // Only a real gain resets the count. An equal charge is accepted but still counts as
            // stale, so 401 steps without gain bring a new map.
            stale = e.charge > cur.charge ? 0 : stale + 1;
            current = next;
            cur = e;
        } else {
            stale++;
        }
        // Tested even when the change was rejected, because a fresh map skips this check in its
        // own round. The comparison is strict, so the first map found at a given charge stays.
        if (cur.solved && !cur.gave_up && cur.charge <= request.max_charge &&
            (!result.best.solved || cur.charge > result.best.charge)) {
            result.best = cur;
            result.level = current;
        }
    }
    result.evaluations = search.evaluations();
    return result;
}

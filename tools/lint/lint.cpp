// Level checker: the game's own loading path plus a summary for level-set authors.
#include "lint.h"

#include <set>

#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"

// Runs the loading path on one file and turns the result into a report line and an error flag. A
// loaded set stays in levelset_list, so the returned pointer holds only until that list is
// cleared; both reporting functions accept the null that a failed load gives.
const LevelSet* lint_load(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!levelset_load_file(path.c_str(), name.c_str()))
        return nullptr;
    // Relies on a successful load appending its set: the newest node is the one just before the
    // list's tail sentinel.
    return static_cast<const LevelSet*>(levelset_list.tail.prev->item);
}

// "marbles/colours" of one level's map.
static std::string marble_count(const Level& level)
{
    int marbles = 0;
    std::set<int> colours;
    for (int x = 0; x < level.map_w; x++)
        for (int y = 0; y < level.map_h; y++)
            if (level.map[x][y].marble >= 0) {
                marbles++;
                // Repeated colours collapse in the set: marbles 2, 2 and 5 give "3/2".
                colours.insert(level.map[x][y].marble);
            }
    return std::to_string(marbles) + "/" + std::to_string(colours.size());
}

std::string lint_summary(const LevelSet* set)
{
    if (!set)
        return "  summary: no good info block; the game cannot play this set";
    if (!set->chapters)
        return "  summary: 0 chapters; the game cannot play this set";
    std::string line = "  summary: chapters " + std::to_string(set->chapter_count) +
                       ", levels " + std::to_string(set->level_count) + " each, limit " +
                       (set->limit_type == LIMIT_TIME ? "time" : "moves");
    // Errors do not cut the line short, so the counts below still appear for an invalid set.
    if (!set->valid)
        line += ", has errors";
    line += "; marbles/colours:";
    for (int c = 0; c < set->chapter_count; c++) {
        if (c > 0)
            line += " |";
        for (int l = 0; l < set->level_count; l++)
            line += " " + marble_count(set->chapters[c].levels[l]);
    }
    return line;
}

int lint_has_error(const LevelSet* set)
{
    return !set || !set->chapters || !set->valid;
}

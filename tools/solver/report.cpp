// Level reports in text and JSON.
#include "report.h"

#include <stdarg.h>
#include <stdio.h>

// Turns one finished LevelReport into a text block, a JSON line or a list of failure lines,
// without changing it. Each of the three starts from the search's outcome: the optimum and steps
// count only when a solution was found, and otherwise no_answer or outcome_name gives the reason.
// Verdicts are then printed in the order they are stored. All the pieces are built by format and
// joined as strings, so nothing here writes to a stream.
static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A piece is cut at 511 characters, so text of unknown length, such as the set name, is joined on
// outside it.
static std::string format(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    return buf;
}

// A level without verdicts passes even when no solution was found; replay_ok counts only for a
// found one.
bool report_passed(const LevelReport& r)
{
    if (r.result.outcome == SOLVE_FOUND && !r.replay_ok)
        return false;
    for (const Verdict& v : r.verdicts)
        if (!v.ok)
            return false;
    return true;
}

static const char* outcome_name(int outcome)
{
    switch (outcome) {
    case SOLVE_FOUND: return "found";
    case SOLVE_NONE: return "none";
    case SOLVE_OVER_BOUND: return "over_bound";
    case SOLVE_TIMED_OUT: return "timed_out";
    // SOLVE_GAVE_UP lands here, as would an outcome added later without a case of its own.
    default: return "gave_up";
    }
}

// Why there is no solution to show, in words.
static std::string no_answer(const LevelReport& r)
{
    switch (r.result.outcome) {
    case SOLVE_NONE: return "no solution";
    case SOLVE_OVER_BOUND: return format("no solution within %d moves", r.bound);
    case SOLVE_TIMED_OUT:
        return format("out of time after %.1f s: no solution charges fewer than %d",
                      r.result.seconds, r.result.lower_bound);
    default:
        return format("search gave up after %llu states", (unsigned long long)r.result.stored);
    }
}

static std::string allowance_text(int limit_type, int32_t allowance)
{
    // Time allowances are in milliseconds and the division drops any part of a second: 90500 gives
    // "90 s". Move allowances are printed as they are.
    if (limit_type == LIMIT_TIME)
        return format("%d s", (int)(allowance / 1000));
    return format("%d", (int)allowance);
}

static std::string memory_text(size_t bytes)
{
    // The unit changes at exactly 1048576 bytes, which gives "1.0 MB"; 1536 bytes give "1.5 KB".
    if (bytes >= 1024 * 1024)
        return format("%.1f MB", (double)bytes / (1024.0 * 1024.0));
    return format("%.1f KB", (double)bytes / 1024.0);
}

std::string report_text(const LevelReport& r)
{
    const SolveResult& s = r.result;
    std::string t = format("chapter %d level %d: ", r.chapter, r.level);
    if (s.outcome == SOLVE_FOUND) {
        // The optimum is the total charge and the second figure the number of steps; they differ
        // when a move charges more than one.
        t += format("optimal %d in %d moves:", s.optimal, (int)s.steps.size());
        for (size_t i = 0; i < s.steps.size(); i++)
            t += format("%s (%d,%d) %s", i ? "," : "", s.steps[i].x, s.steps[i].y,
                        dir_name(s.steps[i].dir));
        if (!r.replay_ok)
            t += " (does not replay)";
    } else {
        t += no_answer(r);
    }
    t += format("\n  expanded %llu, generated %llu, stored %llu, %.3f s, peak %s\n",
                (unsigned long long)s.expanded, (unsigned long long)s.generated,
                (unsigned long long)s.stored, s.seconds, memory_text(s.peak_bytes).c_str());
    // The rolling time is taken from the first verdict alone, and a negative one is left out.
    if (!r.verdicts.empty() && r.limit_type == LIMIT_TIME && r.verdicts[0].rolled >= 0)
        t += format("  rolling %.3f s\n", rolling_ms(r.verdicts[0].rolled) / 1000.0);
    if (!r.verdicts.empty()) {
        // This space and the one in the format below indent the line by two; later verdicts get a
        // comma before theirs.
        t += " ";
        for (size_t i = 0; i < r.verdicts.size(); i++) {
            const Verdict& v = r.verdicts[i];
            t += format("%s %s %s %s", i ? "," : "", difficulty_name(v.difficulty),
                        allowance_text(r.limit_type, v.allowance).c_str(), v.ok ? "ok" : "FAIL");
        }
        t += "\n";
    }
    return t;
}

static std::string json_string(const std::string& s)
{
    std::string j = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            j += '\\', j += (char)c;
        else if (c < 0x20)
            j += format("\\u%04x", c);
        else
            j += (char)c;
    }
    return j + "\"";
}

std::string report_json(const LevelReport& r, const std::string& set_name)
{
    const SolveResult& s = r.result;
    bool found = s.outcome == SOLVE_FOUND;
    std::string j = "{\"set\": " + json_string(set_name);
    j += format(", \"chapter\": %d, \"level\": %d, \"solved\": %s", r.chapter, r.level,
                found ? "true" : "false");
    // Both keys are present either way, null standing for no proven optimum.
    j += found ? format(", \"optimal\": %d, \"moves\": %d", s.optimal, (int)s.steps.size())
               : std::string(", \"optimal\": null, \"moves\": null");
    j += ", \"solution\": [";
    for (size_t i = 0; i < s.steps.size(); i++)
        j += format("%s{\"x\": %d, \"y\": %d, \"dir\": \"%s\"}", i ? ", " : "", s.steps[i].x,
                    s.steps[i].y, dir_name(s.steps[i].dir));
    j += format("], \"outcome\": \"%s\", \"expanded\": %llu, \"generated\": %llu, "
                "\"stored\": %llu, \"seconds\": %.6f, \"peak_bytes\": %llu",
                outcome_name(s.outcome), (unsigned long long)s.expanded,
                (unsigned long long)s.generated, (unsigned long long)s.stored, s.seconds,
                (unsigned long long)s.peak_bytes);
    j += format(", \"lower_bound\": %d", s.lower_bound);
    // The limit is the file's own number, and the allowances below are also raw, unlike the whole
    // seconds of the text report.
    j += format(", \"limit_type\": \"%s\", \"limit\": %d", r.limit_type == LIMIT_TIME ? "time" : "moves",
                (int)r.file_limit);
    // This key is absent without a solution, so a reader must not count on it.
    if (found)
        j += format(", \"replays\": %s", r.replay_ok ? "true" : "false");
    if (!r.verdicts.empty() && r.limit_type == LIMIT_TIME && r.verdicts[0].rolled >= 0)
        j += format(", \"rolling_ms\": %.1f", rolling_ms(r.verdicts[0].rolled));
    j += ", \"check\": [";
    for (size_t i = 0; i < r.verdicts.size(); i++) {
        const Verdict& v = r.verdicts[i];
        j += format("%s{\"difficulty\": \"%s\", \"allowance\": %d, \"ok\": %s}", i ? ", " : "",
                    difficulty_name(v.difficulty), (int)v.allowance, v.ok ? "true" : "false");
    }
    // This can be true beside "solved": false, when the level has no verdicts.
    j += format("], \"passed\": %s}", report_passed(r) ? "true" : "false");
    return j;
}

std::vector<std::string> report_failures(const LevelReport& r, const std::string& set_name)
{
    std::vector<std::string> lines;
    std::string where = "FAIL: " + set_name + format(" chapter %d level %d", r.chapter, r.level);
    const SolveResult& s = r.result;
    // One line stands for the whole level here: the verdicts are not listed for a solution that
    // does not replay.
    if (s.outcome == SOLVE_FOUND && !r.replay_ok) {
        lines.push_back(where + ": the solution does not replay");
        return lines;
    }
    if (s.outcome != SOLVE_FOUND) {
        // Without verdicts nothing was checked, so a missing solution is no failure and the list
        // stays empty.
        if (!r.verdicts.empty())
            lines.push_back(where + ": " + no_answer(r));
        return lines;
    }
    // Passing verdicts add no line. The rolling time keeps a tenth of a second while the allowance
    // is cut to whole seconds, so 92500 against 90000 reads "rolls 92.5 s, allowed 90 s".
    for (const Verdict& v : r.verdicts)
        if (!v.ok && r.limit_type == LIMIT_TIME)
            lines.push_back(where + format(" on %s: rolls %.1f s, allowed %d s",
                                           difficulty_name(v.difficulty),
                                           rolling_ms(v.rolled) / 1000.0,
                                           (int)(v.allowance / 1000)));
        else if (!v.ok)
            lines.push_back(where + format(" on %s: needs %d moves, allowed %d",
                                           difficulty_name(v.difficulty), s.optimal,
                                           (int)v.allowance));
    return lines;
}

// How far each move of a solution rolls, so that a run in a real window waits for the
// marble as long as it really takes instead of as long as the longest move could.
// Usage: pellix-e2e-legs SET-FILE CHAPTER LEVEL STEP...   (a step is "x,yD", D in URDL)
// Prints one line per step: the cells rolled and the legs run.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "game/rules.h"
#include "lint.h"

static int step_dir(char d)
{
    switch (d) {
    case 'U': return DIR_UP;
    case 'R': return DIR_RIGHT;
    case 'D': return DIR_DOWN;
    case 'L': return DIR_LEFT;
    default: return -1;
    }
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: pellix-e2e-legs SET-FILE CHAPTER LEVEL STEP...\n");
        return 2;
    }
    // The parser's console lines go to standard error: standard output is the answer.
    fflush(stdout);
    int saved = dup(1);
    dup2(2, 1);
    const LevelSet* set = lint_load(argv[1]);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    int chapter = atoi(argv[2]), level = atoi(argv[3]);
    if (!set || !set->chapters || chapter < 0 || chapter >= set->chapter_count || level < 0 ||
        level >= set->level_count) {
        fprintf(stderr, "pellix-e2e-legs: no level %d of chapter %d in %s\n", level, chapter,
                argv[1]);
        return 1;
    }
    RulesBoard board;
    rules_board_load(&board, &set->chapters[chapter].levels[level]);
    for (int i = 4; i < argc; i++) {
        int x, y;
        char d;
        MoveResult move;
        if (sscanf(argv[i], "%d,%d%c", &x, &y, &d) != 3 || step_dir(d) < 0 ||
            rules_board_move(&board, rules_board_cell(x, y), step_dir(d), &move) != MOVE_DONE) {
            fprintf(stderr, "pellix-e2e-legs: step %s cannot be played\n", argv[i]);
            return 1;
        }
        printf("%d %d\n", move.rolled, move.legs);
    }
    return 0;
}

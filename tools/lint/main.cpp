// pellix-lint FILE...: checks level-set files as the game would load them.
#include <cstdio>

#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "lint.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: pellix-lint FILE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; i++) {
        const LevelSet* set = lint_load(argv[i]);
        printf("%s\n", lint_summary(set).c_str());
        failed |= lint_has_error(set);
    }
    dl_clear(&levelset_list);
    return failed;
}

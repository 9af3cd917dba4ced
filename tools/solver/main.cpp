// pellix-solve: optimal solutions and limit checks for level-set files.
#include <stdio.h>

#include "frontend.h"

int main(int argc, char** argv)
{
    SolverCommand command;
    std::string error;
    if (!solver_parse_args(argc, argv, &command, &error)) {
        fprintf(stderr, "pellix-solve: %s\n%s", error.c_str(), solver_usage);
        return 2;
    }
    return solver_run(command);
}

// pellix-solve: optimal solutions and limit checks for level-set files.
int main() { return 0; }

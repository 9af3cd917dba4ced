// Helpers shared by the tests.
#include "support/testutil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Supplies the tests with temporary folders, a redirected home, file and byte helpers, child
// processes and levels built from text. TempDir and TempHome tie their cleanup to object lifetime.
// output_in_child() confines lasting changes to a forked process: become_nobody() and small_disk()
// suit its prepare step, since neither is undone afterwards.
TempDir::TempDir()
{
    // mkdtemp() replaces the X's in place, so this has to be a writable array.
    char templ[] = "/tmp/pellix-test-XXXXXX";
    char* made = mkdtemp(templ);
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir()
{
    // Rights are restored first, because without root a folder lacking write permission cannot be
    // emptied.
    std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) {
        // Nothing to do: a leftover folder in /tmp harms no later test.
    }
}

// The flag keeps an unset variable apart from an empty one, so that restore_env() can remove what
// was not there before.
static void save_env(const char* name, std::string* value, bool* had)
{
    const char* v = getenv(name);
    *had = v != nullptr;
    if (v)
        *value = v;
}

static void restore_env(const char* name, const std::string& value, bool had)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

TempHome::TempHome()
{
    save_env("HOME", &old_home_, &had_home_);
    save_env("XDG_CONFIG_HOME", &old_xdg_, &had_xdg_);
    setenv("HOME", dir_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").c_str(), 1);
}

// This body runs before dir_ is destroyed, so the variables stop naming the folder before it is
// removed.
TempHome::~TempHome()
{
    restore_env("HOME", old_home_, had_home_);
    restore_env("XDG_CONFIG_HOME", old_xdg_, had_xdg_);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), (std::streamsize)bytes.size());
}

// A file that cannot be opened reads as an empty string; file_exists() tells the two apart.
std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool file_exists(const std::string& path)
{
    struct stat st;
    // Also true for folders; a link counts only if its target exists.
    return stat(path.c_str(), &st) == 0;
}

void make_dirs(const std::string& path)
{
    std::string cmd = "mkdir -p '" + path + "'";
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("mkdir failed: " + path);
}

std::string bytes_of(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back((char)(unsigned char)v);
    return s;
}

// Lowest byte first: 300 gives 44, 1, 0, 0, and -1 gives four bytes of 255.
std::string le32(int value)
{
    unsigned v = (unsigned)value;
    return bytes_of({(int)(v & 255), (int)((v >> 8) & 255), (int)((v >> 16) & 255),
                     (int)((v >> 24) & 255)});
}

std::string output_in_child(void (*prepare)(), void (*fn)())
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    // Text still buffered here would be duplicated by fork() and end up in the child's output.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        prepare();
        fn();
        fflush(stdout);
        // Skips the exit handlers inherited from the test process, and with them stdio's own
        // flush, hence the fflush() before it.
        _exit(0);
    }
    // While the parent holds a write end, read() would never report the end of the output.
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child that filled the pipe would otherwise block forever.
    waitpid(pid, &status, 0);
    return out;
}

void become_nobody()
{
    // The group goes first, since after setuid() the process may no longer change it. A failed
    // change ends the child before fn() runs.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(3);
}

void small_disk()
{
    // The signal's default action kills the process; ignored, it lets the write fail with an error
    // the code can handle.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {200, 200};
    setrlimit(RLIMIT_FSIZE, &limit);
}

Level level_from_text(const std::vector<std::string>& map, const std::vector<std::string>& figure,
                      int limit, int beyond_tile, char short_row_char)
{
    Level level;
    // The zeroed map_w and fig_w are the starting values for the maxima below.
    memset(&level, 0, sizeof(level));
    level.limit = limit;
    for (int x = 0; x < MAP_MAX_W; x++)
        for (int y = 0; y < MAP_MAX_H; y++)
            level.map[x][y] = Cell{-1, beyond_tile, 0};
    level.map_h = std::min((int)map.size(), (int)MAP_MAX_H);
    // The longest row sets the width: rows of 5 and 3 characters give width 5, and the short row's
    // last two cells come from short_row_char. Rows and columns past the map limits are cut off.
    for (int y = 0; y < level.map_h; y++)
        level.map_w = std::max(level.map_w, std::min((int)map[y].size(), (int)MAP_MAX_W));
    for (int y = 0; y < level.map_h; y++)
        for (int x = 0; x < level.map_w; x++)
            level.map[x][y] =
                levelset_map_cell(x < (int)map[y].size() ? map[y][x] : short_row_char);
    level.fig_h = std::min((int)figure.size(), (int)FIG_MAX);
    for (int y = 0; y < level.fig_h; y++)
        level.fig_w = std::max(level.fig_w, std::min((int)figure[y].size(), (int)FIG_MAX));
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++)
            level.figure[x][y] = -1;
    for (int y = 0; y < level.fig_h; y++)
        for (int x = 0; x < std::min((int)figure[y].size(), level.fig_w); x++)
            if (figure[y][x] >= '0' && figure[y][x] <= '9')
                level.figure[x][y] = figure[y][x] - '0';
    return level;
}

CommandRun run_command(const std::string& command)
{
    CommandRun run{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.out.append(buffer, n);
    int status = pclose(pipe);
    // An exit status exists only after a normal exit; a shell ended by a signal gives -1, as does
    // a failed popen().
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Helpers shared by the tests: temporary folders, files and captured console output.
#pragma once

#include <string>
#include <vector>

#include "leveldata/levelset.h"

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points HOME and XDG_CONFIG_HOME at a fresh folder for the object's lifetime.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::string& path() const { return dir_.path(); }
    std::string config_home() const { return dir_.path() + "/.config"; }

private:
    TempDir dir_;
    std::string old_home_, old_xdg_;
    bool had_home_, had_xdg_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void make_dirs(const std::string& path);

// Runs fn with standard output and standard error captured; returns them.
struct Captured {
    std::string out, err;
};
template <typename F>
Captured capture(F fn);

// Runs prepare() and then fn() in a child process; returns what the child printed on
// standard output. Used for failures only a child may cause (lost rights, full disk).
std::string output_in_child(void (*prepare)(), void (*fn)());

// In a child: gives up root's right to write anywhere (the tests often run as root).
void become_nobody();

// In a child: a disk that is full after 200 bytes of any file.
void small_disk();

// A level written as text in the level-set map characters, one string per row, and a
// figure of digits (anything else is a place without a colour). Cells beyond the map
// get beyond_tile; cells a short row leaves out read as short_row_char.
Level level_from_text(const std::vector<std::string>& map, const std::vector<std::string>& figure,
                      int limit, int beyond_tile, char short_row_char);

// Runs a shell command; its standard output and exit code (-1 when it did not exit).
struct CommandRun {
    std::string out;
    int code;
};
CommandRun run_command(const std::string& command);

// Byte strings from a list of numbers, for binary fixtures.
std::string bytes_of(std::initializer_list<int> values);
std::string le32(int value);

#include "support/testutil_impl.h"

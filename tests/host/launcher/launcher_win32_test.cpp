// The disc browser with Windows paths: either slash ends a folder's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/launcher/launcher_internal.h"

namespace fs = std::filesystem;

namespace {

// A backslash must end a folder's name just as a slash does, also when a path mixes them.
// Otherwise "C:\discs\.cue" would seem to have text in front of its extension and pass as a disc.
TEST(WinLauncherBrowser, BackslashesSeparateNames) {
  struct Case {
    const char* path;
    bool disc;
    const char* name;
  } cases[] = {
      {"C:\\discs\\game.cue", true, "game.cue"}, {"C:\\discs\\.cue", false, ".cue"},
      {"C:\\x.chd\\notes", false, "notes"},      {"C:/discs\\A.CHD", true, "A.CHD"},
      {"C:\\discs/b.Cue", true, "b.Cue"},        {"D:\\a.cue.bak", false, "a.cue.bak"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_disc(c.path), c.disc) << c.path;
    EXPECT_EQ(file_name(c.path), c.name) << c.path;
  }
}

TEST(WinLauncherBrowser, RowsShowTheNamesOnly) {
  // The folder's name is fixed, so leftovers of an interrupted run are removed first. The
  // error_code form keeps a missing folder from throwing.
  const fs::path dir = fs::temp_directory_path() / "qor-browser";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "sub");
  for (const char* f : {"b.cue", "A.CHD", ".cue", "notes.txt"}) std::ofstream(dir / f) << "x";
  Browser b;
  b.open(dir.string());
  std::vector<std::string> rows;
  for (const Browser::Entry& e : b.entries) rows.push_back(file_name(e.path) + (e.folder ? "/" : ""));
  // ".cue" has no name before its extension and is left out along with notes.txt.
  EXPECT_EQ(rows, (std::vector<std::string>{"sub/", "A.CHD", "b.cue"}));
  fs::remove_all(dir, ec);
}

}  // namespace

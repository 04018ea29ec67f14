// The player's folders on Windows: the roaming application data when HOME
// and the XDG variables are unset, and folders made below a drive root.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files/files.h"
#include "host/settings/settings.h"
#include "host/settings/settings_internal.h"

namespace fs = std::filesystem;

namespace {

TEST(WinPlayerPaths, TheRoamingApplicationDataHoldsSettingsAndCards) {
  for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) _putenv_s(v, "");
  char appdata[PC_WIN_PATH];
  ASSERT_EQ(pc_win_appdata(appdata, sizeof appdata), 0);
  PcUserPaths paths;
  char msg[200];
  ASSERT_EQ(pc_user_paths(&paths, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(std::string(paths.settings), std::string(appdata) + "/qor-pc/config.ini");
  EXPECT_EQ(std::string(paths.card1), std::string(appdata) + "/qor-pc/card1.mcd");
  // A drive path in XDG_CONFIG_HOME counts as absolute.
  _putenv_s("XDG_CONFIG_HOME", "D:\\cfg");
  ASSERT_EQ(pc_user_paths(&paths, msg, sizeof msg), 0) << msg;
  EXPECT_STREQ(paths.settings, "D:\\cfg/qor-pc/config.ini");
  _putenv_s("XDG_CONFIG_HOME", "");
}

// A first run makes the settings folder and file from nothing, whether below
// the application data or below a drive path in XDG_CONFIG_HOME.
TEST(WinPlayerPaths, AFirstRunCreatesTheSettingsFile) {
  for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) _putenv_s(v, "");
  char appdata[PC_WIN_PATH];
  ASSERT_EQ(pc_win_appdata(appdata, sizeof appdata), 0);
  const fs::path temp = fs::temp_directory_path() / "qor-first-run";
  std::error_code ec;
  fs::remove_all(temp, ec);
  std::vector<fs::path> roots{temp};
  // Only a fresh profile's folder is used: a player's own settings stay as they are.
  if (!fs::exists(fs::path(appdata) / "qor-pc")) roots.push_back(fs::path(appdata));
  for (const fs::path& root : roots) {
    SCOPED_TRACE(root.string());
    if (root == temp) _putenv_s("XDG_CONFIG_HOME", temp.string().c_str());
    PcUserPaths paths;
    char msg[400];
    ASSERT_EQ(pc_user_paths(&paths, msg, sizeof msg), 0) << msg;
    PcUserConfig rec;
    int created = 0;
    EXPECT_EQ(pc_user_config_load(paths.settings, &rec, &created, msg, sizeof msg), 0) << msg;
    EXPECT_EQ(created, 1);
    std::ifstream in(root / "qor-pc" / "config.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, config_template);
    in.close();
    created = 7;
    EXPECT_EQ(pc_user_config_load(paths.settings, &rec, &created, msg, sizeof msg), 0) << msg;
    EXPECT_EQ(created, 0);
    _putenv_s("XDG_CONFIG_HOME", "");
    fs::remove_all(root / "qor-pc", ec);
  }
  fs::remove_all(temp, ec);
}

TEST(WinPlayerPaths, FoldersAreMadeBelowTheDriveRoot) {
  const fs::path root = fs::temp_directory_path() / "qor-player-paths";
  std::error_code ec;
  fs::remove_all(root, ec);
  std::string file = (root / "a" / "b" / "config.ini").string();
  for (char& c : file)
    if (c == '\\') c = '/';
  ASSERT_EQ(file[1], ':');
  char msg[400];
  ASSERT_EQ(pc_user_ensure_parent(file.c_str(), msg, sizeof msg), 0) << msg;
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  EXPECT_FALSE(fs::exists(root / "a" / "b" / "config.ini"));
  fs::remove_all(root, ec);
}

}  // namespace

// The launcher in a real window on its own X server (xvfb_run.sh), driven
// by its test script: mouse clicks, Tab and gamepad navigation, captures,
// the system file dialog (a stand-in zenity) and the in-window browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "launcher_fixture.h"

namespace {

using namespace qor_test;

// SDL's own state (its D-Bus connection, hint callbacks) goes with SDL_Quit,
// which the program that runs the launcher calls at its end.
struct SdlQuit : ::testing::Environment {
  void TearDown() override { SDL_Quit(); }
};
// Registering during static initialisation puts this in place before the tests run. GoogleTest
// owns the object and calls its TearDown once, after the last test, so SDL stays usable between
// launcher runs.
const auto* const g_sdl_quit = ::testing::AddGlobalTestEnvironment(new SdlQuit);

constexpr u32 TAB = ImGuiKey_Tab;
// Script steps are plain numbers. The SCRIPT_PAD flag marks this one as a gamepad button, where
// TAB is an ImGui key.
constexpr u32 PAD_DOWN = SCRIPT_PAD | SDL_GAMEPAD_BUTTON_DPAD_DOWN;

struct Outcome {
  int result;
  std::string msg;
};

// Runs the launcher once with the scripted steps and the fixture's disc check. An empty path
// becomes a null settings path, and the message is copied out of the local buffer before it goes.
Outcome run(PcUserConfig* cfg, const std::string& path, std::vector<u32> steps) {
  char msg[512] = "";
  const int r = launcher_run(cfg, path.empty() ? nullptr : path.c_str(), std::move(steps), fixture_check, msg, sizeof msg);
  return {r, msg};
}

// Gives each test its own folder, a good disc, an initialised record and a settings path in a cfg
// folder that does not exist yet. Tests change the process environment to steer the file dialog,
// so PATH is saved at the start and everything is undone at the end.
class LauncherX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(std::getenv("SDL_VIDEO_DRIVER"), "x11") << "run through xvfb_run.sh";
    good = make_good_disc(t.path);
    pc_user_config_init(cfg.get());
    settings = (t / "cfg" / "config.ini").string();
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", path.c_str(), 1);
    for (const char* v : {"FAKE_ZENITY_MODE", "FAKE_ZENITY_LOG", "SDL_FILE_DIALOG_DRIVER"}) unsetenv(v);
  }
  // A zenity that logs its arguments, then prints a path, waits for a file or cancels.
  void fake_zenity(const std::string& mode) {
    fs::create_directories(t / "bin");
    // The version query exits before the log line is reached, so it cannot overwrite the arguments
    // of the real dialog call. The mode is read from the environment when the script runs.
    write_text(t / "bin" / "zenity",
               "#!/bin/sh\n"
               "[ \"$1\" = --version ] && { echo 3.44.0; exit 0; }\n"
               "printf '%s\\n' \"$@\" > \"$FAKE_ZENITY_LOG\"\n"
               "case \"$FAKE_ZENITY_MODE\" in\n"
               "  print:*) printf '%s\\n' \"${FAKE_ZENITY_MODE#print:}\"; exit 0;;\n"
               "  wait:*) while [ ! -e \"${FAKE_ZENITY_MODE#wait:}\" ]; do sleep 0.02; done; exit 1;;\n"
               "  *) exit 1;;\n"
               "esac\n");
    fs::permissions(t / "bin" / "zenity", fs::perms::owner_all);
    setenv("FAKE_ZENITY_MODE", mode.c_str(), 1);
    setenv("FAKE_ZENITY_LOG", (t / "zenity.log").c_str(), 1);
    setenv("SDL_FILE_DIALOG_DRIVER", "zenity", 1);
    setenv("PATH", ((t / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  }
  // Lets a waiting zenity go and waits until its callback has freed the request.
  void release_zenity(int alive_before) {
    write_text(t / "go", "");
    // The dialog ends in its own time, so the count is polled. 750 rounds of 20 ms give it about
    // 15 seconds before the check fails.
    for (int i = 0; i < 750 && dialog_requests_alive() != alive_before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(dialog_requests_alive(), alive_before) << "the late callback did not free the request";
  }
  void set_disc(const fs::path& p) { std::snprintf(cfg->disc, sizeof cfg->disc, "%s", p.c_str()); }

  TempDir t;
  fs::path good;
  std::unique_ptr<PcUserConfig> cfg = std::make_unique<PcUserConfig>();
  std::string settings;
  std::string path;
};

// A Shift key held on the server before the program opens any window.
TEST_F(LauncherX11, ShiftHeldBeforeAnyWindowIsSeen) {
  EXPECT_EQ(pc_launcher_shift_held(), 0);
  for (const char* key : {"Shift_L", "Shift_R"}) {
    // The key is pressed on the X server itself, where it stays down until the matching keyup.
    // Leaving that out would make later tests see Shift held.
    ASSERT_EQ(std::system((std::string("xdotool keydown ") + key).c_str()), 0);
    EXPECT_EQ(pc_launcher_shift_held(), 1) << key;
    ASSERT_EQ(std::system((std::string("xdotool keyup ") + key).c_str()), 0);
    EXPECT_EQ(pc_launcher_shift_held(), 0) << key;
  }
}

TEST_F(LauncherX11, StartNeedsAVerifiedDisc) {
  // No disc is set, so the click on Start must do nothing and the launcher goes on to Quit, which
  // returns 0 and writes no settings file.
  Outcome r = run(cfg.get(), settings, {T_START, T_QUIT});
  EXPECT_EQ(r.result, 0) << r.msg;
  EXPECT_FALSE(fs::exists(settings));
  // Tab never reaches a disabled Start.
  r = run(cfg.get(), settings, {script_step(T_START, TAB)});
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.msg, "Launcher test script reached its frame limit");

  set_disc(good);
  r = run(cfg.get(), settings, {T_START});
  ASSERT_EQ(r.result, 1) << r.msg;
  EXPECT_STREQ(cfg->recent[0], good.c_str());
  auto back = std::make_unique<PcUserConfig>();
  char msg[256];
  ASSERT_EQ(pc_user_config_load(settings.c_str(), back.get(), nullptr, msg, sizeof msg), 0) << msg;
  EXPECT_STREQ(back->disc, good.c_str());
  EXPECT_STREQ(back->recent[0], good.c_str());
}

TEST_F(LauncherX11, EveryPageByMouse) {
  set_disc(good);
  cfg->volume = 50;
  // A control can be clicked only on its own page, so each group begins with a page step. The
  // volume starts at 50 so that one click gives a distinct 51. Start comes last because the edits
  // reach the caller's record only through it.
  Outcome r = run(cfg.get(), settings,
              {T_PAGE0 + 1, T_SCALE_PLUS, T_FULLSCREEN, T_LINEAR, T_INTEGER, T_MONITOR_PLUS,  //
               T_PAGE0 + 2, T_LATENCY_PLUS, T_VOLUME_PLUS, T_MUTE,                            //
               T_PAGE0 + 3, T_BIND_KEY, STEP_KEY_K, T_BIND_PAD, STEP_PAD_NORTH,               //
               T_PAGE0 + 4, T_CARD1, T_CARD2_ENABLE, T_CARD2,                                 //
               T_PAGE0 + 5, T_RENDERER, T_RENDERER_SOFTWARE, T_SKIP, T_START});
  ASSERT_EQ(r.result, 1) << r.msg;
  EXPECT_EQ(cfg->scale, 3);
  EXPECT_EQ(cfg->fullscreen, 1);
  EXPECT_EQ(cfg->filter, 1);
  EXPECT_EQ(cfg->fit, 1);
  EXPECT_EQ(cfg->monitor, 1);
  EXPECT_EQ(cfg->audio_latency, 20);
  EXPECT_EQ(cfg->volume, 51);
  EXPECT_EQ(cfg->mute, 1);
  EXPECT_STREQ(cfg->keyboard[0], "K");
  EXPECT_STREQ(cfg->gamepad[0], "y");
  // Start resolves the typed card names once, beside the settings file.
  EXPECT_STREQ(cfg->card1, (t / "cfg" / "first.mcd").c_str());
  EXPECT_EQ(cfg->card2, 1);
  EXPECT_STREQ(cfg->card2_path, (t / "cfg" / "second.mcd").c_str());
  EXPECT_STREQ(cfg->renderer, "software");
  EXPECT_EQ(cfg->skip, 1);

  // The file is loaded into a second record to prove that the values were written and not just
  // handed back in memory.
  auto back = std::make_unique<PcUserConfig>();
  char msg[256];
  ASSERT_EQ(pc_user_config_load(settings.c_str(), back.get(), nullptr, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(back->scale, 3);
  EXPECT_STREQ(back->keyboard[0], "K");
  EXPECT_STREQ(back->gamepad[0], "y");
  EXPECT_STREQ(back->card2_path, (t / "cfg" / "second.mcd").c_str());
  EXPECT_STREQ(back->renderer, "software");
}

TEST_F(LauncherX11, Captures) {
  set_disc(good);
  const u32 page = T_PAGE0 + 3;
  // Each case ends with Start so that the result can be read from the record. In "Start waits for
  // the capture" the first T_START must be ignored, or K would never be stored. In "another page
  // cancels" the page change ends the capture, so the later K goes nowhere.
  struct Case {
    const char* name;
    std::vector<u32> steps;
    const char* key;
    const char* pad;
  } cases[] = {
      {"Escape cancels and does not quit", {page, T_BIND_KEY, STEP_ESCAPE, T_START}, "", ""},
      {"a key is stored", {page, T_BIND_KEY, STEP_KEY_K, T_START}, "K", ""},
      {"Reset empties it", {page, T_BIND_KEY, STEP_KEY_K, T_BIND_KEY_RESET, T_START}, "", ""},
      {"a gamepad capture ignores keys", {page, T_BIND_PAD, STEP_KEY_K, STEP_PAD_NORTH, T_START}, "", "y"},
      {"Reset all", {page, T_BIND_KEY, STEP_KEY_K, T_BIND_PAD, STEP_PAD_NORTH, T_RESET_ALL, T_START}, "", ""},
      {"Start waits for the capture", {page, T_BIND_KEY, T_START, STEP_KEY_K, T_START}, "K", ""},
      {"another page cancels", {page, T_BIND_KEY, T_PAGE0 + 2, page, STEP_KEY_K, T_START}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful run writes into the shared record, so it is set up again or the next case would
    // begin with the last one's bindings.
    pc_user_config_init(cfg.get());
    set_disc(good);
    std::snprintf(cfg->keyboard[0], PC_USER_BINDING, "%s", "");
    Outcome r = run(cfg.get(), settings, c.steps);
    ASSERT_EQ(r.result, 1) << r.msg;
    EXPECT_STREQ(cfg->keyboard[0], c.key);
    EXPECT_STREQ(cfg->gamepad[0], c.pad);
  }
}

TEST_F(LauncherX11, KeysGamepadAndEndings) {
  set_disc(good);
  struct Case {
    const char* name;
    std::vector<u32> steps;
    int result;
    // The default lets a case that does not touch the mute box leave this value out.
    int mute = 0;
  } cases[] = {
      {"Tab to Start", {script_step(T_START, TAB)}, 1},
      {"d-pad to Start", {script_step(T_START, PAD_DOWN)}, 1},
      {"d-pad to a page, Tab to a box", {script_step(T_PAGE0 + 2, PAD_DOWN), script_step(T_MUTE, TAB), T_START}, 1, 1},
      {"Tab to Quit", {script_step(T_QUIT, TAB)}, 0},
      {"Escape", {STEP_ESCAPE}, 0},
      {"close", {STEP_CLOSE}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is removed before each run, so a settings file found afterwards was written by
    // that run. Only a result of 1 may leave one.
    fs::remove_all(t / "cfg");
    cfg->mute = 0;
    Outcome r = run(cfg.get(), settings, c.steps);
    EXPECT_EQ(r.result, c.result) << r.msg;
    EXPECT_EQ(fs::exists(settings), c.result == 1);
    EXPECT_EQ(cfg->mute, c.mute);
  }
}

TEST_F(LauncherX11, NoDialogOpensTheFolderBrowser) {
  setenv("SDL_FILE_DIALOG_DRIVER", "zenity", 1);
  // This folder is never created, so no zenity can be found. The dialog request fails and the
  // launcher falls back to its own browser.
  setenv("PATH", (t / "empty").c_str(), 1);
  fs::create_directories(t / "cfg");
  // The browser starts in the settings folder because no disc is set. It lists a.cue before
  // good.cue, so picking the last disc takes the real one and not the text file.
  write_text(t / "cfg" / "a.cue", "not a cue sheet");
  fs::copy_file(good, t / "cfg" / "good.cue");
  fs::copy_file(t / "good.bin", t / "cfg" / "good.bin");
  Outcome r = run(cfg.get(), settings, {T_BROWSE, T_BROWSER_LAST_DISC, T_START});
  ASSERT_EQ(r.result, 1) << r.msg;
  EXPECT_STREQ(cfg->disc, (t / "cfg" / "good.cue").c_str());
}

TEST_F(LauncherX11, SystemDialogChoosesTheDisc) {
  fake_zenity("print:" + good.string());
  fs::create_directories(t / "cfg");
  // Start is disabled until the dialog's answer has arrived and the disc is verified, so the Tab
  // step cannot reach it too early.
  Outcome r = run(cfg.get(), settings, {T_BROWSE, script_step(T_START, TAB)});
  ASSERT_EQ(r.result, 1) << r.msg;
  EXPECT_STREQ(cfg->disc, good.c_str());
  const std::vector<unsigned char> log = read_file(t / "zenity.log");
  const std::string args(log.begin(), log.end());
  // With no disc chosen yet the dialog must open in the settings folder, which is why cfg was
  // created first. The filters are compared as one run of lines to fix their order.
  EXPECT_NE(args.find("--filename\n" + (t / "cfg").string() + "\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--file-filter=Disc images | *.chd *.cue\n--file-filter=CHD | *.chd\n--file-filter=CUE | *.cue"),
            std::string::npos)
      << args;
}

TEST_F(LauncherX11, OpenDialogHoldsTheLauncher) {
  set_disc(good);
  fake_zenity("wait:" + (t / "go").string());
  const int before = dialog_requests_alive();
  // A close request does not end the launcher while the picker is open; the
  // cancel lets Start go on.
  Outcome r = run(cfg.get(), settings, {T_BROWSE, STEP_CLOSE, STEP_CANCEL_DIALOG, T_START});
  EXPECT_EQ(r.result, 1) << r.msg;
  EXPECT_STREQ(cfg->disc, good.c_str());
  release_zenity(before);

  // A quit ends it with the picker open; the callback comes after the launcher.
  fs::remove(t / "go");
  r = run(cfg.get(), settings, {T_BROWSE, STEP_QUIT_IF_DIALOG});
  EXPECT_EQ(r.result, 0) << r.msg;
  // The launcher has returned, but the pending callback still holds its share of the request, so
  // exactly one more than before is alive.
  EXPECT_EQ(dialog_requests_alive(), before + 1);
  release_zenity(before);
}

}  // namespace

// The launcher's logic without a window: the browser, the dialog hand-off,
// images, the open rule, binding labels and captures, Start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <memory>

#include "launcher_fixture.h"

namespace {

using namespace qor_test;

// The record lives on the heap and is initialised before anyone sees it. A caller gets its own
// copy each time, so a test or a table case can change fields without touching another's settings.
std::unique_ptr<PcUserConfig> defaults() {
  auto c = std::make_unique<PcUserConfig>();
  pc_user_config_init(c.get());
  return c;
}


// Only the last part of the path counts, in either letter case, and the extension needs something
// in front of it. So ".cue" is no disc while "..chd" is, its name being a single dot.
// "/x.chd/a.cue" passes because of a.cue, and "dir.cue/file" fails because the folder's extension
// is ignored. No file is created here, so the answer comes from the text alone.
TEST(LauncherBrowser, IsDiscByExtensionOnly) {
  struct Case {
    const char* path;
    bool disc;
  } cases[] = {
      {"a.cue", true},        {"/x/y/GAME.CHD", true}, {"b.Cue", true},     {".cue", false},
      {"a.cue.bak", false},   {"a.chdx", false},       {"a", false},        {"dir.cue/file", false},
      {"/x.chd/a.cue", true}, {"a.", false},           {"..chd", true},     {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_disc(c.path), c.disc) << c.path;
}

#ifndef _WIN32  // links and a FIFO among the entries
// The slash added to a folder lets one vector comparison check names, order and kind together.
std::vector<std::string> names(const Browser& b) {
  std::vector<std::string> v;
  for (const Browser::Entry& e : b.entries) v.push_back(fs::path(e.path).filename().generic_string() + (e.folder ? "/" : ""));
  return v;
}

// Names are compared by character code within each group, not by alphabet. '.' sorts before 'A'
// and 'A' before 'a', which puts ".hidden.cue" first and "A.CHD" ahead of "a.chd". "a.chd" comes
// before "alias.cue" because '.' sorts before 'l'. A folder called "folder.cue" stays among the
// folders whatever its extension says.
TEST(LauncherBrowser, ListsFoldersThenDiscsInCodeOrder) {
  TempDir t;
  for (const char* f : {"b.cue", "A.CHD", "a.chd", "notes.txt", ".hidden.cue"}) write_text(t / f, "x");
  for (const char* d : {"z", "B", "folder.cue"}) fs::create_directory(t / d);
  // Links are judged by what they lead to: the link to "z" is listed as a folder and the link to
  // b.cue as a disc.
  fs::create_directory_symlink(t / "z", t / "linked");
  fs::create_symlink(t / "b.cue", t / "alias.cue");
  // This link leads nowhere and the FIFO below is not a regular file. Both have a disc's
  // extension, yet neither may appear in the list.
  fs::create_symlink(t / "missing.cue", t / "broken.cue");
  ASSERT_EQ(::mkfifo((t / "pipe.cue").c_str(), 0600), 0);
  Browser b;
  b.open(t.path.generic_string());
  EXPECT_TRUE(b.is_open);
  EXPECT_EQ(b.message, "");
  EXPECT_EQ(names(b), (std::vector<std::string>{"B/", "folder.cue/", "linked/", "z/", ".hidden.cue", "A.CHD", "a.chd",
                                                "alias.cue", "b.cue"}));
}
#endif

TEST(LauncherBrowser, ListingErrorsGiveTheSystemText) {
  TempDir t;
  write_text(t / "file", "x");
  struct Case {
    fs::path folder;
    const char* message;
  } cases[] = {{t / "gone", "No such file or directory"}, {t / "file", "Not a directory"}};
  for (const Case& c : cases) {
    Browser b;
    // The planted entry shows that a failed open() also clears what an earlier listing left, so
    // the message never stands above rows of another folder.
    b.entries.push_back({"stale", false});
    b.open(c.folder.generic_string());
    EXPECT_EQ(b.message, c.message) << c.folder;
    EXPECT_TRUE(b.entries.empty());
  }
}

// The folder is looked for in order: the disc's own, then the settings file's, then the working
// folder. A candidate that does not exist is passed over, as the "/nowhere" and "missing" rows
// show. With settings in cfg, "../discs/./x.chd" resolves to cfg/../discs and comes back
// normalised as discs.
TEST(LauncherBrowser, BrowsingStartsBesideTheDiscOrTheSettings) {
  TempDir t;
  fs::create_directories(t / "cfg");
  fs::create_directories(t / "discs" / "sub");
  const fs::path cwd = fs::current_path();
  // The working folder belongs to the whole process, so it is put back at the end. The checks in
  // between are EXPECTs, which do not leave the test early and skip that step.
  fs::current_path(t.path);
  const std::string here = t.path.generic_string();
  struct Case {
    const char* disc;
    std::string settings;  // "" = none
    std::string want;
  } cases[] = {
      {"discs/sub/x.cue", "", here + "/discs/sub"},                       // relative disc, no settings path
      {"", (t / "cfg/config.ini").generic_string(), here + "/cfg"},               // no disc: the settings folder
      {"../discs/./x.chd", (t / "cfg/config.ini").generic_string(), here + "/discs"},  // relative to the settings folder
      {"/nowhere/at/all.cue", (t / "cfg/config.ini").generic_string(), here + "/cfg"},
      {"", "config.ini", here},                                           // no folder part: the working folder
      {"", (t / "missing/config.ini").generic_string(), here},
  };
  for (const Case& c : cases) {
    auto cfg = defaults();
    std::snprintf(cfg->disc, sizeof cfg->disc, "%s", c.disc);
    // An empty settings string in the table is passed on as a null pointer, the way a caller
    // without a settings file would do it.
    EXPECT_EQ(browse_directory(cfg.get(), c.settings.empty() ? nullptr : c.settings.c_str()), c.want)
        << c.disc << " / " << c.settings;
  }
  fs::current_path(cwd);
}

TEST(LauncherDialog, CallbackOutcomes) {
  // PC_USER_PATH counts the terminating zero, so PC_USER_PATH - 1 characters is the longest path
  // that fits. One more must be reported as too long, with the stored path left empty instead of
  // cut.
  const std::string longest(PC_USER_PATH - 1, 'p');
  const std::string too_long(PC_USER_PATH, 'p');
  const char* chosen[] = {"/discs/a.cue", nullptr};
  const char* empty_list[] = {nullptr};
  const char* zenity_cancel[] = {"", nullptr};
  const char* at_limit[] = {longest.c_str(), nullptr};
  const char* over[] = {too_long.c_str(), nullptr};
  // The three ways to get no file differ: a null list is a failure, while an empty list and a list
  // whose first name is empty both count as a cancel.
  struct Case {
    const char* const* files;
    int outcome;
    std::string path;
  } cases[] = {
      {nullptr, DIALOG_FAILED, ""},          {empty_list, DIALOG_CANCELLED, ""}, {zenity_cancel, DIALOG_CANCELLED, ""},
      {chosen, DIALOG_CHOSEN, "/discs/a.cue"}, {at_limit, DIALOG_CHOSEN, longest}, {over, DIALOG_TOO_LONG, ""},
  };
  for (const Case& c : cases) {
    auto req = std::make_shared<DialogRequest>();
    // The callback receives a heap-allocated shared_ptr through its user data pointer and must
    // delete it. Afterwards the test's own pointer is the only share left, which the use count of
    // 1 confirms.
    receive_dialog(new std::shared_ptr<DialogRequest>(req), c.files, 0);
    EXPECT_EQ(req->outcome.load(), c.outcome);
    EXPECT_EQ(std::string(req->path), c.path);
    EXPECT_EQ(req.use_count(), 1) << "the callback keeps its share";
  }
}

// Two shares hold the request: the shell's and the one meant for the callback. When the shell goes
// first, the request must stay alive because the callback still writes into it, and the callback's
// own share then frees it. The count is compared with its value at the start, so requests from
// other tests do not matter.
TEST(LauncherDialog, RequestOutlivesTheShellUntilTheCallback) {
  const int before = dialog_requests_alive();
  auto cfg = defaults();
  auto* holder = new std::shared_ptr<DialogRequest>(std::make_shared<DialogRequest>());
  {
    Shell shell(cfg.get(), nullptr);
    shell.dialog = *holder;
    EXPECT_TRUE(shell.dialog_pending());
  }
  EXPECT_EQ(dialog_requests_alive(), before + 1);
  const char* files[] = {"/late/a.cue", nullptr};
  receive_dialog(holder, files, 0);
  EXPECT_EQ(dialog_requests_alive(), before);
}

TEST(LauncherImage, DecodesRealJpegsAndRefusesTheRest) {
  TempDir t;
  int status = 0;
  // ImageMagick writes a baseline JPEG for "None" and a progressive one for "Plane", so both kinds
  // of coding go through the decoder.
  for (const char* mode : {"None", "Plane"}) {
    const fs::path p = t / (std::string("red-") + mode + ".jpg");
    std::string out = shell("convert -size 3x2 xc:'#ff0000' -interlace " + std::string(mode) + " -quality 100 " +
                                quote(p.generic_string()),
                            &status);
    ASSERT_EQ(status, 0) << "ImageMagick's convert is needed (tools/deps.sh installs it): " << out;
    const std::vector<unsigned char> jpg = read_file(p);
    SDL_Surface* s = pc_launcher_image_decode(jpg.data(), jpg.size());
    ASSERT_NE(s, nullptr) << mode << ": " << SDL_GetError();
    EXPECT_EQ(s->w, 3);
    EXPECT_EQ(s->h, 2);
    EXPECT_EQ(s->format, SDL_PIXELFORMAT_RGBA32);
    const auto* px = static_cast<const unsigned char*>(s->pixels);
    // JPEG is lossy even at quality 100, so the colours get a margin of 15. Alpha is not part of
    // the file and must be exactly 255.
    EXPECT_GE(px[0], 240);
    EXPECT_LE(px[1], 15);
    EXPECT_LE(px[2], 15);
    EXPECT_EQ(px[3], 255);
    SDL_DestroySurface(s);
  }

  // The banner built into the program goes through the same decoder, and its size is fixed here.
  // Replacing the picture with one of another size needs these numbers changed too.
  SDL_Surface* banner = pc_launcher_image_decode(pc_launcher_banner_jpg, pc_launcher_banner_jpg_size);
  ASSERT_NE(banner, nullptr) << SDL_GetError();
  EXPECT_EQ(banner->w, 1600);
  EXPECT_EQ(banner->h, 533);
  SDL_DestroySurface(banner);

  // SOI, then one segment, then the frame header of the given size.
  auto jpeg = [](std::vector<unsigned char> body) {
    static constexpr unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xD0};
    body.insert(body.begin(), std::begin(head), std::end(head));
    return body;
  };
  // These inputs end at or before the damaged part and hold no picture data, so the refusal has to
  // come from the headers alone. 9000x1 breaks the upper limit of 8192 and 16x0 the lower limit of
  // 1, and both name the size they found.
  struct Case {
    std::vector<unsigned char> bytes;
    const char* error;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF}, "the image is empty or too large"},
      {{'G', 'I', 'F', '8', '9', 'a'}, "the image is neither PNG nor JPEG"},
      {jpeg({0xFF, 0xC2, 0x00, 0x0B, 8, 0x00, 0x01, 0x23, 0x28, 1, 1, 0x11, 0}), "the JPEG is 9000x1, not 1..8192 pixels on a side"},
      {jpeg({0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x00, 0x00, 0x10, 1, 1, 0x11, 0}), "the JPEG is 16x0, not 1..8192 pixels on a side"},
      {jpeg({0xFF, 0xC0, 0x00, 0x06, 8, 0x00, 0x10, 0x00}), "the image is neither PNG nor JPEG"},  // too short a header
      {jpeg({0xFF, 0xDA, 0x00, 0x08, 0, 0, 0, 0, 0, 0}), "the image is neither PNG nor JPEG"},   // scan first
      {jpeg({0xFF, 0xC4, 0x00, 0x40, 0}), "the image is neither PNG nor JPEG"},                  // runs off the end
      {jpeg({0xFF, 0xD9}), "the image is neither PNG nor JPEG"},
      {jpeg({0x12, 0x34}), "the image is neither PNG nor JPEG"},  // no marker where one belongs
  };
  for (const Case& c : cases) {
    // SDL keeps the last error until it is replaced or cleared. Without this, a refusal that set
    // no message could pass on the text of the case before.
    SDL_ClearError();
    EXPECT_EQ(pc_launcher_image_decode(c.bytes.data(), c.bytes.size()), nullptr);
    EXPECT_STREQ(SDL_GetError(), c.error);
  }
}

TEST(LauncherImage, PngThroughSdlsReader) {
  TempDir t;
  int status = 0;
  const fs::path p = t / "blue.png";
  shell("convert -size 4x5 xc:'#0000ff' " + quote(p.generic_string()), &status);
  ASSERT_EQ(status, 0);
  const std::vector<unsigned char> png = read_file(p);
  // The outcome depends on the SDL the test is compiled against: from 3.4.0 on the picture must
  // decode, and with an older one the refusal must say that there is no PNG reader.
  SDL_Surface* s = pc_launcher_image_decode(png.data(), png.size());
#if SDL_VERSION_ATLEAST(3, 4, 0)
  ASSERT_NE(s, nullptr) << SDL_GetError();
  EXPECT_EQ(s->w, 4);
  // Blue is the third byte of a pixel in the RGBA32 layout.
  EXPECT_EQ(static_cast<const unsigned char*>(s->pixels)[2], 255);
  SDL_DestroySurface(s);
#else
  EXPECT_EQ(s, nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("no PNG reader"), std::string::npos) << SDL_GetError();
#endif
}

// A non-zero option decides by itself: 1 opens, 2 does not even with Shift held, and neither does
// -1. With 0, Shift opens the launcher whatever the disc and skip say. Without Shift it opens only
// when there is neither a disc nor the skip setting.
TEST(LauncherOpenRule, OptionShiftDiscAndSkip) {
  struct Case {
    int option, disc, skip, shift, opens;
  } cases[] = {
      {1, 1, 1, 0, 1}, {2, 0, 0, 1, 0}, {-1, 0, 0, 0, 0}, {0, 1, 1, 1, 1},
      {0, 0, 0, 0, 1}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc_launcher_should_open(c.option, c.disc, c.skip, c.shift), c.opens)
        << c.option << c.disc << c.skip << c.shift;
  // The keyboard's state as SDL reports it, held open so it is not reset.
  ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
  // Left Shift alone must count and Ctrl must not. The state is set back to none afterwards so
  // that no modifier is left for later tests.
  SDL_SetModState(SDL_KMOD_LSHIFT);
  EXPECT_EQ(pc_launcher_shift_held(), 1);
  SDL_SetModState(SDL_KMOD_CTRL);
  EXPECT_EQ(pc_launcher_shift_held(), 0);
  SDL_SetModState(SDL_KMOD_NONE);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(LauncherRun, NeedsASettingsRecord) {
  char msg[64] = "";
  EXPECT_EQ(pc_launcher_run(nullptr, nullptr, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "Launcher needs a configuration");
  // A caller may also give no message buffer at all, and the call must still fail cleanly with -1.
  EXPECT_EQ(pc_launcher_run(nullptr, nullptr, nullptr, 0), -1);
}

TEST(LauncherBindings, LabelsAndCaptures) {
  auto cfg = defaults();
  // Row 4 gets a name of its own, which becomes its label. The rows below are left as initialised
  // and show the standard name for the device, keyboard for 0 and gamepad for 1. A row without
  // one, and a missing record, both read "None".
  std::snprintf(cfg->keyboard[4], PC_USER_BINDING, "%s", "I");
  EXPECT_STREQ(pc_launcher_binding_label(cfg.get(), 4, 0), "I");
  EXPECT_STREQ(pc_launcher_binding_label(cfg.get(), 0, 0), "Right Shift");
  EXPECT_STREQ(pc_launcher_binding_label(cfg.get(), 0, 1), "back");
  EXPECT_STREQ(pc_launcher_binding_label(cfg.get(), 14, 1), "a");
  EXPECT_STREQ(pc_launcher_binding_label(cfg.get(), 8, 1), "left_trigger");
  EXPECT_STREQ(pc_launcher_binding_label(cfg.get(), 1, 0), "None");  // l3 has no key
  EXPECT_STREQ(pc_launcher_binding_label(nullptr, 0, 0), "None");

  auto key = [](SDL_Scancode sc, bool repeat) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = sc;
    e.key.repeat = repeat;
    e.key.down = true;
    // SDL stamps events in nanoseconds. The extra 1,000,000 (one millisecond) keeps the stamp
    // above the capture_since of 2 used below even if the clock still reads almost zero.
    e.common.timestamp = SDL_GetTicksNS() + 1000000;
    return e;
  };
  auto pad = [](SDL_EventType type, int which, int value) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so only the member that belongs to the event type may be filled in.
    if (type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) e.gbutton.button = static_cast<Uint8>(which);
    else e.gaxis.axis = static_cast<Uint8>(which), e.gaxis.value = static_cast<Sint16>(value);
    e.common.timestamp = SDL_GetTicksNS() + 1000000;
    return e;
  };
  SDL_Event stale = key(SDL_SCANCODE_J, false);
  stale.common.timestamp = 1;
  // Device 0 captures from the keyboard and 1 from the gamepad, and each ignores the other's
  // input, except that Escape cancels both. A trigger counts from 16384, so 16383 leaves the
  // capture running. A stick never counts, not even at its full 32767.
  struct Case {
    int device;
    SDL_Event event;
    bool taken;
    const char* stored;  // the row's name afterwards
    bool capturing;      // still capturing afterwards
  } cases[] = {
      {0, key(SDL_SCANCODE_K, false), true, "K", false},
      {0, key(SDL_SCANCODE_K, true), false, "", true},  // a repeat
      {0, key(SDL_SCANCODE_ESCAPE, false), true, "", false},
      {0, key(SDL_SCANCODE_F11, false), false, "", true},  // the window keeps F11
      {0, stale, false, "", true},                          // older than the capture
      {0, pad(SDL_EVENT_GAMEPAD_BUTTON_DOWN, SDL_GAMEPAD_BUTTON_NORTH, 0), false, "", true},
      {1, pad(SDL_EVENT_GAMEPAD_BUTTON_DOWN, SDL_GAMEPAD_BUTTON_NORTH, 0), true, "y", false},
      {1, key(SDL_SCANCODE_K, false), false, "", true},
      {1, key(SDL_SCANCODE_ESCAPE, false), true, "", false},
      {1, pad(SDL_EVENT_GAMEPAD_AXIS_MOTION, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16384), true, "right_trigger", false},
      {1, pad(SDL_EVENT_GAMEPAD_AXIS_MOTION, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16383), false, "", true},
      {1, pad(SDL_EVENT_GAMEPAD_AXIS_MOTION, SDL_GAMEPAD_AXIS_LEFTX, 32767), false, "", true},
  };
  for (const Case& c : cases) {
    // A new record for each case makes an expected "" meaningful, since no earlier capture can
    // have filled row 3.
    auto fresh = defaults();
    Shell shell(fresh.get(), nullptr);
    shell.capture_row = 3;
    shell.capture_device = c.device;
    // Between the stale event and every other one, however long building them took.
    shell.capture_since = 2;
    EXPECT_EQ(shell.capture_event(c.event), c.taken) << c.stored;
    EXPECT_STREQ(c.device ? fresh->gamepad[3] : fresh->keyboard[3], c.stored);
    // A negative capture_row means that no capture is running.
    EXPECT_EQ(shell.capture_row >= 0, c.capturing);
  }
}

TEST(LauncherShell, StatusAndChoosingADisc) {
  TempDir t;
  const fs::path good = make_good_disc(t.path);
  write_text(t / "other.cue.bak", "x");
  auto cfg = defaults();
  Shell shell(cfg.get(), nullptr, fixture_check);
  EXPECT_EQ(shell.status, "Select a CHD or CUE image.");
  EXPECT_FALSE(shell.verified);

  // A refused path is explained in selection and leaves the stored disc as it was. The second path
  // has PC_USER_PATH characters, one too many with its terminator, and gets the length message
  // although its extension is wrong as well.
  shell.set_disc((t / "other.cue.bak").generic_string().c_str());
  EXPECT_EQ(shell.selection, "Select a CHD or CUE file.");
  EXPECT_STREQ(cfg->disc, "");
  shell.set_disc(std::string(PC_USER_PATH, 'x').c_str());
  EXPECT_EQ(shell.selection, "The selected path is too long.");

  // The open browser and the old bottom line are planted so that the checks below can see
  // set_disc() close the one and clear the other.
  shell.browser.open(t.path.generic_string());
  shell.bottom = "old";
  shell.set_disc(good.generic_string().c_str());
  EXPECT_STREQ(cfg->disc, good.generic_string().c_str());
  EXPECT_TRUE(shell.verified);
  EXPECT_EQ(shell.status, "Orvanta (USA) disc verified.");
  EXPECT_EQ(shell.selection, "");
  EXPECT_EQ(shell.bottom, "");
  EXPECT_FALSE(shell.browser.is_open);

  // The extension is acceptable, so this path gets as far as the disc check. Its failure is shown
  // in status, where the refusals above used selection.
  shell.set_disc((t / "missing.chd").generic_string().c_str());
  EXPECT_FALSE(shell.verified);
  EXPECT_EQ(shell.status, "file not found");
}

TEST(LauncherShell, StartChecksAgainCardsAndSaves) {
  TempDir t;
  const fs::path good = make_good_disc(t.path);
  const fs::path cfg_path = t / "cfg" / "config.ini";
  // start() returns 1 to go ahead and 2 to stay in the launcher with the reason in bottom. The
  // page tells where the user ends up: 0 for a disc problem, 4 for a memory card, and the page
  // already shown when saving fails. "config.ini" has no folder part, so a relative card name has
  // nothing to be resolved against.
  struct Case {
    const char* name;
    std::string settings_path;  // "" = none
    const char* card1;
    bool remove_disc;
    int result;
    int page;
    std::string bottom;
  } cases[] = {
      {"saved", cfg_path.generic_string(), "cards/one.mcd", false, 1, 2, ""},
      {"no settings path", "", "", false, 1, 2, ""},
      {"disc gone", cfg_path.generic_string(), "", true, 2, 0, "file not found"},
      {"card beside a bare settings name", "config.ini", "one.mcd", false, 2, 4,
       "A memory card path is too long or cannot be resolved."},
      {"cannot save", (t / "plain" / "config.ini").generic_string(), "", false, 2, 2, "cannot "},
  };
  // A regular file named "plain" makes the folder for "plain/config.ini" impossible to create,
  // which forces the save to fail.
  write_text(t / "plain", "a file where a folder should be");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(t / "cfg");
    const fs::path disc = c.remove_disc ? t / "gone.cue" : good;
    if (c.remove_disc) fs::copy_file(good, disc), fs::copy_file(t / "good.bin", t / "gone.bin");
    auto cfg = defaults();
    std::snprintf(cfg->disc, sizeof cfg->disc, "%s", disc.generic_string().c_str());
    std::snprintf(cfg->card1, sizeof cfg->card1, "%s", c.card1);
    Shell shell(cfg.get(), c.settings_path.empty() ? nullptr : c.settings_path.c_str(), fixture_check);
    // The disc is still there when the shell checks it at construction. It is removed only
    // afterwards, so the "disc gone" case passes only if start() checks again and does not rely on
    // the earlier result.
    ASSERT_TRUE(shell.verified);
    shell.page = 2;
    if (c.remove_disc) fs::remove(disc);
    EXPECT_EQ(shell.start(), c.result);
    EXPECT_EQ(shell.page, c.page);
    // Only the beginning is compared, because the rest of a save error depends on the system. An
    // empty expected text therefore matches whatever bottom holds.
    EXPECT_EQ(shell.bottom.substr(0, c.bottom.size()), c.bottom);
    // Only a successful Start adopts the copy with the disc first in the recent list.
    EXPECT_STREQ(cfg->recent[0], c.result == 1 ? disc.generic_string().c_str() : "");
    if (c.result == 1 && !c.settings_path.empty()) {
      auto back = defaults();
      char msg[256];
      ASSERT_EQ(pc_user_config_load(c.settings_path.c_str(), back.get(), nullptr, msg, sizeof msg), 0) << msg;
      EXPECT_STREQ(back->disc, disc.generic_string().c_str());
      EXPECT_STREQ(back->recent[0], disc.generic_string().c_str());
      // The relative "cards/one.mcd" is saved as a full path below the settings file's folder,
      // here cfg/cards/one.mcd.
      EXPECT_STREQ(back->card1, (cfg_path.parent_path() / c.card1).generic_string().c_str());
      // The run that follows Start uses the very file the next load names.
      EXPECT_STREQ(cfg->card1, back->card1);
    }
    if (c.remove_disc) fs::remove(t / "gone.bin");
  }
}

// The build's own check: a build without the supported disc's digest (the
// default) starts any readable disc with a boot executable and says that its
// digest was not checked.
TEST(LauncherShell, TheShippedCheckStartsADiscInABuildWithoutADigest) {
  TempDir t;
  const fs::path good = make_good_disc(t.path);
  const fs::path cfg_path = t / "cfg" / "config.ini";
  auto cfg = defaults();
  std::snprintf(cfg->disc, sizeof cfg->disc, "%s", good.generic_string().c_str());
  // No check function is passed, so the shell uses its default one and not the fixture's.
  Shell shell(cfg.get(), cfg_path.generic_string().c_str());
  // In a build that has a digest, the small test disc cannot match it. The disc is then refused
  // and start() stays in the launcher with 2.
  if (*QOR_SUPPORTED_EXE_SHA1) {
    EXPECT_FALSE(shell.verified);
    EXPECT_EQ(shell.status, "this is not Orvanta (USA)");
    EXPECT_EQ(shell.start(), 2);
    return;
  }
  EXPECT_TRUE(shell.verified);
  EXPECT_EQ(shell.status,
            "Disc readable. This copy of the program cannot tell whether it is Orvanta (USA): it was built "
            "without the game disc's fingerprint, so any disc with a boot program starts.");
  EXPECT_EQ(shell.start(), 1) << shell.bottom;
  auto back = defaults();
  char msg[256];
  ASSERT_EQ(pc_user_config_load(cfg_path.generic_string().c_str(), back.get(), nullptr, msg, sizeof msg), 0) << msg;
  EXPECT_STREQ(back->disc, good.generic_string().c_str());
  // A disc without a boot executable still stays dimmed.
  write_file(t / "empty.txt", std::vector<unsigned char>(16, 'x'));
  // This image is readable but has no boot executable, which is refused even when no digest can be
  // compared.
  make_disc(t / "noexe.cue", {"--file", "OTHER.BIN=" + (t / "empty.txt").generic_string()});
  shell.set_disc((t / "noexe.cue").generic_string().c_str());
  EXPECT_FALSE(shell.verified);
  EXPECT_EQ(shell.status, "this is not Orvanta (USA)");
}

}  // namespace

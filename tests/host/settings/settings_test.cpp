/*
 * Checks how player settings are read from and written to an INI file, mostly against real files
 * in a temporary folder. The usual path is to write text to the file, load it into one record,
 * change fields, save, and compare the bytes on disk with the expected text. Loading puts fields
 * the file leaves out back to their defaults, which lets one test load many texts into the same
 * record. The later tests cover the helpers for disc paths, recent discs, player folders and key
 * order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/files/files.h"
#include "host/settings/settings.h"
#include "host/settings/settings_internal.h"
#include "support/fifo.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that CRLF ends and control bytes compare exactly. A file that cannot be
// opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The string's own size is written, so a NUL inside the text reaches the
// disk, and the stream closes on return, before the caller loads the file.
void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Changes the first match only. When the text is absent it records a failure and returns the
// string unchanged, so the comparison that follows fails as well.
std::string replace_once(std::string s, const std::string& from, const std::string& to) {
  auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Each test runs on a new instance, with its own folder and its own record at defaults. Tests may
// point path elsewhere; what they make below root goes away with it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in this string with a unique name, so it needs a
    // writable buffer and the name is taken from it only after the call.
    std::string tmpl = (fs::temp_directory_path() / "qor-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    dir = root / "conf";
    fs::create_directory(dir);
    path = (dir / "config.ini").string();
    // The fixture owns the record until TearDown. Plain new leaves its members unset, so the init
    // call has to come before anything reads them.
    rec = new PcUserConfig;
    pc_user_config_init(rec);
  }
  void TearDown() override {
    // Runs even when SetUp stopped early, in which case rec is still null and deleting it does
    // nothing.
    delete rec;
    fs::remove_all(root);
  }
  // Loads the file, returning what was warned.
  std::string load(int* created = nullptr) {
    ::testing::internal::CaptureStderr();
    // The capture is closed before the result is checked, because a second capture may not start
    // while one is open. A failed load is only recorded, and the warnings are still returned.
    int r = pc_user_config_load(path.c_str(), rec, created, msg, sizeof msg);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 0) << msg;
    return err;
  }
  // Leaves the result to the caller, since some tests expect -1 and then read the reason from msg.
  int save() { return pc_user_config_save(path.c_str(), rec, msg, sizeof msg); }
  // Lists files in dir whose names begin with the temporary prefix; rfind with position 0 matches
  // only at the start of the name. After a finished save the list must be empty.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(".qor-config.", 0) == 0) out.push_back(e.path().string());
    return out;
  }

  fs::path root, dir;
  std::string path;
  PcUserConfig* rec = nullptr;
  // Messages quote whole paths. The longest one used here is 4,091 bytes, so a buffer of 4,096
  // could not hold it together with the words around it.
  char msg[8192] = {};
};

// Three lines set scale: 5 before any header, where keys count as [game], 2 inside [game], and 4
// in an unknown section. The last one that counts is the 2, so that is the line the save has to
// edit.
TEST_F(Settings, OneChangedKeyRewritesOnlyItsLastLine) {
  // Comments, odd spacing, duplicates, unknown keys and sections, a refused
  // NUL line and an over-long line, CRLF line ends and no final newline.
  std::string text =
      "; player notes\r\n"
      "scale=5\r\n"
      "[game]\r\n"
      "  scale =  2   \r\n"
      "mystery = 7\r\n"
      "badline=1\r\n"
      "\r\n"
      "[Extra]\r\n"
      "scale=4\r\n"
      "[display]\r\n"
      "filter = linear\r\n"
      "[game]\r\n"
      "fullscreen=1\r\n" +
      std::string(5000, 'y') +
      "\r\n"
      "# the end";
  // The NUL is inserted afterwards because a literal converted to a string ends at its first NUL.
  // The line becomes "bad", NUL, "line=1".
  text.insert(text.find("bad") + 3, 1, '\0');
  spit(path, text);
  std::string warned = load();
  EXPECT_EQ(rec->scale, 2);
  EXPECT_EQ(rec->filter, 1);
  EXPECT_EQ(rec->fullscreen, 1);
  // The numbers count raw lines from 1. Refused lines count once each however long they are, which
  // is why the 5,000-byte line is 14.
  EXPECT_NE(warned.find("config " + path + ":5: invalid mystery; using default"), std::string::npos) << warned;
  EXPECT_NE(warned.find(":6: invalid line (too long or contains NUL)"), std::string::npos) << warned;
  EXPECT_NE(warned.find(":8: invalid section"), std::string::npos) << warned;
  EXPECT_NE(warned.find(":9: invalid scale"), std::string::npos) << warned;
  EXPECT_NE(warned.find(":14: invalid line (too long or contains NUL)"), std::string::npos) << warned;

  rec->scale = 3;
  ASSERT_EQ(save(), 0) << msg;
  // One digit differs. The odd spacing, the CRLF ends, the refused lines and the missing final
  // newline all come back byte for byte.
  EXPECT_EQ(slurp(path), replace_once(text, "  scale =  2   \r\n", "  scale =  3   \r\n"));
  EXPECT_TRUE(leftovers().empty());
}

// A garbage key is warned about with its control bytes escaped, so that it
// cannot move the cursor or retitle the terminal; a binding keeps its line
// for the warning of an input the start refuses.
TEST_F(Settings, WarningsEscapeControlBytesAndBindingsKeepTheirLines) {
  struct Case {
    std::string key, shown;
  } cases[] = {
      {"plain", "plain"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {"t\x1b]0;owned\x07", "t\\x1B]0;owned\\x07"},
      {"del\x7f", "del\\x7F"},
      {"csi\xc2\x9b" "1m", "csi\\xC2\\x9B1m"},
      {"back\\slash", "back\\x5Cslash"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  // Both bytes of C2 9B are escaped because together they encode a control character, while C3 A9
  // is a printable letter and passes through. The backslash is escaped too, so a key that spells
  // out \x1B cannot be mistaken for an escaped control byte.
  for (const Case& c : cases) {
    spit(path, "[game]\n" + c.key + "=1\n[keyboard]\n\ncross=Q\n[gamepad]\ncircle=south\n");
    pc_user_config_init(rec);
    const std::string warned = load();
    // Equality instead of a search shows that this is the one warning: the bindings themselves are
    // accepted without any.
    EXPECT_EQ(warned, "pc_game: config " + path + ":2: invalid " + c.shown + "; using default\n") << c.shown;
    EXPECT_EQ(rec->keyboard_line[14], 5u);
    EXPECT_EQ(rec->gamepad_line[13], 7u);
    EXPECT_EQ(rec->keyboard_line[13], 0u);
  }
}

// scale=02 reads as 2. Since the record still agrees with the file, the save must not tidy it to
// scale=2.
TEST_F(Settings, SavingWhatTheFileSaysWritesNothing) {
  std::string text = "[audio]\nvolume = 100\n[game]\nfullscreen=1\nscale=02\n";
  spit(path, text);
  load();
  auto before = fs::last_write_time(path);
  std::uint64_t ino = 0, ino_after = 0;
  PcStat st{};
  // A save that replaced the file would give it another inode number. That is checked besides the
  // write time, which may be too coarse to show two writes close together.
  ASSERT_EQ(pc_win_stat(path.c_str(), &st), 0);
  ino = st.ino;
  ASSERT_EQ(save(), 0) << msg;
  ASSERT_EQ(pc_win_stat(path.c_str(), &st), 0);
  ino_after = st.ino;
  EXPECT_EQ(ino, ino_after);  // not replaced
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(slurp(path), text);
}

// With no file to edit, a record at its defaults yields the full commented template, while a
// changed record yields just the changed keys under their section's heading.
TEST_F(Settings, MissingFileGetsTheTemplateOrOnlyWhatChanged) {
  ASSERT_EQ(save(), 0) << msg;
  EXPECT_EQ(slurp(path), config_template);

  fs::remove(path);
  rec->card2 = 1;
  ASSERT_EQ(save(), 0) << msg;
  EXPECT_EQ(slurp(path), "# Memory cards\n[cards]\ncard2=1\n");

  // Missing parent folders are made.
  path = (root / "deep/er/config.ini").string();
  // The record still holds card2=1 from above, so the same short text is expected in the new
  // folder.
  ASSERT_EQ(save(), 0) << msg;
  EXPECT_EQ(slurp(path), "# Memory cards\n[cards]\ncard2=1\n");
}

TEST_F(Settings, NewKeysGoAfterTheirSectionsLastLine) {
  // A new key follows the last key of its section, before a trailing comment. It takes over the
  // file's CRLF and first ends an unfinished last line. Sections that are absent are appended with
  // their headings. A binding that is emptied is written as "default", which replaces the old
  // value instead of leaving it in force.
  struct Case {
    const char* before;
    std::function<void(PcUserConfig*)> change;
    const char* after;
  } cases[] = {
      {"[audio]\nvolume=50\n# tail\n[cards]\n", [](PcUserConfig* r) { r->mute = 1; },
       "[audio]\nvolume=50\nmute=1\n# tail\n[cards]\n"},
      {"[audio]\r\nvolume=50", [](PcUserConfig* r) { r->mute = 1; }, "[audio]\r\nvolume=50\r\nmute=1\r\n"},
      {"[audio]\nvolume=50\n", [](PcUserConfig* r) { r->scale = 4; r->skip = 1; },
       "[audio]\nvolume=50\n# Game startup\n[game]\nscale=4\n# Launcher settings and recent discs\n[launcher]\nskip=1\n"},
      {"[keyboard]\ncross=X\n", [](PcUserConfig* r) { std::strcpy(r->keyboard[12], "T"); std::strcpy(r->keyboard[14], "Z"); },
       "[keyboard]\ncross=Z\ntriangle=T\n"},
      {"[keyboard]\ncross=X\n", [](PcUserConfig* r) { r->keyboard[14][0] = 0; }, "[keyboard]\ncross=default\n"},
  };
  for (const auto& c : cases) {
    spit(path, c.before);
    // Loading first resets the record, so a change made for an earlier case does not show up in
    // this one's output.
    load();
    c.change(rec);
    ASSERT_EQ(save(), 0) << msg;
    EXPECT_EQ(slurp(path), c.after) << c.before;
  }
}

// The rows sit on the edges of each type: latency takes 0 or 20 but not 19, a plus sign or an
// overflowing number is refused, and a later valid line wins over an earlier one. A refused value
// leaves the default, such as 2 for scale. Section names are case-sensitive, and "recent2" fills
// index 1 because the keys count from 1.
TEST_F(Settings, ValuesLoadByTheirTypes) {
  struct Case {
    const char* text;
    std::function<bool(const PcUserConfig*)> ok;
    const char* warns;  // the key warned about, or "" for silence
  } cases[] = {
      {"audio_latency=0\n", [](const PcUserConfig* r) { return r->audio_latency == 0; }, ""},
      {"audio_latency=19\n", [](const PcUserConfig* r) { return r->audio_latency == 0; }, "audio_latency"},
      {"audio_latency=20\n", [](const PcUserConfig* r) { return r->audio_latency == 20; }, ""},
      {"audio_latency=00\n", [](const PcUserConfig* r) { return r->audio_latency == 0; }, "audio_latency"},
      {"scale=+3\n", [](const PcUserConfig* r) { return r->scale == 2; }, "scale"},
      {"scale=99999999999999999999\n", [](const PcUserConfig* r) { return r->scale == 2; }, "scale"},
      {"scale=8\nscale=1\n", [](const PcUserConfig* r) { return r->scale == 1; }, ""},
      {"[audio]\nmute=true\n", [](const PcUserConfig* r) { return r->mute == 0; }, "mute"},
      {"[audio]\nvolume=0\n", [](const PcUserConfig* r) { return r->volume == 0; }, ""},
      {"fullscreen=1\n", [](const PcUserConfig* r) { return r->fullscreen == 1; }, ""},
      {"fullscreen=yes\n", [](const PcUserConfig* r) { return r->fullscreen == 0; }, "fullscreen"},
      {"[Game]\nscale=3\n[game]\nscale=4\n", [](const PcUserConfig* r) { return r->scale == 4; }, "scale"},
      {"[display]\nfit=integer\nfilter=linear\nmonitor=2147483647\n",
       [](const PcUserConfig* r) { return r->fit == 1 && r->filter == 1 && r->monitor == 2147483647; }, ""},
      {"[display]\nfit=wide\n", [](const PcUserConfig* r) { return r->fit == 0; }, "fit"},
      {"[display]\nrenderer=software\n", [](const PcUserConfig* r) { return !std::strcmp(r->renderer, "software"); }, ""},
      {"[display]\nrenderer=no-such-driver\n", [](const PcUserConfig* r) { return !std::strcmp(r->renderer, "auto"); },
       "renderer"},
      {"[keyboard]\ncross=Left Shift\nstart=default\n",
       [](const PcUserConfig* r) { return !std::strcmp(r->keyboard[14], "Left Shift") && r->keyboard[3][0] == 0; }, ""},
      {"[gamepad]\nsquare=\n", [](const PcUserConfig* r) { return r->gamepad[15][0] == 0; }, "square"},
      {"disc=\n", [](const PcUserConfig* r) { return r->disc[0] == 0; }, "disc"},
      {"# qor-pc: quoted disc paths\ndisc=\"\"\n", [](const PcUserConfig* r) { return r->disc[0] == 0; }, ""},
      {"[cards]\ncard1=\"\"\ncard2_path=\n", [](const PcUserConfig* r) { return !r->card1[0] && !r->card2_path[0]; }, ""},
      {"[cards]\ncard1=\"/a\\q\"\n", [](const PcUserConfig* r) { return r->card1[0] == 0; }, "card1"},
      {"[cards]\ncard1=\"/a\" x\n", [](const PcUserConfig* r) { return r->card1[0] == 0; }, "card1"},
      {"[cards]\ncard1=\"/a\n", [](const PcUserConfig* r) { return r->card1[0] == 0; }, "card1"},
      {"[cards]\ncard1=\"/a\\tb\\\"c\\\\\"\n", [](const PcUserConfig* r) { return !std::strcmp(r->card1, "/a\tb\"c\\"); }, ""},
      {"[cards]\ncard1=mine.mcd\n", [](const PcUserConfig* r) { return std::string(r->card1).ends_with("/conf/mine.mcd"); }, ""},
      {"[launcher]\nrecent2=/x.cue\nrecent9=/y\n", [](const PcUserConfig* r) { return !std::strcmp(r->recent[1], "/x.cue"); },
       "recent9"},
      {"[game\nscale=3\n", [](const PcUserConfig* r) { return r->scale == 2; }, "section"},
      {"just words\n", [](const PcUserConfig*) { return true; }, "line (expected key=value)"},
  };
  for (const auto& c : cases) {
    spit(path, c.text);
    std::string warned = load();
    // The rows share one record and depend on the reset at load: an earlier row loads scale 4, yet
    // the row with the broken section header expects 2 again.
    EXPECT_TRUE(c.ok(rec)) << c.text;
    // An empty string demands complete silence. Otherwise one matching warning is enough and
    // others may stand beside it, as a refused section can bring more than one.
    if (!*c.warns) {
      EXPECT_EQ(warned, "") << c.text;
    } else {
      EXPECT_NE(warned.find(std::string("invalid ") + c.warns + "; using default"), std::string::npos)
          << c.text << " warned: " << warned;
    }
  }
}

TEST_F(Settings, LongLinesOnlyWherePathsMayBeLong) {
  // The path is 4,000 bytes. With "card1=" and 300 spaces the line has 4,306, over the usual
  // limit, though the trimmed value still fits its field.
  std::string long_path = "/" + std::string(3999, 'p');
  std::string pad(300, ' ');
  // Past 4,223 bytes: fine in cards; in game only right after the marker.
  spit(path, "[cards]\ncard1=" + long_path + pad + "\n[game]\ndisc=" + long_path + pad +
                 "\n# qor-pc: quoted disc paths\ndisc=\"" + long_path + "\"" + pad + "\n");
  std::string warned = load();
  EXPECT_EQ(std::string(rec->card1), long_path);
  EXPECT_EQ(std::string(rec->disc), long_path);
  EXPECT_NE(warned.find(":4: invalid line (too long or contains NUL)"), std::string::npos) << warned;
  EXPECT_EQ(warned.find(":6:"), std::string::npos) << warned;
  // Card lines have a limit as well: 8,408 bytes are refused although the value is only two
  // characters, so the length counts before trimming.
  spit(path, "[cards]\ncard1=/a" + std::string(8400, ' ') + "\n");
  warned = load();
  EXPECT_EQ(rec->card1[0], 0);
  EXPECT_NE(warned.find(":2: invalid line (too long or contains NUL)"), std::string::npos) << warned;
}

TEST_F(Settings, DiscPathsQuoteOnlyAfterTheMarker) {
  spit(path, "[game]\r\ndisc=/old.cue\r\n");
  load();
  // The space at the end would be trimmed from a plain value, so this path can only be kept in
  // quotes.
  std::strcpy(rec->disc, "/discs/with space ");
  ASSERT_EQ(save(), 0) << msg;
  // The marker goes directly above the disc line and uses the file's CRLF. It is what tells the
  // loader to read the quotes as quoting.
  EXPECT_EQ(slurp(path), "[game]\r\n# qor-pc: quoted disc paths\r\ndisc=\"/discs/with space \"\r\n");
  load();
  EXPECT_STREQ(rec->disc, "/discs/with space ");
  // Already after the marker: the line is rewritten, no second marker.
  std::strcpy(rec->disc, "/b \"q\"");
  ASSERT_EQ(save(), 0) << msg;
  EXPECT_EQ(slurp(path), "[game]\r\n# qor-pc: quoted disc paths\r\ndisc=\"/b \\\"q\\\"\"\r\n");
  load();
  EXPECT_STREQ(rec->disc, "/b \"q\"");

  // Without the marker the quotes are part of the (relative) value.
  spit(path, "disc=\"/x \"\n");
  load();
  // The value starts with a quote character instead of a slash, so it counts as relative and is
  // joined to the settings folder, quotes included.
  EXPECT_EQ(std::string(rec->disc), dir.string() + "/\"/x \"");

  // An appended disc that needs quotes brings its marker.
  fs::remove(path);
  pc_user_config_init(rec);
  // A leading space needs quotes just as a trailing one does.
  std::strcpy(rec->disc, " /lead");
  ASSERT_EQ(save(), 0) << msg;
  EXPECT_EQ(slurp(path), "# Game startup\n[game]\n# qor-pc: quoted disc paths\ndisc=\" /lead\"\n");
}

// Sets the fields to values other than their defaults, so one that the writer or the reader forgot
// would show up in the comparison.
TEST_F(Settings, EveryFieldSurvivesASaveAndALoad) {
  PcUserConfig* want = new PcUserConfig;
  pc_user_config_init(want);
  // Quotes, a backslash and a tab all have to be escaped on the way out and restored on the way
  // in. The newline in card1 below would otherwise split its line in two.
  std::strcpy(want->disc, "/games/\"odd\"\\name\t.chd");
  want->scale = 7;
  want->fullscreen = 1;
  want->audio_latency = 180;
  for (int b = 0; b < PC_USER_BUTTONS; ++b) {
    // These need not be real key names: the loader keeps the text of a binding without a warning,
    // as the silent load below shows.
    std::snprintf(want->keyboard[b], PC_USER_BINDING, "Key %d", b);
    std::snprintf(want->gamepad[b], PC_USER_BINDING, "pad%d", b);
  }
  want->monitor = 3;
  want->filter = 1;
  want->fit = 2;
  std::strcpy(want->renderer, "software");
  want->volume = 0;
  want->mute = 1;
  std::strcpy(want->card1, "/cards/a\nb.mcd");
  want->card2 = 1;
  std::strcpy(want->card2_path, "/cards/trailing ");
  want->skip = 1;
  for (int i = 0; i < PC_USER_RECENT; ++i) std::snprintf(want->recent[i], PC_USER_PATH, "/r/%d.cue", i);

  ASSERT_EQ(pc_user_config_save(path.c_str(), want, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(load(), "");
  // Every binding came from a line of its own, in the file's order.
  for (int b = 1; b < PC_USER_BUTTONS; ++b) {
    EXPECT_EQ(rec->keyboard_line[b], rec->keyboard_line[b - 1] + 1) << b;
    EXPECT_EQ(rec->gamepad_line[b], rec->gamepad_line[b - 1] + 1) << b;
  }
  EXPECT_GT(rec->gamepad_line[0], rec->keyboard_line[PC_USER_BUTTONS - 1]);
  // Line numbers are set by loading, and want was never loaded. They are copied over so that the
  // comparison judges the settings alone.
  std::memcpy(want->keyboard_line, rec->keyboard_line, sizeof want->keyboard_line);
  std::memcpy(want->gamepad_line, rec->gamepad_line, sizeof want->gamepad_line);
  // Compares raw bytes, including those after the end of each string, so both records must have
  // their unused space filled alike.
  EXPECT_EQ(std::memcmp(rec, want, sizeof *want), 0) << slurp(path);
  // Saving it again changes nothing.
  std::string text = slurp(path);
  ASSERT_EQ(pc_user_config_save(path.c_str(), want, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(slurp(path), text);
  delete want;
}

TEST_F(Settings, FailuresKeepThePlayersFile) {
  std::string text = "[game]\nscale=4\n";
  spit(path, text);
  load();
  // 8 is accepted by the loading test, so 9 is the first value past the range. The save checks the
  // record before it touches the file.
  rec->scale = 9;
  EXPECT_EQ(save(), -1);
  EXPECT_STREQ(msg, "invalid config value for game.scale");
  std::strcpy(rec->renderer, "no-such-driver");
  // Made valid again so that the next refusal can only come from the renderer.
  rec->scale = 4;
  EXPECT_EQ(save(), -1);
  EXPECT_STREQ(msg, "invalid config value for display.renderer");
  EXPECT_EQ(slurp(path), text);

  // A settings path that is a folder cannot be read, loaded or saved.
  fs::create_directory(dir / "folder.ini");
  std::string folder = (dir / "folder.ini").string();
  pc_user_config_init(rec);
  const std::string not_a_file = ": it is a folder, device or pipe, not a file";
  EXPECT_EQ(pc_user_config_load(folder.c_str(), rec, nullptr, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot read config " + folder + not_a_file);
  // Gives the save something to write. It still fails with the reading message, because a save
  // reads the present file first.
  rec->scale = 3;
  EXPECT_EQ(pc_user_config_save(folder.c_str(), rec, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot read config " + folder + not_a_file);
  EXPECT_TRUE(fs::is_directory(folder));

  // A FIFO named as the settings file is refused at once, never waited on.
  qor_test::Fifo fifo((dir / "fifo.ini").string());
  ASSERT_TRUE(fifo.ok());
  EXPECT_EQ(pc_user_config_load(fifo.path().c_str(), rec, nullptr, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot read config " + fifo.path() + not_a_file);
  EXPECT_EQ(pc_user_config_save(fifo.path().c_str(), rec, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot read config " + fifo.path() + not_a_file);

  // The temporary name beside a file deep enough does not fit: refused
  // before anything is written.
  fs::path deep = root;
  while (deep.string().size() < 4080 - 200) deep /= std::string(200, 'd');
  // Names of 200 bytes keep each component within the usual 255, and this last one fills the path
  // to exactly 4,080. From 3,950, for example, 129 letters and the separator make up the rest.
  deep /= std::string(4080 - deep.string().size() - 1, 'e');
  ASSERT_EQ(deep.string().size(), 4080u);
  fs::create_directories(deep);
  // The settings path is 4,091 bytes and can still be opened. A temporary name in the same folder
  // is longer than "config.ini", and that is what exceeds the limit.
  std::string deep_path = (deep / "config.ini").string();
  spit(deep_path, text);
  rec->scale = 5;
  EXPECT_EQ(pc_user_config_save(deep_path.c_str(), rec, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot save config " + deep_path + ": " + std::strerror(ENAMETOOLONG));
  EXPECT_EQ(slurp(deep_path), text);
}

TEST_F(Settings, LoadCreatesAMissingFileOnlyWhenAsked) {
  // Starts at a value the load never reports, so the 1 and the 0 expected below must both have
  // been stored by the calls.
  int created = 7;
  path = (root / "new/dir/config.ini").string();
  // A null pointer means that the file is not to be made: the load succeeds with defaults and
  // leaves the disk alone.
  ASSERT_EQ(pc_user_config_load(path.c_str(), rec, nullptr, msg, sizeof msg), 0);
  EXPECT_FALSE(fs::exists(path));
  load(&created);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(slurp(path), config_template);
  EXPECT_EQ(rec->scale, 2);
  // Nothing else is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root / "new/dir")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"config.ini"});
  load(&created);
  EXPECT_EQ(created, 0);

  // Something in the way of the folders.
  spit(root / "blocker", "x");
  path = (root / "blocker/sub/config.ini").string();
  EXPECT_EQ(pc_user_config_load(path.c_str(), rec, &created, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot open config " + path + ": " + std::strerror(ENOTDIR));
  // The message names the component that blocks the way, not the whole path that was asked for.
  EXPECT_EQ(pc_user_ensure_parent(path.c_str(), msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot create player directory " + (root / "blocker").string() + ": " +
                                  std::strerror(ENOTDIR));
  // Makes the folders above the last component and never the last component itself.
  ASSERT_EQ(pc_user_ensure_parent((root / "a/b/c/file").string().c_str(), msg, sizeof msg), 0) << msg;
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  EXPECT_FALSE(fs::exists(root / "a/b/c/file"));
}

TEST_F(Settings, RelativePathsNeedTheSettingsFolder) {
  char out[PC_USER_PATH];
  struct Case {
    const char* settings;
    const char* value;
    // The value is joined to the folder of the settings path, without a doubled slash at the root.
    // A bare file name has no folder to join to, so only absolute values pass with it.
    const char* want;  // null: refused
  } cases[] = {
      {"/c/config.ini", "/abs.cue", "/abs.cue"},
      {"/c/config.ini", "rel/d.cue", "/c/rel/d.cue"},
      {"/config.ini", "d.cue", "/d.cue"},
      {"config.ini", "d.cue", nullptr},
      {"config.ini", "/abs.cue", "/abs.cue"},
      {"/c/config.ini", "", nullptr},
      // Drive paths are absolute; a drive letter and colon alone are not.
      {"/c/config.ini", "D:/games/d.cue", "D:/games/d.cue"},
      {"/c/config.ini", "d:\\games\\d.cue", "d:\\games\\d.cue"},
      {"/c/config.ini", "\\abs.cue", "\\abs.cue"},
      {"/c/config.ini", "D:d.cue", "/c/D:d.cue"},
      {"C:/Users/p/config.ini", "rel/d.cue", "C:/Users/p/rel/d.cue"},
  };
  for (const auto& c : cases) {
    int r = pc_user_disc_path(c.settings, c.value, out, sizeof out);
    if (c.want) {
      EXPECT_EQ(r, 0) << c.value;
      EXPECT_STREQ(out, c.want);
    } else {
      EXPECT_EQ(r, -1) << c.settings << " " << c.value;
    }
  }
  // "/c/abcdef" needs ten bytes with its terminator. A buffer of 8 is refused instead of receiving
  // a shortened path.
  EXPECT_EQ(pc_user_disc_path("/c/config.ini", "abcdef", out, 8), -1);

  // Read through a settings path without a folder, a relative value is refused.
  std::string text = "[cards]\ncard1=mine.mcd\ncard2_path=/abs.mcd\n";
  // The stream reads straight from the string's memory, so text has to stay alive and unchanged
  // until fclose.
  std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(f, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pc_user_config_parse(f, "config.ini", rec), 0);
  std::string warned = ::testing::internal::GetCapturedStderr();
  std::fclose(f);
  EXPECT_EQ(rec->card1[0], 0);
  EXPECT_STREQ(rec->card2_path, "/abs.mcd");
  EXPECT_NE(warned.find("config config.ini:2: invalid card1"), std::string::npos) << warned;
}

TEST_F(Settings, RecentListMovesAndDrops) {
  for (int i = 0; i < PC_USER_RECENT; ++i) std::snprintf(rec->recent[i], PC_USER_PATH, "/d/%d.cue", i);
  // The path is brought to its plain form, /d/5.cue, before it is compared. It therefore matches
  // entry 5, which moves to the front while entries 0 to 4 shift down by one.
  ASSERT_EQ(pc_user_config_add_recent(rec, "/d/x/../5.cue"), 0);
  const char* moved[] = {"/d/5.cue", "/d/0.cue", "/d/1.cue", "/d/2.cue", "/d/3.cue", "/d/4.cue", "/d/6.cue", "/d/7.cue"};
  for (int i = 0; i < PC_USER_RECENT; ++i) EXPECT_STREQ(rec->recent[i], moved[i]) << i;

  ASSERT_EQ(pc_user_config_add_recent(rec, "/d/new.cue"), 0);
  EXPECT_STREQ(rec->recent[0], "/d/new.cue");
  EXPECT_STREQ(rec->recent[1], "/d/5.cue");
  EXPECT_STREQ(rec->recent[7], "/d/6.cue");  // /d/7.cue fell off

  // Gaps close up; a relative new path is stored absolute.
  pc_user_config_init(rec);
  std::strcpy(rec->recent[2], "/d/a.cue");
  ASSERT_EQ(pc_user_config_add_recent(rec, "b.cue"), 0);
  // A relative disc is resolved against the current folder here, unlike values read from the file,
  // which go by the settings folder.
  EXPECT_EQ(std::string(rec->recent[0]), (fs::current_path() / "b.cue").string());
  EXPECT_STREQ(rec->recent[1], "/d/a.cue");
  EXPECT_EQ(rec->recent[2][0], 0);
  // An empty path is refused and the list stays as it was.
  EXPECT_EQ(pc_user_config_add_recent(rec, ""), -1);
  EXPECT_EQ(std::string(rec->recent[0]), (fs::current_path() / "b.cue").string());
}

TEST(SettingsPaths, FoldersFollowXdgThenHome) {
  struct Env {
    const char* name;
    std::string keep;
    // Tells a variable that was unset from one that was set to nothing, so that the end of the
    // test can restore either state.
    bool had;
  } env[] = {{"XDG_CONFIG_HOME", "", false}, {"XDG_DATA_HOME", "", false}, {"HOME", "", false}};
  for (auto& e : env) {
    const char* v = std::getenv(e.name);
    e.had = v != nullptr;
    if (v) e.keep = v;
  }
  auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  struct Case {
    const char *xdg_config, *xdg_data, *home;
    // A relative or empty XDG value falls back to HOME. HOME has to be absolute only when it is
    // needed: with both XDG folders given, a relative one does no harm.
    const char *settings, *data;  // null: refused
  } cases[] = {
      {"/x/c", "/x/d", "/h", "/x/c/qor-pc/config.ini", "/x/d/qor-pc"},
      {"rel", nullptr, "/h", "/h/.config/qor-pc/config.ini", "/h/.local/share/qor-pc"},
      {"", "", "/h", "/h/.config/qor-pc/config.ini", "/h/.local/share/qor-pc"},
      {nullptr, "/x/d", "relative", nullptr, nullptr},
      {"/x/c", "/x/d", "relative", "/x/c/qor-pc/config.ini", "/x/d/qor-pc"},
  };
  for (const auto& c : cases) {
    set("XDG_CONFIG_HOME", c.xdg_config);
    set("XDG_DATA_HOME", c.xdg_data);
    set("HOME", c.home);
    PcUserPaths* p = new PcUserPaths;
    char msg[256] = {};
    int r = pc_user_paths(p, msg, sizeof msg);
    if (c.settings) {
      ASSERT_EQ(r, 0) << msg;
      EXPECT_STREQ(p->settings, c.settings);
      EXPECT_STREQ(p->data, c.data);
      EXPECT_EQ(std::string(p->card1), std::string(c.data) + "/card1.mcd");
      EXPECT_EQ(std::string(p->card2), std::string(c.data) + "/card2.mcd");
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_STREQ(msg,
                   "player paths need absolute HOME or XDG_CONFIG_HOME/XDG_DATA_HOME, and paths shorter than 4096 bytes");
    }
    delete p;
  }
  // Without HOME the user's application-data folder is the base.
  set("XDG_CONFIG_HOME", nullptr);
  set("XDG_DATA_HOME", nullptr);
  set("HOME", nullptr);
  PcUserPaths* p = new PcUserPaths;
  char msg[256] = {};
  char appdata[PC_USER_PATH];
  // Checked only where the platform reports such a folder; elsewhere this step is passed over.
  if (pc_win_appdata(appdata, sizeof appdata) == 0) {
    ASSERT_EQ(pc_user_paths(p, msg, sizeof msg), 0) << msg;
    EXPECT_EQ(std::string(p->settings), std::string(appdata) + "/qor-pc/config.ini");
  }
  // Too long for the card names, not for the folder.
  std::string long_dir = "/" + std::string(4096 - 1 - 1 - 7 - 5, 'l');
  set("XDG_CONFIG_HOME", "/x");
  set("XDG_DATA_HOME", long_dir.c_str());
  EXPECT_EQ(pc_user_paths(p, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "the player card path is too long");
  delete p;
  for (auto& e : env) set(e.name, e.had ? e.keep.c_str() : nullptr);
}

TEST(SettingsNames, ButtonsAndKeyOrder) {
  EXPECT_STREQ(pc_user_button_name(0), "select");
  EXPECT_STREQ(pc_user_button_name(15), "square");
  EXPECT_STREQ(pc_user_button_name(16), "");
  EXPECT_STREQ(pc_user_button_name(-1), "");
  // The sixteen keyboard bindings start at position 22 and the gamepad's at 38. Within each block
  // the order is the button order, so 14 is cross and 15 is square.
  PcConfigField k = field_at(22 + 14), g = field_at(38 + 15);
  EXPECT_EQ(k.section, 1);
  EXPECT_STREQ(k.key, "cross");
  // Bindings are fixed-width slots in one array, so a field is found by its index times the slot
  // size. Changing the record's layout moves these offsets.
  EXPECT_EQ(k.offset, offsetof(PcUserConfig, keyboard) + 14 * PC_USER_BINDING);
  EXPECT_EQ(g.section, 2);
  EXPECT_STREQ(g.key, "square");
  EXPECT_EQ(g.offset, offsetof(PcUserConfig, gamepad) + 15 * PC_USER_BINDING);
  EXPECT_EQ(pc_user_renderer_available("auto"), 1);
  EXPECT_EQ(pc_user_renderer_available("software"), 1);
  EXPECT_EQ(pc_user_renderer_available("Software"), 0);
}

}  // namespace

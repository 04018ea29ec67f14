// The start menu: each page driven frame by frame by pad presses and the text
// engine's answers (the status word and the list cells), checking the screen
// and step bytes, the sounds, the disc requests and the messages opened.
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/weapon_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

// Drives the start menu in emulated RAM. Most tests put the menu at a screen and step, lay the
// tables that page reads, then feed it frames and compare a short text of the new state and what
// it queued or opened. The others call one drawing, bar or state routine directly and read back
// the work area, the game state or the drawn primitives. The menu's state lives on in RAM between
// frames, so the rows of a script only make sense in their order.
constexpr u16 kSelect = 0x0001, kStart = 0x0008, kL1 = 0x0400, kR1 = 0x0800, kTriangle = 0x1000;
// Set in a frame's text bits to report window 0 or window 1 as still open; a script closes a
// window by leaving its bit out of the next row.
constexpr u32 kW0 = 1u << 27, kW1 = 1u << 26;
// Bit 30 says that an answer was given and the low bits say which, so choice(2) is 0x40000002.
// Later rows leave it out, as an answer lasts one frame.
constexpr u32 choice(u32 answer) { return 1u << 30 | answer; }
constexpr Ps1Address kTexts = 0x80150000;  // table texts: card entry n at + 16n, title entry n at + 0x800 + 16n
// Stands in the seek file's table row and is compared with each seek request, so a match shows
// that the menu took its sector from that row.
constexpr u32 kSeekSector = 500;

// One frame of the script: what the pad and the text engine report.
struct Frame {
  u16 pad = 0;
  u32 text = 0;    // status word bits of this frame
  u32 cursor = 0;  // the list cursor word
  u8 line = 0;     // the line under the cursor (or the chosen key-item entry)
  // When false, the queue is emptied after the frame, as if the disc had finished. When true, the
  // requests stay and the next frame finds the disc at work.
  bool busy = false;  // the disc queue is still at work after the frame
  // Events follow the state in a fixed order: a nonzero result, sounds, disc requests, then opened
  // windows. "2/7/0 s131 pack22" is screen 2, step 7, sound 131 and a request for pack 22.
  const char* want = "";  // "screen/step/sub" and the frame's events
};

// Holds what the pages share: a RAM image with the screen table and empty queues, and helpers that
// place the menu at a step and turn one frame into text.
class StartMenu : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    stand_ins_reset();
    // The screen byte picks the entry, so the order is fixed: 0 opens the menu, 1 is the main
    // list, 2 to 6 are the pages, 7 the return to the title and 8 the leave.
    kit_words(kStartScreenTable,
              {game_fn_addr(Start_open_menu_screen), game_fn_addr(Start_select_main_step),
               game_fn_addr(Start_choice_list_step), game_fn_addr(Start_step_choice_menu),
               game_fn_addr(Start_varnock_screen_step), game_fn_addr(Start_down_menu_step),
               game_fn_addr(Start_pad_layout_step), game_fn_addr(Start_confirm_return_to_title),
               game_fn_addr(Start_reset_player_if_changed)});
    kit_words(kScreenFxRoutineTable, {game_fn_addr(Fx_grid_draw)});
    // Both write pointers start on the first record, which means an empty queue. The frame helper
    // reads the sound queue from its start up to this pointer.
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    kit_words(DiscFileTable::kAddr + 12 * kMenuSeekFile, {kSeekSector, 2048, 0});
    // Each text gets an address of its own, so that a window's page can be turned back into the
    // entry number: card entry 51 lies at + 0x330, title entry 26 at + 0x9A0.
    for (u32 e : {39u, 51u}) kit_words(kCardMessageTableAddr + 4 * e, {kTexts + 16 * e});
    for (u32 e : {26u, 29u}) kit_words(kTitleTextsTable + 4 * e, {kTexts + 0x800 + 16 * e});
    for (u32 n = 0; n < kMessageWindowCount; ++n) message_window(n).message = kMessageBare;
    PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.mode = 1;
    // Life and maximum life, both 80: a full gauge unless a test lays other values.
    ps1_w16(kPlayerRecordAddr + 0x6E, 80);
    ps1_w16(kPlayerRecordAddr + 0xB0, 80);
  }

  static StartMenuWork& work() { return start_menu_work(); }
  // Writes the state bytes only. Whatever the skipped steps would have left behind, such as the
  // chosen item, the test has to set itself.
  static void at(u8 screen, u8 step = 0, u8 sub = 0) {
    work().screen = screen;
    work().step = step;
    work().sub_step = sub;
  }

  // Runs one frame of the menu screen and returns what it did.
  static std::string frame(const Frame& f) {
    // The display list and the primitive area start over in each frame, so drawing from a long
    // script does not pile up in them.
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ps1_w16(kPad1PressedMask, f.pad);
    // Bit 14 is carried over from the frame before, because the menu changes it and the item test
    // looks at it after its script. The other bits are replaced by what this frame reports.
    ps1_w32(kTextStatusWord, (ps1_r32(kTextStatusWord) & 1u << 14) | f.text);
    ps1_w32(kAnswerNoticeWord, f.cursor);
    ps1_w8(kListLineByte, f.line);
    ps1_w8(kKeyItemEntryByte, f.line);
    // Taken before the step runs: after a busy frame older requests still stand in the queue, and
    // only those added from here on belong to this frame's text.
    const Ps1Address queued_from = ps1_r32(kDiscQueueWritePtr);
    const i32 result = Start_step_menu_screen();
    std::string out = std::to_string(work().screen) + "/" + std::to_string(work().step) + "/" +
                      std::to_string(work().sub_step);
    if (result != 0) out += " =" + std::to_string(result);
    for (Ps1Address r = kSoundCommandQueueAddr; r < ps1_r32(kSoundCommandWritePtr); r += sizeof(SoundCommand))
      out += " s" + std::to_string(ps1_rec<SoundCommand>(r).id);
    // Rewound after reading, so a sound shows up in the frame that queued it and not again in the
    // next.
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    for (Ps1Address r = queued_from; r < ps1_r32(kDiscQueueWritePtr); r += sizeof(DiscRequest)) {
      const DiscRequest& q = ps1_rec<DiscRequest>(r);
      if (q.type == kDiscDataPack) out += " pack" + std::to_string(q.word1);
      // A seek to another sector prints "seek?", which no row expects, so the script fails there.
      if (q.type == kDiscSeek) out += q.word2 == kSeekSector ? " seek22" : " seek?";
      if (q.type == kDiscControl) out += " ctl" + std::to_string(q.word2);
    }
    if (!f.busy) ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      MessageWindow& w = message_window(n);
      // A window is reported while its flags are exactly kOpen. The kStop added below keeps it out
      // of later frames' text until the menu opens it anew.
      if (w.flags != TextFlag::kOpen) continue;
      out += " w" + std::to_string(n) + ":";
      if (w.message != kMessageBare) {
        out += std::to_string(w.message);
      } else {
        // Offsets from 0x800 up belong to the title texts. 0x9A0 gives "T" and 0x1A0 / 16 = 26,
        // while 0x330 gives "C" and 51.
        const u32 off = w.page - kTexts;
        out += (off >= 0x800 ? "T" : "C") + std::to_string((off & 0x7FF) / 16);
      }
      w.flags |= TextFlag::kStop;  // seen
    }
    return out;
  }
  // Runs a script from the current screen; each frame must match its row.
  static void run(const std::vector<Frame>& script) {
    // The first mismatch ends the script, since later rows build on the state it should have left.
    // The assertion returns from this helper only, so the test's own checks after it still run.
    for (std::size_t i = 0; i < script.size(); ++i) ASSERT_EQ(frame(script[i]), script[i].want) << "frame " << i;
  }
};

// The pattern every page shares: the pack opens the page, the text opens when
// the disc queue is idle, L1 and R1 flip through pages 2-6 with sound 130.
TEST_F(StartMenu, PagesOpenWhenThePackIsInAndFlipWithL1AndR1) {
  // Step 0 of a page queues its pack, step 1 waits for the disc and step 2 takes L1 and R1. A row
  // without `busy` empties the queue only after its own frame, so the page moves on one row later.
  at(kStartScreenOpen);
  run({
      {.want = "1/0/0 w0:C51"},
      {.text = choice(0), .want = "2/0/0"},
      {.busy = true, .want = "2/1/0 pack204"},
      {.busy = true, .want = "2/1/0"},  // the pack is still being read
      {.want = "2/1/0"},
      {.want = "2/2/0 seek22 w1:20"},
      {.pad = kL1, .want = "6/0/0 s130"},  // below the first page: the last
      {.want = "6/1/0 pack204"},
      {.want = "6/2/0 seek22 w0:C39"},
      {.pad = kR1, .want = "2/0/0 s130"},  // past the last page: the first
      {.want = "2/1/0 pack204"},
      {.pad = kL1 | kR1, .want = "2/2/0 seek22 w1:20"},  // not yet on the waiting step
      {.pad = kR1, .want = "3/0/0 s130"},
      {.want = "3/1/0 pack204"},
      {.want = "3/2/0 seek22 w1:25"},
      {.pad = kR1, .want = "4/0/0 s130"},
      {.want = "4/1/0 pack205"},
      {.want = "4/2/0 seek22 w0:29"},
      {.pad = kR1, .text = kW0, .want = "5/0/0 s130"},
      {.want = "5/1/0 pack205"},
      {.want = "5/2/0 seek22 w0:93 w1:47"},
      {.pad = kL1, .text = kW0 | kW1, .want = "4/0/0 s130"},
  });
  // A flip closes the windows and stops the screen effects.
  for (u32 n = 0; n < kMessageWindowCount; ++n) EXPECT_EQ(message_window(n).flags, 0u);
  EXPECT_EQ(ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(0)).active, 0);
}

// Answer n leads to page n + 2 in the cases tried here: 0 opens 2 and 4 opens 6. Answer 5 leaves
// through screen 8 as Start does, Select goes to the return question on screen 7, and answer 6 and
// Triangle stay on the list.
TEST_F(StartMenu, MainListPicksAPageTheConfirmOrTheLeave) {
  struct Case {
    Frame f;
    const char* want;
  } cases[] = {
      {{.text = choice(0)}, "2/0/0"}, {{.text = choice(4)}, "6/0/0"}, {{.text = choice(5)}, "8/0/0"},
      {{.text = choice(6)}, "1/0/0"}, {{.pad = kSelect}, "7/0/0"},  {{.pad = kStart}, "8/0/0"},
      {{.pad = kTriangle}, "1/0/0"},
  };
  for (const Case& c : cases) {
    at(kStartScreenMain, 0);
    EXPECT_EQ(frame(c.f), c.want);
  }
}

// Item values: 64 life gauge hold, 65 weapon energy, 66 camouflage, 67 shield.
TEST_F(StartMenu, ItemListUsesAnItemAfterItsQuestionAndSpendsItsFlag) {
  // Sets the flag that goes with item value 66, the counterpart of Sce_flag_clear; using the item
  // has to clear it.
  func_8001DA8C(1346);
  at(2, 2);
  // The choice only moves to step 3; the next frame, without an answer, opens question 84 on step
  // 4. A yes uses the item and opens 85 on step 6, which waits for window 0 to close before the
  // list comes back.
  run({
      {.text = kW1 | choice(0), .cursor = 66, .want = "2/3/0 s130"},
      {.text = kW1, .want = "2/4/0 w0:84"},
      {.text = kW1 | kW0, .want = "2/4/0"},
      {.text = kW1 | choice(0), .want = "2/6/0 w0:85"},
      {.text = kW1 | kW0, .want = "2/6/0"},
      {.text = kW1, .want = "2/2/0"},
  });
  EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).camouflage, 1800);
  EXPECT_EQ(Sce_flag_test(1346), 0);
  EXPECT_EQ(work().item_flag, 0);
  EXPECT_EQ(ps1_r32(kTextStatusWord) & 1u << 14, 0u);  // the list may run again
}

// First results on step 4 are questions, and only those rows have a yes to send; step 5 means the
// item told why it can't be used. An energy level of 0xFF stands for a weapon without an energy
// bar.
TEST_F(StartMenu, ItemListAnswersEachItemAsItsStateAllows) {
  struct Case {
    const char* what;
    u8 value;
    u8 inhibit, level;
    i16 energy;
    const char* first;  // the frame after the choice
    const char* yes;    // the frame of a yes to a question (or "")
    i16 energy_after;
  } cases[] = {
      {"a held life gauge is released", 64, 1, 0, 0, "2/4/0 w0:80", "2/6/0 w0:81", 0},
      {"no hold to release", 64, 0, 0, 0, "2/5/0 w0:88", "", 0},
      {"no energy bar at its level", 65, 0, 0xFF, 0, "2/5/0 w0:59", "", 0},
      {"energy at its maximum", 65, 0, 1, 300, "2/5/0 w0:58", "", 300},
      {"energy refilled", 65, 0, 1, 10, "2/4/0 w0:82", "2/6/0 w0:83", 300},
      {"shield", 67, 0, 0, 0, "2/4/0 w0:86", "2/6/0 w0:87", 0},
      {"a value of 88 and up", 200, 0, 0, 0, "2/5/0 w0:91", "", 0},
      {"another value", 70, 0, 0, 0, "2/5/0 w0:90", "", 0},
  };
  for (const Case& c : cases) {
    stand_ins_reset();
    kit_weapon_rows(3, {{0, 5, 0, 0}, {0, 300, 0, 0}});  // the maximum at energy level 1
    // Zeroed because the frame helper would otherwise carry bit 14 over from the case before.
    ps1_w32(kTextStatusWord, 0);
    ps1_rec<HudRow>(kHudWorkAddr).hold = c.inhibit;
    ps1_w8(kPlayerRecordAddr + 0x172, 3);
    // Weapon records are 8 bytes from 0x4F4, so weapon 3 begins at 0x50C. Byte 1 is its energy
    // level and the halfword at + 6 its energy, which a refill takes from 10 to 300, the maximum
    // laid for level 1.
    ps1_w8(kPlayerRecordAddr + 0x4F4 + 8 * 3 + 1, c.level);
    ps1_w16(kPlayerRecordAddr + 0x4F4 + 8 * 3 + 6, c_u16(c.energy));
    at(2, 2);
    EXPECT_EQ(frame({.text = kW1 | choice(0), .cursor = c.value}), "2/3/0 s130") << c.what;
    EXPECT_EQ(frame({.text = kW1}), c.first) << c.what;
    if (*c.yes) EXPECT_EQ(frame({.text = kW1 | choice(0)}), c.yes) << c.what;
    EXPECT_EQ(stand_in_log().joined(), "") << c.what;
    EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x4F4 + 8 * 3 + 6), c.energy_after) << c.what;
    EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).hold, 0) << c.what;  // a held gauge let go
  }
  // Left by the shield case. The two refused values that come after it must not touch it.
  EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).invulnerable, 900);
  ps1_rec<HudRow>(kHudWorkAddr).invulnerable = 0;
  // A no to the question spends nothing.
  at(2, 4);
  // The test enters at the question step, so the item the question is about is put in by hand.
  work().chosen = 67;
  EXPECT_EQ(frame({.text = kW1 | choice(1)}), "2/5/0");
  EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).invulnerable, 0);
}

// A cursor word of 0xFF is a line without an item: sound 131, and the step stays. Cancel asks for
// pack 22 and waits on step 7 while the disc is busy; screen 0 follows in the first frame that
// finds the queue empty.
TEST_F(StartMenu, ItemListRefusesAnEmptyLineAndLeavesOnCancel) {
  at(2, 2);
  run({
      {.text = kW1 | choice(0), .cursor = 0xFF, .want = "2/2/0 s131"},
      {.pad = kTriangle, .text = kW1, .busy = true, .want = "2/7/0 s131 pack22"},
      {.busy = true, .want = "2/7/0"},
      {.want = "2/7/0"},
      {.want = "0/0/0"},
  });
}

// Key items: the owned flag is 1312 + the entry's byte of the item flag table.
TEST_F(StartMenu, KeyItemsShowTheirMessagesWhenOwned) {
  // Entry 5 holds byte 10, so its flag is 1312 + 10 = 1322; entry 13 holds 17, so its flag is
  // 1329.
  const u8 table[18] = {4, 1, 2, 3, 5, 10, 11, 12, 13, 14, 15, 16, 20, 17, 30, 31, 32, 33};
  kit_bytes(kItemFlagTable, table, sizeof table);
  struct Case {
    u8 entry;
    std::vector<u32> flags;
    const char* want;
  } cases[] = {
      {5, {1322}, "3/3/9 s130 w0:69"},  {6, {1323}, "3/3/9 s130 w0:70"},  {8, {1325}, "3/3/9 s130 w0:70"},
      {9, {1326}, "3/3/9 s130 w0:71"},  {13, {1329}, "3/3/9 s130 w0:71"}, {5, {}, "3/3/9 s131"},
      {14, {1344}, "3/3/9 s130 w0:71"},  // the flag after the item's own
      {15, {1345}, "3/3/9 s130 w0:71"},  // two after
      {15, {1342}, "3/3/9 s131"},
      {20, {}, "3/3/0"},  // QUIRK: nothing happens and the page waits here
  };
  for (const Case& c : cases) {
    // Clears the 48 flags from 1312 to 1359, or an item of the case before would still count as
    // owned.
    for (u32 f = 1312; f < 1360; ++f) Sce_flag_clear(f);
    for (u32 f : c.flags) func_8001DA8C(f);
    at(3, 2);
    // The choice only enters sub step 0. Ownership is looked up in the next frame, and both the
    // message and the refusal then pass through sub step 9, which goes back to the list once
    // window 0 is closed.
    EXPECT_EQ(frame({.text = kW1 | choice(0), .line = c.entry}), "3/3/0") << int(c.entry);
    EXPECT_EQ(frame({.text = kW1}), c.want) << int(c.entry);
    if (std::string(c.want) == "3/3/0") continue;
    EXPECT_EQ(frame({.text = kW1 | kW0}), "3/3/9") << int(c.entry);  // until window 0 closes
    EXPECT_EQ(frame({.text = kW1}), "3/2/0") << int(c.entry);
  }
}

// The item flag table of these tests: entry e's owned flag is 1312 + the byte.
constexpr u8 kItemFlags[18] = {4, 1, 2, 3, 5, 10, 11, 12, 13, 14, 15, 16, 20, 17, 30, 31, 32, 33};
// Gives a case exactly the listed item flags by clearing 1312 to 1359 first. Flags outside that
// range, such as 793, can be set here too but are not cleared by the next call.
void own_only(std::initializer_list<u32> flags) {
  kit_bytes(kItemFlagTable, kItemFlags, sizeof kItemFlags);
  for (u32 f = 1312; f < 1360; ++f) Sce_flag_clear(f);
  for (u32 f : flags) func_8001DA8C(f);
}

// Entries 2 and 3 share the byte at 0x16B. Entry 2 turns bit 1 over (0x01 to 0x03, 0x02 to 0x00)
// and entry 3 sets bit 0 (0x02 to 0x03), each leaving the other's bit as it was. The question
// depends on the present setting, so an entry has one text for off and another for on.
TEST_F(StartMenu, KeyItemSettingsAskThenToggle) {
  struct Case {
    u8 entry;
    u32 offset;
    u8 before;
    u32 answer;
    const char* question;
    const char* confirm;  // the frame of the answer
    u8 after;
  } cases[] = {
      {1, 0x16A, 0, 0, "3/3/1 w0:50", "3/3/9 w0:60", 1},
      {1, 0x16A, 1, 0, "3/3/1 w0:51", "3/3/9 w0:61", 0},
      {2, 0x16B, 0x01, 0, "3/3/1 w0:56", "3/3/9 w0:62", 0x03},
      {2, 0x16B, 0x02, 0, "3/3/1 w0:57", "3/3/9 w0:63", 0x00},
      {3, 0x16B, 0x02, 0, "3/3/1 w0:52", "3/3/9 w0:54", 0x03},
      {3, 0x16B, 0x03, 1, "3/3/1 w0:53", "3/3/9", 0x03},  // a no changes nothing
      // The upgrade count: off becomes the count of flags 1338-1340 that are set.
      {4, 0x16C, 0, 0, "3/3/1 w0:72", "3/3/9 w0:74", 2},
      {4, 0x16C, 2, 0, "3/3/1 w0:73", "3/3/9 w0:75", 0},
  };
  for (const Case& c : cases) {
    // 1313, 1314, 1315 and 1317 own entries 1 to 4 through their table bytes 1, 2, 3 and 5. 1338
    // and 1340 are two of the three flags that entry 4 counts, hence its value of 2.
    own_only({1313, 1314, 1315, 1317, 1338, 1340});
    // Cleared before the case's own byte is written, so that `before` wins where the offset is
    // 0x16B itself.
    ps1_w8(kPlayerRecordAddr + 0x16B, 0);
    ps1_w8(kPlayerRecordAddr + c.offset, c.before);
    at(3, 2);
    run({
        {.text = kW1 | choice(0), .line = c.entry, .want = "3/3/0"},
        {.text = kW1, .want = c.question},
        {.text = kW1 | choice(c.answer), .want = c.confirm},
        {.text = kW1 | kW0, .want = "3/3/9"},
        {.text = kW1, .want = "3/2/0"},
    });
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + c.offset), c.after) << int(c.entry) << " from " << int(c.before);
  }
  // With no flag set the setting is refused by sound 131 without a question, and sub step 9
  // follows as after an answer.
  own_only({});
  at(3, 2);
  run({{.text = kW1 | choice(0), .line = 2, .want = "3/3/0"}, {.text = kW1, .want = "3/3/9 s131"}});
}

// One unit of the reserve is worth 16 life, counted from the life rounded down to a multiple of
// 16. From 50 that base is 48, so reaching 128 takes (128 - 48) / 16 = 5 units, and a reserve of 9
// keeps 4.
TEST_F(StartMenu, RefillLifeTakesWhatTheReserveHolds) {
  struct Case {
    const char* what;
    i16 life, max;
    u8 reserve;
    u32 answer;
    const char* first;
    const char* second;
    i16 life_after;
    u8 reserve_after;
  } cases[] = {
      {"life at its maximum", 128, 128, 9, 0, "3/3/9 s130 w0:64", "3/2/0", 128, 9},
      {"an empty reserve", 40, 128, 0, 0, "3/3/9 s130 w0:65", "3/2/0", 40, 0},
      // 3 units where 5 are needed: 48 above the rounded-down life.
      {"a short reserve", 50, 128, 3, 0, "3/3/1 w0:66", "3/3/9 w0:68", 96, 0},
      {"enough in reserve", 50, 128, 9, 0, "3/3/1 w0:66", "3/3/9 w0:67", 128, 4},
      {"a no", 50, 128, 9, 1, "3/3/1 w0:66", "3/3/9", 50, 9},
  };
  for (const Case& c : cases) {
    // Entry 0 holds byte 4 in the item flag table, so 1316 owns the refill item.
    own_only({1316});
    ps1_w16(kPlayerRecordAddr + 0x6E, c_u16(c.life));
    ps1_w16(kPlayerRecordAddr + 0xB0, c_u16(c.max));
    game_block().unk_7C = c.reserve;
    at(3, 2);
    EXPECT_EQ(frame({.text = kW1 | choice(0), .line = 0}), "3/3/0") << c.what;
    EXPECT_EQ(frame({.text = kW1}), c.first) << c.what;
    // The two refused cases get an answer here as well. Their window 0 is reported closed, so the
    // frame only leads back to the list.
    EXPECT_EQ(frame({.text = kW1 | choice(c.answer)}), c.second) << c.what;
    EXPECT_EQ(static_cast<i16>(ps1_r16(kPlayerRecordAddr + 0x6E)), c.life_after) << c.what;
    EXPECT_EQ(game_block().unk_7C, c.reserve_after) << c.what;
  }
}

// Result 0 comes with a destination; 1 and 2 come without one and leave the zeros laid before the
// call. The destination may be another stage: 15/2 leads to 6/0, 27/0 to 3/1, and 3/1 to 27/1 when
// flag 85 is set.
TEST_F(StartMenu, SupportDestinationsByStageAreaAndFlag) {
  struct Case {
    i8 stage;
    u8 area;
    std::vector<u32> flags;
    i32 result;
    u8 dest_stage, dest_area;
  } cases[] = {
      {3, 2, {792}, 0, 3, 1},         {27, 0, {792}, 0, 3, 1},   {3, 1, {792, 85}, 0, 27, 1},
      {3, 3, {792}, 2, 0, 0},         {3, 0, {}, 2, 0, 0},       {5, 4, {793}, 0, 5, 0},
      {6, 1, {794}, 0, 6, 0},         {15, 2, {794}, 0, 6, 0},   {8, 2, {795}, 0, 8, 0},
      {8, 5, {795}, 0, 8, 0},         {8, 3, {795}, 2, 0, 0},    {12, 0, {796}, 0, 12, 0},
      {12, 1, {796}, 2, 0, 0},        {18, 7, {799}, 0, 18, 0},  {25, 2, {797}, 0, 25, 3},
      {25, 1, {797}, 2, 0, 0},        {4, 0, {792, 793}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    for (u32 f : {85u, 792u, 793u, 794u, 795u, 796u, 797u, 799u}) Sce_flag_clear(f);
    for (u32 f : c.flags) func_8001DA8C(f);
    GameStateBlock& b = game_block();
    b.parked_car = 1;
    b.stage = c.stage;
    b.area = c.area;
    b.parked_stage = 0;
    b.parked_area = 0;
    EXPECT_EQ(Start_choice_find_support_destination(kGameStateBlockAddr), c.result) << int(c.stage) << "/" << int(c.area);
    EXPECT_EQ(b.parked_stage, c.dest_stage) << int(c.stage) << "/" << int(c.area);
    EXPECT_EQ(b.parked_area, c.dest_area) << int(c.stage) << "/" << int(c.area);
  }
  // The last case left stage 4, which gave 1 with a parked car. Without the car the answer is 2,
  // so the car is looked at before the stage.
  game_block().parked_car = 0;
  EXPECT_EQ(Start_choice_find_support_destination(kGameStateBlockAddr), 2);
}

TEST_F(StartMenu, TheSupportItemTravelsToTheSupportScreen) {
  fade_kit::lay_tables();
  // 1332 owns entry 12, whose table byte is 20, and 793 is the flag with which stage 5 has a
  // destination.
  own_only({1332, 793});
  KitRows rows;
  // Stage 5 needs its table rows because the last step enters the stage through them. `rows` lives
  // to the end of the test, past the frame that calls the routines.
  kit_stage_tables(rows, {5});
  rows.install();
  GameStateBlock& b = game_block();
  b.state = kStateStartMenu;
  b.sub_state = 2;
  b.parked_car = 1;
  b.stage = 5;
  b.area = 2;
  at(3, 2);
  // Sub step 0 checks the ownership and opens 76, 1 finds the destination and opens 77, and 2
  // starts the fades. Each waits for the window before it to close, so a row with window 0 open
  // changes nothing.
  run({
      {.text = kW1 | choice(0), .line = 12, .want = "3/3/0"},
      {.text = kW1, .want = "3/3/1 s130 w0:76"},
      {.text = kW1 | kW0, .want = "3/3/1"},
      {.text = kW1, .want = "3/3/2 w0:77"},
      {.text = kW1 | kW0, .want = "3/3/2"},
      {.text = kW1, .want = "3/3/3"},
  });
  EXPECT_EQ(b.stage, 5);
  EXPECT_EQ(b.area, 0);  // the destination's area
  EXPECT_NE(fade_work().level, 0);
  EXPECT_NE(ps1_r8(kSoundFadeByte), 0);  // the music fades out
  ps1_w8(kSoundFadeByte, 0);
  // Empties the log, so the stage routines found below were called by the next frame, in which sub
  // step 3 enters the stage.
  stand_ins_reset();
  frame({.text = kW1});
  EXPECT_EQ(b.state, kStateSupport);
  EXPECT_EQ(b.sub_state, 2);
  EXPECT_NE(ps1_r32(kSoundStatusWord) & kSoundStatusMusicChange, 0u);
  const std::string log = stand_in_log().joined();
  EXPECT_NE(log.find("Stage_setup_routine"), std::string::npos) << log;
  EXPECT_NE(log.find("Stage_area_routine"), std::string::npos) << log;

  // Elsewhere the item only tells why not.
  struct Case {
    i8 stage;
    const char* want;
  } cases[] = {{4, "3/3/9 w0:78"}, {3, "3/3/9 w0:79"}};
  // Entered at sub step 1, where the destination is looked up: a failed search ends in a message,
  // 78 for stage 4 and 79 for stage 3, and in sub step 9 instead of the travel.
  for (const Case& c : cases) {
    b.stage = c.stage;
    at(3, 3, 1);
    EXPECT_EQ(frame({.text = kW1}), c.want);
  }
  own_only({});
  at(3, 3, 0);
  work().chosen = 12;
  EXPECT_EQ(frame({.text = kW1}), "3/2/0 s131");  // not owned: back to the list at once
}

// VarnockPartStats rows: part p's four stats, signed bytes.
void lay_parts() {
  // The first row is part 1, as 0 in a slot means no part. A point is worth 10 on a bar, so part 2
  // alone gives 40 0 10 20. The last row, part 5, reads as -1, -2, 2 and -1.
  const u8 stats[5][8] = {{1, 2, 3, 1}, {4, 0, 1, 2}, {7, 7, 7, 7}, {0, 5, 0, 3}, {0xFF, 0xFE, 2, 0xFF}};
  kit_bytes(kVarnockPartStats, stats, sizeof stats);
}
std::string bars(bool preview) {
  std::string out;
  for (u32 k = 0; k < 4; ++k) {
    const StartMenuBar& b = start_menu_work().bars[k];
    out += (k ? " " : "") + std::to_string(preview ? b.preview_target : b.target);
  }
  return out;
}

// The cap is applied after each part and not once at the end. With parts 3 and 5 the fourth bar
// goes 70, capped to 40, then 40 - 10 = 30; a cap on the whole sum would give 40. The third bar
// goes 70, then 90, capped to 70.
TEST_F(StartMenu, PartBarsSumTheEquippedPartsAndPreviewTheCursor) {
  lay_parts();
  struct Case {
    const char* what;
    u8 parts[3];
    bool third_slot;
    u32 text;
    u32 cursor;
    u8 line;
    const char* equipped;
    const char* preview;
  } cases[] = {
      {"two parts, capped at 70 and 40", {1, 3, 0}, false, 0, 0, 9, "70 70 70 40", "70 70 70 40"},
      {"the third slot only with its flag", {2, 0, 4}, false, 0, 0, 9, "40 0 10 20", "40 0 10 20"},
      {"the third slot counted", {2, 0, 4}, true, 0, 0, 9, "40 50 10 40", "40 50 10 40"},
      {"negative stats take away", {3, 5, 0}, false, 0, 0, 9, "60 50 70 30", "60 50 70 30"},
      {"a candidate in the slot under the cursor", {1, 2, 0}, false, 0, 4u << 8, 1, "50 20 40 30",
       "10 70 30 40"},
      {"a candidate in an empty slot", {1, 0, 0}, false, 0, 2u << 8, 1, "10 20 30 10", "50 20 40 30"},
      {"no candidate keeps the part", {1, 2, 0}, false, 0, 0, 0, "50 20 40 30", "50 20 40 30"},
      {"a removal leaves the part out", {1, 2, 0}, false, 0, 1u << 16, 0, "50 20 40 30", "40 0 10 20"},
      {"window 0 open: the preview is the equipment", {1, 2, 0}, false, kW0, 1u << 16, 0, "50 20 40 30",
       "50 20 40 30"},
  };
  for (const Case& c : cases) {
    for (u32 i = 0; i < 3; ++i) ps1_w8(kPlayerRecordAddr + 0x450 + i, c.parts[i]);
    if (c.third_slot) {
      func_8001DA8C(1318);
    } else {
      Sce_flag_clear(1318);
    }
    ps1_w32(kTextStatusWord, c.text);
    ps1_w32(kAnswerNoticeWord, c.cursor);
    ps1_w8(kListLineByte, c.line);
    // No case expects 99, so a bar that the sum fails to write shows up in the text.
    for (StartMenuBar& b : work().bars) b.target = b.preview_target = 99;
    Start_varnock_bars_sum(kStartMenuWorkAddr);
    EXPECT_EQ(bars(false), c.equipped) << c.what;
    EXPECT_EQ(bars(true), c.preview) << c.what;
  }
}

TEST_F(StartMenu, BarsBlendToTheirTargetsInFourFrames) {
  StartMenuBar& b = work().bars[0];
  b.shown = 20;
  b.preview_shown = 60;
  // Takes the shown lengths as the start of the blend, so they have to be set before this call,
  // while the targets may follow. The first step then gives 60 - 3 x 40 / 4 = 30, and 20 + 3 x 40
  // / 4 = 50 for the preview, which runs downwards.
  Start_varnock_bars_begin_blend(kStartMenuWorkAddr);
  b.target = 60;
  b.preview_target = 20;
  std::string shown;
  // One call more than the blend lasts: the fifth must hold the targets and not run past them.
  for (int i = 0; i < 5; ++i) {
    Start_varnock_bars_blend(kStartMenuWorkAddr);
    shown += std::to_string(b.shown) + "/" + std::to_string(b.preview_shown) + " ";
  }
  // target - n (target - start) / 4 for n = 3, 2, 1, then the target.
  EXPECT_EQ(shown, "30/50 40/40 50/30 60/20 60/20 ");
  EXPECT_EQ(work().blend_count, 0);
}

TEST_F(StartMenu, PartsPageBlendsOnACursorMoveAndLeavesOnItsLastLine) {
  lay_parts();
  ps1_w8(kPlayerRecordAddr + 0x450, 1);
  at(4, 2);
  // Bit 19 of the cursor word reports a move and restarts the count at 3. That same frame already
  // takes it to 2, and the next one to 1.
  run({
      {.cursor = 1u << 19 | 3u << 8, .want = "4/2/0"},
      {.text = kW0, .want = "4/2/0"},
  });
  EXPECT_EQ(work().blend_count, 1);  // restarted, then stepped twice
  run({
      {.text = choice(2), .want = "4/2/0"},  // the last line counts only with window 0 open
      {.text = kW0 | choice(2), .busy = true, .want = "4/3/0 pack22"},
      {.busy = true, .want = "4/3/0"},
      {.want = "4/3/0"},
      {.want = "0/0/0"},
  });
}

// Weapon kinds and stats: slot s is kind s; kind k's stat j at level l is
// 10 k + 4 j + l, with a 255 for stat 4 of kind 2.
void lay_weapons() {
  kit_weapons_endless();
  for (u32 s = 0; s < 14; ++s) ps1_w16(kWeaponKindBySlot + 2 * s, c_u16(s));
  for (u32 k = 0; k < 14; ++k)
    for (u32 j = 0; j < 5; ++j)
      for (u32 l = 0; l < 4; ++l) ps1_w8(kWeaponStatRows + 20 * k + 4 * j + l, c_u8(10 * k + 4 * j + l));
  // Level 1 is the level the page test gives weapon 2. A 255 there turns into a bar of 88 with the
  // flag that the stat does not apply.
  ps1_w8(kWeaponStatRows + 20 * 2 + 4 * 4 + 1, 0xFF);
}
// Joins the five stat bars' targets, with a star after a stat that does not apply.
std::string weapon_bars() {
  std::string out;
  for (u32 k = 0; k < 5; ++k) {
    const StartMenuBar& b = start_menu_work().bars[k];
    out += (k ? " " : "") + std::to_string(b.target) + (b.not_applicable ? "*" : "");
  }
  return out;
}

TEST_F(StartMenu, SpecialWeaponPageBrowsesOwnedWeaponsWithTheirStats) {
  lay_weapons();
  // The first five bytes of weapon 2's record are the levels of its five stats, one for each bar;
  // level 1 picks the second byte of each stat's group of four.
  for (u32 j = 0; j < 5; ++j) ps1_w8(kPlayerRecordAddr + 0x4F4 + 8 * 2 + j, 1);
  for (u32 f = 1216; f < 1232; ++f) Sce_flag_clear(f);
  func_8001DA8C(1216 + 2);
  ps1_w8(kPlayerRecordAddr + 0x172, 2);
  at(5, 2);
  run({
      {.text = kW1 | choice(0), .want = "5/3/0 s130"},
      {.text = kW1, .line = 1, .want = "5/3/0"},  // line 1 is slot 2
  });
  // Kind 2 at level 1 is 10 x 2 + 4 j + 1: 21, 25, 29 and 33 for the first four stats, then the
  // 255 of the fifth.
  EXPECT_EQ(weapon_bars(), "21 25 29 33 88*");
  EXPECT_EQ(work().message_or_slot, 2);
  EXPECT_EQ(ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(0)).active, 1);  // the selected weapon's mark
  run({
      {.text = kW1 | choice(0), .line = 1, .want = "5/4/0 s130 w0:229"},
      {.text = kW1 | kW0, .line = 1, .want = "5/4/0"},
      {.text = kW1, .line = 1, .want = "5/3/0"},
      {.text = kW1, .line = 3, .want = "5/3/0"},  // slot 4 is not owned
  });
  EXPECT_EQ(weapon_bars(), "0 0 0 0 0");
  EXPECT_EQ(work().message_or_slot, 0);
  run({
      {.text = kW1 | choice(0), .line = 3, .want = "5/3/0 s131"},
      {.text = kW1 | choice(0), .line = 13, .want = "5/5/0 s130"},
      {.text = kW1, .want = "5/1/0"},
      {.text = kW1, .want = "5/2/0 seek22 w0:93"},  // the list stays open in window 1
      {.pad = kTriangle, .text = kW1, .want = "5/2/0"},
      {.text = kW1 | choice(2), .busy = true, .want = "5/6/0 s131 pack22"},
      {.want = "5/6/0"},
      {.want = "0/0/0"},
  });
}

// No selected weapon and an arming byte of 0 are turned down with 97 and 96 and change nothing. A
// weapon already armed is put away with 95, and otherwise 94 arms the selected one. Weapon 130 is
// kept in a signed byte as -126, so compare it through the same cast.
TEST_F(StartMenu, SpecialWeaponToggleArmsTheSelectedWeapon) {
  struct Case {
    u8 selected;
    i8 arming;
    u8 armed;
    const char* want;
    u8 armed_after;
    i8 special_after;
  } cases[] = {
      {0, 1, 0, "5/5/0 w0:97", 0, 0},  {3, 0, 0, "5/5/0 w0:96", 0, 0},
      {3, 1, 1, "5/5/0 w0:95", 0, 0},  {130, 1, 0, "5/5/0 w0:94", 1, static_cast<i8>(130)},
  };
  for (const Case& c : cases) {
    PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.weapon_selected = c.selected;
    p.arming = c.arming;
    p.arming_special = c.armed;
    p.special_weapon = static_cast<i8>(c.armed ? c.selected : 0);
    at(5, 2);
    EXPECT_EQ(frame({.text = kW1 | choice(1)}), c.want) << int(c.selected);
    EXPECT_EQ(p.arming_special, c.armed_after) << int(c.selected);
    EXPECT_EQ(p.special_weapon, c.special_after) << int(c.selected);
  }
  EXPECT_EQ(ps1_r8(kTextCallIndex), 2);  // weapon 130's text
}

TEST_F(StartMenu, PadLayoutLoadsTheChosenLayoutOnLeaving) {
  game_block().unk_54 = 1;
  // A layout takes 32 bytes of halfword masks, so layout 1 starts at + 32 and its mask 10 lies at
  // + 52.
  ps1_w16(kPadLayoutTableAddr + 32 + 2 * 10, 0x4000);  // layout 1's jump mask
  for (const Frame& leave : {Frame{.text = kW0 | choice(1), .want = "6/3/0 pack22"},
                             Frame{.pad = kStart, .text = kW0, .want = "6/3/0 s131 pack22"}}) {
    // Zeroed for each way of leaving, so the mask found afterwards was copied by this leave and
    // not by the one before.
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).pad_masks[10] = 0;
    at(6, 2);
    run({leave, {.want = "0/0/0"}});
    EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).pad_masks[10], 0x4000);
  }
}

// Answer 1 is the no at both questions and goes to screen 0, which opens the main list again. Only
// answer 0 to both, T26 and then T29, reaches the title.
TEST_F(StartMenu, ReturnToTitleAsksTwiceThenReopensTheTitleTask) {
  at(kStartScreenConfirm);
  run({
      {.want = "7/1/0 w0:T26"},
      {.text = kW0 | choice(1), .want = "0/0/0"},
  });
  at(kStartScreenConfirm);
  run({
      {.want = "7/1/0 w0:T26"},
      {.text = kW0 | choice(0), .want = "7/2/0 w0:T29"},
      {.text = kW0 | choice(1), .want = "0/0/0"},
  });
  // Yes twice: the title task replaces this one in state 1.
  func_8001DA8C(510);
  at(kStartScreenConfirm, 2);
  stand_ins_reset();
  player_message_request().pending = 1;
  EXPECT_EQ(frame({.text = kW0 | choice(0)}), "7/2/0 ctl1");  // the stream stops
  // The menu leaves the switch as a request: a flag, the entry of the task to open, and the state
  // it starts in as the first word of the title's work area.
  EXPECT_EQ(ps1_r32(kReopenFlag), 1u);
  EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Title_run_task));
  EXPECT_EQ(ps1_r32(kTitleWorkAddr), 1u);
  EXPECT_EQ(Sce_flag_test(510), 0);
  EXPECT_EQ(stand_in_log().joined(), "");
  EXPECT_EQ(player_message_request().pending, 0) << "the request is dropped";
}

TEST_F(StartMenu, LeavingResetsTheWeaponActionOnlyWhenTheEquipmentChanged) {
  struct Case {
    u8 part_change;
    i8 special_change;
    bool reset;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const Case& c : cases) {
    stand_ins_reset();
    ps1_w8(kPlayerRecordAddr + 0x452, 5);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).special_weapon = 4;
    // Notes the parts and the special weapon as the menu opens. The changes have to come after
    // this call, or the leave would compare equal values and reset nothing.
    Start_init_menu_state();
    ps1_w8(kPlayerRecordAddr + 0x452, c_u8(5 + c.part_change));
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).special_weapon = static_cast<i8>(4 + c.special_change);
    ps1_w8(kPlayerRecordAddr + 0x110, 7);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.weapon_action = 0x81;  // a normal weapon action with the upper layer on its own clip
    p.weapon_followup = 2;
    p.weapon_ready = 6;
    anim_state(kPlayerRecordAddr).clip = 12;
    p.upper_clip = 97;
    at(kStartScreenLeave);
    // "=1" is the result that tells the state around the screens to close the menu; the other
    // scripts here never show one.
    EXPECT_EQ(frame({}), "8/0/0 =1");
    EXPECT_EQ(p.weapon_action, c.reset ? 0 : 0x81);
    EXPECT_EQ(p.weapon_followup, c.reset ? 0 : 2);
    EXPECT_EQ(p.weapon_ready, c.reset ? 7 : 6);  // cleared bit 0 set again
    // After a reset the upper layer takes the clip of the whole body, 12, in place of its own 97.
    EXPECT_EQ(p.upper_clip, c.reset ? 12 : 97);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x110), 0);
  }
}

// Walks the sub states in order: 0 waits and freezes play, 1 prepares the menu, 2 runs the screens
// until one returns 1, 3 starts the way back and 4 waits for the disc before play goes on.
TEST_F(StartMenu, StateFourFreezesPlayRunsTheScreensAndGivesPlayBack) {
  fade_kit::lay_tables();
  GameStateBlock& b = game_block();
  b.state = kStateStartMenu;
  b.sub_state = 0;
  ps1_w8(kPlayerRecordAddr + 0x450, 2);
  // Two bits are set so that the end can show which one the menu clears: 0x41 becomes 0x01.
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).control_flags = 0x41;
  ps1_w8(kScratchBufferIndex, 0);
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 0);  // waits for buffer 1
  ps1_w8(kScratchBufferIndex, 1);
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 1);
  EXPECT_EQ(ps1_r32(kSkipDrawWord), 1u);
  EXPECT_EQ(ps1_r32(kPrimAreaMode), 1u);
  EXPECT_EQ(fade_kit::started(), "fade 0");
  // Leftovers of an earlier visit. The next sub state must set the screen back to 0, or the menu
  // would open in the middle of page 5.
  at(5, 3, 3);
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 2);
  EXPECT_EQ(ps1_r32(kSkipDrawWord), 0u);
  EXPECT_EQ(work().screen, 0);
  EXPECT_EQ(work().saved_parts, 2);
  EXPECT_EQ(ps1_rec<DiscRequest>(kDiscQueueAddr).type, kDiscControl);
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  Start_menu_state(kGameStateBlockAddr);  // screen 0 opens the main list
  EXPECT_EQ(b.sub_state, 2);
  EXPECT_EQ(work().screen, 1);
  // Goes straight to the leave screen; its result of 1 is what moves the state on to sub state 3.
  work().screen = kStartScreenLeave;
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 3);
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 4);
  EXPECT_EQ(ps1_r32(kPrimAreaMode), 0u);
  stand_ins_reset();
  // Sets two bytes with one write, 3 at + 9 and 4 at + 10, as the console stores the low byte
  // first.
  ps1_w16(kPlayerRecordAddr + 9, 0x0403);  // paused in the middle of a dash
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
  // Any request will do: a queue that is not empty has to hold play back. Rewinding the pointer
  // below then lets it go on.
  Cd_enqueue_6(9);
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.sub_state, 4);  // the disc queue is busy
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  Start_menu_state(kGameStateBlockAddr);
  EXPECT_EQ(b.state, kStatePlay);
  EXPECT_EQ(b.sub_state, 1);
  EXPECT_EQ(ps1_r32(kSkipDrawWord), 0u);
  EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).control_flags, 0x01);
  // The dash's looping sound again.
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr + sizeof(SoundCommand));
  EXPECT_EQ(ps1_rec<SoundCommand>(kSoundCommandQueueAddr).id, 140);
}

// Gives a sprite as "x,y:u". The position is two signed halves of one word, so places left of or
// above the screen come out negative; u is the column in the texture page.
std::string sprite_at(const KitPrim& p) {
  return std::to_string(static_cast<i16>(p.words[1])) + "," + std::to_string(static_cast<i16>(p.words[1] >> 16)) +
         ":" + std::to_string(p.words[2] & 0xFF);
}

TEST_F(StartMenu, StatusStripShowsLifeSegmentsMoneyAndPlayTime) {
  ps1_w16(kPlayerRecordAddr + 0x6E, 37);
  ps1_w16(kPlayerRecordAddr + 0xB0, 64);
  game_block().money = 1205;
  // Play time runs at 1800 a minute, so 12:07 is 727 minutes. The 1799 on top is one short of the
  // next minute and must be cut off, not rounded up.
  game_block().play_time = (12 * 60 + 7) * 1800 + 1799;
  Start_status_strip_draw();
  const std::vector<KitPrim> prims = kit_display_prims();
  // One draw mode, four life segments, four money digits and four time digits.
  ASSERT_EQ(prims.size(), 13u);
  EXPECT_EQ(prims[0].words[0], 0xE1000000u | 13u);
  std::string got;
  for (std::size_t i = 1; i < prims.size(); ++i) {
    EXPECT_EQ(prims[i].code(), 0x64u);
    EXPECT_EQ(prims[i].words[2] >> 16, 0x3E75u);
    got += sprite_at(prims[i]) + " ";
  }
  // Life 37 of 64: two full segments, a partial one, an empty one; money
  // 1205 from the right; 12 hours 07 minutes.
  EXPECT_EQ(got,
            "49,36:112 54,36:112 59,36:120 64,36:128 "
            "199,36:136 192,36:96 185,36:112 178,36:104 "
            "262,36:104 269,36:112 282,36:96 289,36:152 ");
}

// The low byte of the flags is the number of digits. 0x100 drops leading zeros but keeps the
// units, so 0 still draws one digit; with 0x200 added, a lone zero is dropped as well.
TEST_F(StartMenu, DigitRoutinesRightAlignAndDropLeadingZerosOnRequest) {
  struct Case {
    i32 value, flags;
    const char* want;  // x:digit of each drawn sprite, in draw order
  } cases[] = {
      {42, 4, "0:0 7:0 14:4 21:2 "},  // the units digit at x + 7 (count - 1)
      {42, 0x104, "14:4 21:2 "},
      {0, 0x103, "14:0 "},
      {0, 0x303, ""},
  };
  for (const Case& c : cases) {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    Start_pair_digits_draw(100, 50, c.value, c.flags);
    std::string got;
    for (const KitPrim& p : kit_display_prims()) {
      EXPECT_EQ(p.words[3], 8u << 16 | 6u);
      got += std::to_string(static_cast<i16>(p.words[1]) - 100) + ":" + std::to_string((p.words[2] & 0xFF) / 8) + " ";
    }
    EXPECT_EQ(got, c.want) << c.value << " " << c.flags;
  }
}

TEST_F(StartMenu, GridEffectDrawsTheEntriesTheirFlagsAllow) {
  constexpr Ps1Address kList = 0x80160000;
  // Rows are copied into RAM byte for byte, so the struct has to stay 16 bytes without padding.
  // The high byte of the code is the kind and the low byte the cell: 0x0503 is kind 5 in cell 3.
  struct Entry {
    u16 code, flag;
    i16 dx, dy;
    u32 texture, size;
  };
  const Entry list[] = {
      {0x0007, 900, 1, -2, 0x1000, 0x00100010},   // kind 0, flag set: its texture at cell 7
      {0x0000, 901, 0, 0, 0x2000, 0x00100010},    // kind 0, flag clear: the placeholder
      {0x0D01, 901, 0, 0, 0x3000, 0x00100010},    // kind 13, flag clear: not drawn
      {0x0302, 900, 0, 0, 0x4000, 0x00100010},    // kind 3, two of 900-902 set: + 8
      {0x0503, 900, 0, 0, 0x5000, 0x00100010},    // kind 5, reserve 23: tens, + 16
      {0x0604, 900, 0, 0, 0x6000, 0x00100010},    // kind 6: units, + 24
      {0x0905, 900, 0, 0, 0x7000, 0x00100010},    // kind 9, setting off: not drawn
      {0x0006, 900, 0, 0, 0x8000, 0x00100010},    // the last: its successor ends the list
      {0x8000, 900, 0, 0, 0x9000, 0x00100010},
  };
  kit_bytes(kList, list, sizeof list);
  // 900 and 902 are set and 901 stays clear, which gives rows with a set and a clear flag and
  // makes two of the three flags that kind 3 counts.
  func_8001DA8C(900);
  func_8001DA8C(902);
  game_block().unk_7C = 23;
  ps1_w8(kPlayerRecordAddr + 0x16A, 0);
  ScreenFxSlot& slot = ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(1));
  slot.word = kList;
  slot.caller_byte = 2;
  Fx_grid_draw(screen_fx_slot_addr(1));
  const std::vector<KitPrim> prims = kit_display_prims();
  ASSERT_EQ(prims.size(), 7u);
  EXPECT_EQ(prims[0].words[0], 0xE1000000u | 12u);
  std::string got;
  for (std::size_t i = 1; i < prims.size(); ++i)
    got += sprite_at(prims[i]).substr(0, sprite_at(prims[i]).find(':')) + "=" + std::to_string(prims[i].words[2]) + " ";
  // Cells are 44 by 40 pixels from 34,60, six to a row. Cell 7 is column 1 of row 1, 78,100, and
  // its offset of 1,-2 gives 79,98. Digits are 8 columns apart, so the reserve of 23 adds 16 for
  // the tens and 24 for the units.
  EXPECT_EQ(got, "79,98=4096 34,60=1011368064 122,60=16392 166,60=20496 210,60=24600 34,100=32768 ");
}

// The markers: a parts bar at its maximum, a special-weapon stat that does not apply.
TEST_F(StartMenu, BarsAtTheirMaximumAndStatsThatDoNotApplyGetTheirMarkers) {
  StartMenuWork& m = work();
  // The first three bars end at 70 and the fourth at 40. 69 is one short of its maximum and has to
  // stay without a marker.
  const u8 shown[4] = {70, 69, 0, 40};
  for (u32 k = 0; k < 4; ++k) m.bars[k].shown = m.bars[k].preview_shown = shown[k];
  Start_varnock_bars_draw(kStartMenuWorkAddr, 0);
  std::vector<KitPrim> prims = kit_display_prims();
  ASSERT_EQ(prims.size(), 1u + 2 + 16);  // draw mode, two markers, four pairs of two-quad bars
  EXPECT_EQ(prims[0].words[0], 0xE1000000u | 12u);
  std::string markers, bodies;
  std::size_t last_body = 0, first_marker = prims.size();
  for (std::size_t i = 0; i < prims.size(); ++i) {
    const KitPrim& p = prims[i];
    if (p.code() == 0x64) {
      markers += sprite_at(p) + "/" + std::to_string(p.words[3] & 0xFFFF) + " ";
      first_marker = std::min(first_marker, i);
    }
    // Each bar is two quads; the texture column 0x60 singles out the body, so its width is
    // measured once for each bar.
    if (p.code() == 0x2C && (p.words[2] & 0xFF) == 0x60) {
      bodies += std::to_string(static_cast<i16>(p.words[3]) - 203) + " ";  // body width - 6
      last_body = i;
    }
  }
  // Drawn from the last row up; the markers over the bars.
  EXPECT_EQ(markers, "213,70:40/24 227,40:40/24 ");
  // Last row first: 40, 0, 69 and 70, each with 6 added, and each twice because the shown and the
  // preview lengths are drawn as separate bars.
  EXPECT_EQ(bodies, "46 46 6 6 75 75 76 76 ");
  EXPECT_GT(first_marker, last_body);

  ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
  for (StartMenuBar& b : m.bars) b = {};
  m.bars[2].shown = 88;
  m.bars[2].not_applicable = 1;
  m.bars[3].shown = 88;  // 88 without the flag is a plain bar
  m.message_or_slot = 0;
  Start_varnock_bars_draw(kStartMenuWorkAddr, 1);
  prims = kit_display_prims();
  markers.clear();
  for (const KitPrim& p : prims)
    if (p.code() == 0x64) markers += sprite_at(p) + "/" + std::to_string(p.words[3]) + " ";
  EXPECT_EQ(markers, "188,178:40/" + std::to_string(8u << 16 | 40u) + " ");
}

TEST_F(StartMenu, StripEffectBlinksAndWidensWithTheMaximumLife) {
  constexpr Ps1Address kList = 0x80160000;
  // Rows are four words: the kind in the high byte of the first, then position, texture and size.
  // The 0x8000 row ends the list, and without it the effect would read on past it.
  const u32 list[] = {
      0x0000, 0x00100020, 0x00008000, 0x00080010,  // kind 0: always
      0x0100, 0x00200020, 0x00009000, 0x00080010,  // kind 1: while bit 4 of the frame counter is clear
      0x0200, 0x00300020, 0x0000A000, 0x00080010,  // kind 2: while play frames / 15 is even
      0x0300, 0x00400020, 0x0000B040, 0x00080010,  // kind 3: widened past 80 life
      0x8000, 0, 0, 0,
  };
  kit_bytes(kList, list, sizeof list);
  ScreenFxSlot& slot = ps1_rec<ScreenFxSlot>(screen_fx_slot_addr(2));
  slot.word = kList;
  slot.caller_byte = 2;
  slot.parameter = 9;
  struct Case {
    u16 frame;
    u32 play;
    i16 max_life;
    const char* want;
  } cases[] = {
      {0, 0, 80, "8000/16 9000/16 a000/16 b040/16 "},
      {16, 15, 96, "8000/16 b03b/21 "},   // w = ((96 - 65) >> 4) x 5 = 5
      {15, 30, 160, "8000/16 9000/16 a000/16 b027/41 "},  // w = 25
  };
  // At a maximum of 80, (80 - 65) >> 4 is 0 and the strip keeps its width of 16. At 96 it grows by
  // 5 to 21 while its texture column moves left by the same 5, from 0x40 to 0x3b. Frame 16 sets
  // bit 4 and play time 15 makes an odd quotient, so kinds 1 and 2 both drop out there.
  for (const Case& c : cases) {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    ps1_w16(kScratchFrameCounter, c.frame);
    game_block().play_time = c.play;
    ps1_w16(kPlayerRecordAddr + 0xB0, c_u16(c.max_life));
    Fx_strip_draw(screen_fx_slot_addr(2));
    const std::vector<KitPrim> prims = kit_display_prims();
    ASSERT_FALSE(prims.empty());
    EXPECT_EQ(prims[0].words[0] & 0xFF, 9u);  // the slot's texture page
    std::string got;
    char buf[32];
    for (std::size_t i = 1; i < prims.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%x/%u ", prims[i].words[2], prims[i].words[3] & 0xFFFF);
      got += buf;
    }
    EXPECT_EQ(got, c.want) << c.frame;
  }
}

}  // namespace

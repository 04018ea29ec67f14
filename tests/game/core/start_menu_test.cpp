// The start menu: each page driven frame by frame by pad presses and the text
// engine's answers (the status word and the list cells), checking the screen
// and step bytes, the sounds, the disc requests and the messages opened.
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/flow_stand_ins.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr u16 kSelect = 0x0001, kStart = 0x0008, kL1 = 0x0400, kR1 = 0x0800, kTriangle = 0x1000;
constexpr u32 kW0 = 1u << 27, kW1 = 1u << 26;
constexpr u32 choice(u32 answer) { return 1u << 30 | answer; }
constexpr Ps1Address kTexts = 0x80150000;  // table texts: card entry n at + 16n, title entry n at + 0x800 + 16n
constexpr u32 kSeekSector = 500;

// One frame of the script: what the pad and the text engine report.
struct Frame {
  u16 pad = 0;
  u32 text = 0;    // status word bits of this frame
  u32 cursor = 0;  // the list cursor word
  u8 line = 0;     // the line under the cursor (or the chosen key-item entry)
  bool busy = false;  // the disc queue is still at work after the frame
  const char* want = "";  // "screen/step/sub" and the frame's events
};

class StartMenu : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    stand_ins_reset();
    kit_words(kStartScreenTable,
              {game_fn_addr(Start_open_menu_screen), game_fn_addr(Start_select_main_step),
               game_fn_addr(Start_choice_list_step), game_fn_addr(Start_step_choice_menu),
               game_fn_addr(Start_varnock_screen_step), game_fn_addr(Start_down_menu_step),
               game_fn_addr(Start_pad_layout_step), game_fn_addr(Start_confirm_return_to_title),
               game_fn_addr(Start_reset_player_if_changed)});
    kit_words(kScreenFxRoutineTable, {game_fn_addr(Fx_grid_draw)});
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    kit_words(DiscFileTable::kAddr + 12 * kMenuSeekFile, {kSeekSector, 2048, 0});
    for (u32 e : {39u, 51u}) kit_words(kCardMessageTableAddr + 4 * e, {kTexts + 16 * e});
    for (u32 e : {26u, 29u}) kit_words(kTitleTextsTable + 4 * e, {kTexts + 0x800 + 16 * e});
    for (u32 n = 0; n < kMessageWindowCount; ++n) message_window(n).message = kMessageBare;
    PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.mode = 1;
    ps1_w16(kPlayerRecordAddr + 0x6E, 80);
    ps1_w16(kPlayerRecordAddr + 0xB0, 80);
  }

  static StartMenuWork& work() { return start_menu_work(); }
  static void at(u8 screen, u8 step = 0, u8 sub = 0) {
    work().screen = screen;
    work().step = step;
    work().sub_step = sub;
  }

  // Runs one frame of the menu screen and returns what it did.
  static std::string frame(const Frame& f) {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ps1_w16(kPad1PressedMask, f.pad);
    ps1_w32(kTextStatusWord, (ps1_r32(kTextStatusWord) & 1u << 14) | f.text);
    ps1_w32(kAnswerNoticeWord, f.cursor);
    ps1_w8(kListLineByte, f.line);
    ps1_w8(kKeyItemEntryByte, f.line);
    const Ps1Address queued_from = ps1_r32(kDiscQueueWritePtr);
    const i32 result = Start_step_menu_screen();
    std::string out = std::to_string(work().screen) + "/" + std::to_string(work().step) + "/" +
                      std::to_string(work().sub_step);
    if (result != 0) out += " =" + std::to_string(result);
    for (Ps1Address r = kSoundCommandQueueAddr; r < ps1_r32(kSoundCommandWritePtr); r += sizeof(SoundCommand))
      out += " s" + std::to_string(ps1_rec<SoundCommand>(r).id);
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    for (Ps1Address r = queued_from; r < ps1_r32(kDiscQueueWritePtr); r += sizeof(DiscRequest)) {
      const DiscRequest& q = ps1_rec<DiscRequest>(r);
      if (q.type == kDiscDataPack) out += " pack" + std::to_string(q.word1);
      if (q.type == kDiscSeek) out += q.word2 == kSeekSector ? " seek22" : " seek?";
      if (q.type == kDiscControl) out += " ctl" + std::to_string(q.word2);
    }
    if (!f.busy) ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      MessageWindow& w = message_window(n);
      if (w.flags != TextFlag::kOpen) continue;
      out += " w" + std::to_string(n) + ":";
      if (w.message != kMessageBare) {
        out += std::to_string(w.message);
      } else {
        const u32 off = w.page - kTexts;
        out += (off >= 0x800 ? "T" : "C") + std::to_string((off & 0x7FF) / 16);
      }
      w.flags |= TextFlag::kStop;  // seen
    }
    return out;
  }
  // Runs a script from the current screen; each frame must match its row.
  static void run(const std::vector<Frame>& script) {
    for (std::size_t i = 0; i < script.size(); ++i) ASSERT_EQ(frame(script[i]), script[i].want) << "frame " << i;
  }
};

// The pattern every page shares: the pack opens the page, the text opens when
// the disc queue is idle, L1 and R1 flip through pages 2-6 with sound 130.
TEST_F(StartMenu, PagesOpenWhenThePackIsInAndFlipWithL1AndR1) {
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
  func_8001DA8C(1346);
  at(2, 2);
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

TEST_F(StartMenu, ItemListAnswersEachItemAsItsStateAllows) {
  struct Case {
    const char* what;
    u8 value;
    u8 inhibit, level;
    i16 energy;
    const char* first;  // the frame after the choice
    const char* yes;    // the frame of a yes to a question (or "")
    const char* log;
  } cases[] = {
      {"a held life gauge is released", 64, 1, 0, 0, "2/4/0 w0:80", "2/6/0 w0:81", ""},
      {"no hold to release", 64, 0, 0, 0, "2/5/0 w0:88", "", ""},
      {"no energy bar at its level", 65, 0, 0xFF, 0, "2/5/0 w0:59", "", ""},
      {"energy at its maximum", 65, 0, 1, 300, "2/5/0 w0:58", "", "Weapon_get_slot_max_charge(3)"},
      {"energy refilled", 65, 0, 1, 10, "2/4/0 w0:82", "2/6/0 w0:83",
       "Weapon_get_slot_max_charge(3) Player_refill_selected_weapon"},
      {"shield", 67, 0, 0, 0, "2/4/0 w0:86", "2/6/0 w0:87", ""},
      {"a value of 88 and up", 200, 0, 0, 0, "2/5/0 w0:91", "", ""},
      {"another value", 70, 0, 0, 0, "2/5/0 w0:90", "", ""},
  };
  for (const Case& c : cases) {
    stand_ins_reset();
    flow_answers().weapon_max = 300;
    ps1_w32(kTextStatusWord, 0);
    ps1_rec<HudRow>(kHudWorkAddr).hold = c.inhibit;
    ps1_w8(kPlayerRecordAddr + 0x172, 3);
    ps1_w8(kPlayerRecordAddr + 0x4F4 + 8 * 3 + 1, c.level);
    ps1_w16(kPlayerRecordAddr + 0x4F4 + 8 * 3 + 6, c_u16(c.energy));
    at(2, 2);
    EXPECT_EQ(frame({.text = kW1 | choice(0), .cursor = c.value}), "2/3/0 s130") << c.what;
    EXPECT_EQ(frame({.text = kW1}), c.first) << c.what;
    if (*c.yes) EXPECT_EQ(frame({.text = kW1 | choice(0)}), c.yes) << c.what;
    EXPECT_EQ(stand_in_log().joined(), c.log) << c.what;
    EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).hold, 0) << c.what;  // a held gauge let go
  }
  EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).invulnerable, 900);
  ps1_rec<HudRow>(kHudWorkAddr).invulnerable = 0;
  // A no to the question spends nothing.
  at(2, 4);
  work().chosen = 67;
  EXPECT_EQ(frame({.text = kW1 | choice(1)}), "2/5/0");
  EXPECT_EQ(ps1_rec<HudRow>(kHudWorkAddr).invulnerable, 0);
}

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
    for (u32 f = 1312; f < 1360; ++f) Sce_flag_clear(f);
    for (u32 f : c.flags) func_8001DA8C(f);
    at(3, 2);
    EXPECT_EQ(frame({.text = kW1 | choice(0), .line = c.entry}), "3/3/0") << int(c.entry);
    EXPECT_EQ(frame({.text = kW1}), c.want) << int(c.entry);
    if (std::string(c.want) == "3/3/0") continue;
    EXPECT_EQ(frame({.text = kW1 | kW0}), "3/3/9") << int(c.entry);  // until window 0 closes
    EXPECT_EQ(frame({.text = kW1}), "3/2/0") << int(c.entry);
  }
}

}  // namespace

// The support screen: game state 5 over a written disc whose packs 206 and
// 207 lay the support overlay's data, and the overlay's pages driven frame
// by frame through its frame entry with pad masks and the text windows'
// status word as the player's answers leave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/weapon_kit.h"
#include "tests/game/core/screen_frames.h"
#include "tests/game/kit/anim_kit.h"

namespace {

using screen_frames::kPackMarker;
namespace sp = support;

constexpr u16 kUp = 0x0010, kDown = 0x0040, kCross = 0x4000, kTriangle = 0x1000, kStart = 0x0008;
constexpr Ps1Address kModelRows = 0x80030100;
constexpr Ps1Address kKitModelSet = 0x80120000;  // zeroed: its meshes draw nothing
constexpr u32 kOwnedWeapon = 1216, kItem = 1280;

// The overlay's model handlers stand in for the disc's: init binds the zeroed
// model set and moves on to animate; animate and idle only count.
u32 g_model_calls;
void model_init(Ps1Address r) {
  ps1_w32(r + 0x88, kKitModelSet);
  ps1_w8(r + 8, static_cast<u8>(ps1_r8(r + 8) + 1));
  ++g_model_calls;
}
void model_other(Ps1Address) { ++g_model_calls; }

// Line l holds weapon slot l + 1; its name is message 60 + l.
constexpr u32 line_slot(u32 l) { return l + 1; }

class SupportScreen : public screen_frames::ScreenGame {
 protected:
  void SetUp() override {
    ScreenGame::SetUp();
    kit_math_tables();
    stand_ins_reset();
    fade_kit::lay_tables();
    g_model_calls = 0;
    rows_.add(kModelRows, model_init, "model_init");
    rows_.add(kModelRows + 4, model_other, "model_other");
    kit_stage_tables(rows_, {4});  // the car's journey enters stage 4 again
    rows_.install();
    const std::vector<u8> overlay = overlay_image();
    marker_packs({23, 206, 207}, {{206, {PC_R4_SUPPORT_WINDOW, overlay}}, {207, {PC_R4_SUPPORT_WINDOW, overlay}}});
    game_block().state = kStateSupport;
    // The boot executable's weapon level rows: weapon w holds 200 + w at every level.
    for (i32 w = 0; w < 16; ++w)
      kit_weapon_rows(w, std::vector<std::array<i16, 4>>(8, {0, static_cast<i16>(200 + w), 0, 0}));
  }

  // The overlay's data as its pack lays it: the window's id word, the state
  // table, the start table and indices, the line tables, the develop table
  // and the weapon-model table.
  static std::vector<u8> overlay_image() {
    const u32 states[16] = {
        game_fn_addr(sp::Support_open_step),         game_fn_addr(sp::Support_main_menu_step),
        game_fn_addr(sp::Support_leave),             game_fn_addr(sp::Support_pirell_talk_step),
        game_fn_addr(sp::Support_data_talk_step),    game_fn_addr(sp::Support_pirell_splash_mine_step),
        game_fn_addr(sp::Support_wait_text_set_result),
        3, 4, 2,  // main-menu answers: the talk, the save talk, leave
        kModelRows, kModelRows + 4, kModelRows + 4, kModelRows, kModelRows + 4, kModelRows + 4};
    ps1_w32(PC_R4_SUPPORT_WINDOW, kSupportOverlayId);
    for (u32 i = 0; i < 16; ++i) ps1_w32(kSupStateTable + 4 * i, states[i]);
    for (u32 n = 0; n < 10; ++n)
      for (u32 k = 0; k < 4; ++k) ps1_w16(kSupStartTable + 8 * n + 2 * k, static_cast<u16>(100 * n + 10 * k + 1));
    for (u32 s = 0; s < 32; ++s) ps1_w8(kSupStartIndex + s, static_cast<u8>(s % 7));
    for (u32 l = 0; l < kSupLines; ++l) {
      ps1_w8(kSupLineSlots + l, static_cast<u8>(line_slot(l)));
      ps1_w8(kSupLineNames + 2 * l, static_cast<u8>(60 + l));
      ps1_w8(kSupRow1Messages + l, 154);
      ps1_w8(kSupRow4Messages + l, static_cast<u8>(170 + l));
      ps1_w16(kSupWeaponModels + kSupSlotLines + 2 * line_slot(l), static_cast<u16>(l));
    }
    ps1_w8(kSupDevelopTable, 255);
    std::vector<u8> image(kSupportWorkFirst - PC_R4_SUPPORT_WINDOW);
    std::memcpy(image.data(), ps1_to_host(PC_R4_SUPPORT_WINDOW), image.size());
    std::memset(ps1_to_host(PC_R4_SUPPORT_WINDOW), 0, image.size());
    return image;
  }

  // The overlay as state 5's sub-state 3 leaves it, without the disc.
  void loaded() {
    const std::vector<u8> image = overlay_image();
    std::memcpy(ps1_to_host(PC_R4_SUPPORT_WINDOW), image.data(), image.size());
    pc_hook_support_init();
  }

  std::vector<i32> state_frame(u16 pressed = 0) {
    return step([] { Support_screen_state(kGameStateBlockAddr); }, pressed);
  }
  std::vector<i32> overlay_frame(u16 pressed = 0, u16 held = 0) {
    return step([] { last_result_ = pc_hook_support_frame(); }, pressed, held);
  }
  // Fades and sound fades end at once: the tests wait on nothing else.
  static void settle() {
    fade_kit::clear();
    ps1_w8(kSoundFadeByte, 0);
  }
  // The windows as the player leaves them: all closed, the answer in the low byte.
  static void answered(u32 a) { ps1_w32(kTextStatusWord, a); }
  static u32 word() { return ps1_r32(kSupState); }
  static u16 opened(u32 window) { return message_window(window).message; }
  static i16 result() { return static_cast<i16>(ps1_r16(kSupResult)); }
  static void own_weapons(std::initializer_list<u32> lines) {
    for (u32 l : lines) func_8001DA8C(kOwnedWeapon + line_slot(l));
  }

  KitRows rows_;
  static inline i32 last_result_ = 0;
};

// --- The game state ---------------------------------------------------------

TEST_F(SupportScreen, EachPlaceLoadsItsOverlayPackAndTheOverlayStartsCleared) {
  struct Row {
    u8 stage, area;
    u32 pack;
  };
  for (const Row& r : {Row{3, 6, 207}, Row{0x13, 0x0B, 207}, Row{0x1B, 6, 207}, Row{3, 5, 206}, Row{6, 3, 206}}) {
    SCOPED_TRACE(std::to_string(r.stage) + "." + std::to_string(r.area));
    game_block().stage = static_cast<i8>(r.stage);
    game_block().area = r.area;
    game_block().sub_state = 2;
    std::memset(ps1_to_host(kSupportWorkFirst), 0xAA, kSupportWorkLast + 4 - kSupportWorkFirst);
    std::memset(ps1_to_host(kSupportCarouselFirst), 0xAA, kSupportCarouselLast + 4 - kSupportCarouselFirst);
    for (u32 n = 0; n < 300 && game_block().sub_state < 4; ++n) state_frame();
    ASSERT_EQ(game_block().sub_state, 4);
    EXPECT_EQ(ps1_r32(kPackMarker), r.pack);
    EXPECT_EQ(ps1_r32(kSupportWorkLast), 0u);
    EXPECT_EQ(ps1_r32(kSupportCarouselLast), 0u);
    EXPECT_EQ(ps1_r32(kSupportCarouselFirst), 0u);
    settle();
    state_frame();  // fade 1, then the overlay's first frame at once
    EXPECT_EQ(fade_kit::started(), "fade 1");
    EXPECT_EQ(game_block().sub_state, 5);
    EXPECT_EQ(ps1_r32(kSupModelB), 0x00052003u);
    EXPECT_EQ(ps1_r8(kSupStep), 1);
    fade_kit::clear();
  }
}

// How the screen ends, by what the overlay's frame returns.
TEST_F(SupportScreen, LeavingPlaysOnOrTakesOffOrReloads) {
  struct Row {
    const char* what;
    i8 result_byte;
    i8 state;
    u8 sub_state;
  };
  for (const Row& r : {Row{"back to play", 1, kStatePlay, 1}, Row{"take-off", 2, kStatePlay, 6},
                       Row{"reload", -1, kStateSupport, 3}}) {
    SCOPED_TRACE(r.what);
    stage_change_request() = {};
    game_block().state = kStateSupport;
    game_block().sub_state = 5;
    loaded();
    ps1_w32(kSupState, 6);  // the table's wait state: the text sets the result byte
    ps1_w8(kSupResultByte, static_cast<u8>(r.result_byte));
    answered(0);
    state_frame();
    for (u32 n = 0; n < 300 && game_block().state == kStateSupport && game_block().sub_state != 3; ++n) {
      settle();
      state_frame();
    }
    EXPECT_EQ(game_block().state, r.state);
    EXPECT_EQ(game_block().sub_state, r.sub_state);
    if (r.result_byte > 0) {
      EXPECT_EQ(ps1_r32(kPackMarker), 23u);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPlayerControlOffset) & 0x40, 0);
    }
    const StageChangeRequest& q = stage_change_request();
    if (r.result_byte == 2) {
      EXPECT_EQ(q.mode, 3);
      EXPECT_EQ(q.target_stage, 24);
      EXPECT_EQ(q.target_area, 0);
      EXPECT_EQ(q.y, -1);
      EXPECT_EQ(q.fade_in, 0xFF);
      EXPECT_EQ(game_block().parked_stage, 27);
      EXPECT_EQ(game_block().parked_area, 1);
    } else {
      EXPECT_EQ(q.mode, 0);
    }
  }
}

// --- The overlay's pages ---------------------------------------------------

struct PageRow {
  u32 answer;          // the windows' status when the frame runs (bit 31 clear: ended)
  u32 word;            // the state word after the frame
  std::vector<i32> sounds;
};

TEST_F(SupportScreen, OpeningPlacesThePlayerAndTheMainMenuFollowsTheAnswers) {
  game_block().stage = 9;  // start index 9 % 7 = 2
  loaded();
  overlay_frame();
  EXPECT_EQ(ps1_r32(kSupModelA), 0x00112003u);
  EXPECT_EQ(ps1_r32(kSupModelA + 4), 0x30000u);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kSupTarget + 4)), -150);
  EXPECT_EQ(ps1_r32(kSupView), 384u);
  EXPECT_EQ(ps1_r32(kSupView + 8), 128u);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x14), 201);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x18), 221);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x20), 211u << 16);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x5E), 231);
  ps1_w8(kSoundFadeByte, 1);
  EXPECT_EQ(overlay_frame(), std::vector<i32>{});
  EXPECT_EQ(word(), 0x0100u);
  ps1_w8(kSoundFadeByte, 0);
  EXPECT_EQ(overlay_frame(), std::vector<i32>{43});
  EXPECT_EQ(word(), 1u);
  for (u32 a = 0; a < 3; ++a) {
    SCOPED_TRACE(a);
    ps1_w32(kSupState, 1);
    overlay_frame();
    EXPECT_EQ(opened(0), 1);
    EXPECT_EQ(word(), 0x0101u);
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | a);  // still open: nothing
    overlay_frame();
    EXPECT_EQ(word(), 0x0101u);
    answered(a);
    overlay_frame();
    EXPECT_EQ(word(), (std::vector<u32>{3, 4, 2})[a]);
  }
}

TEST_F(SupportScreen, TheGiftComesOnceInsteadOfTheMainMenu) {
  loaded();
  func_8001DA8C(36);
  ps1_w32(kSupState, 1);
  overlay_frame();
  EXPECT_EQ(word(), 5u);
  EXPECT_FALSE(Sce_flag_test(36));
  overlay_frame();
  EXPECT_EQ(opened(0), 30);
  ps1_w8(kPlayerRecordAddr + 0x170, 3);
  answered(0);
  overlay_frame();
  EXPECT_EQ(word(), 2u);
  for (const u32 off : {0x170u, 0x172u}) EXPECT_EQ(ps1_r8(kPlayerRecordAddr + off), 11);
  for (const u32 off : {0x171u, 0x173u, 0x44Eu, 0x44Fu}) EXPECT_EQ(ps1_r8(kPlayerRecordAddr + off), 1);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x14), 801);  // start entry 8
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x4F4 + 8 * 11 + 6), 211) << "the gift's energy refilled";
  // Leave: message 28, then the screen's result 1.
  overlay_frame();
  EXPECT_EQ(opened(0), 28);
  EXPECT_EQ(result(), 0);
  answered(0);
  overlay_frame();
  EXPECT_EQ(result(), 1);
}

// The talk: the glide to the character, its question, and where each answer
// leads; `answers` are the answers given in turn whenever the windows are
// waited on.
TEST_F(SupportScreen, TalkAnswersLeadToTheirMenusAndBack) {
  struct Row {
    const char* what;
    u16 place;
    std::vector<u32> answers;
    std::vector<u16> messages;  // opened in window 0, in order
    u32 word;                   // the state word at the end
  };
  const Row rows[] = {
      {"chat", 0x0005, {0, 0}, {5, 10}, 0x0203},
      {"weapons, back", 0x0005, {1, 2}, {5, 15}, 0x0203},
      {"items, back", 0x0005, {2, 1}, {5, 20}, 0x0203},
      {"car", 0x0005, {3}, {5, 25}, 0x00010703},
      {"car at the airfield", 0x0B13, {3}, {5}, 1},
      {"leave the talk", 0x0005, {4}, {5}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    loaded();
    ps1_w16(kGameStateBlockAddr + 0x50, r.place);
    ps1_w32(kSupState, 3);
    ps1_w16(kSupModelB + 0x14, 64);
    ps1_w16(kSupModelB + 0x16, 0);
    std::memset(ps1_to_host(kSupTarget), 0, 24);
    ps1_w32(kSupView, 384);
    std::vector<u16> seen;
    std::size_t next = 0;
    for (u32 n = 0; n < 200; ++n) {
      const u16 before = opened(0);
      if (ps1_r8(kSupStep) == 3 || (ps1_r8(kSupSubStep) == 1 && ps1_r8(kSupStep) >= 4 && ps1_r8(kSupStep) <= 7)) {
        if (next < r.answers.size()) answered(r.answers[next++]);
      } else {
        ps1_w32(kTextStatusWord, TextStatus::kAnyOpen);
      }
      overlay_frame();
      if (opened(0) != before || (n > 0 && ps1_r8(kSupStep) == 3 && seen.empty())) seen.push_back(opened(0));
      if (word() == r.word && next == r.answers.size()) break;
    }
    EXPECT_EQ(word(), r.word);
    EXPECT_EQ(seen, r.messages);
  }
}

// The glide runs 16 frames from the current view to the character: half way
// after 8.
TEST_F(SupportScreen, TheViewGlidesToTheCharacterIn16Frames) {
  loaded();
  ps1_w32(kSupState, 3);
  ps1_w16(kSupModelB + 0x14, 96);
  ps1_w16(kSupModelB + 0x16, -20);
  ps1_w16(kSupModelB + 0x18, 32);
  const i32 start[6] = {64, -150, 0, 384, 100, 128};
  for (u32 i = 0; i < 3; ++i) ps1_w32(kSupTarget + 4 * i, static_cast<u32>(start[i]));
  for (u32 i = 0; i < 3; ++i) ps1_w32(kSupView + 4 * i, static_cast<u32>(start[3 + i]));
  overlay_frame();  // step 0 sets the glide up
  for (u32 n = 0; n < 8; ++n) overlay_frame();
  const i32 half[6] = {(64 + 96) / 2, (-150 - 138) / 2, 16, (384 + 256) / 2, 100, 128};
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<i32>(ps1_r32(kSupTarget + 4 * i)), half[i]) << i;
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<i32>(ps1_r32(kSupView + 4 * i)), half[3 + i]) << i;
  for (u32 n = 0; n < 7; ++n) overlay_frame();
  EXPECT_EQ(ps1_r8(kSupStep), 1);
  overlay_frame();
  EXPECT_EQ(ps1_r8(kSupStep), 2);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kSupTarget + 4)), -138);
  EXPECT_EQ(ps1_r32(kSupView), 256u);
  EXPECT_GT(g_model_calls, 0u);  // the frame is drawn with both models
}

// --- The weapon list ---------------------------------------------------------

class WeaponList : public SupportScreen {
 protected:
  // Runs frames until the list has slid in (sub-sub-step 4).
  void open_list(u32 word_at_start) {
    loaded();
    ps1_w32(kSupState, word_at_start);
    for (u32 n = 0; n < 100 && ps1_r8(kSupSubSubStep) < 4; ++n) {
      ps1_w32(kTextStatusWord, TextStatus::kAnyOpen);
      overlay_frame();
    }
    ASSERT_EQ(ps1_r8(kSupSubSubStep), 4);
    ASSERT_GE(static_cast<i16>(ps1_r16(kSupPanelX)), 0);
  }
  static i32 line() { return static_cast<i32>(ps1_r32(kSupLine)); }
};

TEST_F(WeaponList, TheCursorSlidesOverLinesNotOwnedAndAChoiceArmsTheWeapon) {
  own_weapons({0, 3, 11});
  ps1_w8(kPlayerRecordAddr + 0x172, static_cast<u8>(line_slot(0)));
  ps1_w8(kPlayerRecordAddr + 0x44E, 1);
  open_list(0x00020503);
  EXPECT_EQ(opened(0), 100);
  EXPECT_EQ(line(), 0);
  // Down held: lines 1 and 2 are passed by, the cursor stops on 3.
  std::vector<i32> lines, slide_end_sounds;
  for (u32 n = 0; n < 60 && !(line() == 3 && ps1_r16(kSupGlide) == 0); ++n) {
    const std::vector<i32> s = overlay_frame(0, n == 0 ? kDown : 0);
    if (lines.empty() || lines.back() != line()) lines.push_back(line());
    for (i32 id : s) slide_end_sounds.push_back(id);
  }
  EXPECT_EQ(lines, (std::vector<i32>{1, 2, 3}));
  EXPECT_EQ(slide_end_sounds, (std::vector<i32>{135, 135, 135}));
  EXPECT_EQ(opened(0), 63);  // the name of line 3
  EXPECT_EQ(ps1_r16(kSupMove), 0);
  // Cross: the weapon of line 3 is taken.
  EXPECT_EQ(overlay_frame(kCross), std::vector<i32>{136});
  EXPECT_EQ(opened(0), 101);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x172), line_slot(3));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x170), line_slot(3));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x44F), 1);
  overlay_frame();
  EXPECT_EQ(ps1_r8(kSupSubSubStep), 6);
  answered(0);
  for (u32 n = 0; n < 40 && word() != 0x0503; ++n) overlay_frame();
  EXPECT_EQ(word(), 0x0503u);
}

// The row's models (0-12 and their companions 13-25) take a matrix of scale
// 512 turned by the glide counter x 256 about y, then the carousel scale.
TEST_F(WeaponList, TheRowsModelsAreScaledAndTurnedByTheGlide) {
  own_weapons({0, 3});
  open_list(0x00020503);
  auto matrix = [](u32 r) {
    std::array<i16, 9> m{};
    std::memcpy(m.data(), ps1_rec<PlacedModelRecord>(kSupportCarouselFirst + kSupCarouselBytes * r + 0x14).m, 18);
    return m;
  };
  // At rest, after the slide-in has grown the scale to (4096, 4096, 4096).
  ASSERT_EQ(ps1_r16(kSupGlide), 0);
  for (u32 r : {0u, 12u, 13u, 25u})
    EXPECT_EQ(matrix(r), (std::array<i16, 9>{512, 0, 0, 0, 512, 0, 0, 0, 512})) << "record " << r;
  // Mid-glide the same matrix turned about y.
  overlay_frame(0, kDown);
  const i32 c = static_cast<i16>(ps1_r16(kSupGlide));
  ASSERT_NE(c, 0);
  GteMatrix e{};
  for (u32 i = 0; i < 3; ++i) e.m[i][i] = 4096;
  RotMatrixY(c * 256, &e);
  const GteVectorLong half{512, 512, 512, 0};
  ScaleMatrix(&e, &half);
  std::array<i16, 9> want{};
  std::memcpy(want.data(), e.m, 18);
  ASSERT_NE(want[0], 512);
  // Within a unit: the order of the turn and the scale only moves the rounding.
  for (u32 r : {4u, 17u})
    for (u32 i = 0; i < 9; ++i) EXPECT_NEAR(matrix(r)[i], want[i], 1) << "record " << r << " entry " << i;
}

TEST_F(WeaponList, TheCursorWrapsBetweenTheFirstAndTheLastLine) {
  own_weapons({0, 11});
  open_list(0x00020503);
  for (u32 n = 0; n < 60 && !(line() == 11 && ps1_r16(kSupGlide) == 0); ++n) overlay_frame(0, n == 0 ? kUp : 0);
  EXPECT_EQ(line(), 11);
  EXPECT_EQ(opened(0), 71);
  std::vector<i32> lines;
  for (u32 n = 0; n < 60 && !(line() == 0 && ps1_r16(kSupGlide) == 0); ++n) {
    overlay_frame(0, n == 0 ? kDown : 0);
    if (lines.empty() || lines.back() != line()) lines.push_back(line());
  }
  EXPECT_EQ(lines, (std::vector<i32>{12, 0}));
  EXPECT_EQ(opened(0), 60);
  overlay_frame(kTriangle);
  EXPECT_EQ(ps1_r16(kSupMenuResult), 2);
  for (u32 n = 0; n < 40 && word() != 0x0503; ++n) overlay_frame();
  EXPECT_EQ(word(), 0x0503u);
}

// The enhancement: the price of a row's next level from the boot table, the
// purchase that the money allows and the one it does not.
TEST_F(WeaponList, EnhancementChargesTheRowPriceOrRefuses) {
  struct Row {
    const char* what;
    u8 level;     // row 1's level in the save
    u32 money;
    u16 message;  // after Cross on row 1
    u8 level_after;
    u32 money_after;
  };
  // Line 0's row 1 prices by level: 12, 34, 56, 78 (x 10); the next row's first is 99.
  const Row rows[] = {
      {"pays", 1, 1000, 134, 2, 660},
      {"cannot pay", 2, 100, 133, 2, 100},
      {"level past the row", 9, 5000, 134, 10, 4220},  // the row's last entry, not the next row's
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    stand_ins_reset();
    own_weapons({0});
    for (u32 lv = 0; lv < 4; ++lv) ps1_w16(kWeaponPriceTable + 8 * 1 + 2 * lv, static_cast<u16>(12 + 22 * lv));
    ps1_w16(kWeaponPriceTable + 8 * 2, 99);
    const Ps1Address slot = kPlayerRecordAddr + 0x4F4 + 8 * line_slot(0);
    ps1_w8(slot + 1, r.level);
    game_block().money = r.money;
    ps1_w8(kPlayerRecordAddr + 0x172, static_cast<u8>(line_slot(0)));
    open_list(0x00030503);
    EXPECT_EQ(opened(0), 131);
    EXPECT_EQ(opened(1), 130);
    overlay_frame(kCross);  // the line is chosen: row 0
    EXPECT_EQ(opened(0), 153);
    overlay_frame();
    EXPECT_EQ(ps1_r8(kSupSubSubStep), 5);
    EXPECT_EQ(opened(1), 132);
    overlay_frame();  // first frame of the choice: row 0's text
    overlay_frame(kDown);
    EXPECT_EQ(ps1_r16(kSupStatRow), 1);
    EXPECT_EQ(opened(0), 154);
    const u32 price = 10u * (12 + 22 * (r.level < 4 ? r.level : 3));
    EXPECT_EQ(ps1_r32(kTextPrice), price);
    ps1_w32(kTextStatusWord, TextStatus::kVariant);
    overlay_frame(kCross);
    EXPECT_EQ(opened(0), r.message);
    answered(0);
    for (u32 n = 0; n < 10 && ps1_r8(kSupSubSubStep) != 9 && ps1_r8(kSupSubSubStep) != 5; ++n) overlay_frame();
    EXPECT_EQ(ps1_r8(slot + 1), r.level_after);
    EXPECT_EQ(game_block().money, r.money_after);
    if (r.message == 134) EXPECT_EQ(opened(0), 135);
    ps1_w8(kSupSubSubStep, 0);
  }
}

// --- Item development --------------------------------------------------------

TEST_F(SupportScreen, DevelopmentTakesCompleteCombinationsOnly) {
  struct Entry {
    u8 first, second, third;
    u32 result;
  };
  const Entry table[] = {{1, 2, 3, 10}, {4, 5, 255, 11}, {6, 255, 255, 12}, {7, 8, 255, 13}};
  struct Row {
    std::vector<u32> items;      // held before
    std::vector<u32> items_after;
    std::vector<u32> developed;  // results whose flag is set after
    i32 sound;
    u16 message;
  };
  const Row rows[] = {
      {{1, 2, 3}, {}, {10}, 138, 21},
      {{1, 2}, {1, 2}, {}, 139, 23},  // the third is missing
      {{4, 5, 6, 8}, {8}, {11, 12}, 138, 21},
      {{7}, {7}, {}, 139, 23},
      {{}, {}, {}, 139, 23},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sound);
    loaded();
    for (u32 e = 0; e < 4; ++e) {
      kit_words(kSupDevelopTable + 8 * e + 4, {table[e].result});
      const u8 b[4] = {table[e].first, table[e].second, table[e].third, 0};
      kit_bytes(kSupDevelopTable + 8 * e, b, 4);
    }
    ps1_w8(kSupDevelopTable + 32, 255);
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    for (u32 i : r.items) func_8001DA8C(kItem + i);
    ps1_w32(kSupState, 0x00020603);
    std::vector<i32> sounds;
    for (u32 n = 0; n < 120 && word() != 0x0203; ++n) {
      settle();
      answered(0);
      for (i32 id : overlay_frame()) sounds.push_back(id);
      if (ps1_r8(kSupSubSubStep) == 6 && opened(0) != 0) EXPECT_EQ(opened(0), r.message);
    }
    EXPECT_EQ(word(), 0x0203u);
    EXPECT_EQ(sounds, std::vector<i32>{r.sound});
    for (u32 i = 1; i <= 8; ++i)
      EXPECT_EQ(Sce_flag_test(kItem + i) != 0,
                std::find(r.items_after.begin(), r.items_after.end(), i) != r.items_after.end())
          << "item " << i;
    for (u32 res = 10; res <= 13; ++res)
      EXPECT_EQ(Sce_flag_test(756 + res) != 0, std::find(r.developed.begin(), r.developed.end(), res) != r.developed.end())
          << "result " << res;
  }
}

TEST_F(SupportScreen, ADevelopResultPastTheFlagsIsAFatalError) {
  loaded();
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
  const u8 b[4] = {1, 255, 255, 0};
  kit_bytes(kSupDevelopTable, b, 4);
  kit_words(kSupDevelopTable + 4, {0xFFFFFD0Cu});  // 756 + it wraps to flag 0
  ps1_w8(kSupDevelopTable + 8, 255);
  func_8001DA8C(kItem + 1);
  EXPECT_DEATH(sp::Support_develop_items(), "support develop table entry 0: result 4294966540 names no story flag");
  kit_words(kSupDevelopTable + 4, {2048 - 756});
  EXPECT_DEATH(sp::Support_develop_items(), "entry 0: result 1292 names no story flag");
  kit_words(kSupDevelopTable + 4, {2047 - 756});
  EXPECT_EQ(sp::Support_develop_items(), 1);
  EXPECT_TRUE(Sce_flag_test(2047));
}

// --- The car -----------------------------------------------------------------

TEST_F(SupportScreen, EachCarAnswerSetsItsDestination) {
  struct Row {
    u32 answer;
    bool flag85;
    u8 stage, area;
  };
  const Row rows[] = {{0, true, 27, 1}, {0, false, 3, 1}, {1, false, 5, 0},  {2, false, 6, 0}, {3, false, 8, 0},
                      {4, false, 12, 0}, {5, false, 25, 3}, {6, false, 25, 2}, {7, false, 18, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    loaded();
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    if (r.flag85) func_8001DA8C(85);
    game_block().stage = 4;  // start index 4: its car flag is 796
    game_block().parked_stage = 0xEE;
    game_block().parked_area = 0xEE;
    func_8001DA8C(796);
    ps1_w32(kSupState, 0x0703);
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen);
    overlay_frame();
    EXPECT_EQ(opened(0), 25);
    for (u32 f = 792; f <= 794; ++f) EXPECT_TRUE(Sce_flag_test(f)) << f;
    EXPECT_FALSE(Sce_flag_test(796));
    answered(r.answer);
    overlay_frame();
    EXPECT_TRUE(Sce_flag_test(796));
    EXPECT_EQ(ps1_r8(kSupSubStep), 2);
    overlay_frame();
    EXPECT_EQ(game_block().parked_stage, r.stage);
    EXPECT_EQ(game_block().parked_area, r.area);
    EXPECT_EQ(fade_kit::started(), "loading 5.0");
    fade_kit::clear();
  }
  // Answer 8: no journey.
  loaded();
  ps1_w32(kSupState, 0x0703);
  overlay_frame();
  answered(8);
  overlay_frame();
  overlay_frame();
  EXPECT_EQ(word(), 0x0203u);
}

// --- The save talk -----------------------------------------------------------

TEST_F(SupportScreen, SaveTalkGlidesToTheOtherModelAndBackOnNo) {
  loaded();
  ps1_w32(kSupState, 4);
  ps1_w16(kSupModelA + 0x14, -48);
  ps1_w16(kSupModelA + 0x18, 34);
  for (u32 n = 0; n < 20 && ps1_r8(kSupStep) != 3; ++n) overlay_frame();
  EXPECT_EQ(opened(0), 143);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kSupView + 4)), -336);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kSupTarget)), -48);
  answered(2);  // neither save nor leave: the question again
  overlay_frame();
  EXPECT_EQ(ps1_r8(kSupStep), 2);
  overlay_frame();
  answered(3);
  for (u32 n = 0; n < 40 && word() != 1; ++n) overlay_frame();
  EXPECT_EQ(word(), 1u);
  EXPECT_EQ(ps1_r32(kSupView), 384u);
}

// --- The player's start ------------------------------------------------------

TEST_F(SupportScreen, ThePlayerStartsAtTheEntryOfThePlace) {
  loaded();
  for (const auto& [place, entry] : std::vector<std::pair<u16, u32>>{{0x0005, 3}, {0x061B, 9}, {0x0B13, 9}}) {
    ps1_w16(kGameStateBlockAddr + 0x50, place);
    std::memset(ps1_to_host(kPlayerRecordAddr + 0x54), 0x55, 16);
    ps1_w32(kPlayerRecordAddr + 0x74, 0xFFFFFFFF);
    sp::Support_set_player_start(3);
    const u16 x = static_cast<u16>(100 * entry + 1);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x14), x);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x2C), x);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x34), u32{x} << 16);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x30), x + 20);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x56), x + 30);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x54), 0);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x60), 0u);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x74), 0u);
  }
}

}  // namespace

namespace {

// A level gauge as the list draws it: a body stretched to the value's length
// (shrunk while the list slides), a 2-pixel cap, and for a value of 255 the
// not-applicable marker with a full-length bar of 88.
TEST_F(SupportScreen, GaugesTakeTheirLengthFromValueAndSlide) {
  struct Row {
    i32 value, counter, preview;
    bool marker;
    i32 length;  // -1: nothing drawn
  };
  const Row rows[] = {{40, 0, 0, false, 40},  {40, 8, 0, false, 20}, {255, 0, 0, true, 88}, {255, 4, 0, false, 66},
                      {255, 0, 1, false, 88}, {3, 0, 0, false, -1},  {5, -8, 0, false, -1}, {20, -4, 1, false, 15}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.value) + " " + std::to_string(r.counter));
    ps1_w16(kSupPanelX, 10);
    ps1_w16(kSupPanelY, 20);
    ps1_w16(kSupGlide, static_cast<u16>(r.counter));
    step([&] { sp::Support_draw_weapon_gauge(r.value, 24, r.preview); });
    const auto prims = kit_display_prims();
    ASSERT_EQ(prims.size(), (r.length < 0 ? 0u : 2u) + (r.marker ? 1u : 0u));
    if (r.length < 0) continue;
    const i32 y = 20 + 96 + 24;
    const u32 v = r.preview ? 8 : 0;
    // Drawn in the opposite order of their adding: cap, body, marker.
    const KitPrim& cap = prims[0];
    const KitPrim& body = prims[1];
    EXPECT_EQ(body.words[0], 0x2C808080u);
    EXPECT_EQ(body.words[1], kit_xy(64, y));
    EXPECT_EQ(body.words[7], kit_xy(62 + r.length, y + 8));
    EXPECT_EQ(body.words[2], (0x3D09u << 16) | v << 8 | 136);
    EXPECT_EQ(body.words[4] >> 16, 12u);
    EXPECT_EQ(cap.words[1], kit_xy(62 + r.length, y));
    EXPECT_EQ(cap.words[7], kit_xy(64 + r.length, y + 8));
    EXPECT_EQ(cap.words[2] & 0xFFFF, v << 8 | 184);
    if (r.marker) {
      EXPECT_EQ(prims[2].words[1], kit_xy(88, y));
      EXPECT_EQ(prims[2].words[7], kit_xy(128, y + 8));
    }
  }
}

TEST_F(SupportScreen, AViewMoveGlidesToItsTableEntry) {
  loaded();
  const i16 entry[6] = {10, -20, 30, 300, -64, 96};
  for (u32 i = 0; i < 6; ++i) ps1_w16(kSupViewMoves + 12 * 2 + 2 * i, static_cast<u16>(entry[i]));
  const i32 now[6] = {64, -150, 0, 384, 0, 128};
  for (u32 i = 0; i < 3; ++i) ps1_w32(kSupTarget + 4 * i, static_cast<u32>(now[i]));
  for (u32 i = 0; i < 3; ++i) ps1_w32(kSupView + 4 * i, static_cast<u32>(now[3 + i]));
  sp::Support_start_view_move(2);
  EXPECT_EQ(ps1_r16(kSupGlide), 16);
  for (u32 n = 0; n < 16; ++n) {
    ps1_w16(kSupGlide, static_cast<u16>(ps1_r16(kSupGlide) - 1));
    sp::Support_interpolate_view();
    if (n == 3) {  // 12/16 of the start, 4/16 of the end, shifted arithmetically
      EXPECT_EQ(static_cast<i32>(ps1_r32(kSupTarget + 4)), (12 * -150 + 4 * -20) >> 4);
      EXPECT_EQ(static_cast<i32>(ps1_r32(kSupView + 4)), (4 * -64) >> 4);
    }
  }
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<i32>(ps1_r32(kSupTarget + 4 * i)), entry[i]);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<i32>(ps1_r32(kSupView + 4 * i)), entry[3 + i]);
}

}  // namespace

namespace {

// During the stat choice the chosen row pulses, the owned line shows its five
// gauges, its name plate and the next level's value as a preview; a level at
// the row's end has no next level to preview.
TEST_F(SupportScreen, TheStatChoiceHighlightsItsRowAndPreviewsTheNextLevel) {
  loaded();
  own_weapons({4});
  ps1_w32(kSupLine, 4);
  ps1_w16(kSupPanelX, 0);
  ps1_w16(kSupPanelY, 8);
  ps1_w16(kSupStatRow, 2);
  ps1_w8(kSupSubStep, 3);
  ps1_w8(kSupSubSubStep, 5);
  ps1_w8(kSupLinePlates + 8, 16);
  ps1_w8(kSupLinePlates + 9, 40);
  ps1_w16(kCoarseSineAddr + 2 * 5, 2000);
  ps1_w16(kScratchFrameCounter, 0x25);  // entry 5 of the sine table
  for (u32 row = 0; row < 5; ++row)
    for (u32 lv = 0; lv < 4; ++lv) ps1_w8(kWeaponStatTable + 20 * 4 + 4 * row + lv, static_cast<u8>(10 + 10 * lv + row));
  ps1_w8(kWeaponStatTable + 20 * 4 + 4 * 3, 99);  // the next row's first entry
  const Ps1Address slot = kPlayerRecordAddr + 0x4F4 + 8 * line_slot(4);
  for (const auto& [level, preview] : std::vector<std::pair<u8, i32>>{{1, 32}, {3, 0}}) {
    SCOPED_TRACE(level);
    ps1_w8(slot + 2, level);
    step([] { sp::Support_draw_weapon_list(); });
    const auto prims = kit_display_prims();
    std::vector<KitPrim> previews, gauges;
    const KitPrim* bar = nullptr;
    const KitPrim* plate = nullptr;
    for (const KitPrim& p : prims) {
      if (p.code() == 0x2E) bar = &p;
      if (p.words.size() > 2 && (p.words[2] & 0xFFFF) == (40u << 8 | 16)) plate = &p;
      if (p.words.size() > 2 && (p.words[2] & 0xFFFF) == (8u << 8 | 136)) previews.push_back(p);
      if (p.code() == 0x2C && (p.words[2] & 0xFFFF) == 136) gauges.push_back(p);
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->words[0], 0x2E3E3E3Eu);  // 2000 >> 5 = 62
    EXPECT_EQ(bar->words[1], kit_xy(17, 8 + 96 + 24));
    EXPECT_EQ(bar->words[3], kit_xy(66, 8 + 96 + 24));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->words[0], 0x2C808080u);
    EXPECT_EQ(plate->words[1], kit_xy(26, 89));
    EXPECT_EQ(plate->words[7], kit_xy(124, 96));
    ASSERT_EQ(gauges.size(), 5u);
    // Row 2's gauge at the slot's level: 10 + 10 x level + 2.
    const i32 now = 10 + 10 * level + 2;
    bool row2 = false;
    for (const KitPrim& g : gauges)
      if (g.words[1] == kit_xy(54, 8 + 96 + 24)) row2 = g.words[7] == kit_xy(52 + now, 8 + 96 + 24 + 8);
    EXPECT_TRUE(row2);
    if (preview == 0) {
      EXPECT_TRUE(previews.empty());
    } else {
      ASSERT_EQ(previews.size(), 1u);
      EXPECT_EQ(previews[0].words[7], kit_xy(52 + preview, 8 + 96 + 24 + 8));
    }
  }
}

}  // namespace

namespace {

// The two room models through their real handlers over model data laid out as
// the stage model table names it: init places and binds each and starts its
// clip, animate steps it, and a clip request makes the character talk.
TEST_F(SupportScreen, ModelsStartTheirClipsAndTheCharacterTalksOnRequest) {
  loaded();
  const u32 handlers[6] = {game_fn_addr(sp::Support_model_a_init), game_fn_addr(sp::Support_model_a_animate),
                           game_fn_addr(sp::Support_model_a_idle),  game_fn_addr(sp::Support_model_b_init),
                           game_fn_addr(sp::Support_model_b_animate), game_fn_addr(sp::Support_model_b_idle)};
  for (u32 i = 0; i < 6; ++i) ps1_w32(kSupStateTable + 4 * (10 + i), handlers[i]);
  std::vector<KitClip> clips(9);
  for (KitClip& c : clips) {
    c.frames = {{0, 1}, {1, 1}, {0, 1}};
    c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0x100, 0}})};
  }
  const KitAnimData a = kit_anim_data(clips, {{0}}, {{0, 0, 0}}, kKitAnimData);
  const KitAnimData b = kit_anim_data(clips, {{0}}, {{0, 0, 0}}, a.end);
  kit_model_table(kStageModelEntryTableAddr, {{0x20, 0x11, 0, a}, {0x20, 0x05, 0, b}});
  sp::Support_open_step();
  sp::Support_call_handler_a();
  sp::Support_call_handler_b();
  const AnimState& sa = ps1_rec<AnimState>(kSupModelA + 0x8C);
  const AnimState& sb = ps1_rec<AnimState>(kSupModelB + 0x8C);
  EXPECT_EQ(ps1_r8(kSupModelA + 8), 1);
  EXPECT_EQ(ps1_r8(kSupModelB + 8), 1);
  EXPECT_EQ(ps1_r32(kSupModelA + 0x88), a.model);
  EXPECT_EQ(ps1_r32(kSupModelB + 0x88), b.model);
  EXPECT_EQ(sa.clip, 1);
  EXPECT_EQ(sb.clip, 0);
  EXPECT_EQ(ps1_r16(kSupModelA + 0x16), static_cast<u16>(-72));
  EXPECT_EQ(ps1_r32(kSupModelA + 0x3C), static_cast<u32>(34) << 16);  // the previous 16.16 copy too
  EXPECT_EQ(ps1_r32(kSupModelA + 0x54), 0xFEB00000u);
  EXPECT_EQ(ps1_r16(kSupModelB + 0x18), 96);
  EXPECT_EQ(ps1_r32(kSupModelB + 344), 0x02000200u);
  EXPECT_EQ(ps1_r32(kSupModelB + 348), 0x42100200u);
  // Animate: one frame on.
  const u32 a_frame = sa.frame;
  sp::Support_call_handler_a();
  EXPECT_EQ(sa.frame, a_frame + 8);
  // A clip request: the talking clip from its first frame, and the request is taken.
  sp::Support_call_handler_b();
  const u32 b_frame = sb.frame;
  ps1_w16(kSupClipRequest, 8);
  sp::Support_call_handler_b();
  EXPECT_EQ(sb.clip, 8);
  EXPECT_EQ(sb.frame, sb.clip_start);
  EXPECT_NE(sb.frame, b_frame);
  EXPECT_EQ(ps1_r16(kSupClipRequest), 0);
  sp::Support_call_handler_b();
  EXPECT_EQ(sb.frame, sb.clip_start + 8);
}

}  // namespace

namespace {

// The journey: fade and sound out, the stage entered again for the car's new
// place, the player at the stage's start, and the screen reloaded.
TEST_F(SupportScreen, TheCarLeavesThroughTheStageEntryAndReloadsTheScreen) {
  loaded();
  game_block().stage = 4;
  game_block().area = 2;
  ps1_w32(kSupState, 0x00020703);
  ps1_w32(kSupLine, 3);
  overlay_frame();
  EXPECT_EQ(game_block().parked_stage, 8);
  EXPECT_EQ(ps1_r8(kSupSubSubStep), 1);
  EXPECT_EQ(ps1_r8(kSoundFadeByte), 16);
  settle();
  overlay_frame();
  EXPECT_EQ(result(), -1);
  EXPECT_EQ(stage_change_request().target_stage, 4);
  EXPECT_EQ(stage_change_request().target_area, 2);
  EXPECT_EQ(ps1_r32(kMusicChangeWord) & 0x800, 0x800u);
  EXPECT_NE(stand_in_log().joined().find("Stage_entry_routine"), std::string::npos);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x14), 401);  // start entry 4 % 7
}

}  // namespace

namespace {

// The stat choice frame by frame: pad presses, the row they leave, the text
// that row opens and the state bytes; Triangle goes back to the list.
TEST_F(WeaponList, TheStatChoiceWalksItsRowsWithTheirTexts) {
  own_weapons({2});
  ps1_w8(kPlayerRecordAddr + 0x172, static_cast<u8>(line_slot(2)));
  open_list(0x00030503);
  overlay_frame(kStart);  // the line is chosen
  overlay_frame();
  struct Row {
    u16 pressed;
    i16 row;
    u16 message;  // window 0
    u32 word;
  };
  const Row rows[] = {
      {0, 0, 153, 0x05030503},         {kDown, 1, 154, 0x05030503},      {kDown, 2, 156, 0x05030503},
      {kDown, 3, 157, 0x05030503},     {kDown, 4, 172, 0x05030503},      {kDown, 0, 153, 0x05030503},
      {kUp, 4, 172, 0x05030503},       {0, 4, 172, 0x05030503},
      {kTriangle, 4, 131, 0x04030503},  // back to the list with its texts
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pressed);
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen);
    EXPECT_EQ(overlay_frame(r.pressed), std::vector<i32>{});
    EXPECT_EQ(ps1_r16(kSupStatRow), static_cast<u16>(r.row));
    EXPECT_EQ(opened(0), r.message);
    EXPECT_EQ(word(), r.word);
  }
  EXPECT_EQ(opened(1), 130);
}

}  // namespace

// The main game task through the frame loop, and the game-state handlers on
// a laid-out state block, stage-change request and pad record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/fade_kit.h"
#include "console/sound/sndlib.h"
#include "console/sound/snd_test_util.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/weapon_kit.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kToMainRow = 0x80030000;
constexpr Ps1Address kMusicRuleRow = 0x80030010, kSoundHandlerRow = 0x80030020;
constexpr Ps1Address kAreaMusic = 0x80150000;
constexpr Ps1Address kStageTriggerRow = 0x80030030;
constexpr Ps1Address kHudWeaponRow = 0x80030040;

// Every stage's trigger routine: the play step's scene runner calls it.
void stage_trigger() { stand_in_log().add("stage_trigger"); }
// The weapon gauge's row handler, which the HUD step runs every frame.
void hud_weapon_row(Ps1Address) { stand_in_log().add("hud_weapon_row"); }
void lay_stage_triggers(KitRows& rows) {
  rows.add(kStageTriggerRow, stage_trigger, "stage_trigger");
  rows.add(kHudWeaponRow, hud_weapon_row, "hud_weapon_row");
  kit_words(kHudWeaponHandlers, {kHudWeaponRow});
  rows.install();
  for (u32 stage = 0; stage < 31; ++stage) kit_words(kStageTriggerTable + 4 * stage, {kStageTriggerRow});
  fade_kit::lay_tables();
}

// Every stage's music rule, and the handler that sound id 5 (every area's
// music) names.
void music_rule(i32 use_target) { stand_in_log().add("music_rule(" + std::to_string(use_target) + ")"); }
void sound_handler(Ps1Address row) {
  stand_in_log().add("sound_handler(" + std::to_string(ps1_rec<SoundCommand>(row).id) + ")");
}

// The boot table's one routine: hands slot 0 to the main game task at once.
void boot_to_main(Ps1Address) {
  ps1_w32(kPauseWord, 1);  // no world to draw in these tests
  Thread_request_reopen(Game_run_main_task);
}

// What every play step records through the stand-ins, between its walkers.
const char* const kPlayStep = "hud_weapon_row";

class MainTask : public disc_game::DiscGame {
 protected:
  void SetUp() override {
    DiscGame::SetUp();
    kit_sine_table();
    stand_ins_reset();
    rows_.add(kToMainRow, boot_to_main, "boot_to_main");
    rows_.add(kMusicRuleRow, music_rule, "music_rule");
    rows_.add(kSoundHandlerRow, sound_handler, "sound_handler");
    kit_stage_tables(rows_, {0});
    lay_stage_triggers(rows_);
    for (u32 stage = 0; stage < 32; ++stage) {
      kit_words(kStageMusicRules + 4 * stage, {kMusicRuleRow});
      kit_words(kAreaMusicTables + 4 * stage, {kAreaMusic});
    }
    for (u32 area = 0; area < 64; ++area) ps1_w16(kAreaMusic + 2 * area, 5);
    kit_words(kSoundHandlerTableAddr, {kSoundHandlerRow});
    kit_words(kBootHandlerTable, {kToMainRow});
    kit_words(kGameStateTable, {game_fn_addr(Game_init_state), game_fn_addr(Game_entry_state),
                                game_fn_addr(Game_spawn_state), game_fn_addr(Game_play_state), 0, 0,
                                game_fn_addr(Game_save_state), 0, 0, game_fn_addr(Game_over_state),
                                game_fn_addr(Game_over_alt_state)});
    make_disc({"--sectors", "200"});
    kit_stage_table_words({0});
  }
  KitRows rows_;
};

std::vector<std::string> g_pass_logs;
std::size_t g_logged;
void note_pass(PcPassInfo info) {
  if (info.pass == 1) return;
  const auto& calls = stand_in_log().calls;
  std::string s;
  for (std::size_t i = g_logged; i < calls.size(); ++i) {
    const std::string& c = calls[i];
    // The frame loop's own services are the same every pass.
    if (c == "Debug_draw_text" || c == "Moji_run_windows") continue;
    s += (s.empty() ? "" : " ") + c;
  }
  g_logged = calls.size();
  g_pass_logs.push_back(s);
}

TEST_F(MainTask, ANewGameRunsItsInitStageAndAreaEntryIntoPlay) {
  g_pass_logs.clear();
  g_logged = 0;
  kit_bytes(kPlayerMessageRequestAddr, std::vector<u8>(12, 0xAB).data(), 12);  // a stale request
  // The boot executable's weapon level rows, the player's tables and clips.
  kit_weapons_endless();
  kit_player_action_tables();
  kit_player_clips(kPlayerRecordAddr, 0x80170000);
  kit_box(kKitPlayerProbe, -20, 20, -20, 20, -120, 0);
  kit_run_passes(Game_run_frame_loop, 6, note_pass);
  ASSERT_EQ(g_pass_logs.size(), 6u);
  // Pass 1 reopens the slot; the main task's first frame is pass 2.
  EXPECT_EQ(g_pass_logs[1], "music_rule(0)");
  // A new game's player: full life of 80, no weapons, the first slot selected.
  const PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  EXPECT_EQ(p.life, 80);
  EXPECT_EQ(p.max_life, 80);
  EXPECT_EQ(p.special_weapon, 0);
  EXPECT_EQ(p.weapon_selected, 0);
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(ps1_r8(kPlayerMessageRequestAddr + i), 0) << "the request is dropped";
  // A new game's automap shows no cell visited.
  for (u32 i = 0; i < kMapVisitBytes; ++i) ASSERT_EQ(ps1_r8(kMapVisitBitsAddr + i), 0xFF) << i;
  EXPECT_EQ(g_pass_logs[2], "Stage_setup_routine Stage_entry_routine");
  EXPECT_EQ(g_pass_logs[3],
            "Stage_setup_routine Stage_area_routine");
  EXPECT_EQ(ps1_r32(kNodeChoiceSlotsAddr), 0xFFFFFFFFu);  // a new game's choices all start at 3
  EXPECT_EQ(ps1_r32(0x80098844), 0x8008EDC4u);           // the first set of kind tables
  EXPECT_EQ(g_pass_logs[4], std::string("stage_trigger ") + kPlayStep +
                                " music_rule(0) sound_handler(5)");
  EXPECT_EQ(g_pass_logs[5], std::string("stage_trigger ") + kPlayStep);
  const GameStateBlock& b = game_block();
  EXPECT_EQ(b.state, kStatePlay);
  EXPECT_EQ(b.sub_state, 2);
  EXPECT_EQ(b.play_time, 5u);  // counted after each handler, from the init on
  EXPECT_EQ(b.skip_any_scene, 1);
  EXPECT_EQ(b.unk_60, 0x80);
  EXPECT_EQ(ps1_r32(kGameStateBlockAddr + 0x78), 0x00FFFF00u);
  EXPECT_EQ(b.loaded_map_pack, -1);
  EXPECT_EQ(b.unk_6C, 0xFFFF);
  // The first entry of a new game on stage 0 has no fade-in; the player is not placed.
  EXPECT_EQ(stage_change_request().fade_in, 0xFF);
  EXPECT_EQ(stage_change_request().place_flag, 1);
  for (i32 flag : {510, 906, 967, 1319, 1296, 1314, 1094, 1096}) EXPECT_EQ(Sce_flag_test(flag), 1) << flag;
  EXPECT_EQ(ps1_r8(kScratchVblankQuota), 2);
  // The area entry reset the camera and every play step since counted a follow frame.
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).mode, 1);
  EXPECT_EQ(ps1_r32(kCameraFollowFrames), 2u);
  EXPECT_EQ(p.mode, 1) << "the reset player entered play";
}

// The handlers one frame at a time, on the main thread.
class GameStates : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    kit_stage_tables(rows_, {0, 4, 7});
    ps1_w8(kStageChoiceSlotBytes + 4, 0);  // stage 4 keeps its choices in slot 0
    rows_.install();
    ps1_w32(kPauseWord, 1);
    kit_words(kDiscQueueWritePtr, {kDiscQueueAddr});
    kit_words(kDiscQueueHeadPtr, {kDiscQueueAddr});
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    ps1_w32(kScratchMainOt, kMainOts);
    ClearOTagR(static_cast<u32*>(ps1_to_host(kMainOts)), kMainOtEntries);
    ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 0x70)), 8);
    ps1_w32(kScratchPrimArea, 0x80120000);
    lay_stage_triggers(rows_);
  }
  static void play(u8 sub) {
    set_block(kStatePlay, sub);
    stand_ins_reset();
    Game_play_state(kGameStateBlockAddr);
  }
  static void set_block(i8 state, u8 sub) {
    game_block().state = state;
    game_block().sub_state = sub;
  }
  static bool stepped() { return stand_in_log().joined().find("hud_weapon_row") != std::string::npos; }
  static void free_player() {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.mode = 1;
  }
  KitRows rows_;
};

// The disc's state table holds the handlers' console entry addresses: each
// must be the row of its handler, or the state stops in the function-table trap.
TEST_F(GameStates, TheStateHandlersSitAtTheirConsoleAddresses) {
  struct Row {
    void (*handler)(Ps1Address);
    Ps1Address at;
  } rows[] = {
      {Game_init_state, 0x80015634},      {Game_entry_state, 0x80015734}, {Game_spawn_state, 0x80015840},
      {Game_play_state, 0x800158F0},      {Start_menu_state, 0x80015FE8}, {Support_screen_state, 0x80016160},
      {Game_save_state, 0x800164B4},      {Game_over_state, 0x80016798},  {Game_over_alt_state, 0x800169AC},
  };
  for (const Row& r : rows) EXPECT_EQ(game_fn_addr(r.handler), r.at) << std::hex << r.at;
}

TEST_F(GameStates, PlayOpensTheMenuAndMapScreensOnlyWhenThePlayerIsFree) {
  struct Case {
    const char* what;
    u16 pressed;
    u8 pad_type;
    u32 text_status;
    u32 automap;
    i8 stage;
    u8 no_select;
    i8 want_state;
    bool play_step;
  } cases[] = {
      {"Start", 0x0008, 4, 0, 0, 5, 0, kStateStartMenu, false},
      {"no pad in port 1", 0, 0xFF, 0, 0, 5, 0, kStateStartMenu, false},
      {"Start while a message is open", 0x0008, 4, 0x01000000, 0, 5, 0, kStatePlay, true},
      {"Select with the automap", 0x0001, 4, 0, 1, 5, 0, kStateSelectMap, false},
      {"Select on stage 5", 0x0001, 4, 0, 0, 5, 0, kStateSelectScreen, false},
      {"Select on stage 0x1A", 0x0001, 4, 0, 0, 0x1A, 0, kStatePlay, true},
      {"Select on stage 2", 0x0001, 4, 0, 0, 2, 0, kStatePlay, true},
      {"Select while held off", 0x0001, 4, 0, 1, 5, 1, kStatePlay, true},
      {"nothing pressed", 0, 4, 0, 0, 5, 0, kStatePlay, true},
  };
  for (const Case& c : cases) {
    free_player();
    ps1_w16(kPad1PressedMask, c.pressed);
    ps1_w8(kPad1Type, c.pad_type);
    ps1_w32(kTextStatusWord, c.text_status);
    ps1_w32(kAutomapWord, c.automap);
    game_block().stage = c.stage;
    game_block().no_select_screens = c.no_select;
    play(2);
    EXPECT_EQ(game_block().state, c.want_state) << c.what;
    EXPECT_EQ(game_block().sub_state, c.want_state == kStatePlay ? 2 : 0) << c.what;
    EXPECT_EQ(stepped(), c.play_step) << c.what;
  }
  // A player who is not in its free mode never opens them.
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).mode = 2;
  ps1_w16(kPad1PressedMask, 0x0008);
  ps1_w32(kTextStatusWord, 0);
  play(2);
  EXPECT_EQ(game_block().state, kStatePlay);
}

TEST_F(GameStates, PlayResultRequestsOpenTheSupportAndSaveScreens) {
  for (u8 request : {1, 2}) {
    game_block().result_request = request;
    play(2);
    EXPECT_EQ(game_block().state, request == 1 ? kStateSupport : kStateSave);
    EXPECT_EQ(game_block().result_request, 0);
  }
}

// The save state: the card screen one step a frame beside the play step,
// until the player leaves it at the card choice; then back to play.
TEST_F(GameStates, TheSaveStateRunsTheCardScreenUntilItClosesThenPlays) {
  KitCard card;
  kit_card_tables();
  kit_card_start(card);
  ps1_w8(kStageChoiceSlotBytes + static_cast<u8>(game_block().stage), 0xFF);
  auto& w = ps1_rec<CardScreenWork>(kCardScreenWorkAddr);
  auto step = [] {
    stand_ins_reset();
    Game_save_state(kGameStateBlockAddr);
  };
  auto until = [&](u8 page, u8 s) {
    for (int i = 0; i < 40 && !(w.page == page && w.step == s); ++i) step();
    return w.page == page && w.step == s;
  };
  set_block(kStateSave, 0);
  step();
  EXPECT_EQ(w.mode, kCardModeSaving);
  EXPECT_TRUE(stepped()) << "the play step runs under the screen";
  kit_text_answer(0);  // card 1
  step();
  kit_text_quiet();
  ASSERT_TRUE(until(kCardPageTransfer, 1));
  kit_text_answer(0);  // the first slot
  step();
  kit_text_answer(0);  // yes
  step();
  kit_text_quiet();
  ASSERT_TRUE(until(kCardPageTransfer, 4));
  EXPECT_TRUE(card.has(kit_save_name(0)));
  kit_text_ack();
  step();
  kit_text_quiet();
  step();
  kit_text_answer(2);  // leave
  step();
  EXPECT_EQ(game_block().state, kStateSave);
  EXPECT_EQ(game_block().sub_state, 0);
  step();
  EXPECT_EQ(game_block().sub_state, 1);
  EXPECT_EQ(w.open, 0);
  step();
  EXPECT_EQ(game_block().state, kStatePlay);
  EXPECT_EQ(game_block().sub_state, 2);
  pc_card_reset();
}

TEST_F(GameStates, AStageChangeFadesOutCountsTheRequestUpAndEntersStageOrArea) {
  StageChangeRequest& r = stage_change_request();
  struct FadeCase {
    u8 fade_out;
    u8 want_sub;
    const char* fade;
    bool locks_player;
  } fades[] = {{0xFF, 5, "", false}, {5, 4, "fade 5", false}, {16, 5, "loading 0.0", true}};
  for (const FadeCase& c : fades) {
    fade_kit::clear();
    ps1_w8(kPlayerRecordAddr + 6, 0);
    ps1_w16(kPlayerRecordAddr + kPlayerBlinkOffset, 7);
    r.fade_out = c.fade_out;
    play(3);
    EXPECT_EQ(game_block().sub_state, c.want_sub) << int(c.fade_out);
    EXPECT_EQ(fade_kit::started(), c.fade) << int(c.fade_out);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 6), c.locks_player ? 3 : 0);
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + kPlayerBlinkOffset), c.locks_player ? 0 : 7);
  }
  fade_kit::clear();
  // Sub-state 5 counts the mode up; 6 waits for mode 3 with play steps only.
  r.mode = 2;
  play(5);
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(game_block().sub_state, 6);
  struct EntryCase {
    u8 mode;
    u8 target;
    i8 stage;
    i8 want_state;
    u8 want_sub;
  } entries[] = {{2, 4, 4, kStatePlay, 6}, {3, 4, 4, kStateAreaEntry, 0}, {3, 7, 4, kStateStageEntry, 1}};
  for (const EntryCase& c : entries) {
    r.mode = c.mode;
    r.target_stage = c.target;
    game_block().stage = c.stage;
    ps1_w8(screen_fx_slot_addr(2), 1);
    kit_bytes(kPlayerMessageRequestAddr, std::vector<u8>(12, 0xAB).data(), 12);  // a stale request
  // The boot executable's weapon level rows, the player's tables and clips.
  kit_weapons_endless();
  kit_player_action_tables();
  kit_player_clips(kPlayerRecordAddr, 0x80170000);
  kit_box(kKitPlayerProbe, -20, 20, -20, 20, -120, 0);
    play(6);
    EXPECT_EQ(game_block().state, c.want_state) << int(c.mode) << " " << int(c.target);
    EXPECT_EQ(game_block().sub_state, c.want_sub);
    if (c.want_state == kStatePlay) {
      EXPECT_TRUE(stepped());
    } else {
      // The choices are folded (the walk ends at the empty tile index, leaving tile 0 marked).
      EXPECT_EQ(tile_at(0).part_list, 1u);
      tile_at(0).part_list = 0;
      EXPECT_EQ(player_message_request().pending, 0) << "the request is dropped";
      EXPECT_EQ(ps1_r8(screen_fx_slot_addr(2)), 0) << "the screen effects are stopped";
      EXPECT_FALSE(stepped());
    }
  }
}

TEST_F(GameStates, AMoveWithinTheStageShiftsTheCameraAndEntersTheArea) {
  StageChangeRequest& r = stage_change_request();
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.pos[0] = 100;
  p.pos[2] = -50;
  r.mode = kRequestMove;
  r.x = 300;
  r.z = -250;
  r.target_area = 6;
  game_block().chapter = 9;
  ps1_w32(kCameraPoint, 1000);
  ps1_w32(kCameraPoint + 8, 2000);
  play(2);
  // The eye moved with the world before the camera step built the next view from it.
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).eye_before[0], 1200);
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).eye_before[2], 1800);
  // The camera's move points shift with the world.
  const CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  EXPECT_EQ(cam.move_start_point[0], 200);
  EXPECT_EQ(cam.move_start_point[2], -200);
  EXPECT_EQ(cam.move_dest_point[0], 200);
  EXPECT_EQ(cam.move_dest_point[2], -200);
  EXPECT_NE(stand_in_log().joined().find("Stage_setup_routine Stage_area_routine"), std::string::npos)
      << stand_in_log().joined();
  // The player stands at the request's point.
  EXPECT_EQ(p.pos[0], 300);
  EXPECT_EQ(p.pos[2], -250);
  EXPECT_EQ(p.prev_pos_fx[2], -250 << 16);
  EXPECT_EQ(game_block().area, 6);
  EXPECT_EQ(game_block().sub_area, 9);
  EXPECT_EQ(r.mode, kRequestNone);
  EXPECT_TRUE(stepped());
  // Any other mode ends free play: the player is held from triggers.
  r.mode = 2;
  play(2);
  EXPECT_EQ(game_block().sub_state, 3);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + kPlayerControlOffset) & 0x40, 0x40);
}

TEST_F(GameStates, HoldingSelectAndStartResetsOnTheSixtySecondFrameOnlyWhereAllowed) {
  struct Case {
    i8 state;
    u32 card_screen;
    bool resets;
  } cases[] = {{kStatePlay, 0, true},         {kStateStartMenu, 0, true}, {kStateNewGame, 0, false},
               {kStateAreaEntry, 0, false},   {kStateSave, 0, false},     {kStatePlay, 1, false},
               {kStateGameOverScript, 0, true}};
  for (const Case& c : cases) {
    stand_ins_reset();
    stand_in_sound_calls({SND_SpuSetKey, SND_func_80070114});
    fade_kit::clear();
    ps1_w8(screen_fx_slot_addr(1), 1);
    for (u32 i = 1; i < kSequenceSlots; ++i) ps1_w8(kSequenceSlotAddr + 8 * i + 2, kSeqKindNone);
    kit_words(kDiscQueueWritePtr, {kDiscQueueAddr});
    ps1_w32(kDiscQueueAddr, 0);
    ps1_w32(kReopenFlag, 0);
    func_8001DA8C(510);
    ps1_w32(kCardScreenWorkAddr, c.card_screen);
    ps1_w32(kCardScreenWorkAddr + 4, 0x00000301);  // a finished visit's mode and page
    ps1_w8(kScratchVblankQuota, 4);
    set_block(c.state, 0);
    game_block().reset_hold = 0;
    ps1_w16(kPad1HeldMask, 0x0009);
    message_window(1).flags = TextFlag::kOpen;  // a text on screen: the reset closes every window
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | TextStatus::open_bit(1));
    player_message_request().pending = 1;
    for (int i = 0; i < 61; ++i) Game_check_soft_reset();
    EXPECT_EQ(ps1_r32(kReopenFlag), 0u) << int(c.state);
    Game_check_soft_reset();
    EXPECT_EQ(ps1_r32(kReopenFlag), c.resets ? 1u : 0u) << int(c.state);
    if (!c.resets) continue;
    EXPECT_EQ(stand_in_log().joined(), "SpuSetKey func_80070114");
    EXPECT_EQ(player_message_request().pending, 0) << "the request is dropped";
    EXPECT_EQ(ps1_r32(kCardScreenWorkAddr + 4), 0u) << "the card screen's mode word is cleared";
    EXPECT_EQ(ps1_r8(screen_fx_slot_addr(1)), 0) << "the screen effects are cleared";
    EXPECT_EQ(fade_kit::started(), "fade 8");
    EXPECT_EQ(message_window(1).flags, 0u);
    EXPECT_EQ(message_window(1).message, kMessageBare);
    EXPECT_EQ(ps1_r32(kTextStatusWord), 0u);
    EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Title_run_task));
    EXPECT_EQ(ps1_r32(kTitleStartWord), 1u);
    EXPECT_EQ(Sce_flag_test(510), 0);
    EXPECT_EQ(ps1_r8(kScratchVblankQuota), 2);
    EXPECT_EQ(ps1_r32(kDiscQueueAddr), 2u);  // the control request that stops a stream
    EXPECT_EQ(ps1_r32(kDiscQueueAddr + 8), 1u);
  }
  // Letting go restarts the count.
  set_block(kStatePlay, 0);
  game_block().reset_hold = 0;
  ps1_w32(kCardScreenWorkAddr, 0);
  ps1_w32(kReopenFlag, 0);
  for (int i = 0; i < 40; ++i) Game_check_soft_reset();
  ps1_w16(kPad1HeldMask, 0x0001);
  Game_check_soft_reset();
  EXPECT_EQ(game_block().reset_hold, 0);
  ps1_w16(kPad1HeldMask, 0x0009);
  for (int i = 0; i < 40; ++i) Game_check_soft_reset();
  EXPECT_EQ(ps1_r32(kReopenFlag), 0u);
}

TEST_F(GameStates, PlayTimeSaturatesAndIsShownAsHoursMinutesSeconds) {
  const u8 glyphs[10] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49};
  kit_bytes(kDigitGlyphs, glyphs, sizeof glyphs);
  struct Case {
    u32 frames;
    const char* shown;  // glyph digits, the colon places left alone
  } cases[] = {{0, "00.00.00"}, {29, "00.00.00"}, {30 * 3661, "01.01.01"}, {kPlayTimeMax, "99.59.59"}};
  for (const Case& c : cases) {
    kit_bytes(kPlayTimeGlyphs, "........", 8);
    game_block().play_time = c.frames;
    Game_format_play_time();
    std::string s;
    for (u32 i = 0; i < 8; ++i) {
      const u8 g = ps1_r8(kPlayTimeGlyphs + i);
      s += g == '.' ? '.' : static_cast<char>('0' + (g - 0x40));
    }
    EXPECT_EQ(s, c.shown) << c.frames;
    EXPECT_EQ(ps1_r8(kPlayTimeDigits + 5), static_cast<u8>(c.shown[7] - '0'));
  }
  game_block().play_time = kPlayTimeMax - 1;
  Game_update_play_time();
  Game_update_play_time();
  EXPECT_EQ(game_block().play_time, kPlayTimeMax);
}

TEST_F(GameStates, MoneySaturatesAndSpendingCountsTheFullAmount) {
  struct Case {
    u32 money;
    i32 amount, skip, kind;
    u32 want_money, want_spent0, want_spent1;
  } cases[] = {
      {100, 50, 0, 0, 150, 0, 0},          {999990, 100, 0, 0, 999999, 0, 0},
      {500, 0x7FFFFFFF, 0, 0, 999999, 0, 0}, {500, -200, 0, 0, 300, 200, 0},
      {500, -800, 0, 1, 0, 0, 800},        {500, -800, 1, 0, 500, 0, 0},
      {500, 0, 0, 0, 500, 0, 0},
  };
  for (const Case& c : cases) {
    GameStateBlock& b = game_block();
    b.money = c.money;
    b.spent[0] = b.spent[1] = 0;
    Game_krenn_add(c.amount, c.skip, c.kind);
    EXPECT_EQ(b.money, c.want_money) << c.money << " " << c.amount;
    EXPECT_EQ(b.spent[0], c.want_spent0) << c.money << " " << c.amount;
    EXPECT_EQ(b.spent[1], c.want_spent1) << c.money << " " << c.amount;
  }
  game_block().money = 300;
  EXPECT_EQ(Game_krenn_cannot_pay(-300), 0);
  EXPECT_EQ(Game_krenn_cannot_pay(-301), -1);
}

TEST_F(GameStates, ASavedGameIsRestoredWithItsCountsKeptInRange) {
  const Ps1Address s = kSaveImageCopy;
  ps1_w32(s + 0x180, 12345);
  ps1_w32(s + 0x184, 777);
  ps1_w8(s + 0x194, 9);
  ps1_w8(s + 0x195, 3);
  ps1_w8(s + 0x1E2, 24);
  ps1_w8(s + 0x1E3, 5);
  ps1_w16(s + 0x1C0, 0x1111);
  ps1_w16(s + 0x1C8, 0x0800);
  ps1_w32(s + 0x1D00 + 20, 0xABCD);
  ps1_w8(s + 0x19F, 2);
  game_block().choice_setup_stage5 = 1;
  Game_restore_saved_work();
  const GameStateBlock& b = game_block();
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(b.play_time, 12345u);
  EXPECT_EQ(b.money, 777u);
  EXPECT_EQ(b.stage, 9);
  EXPECT_EQ(r.target_stage, 9);
  EXPECT_EQ(b.area, 3);
  EXPECT_EQ(r.target_area, 3);
  EXPECT_EQ(b.unit_count_66, 0);  // 24 is out of range
  EXPECT_EQ(b.unit_count_67, 5);
  EXPECT_EQ(b.choice_setup_stage5, 0);
  EXPECT_EQ(b.unit_counter_3c, 0xABCDu);
  EXPECT_EQ(b.mode, 2);
  EXPECT_EQ(r.x, 0x1111);
  EXPECT_EQ(r.heading, 0x0800);
  EXPECT_EQ(r.fade_in, 2);
  EXPECT_EQ(r.place_flag, 0);
}

TEST_F(GameStates, GameOverCurtainAndPictureStepsWaitForFadesAndMusic) {
  set_block(kStateGameOver, 0);
  Game_over_state(kGameStateBlockAddr);
  EXPECT_EQ(ps1_r8(kScratchVblankQuota), 4);
  EXPECT_EQ(game_block().curtain, 120);
  EXPECT_EQ(fade_kit::started(), "fade 11");
  EXPECT_EQ(ps1_r32(kDiscQueueAddr), 7u);  // the seek to file 25
  fade_kit::clear();
  // The curtain closes by 2 a frame, not below 0, until the fades are over.
  game_block().curtain = 1;
  ps1_w16(kFadeBusyWord, 1);
  Game_over_state(kGameStateBlockAddr);
  EXPECT_EQ(game_block().curtain, 0);
  EXPECT_EQ(game_block().sub_state, 1);
  ps1_w16(kFadeBusyWord, 0);
  Game_over_state(kGameStateBlockAddr);
  EXPECT_EQ(game_block().sub_state, 2);
  // The picture stays while the game-over music plays, unless Start is pressed.
  SsSetTableSize(nullptr, 4, 4);
  ASSERT_EQ(snd_test::load_vab(0, snd_test::vab_file({{}}, {32}, snd_test::square_wave()), 0x130000, 0x1000), 0);
  snd_test::to_ram(0x140000, snd_test::seq_file(48, 500000, {0x00, 0x90, 60, 100, 0x60, 0xFF, 0x2F, 0x00}));
  auto& slot = ps1_rec<SequenceSlot>(kSequenceSlotAddr);
  slot.access = SsSeqOpen(0x80140000, 0);
  slot.kind = kSeqKindSeq;
  SsSeqPlay(slot.access, 1, 0);
  set_block(kStateGameOver, 4);
  Game_over_state(kGameStateBlockAddr);
  EXPECT_EQ(game_block().sub_state, 4);
  ps1_w16(kPad1PressedMask, 0x0008);
  stand_ins_reset();
  Game_over_alt_state(kGameStateBlockAddr);
  EXPECT_EQ(game_block().sub_state, 5);
  EXPECT_EQ(fade_kit::started(), "fade 10");
  fade_kit::clear();
  EXPECT_EQ(ps1_r8(kSoundFadeByte), kFadeMusicDown);
  set_block(kStateGameOverScript, 0);
  stand_ins_reset();
  Game_over_alt_state(kGameStateBlockAddr);
  EXPECT_EQ(fade_kit::started(), "fade 15");
  fade_kit::clear();
  // The last step hands slot 0 to the title.
  func_8001DA8C(510);
  set_block(kStateGameOver, 6);
  Game_over_state(kGameStateBlockAddr);
  EXPECT_EQ(ps1_r32(kReopenFlag), 1u);
  EXPECT_EQ(ps1_r32(kTitleStartWord), 1u);
  EXPECT_EQ(Sce_flag_test(510), 0);
}

TEST_F(GameStates, TheGameOverPictureIsATexturedQuadInEntryTwo) {
  kit_soft_gpu();
  // A 4-bit page at (320, 256) whose texels all use palette entry 1, green.
  for (u32 y = 256; y < 512; ++y)
    for (u32 x = 320; x < 384; ++x) vram[y * 1024 + x] = 0x1111;
  vram[496 * 1024 + 1] = 0x03E0;
  const u32 tags_before = ps1_r32(kDisplayBuffersAddr + kDisplayBufferOtEntry2);
  Game_over_draw();
  EXPECT_EQ(ps1_r32(kScratchPrimArea), 0x80120000u + 40);
  EXPECT_EQ(ps1_r32(kDisplayBuffersAddr + kDisplayBufferOtEntry2) & 0xFFFFFF, 0x120000u);
  EXPECT_EQ(ps1_r32(0x80120000) & 0xFFFFFF, tags_before & 0xFFFFFF);
  const u32 env[] = {0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
  gpu_soft_gp0(env, 3);
  DrawOTag(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + kDisplayBufferOtHead)));
  EXPECT_EQ(kit_vram_at(100, 100), 0x03E0u);
  EXPECT_EQ(kit_vram_at(32, 56), 0x03E0u);
  EXPECT_EQ(kit_vram_at(31, 100), 0u);
  EXPECT_EQ(kit_vram_at(100, 184), 0u);
}

TEST_F(GameStates, SmallStepsAfterFadesChaptersAndTheAirshipRequest) {
  kit_bytes(0x80140000, "\x05\x07", 2);
  ps1_w16(kFadeBusyWord, 1);
  Game_advance_step_after_fade(0x80140000);
  EXPECT_EQ(ps1_r8(0x80140001), 7);
  ps1_w16(kFadeBusyWord, 0);
  Game_advance_step_after_fade(0x80140000);
  Game_advance_stage_change_after_fade(0x80140000);
  EXPECT_EQ(ps1_r8(0x80140001), 9);
  EXPECT_EQ(ps1_r8(0x80140000), 5);
  Game_advance_pending_chapter();
  EXPECT_EQ(game_block().chapter, 1);
  Game_request_skeldane_takeoff(1);
  EXPECT_EQ(stage_change_request().mode, 0);
  Game_request_skeldane_takeoff(2);
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.target_stage, 0x18);
  EXPECT_EQ(r.y, -1);
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(r.fade_in, 0xFF);
  EXPECT_EQ(game_block().parked_stage, 0x1B);
  EXPECT_EQ(game_block().parked_area, 1);
}

}  // namespace

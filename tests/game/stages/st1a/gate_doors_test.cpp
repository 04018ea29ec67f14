// The main gate's doors and control records over the object kit's area map:
// every door's two tile points lie in cells (1, 1) and (2, 1), whose tiles 2
// and 3 start with the part lists 0x11 and 0x22; the map pack's key table
// names a list for each part-list id the doors swap in. Doors run through
// the class-0xE0 kind table and their mode table with this build's rows,
// touched through their TriggerEventBits bits; control records are stepped
// by their routines, with message windows opened and closed as the text
// engine leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stage/objects/tile_props.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st1a;

constexpr Ps1Address kDoorModes = 0x801335A8, kPoints = 0x8013361C;
constexpr u8 kDoor = 0x36;
constexpr u32 kListA = 0x11, kListB = 0x22;
// The part-list values the key table gives each id.
constexpr u32 kOpenA = 0xA0, kOpenB = 0xB0, kSouthA = 0xC0, kSouthB = 0xD0, kShutA = 0xE0, kShutB = 0xF0;

u32 tile_list(i32 n) { return tile_prop_tile(n).part_list; }
u8 control() { return ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40; }
bool window(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
void busy(u32 n) { ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) | TextStatus::open_bit(n)); }
void close(u32 n) { Moji_stop_slot(static_cast<i32>(n)); }
u32 triggers() { return ps1_r32(kTriggerBitWordAddr); }
u16 events() { return ps1_r16(kStageEventFlagsAddr); }

class GateDoors : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    kit_area_map(0);
    text_windows();
    for (u32 cx : {1u, 2u}) ps1_store<i16>(kKitAreaCells + 2 * (cx + 4), static_cast<i16>(cx + 1));
    tile_prop_tile(2).part_list = kListA;
    tile_prop_tile(3).part_list = kListB;
    for (u32 s = 0; s < 5; ++s) {
      kit_point(kPoints + 8 * s, 512 + 100, 0, 512 + 100);
      kit_point(kPoints + 0x28 + 8 * s, 1024 + 100, 0, 512 + 100);
    }
    kit_words(kKeyTableAddr, {0x10060200, kOpenA, 0x10060300, kOpenB, 0x10060100, kSouthA, 0x10060102, kSouthB,
                              0x63200, kShutA, 0x63300, kShutB, 0, 0});
    // Modes 0 and 1 by subtype; an open door does nothing more.
    kit_words(kDoorModes + 40, {game_fn_addr(Stg_dispatch_subtype_c), game_fn_addr(Stg_dispatch_subtype_d),
                                game_fn_addr(MainGate_step_scaled_fade_mode_01_idle),
                                game_fn_addr(Stg_init_tile_pair_flag_5A), game_fn_addr(Stg_init_tile_pair_flag_5B),
                                game_fn_addr(Stg_init_tile_pair_flag_5C),
                                game_fn_addr(MainGate_init_kind_36_variant_3_and_companion),
                                game_fn_addr(Stg_init_tile_pair_flag_56), game_fn_addr(MainGate_init_kind_36_variant_5),
                                game_fn_addr(MainGate_init_kind_36_variants_6_7),
                                game_fn_addr(MainGate_init_kind_36_variants_6_7),
                                game_fn_addr(MainGate_step_key_shutter_0), game_fn_addr(MainGate_step_key_shutter_1),
                                game_fn_addr(MainGate_step_key_shutter_2),
                                game_fn_addr(MainGate_step_proximity_tile_pair),
                                game_fn_addr(MainGate_step_south_shutter),
                                game_fn_addr(MainGate_step_kind_36_variant_5_follow_link),
                                game_fn_addr(MainGate_wait_finale_cue_21_countdown),
                                game_fn_addr(MainGate_wait_finale_cue_21_countdown)});
    stage_kind(kScratchKindTableE0, kDoor, game_fn_addr(MainGate_step_kind_36_tile_pair));
    // The control records are stepped by the tests themselves.
    stage_kind(kScratchKindTableC0, 0, game_fn_addr(MainGate_step_scaled_fade_mode_01_idle));
    for (u8 v = 0; v < 8; ++v) model_row(kDoor, v, 0xE0);
    model_row(47, 4, 0xE0);  // the south shutter and its half
    model_row(47, 5, 0xE0);
    // The camera 3000 behind the doors' line, looking along +z.
    kit_view(1000, -200, -2000, 0, 0);
    player_at(900, -1, 1800);
    kit_take_sounds();
  }
  // A door of `subtype` as the map pass places it, set up by its first frame.
  static Ps1Address door(u8 subtype, i16 x = 600) {
    const Ps1Address d = Pool_take_classE0_object();
    EXPECT_NE(d, 0u);
    auto& h = ps1_rec<ObjectHeader>(d);
    h.flags = 1;
    h.kind = kDoor;
    h.subtype = subtype;
    ps1_w16(d + 0x38, c_u16(x));
    ps1_w16(d + 0x3A, 0);
    ps1_w16(d + 0x3C, 1000);
    stage_frame();
    return d;
  }
  static Ps1Address half(Ps1Address d) { return ps1_r32(d + 0x44); }
  static u8 st(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 counter(Ps1Address r) { return ps1_r8(r + 0x0E); }
  static void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) stage_frame();
  }
  static void touch(u32 bit) { ps1_w32(kTriggerBitWordAddr, triggers() | 1u << bit); }
  static Ps1Address control_record() {
    const Ps1Address c = Pool_take_classC0_object();
    EXPECT_NE(c, 0u);
    ps1_w8(c, 1);
    return c;
  }
};

// Set-ups: the door closed with its see-through test on and its mirrored
// second half 768 (the south shutter 512) along x, linked both ways; the
// finale doors without either; every door's matrix is its width by the
// opening counter, the second half and finale door 7 turned half a turn.
TEST_F(GateDoors, SetUpsLinkTheSecondHalfAndScaleByTheCounter) {
  struct Case {
    u8 subtype;
    i32 half_dx;  // 0: no second half
    u8 see_through, mirror, spare;
  };
  for (const Case& c : {Case{0, 768, 1, 0, 0}, Case{3, 768, 1, 0, 0}, Case{4, 512, 1, 0, 0}, Case{6, 0, 0, 0, 2},
                        Case{7, 0, 0, 1, 2}}) {
    SCOPED_TRACE(c.subtype);
    SetUp();
    const Ps1Address d = door(c.subtype);
    EXPECT_EQ(ps1_r8(d + 8), 1);
    EXPECT_EQ(counter(d), 32);
    EXPECT_EQ(ps1_r8(d + 0x0F), c.see_through);
    EXPECT_EQ(ps1_r8(d + 0x0D), c.mirror);
    EXPECT_EQ(ps1_r8(d + 0x0C), c.spare);
    EXPECT_EQ(ps1_r8(d) & 6, 6);
    EXPECT_EQ(ps1_r32(d + 0x14), c.subtype == 4 ? model_of(47, 4) : model_of(kDoor, c.subtype));
    EXPECT_EQ(ps1_r8(d + 2), kDoor);
    stage_frame();  // the second half's own set-up, then every one's matrix
    const i16 m00 = ps1_load<i16>(d + 0x18);
    EXPECT_EQ(m00, c.mirror ? -4096 : 4096) << "32 x 128, turned by the mirror";
    if (c.half_dx == 0) {
      EXPECT_EQ(half(d), 0u);
      continue;
    }
    const Ps1Address h = half(d);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ps1_r32(h + 0x44), d);
    EXPECT_EQ(ps1_r8(h + 3), 5);
    EXPECT_EQ(ps1_load<i16>(h + 0x38), 600 + c.half_dx);
    EXPECT_EQ(ps1_r8(h + 0x0D), 1);
    EXPECT_EQ(ps1_r8(h + 0x0F), 0);
    EXPECT_EQ(ps1_load<i16>(h + 0x18), -4096);
    // Only the south shutter's half is bound, to the model of kind 47.
    EXPECT_EQ(ps1_r32(h + 0x14), c.subtype == 4 ? model_of(47, 5) : 0u);
    EXPECT_EQ(ps1_r8(h + 2), kDoor);
  }
}

// A shutter whose story flag is already set opens its tiles at its set-up
// and stands open: no picture, no second half, no message on a touch.
TEST_F(GateDoors, AShutterWhoseFlagIsSetOpensAtOnce) {
  struct Case {
    u8 subtype;
    u32 flag, a, b;
  };
  for (const Case& c : {Case{0, 0x5A, kOpenA, kOpenB}, Case{2, 0x5C, kOpenA, kOpenB}, Case{4, 0x56, kSouthA, kSouthB}}) {
    SCOPED_TRACE(c.subtype);
    SetUp();
    func_8001DA8C(c.flag);
    const Ps1Address d = door(c.subtype);
    EXPECT_EQ(ps1_r8(d + 8), 2);
    EXPECT_EQ(tile_list(2), c.a);
    EXPECT_EQ(tile_list(3), c.b);
    EXPECT_EQ(half(d), 0u);
    touch(c.subtype);
    frames(3);
    EXPECT_FALSE(window(0));
  }
}

// A door whose pool has no room for its second half stands alone.
TEST_F(GateDoors, ADoorWithoutRoomForItsSecondHalfStandsAlone) {
  while (Pool_take_classE0_object() != 0) {
  }
  Pool_defer_classE0_free(kPoolE0.first);
  Pool_flush_pending_frees();
  const Ps1Address d = door(3);
  EXPECT_EQ(half(d), 0u);
  touch(3);
  frames(33);
  EXPECT_EQ(tile_list(2), kOpenA);
}

// Key shutter n: a touch while window 0 shows another message waits and is
// kept; once the window closes the shutter's message opens, the touch is
// cleared and the player held. Without its flag the shutter goes back to
// waiting; with it, it opens over 32 frames (sounds 261 and 389), its
// tiles take the open lists and the player is let go; its half follows.
TEST_F(GateDoors, KeyShuttersOpenOnATouchOnlyWithTheirFlag) {
  const i32 messages[3] = {11, 15, 17};
  for (u32 n = 0; n < 3; ++n) {
    for (const bool keyed : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (keyed ? " keyed" : ""));
      SetUp();
      const Ps1Address d = door(static_cast<u8>(n));
      busy(0);
      touch(n);
      frames(3);
      EXPECT_EQ(st(d), 1);
      EXPECT_EQ(triggers(), 1u << n) << "the touch is kept while the window is busy";
      close(0);
      stage_frame();
      EXPECT_EQ(st(d), 2);
      EXPECT_TRUE(window(0));
      EXPECT_EQ(message_window(0).message, messages[n]);
      EXPECT_EQ(triggers(), 0u);
      EXPECT_EQ(control(), 0x40);
      if (keyed) func_8001DA8C(0x5A + n);
      frames(2);
      EXPECT_EQ(st(d), 2) << "the message is still open";
      close(0);
      stage_frame();
      if (!keyed) {
        EXPECT_EQ(st(d), 0);
        EXPECT_EQ(control(), 0);
        frames(40);
        EXPECT_EQ(counter(d), 32);
        EXPECT_EQ(tile_list(2), kListA);
        EXPECT_TRUE(kit_take_sounds().empty());
        continue;
      }
      EXPECT_EQ(st(d), 3);
      EXPECT_EQ(control(), 0x40);
      frames(31);
      EXPECT_EQ(counter(d), 1);
      EXPECT_EQ(ps1_load<i16>(d + 0x18), 128);
      EXPECT_EQ(tile_list(2), kListA);
      stage_frame();
      EXPECT_EQ(ps1_r8(d + 8), 2);
      EXPECT_EQ(counter(d), 0);
      EXPECT_EQ(tile_list(2), kOpenA);
      EXPECT_EQ(tile_list(3), kOpenB);
      EXPECT_EQ(control(), 0);
      EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{261, 389}));
      stage_frame();
      const Ps1Address h = half(d);
      EXPECT_EQ(ps1_r8(h + 8), 2);
      EXPECT_EQ(counter(h), 0);
      EXPECT_EQ(ps1_r8(h) & 2, 0) << "an open door's half is not drawn";
    }
  }
}

// The automatic door opens on a touch, stays open while the player is
// within 512 of z 1280 and closes over 32 frames once he is farther (sounds
// 262 and 390); its touch bit is cleared every frame, so a touch while it
// closes is lost, and it is drawn only while its counter is not 0.
TEST_F(GateDoors, TheAutomaticDoorClosesBehindThePlayer) {
  const Ps1Address d = door(3);
  player_at(900, -1, 1280 + 512);
  touch(3);
  frames(33);
  EXPECT_EQ(st(d), 2);
  EXPECT_EQ(tile_list(2), kOpenA);
  EXPECT_EQ(ps1_r8(d) & 2, 0);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{261, 389}));
  frames(20);
  EXPECT_EQ(st(d), 2) << "512 from z 1280 is near enough";
  player_at(900, -1, 1280 - 513);
  stage_frame();
  EXPECT_EQ(st(d), 3);
  EXPECT_EQ(tile_list(2), kShutA);
  EXPECT_EQ(tile_list(3), kShutB);
  stage_frame();
  EXPECT_EQ(counter(d), 1);
  EXPECT_EQ(ps1_r8(d) & 2, 2);
  touch(3);
  frames(30);
  EXPECT_EQ(st(d), 3);
  EXPECT_EQ(triggers(), 0u);
  stage_frame();
  EXPECT_EQ(st(d), 0);
  EXPECT_EQ(counter(d), 32);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{262, 390}));
  touch(3);
  stage_frame();
  EXPECT_EQ(st(d), 1) << "closed, it opens again";
}

// The south shutter: with the terminal byte set it opens from its first
// frame without a message (the byte consumed, the player untouched); a
// touch only shows message 19 and goes back to waiting.
TEST_F(GateDoors, TheSouthShutterOpensOnlyAfterTheTerminal) {
  const Ps1Address d = door(4);
  touch(4);
  stage_frame();
  stage_frame();
  EXPECT_EQ(message_window(0).message, 19);
  EXPECT_EQ(triggers(), 0u);
  EXPECT_EQ(control(), 0x40);
  close(0);
  stage_frame();
  EXPECT_EQ(st(d), 0);
  EXPECT_EQ(control(), 0);
  frames(10);
  EXPECT_EQ(counter(d), 32);

  SetUp();
  ps1_w8(kTerminalByte, 1);
  const Ps1Address s = door(4);
  stage_frame();
  EXPECT_EQ(st(s), 3);
  EXPECT_EQ(ps1_r8(kTerminalByte), 0);
  frames(32);
  EXPECT_EQ(ps1_r8(s + 8), 2);
  EXPECT_EQ(tile_list(2), kSouthA);
  EXPECT_EQ(tile_list(3), kSouthB);
  EXPECT_FALSE(window(0));
  EXPECT_EQ(control(), 0);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{261, 389}));
}

// The finale doors wait for the first frame of the scene's sub-cue 0x21,
// then count down 32 frames.
TEST_F(GateDoors, FinaleDoorsOpenOnTheirSubCue) {
  const Ps1Address d = door(6);
  auto& scene = ps1_rec<SceneWork>(kSceneWorkAddr);
  scene.sub_cue = 0x21;
  scene.frames_in_sub_cue = 1;
  frames(3);
  scene.sub_cue = 0x20;
  scene.frames_in_sub_cue = 0;
  frames(3);
  EXPECT_EQ(st(d), 0);
  scene.sub_cue = 0x21;
  stage_frame();
  EXPECT_EQ(st(d), 1);
  frames(31);
  EXPECT_EQ(st(d), 1);
  EXPECT_EQ(counter(d), 1);
  stage_frame();
  EXPECT_EQ(st(d), 2);
  EXPECT_EQ(counter(d), 0);
}

// The see-through test through the geometry coprocessor: the camera at
// (1000, -200, -2000) looks along +z at the door from x 600 to 1368 on
// z 1000. The door dims only while the player stands beyond it on the
// screen between its ends; one behind the player, or seen edge-on (both
// ends at the same camera x), stays plain.
TEST_F(GateDoors, ADoorDimsOnlyBetweenTheCameraAndThePlayer) {
  struct Case {
    const char* name;
    i32 px, pz, view_yaw;
    u32 colour;
  };
  for (const Case& c : {Case{"beyond, between its ends", 900, 1800, 0, 0x02404040},
                        Case{"beyond, right of it", 1500, 1800, 0, 0x00808080},
                        Case{"beyond, left of it", 400, 1800, 0, 0x00808080},
                        Case{"in front of it", 900, 200, 0, 0x00808080},
                        Case{"edge-on", 900, 1800, 1024, 0x00808080}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.view_yaw != 0) kit_view(-2000, -200, 1000, c.view_yaw, 0);
    player_at(c.px, -1, c.pz);
    const Ps1Address d = door(3);
    stage_frame();
    EXPECT_EQ(ps1_r32(d + 0x40), c.colour);
    const Ps1Address h = half(d);
    stage_frame();
    EXPECT_EQ(ps1_r32(h + 0x40), c.colour) << "the half takes the door's colour";
  }
}

// The south terminal: its event bit asks for message 1 once window 0 is
// free; without flag 0x56 the player is let go and it waits again; with it,
// sound 520, the camera shakes until more than 89 frames are counted,
// sound 521, the terminal byte and message 29; then it ends and the south
// shutter opens on its own.
TEST_F(GateDoors, TheTerminalUnlocksTheSouthShutter) {
  const Ps1Address c = control_record();
  const auto step = [c] { MainGate_step_south_terminal(c); };
  step();
  EXPECT_EQ(st(c), 1);
  step();
  EXPECT_EQ(st(c), 1);
  ps1_w16(kStageEventFlagsAddr, 0x40);
  busy(0);
  step();
  step();
  EXPECT_EQ(st(c), 2);
  close(0);
  step();
  EXPECT_EQ(message_window(0).message, 1);
  EXPECT_EQ(events(), 0);
  EXPECT_EQ(control(), 0x40);
  close(0);
  step();
  EXPECT_EQ(st(c), 1);
  EXPECT_EQ(control(), 0);

  ps1_w16(kStageEventFlagsAddr, 0x40);
  step();
  step();
  func_8001DA8C(0x56);
  close(0);
  kit_take_sounds();
  step();
  EXPECT_EQ(st(c), 4);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{520}));
  // The camera's shake dies down as soon as it starts here.
  u32 calls = 0;
  while (st(c) == 4 && calls < 200) {
    step();
    ps1_rec<CameraRecord>(kCameraRecordAddr).shake = 0;
    ++calls;
  }
  EXPECT_EQ(calls, 92u) << "the 92nd effect frame sees 91 counted";
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{521}));
  busy(0);
  step();
  EXPECT_EQ(ps1_r8(kTerminalByte), 0) << "waits for the window";
  close(0);
  step();
  EXPECT_EQ(ps1_r8(kTerminalByte), 1);
  EXPECT_EQ(message_window(0).message, 29);
  step();
  EXPECT_EQ(ps1_r8(c + 8), 0);
  close(0);
  step();
  EXPECT_EQ(ps1_r8(c + 8), 1);
  EXPECT_EQ(control(), 0);
  const Ps1Address s = door(4);
  frames(33);
  EXPECT_EQ(ps1_r8(s + 8), 2);

  // Once the flag is set the terminal is done at once.
  const Ps1Address again = control_record();
  MainGate_step_south_terminal(again);
  EXPECT_EQ(ps1_r8(again + 8), 1);
}

// The shake's steps: a shake started, a wait while the camera still
// shakes, and done only past 89 counted frames.
TEST_F(GateDoors, TheTerminalEffectWaitsForTheShakeToEnd) {
  const Ps1Address c = control_record();
  player_at(1000, -200, -1700);  // 300 from the eye: a shake of 4 x 724 / 512
  EXPECT_EQ(MainGate_step_terminal_screen_effect(c), 0);
  EXPECT_GT(ps1_rec<CameraRecord>(kCameraRecordAddr).shake, 0);
  ps1_w32(c + 0x1C, 95);
  EXPECT_EQ(MainGate_step_terminal_screen_effect(c), 0) << "still shaking";
  ps1_rec<CameraRecord>(kCameraRecordAddr).shake = 0;
  EXPECT_EQ(MainGate_step_terminal_screen_effect(c), 1);
  EXPECT_EQ(ps1_load<i32>(c + 0x1C), 97);
}

// The rectangles of the entrance trigger and the message boxes: cells from
// the s8 origin, width and depth; a cell before the origin is outside.
TEST_F(GateDoors, TheEntranceTriggerStartsTheOpeningOnce) {
  kit_bytes(0x801006E4, std::vector<u8>{1, 2, 2, 1}.data(), 4);  // x cells 1-2, z cell 2
  struct Case {
    const char* name;
    i32 x, z;
    bool seen;
    bool opens, done;
  };
  for (const Case& c : {Case{"inside", 1100, 1100, false, true, true}, Case{"past x", 1600, 1100, false, false, false},
                        Case{"before x", 500, 1100, false, false, false}, Case{"before z", 1100, 900, false, false, false},
                        Case{"flag 0x35", 100, 100, true, false, true}}) {
    SCOPED_TRACE(c.name);
    Sce_flag_clear(0x604);
    Sce_flag_clear(0x35);
    ps1_w16(kStageEventFlagsAddr, 0);
    if (c.seen) func_8001DA8C(0x35);
    player_at(c.x, -1, c.z);
    const Ps1Address t = control_record();
    MainGate_step_flag_35_or_bounds_trigger(t);
    EXPECT_EQ(Sce_flag_test(0x604), c.opens ? 1 : 0);
    EXPECT_EQ(events(), c.done ? 1 : 0);
    EXPECT_EQ(ps1_r8(t + 8), c.done ? 1 : 0);
  }
}

// Message 0x1B: the player inside waits for window 0 and must still be
// inside when it is free; then message 27 holds him, flag 0x6D is set, and
// the box ends when the window closes. With the flag set it ends at once.
TEST_F(GateDoors, TheMessage1BBoxShowsItsMessageOnce) {
  kit_bytes(0x801006E8, std::vector<u8>{1, 1, 1, 1}.data(), 4);
  const Ps1Address c = control_record();
  const auto step = [c] { MainGate_show_message_1B_in_bounds(c); };
  player_at(700, -1, 700);
  busy(0);
  step();
  step();
  EXPECT_EQ(st(c), 1);
  player_at(100, -1, 700);
  close(0);
  step();
  EXPECT_EQ(st(c), 0) << "he left while the window was busy";
  player_at(700, -1, 700);
  step();
  step();
  EXPECT_EQ(st(c), 2);
  step();
  EXPECT_EQ(message_window(0).message, 27);
  EXPECT_EQ(control(), 0x40);
  EXPECT_EQ(Sce_flag_test(0x6D), 1);
  step();
  EXPECT_EQ(ps1_r8(c + 8), 0);
  close(0);
  step();
  EXPECT_EQ(ps1_r8(c + 8), 1);
  EXPECT_EQ(control(), 0);
  const Ps1Address again = control_record();
  MainGate_show_message_1B_in_bounds(again);
  EXPECT_EQ(ps1_r8(again + 8), 1);
}

// Boxes 6, 7 and 8 in window 4: each waits for window 4, shows its message
// there with its done bit and ends when the window closes; a done bit or
// flag 0x56 ends it at once (box 7 then also sets bit 2).
TEST_F(GateDoors, MessageBoxesShowTheirMessageInWindow4) {
  using Routine = i32(Ps1Address);
  struct Case {
    Routine* box;
    Ps1Address rect;
    i32 message;
    u16 done, with_flag;
  };
  for (const Case& k : {Case{MainGate_step_box_message_06, 0x801006EC, 6, 0x08, 0x08},
                        Case{MainGate_step_box_message_07, 0x801006F4, 7, 0x20, 0x24},
                        Case{MainGate_step_box_message_08, 0x801006F0, 8, 0x10, 0x10}}) {
    SCOPED_TRACE(k.message);
    SetUp();
    kit_bytes(k.rect, std::vector<u8>{1, 1, 1, 1}.data(), 4);
    player_at(700, -1, 700);
    const Ps1Address c = control_record();
    busy(4);
    k.box(c);
    k.box(c);
    EXPECT_EQ(st(c), 1);
    busy(0);
    close(4);
    k.box(c);
    k.box(c);
    EXPECT_EQ(message_window(4).message, k.message);
    EXPECT_EQ(events(), k.done);
    k.box(c);
    EXPECT_EQ(ps1_r8(c + 8), 0);
    close(4);
    k.box(c);
    EXPECT_EQ(ps1_r8(c + 8), 1);
    const Ps1Address done = control_record();
    k.box(done);
    EXPECT_EQ(ps1_r8(done + 8), 1) << "its done bit is set";

    ps1_w16(kStageEventFlagsAddr, 0);
    func_8001DA8C(0x56);
    const Ps1Address open = control_record();
    k.box(open);
    EXPECT_EQ(ps1_r8(open + 8), 1);
    EXPECT_EQ(events(), k.with_flag);
    EXPECT_FALSE(window(4)) << "no new message";
  }
}

}  // namespace

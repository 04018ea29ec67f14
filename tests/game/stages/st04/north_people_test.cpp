// The north gate's people and things, played through the scene kit's frame
// step: the talking townsperson's message choice, the walker that runs to its
// mark, the music object and its XA track, the child-scene object's box and
// messages, and the throwable the player knocks away.
#include <string>
#include <vector>

#include "console/gte/geom.h"
#include "game/core/sound_driver.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stages/st04/north_fixture.h"

namespace {

constexpr u8 kObjectKind = 0x70;
constexpr Ps1Address kObjectList = 0x801C2000;

class NorthPeople : public NorthTest {
 protected:
  void SetUp() override {
    NorthTest::SetUp();
    kit_math_tables();
    models();
  }
  // Kind kObjectKind of class 0x20 runs `row` in every slot.
  static void runs(StgRoutine* row) {
    ps1_w32(kKitKindTables + 4 * kObjectKind, kObjectList);
    for (u32 s = 0; s < 8; ++s) ps1_w32(kObjectList + 4 * s, game_fn_addr(row));
  }
  static Ps1Address object(i32 x, i32 y, i32 z, std::array<u8, 4> spawn = {}) {
    const Ps1Address r = Pool_take_class20_actor();
    auto& a = ps1_rec<ActorRecord>(r);
    a.flags = 1;
    a.kind = kObjectKind;
    for (u32 i = 0; i < 4; ++i) a.spawn[i] = spawn[i];
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      a.pos[i] = c_s16(at[i]);
      a.pos_fx[i] = c_sll(at[i], 16);
    }
    return r;
  }
  // Three clips of 4 frames (clip 2's frame 1 carries event 1) for class 0x20
  // kind kObjectKind and a bare model for the throwable's class-0x60 kind.
  static void models() {
    std::vector<KitClip> clips(3);
    for (u32 c = 0; c < clips.size(); ++c) {
      for (u8 f = 0; f < 4; ++f)
        clips[c].frames.push_back(KitFrame{f, 1, c_u8(c == 2 && f == 1 ? 1 : 0), c_u8(f < 3 ? 0 : 0x80)});
      clips[c].poses.assign(4, kit_pose({{0, 0, 0}}));
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, kObjectKind, 0, d}, {0x60, kThrownKind, 0, d}});
  }
  static constexpr u8 kThrownKind = 0x21;
  static void player_at(i32 x, i32 y, i32 z) {
    auto& p = player();
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      p.pos[i] = c_s16(at[i]);
      p.pos_fx[i] = c_sll(at[i], 16);
    }
  }
  static bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
  static void close_window0() { Moji_stop_slot(0); }
  // Given back from the scene hold: state 3 of held mode 3 returns to play.
  static bool released() { return player().mode == 3 && player().state == 3; }
  // The child box: min (0, -100, 100), max (200, 0, 300).
  static void box() {
    const i16 max[3] = {200, 0, 300}, min[3] = {0, -100, 100};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(0x80111D40 + 2 * i, c_u16(max[i]));
      ps1_w16(0x80111D48 + 2 * i, c_u16(min[i]));
    }
  }
};

TEST_F(NorthPeople, TalkMessageBySubAreaAndFlags) {
  struct Case {
    i32 sub_area;
    std::vector<u32> flags;
    i32 message;
    bool sets_524;
  } cases[] = {
      {0, {}, 62, false},          {0, {1550}, 63, false},      {0, {1550, 32}, 64, false},
      {0, {523}, 62, false},       {3, {523}, 32, true},        {3, {523, 529}, 0, false},
      {3, {}, 0, false},           {1, {523, 32}, 0, false},    {-1, {1550}, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    enter(0, c.sub_area);
    set_flags(c.flags);
    EXPECT_EQ(st04::St04_select_talk_message(), c.message) << c.sub_area << " with " << c.flags.size() << " flags";
    EXPECT_EQ(flag(524), c.sets_524) << c.sub_area;
  }
}

// The walker: flag 15 at its set-up, its spawn message requested, a run to the
// mark with a footstep on the clip's event frames, message 0 once when the
// player's halfword +0x70 turns negative, and its record freed at the mark.
TEST_F(NorthPeople, MarkWalkerRunsToItsMarkAndIsFreedThere) {
  kit_words(0x8010C974, {game_fn_addr(st04::St04_init_scene_mark_walker),
                         game_fn_addr(st04::St04_step_scene_mark_walker),
                         game_fn_addr(st04::St04_defer_record_3C0_free_4E08)});
  kit_words(0x8010C980, {game_fn_addr(st04::St04_step_walk_to_scene_mark)});
  runs(&st04::St04_dispatch_scene_mark_walker);
  const Ps1Address r = object(-3580, -1, 3400, {7, 0, 0, 0});
  KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
  area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
  kit.message_frames = 0;
  kit.field("z", [r] { return h(r + 0x18); });
  kit.play(1);
  EXPECT_TRUE(flag(15));
  EXPECT_EQ(player_message_request().message, 7);
  EXPECT_EQ(player_message_request().options, 2);
  EXPECT_EQ(ps1_r16(r + 0x44), 448);
  kit.on_frame(5, [] { ps1_w16(kPlayerRecordAddr + 0x70, static_cast<u16>(-1)); });
  const u32 frames = kit.play_until([r] { return ps1_r8(r) == 0; }, 40);
  ASSERT_LE(frames, 40u);
  std::vector<i64> z = kit.history("z");
  for (u32 i = 1; i < z.size(); ++i) EXPECT_LT(z[i], z[i - 1]) << "toward the mark";
  EXPECT_LT(std::abs(z.back() - 2960), 46) << "within sqrt(2048) of the mark";
  EXPECT_EQ(std::count(kit.messages.begin(), kit.messages.end(), 0), 1) << "message 0 once";
  EXPECT_GE(std::count(kit.sounds.begin(), kit.sounds.end(), 274), 1);
}

// The music object: a pending request's message index picks a track; a zero
// answer fades the mix, shows message 11, sets the track's level and queues
// its XA stream; the track ends on a held pad button, a closed window or the
// drive no longer reading; a non-zero answer gives the player back at once.
class NorthMusic : public NorthPeople {
 protected:
  void SetUp() override {
    NorthPeople::SetUp();
    kit_words(0x80111D14, {0, game_fn_addr(st04::St04_read_request_selection),
                           game_fn_addr(st04::St04_step_held_player_message_music)});
    runs(&st04::St04_dispatch_held_player_message_music);
    // Message 3 plays track 2, message 4 names no track; track 2's level 90
    // and stream group 0, file 0, pair 1.
    ps1_w8(0x80111CE0 + 3, 2);
    ps1_w8(0x80111CE0 + 4, 0);
    ps1_w8(0x80111D0C + 2, 90);
    ps1_w32(0x80111CF0 + 8, 0x00000001);
    kit_words(kXaGroupFileTable, {0x80090000});
    kit_words(kXaGroupEntryTable, {0x80090100});
    kit_words(0x80090000, {30});
    kit_words(0x80090100, {0x80090200});
    kit_words(0x80090200, {0, 10, 40, 90});
    ps1_w16(0x800AD146, 127);
    music_ = object(300, -1, 300);
    ps1_w8(music_ + 8, 1);
  }
  // The question posted as the talker that asks it would, on frame 1.
  static void ask(KitScenePlay& kit, u8 message) {
    kit.on_frame(1, [message] { func_80063BC8(kPlayerRecordAddr + 0x14, 5, 0, message); });
  }
  // The question's window closed with answer `a` on frame 3; the player at a
  // stand again; the sound driver's fades done at once.
  static void answered(KitScenePlay& kit, u32 a) {
    kit.on_frame(3, [a] {
      kit_text_answer(a);
      Moji_stop_slot(0);
      ps1_w8(kPlayerRecordAddr + 9, 0);
    });
  }
  static void fades_done(KitScenePlay& kit, std::vector<i32>* asked) {
    kit.field("fade", [asked] {
      const u8 f = ps1_r8(kSoundFadeByte);
      if (f != 0) asked->push_back(f);
      ps1_w8(kSoundFadeByte, 0);
      return 0;
    });
  }
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  u8 state() const { return ps1_r8(music_ + 9); }
  u8 mode() const { return ps1_r8(music_ + 8); }
  Ps1Address music_ = 0;
};

TEST_F(NorthMusic, TheTrackEndsOnAButtonAClosedWindowOrTheStreamsEnd) {
  enum End { kButton, kWindow, kDrive };
  for (const End end : {kButton, kWindow, kDrive}) {
    SetUp();
    SCOPED_TRACE(end);
    KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
    area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
    kit.message_frames = 0;
    std::vector<i32> fades;
    fades_done(kit, &fades);
    ask(kit, 3);
    answered(kit, 0);
    kit.play(1);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(ps1_r8(music_ + 0x0C), 2);
    ASSERT_LE(kit.play_until([&] { return state() == 4; }, 10), 10u);
    EXPECT_EQ(fades, std::vector<i32>{16});
    EXPECT_EQ(kit.messages, (std::vector<i32>{3, 11}));
    EXPECT_EQ(ps1_r16(0x800AD146), 90);
    EXPECT_EQ(kit.discs, std::vector<std::string>{"disc " + std::to_string(kDiscXaStream) + ".30.40"});
    EXPECT_EQ(player().mode, 3);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st04::kPoseClip), 48);
    kit.play(3);
    EXPECT_EQ(state(), 4) << "waits for the drive";
    reading(true);
    kit.play(1);
    EXPECT_EQ(state(), 5);
    kit.play(5);
    EXPECT_EQ(state(), 5) << "the track plays";
    if (end == kButton) ps1_w16(kPad1HeldMask, 0x0040);
    if (end == kWindow) close_window0();
    if (end == kDrive) reading(false);
    kit.play(1);
    EXPECT_EQ(state(), 6);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st04::kPoseClip), 49);
    EXPECT_FALSE(window0_open());
    ps1_w16(kPad1HeldMask, 0);
    ASSERT_LE(kit.play_until([&] { return mode() == 1; }, 10), 10u);
    EXPECT_EQ(fades, (std::vector<i32>{16, 64, 32}));
    EXPECT_EQ(ps1_r16(0x800AD146), 127);
    EXPECT_EQ(kit.discs.size(), 1u) << "nothing more queued at the stop";
    EXPECT_TRUE(released());
    EXPECT_EQ(player().flags & 2, 2);
    EXPECT_EQ(state(), 0);
  }
}

TEST_F(NorthMusic, ANonZeroAnswerGivesThePlayerBackWithoutAFade) {
  KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
  area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
  kit.message_frames = 0;
  std::vector<i32> fades;
  fades_done(kit, &fades);
  ask(kit, 3);
  answered(kit, 1);
  ASSERT_LE(kit.play_until([&] { return mode() == 1 && kit.frame_number() > 1; }, 20), 20u);
  EXPECT_TRUE(fades.empty());
  EXPECT_TRUE(kit.discs.empty());
  EXPECT_EQ(kit.messages, std::vector<i32>{3});
  EXPECT_TRUE(released());
}

TEST_F(NorthMusic, IndexesAbove15AndTrackEntriesOf0AreIgnored) {
  for (const u8 message : {16, 4}) {
    SetUp();
    KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
    area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
    ps1_w8(music_ + 0x0C, 9);
    ask(kit, message);
    kit.play(10);
    EXPECT_EQ(mode(), 1) << static_cast<int>(message);
    EXPECT_EQ(ps1_r8(music_ + 0x0C), message == 4 ? 0 : 9) << "the entry read is kept";
    EXPECT_TRUE(kit.discs.empty());
  }
}

// A child is inside the box when every coordinate lies within it, faces
// included.
TEST_F(NorthPeople, ChildBoxCountsItsFacesInside) {
  struct Case {
    i32 x, y, z;
    bool inside;
  } cases[] = {{100, -50, 200, true}, {0, -50, 200, true},    {200, -50, 200, true}, {201, -50, 200, false},
               {-1, -50, 200, false}, {100, -100, 200, true}, {100, 1, 200, false},  {100, -50, 300, true},
               {100, -50, 99, false}, {100, -101, 200, false}};
  box();
  const Ps1Address r = object(0, 0, 0);
  for (const Case& c : cases) {
    ps1_w16(r + 0x14, c_u16(c.x));
    ps1_w16(r + 0x16, c_u16(c.y));
    ps1_w16(r + 0x18, c_u16(c.z));
    EXPECT_EQ(st04::St04_actor_in_scene_bounds(r), c.inside ? 1 : 0) << c.x << "," << c.y << "," << c.z;
  }
}

// The child-scene object: its child spawned (kept out of the area-change
// set), the wait for the child at rest inside the box, then the held
// player's messages 210 and 211 and darkening step 26.
TEST_F(NorthPeople, ChildSceneWaitsForItsChildThenHoldsThePlayerForTwoMessages) {
  box();
  kit_words(0x80111D20, {game_fn_addr(st04::St04_spawn_scene_child_actor),
                         game_fn_addr(st04::St04_wait_child_in_scene_bounds),
                         game_fn_addr(st04::St04_step_held_player_messages_D2_D3)});
  runs(&st04::St04_dispatch_child_scene_messages);
  auto& child = ps1_rec<SceneSpawnRecord>(0x80111D2C);
  child = {};
  child.slot = 9;
  child.kind = 0x40;
  child.pool_class = 0x20;
  child.x = 500;
  child.y = -1;
  child.z = 500;
  ps1_w16(kFadeStepTable + 2 * 26, static_cast<u16>(-7));
  ps1_w16(kLightLevelAddr, 128);
  const Ps1Address r = object(300, -1, 300);
  KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
  area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
  kit.message_frames = 0;
  kit.byte_field("mode", r + 8);
  kit.byte_field("state", r + 9);
  kit.play(1);
  const Ps1Address c = ps1_r32(r + 0x1C);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(ps1_r8(c + 2), 0x40);
  EXPECT_EQ(ps1_r8(c + 6) & 0x20, 0);
  kit.play(5);
  EXPECT_EQ(ps1_r8(r + 8), 1) << "outside the box";
  ps1_w16(c + 0x14, 100);
  ps1_w16(c + 0x16, static_cast<u16>(-50));
  ps1_w16(c + 0x18, 100);
  ps1_w8(c + 0x0A, 1);
  kit.play(3);
  EXPECT_EQ(ps1_r8(r + 8), 1) << "not at rest";
  ps1_w8(c + 0x0A, 0);
  ps1_w32(kTextStatusWord, TextStatus::open_bit(4));  // another window open
  kit.play(3);
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(ps1_r8(r + 9), 0) << "waits for the windows";
  ps1_w32(kTextStatusWord, 0);
  kit.messages.clear();
  ASSERT_LE(kit.play_until([r] { return ps1_r8(r + 9) == 4; }, 10), 10u);
  EXPECT_EQ(kit.messages, std::vector<i32>{210});
  EXPECT_EQ(player().mode, 3);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + st04::kPoseClip), 53);
  close_window0();
  kit.play(3);
  EXPECT_EQ(ps1_r8(r + 9), 4) << "the player's clip runs";
  ps1_w8(kPlayerRecordAddr + st04::kAnimEnded, 0x80);
  kit.play(1);
  EXPECT_EQ(kit.messages, (std::vector<i32>{210, 211}));
  kit.play(3);
  EXPECT_EQ(ps1_r8(r + 9), 5);
  close_window0();
  ASSERT_LE(kit.play_until([r] { return ps1_r8(r + 9) == 7; }, 10), 10u);
  EXPECT_TRUE(released());
  EXPECT_EQ(player().flags & 2, 2);
  EXPECT_EQ(static_cast<i16>(ps1_r16(kLightLevelAddr)), 121);
  kit.play(5);
  EXPECT_EQ(ps1_r8(r + 9), 7);
}

// MENDED: with the pool full there is no child; the object waits with a 0
// word instead of writing into the first bytes of RAM.
TEST_F(NorthPeople, ChildSceneWithAFullPoolWaits) {
  ps1_rec<SceneSpawnRecord>(0x80111D2C) = {};
  ps1_w8(0x80111D2C + 3, 0x20);
  const Ps1Address r = object(300, -1, 300);
  while (Pool_take_class20_actor() != 0) {
  }
  st04::St04_spawn_scene_child_actor(r);
  EXPECT_EQ(ps1_r32(r + 0x1C), 0u);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  st04::St04_wait_child_in_scene_bounds(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
}

// The throwable rests until its result word carries the knock-back bit; the
// knock launches it away from the way the player faces, with the launch
// sound, and it flies, spinning, until the ground stops it; a knock in
// flight launches it again.
TEST_F(NorthPeople, ThrowableFliesAwayFromThePlayerWhenKnockedAndAgainInFlight) {
  struct Case {
    i32 player_yaw;
    bool along_x;   // the launch is along -x (yaw 1024) or -z (yaw 0)
    bool straight;  // along an axis
  } cases[] = {{0, false, true}, {1024, true, true}, {100, false, false}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.player_yaw);
    kit_words(0x8010CBB0, {game_fn_addr(st04::St04_init_collision_actor_matrix),
                           game_fn_addr(st04::Stg_step_thrown_object)});
    kit_words(0x8010CBA4, {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
    constexpr Ps1Address kTable60 = 0x801C2400;
    ps1_w32(kScratchKindTable60, kTable60);
    ps1_w32(kTable60 + 4 * kThrownKind, game_fn_addr(st04::St04_thrown_object_update));
    // A level 16 x 16-cell map: room for the whole flight.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    KitMap map(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    for (u32 z = 0; z < 16; ++z)
      for (u32 x = 0; x < 16; ++x) map.terrain(x, z, 0);
    const Ps1Address r = func_80031518();  // a class-0x60 record
    auto& o = ps1_rec<ObjectRecord>(r);
    o.flags = 1;
    o.kind = kThrownKind;
    o.spawn[3] = 0xF0;  // yaw -16 x 16
    for (u32 i = 0; i < 3; ++i) {
      o.pos[i] = c_s16(i == 1 ? -1 : 4000);
      o.pos_fx[i] = c_sll(o.pos[i], 16);
    }
    player().angle[1] = c_s16(c.player_yaw);
    KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
    area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
    kit.play(3);
    EXPECT_EQ(o.mode, 1);
    EXPECT_EQ(o.flags & 6, 6);
    EXPECT_EQ(o.angle[0], 1024);
    EXPECT_EQ(o.angle[1], -256);
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
    EXPECT_EQ(o.pos[0], 4000);
    EXPECT_EQ(o.pos[2], 4000);
    EXPECT_TRUE(kit.sounds.empty()) << "at rest";
    const auto knock = [r] { ps1_w8(r + 0xBF, 0x20); };
    kit.on_frame(4, knock);
    kit.play(1);
    EXPECT_EQ(ps1_r8(r + 0x0A), 1) << "flying";
    const i32 vx = o.vel[0], vy = o.vel[1], vz = o.vel[2];
    // vx = -(a sin) >> 4 and vz = -(a cos) >> 4, negated before the shift,
    // for one a of 32-47.
    bool some_a = false;
    for (i32 a = 32; a <= 47; ++a)
      some_a |= vx == c_sra(-a * rsin(c.player_yaw), 4) && vz == c_sra(-a * rcos(c.player_yaw), 4);
    EXPECT_TRUE(some_a) << vx << " " << vz;
    const i32 along = c.along_x ? vx : vz, across = c.along_x ? vz : vx;
    if (c.straight) {
      EXPECT_EQ(across, 0);
      EXPECT_EQ(along % 256, 0);
      EXPECT_GE(-along / 256, 32);
      EXPECT_LE(-along / 256, 47);
    }
    EXPECT_EQ(vy % 256, 0);
    EXPECT_GE(-vy / 256, 40);
    EXPECT_LE(-vy / 256, 55);
    EXPECT_EQ(o.accel[1], 768);
    EXPECT_EQ(kit.sounds, std::vector<i32>{312});
    kit.play(2);
    EXPECT_LT(o.pos[1], -1) << "rising";
    EXPECT_NE(o.angle[1], -256) << "spinning";
    kit.on_frame(kit.frame_number() + 1, knock);
    kit.play(1);
    EXPECT_EQ(std::count(kit.sounds.begin(), kit.sounds.end(), 312), 2) << "launched again in flight";
    EXPECT_LT(o.vel[1], -40 * 256 + 768 + 1);
    ASSERT_LE(kit.play_until([r] { return ps1_r8(r + 0x0A) == 0; }, 200), 200u);
    EXPECT_EQ(kit.sounds.back(), 314);
    EXPECT_LT(c.along_x ? o.pos[0] : o.pos[2], 4000) << "away along the player's back";
    if (c.straight) EXPECT_EQ(c.along_x ? o.pos[2] : o.pos[0], 4000);
    const i16 rest[3] = {o.pos[0], o.pos[1], o.pos[2]};
    kit.play(5);
    EXPECT_EQ(std::vector<i16>(o.pos, o.pos + 3), std::vector<i16>(rest, rest + 3)) << "at rest again";
  }
}

}  // namespace

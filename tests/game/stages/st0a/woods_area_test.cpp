// The woods boss area on stage 0x0A played through the scene-playback kit:
// the area set-up's lock rows, the spawn-once rows, the arena row with both
// watchers (class 0xC0 kind 13 through the overlay's subtype table), scenes
// 20 and 21 with their cue handlers over cue rows of known lengths, the lift,
// and the way out to stage 7. The scenes' actors are idling records in the
// classes the scenes free them as; the boss stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0a/woods_area.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st0a;

constexpr Ps1Address kIdleRow = 0x80008200;
// Below the kit's primitive area.
constexpr Ps1Address kAreaLists = 0x80180000, kAreaSpawns = 0x80180100, kKinds40 = 0x80181000,
                     kKinds20 = 0x80182000, kKindsE0 = 0x80183000, kKindsC0 = 0x80184000;
constexpr u8 kBusyKind = 0x7F, kArenaKind = 0x41, kScene20Kind = 0x50, kScene21Kind = 0x60, kBossKind = 1;
// Main cue rows: scene 20 places its actor three times, then the player's
// cue; scene 21 clears its skip hold, runs the lift, swaps its actors, fades
// the player in and has him answer.
constexpr i16 kPlace = 10, kPlayerCue = 200, kHold = 30, kLift = 700, kSwap = 40, kFadeIn = 40, kPose = 10,
              kAnswer = 90;
constexpr i32 kInside[3] = {-3000, -1, 7000}, kOutside[3] = {-1000, -1, 7000};
constexpr u16 kWalkPad = 0x1000, kTurnPad = 0x8000;

class WoodsAreaTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0A);
    kit_render_setup();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    game_block().skip_any_scene = 1;
    // The XA tables of group 2: file 0 is disc file 30.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30});
    kit_words(0x80090100, {0x80090200});
    // Sub-area 0's row list: area 0 is the arena.
    ps1_w32(0x80114B08, kAreaLists);
    kit_words(kAreaLists, {fn(St0a_step_woods_entry_flags)});
    kit_words(kArenaSpawnList, {1, kAreaSpawns});
    spawn_record(kAreaSpawns, 8, kArenaKind, 0x20, -4000, -1, 5000);
    // Lock row 1 alone, open in sub-area 0.
    kit_bytes(kLockRows, std::vector<u8>{1, 0}.data(), 2);
    kit_bytes(kLockRows + 8, std::vector<u8>{0}.data(), 1);
    // Kinds: class 0x20 idles and frees itself when released, the other
    // classes idle (the boss stands still); class 0xC0 kind 13 is the
    // watchers' subtype dispatch.
    kit_idle_class20_kinds(kScratchKindTable20, kKinds20);
    ps1_w32(kScratchKindTable40, kKinds40);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKinds40 + 4 * k, kKinds40 + 0x200);
    for (u32 s = 0; s < 8; ++s) ps1_w32(kKinds40 + 0x200 + 4 * s, kIdleRow);
    ps1_w32(kScratchKindTableE0, kKindsE0);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKindsE0 + 4 * k, kIdleRow);
    ps1_w32(kScratchKindTableC0, kKindsC0);
    ps1_w32(kKindsC0 + 4 * kWatcherKind, fn(Stg_dispatch_subtype));
    ps1_w32(kKindsC0 + 4 * kBusyKind, kIdleRow);
    kit_words(0x80116594, {fn(Stg_step_woods_boss_exit_cue), fn(Stg_step_woods_return_to_stage7)});
    // The scenes: step tables, camera scripts that only end, cue rows.
    kit_words(0x80114F50, {fn(St0a_step_scene_place_player_cd_0A), fn(St0a_step_skippable_scene_after_cd_0A),
                           fn(Stg_finish_woods_entry_scene)});
    kit_words(0x801154C0, {fn(St0a_step_scene_place_player_cd_09), fn(St0a_step_skippable_scene_after_cd_09),
                           fn(St0a_step_woods_scene_player_restore)});
    for (Ps1Address c : {kScene20Cameras[0], kScene20Cameras[1], kScene21Cameras[0], kScene21Cameras[1]})
      KitScenePlay::camera_script(c);
    KitScenePlay::cues(kScene20Cues[0], {{0, 0, -1, fn(St0a_idle_placement_cue_0)}});
    KitScenePlay::cues(kScene20Cues[1], {{0, 0, kPlace, fn(St0a_cue_place_actor_xz_heading_500)},
                                         {1, 0, kPlace, fn(St0a_cue_place_actor_xz_1A00_heading_500)},
                                         {2, 0, kPlace, fn(St0a_cue_place_actor_heading_900)},
                                         {3, 0, kPlayerCue, fn(Stg_step_woods_scene_player_cues)},
                                         {0xFF, 0, -1, fn(St0a_idle_placement_cue_7)}});
    KitScenePlay::cues(kScene21Cues[0], {{0, 0, -1, fn(St0a_idle_placement_cue_1)}});
    KitScenePlay::cues(kScene21Cues[1], {{0, 0, kHold, fn(St0a_clear_woods_scene_skip_hold)},
                                         {1, 0, kLift, fn(Stg_step_woods_fade_scene_cue)},
                                         {2, 0, kSwap, fn(St0a_cue_free_scene_actors_spawn_three)},
                                         {3, 0, kFadeIn, fn(St0a_cue_set_player_mode_80_and_fade)},
                                         {4, 0, kPose, fn(St0a_step_scene_player_mode_30_cue)},
                                         {5, 0, kAnswer, fn(St0a_cue_message_28_then_player_mode_81)},
                                         {0xFF, 0, -1, fn(St0a_idle_placement_cue_2)}});
    // Scene 20's records: slots 0 and 1 of class 0x40, slots 2-6 of 0x20.
    spawn_record(kScene20Spawns[0], 0, kScene20Kind, 0x40, -5376, -1, 6000);
    spawn_record(kScene20Spawns[1], 1, kScene20Kind + 1, 0x40, -5000, -1, 6500);
    for (u8 i = 0; i < 5; ++i)
      spawn_record(kScene20Walkers + kSpawnRecordSize * i, 2 + i, kScene20Kind + 2 + i, 0x20, -4800, -1, 6000);
    // Scene 21's: record 0 slot 0 of class 0x40, records 1-3 slots 1-3 of
    // 0x20, records 4-6 slots 4-6 of 0xE0 (the lift and two props).
    const u8 classes[7] = {0x40, 0x20, 0x20, 0x20, 0xE0, 0xE0, 0xE0};
    for (u8 n = 0; n < 7; ++n)
      spawn_record(kScene21Spawns + kSpawnRecordSize * n, n, kScene21Kind + n, classes[n], -5000, -300, 6000);
    player_at(kOutside[0], kOutside[1], kOutside[2], 0);
    ps1_w16(kPlayerRecordAddr + 0x124, kWalkPad);
    ps1_w16(kPlayerRecordAddr + 0x12A, kTurnPad);
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }
  template <class F>
  static u32 fn(F* f) {
    return game_fn_addr(f);
  }
  static void spawn_record(Ps1Address at, u8 slot, u8 kind, u8 cls, i32 x, i32 y, i32 z) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = slot;
    s.kind = kind;
    s.pool_class = cls;
    s.x = c_s16(x);
    s.y = c_s16(y);
    s.z = c_s16(z);
  }

  // The kit on this stage: its area runner, mix fades served, fades ending
  // after 3 frames, windows closing after 2, the drive reading, and the
  // player's own steps stood in for: he walks toward -z and turns while the
  // scene's scripted pad says so, and an action the scene starts ends after
  // a frame.
  static KitScenePlay play() {
    KitScenePlay k(0x0A, game_fn_addr(st0a::Stg_area_row_handler_run));
    k.scene(kSceneBoss, game_fn_addr(st0a::Stg_dispatch_f04));
    k.scene(kSceneAfter, game_fn_addr(st0a::Stg_dispatch_f04_b));
    k.serve_mix_fades = true;
    k.fade_frames = 3;
    k.each_frame = [] {
      auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
      const u16 pad = ps1_r16(kScriptedPadWord);
      if (pad == kWalkPad) step_player(p, 2, -64);
      if (pad == kTurnPad) p.angle[1] = c_s16(p.angle[1] + 128);
      if (scene_byte(kSceneCueStep) == 3 && p.mode == 3) p.state = 0;
    };
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    return k;
  }
  static void step_player(PlayerRecord& p, u32 axis, i32 by) {
    p.pos[axis] = c_s16(p.pos[axis] + by);
    p.pos_fx[axis] = c_sll(p.pos[axis], 16);
  }
  static void walk_to(const i32 (&at)[3]) { player_at(at[0], at[1], at[2], 0); }

  // A scene started on its own (the area row done).
  static KitScenePlay scene(u8 id) {
    ps1_w8(kAreaWorkAddr + 4, 255);
    KitScenePlay k = play();
    Scene_start_transition(id);
    return k;
  }
  static std::vector<i32> where(Ps1Address r) {
    const auto& o = ps1_rec<ObjectRecord>(r);
    return {o.pos[0], o.pos[1], o.pos[2], o.angle[1]};
  }
  static std::vector<i32> pose() {
    const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    return {p.saved_pos[0], p.saved_pos[1], p.saved_pos[2], p.saved_angle[0], p.saved_angle[1], p.saved_angle[2],
            p.saved_pos_fx[0] >> 16, p.saved_pos_fx[1] >> 16, p.saved_pos_fx[2] >> 16};
  }
  static u8 control() { return ps1_r8(kPlayerRecordAddr + 0xBD); }
  static u8 scene_action() { return ps1_r8(kPlayerRecordAddr + 0x448); }
  static u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }
  static u8 scene_byte(u32 off) { return ps1_r8(kSceneWorkAddr + off); }
  static bool scene_active(u8 id) { return scene_byte(0) != 0 && scene_byte(1) == id; }
  static Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static bool live(Ps1Address r) { return r != 0 && (ps1_r8(r) & 1) != 0; }
  // The watchers alive, by subtype.
  static std::vector<u8> watchers() {
    std::vector<u8> out;
    for (u32 i = 0; i < kPoolC0.slots; ++i) {
      const Ps1Address r = kPoolC0.first + kPoolC0.size * i;
      if ((ps1_r32(kPoolC0.occupancy) & (0x80000000u >> i)) && ps1_r8(r + 2) == kWatcherKind)
        out.push_back(ps1_r8(r + 3));
    }
    return out;
  }
  // The live records of a pool with kind `kind`.
  static u32 live_of(const ObjectPool& pool, u8 kind) {
    u32 n = 0;
    for (u32 i = 0; i < pool.slots; ++i) {
      const Ps1Address r = pool.first + pool.size * i;
      if ((ps1_r32(pool.occupancy) & (0x80000000u >> i)) && ps1_r8(r + 2) == kind) ++n;
    }
    return n;
  }
  // Every class-0xC0 record taken: what a busy stage leaves.
  static std::vector<Ps1Address> fill_c0() {
    std::vector<Ps1Address> taken;
    while (const Ps1Address r = Pool_take_classC0_object()) {
      ps1_w8(r, 1);
      ps1_w8(r + 2, kBusyKind);
      taken.push_back(r);
    }
    return taken;
  }
  std::unique_ptr<KitRows> rows_;
};

// Set-up: the sub-area's eight state bytes drive the lock row's flag pair,
// the area word is cleared and the scene spawn tracking forgotten.
TEST_F(WoodsAreaTest, SetUpAppliesTheSubAreasLockStatesAndClearsTheAreaWord) {
  kit_bytes(kLockRows, std::vector<u8>{1, 2, 0}.data(), 3);
  struct Case {
    u8 sub_area;
    bool f2017, f1985, f2018, f1986;
  };
  kit_bytes(kLockRows + 8, std::vector<u8>{0x03, 0x01}.data(), 2);       // sub-area 0
  kit_bytes(kLockRows + 16, std::vector<u8>{0x00, 0xFF}.data(), 2);      // sub-area 1
  for (const Case& c : {Case{0, true, true, true, false}, Case{1, false, false, true, false}}) {
    ps1_w8(kGameSubArea, c.sub_area);
    ps1_w32(kAreaWorkAddr + 4, 0xFFFFFFFF);
    ps1_w32(kSceneSpawnMaskAddr, 0x80000000);
    St0a_setup_area_locks();
    EXPECT_EQ(ps1_r32(kAreaWorkAddr + 4), 0u);
    EXPECT_EQ(ps1_r32(kSceneSpawnMaskAddr), 0u);
    EXPECT_EQ((std::vector<bool>{flag(2017), flag(1985), flag(2018), flag(1986)}),
              (std::vector<bool>{c.f2017, c.f1985, c.f2018, c.f1986}))
        << "sub-area " << int(c.sub_area);
  }
}

TEST_F(WoodsAreaTest, SpawnOnceRowsSpawnTheirOwnListOnce) {
  struct Row {
    i32 (*row)(Ps1Address);
    Ps1Address list;
  };
  const Row rows[] = {{St0a_spawn_list_set_FF_4AF4_0, 0x80114EC8}, {St0a_spawn_list_set_FF_4AF8_0, 0x80114ED0},
                      {St0a_spawn_list_set_FF_4AFC_0, 0x80114ED8}, {St0a_spawn_list_set_FF_4B00_0, 0x80114EE0}};
  for (const Row& r : rows) {
    for (const Row& o : rows) kit_words(o.list, {0, 0});
    kit_words(r.list, {1, kAreaSpawns});
    Pool_reset_actor_pools(1);
    ps1_w8(kAreaWorkAddr + 4, 0);
    r.row(kAreaWorkAddr);
    r.row(kAreaWorkAddr);
    Pool_flush_pending_frees();
    EXPECT_EQ(live_of(kPool20, kArenaKind), 1u) << std::hex << r.list;
    EXPECT_EQ(area_step(), 0xFF);
  }
}

// The whole flow: the arena list and the watcher on entry; walking in (x
// below -2,304, not at it) holds the player and sets flag 38; scene 20 with
// lock row 1 closed, the boss and message 10; the boss's flag 1540 brings
// the fade with ten sounds 161 and flag 16; scene 21 with the lock open and
// the return watcher; walking back out (from x -1,999) holds him for
// message 11 and fade 10 and asks for stage 7, area 5.
TEST_F(WoodsAreaTest, AreaFlowFromEntryThroughBothScenesToStage7) {
  St0a_setup_area_locks();
  KitScenePlay kit = play();
  kit.play(2);
  EXPECT_EQ(area_step(), 1);
  EXPECT_EQ(live_of(kPool20, kArenaKind), 1u);
  EXPECT_EQ(watchers(), (std::vector<u8>{0}));

  player_at(-2304, -1, 7000, 0);
  kit.play(5);
  EXPECT_FALSE(flag(kFlagArenaEntered)) << "x -2,304 is still outside";
  walk_to(kInside);
  kit.play(1);
  EXPECT_TRUE(flag(kFlagArenaEntered));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 1) << "no hits";
  EXPECT_NE(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0);
  kit.play(1);
  EXPECT_TRUE(scene_active(kSceneBoss));
  EXPECT_TRUE(flag(2017) && flag(1985)) << "lock row 1 closed";

  ASSERT_LE(kit.play_until([] { return !scene_active(kSceneBoss); }, 600), 600u);
  EXPECT_TRUE(flag(896 + kSceneBoss));
  EXPECT_EQ(live_of(kPool40, kBossKind), 1u);
  EXPECT_EQ(ps1_load<i16>(kDiscAudioLevel), 115);
  EXPECT_EQ(kit.messages, (std::vector<i32>{10}));
  EXPECT_EQ(area_step(), 2);
  // Walking out during the fight does nothing.
  walk_to(kOutside);
  kit.play(10);
  EXPECT_EQ(stage_change_request().mode, kRequestNone);
  EXPECT_EQ(watchers(), (std::vector<u8>{0}));

  kit.sounds.clear();
  kit.set_flag(kit.frame_number() + 1, kFlagBossBeaten);
  ASSERT_LE(kit.play_until([] { return flag(kFlagBossSceneOver); }, 200), 200u);
  EXPECT_EQ(kit.sounds, std::vector<i32>(10, 161));
  EXPECT_EQ(kit.fades.back(), "fade 14");
  EXPECT_EQ(watchers(), (std::vector<u8>{}));
  kit.play(1);
  EXPECT_TRUE(scene_active(kSceneAfter));
  EXPECT_FALSE(flag(2017) || flag(1985)) << "lock row 1 open";

  ASSERT_LE(kit.play_until([] { return !scene_active(kSceneAfter); }, 2000), 2000u);
  EXPECT_TRUE(flag(896 + kSceneAfter));
  kit.play(1);
  EXPECT_EQ(watchers(), (std::vector<u8>{1})) << "once the scene has ended";
  EXPECT_EQ(area_step(), 255);
  walk_to(kInside);
  kit.play(5);
  EXPECT_EQ(stage_change_request().mode, kRequestNone);
  player_at(-1999, -1, 7000, 0);
  const u32 start = kit.frame_number();
  ASSERT_LE(kit.play_until([] { return stage_change_request().mode != kRequestNone; }, 100), 100u);
  EXPECT_EQ(kit.messages.back(), 11);
  EXPECT_EQ(kit.fades.back(), "fade 10");
  const auto& r = stage_change_request();
  EXPECT_EQ((std::vector<i32>{r.mode, r.target_stage, r.target_area, r.fade_in, r.fade_out, r.place_flag, r.x, r.z}),
            (std::vector<i32>{2, 7, 5, 0xFF, 0xFF, 0, 0, 0}));
  EXPECT_EQ(watchers(), (std::vector<u8>{}));
  EXPECT_GT(kit.frame_number(), start);
}

// A full class-0xC0 pool on entry starts no watcher: walking in sets no flag
// 38 on that visit; the next entry tries again. With flag 38 set an entry
// spawns nothing at all.
TEST_F(WoodsAreaTest, EntryWithAFullPoolStartsNoWatcherAndReentryAfterTheFightSpawnsNothing) {
  const std::vector<Ps1Address> busy = fill_c0();
  St0a_setup_area_locks();
  KitScenePlay kit = play();
  kit.play(2);
  walk_to(kInside);
  kit.play(10);
  EXPECT_FALSE(flag(kFlagArenaEntered));
  EXPECT_EQ(area_step(), 1);

  for (Ps1Address b : busy) func_800319F4(b);
  Pool_reset_actor_pools(1);
  walk_to(kOutside);
  St0a_setup_area_locks();
  kit.play(2);
  EXPECT_EQ(watchers(), (std::vector<u8>{0}));
  walk_to(kInside);
  kit.play(2);
  EXPECT_TRUE(flag(kFlagArenaEntered));

  Pool_reset_actor_pools(1);
  Scene_clear_spawned_actor_tracking();
  ps1_w8(kSceneWorkAddr, 0);
  St0a_setup_area_locks();
  kit.play(3);
  EXPECT_EQ(area_step(), 255);
  EXPECT_EQ(live_of(kPool20, kArenaKind), 0u);
  EXPECT_EQ(watchers(), (std::vector<u8>{}));
  EXPECT_FALSE(scene_active(kSceneBoss));
}

// The return watcher waits for a free record instead of being lost.
TEST_F(WoodsAreaTest, ReturnWatcherWaitsForAFreeRecord) {
  func_8001DA8C(kFlagArenaEntered);
  ps1_w8(kAreaWorkAddr + 4, 2);
  const std::vector<Ps1Address> busy = fill_c0();
  func_8001DA8C(kFlagBossSceneOver);
  St0a_step_woods_entry_flags(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 3);
  for (int i = 0; i < 3; ++i) St0a_step_woods_entry_flags(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 3);
  func_800319F4(busy[5]);
  Pool_flush_pending_frees();
  St0a_step_woods_entry_flags(kAreaWorkAddr);
  EXPECT_EQ(area_step(), 255);
  EXPECT_EQ(watchers(), (std::vector<u8>{1}));
}

// A dead player makes either watcher end without acting.
TEST_F(WoodsAreaTest, WatchersEndWithoutActingWhenThePlayerIsDead) {
  struct Case {
    u8 subtype;
    const i32 (&at)[3];
  };
  for (const Case& c : {Case{0, kInside}, Case{1, kOutside}}) {
    Pool_reset_actor_pools(1);
    walk_to(c.at);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = -1;
    ps1_w8(kPlayerRecordAddr + 0xBD, 0);
    const Ps1Address w = Pool_take_classC0_object();
    ps1_w8(w, 1);
    ps1_w8(w + 2, kWatcherKind);
    ps1_w8(w + 3, c.subtype);
    for (int f = 0; f < 3; ++f) {
      Actor_step_pool_C0();
      Pool_flush_pending_frees();
    }
    EXPECT_EQ(watchers(), (std::vector<u8>{})) << int(c.subtype);
    EXPECT_FALSE(flag(kFlagArenaEntered));
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD), 0);
    EXPECT_EQ(stage_change_request().mode, kRequestNone);
  }
}

// Scene 20 played through: the player placed and walked in, the actor of
// slot 1 placed by three cues, the player's cue walking and turning him on
// the scripted pad and freeing slots 1-3, slot 0 moved on twice, and the
// finish with the boss, message 10, sound 12 and the disc-audio level 115.
TEST_F(WoodsAreaTest, Scene20PlacesWalksAndTurnsThePlayerThenStartsTheFight) {
  KitScenePlay kit = scene(kSceneBoss);
  kit.field("pad", [] { return ps1_r16(kScriptedPadWord); });
  kit.field("slot0mode", [] { return slot(0) ? ps1_r8(slot(0) + kRecMode) : -1; });
  ASSERT_LE(kit.play_until([] { return scene_byte(kScenePhase) == 1; }, 50), 50u);
  EXPECT_EQ(pose(), (std::vector<i32>{-3328, -1537, 9728, 0, 0, 0, -3328, -1537, 9728}));
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + kRecMode), 0x0203) << "mode 3, action 1 and one on";
  for (u32 n = 0; n < 7; ++n) EXPECT_TRUE(live(slot(n))) << n;
  EXPECT_EQ(scene_byte(kSceneFlags), kNoSkipYet);
  EXPECT_NE(control() & 0x20, 0) << "scripted pad";
  EXPECT_EQ(kit.discs.size(), 1u);
  EXPECT_EQ(kit.discs[0].rfind("disc 4.", 0), 0u);

  const Ps1Address actor = slot(1);
  struct Place {
    u8 cue;
    std::vector<i32> at;
    std::vector<u32> fx;
  };
  for (const Place& c : {Place{1, {-5048, -1, 6584, 1280}, {0xEC480000, 0xFFFF0000, 0x19B80000}},
                         Place{2, {-5120, -1, 6656, 1280}, {0xEC000000, 0xFFFF0000, 0x1A000000}},
                         Place{3, {-5120, -740, 6656, 2304}, {0xEC000000, 0xFD1C0000, 0x1A000000}}}) {
    // The cue has moved on: its handler has seen its frames.
    ASSERT_LE(kit.play_until([&] { return scene_byte(kSceneCue) == c.cue; }, 40), 40u);
    {
      EXPECT_EQ(where(actor), c.at) << int(c.cue);
      const auto& o = ps1_rec<ObjectRecord>(actor);
      EXPECT_EQ((std::vector<u32>{u32(o.pos_fx[0]), u32(o.pos_fx[1]), u32(o.pos_fx[2])}), c.fx);
    }
  }
  // The player's cue: its first frame frees slots 1-3.
  kit.play(1);
  EXPECT_EQ(where(actor), (std::vector<i32>{-5120, -740, 6656, 2304}));
  EXPECT_FALSE(live(slot(1)) || live(slot(2)) || live(slot(3)));
  EXPECT_TRUE(live(slot(4)) && live(slot(0)));
  EXPECT_EQ(scene_byte(kSceneCount), 1);
  ASSERT_LE(kit.play_until([] { return scene_byte(kSceneCueStep) == 4; }, kPlayerCue), u32(kPlayerCue));
  EXPECT_EQ(pose(), (std::vector<i32>{-3328, -1, 6656, 0, 1024, 0, -3328, -1, 6656}));
  EXPECT_EQ(control() & 0x60, 0x40);
  EXPECT_EQ(kit.history("pad"), (std::vector<i64>{0, kWalkPad, 0, kTurnPad, 0}));

  ASSERT_LE(kit.play_until([] { return scene_byte(0) == 0; }, 400), 400u);
  EXPECT_EQ(kit.history("slot0mode"), (std::vector<i64>{0, 1, 2})) << "cue frames 0 and 50";
  EXPECT_EQ(live_of(kPool40, kBossKind), 1u);
  EXPECT_EQ(live_of(kPool40, kScene20Kind), 0u) << "slot 0 freed";
  EXPECT_EQ(kit.messages, (std::vector<i32>{10}));
  EXPECT_EQ(kit.sounds, (std::vector<i32>{12}));
  EXPECT_EQ(ps1_load<i16>(kDiscAudioLevel), 115);
  EXPECT_EQ(kit.discs.size(), 2u) << "the stream stopped";
}

// Skipped before the player's cue the finish frees slots 1-3; skipped after
// it the finish frees nothing more (a record that took a freed slot's place
// stays).
TEST_F(WoodsAreaTest, Scene20SkippedFreesItsActorsOnce) {
  for (const bool after_cue : {false, true}) {
    SCOPED_TRACE(after_cue ? "after the player's cue" : "before it");
    Pool_reset_actor_pools(1);
    KitScenePlay kit = scene(kSceneBoss);
    ASSERT_LE(kit.play_until([&] { return scene_byte(kSceneCue) == (after_cue ? 3 : 1); }, 80), 80u);
    Ps1Address newcomer = 0;
    if (after_cue) {
      kit.play(1);
      newcomer = Pool_take_class20_actor();
      ps1_w8(newcomer, 3);
      ps1_w8(newcomer + 2, kArenaKind);
      EXPECT_EQ(newcomer, slot(2)) << "the freed record's place";
    }
    kit.press_start(kit.frame_number() + 1);
    ASSERT_LE(kit.play_until([] { return scene_byte(0) == 0; }, 20), 20u);
    EXPECT_NE(scene_byte(kSceneFlags) & kSkipped, 0);
    if (after_cue) {
      EXPECT_TRUE(live(newcomer));
      EXPECT_EQ(live_of(kPool20, kArenaKind), 1u);
    } else {
      // (The boss takes slot 1's place in the pool.)
      EXPECT_EQ(live_of(kPool40, kScene20Kind + 1) + live_of(kPool20, kScene20Kind + 2) +
                    live_of(kPool20, kScene20Kind + 3),
                0u);
    }
    EXPECT_EQ(live_of(kPool40, kBossKind), 1u);
    EXPECT_TRUE(live(slot(4))) << "the other walkers stay";
    Pool_flush_pending_frees();
  }
}

// Scene 21 cannot be skipped until its first cue has seen the fade (type 7,
// started with the stream) end.
TEST_F(WoodsAreaTest, Scene21SkipWaitsForItsFirstCueToSeeTheFadeEnd) {
  KitScenePlay kit = scene(kSceneAfter);
  kit.fade_frames = 0;
  ASSERT_LE(kit.play_until([] { return scene_byte(kScenePhase) == 1; }, 60), 60u);
  EXPECT_EQ(kit.fades, (std::vector<std::string>{"fade 7"}));
  for (u32 f = 1; f <= 10; f += 3) kit.press_start(kit.frame_number() + f);
  kit.play(12);
  EXPECT_EQ(scene_byte(kScenePhase), 1);
  EXPECT_EQ(scene_byte(kSceneFlags), kNoSkipYet);
  fade_kit::clear();
  kit.play(1);
  EXPECT_EQ(scene_byte(kSceneFlags), 0);
  kit.press_start(kit.frame_number() + 1);
  kit.play(1);
  EXPECT_EQ(scene_byte(kScenePhase), 2);
  EXPECT_EQ(scene_byte(kSceneFlags), kSkipped);
  ASSERT_LE(kit.play_until([] { return scene_byte(0) == 0; }, 10), 10u);
  EXPECT_EQ(kit.discs.back().rfind("disc 2.", 0), 0u) << "the stream stopped";
}

// Scene 21 played through: the player placed unseen, record 0 and the
// stream on the 46th frame, the lift climbing 8 a frame and then slowing with
// its riders 84 above it, up until frame 520, down with its riders 52 above
// it; the actors swapped, the props sinking, the player shown and answering.
TEST_F(WoodsAreaTest, Scene21RaisesAndLowersTheLiftAndHandsThePlayerBack) {
  KitScenePlay kit = scene(kSceneAfter);
  kit.field("lift", [] { return ps1_load<i16>(kWoodsLiftHeight); });
  kit.field("rider", [] { return live(slot(1)) ? ps1_load<i16>(slot(1) + 0x16) : 0; });
  kit.field("prop", [] { return live(slot(4)) ? ps1_load<i16>(slot(4) + 0x3A) : 0; });
  kit.field("action", [] { return scene_action(); });
  u32 clip_end_at = 0;
  kit.each_frame = [&] {
    if (scene_action() == 0x81 && clip_end_at == 0) clip_end_at = kit.frame_number() + 5;
    if (clip_end_at == 0) return;
    // A frame whose control byte only moves on to the next frame is not the
    // clip's end; the end reads 0xFF.
    if (kit.frame_number() == clip_end_at - 3) ps1_w8(kPlayerRecordAddr + 0xA7, 0x01);
    if (kit.frame_number() == clip_end_at) {
      EXPECT_EQ(scene_action(), 0x81) << "still playing";
      ps1_w8(kPlayerRecordAddr + 0xA7, 0xFF);
    }
  };
  kit.play(1);
  EXPECT_EQ(ps1_load<i16>(kDiscAudioLevel), 127);
  EXPECT_EQ(pose()[0], -4736);
  EXPECT_EQ(pose()[2], 7808);
  EXPECT_EQ(pose()[4], 1024);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 0) << "unseen";
  EXPECT_EQ(scene_action(), 0x30);
  const u32 held = kit.frame_number();
  ASSERT_LE(kit.play_until([] { return scene_byte(kScenePhase) == 1; }, 60), 60u);
  EXPECT_EQ(kit.frame_number() - held, 46u);
  EXPECT_TRUE(live(slot(0)));
  EXPECT_EQ(kit.fades, (std::vector<std::string>{"fade 7"}));

  ASSERT_LE(kit.play_until([] { return scene_byte(kSceneCue) == 2; }, 900), 900u);
  const std::vector<i64> lift = kit.history("lift");
  ASSERT_GE(lift.size(), 4u);
  EXPECT_EQ((std::vector<i64>{lift[0], lift[1], lift[2]}), (std::vector<i64>{-601, -593, -585}));
  i64 top = -601;
  for (i64 h : lift) top = std::max(top, h);
  EXPECT_EQ(top, -1);
  EXPECT_LT(lift.back(), -600);
  // The riders follow the lift: 84 above it going up, 52 going down.
  const std::vector<i64> rider = kit.history("rider");
  EXPECT_NE(std::find(rider.begin(), rider.end(), -593 - 84), rider.end());
  EXPECT_NE(std::find(rider.begin(), rider.end(), -1 - 84), rider.end());
  EXPECT_NE(std::find(rider.begin(), rider.end(), -1 - 2 - 52), rider.end());
  const std::vector<i64> prop = kit.history("prop");
  EXPECT_NE(std::find(prop.begin(), prop.end(), -593), prop.end());
  EXPECT_NE(std::find(prop.begin(), prop.end(), -1), prop.end());
  // The swap: slots 0-2 and 4 gone, records 3, 5 and 6 come, 5 and 6 sink.
  kit.play(1);
  EXPECT_FALSE(live(slot(0)) || live(slot(1)) || live(slot(2)) || live(slot(4)));
  EXPECT_TRUE(live(slot(3)) && live(slot(5)) && live(slot(6)));
  const i16 sunk = ps1_load<i16>(slot(5) + 0x3A);
  kit.play(4);
  EXPECT_EQ(ps1_load<i16>(slot(5) + 0x3A), sunk - 20);
  ASSERT_LE(kit.play_until([] { return scene_byte(kSceneCue) == 3; }, 60), 60u);
  kit.play(1);
  EXPECT_FALSE(live(slot(5)) || live(slot(6)));
  EXPECT_NE(ps1_r8(kPlayerRecordAddr) & 2, 0) << "shown";
  EXPECT_EQ((std::vector<i32>{ps1_r8(kPlayerRecordAddr + 0x168), ps1_r8(kPlayerRecordAddr + 0x169)}),
            (std::vector<i32>{0, 6}));

  ASSERT_LE(kit.play_until([] { return scene_byte(0) == 0; }, 300), 300u);
  EXPECT_EQ(kit.messages, (std::vector<i32>{40}));
  EXPECT_FALSE(live(slot(3)));
  const std::vector<i64> actions = kit.history("action");
  EXPECT_EQ(std::vector<i64>(actions.end() - 4, actions.end()), (std::vector<i64>{0x80, 0x30, 0x81, 0}));
}

// The lift's step by height: climbing by its step below -360, then by 6, 4
// and 2 to -1; going down by 6, 4 and 2 until below -600.
TEST_F(WoodsAreaTest, LiftHeightStepsByBand) {
  struct Case {
    i32 dir, h, s, want_h, want_s, done;
  };
  const Case cases[] = {
      {kLiftRaise, -601, 8, -593, 8, 0},  {kLiftRaise, -361, 8, -353, 8, 0}, {kLiftRaise, -400, 0, -1, 0, 1},
      {kLiftRaise, -360, 8, -354, 6, 0},  {kLiftRaise, -181, 6, -175, 6, 0}, {kLiftRaise, -180, 6, -176, 4, 0},
      {kLiftRaise, -61, 4, -57, 4, 0},    {kLiftRaise, -60, 4, -58, 2, 0},   {kLiftRaise, -2, 2, 0, 2, 0},
      {kLiftRaise, -1, 2, -1, 0, 1},      {kLiftRaise, 0, 2, -1, 0, 1},      {kLiftLower, -601, 6, -601, 6, 1},
      {kLiftLower, -600, 0, -606, 6, 0},  {kLiftLower, -182, 4, -188, 6, 0}, {kLiftLower, -181, 6, -185, 4, 0},
      {kLiftLower, -62, 2, -66, 4, 0},    {kLiftLower, -61, 4, -63, 2, 0},   {kLiftLower, -1, 0, -3, 2, 0},
      {kLiftLower, 5, 4, 1, 4, 0},
  };
  for (const Case& c : cases) {
    ps1_store<i16>(kWoodsLiftHeight, c_s16(c.h));
    ps1_store<i16>(kWoodsLiftStep, c_s16(c.s));
    const i32 done = Stg_step_woods_scene_height(c.dir);
    EXPECT_EQ((std::vector<i32>{ps1_load<i16>(kWoodsLiftHeight), ps1_load<i16>(kWoodsLiftStep), done}),
              (std::vector<i32>{c.want_h, c.want_s, c.done}))
        << (c.dir == kLiftRaise ? "raise " : "lower ") << c.h << " by " << c.s;
  }
}

}  // namespace

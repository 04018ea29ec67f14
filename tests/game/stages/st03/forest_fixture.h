// The forest stage the forest tests play on: stage 0x03's overlay over the
// stage kit's area map, its area handler tables naming this build's rows, its
// scene table entries (scene 8 and its five forms, 28 and 31 with their
// phases, 96 and 97), spawn lists that each put one class-0x20 record of
// kind 0x40 + n into a slot of their own, the landing emitter rows, the
// trigger rectangles and the scene-playback kit.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st03/forest.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class ForestTest : public ObjectTest {
 protected:
  static constexpr Ps1Address kSpawnRows = 0x80118000;   // 0x40 bytes a list
  static constexpr Ps1Address kCueRows = 0x8011E000;     // 0x100 bytes a script
  static constexpr Ps1Address kCameraRows = 0x8011F000;
  static constexpr Ps1Address kHandlerRows = 0x80119800;  // area lists by sub-area
  static constexpr u32 kListKindBase = 0x40;

  void SetUp() override {
    ObjectTest::SetUp();
    enter(0, 0);
    // Every class-0x20 kind idles and frees itself when released, unless a
    // test names its routine.
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    for (u32 n = 0; n < 40; ++n) list(n, {n % 32});
    models();
    game_block().state = kStatePlay;
    // Scene 8's forms, the phase scenes' phases, the single scenes.
    KitScenePlay::scene(8, game_fn_addr(st03::Stg_dispatch_f04));
    kit_words(0x80115370, {game_fn_addr(st03::Stg_step_forest_arrival_scene),
                           game_fn_addr(st03::Stg_step_police_car_scene),
                           game_fn_addr(st03::Stg_step_city_gate_unlock_scene),
                           game_fn_addr(st03::Stg_step_citizens_card_scene),
                           game_fn_addr(st03::Stg_step_officer_scene)});
    KitScenePlay::scene(28, game_fn_addr(st03::Stg_dispatch_f04_b));
    kit_words(0x801166A8, {game_fn_addr(st03::Stg_setup_forest_turn_scene),
                           game_fn_addr(st03::Stg_step_forest_turn_scene),
                           game_fn_addr(st03::Stg_finish_forest_turn_scene)});
    KitScenePlay::scene(31, game_fn_addr(st03::Stg_dispatch_f04_c));
    kit_words(0x801166B4, {game_fn_addr(st03::Stg_setup_forest_north_scene),
                           game_fn_addr(st03::Stg_step_forest_north_scene),
                           game_fn_addr(st03::Stg_finish_forest_north_scene)});
    KitScenePlay::scene(96, game_fn_addr(st03::St03_step_skippable_scene_end_flag_45));
    KitScenePlay::scene(97, game_fn_addr(st03::St03_step_skippable_scene_skip_flag_52A));
    // Landing emitter rows: variant v, row i at x = 100 v + 10 i.
    for (u32 v = 0; v < 2; ++v)
      for (u32 i = 0; i < 4; ++i) {
        const Ps1Address r = st03::kLandingEmitterRows[v] + 16 * i;
        ps1_rec<st03::LandingEmitterRow>(r) = {{c_s16(100 * v + 10 * i), -20, 300}, 0, 8, 2, 0, 0};
      }
    // Trigger rectangles: landing cells (1..2, 1..2) of 512, forest cells (4..5, 4..5) of 256.
    kit_bytes(st03::kLandingTrigger, "\x01\x01\x02\x02", 4);
    kit_bytes(st03::kForestTrigger, "\x04\x04\x02\x02", 4);
  }

  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  // The stage's area `a`, sub-area `s` entered: its bytes and map.
  static void enter(u32 a, i32 s) {
    kit_stage(3, a, s);
    kit_area_map(a);
  }

  // Spawn list n: one class-0x20 record of kind 0x40 + n per slot given.
  static void list(u32 n, std::initializer_list<u32> slots) {
    const Ps1Address rows = kSpawnRows + 0x40 * n;
    ps1_rec<SpawnListPair>(0x80116578 + 8 * n) = {static_cast<u32>(slots.size()), rows};
    u32 i = 0;
    for (const u32 s : slots) {
      auto& r = ps1_rec<SceneSpawnRecord>(rows + 20 * i++);
      r = {};
      r.slot = c_u8(static_cast<i32>(s));
      r.kind = c_u8(static_cast<i32>(kListKindBase + n));
      r.pool_class = 0x20;
      r.x = c_s16(100 + 10 * static_cast<i32>(s));
      r.y = -1;
      r.z = 100;
    }
  }

  // 24 clips of 4 frames each (keyframe = frame, the last frame marks the
  // clip's end) as the model of kind 0 of classes 0x20, 0x60 and 0xE0.
  static KitAnimData models() {
    std::vector<KitClip> clips(24);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}, {0x60, 0, 0, d}, {0xE0, 0, 0, d}});
    return d;
  }
  // A record of any kind bound to those clips as the model lookup binds them.
  static void bind_anim(Ps1Address r) {
    const KitAnimData d = models();
    ps1_w32(r + 0x88, d.model);
    ps1_w32(r + 0x90, d.clips);
    ps1_w32(r + 0x9C, ps1_r32(d.anim));
    ps1_w32(r + 0xA0, d.anim + 4);
    for (u32 i = 0; i < 24; ++i) ps1_w32(r + 0xF8 + 4 * i, ps1_r32(d.model + 16 + 4 * i));
  }
  // A class-0x20 (or 0x60) record of kind 0 taken and bound to those clips, at a point.
  static Ps1Address actor(i32 x = 600, i32 z = 600, bool cls60 = false) {
    const Ps1Address r = cls60 ? func_80031518() : Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 3);
    if (!cls60) func_8002F9C4(r, 0);
    const i32 at[3] = {x, -1, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
    return r;
  }

  // The live class-0x20 records' list numbers (kind - 0x40) in pool order.
  static std::vector<u32> lists_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) >= kListKindBase) out.push_back(ps1_r8(r + 2) - kListKindBase);
    }
    return out;
  }
  // The record of slot n of the stage's slot table.
  static Ps1Address slot(u32 n) { return st03::slot_record(n); }

  static void set_flags(const std::vector<u32>& flags) {
    for (const u32 n : flags) func_8001DA8C(n);
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static u8 area_step() { return st03::area_step(); }

  // A scene's cue script at script slot k: rows as given; returns its address.
  static Ps1Address cue_script(Ps1Address at, const std::vector<KitCue>& rows) { return KitScenePlay::cues(at, rows); }
  // The handler the stage's cue rows name while a scene runs: steps both scripts.
  static u32 step_scripts() { return game_fn_addr(st03::Stg_step_camera_and_scene_scripts); }
  static u32 idle_cue() { return game_fn_addr(Scene_idle_handler); }
};

// Stage 0x19's byte-script actors as the field plays them: the overlay loaded
// over the stage kit's area map (open ground at y -1 over x, z 0-2047, a wall
// cell at x 1536-2047, z 0-511), the actors' mode and state tables naming this
// build's rows, subtype 0's row (home box 1000 x 1000, near box 300 x 300,
// random tables of four scripts each), class-0x20 kind 0x30 running the
// actor's kind routine, and 24 clips of four frames as its model.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "game/stages/st19/st19.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class ScriptActorTest : public ObjectTest {
 protected:
  static constexpr u32 kKind = 0x30;
  // Test scripts: the random tables' scripts at kRandomScripts + 0x10 k.
  static constexpr Ps1Address kRandomScripts = 0x80119000;
  static constexpr Ps1Address kScripts = 0x80119400;

  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x19, 0);
    kit_area_map(0);
    models();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kHoldRow, +[](Ps1Address) -> i32 { return 0; }, "hold_state");
    rows_->install();
    kit_words(st19::kProximityModes,
              {game_fn_addr(st19::St19_init_proximity_actor), game_fn_addr(st19::St19_read_actor_script_commands),
               game_fn_addr(st19::St19_update_proximity_actor), game_fn_addr(st19::St19_release_proximity_actor)});
    states(true);
    auto& row = ps1_rec<st19::ProximityActorRow>(st19::kProximityActorRows);
    for (u32 i = 0; i < 4; ++i) {
      row.idle[i] = kRandomScripts + 0x10 * i;
      row.near[i] = kRandomScripts + 0x40 + 0x10 * i;
      row.hit[i] = kRandomScripts + 0x80 + 0x10 * i;
    }
    row.home_x = row.home_z = 1000;
    row.near_x = row.near_z = 300;
    // Every fixed and random script stands for two seconds unless a test writes its own.
    for (Ps1Address s : {st19::kScriptStartAddr, st19::kScriptPlayerNearAddr, st19::kScriptBackHomeAddr,
                         st19::kScriptHitAddr})
      script(s, {0x01, 0, 4, 0x40});
    for (u32 i = 0; i < 12; ++i) script(kRandomScripts + 0x10 * i, {0x01, 0, 4, 0x40});
    stage_kind(kScratchKindTable20, kKind, game_fn_addr(st19::St19_dispatch_proximity_actor));
    player_at(1800, -1, 1800);
  }

  // The state table: the real state routines (state 0 and 0x0A-0x0F stand
  // like state 1), or a routine that does nothing in every state.
  static void states(bool real) {
    const u32 stand = game_fn_addr(st19::St19_count_down_f35E_then_step_1);
    const std::vector<u32> real_rows{stand,
                                     stand,
                                     game_fn_addr(st19::St19_step_sound_script_after_first_tick),
                                     game_fn_addr(st19::St19_steer_actor_toward_waypoint),
                                     game_fn_addr(st19::St19_step_actor_ground_countdown),
                                     game_fn_addr(st19::St19_step_actor_retreat_jump),
                                     game_fn_addr(st19::St19_step_timed_actor_leap),
                                     game_fn_addr(st19::St19_turn_to_player_then_state_1),
                                     game_fn_addr(st19::St19_chase_offset_player_position)};
    for (u32 s = 0; s < 0x80; ++s)
      ps1_w32(st19::kProximityStates + 4 * s, !real ? kHoldRow : s < real_rows.size() ? real_rows[s] : stand);
  }
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }

  static void script(Ps1Address at, std::initializer_list<u8> bytes) {
    for (const u8 b : bytes) ps1_w8(at++, b);
  }

  // 24 clips of four frames (the last marks the clip's end) as kind 0's model.
  static void models() {
    std::vector<KitClip> clips(24);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, kKind, 0, d}});
  }

  // A script actor of subtype 0 spawned at (x, y, z), not yet started.
  static Ps1Address actor(i32 x, i32 z, i32 y = -1) {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kKind);
    place(r, x, y, z);
    return r;
  }
  static void place(Ps1Address r, i32 x, i32 y, i32 z) {
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
  }
  // A started actor reading the group at `at` on its next frame.
  static Ps1Address started(i32 x, i32 z, Ps1Address at) {
    const Ps1Address r = actor(x, z);
    frame();
    ps1_w32(r + st19::kActCursor, at);
    ps1_w8(r + 8, 1);
    return r;
  }
  // One frame of the stage pools, the hit sphere queue emptied first.
  static void frame() {
    ps1_w32(kNearObjectCountAddr, 0);
    kit_stage_frame();
  }

  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 0x0A); }
  static i32 timer(Ps1Address r) { return h(r + st19::kActTimer); }
  static u32 cursor(Ps1Address r) { return ps1_r32(r + st19::kActCursor); }
  static u32 table(Ps1Address r) { return ps1_r32(r + st19::kActRandomTable); }
  static void player_action(u8 a) { ps1_w8(kPlayerRecordAddr + 9, a); }

  static constexpr u32 kHoldRow = 0x80008100;
  std::unique_ptr<KitRows> rows_;
};

// Stage 0x19's streamed scenes as the play state runs them: the boss fixture
// (its body and turret kinds) with the scene-playback kit, the XA tables of
// stream group 2, the opening scene (65) in the scene table naming the
// stage's phase trampoline and its three phases, camera scripts that only
// end, and the scene's spawn records: class-0x20 records of kind 0x50 + slot
// in slots 0, 2 and 3 and a class-0x40 record of kind 0x51 in slot 1, each
// idling (kinds other than the boss's idle in both classes), and the
// player's cell scripts (script n of a table shows cell n: +0x168 and +0x169
// read back the pair chosen).
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st19/scenes.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st19/boss_fixture.h"

class SceneTest : public BossTest {
 protected:
  static constexpr Ps1Address kNoAreaRow = 0x80008300;
  static constexpr Ps1Address kKinds40 = 0x801D2000;
  static constexpr Ps1Address kPhases = 0x80118510;
  static constexpr u32 kOpeningScene = 65;
  static constexpr Ps1Address kCellScripts = 0x8011B000;

  void SetUp() override {
    BossTest::SetUp();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kNoAreaRow, +[](Ps1Address) -> i32 { return 0; }, "no_area");
    rows_->install();
    // Class-0x20 kinds idle but the body's and the turret's; class 0x40 idles.
    kit_idle_class20_kinds(kScratchKindTable20, kKindRows + 0x800);
    ps1_w32(kKindRows + 0x800 + 4 * kBodyKind, kKindRows + 0x200);
    ps1_w32(kKindRows + 0x800 + 4 * kTurretKind, kKindRows + 0x300);
    kit_idle_class20_kinds(kScratchKindTable40, kKinds40);
    // The XA tables of group 2: files 0 and 1, every pair list empty.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    kit_ = std::make_unique<KitScenePlay>(0x19, kNoAreaRow);
    KitScenePlay::scene(kOpeningScene, game_fn_addr(st19::Stg_dispatch_f04));
    kit_words(kPhases, {game_fn_addr(st19::St19_start_cd_scene), game_fn_addr(st19::St19_run_scene_script),
                        game_fn_addr(st19::St19_finish_cd_scene_and_request_entry)});
    for (const Ps1Address c : {st19::kFightCameraFirst, st19::kFightCameraMain, st19::kCuedCamera})
      KitScenePlay::camera_script(c);
    KitScenePlay::cues(st19::kFightCuesFirst, {{0, 0, -1, game_fn_addr(st19::St19_step_phase_00_cue_02_idle)}});
    spawn(st19::kFightSpawnSlot0, 0, 0x20);
    spawn(st19::kFightSpawnSlot1, 1, 0x40);
    spawn(st19::kFightSpawnPairA, 2, 0x20);
    spawn(st19::kFightSpawnPairB, 3, 0x20);
    // The player's cell scripts: script n of either table shows cell n and holds.
    for (u32 n = 0; n < 32; ++n) {
      kit_bytes(kCellScripts + 4 * n, std::string{static_cast<char>(n), 0x7E}.data(), 2);
      for (const Ps1Address t : {0x80118FCCu, 0x80119034u, 0x801196B0u, 0x801197A8u}) ps1_w32(t + 4 * n, kCellScripts + 4 * n);
    }
    // Four jitter steps.
    kit_words(st19::kFightJitterTable, {static_cast<u32>(1 | (-2 & 0xFFFF) << 16), static_cast<u32>(3 | (-4 & 0xFFFF) << 16)});
  }
  void TearDown() override {
    kit_.reset();
    rows_.reset();
    BossTest::TearDown();
  }

  static void spawn(Ps1Address at, u8 slot, u8 cls) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = c_u8(0x50 + slot);
    r.pool_class = cls;
    r.x = c_s16(100 + 10 * slot);
    r.y = -1;
    r.z = 100;
  }
  // The drive reports a stream reading (or not).
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  static Ps1Address slot(u32 n) { return scene().slots[n]; }
  static i32 pose(u32 axis) { return h(kPlayerRecordAddr + 0x438 + 2 * axis); }
  static i32 pose_fx(u32 axis) { return static_cast<i32>(ps1_r32(kPlayerRecordAddr + 0x428 + 4 * axis)); }
  static u8 pose_clip() { return ps1_r8(kPlayerRecordAddr + 0x448); }
  // The disc request types noted, in order.
  std::vector<u32> disc_types() const {
    std::vector<u32> out;
    for (const std::string& d : kit_->discs) out.push_back(static_cast<u32>(std::stoul(d.substr(5))));
    return out;
  }
  // The live class-0x20 records of a kind.
  static std::vector<Ps1Address> live20_of(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
  // The live effect slots of a kind.
  static std::vector<Ps1Address> effects_of(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address r = kEffectBank0.first + kEffectBank0.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
  // Class-0x40 scene actor models for `kinds` (variant 0): 20 clips of 40
  // frames (the last marks the end) over a model set whose 20 sections have
  // no rows, for the texture scripts' row copies.
  static void scene_actor_models(std::initializer_list<u8> kinds) {
    std::vector<KitClip> clips(20);
    for (KitClip& c : clips)
      for (u8 f = 0; f < 40; ++f) {
        c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 39 ? 0 : 0x80)});
        c.poses.push_back(kit_pose({{0, 0, 0}}));
      }
    KitStage s;
    const Ps1Address mesh = kit_model_set_mesh(s, std::vector<KitSection>(0x14));
    const KitAnimData d = kit_anim_data(clips, std::vector<KitBone>(9), {{0, 0, 0}}, 0x801A0000, {mesh, 0, 0});
    for (const u8 kind : kinds) {
      const u32 n = ps1_r32(kStageModelEntryTableAddr);
      kit_words(kStageModelEntryTableAddr + 4 + 16 * n, {0x40u | static_cast<u32>(kind) << 8, d.model, d.anim, d.clips});
      ps1_w32(kStageModelEntryTableAddr, n + 1);
    }
  }
  // Halfword scripts laid from `at`: script n of each table counts 16 n +
  // 0..7 and holds, so that a restart reads 16 n + 1 after the frame's step.
  static void halfword_scripts(std::initializer_list<Ps1Address> tables, Ps1Address at) {
    for (u32 n = 0; n < 32; ++n) {
      const Ps1Address s = at + 0x20 * n;
      for (u32 k = 0; k < 8; ++k) ps1_w16(s + 2 * k, c_u16(static_cast<i32>(16 * n + k)));
      ps1_w16(s + 16, 0x3FFF);
      for (const Ps1Address t : tables) ps1_w32(t + 4 * n, s);
    }
  }
  // The opening scene started with the main cue script `cues`; fades end
  // after three frames.
  void opening(const std::vector<KitCue>& cues) {
    KitScenePlay::cues(st19::kFightCuesMain, cues);
    kit_->fade_frames = 3;
    kit_->byte_field("phase", kSceneWorkAddr + 4);
    Scene_start_transition(kOpeningScene);
  }

  std::unique_ptr<KitRows> rows_;
  std::unique_ptr<KitScenePlay> kit_;
};

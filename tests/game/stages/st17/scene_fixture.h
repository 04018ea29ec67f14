// The air battle's cut scenes as the play state runs them: the air battle
// fixture with the scene-playback kit on a stage frame routine that does
// nothing, scenes 52-55 naming the stage's four phase trampolines and their
// phase tables of this build's rows, camera scripts that only end, each
// scene's first cue rows (one endless row) and main cue rows (a test's own,
// `rows`), the scenes' spawn records (idling records of kind 70 + slot in the
// class the scenes free them as), the player's byte and colour scripts
// (script n shows n and holds; each pair starts on script 0), the XA tables of stream group 2 and the
// particles' mode table, the drive always reading; each frame begins a fresh primitive area and display
// table.
#pragma once
#include <memory>
#include <vector>

#include "game/stages/st17/scenes.h"
#include "tests/game/stages/st17/air_battle_fixture.h"

namespace air_scenes {

inline constexpr u32 kOpening = 52, kScene03 = 53, kScene06 = 54, kLast = 55;
inline constexpr Ps1Address kScripts = 0x801D4000;  // script n: {n, 0x7E}

struct SceneLayout {
  u32 id;
  u32 trampoline;
  Ps1Address phases;
  std::vector<u32> phase_rows;
  Ps1Address first_cues, cues;
  std::vector<Ps1Address> cameras;
};

class AirSceneTest : public air_battle::AirBattleTest {
 protected:
  void SetUp() override {
    AirBattleTest::SetUp();
    kit_ = std::make_unique<KitScenePlay>(0x17, air_battle::kIdleRow);
    kit_->fade_frames = 3;
    kit_->each_frame = [] {
      ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
      new_frame();
      ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    };
    ps1_w32(kKitCurrentBufferWord, kKitDisplayBuffer);
    // The XA tables of group 2: files 0 and 1, every pair list empty.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    for (const SceneLayout& s : layouts()) {
      KitScenePlay::scene(s.id, s.trampoline);
      for (u32 i = 0; i < s.phase_rows.size(); ++i) ps1_w32(s.phases + 4 * i, s.phase_rows[i]);
      for (const Ps1Address c : s.cameras) KitScenePlay::camera_script(c);
      KitScenePlay::cues(s.first_cues, {{0, 0, -1, idle_cue()}});
    }
    using namespace st17;
    // Slots and classes as the scenes' frees expect them.
    const struct {
      Ps1Address at;
      u8 slot, cls;
    } spawns[] = {
        {kOpeningSpawnA, 0, 0x20}, {kOpeningSpawnB, 1, 0x40}, {kOpeningSpawnC, 0, 0x40}, {kOpeningSpawnD, 1, 0x20},
        {kOpeningSpawnE, 2, 0x20}, {kOpeningSpawnF, 3, 0x20}, {kOpeningSpawnG, 4, 0x20}, {kOpeningSpawnH, 1, 0x20},
        {kOpeningSpawnI, 0, 0x40}, {kOpeningSpawnJ, 1, 0x20}, {kScene03SpawnA, 0, 0x40}, {kScene03SpawnB, 1, 0x20},
        {kScene03SpawnC, 2, 0x40}, {kScene03SpawnD, 3, 0x20}, {kScene03SpawnE, 4, 0x20}, {kScene03SpawnF, 5, 0x40},
        {kScene06SpawnA, 0, 0x20}, {kScene06SpawnB, 1, 0x20}, {kScene06SpawnC, 2, 0x40}, {kScene06SpawnD, 3, 0x20},
        {kScene06SpawnE, 2, 0x40}, {kScene06SpawnF, 3, 0x40}, {kScene06SpawnG, 4, 0x40}, {kScene06SpawnH, 5, 0x20},
        {kLastSpawn, 0, 0x40},     {kTintSpawnA, 1, 0x40},    {kTintSpawnB, 2, 0x40},    {kTintSpawnC, 3, 0x40},
        {kTintSpawnD, 1, 0x20},    {kTintSpawnE, 2, 0x20},
    };
    for (const auto& s : spawns) {
      auto& r = ps1_rec<SceneSpawnRecord>(s.at);
      r = {};
      r.slot = s.slot;
      r.kind = c_u8(70 + s.slot);
      r.pool_class = s.cls;
      r.y = -1473;
    }
    for (u32 n = 0; n < 8; ++n) kit_bytes(kScripts + 4 * n, std::string{static_cast<char>(n), 0x7E}.data(), 2);
    // Each script table as long as the stage data leaves room for.
    const struct {
      Ps1Address at;
      u32 n;
    } tables[] = {{kOpeningPlayerScripts, 6}, {kBytePairScriptsA, 4}, {kBytePairScriptsB, 4}, {kColourScriptsA, 8},
                  {kColourScriptsB, 3}};
    for (const auto& t : tables)
      for (u32 n = 0; n < t.n; ++n) ps1_w32(t.at + 4 * n, kScripts + 4 * n);
    // The particles' modes (start, fade, free) for the tinted scene's emitters.
    kit_words(0x8011B0AC, {game_fn_addr(st17::Stg_particle_start), game_fn_addr(st17::Stg_particle_fade_step),
                           game_fn_addr(st17::St17_defer_record_48_free_532C)});
    // The pairs' script words as the overlay image holds them: script 0.
    for (const Ps1Address w : {kPlayerPairWork + 8, kPlayerPairWork + 12, 0x80122B78u, 0x80122B7Cu,
                               kColourPairWork + 8, kColourPairWork + 12})
      ps1_w32(w, kScripts);
  }
  void TearDown() override {
    kit_.reset();
    AirBattleTest::TearDown();
  }

  static u32 idle_cue() { return game_fn_addr(st17::St17_step_scene_03_timeline_cue_04_idle); }
  static std::vector<SceneLayout> layouts() {
    using namespace st17;
    return {
        {kOpening, game_fn_addr(Stg_dispatch_f04), 0x80121230,
         {game_fn_addr(St17_start_cd_scene), game_fn_addr(Stg_run_scene_script), game_fn_addr(St17_start_playable_scene)},
         kOpeningCuesFirst, kOpeningCues, {kOpeningCameraFirst, kOpeningCamera}},
        {kScene03, game_fn_addr(Stg_dispatch_f04_b), 0x80121A38,
         {game_fn_addr(St17_queue_scene_data_03), game_fn_addr(St17_step_scene_data_03_timeline),
          game_fn_addr(St17_start_playable_scene_with_cue_B0)},
         kScene03CuesFirst, kScene03Cues, {kScene03CameraFirst, kScene03Camera}},
        {kScene06, game_fn_addr(Stg_dispatch_f04_c), 0x80121FDC,
         {game_fn_addr(St17_queue_scene_data_06), game_fn_addr(St17_step_scene_data_06_timeline),
          game_fn_addr(St17_start_playable_scene_with_cue_B1)},
         kScene06CuesFirst, kScene06Cues, {kScene06CameraFirst, kScene06Camera}},
        {kLast, game_fn_addr(Stg_dispatch_f04_d), 0x80122A7C,
         {game_fn_addr(St17_prepare_scene_2A_stream), game_fn_addr(St17_step_scene_2A_script),
          game_fn_addr(St17_finish_scene_and_set_flag_2A)},
         kLastCuesFirst, kLastCues, {kLastCameraFirst, kLastCamera}},
    };
  }

  // A scene's main cue rows: (cue, sub-cue, frames, handler row), then the end.
  static void rows(Ps1Address at, std::vector<KitCue> r) {
    r.push_back({0xFF, 0xFF, -1, 0});
    KitScenePlay::cues(at, r);
  }

  // Starts scene `id` and plays until it ends (or `limit` frames).
  u32 play_scene(u32 id, u32 limit = 3000) {
    Scene_start_transition(static_cast<i32>(id));
    return kit_->play_until([] { return ps1_r8(kSceneWorkAddr) == 0; }, limit);
  }
  // The disc queue kept busy (one request of type 0 standing) over frames
  // [from, from + n) of the kit's count.
  void hold_disc_queue(u32 from, u32 n) {
    for (u32 f = from; f < from + n; ++f)
      kit_->on_frame(f, [] {
        ps1_rec<DiscRequest>(kDiscQueueAddr) = DiscRequest{};
        ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr + sizeof(DiscRequest));
      });
  }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

  std::unique_ptr<KitScenePlay> kit_;
};

}  // namespace air_scenes

// The stage disc on stage 0x03's overlay: the forest's landing site, area 0
// at a first visit. The overlay's area layer runs as its stage data lays it:
// the lock rows, the landing site's handler (spawn list 0 with the two scene
// walkers, the landing emitters, scene 8 in its arrival form), the scene's
// cue and camera scripts, and the arrival's texts in the fixed message bank,
// the font page their glyphs.
// The landing site lies west of the stage kit's default grid: the grid is
// moved to cover it.
#pragma once
#include <vector>

#include "game/stages/st03/forest.h"
#include "game/stages/st03/st03.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/kit/text_kit.h"

namespace forest_disc {

inline constexpr u32 kStage = 3;
// Free overlay space for the area's lists, the card screen's texts and the walkers' tables.
inline constexpr Ps1Address kLists = 0x80118000, kCardTexts = 0x80119000;
// The overlay's kind tables (class 0x20: routine lists; effects: frame routines).
inline constexpr Ps1Address kKinds20 = 0x80114350, kEffectKinds = 0x80114568;

inline stage_disc::Overlay overlay_03() {
  return {kStage,     game_fn_addr(st03::Stg_install_kind_handlers), game_fn_addr(st03::Stg_entry_setup),
          0x801146C4, 0x80114B7C, 0x80114918, 0x80114BA0, 0x80114F08, 0x80114D08, 0, kKinds20, 0, kLists, 0, {}, {}};
}

// The grid: 8 x 8 cells from cell (52, 64), world x -6144 to -2049, z 0 to 4095.
inline constexpr u8 kGridX = 52, kGridZ = 64;

// Where the scene puts the player, and how he faces at its end.
inline constexpr i16 kArrivalX = -4584, kArrivalZ = 1431;
inline constexpr i16 kArrivalYaw = 1255;
// The save continues him east of it, facing -z.
inline constexpr i16 kStartX = -3600, kStartZ = 2800;

// The scene walkers of spawn list 0: one class-0x20 kind whose routine sets
// are the overlay's three walkers (0 slow, 1 fast, 2 fixed-point), both
// spawned as slow walkers standing idle, in scene slots 0 and 1, facing the
// way the player lands. The arrival restarts slot 0 as the fixed-point walker
// (its first state walks to the point by the landing site) and slot 1 as the
// fast walker, whose states it then writes: 3 faces the player and talks,
// 0 stands, 4 walks to the same point. Each is drawn with the foe's model.
// Slot 0 stands just short of the point (-3003, 1339), so that it arrives
// while the scene's first message is open.
inline constexpr u8 kWalkerKind = 12;
inline constexpr i16 kWalkerX[2] = {-3100, -4300}, kWalkerZ[2] = {1300, 1250};

// Lock rows: locks 2 and 5, both engaged in sub-area 0, 5 with its message silenced.
inline constexpr u32 kLockA = 2, kLockB = 5;

// The texts: messages 1 to 4 of the fixed bank, each opening window 0 at
// (kWindowX, kWindowY), marking a story flag of its own (kMark + n, what a
// save shows of the texts that ran), showing a glyph of its own and waiting
// for a face button before it closes.
inline constexpr u32 kMark = 1620;
inline constexpr u8 kWindowX = 16, kWindowY = 160;
inline constexpr u8 message_glyph(u32 n) { return c_u8(8 + n); }
inline std::vector<u8> message_text(u32 n) {
  const u32 mark = kMark + n;
  return {0x8C, kWindowX, 0, kWindowY, 0, 24, 4, 0x9A, c_u8(mark), c_u8(mark >> 8), message_glyph(n), 0x9F, 0x84, 3, 0};
}
inline constexpr u32 kMessages = 5;
inline constexpr Ps1Address kBankEnd = kFixedBankAddr + 0x40 + 0x20 * kMessages;

// The scene's scripts at the addresses the arrival starts them from.
inline constexpr Ps1Address kFirstCues = 0x80115FB4, kFirstCamera = 0x80115FC4;
inline constexpr Ps1Address kCues = 0x8011600C, kCamera = 0x80116034;
// The scene camera: orbiting a point of the landing site, looking down on it
// from far enough that no cell's single ground quad comes so near the eye
// that its corners leave the GPU's coordinate range.
inline constexpr i32 kCameraAt[3] = {-4400, -60, 1300};
inline constexpr i32 kCameraAngles[3] = {3584, 560, 2600};  // yaw, pitch, distance
// The cue part's first record, in frames before it reaches sub-cue 1.
inline constexpr i16 kLeadIn = 30;

inline void lay_walkers(KitStage& data, const stage_disc::Overlay& o) {
  const Ps1Address list = o.lists + 0x600;
  ps1_w32(kKinds20 + 4 * kWalkerKind, list);
  kit_words(list, {game_fn_addr(st03::St03_dispatch_slow_walk_actor), game_fn_addr(st03::St03_dispatch_fast_walk_actor),
                   game_fn_addr(st03::St03_dispatch_fixed_point_walk_actor)});
  // Mode tables (init, run, release) and state tables of the three walkers.
  kit_words(0x801170E0, {game_fn_addr(st03::St03_init_slow_walk_actor), game_fn_addr(st03::St03_slow_walk_actor_frame_update),
                         game_fn_addr(st03::St03_defer_record_3C0_free_C934)});
  kit_words(0x801170EC, {game_fn_addr(st03::St03_step_idle)});
  kit_words(0x80117104, {game_fn_addr(st03::St03_init_fast_walk_actor), game_fn_addr(st03::St03_fast_walk_actor_frame_update),
                         game_fn_addr(st03::St03_defer_record_3C0_free_D3C4)});
  kit_words(0x80117110, {game_fn_addr(st03::St03_step_idle), game_fn_addr(st03::St03_step_idle),
                         game_fn_addr(st03::St03_step_idle), game_fn_addr(st03::St03_step_face_player_and_wait_cue),
                         game_fn_addr(st03::St03_walk_to_fixed_point_set_flag_606), game_fn_addr(st03::St03_step_idle)});
  kit_words(0x80117140, {game_fn_addr(st03::St03_init_fixed_point_walk_actor),
                         game_fn_addr(st03::St03_fixed_point_walk_actor_frame_update),
                         game_fn_addr(st03::St03_defer_record_3C0_free_DC34)});
  kit_words(0x8011714C, {game_fn_addr(st03::St03_step_idle), game_fn_addr(st03::St03_step_face_player_and_wait_cue),
                         game_fn_addr(st03::St03_step_idle), game_fn_addr(st03::St03_walk_to_fixed_point_set_flag_606)});
  // Their probes.
  for (Ps1Address probe : {0x801170F8u, 0x80117128u, 0x8011715Cu}) kit_box(probe, -20, 20, -20, 20, -100, 0);
  // The model: the foe's. Its first word is the walkers' solid shape (their
  // contacts push the player out): one group 80 wide and deep, a block 100 high.
  ModelEntryRow model = stage_disc::lay_foe_model(data);
  const Ps1Address groups = o.lists + 0xA00, parts = groups + 0x20;
  ps1_rec<MapPartGroup>(groups) = {-40, 40, -40, 40, parts, 1};
  ps1_rec<MapPart>(parts) = {-100, 0, 0x02, 0};
  ps1_w32(model.model, groups);
  model.kind = kWalkerKind;
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = model;
  ps1_w32(kStageModelEntryTableAddr, n + 1);
  // Spawn list 0.
  const Ps1Address rows = o.lists + 0x700;
  ps1_rec<SpawnListPair>(0x80116578) = {2, rows};
  for (u32 s = 0; s < 2; ++s) {
    SceneSpawnRecord& r = ps1_rec<SceneSpawnRecord>(rows + sizeof(SceneSpawnRecord) * s);
    r = SceneSpawnRecord{};
    r.slot = c_u8(static_cast<i32>(s));
    r.kind = kWalkerKind;
    r.pool_class = 0x20;
    r.x = kWalkerX[s];
    r.y = -1;
    r.z = kWalkerZ[s];
    r.angle = 2048;
  }
}

// The four landing emitters of form 0: warmed emitters on the ground west
// of the walkers, their puffs the overlay's particles (the shots' grey
// sprite, subtracting); form 1's rows are the same.
inline void lay_emitters() {
  ps1_w32(kEffectKinds, game_fn_addr(st03::Stg_particle_emitter_run));
  kit_words(0x801171D8, {game_fn_addr(st03::Stg_particle_start), game_fn_addr(st03::Stg_particle_fade_step),
                         game_fn_addr(st03::St03_defer_record_48_free_FB18)});
  for (u32 v = 0; v < 2; ++v)
    for (u32 i = 0; i < 4; ++i) {
      const Ps1Address r = st03::kLandingEmitterRows[v] + 16 * i;
      ps1_rec<st03::LandingEmitterRow>(r) = {{c_s16(-4900 + 60 * static_cast<i32>(i)), -1, c_s16(1200 + 40 * static_cast<i32>(i))},
                                             0, 40, 3, c_s16(20 + 8 * static_cast<i32>(i)), static_cast<u32>(-2)};
    }
}

inline void lay_scene() {
  KitScenePlay::scene(8, game_fn_addr(st03::Stg_dispatch_f04));
  kit_words(0x80115370, {game_fn_addr(st03::Stg_step_forest_arrival_scene), game_fn_addr(st03::Stg_step_police_car_scene),
                         game_fn_addr(st03::Stg_step_city_gate_unlock_scene),
                         game_fn_addr(st03::Stg_step_citizens_card_scene), game_fn_addr(st03::Stg_step_officer_scene)});
  const u32 scripts = game_fn_addr(st03::Stg_step_camera_and_scene_scripts), idle = game_fn_addr(Scene_idle_handler);
  // The first part, while the area fades in: one cue that steps both
  // scripts, the camera where the cue part has it too.
  KitScenePlay::cues(kFirstCues, {{1, 0, -1, scripts}, {0xFF, 0, -1, idle}});
  // Its words: the point (16.16), then yaw, pitch and distance (16.16), then the end.
  const auto camera = [](Ps1Address at) {
    const auto fx = [](i32 v) { return static_cast<u32>(v) << 16; };
    KitScenePlay::camera_script(at, {0x10000000, fx(kCameraAt[0]), fx(kCameraAt[1]), fx(kCameraAt[2]), 0x11000000,
                                     fx(kCameraAngles[0]), fx(kCameraAngles[1]), fx(kCameraAngles[2]), 0xFF000000});
  };
  camera(kFirstCamera);
  // The cue part: a lead-in, then sub-cue 1 (the messages), cue 2 after the
  // first advance, the end after the second.
  KitScenePlay::cues(kCues, {{1, 0, kLeadIn, scripts}, {1, 1, -1, scripts}, {2, 0, -1, scripts}, {0xFF, 0, -1, idle}});
  camera(kCamera);
}

inline void lay_texts() {
  for (u32 n = 0; n < kMessages; ++n) {
    ps1_w16(kFixedBankAddr + 2 * n, c_u16(0x40 + 0x20 * n));
    kit_text(message_text(n), kFixedBankAddr + 0x40 + 0x20 * n);
  }
}

inline void lay_forest(KitStage& data, const stage_disc::Overlay& o, Ps1Address rows) {
  // The stage's frame slot: its area handler runner; the landing site's
  // handlers: flag 511 at once, then the landing area's row handler.
  ps1_w32(kStageTriggerTable + 4 * kStage, game_fn_addr(st03::Stg_area_handler_run));
  ps1_w32(0x80115124, game_fn_addr(st03::Stg_flag_1FF_set));
  ps1_w32(0x801150E4, o.lists + 0x500);
  ps1_w32(o.lists + 0x500, game_fn_addr(st03::Stg_step_forest_landing_area));
  // Lock rows: the numbers, and sub-area 0's states (locked; locked and silenced).
  const u8 numbers[8] = {kLockA, kLockB, 0, 0, 0, 0, 0, 0}, states[8] = {1, 3, 0, 0, 0, 0, 0, 0};
  kit_bytes(st03::kForestLockNumbers, numbers, 8);
  kit_bytes(st03::kForestLockStates, states, 8);
  lay_walkers(data, o);
  lay_emitters();
  lay_scene();
  lay_texts();
  ps1_w8(rows, 0xFF);
}

// The forest disc. Cleared RAM first (what stage_disc::build says).
inline stage_disc::Stage build() {
  stage_disc::Layout layout;
  layout.overlay = overlay_03;
  layout.area0 = lay_forest;
  layout.area_first = kFixedBankAddr;
  layout.area_end = kBankEnd;
  layout.grid_x = kGridX;
  layout.grid_z = kGridZ;
  layout.map_more = stage_disc::font_chunks;
  return stage_disc::build(layout);
}

}  // namespace forest_disc

// The main-gate disc's boss fight and finale: over the disc's layout, the
// boss's fight data at the overlay's addresses (few hit points, spheres a
// kick from the player meets, no contact damage), the objects and effects
// its attacks make (kinds 0x32 and 0x33, the stage's effect kind 0x1D), and
// the finale: its cue rows, camera script, spawn records (a companion of the
// disc's foe model, a turning prop), the player's byte scripts, the
// companion's height table and the backdrop layers its rows switch on.
#pragma once
#include <vector>

#include "bind/st1a.h"
#include "game/core/core.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/core/main_gate_disc.h"
#include "tests/game/stages/st1a/gate_boss_clips.h"

namespace main_gate_fight {

namespace mg = main_gate_disc;

// Free overlay space for the fight's and the finale's lists.
inline constexpr Ps1Address kLists = 0x80118000;

// The boss's hit points: a life of 4 << 8, its HUD bar (a pixel per 256 of
// life) four pixels long; a kick deals 8, so 32 kicks take a pixel off.
inline constexpr u8 kBossHitPoints = 4;
// Its joint spheres: all eighteen on its root joint at body height, wide
// enough that a kick from the player close before it meets one; their value
// deals no contact damage and lets every class's hits through.
inline constexpr u8 kBossSphereRadius = 200;
inline constexpr i16 kBossSphereUp = 100;
inline constexpr u32 kBossSphereValue = 0x01000000;

// The finale's overlay data.
inline constexpr Ps1Address kFinaleCamera = 0x80130674, kFinaleCues = 0x80131270;
inline constexpr Ps1Address kPairTableA = 0x801314EC, kPairTableB = 0x8013154C, kBobHeights = 0x801315A0;
inline constexpr u32 kPairEntries = 24;
// The spawn records its rows name: the companion (rows 0x00 and 0x15, slot
// 0; row 0x06, slot 11) and the turning prop (row 0x03, slot 1; row 0x14,
// slot 0).
inline constexpr Ps1Address kCompanionSpawn = 0x80130520, kPropSpawn = 0x80130624, kWalkerSpawn = 0x80130638,
                            kSetPropSpawn = 0x80130534, kStandInSpawn = 0x801305FC;
// The companion's kind (class 0x20, the blinking scene actor) and the prop's
// (class 0xE0, the prop that turns about a point).
inline constexpr u8 kCompanionKind = 3, kPropKind = 0x20;

// The finale's rows (cue 0, each its sub-cue), in frames; the rows that end
// themselves (0x00 at frame 120, 0x14 once the second stream reads) outlast
// the point where they do.
struct Cue {
  u8 sub_cue;
  i16 frames;
  u32 handler;
};
inline std::vector<Cue> finale_cues() {
  using namespace st1a;
  return {{0x00, 400, game_fn_addr(MainGate_cue_00_start_intro_actors)},
          {0x01, 30, game_fn_addr(MainGate_step_finale_cue_01_idle)},
          {0x03, 60, game_fn_addr(MainGate_cue_03_spawn_actor_and_fade)},
          {0x06, 30, game_fn_addr(MainGate_cue_06_spawn_actor_and_request_scene)},
          {0x07, 30, game_fn_addr(MainGate_cue_07_set_actor_flags_and_request_scene)},
          {0x14, 600, game_fn_addr(MainGate_cue_14_replace_scene_actor)},
          {0x15, 60, game_fn_addr(MainGate_cue_15_reset_player_sequence)},
          {0x21, 180, game_fn_addr(MainGate_cue_21_move_player_and_actor)},
          {0x22, 130, game_fn_addr(MainGate_cue_22_advance_player_and_actor)}};
}

// The boss's body: sixteen joints, each drawing its own section of the
// mesh (the foe's upright quad in the foe's colour, sixteen times), all at
// the record's origin in one flat pose; twenty clips that show keyframe n on
// frame n and end, long enough for the attacks' keyframe tests (the leap's
// clip 17, the quakes' clip 8, the volley's 6, the release's 16).
inline constexpr u32 kBossJoints = 16, kBossClips = 20;
inline void lay_boss_model(KitStage& data) {
  const Ps1Address model = data.alloc(124), pose = data.alloc(128), offsets = data.alloc(8 * kBossJoints);
  const auto flat = kit_pose({});
  kit_bytes(pose, flat.data(), flat.size());
  for (u32 j = 0; j < kBossJoints; ++j) ps1_w8(model + 16 + 4 * j, c_u8(j));
  ps1_w8(model + 17, kBossJoints);
  const Ps1Address clips = data.alloc(4 * kBossClips), anim = data.alloc(4 + 4 * kBossClips);
  ps1_w32(anim, offsets);
  for (u32 c = 0; c < kBossClips; ++c) {
    const u32 frames = gate_boss_clip_frames(c);
    const Ps1Address f = data.alloc(8 * frames), list = data.alloc(4 * frames);
    ps1_w32(clips + 4 * c, f);
    ps1_w32(anim + 4 + 4 * c, list);
    for (u32 i = 0; i < frames; ++i) {
      kit_words(f + 8 * i, {i | 1u << 8 | u32{i + 1 == frames ? 0xFFu : 0u} << 24, 0});
      ps1_w32(list + 4 * i, pose);
    }
  }
  KitSection body;
  body.verts = {{-400, -960, 0}, {400, -960, 0}, {-400, 0, 0}, {400, 0, 0}};
  body.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  body.tex_word = (stage_disc::kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, std::vector<KitSection>(kBossJoints, body));
  for (u32 i = 0; i < 3; ++i) ps1_w32(model + offsetof(ModelSet, mesh) + 4 * i, mesh);
  // In place of the disc's row for the boss.
  const u32 rows = ps1_r32(kStageModelEntryTableAddr);
  for (u32 i = 0; i < rows; ++i) {
    ModelEntryRow& r = ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * i);
    if (r.cls == 0x40 && r.kind == st1a::kBossKind) r = ModelEntryRow{0x40, st1a::kBossKind, 0, 0, model, anim, clips};
  }
}

// The boss's bar (the row's sprite set 1): a pixel of fill per 256 of
// life, leftward from kBarRight, on rows kBarTop to kBarTop + 5.
inline constexpr u32 kBarRight = mg::kBarRight, kBarTop = mg::kBarTop;

// The boss over the disc's: its hit points, spheres and their values, its body.
inline void lay_boss(KitStage& data) {
  using namespace st1a;
  lay_boss_model(data);
  mg::lay_params(kBossKind, kBossHitPoints, mg::kParamRows + 0x20);
  for (u32 i = 0; i < kBossSpheresACount + kBossSpheresBCount; ++i) {
    const Ps1Address at = i < kBossSpheresACount ? kBossSpheresA + 8 * i : kBossSpheresB + 8 * (i - kBossSpheresACount);
    ps1_rec<BossSphere>(at) = BossSphere{{0, static_cast<i16>(-kBossSphereUp), 0}, kBossSphereRadius, 0};
  }
  for (u32 i = 0; i < 16; ++i) ps1_w32(kBossSphereValues + 4 * i, kBossSphereValue);
}

// What the attacks make. Kind 0x32 (falling objects, sparks, volley shots)
// by mode: set-up, the fall, the spinning end, the volley shot's flight (a
// trail until the map stops it), release. Kind 0x33 (the carried shot, the
// leap trail, the tints) by mode beyond the disc's set-up and tints: carried,
// the released flight (the same trail), the trail's fade, the count-up. The
// stage's effect kind 0x1D (dust, the glow, the trails' puffs) by mode: the
// scaled fade, then release. Their data words: probes, a fall of 16 units a
// frame at most, sparks rising as fast, volley shots and the released shot
// 8 and 16 units a frame. Falling objects and the carried shot draw a quad.
inline constexpr Ps1Address kFallProbe = 0x801330E4, kFallSpeeds = 0x801330F0, kVolleyFactor = 0x801330F4,
                            kFallAccels = 0x801330F8, kFallLimits = 0x80133100, kFallModes = 0x8013310C;
inline constexpr Ps1Address kShotProbe = 0x8013311C, kShotSpeed = 0x80133128, kShotAccel = 0x8013312C;
inline constexpr Ps1Address kEffectModes = 0x80138CFC;
inline constexpr u8 kFallKind = 0x32, kShotKind = 0x33, kDustKind = 0x1D, kFallModelKind = 0x30;
inline void lay_objects(KitStage& data) {
  using namespace st1a;
  const u32 free60 = game_fn_addr(St1a_defer_record_10C_free_0E50);
  const u32 trail = game_fn_addr(MainGate_step_velocity_trail_until_probe);
  ps1_w32(mg::kKinds60 + 4 * kFallKind, game_fn_addr(St1a_dispatch_velocity_trail));
  kit_words(kFallModes, {game_fn_addr(Stg_init_scaled_motion), game_fn_addr(Stg_step_scaled_motion),
                         game_fn_addr(St1a_step_spinning_fade), trail, free60});
  kit_box(kFallProbe, -32, 32, -32, 32, -64, 0);
  const i16 speeds[2] = {-1024, 0}, accels[2] = {-64, 64}, limits[2] = {-1024, 1024};
  for (u32 t = 0; t < 2; ++t) {
    ps1_store<i16>(kFallSpeeds + 2 * t, speeds[t]);
    ps1_store<i16>(kFallAccels + 2 * t, accels[t]);
    ps1_store<i16>(kFallLimits + 2 * t, limits[t]);
  }
  ps1_store<i16>(kVolleyFactor, 8);
  ps1_w32(mg::kTintModes + 4 * 1, game_fn_addr(St1a_step_carried_shot));
  for (u32 mode : {2u, 3u, 4u, 6u}) ps1_w32(mg::kTintModes + 4 * mode, free60);
  ps1_w32(mg::kTintModes + 4 * 5, trail);
  ps1_w32(mg::kTintModes + 4 * 7, game_fn_addr(St1a_step_flash_fade_out));
  ps1_w32(mg::kTintModes + 4 * 8, game_fn_addr(St1a_step_kind_FE_count_up));
  kit_box(kShotProbe, -16, 16, -16, 16, -32, 0);
  ps1_store<i16>(kShotSpeed, 1);
  ps1_store<i16>(kShotAccel, 0);
  ps1_w32(mg::kEffectKinds + 4 * kDustKind, game_fn_addr(St1a_dispatch_wandering_spark));
  kit_words(kEffectModes, {game_fn_addr(Stg_step_scaled_fade_effect), game_fn_addr(St1a_defer_record_48_free_928C)});
  KitSection square;
  square.verts = {{-64, -128, 0}, {64, -128, 0}, {-64, 0, 0}, {64, 0, 0}};
  square.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                  KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  square.tex_word = (stage_disc::kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {square});
  const Ps1Address model = kit_model_set(data, {mesh, mesh, mesh});
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = ModelEntryRow{0x60, kFallModelKind, 0, 0, model, 0, 0};
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 20 + 16 * n) = ModelEntryRow{0x60, kShotKind, 1, 0, model, 0, 0};
  // The quakes' bursts (main effect kind 0x80, subtype 6, group 3): the
  // impact's white square (in the shots' texture) as variant 6.
  ps1_w8(kEffectModelKindBytesAddr + 3, stage_disc::kImpactKind);
  KitSection burst;
  burst.verts = {{-240, -480, 0}, {240, -480, 0}, {-240, 0, 0}, {240, 0, 0}};
  burst.quads = square.quads;
  burst.tex_word = 0x3D48u << 16 | kTileTexturePage;
  const Ps1Address burst_mesh = kit_model_set_mesh(data, {burst});
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * (n + 2)) =
      ModelEntryRow{0x80, stage_disc::kImpactKind, 6, 0, kit_model_set(data, {burst_mesh, burst_mesh, burst_mesh}), 0, 0};
  ps1_w32(kStageModelEntryTableAddr, n + 3);
}

// The finale: its cue rows, camera script, spawn records and their kinds,
// the player's byte scripts and the companion's height table.
inline void lay_finale(KitStage& data) {
  using namespace st1a;
  KitScenePlay::camera_script(kFinaleCamera);
  std::vector<KitCue> rows;
  for (const Cue& c : finale_cues()) rows.push_back({0, c.sub_cue, c.frames, c.handler});
  rows.push_back({0xFF, 0, -1, game_fn_addr(MainGate_step_finale_cue_01_idle)});
  KitScenePlay::cues(kFinaleCues, rows);
  for (const Ps1Address at : {kCompanionSpawn, kWalkerSpawn, kStandInSpawn}) {
    SceneSpawnRecord& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = at == kStandInSpawn ? 11 : 0;
    s.kind = kCompanionKind;
    s.pool_class = 0x20;
    s.x = 128;
    s.y = -1;
    s.z = 1856;
  }
  for (const Ps1Address at : {kPropSpawn, kSetPropSpawn}) {
    SceneSpawnRecord& prop = ps1_rec<SceneSpawnRecord>(at);
    prop = {};
    prop.slot = at == kSetPropSpawn ? 1 : 0;
    prop.kind = kPropKind;
    prop.pool_class = 0xE0;
    prop.z = 1400;
  }
  const Ps1Address list = kLists;
  ps1_w32(mg::kKinds20 + 4 * kCompanionKind, list);
  for (u32 s = 0; s < 8; ++s) ps1_w32(list + 4 * s, game_fn_addr(MainGate_step_scene_14_actor));
  mg::model_row(data, 0x20, kCompanionKind, 0);
  ps1_w32(mg::kKindsE0 + 4 * kPropKind, game_fn_addr(Stg_object_matrix_step));
  mg::model_row(data, 0xE0, kPropKind, 0);
  // The player's byte scripts: every entry of both tables the disc's held 0.
  for (u32 i = 0; i < kPairEntries; ++i) {
    ps1_w32(kPairTableA + 4 * i, mg::kScripts);
    ps1_w32(kPairTableB + 4 * i, mg::kScripts);
  }
  for (u32 i = 0; i < 16; ++i) ps1_store<i16>(kBobHeights + 2 * i, c_s16(-8 * static_cast<i32>(i < 8 ? i : 16 - i)));
}

// Area 15's backdrop: layers 2 and 3, off until the finale's rows switch
// them on, each one 32 x 32 cell of the foe's colour repeated over the
// screen behind the world (ordering-table entry 5).
inline constexpr u8 kLayerPriority = 5;
inline void lay_backdrop(const stage_disc::Overlay& o) {
  const Ps1Address list = kLists + 0x100;
  for (u32 i = 0; i < kBackdropLayerCount; ++i) ps1_w32(list + 4 * i, 0);
  kit_words(list + 8, {list + 0x40, list + 0x80});
  for (const Ps1Address src : {list + 0x40, list + 0x80}) {
    BackdropLayerSource& l = ps1_rec<BackdropLayerSource>(src);
    l = BackdropLayerSource{};
    l.width = 1;
    l.height = 1;
    l.tpage = kTileTexturePage;
    l.red = l.green = l.blue = 0x80;
    l.priority = kLayerPriority;
    ps1_w32(src + 32, (stage_disc::kFoeRow << 6) << 16);
  }
  ps1_w32(o.backgrounds + 4 * 15, list);
}

// The fight and the finale over the disc's areas.
inline void lay_areas(KitStage& data, const stage_disc::Overlay& o, Ps1Address rows) {
  mg::lay_areas(data, o, rows);
  lay_boss(data);
  lay_objects(data);
  lay_finale(data);
  lay_backdrop(o);
}

// The main-gate disc with the fight and the finale.
inline stage_disc::Stage build() { return mg::build(lay_areas); }

// The player's life in the continued game.
inline constexpr u16 kLife = 80;
// The run to the boss: the game saved at pass 3 in area 2 at the gate walk's
// start, facing the gate (pc_game's arguments for that first run), the save
// then edited: the arena intro seen (Start skips it), the kick armed, life kLife.
inline std::vector<std::string> first_save_args() {
  const std::string pos = std::to_string(mg::kStartX) + ",-1," + std::to_string(mg::kStartZ) + "," +
                          std::to_string(mg::kStartYaw);
  return {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage", std::to_string(mg::kStage),
          "--save-entry", "2", "--save-pos", pos};
}
inline void edit_save(SaveImage& s) {
  s.story_flags[mg::kSeenIntro / 8] |= c_u8(0x80 >> (mg::kSeenIntro % 8));
  s.life = s.life_max = kLife;
  s.weapons[1] = s.weapons[3] = 1;
}
// The presses after the continue (in play from pass 494) that bring the
// boss, as the title sequence's test presses them: Cross on the walk's
// trigger, Start in the arena intro, Up to the arena foe and a kick every 16
// frames until it falls; the title sequence then plays and spawns the boss,
// in play from kFightFrom.
inline constexpr unsigned kFightFrom = 1900;
inline std::string to_boss_presses() { return mg::gate_presses(1700); }

}  // namespace main_gate_fight

// The stage disc on stage 0x1A's overlay: the main gate and its arena. Area 2
// holds the gate, whose walk (a trigger under the player's start, Cross
// there) leads him through it and marks the arena intro's flag; the area's
// handler then starts the arena intro, which plays its stream, leaves the
// player in area 15 with the arena foe and, once the foe falls, the title
// sequence brings the boss in with its HUD bar. The overlay's tables lie at
// their addresses: the area handler rows, the scenes' step tables, cue rows,
// camera scripts and spawn records, the kind tables and routine tables of
// the gate, the kind-0x13 actors, the foe's limbs and tints, the boss's. The
// cast draws with the disc's foe model.
#pragma once
#include <string>
#include <vector>

#include "bind/st1a.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/core/boot_disc.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/kit/scene_kit.h"

namespace main_gate_disc {

inline constexpr u32 kStage = 0x1A;
// Free overlay space (where the overlay's code would lie) for the area's
// lists, the card screen's texts and the disc's scripts.
inline constexpr Ps1Address kLists = 0x80108000, kCardTexts = 0x80109000, kScripts = 0x8010A000;
// The overlay's kind tables and area handler rows.
inline constexpr Ps1Address kKinds20 = 0x8012D648, kKinds40 = 0x8012D7C0, kKinds60 = 0x8012D81C,
                            kEffectKinds = 0x8012D8FC, kKindsE0 = 0x8012DA0C;
inline constexpr Ps1Address kAreaRows = 0x8012E8DC;
// The overlay's tables reach to its zeroed work after 0x80139700.
inline constexpr Ps1Address kOverlayEnd = 0x80139800;

inline stage_disc::Overlay overlay_1a() {
  return {kStage,     game_fn_addr(st1a::Stg_install_object_tables), game_fn_addr(st1a::Stg_entry_setup),
          0x8012DAFC, 0x8012E4CC, 0x8012E0E0, 0x8012E510, 0x8012E810, 0x8012E7B8, 0x8012CF28, kKinds20, 0, kLists, 0, {},
          {}};
}

// The grid: 12 x 12 cells from cell (60, 62), world x -2048 to 4095 and z
// -1024 to 5119, over the arena (centre x 0, z 1024) and the gate before it.
inline constexpr u8 kGridX = 60, kGridZ = 62;
inline constexpr u32 kGridCells = 12;
inline constexpr u32 cell_x(i32 x) { return static_cast<u32>((x + 2048) / 512); }
inline constexpr u32 cell_z(i32 z) { return static_cast<u32>((z + 1024) / 512); }
// The areas the stage's scenes move through: each the same grid, layers,
// environment and exits; area 2's spawn list holds the gate.
inline constexpr u32 kAreas = 17;

// The game is continued in area 2 at the gate walk's start, facing the gate
// (+z, yaw 2048); the trigger under him (map opcode 0x54, bit 5) starts the
// walk when Cross is pressed there. The gate stands ahead of him, its two
// tiles (points 0x801336A8 and 0x801336B0) at z 640; the walk holds him,
// opens the gate and walks him in until his z passes 768.
inline constexpr i16 kStartX = 0, kStartZ = 400, kStartYaw = 2048;
inline constexpr i16 kGateX = -512, kGateZ = 640;
inline constexpr u32 kWalkBit = 5;
inline constexpr Ps1Address kGateRow = 0x80133664, kGateSetups = 0x80133678, kGateSteps = 0x80133690,
                            kGatePoints = 0x801336A8;
inline constexpr u8 kGateKind = 0x37;
// Story flags: the gate walk's end (the arena intro starts), the arena
// foe's defeat (the title sequence starts), the boss's defeat; the scene-seen
// flags of the intro and the title sequence.
inline constexpr u32 kFlagIntro = 0x57, kFlagFoeDown = 0x58, kFlagBossDown = 0x6C;
inline constexpr u32 kSeenIntro = 0x380 + 0x44, kSeenTitle = 0x380 + 0x45;

// Map tiles: the trigger, the gate's two, the title sequence's two gate
// tiles at z 2816 (x -256 and 256), all floor slabs at the ground's height;
// every part list the scenes swap in is a floor slab too.
inline constexpr u32 kTriggerTile = 3, kGateTiles[2] = {4, 5}, kArenaTiles[2] = {6, 7};
inline constexpr i16 kArenaTileZ = 2816, kArenaTileX[2] = {-256, 256};
inline constexpr u32 kSwapIds[] = {0x10060400, 0x10060500, 0x60400, 0x60500, 0x40A00, 0x40B00, 0x31500};
inline constexpr Ps1Address kIdTableEnd = kStageIdTableAddr + 8 * (std::size(kSwapIds) + 1);

// The scenes: their step tables, camera scripts, cue rows and spawn records.
inline constexpr Ps1Address kStepTables[4] = {0x8012E94C, 0x8012FED8, 0x80130508, 0x80130514};
inline constexpr Ps1Address kIntroCamera = 0x8012F894, kIntroCues = 0x8012FE48, kIntroSpawn = 0x8012F7A4;
inline constexpr Ps1Address kArea2List = 0x8012E944;
inline constexpr Ps1Address kTitleCamera = 0x8012FFB4, kTitleFirstCues = 0x80130000, kTitleSpawn = 0x8012FF64,
                            kTitleCamera2 = 0x80130010, kTitleCues = 0x80130498;
// The players' byte-script pairs of the intro and the title sequence: their
// tables (entries until the next table) name one script that holds value 0.
inline constexpr Ps1Address kPairTables[4][2] = {
    {0x8012F74C, 0x8012F794}, {0x8012F794, 0x8012F7A4}, {0x8012FF0C, 0x8012FF50}, {0x8012FF50, 0x8012FF64}};

// The XA streams (group 2): file 1 (entry 31) holds the intro's pair 0x1F
// and the title sequence's pairs 0x21 and 0x22, file 0 (entry 32) the
// finale's pair 0x1F; each pair is a stretch of the track on channel 1.
inline constexpr u32 kIntroStream = 0x2001001F, kTitleStream = 0x20010021, kTitleStream2 = 0x20010022,
                     kFinaleStream = 0x2000001F;
inline constexpr u32 kXaEntry = 31, kXaLba = 1500, kXaSectors = 400, kFinaleXaEntry = 32, kFinaleXaLba = 2500;
// Free boot data for the stream tables' rows: both files' pair lists share
// one base whose rows 0x1F to 0x22 lie in 0x8008FF40-0x8008FF5F, then the
// group's file list and its pair-list list.
inline constexpr Ps1Address kPairs = 0x8008FF40 - 8 * 0x1F, kXaFiles = 0x8008FF60, kXaPairLists = 0x8008FF68;
// The data packs the scenes queue: 19 (the intro, and again on its skip),
// 191 (the title sequence's second half, and again on its skip), 192 and
// 193 (the finale's); each brings one word of a free overlay page, the
// pack's number.
inline constexpr u32 kScenePacks[] = {19, 191, 192, 193};
inline constexpr Ps1Address kPackMarks = 0x8010B000;

// The kind-0x13 actors: the routine list by slot (0 the scenes' actors that
// pick their routine by subtype, 1 the scene-synced figure, 2 the arena
// foe) and the kind's routine table: entries 79 + subtype pick slot 0's
// variant, 75 + mode and 77 + mode are the two variants' modes (variant 0
// runs the scene routines of entries 58 + sub-cue), 173 + mode the foe's.
inline constexpr u8 kActorKind = 0x13, kBossKind = 0x16;
inline constexpr Ps1Address kKind13Routines = 0x80132AEC;
// The foe's tables: states, probe rows, hit-volume flag words (class 4,
// which the kick's class 2 meets), weight rows and candidates (the idle bob
// and the fade and reappearance), the limbs' states and probe. The foe
// reappears 768 from the arena's centre toward where it was: at z 1792.
inline constexpr Ps1Address kFoeStates = 0x80132DAC, kFoeProbeRows = 0x80132DE4, kFoeFlagWords = 0x80132DF0,
                            kFoeWeights = 0x80132EBC, kFoeCandidates = 0x80132EDC, kLimbStates = 0x8013917C,
                            kLimbProbe = 0x8013918C;
inline constexpr u8 kLimbKind = 0x34, kTintKind = 0x33;
inline constexpr i16 kFoeZ = 1792;
// The limbs' frame routine picks their mode from a mode table; the tints'
// modes are the carried-shot kind's table.
inline constexpr Ps1Address kLimbModes = 0x80132AD4, kTintModes = 0x80133134;
// The kinds' parameter rows (class 0x40, as the game start selects them):
// the foe's hit point 1 (life 128: sixteen kicks, each of 8), the boss's 1.
inline constexpr Ps1Address kKindParams40 = 0x8008EF64, kParamRows = 0x8008FEB0;  // free boot data to 0x8008FEF0
inline constexpr u8 kFoeHitPoints = 1, kBossHitPoints = 1;
// The HUD's object bars (sprite sets 0 and 1; the foe's and the boss's bars
// use set 1): their frame a 24 x 6 sprite ending 8 left of the row's
// point, their fill from that point leftward, a pixel per 256 of life, 6
// pixels high, in the HUD's colour (the fill tinted by the bar's colour word).
inline constexpr i32 kBarRight = 288, kBarTop = 16, kBarHeight = 6;
// The boss's tables.
inline constexpr Ps1Address kBossModes = 0x80132EE4, kBossStates = 0x80132EF0, kBossSpheres = 0x80132F90,
                            kBossValues = 0x80133020;

inline void lay_stream() {
  ps1_w32(kXaGroupFileTable + 4 * 2, kXaFiles);
  kit_words(kXaFiles, {kFinaleXaEntry, kXaEntry});
  ps1_w32(kXaGroupEntryTable + 4 * 2, kXaPairLists);
  kit_words(kXaPairLists, {kPairs, kPairs});
  for (const u32 s : {kFinaleStream, kIntroStream, kTitleStream, kTitleStream2})
    kit_words(kPairs + 8 * (s & 0xFFFF), {0x01000000, kXaSectors});
}

// A kind's class-0x40 parameter rows 0 and 1: hit points, knock-back 50, hit-volume values 10-14.
inline void lay_params(u8 kind, u8 hit_points, Ps1Address rows) {
  ps1_w32(kKindParams40 + 4 * kind, rows);
  for (u32 n = 0; n < 2; ++n) {
    const u8 row[8] = {hit_points, 50, 10, 11, 12, 13, 14, 0};
    kit_bytes(rows + 16 * n + 8, row, 8);
  }
}

// A model row for (class, kind, variant) drawing the disc's foe model,
// whose mesh here has 25 like sections: the records that ride on a joint
// (the foe's limbs, the boss's carried objects) draw the joint's section.
inline void model_row(KitStage& data, u8 cls, u8 kind, u8 variant) {
  ModelEntryRow row = stage_disc::lay_foe_model(data);
  KitSection body;
  body.verts = {{-400, -960, 0}, {400, -960, 0}, {-400, 0, 0}, {400, 0, 0}};
  body.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  body.tex_word = (stage_disc::kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, std::vector<KitSection>(25, body));
  for (u32 i = 0; i < 3; ++i) ps1_w32(row.model + offsetof(ModelSet, mesh) + 4 * i, mesh);
  row.cls = cls;
  row.kind = kind;
  row.variant = variant;
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = row;
  ps1_w32(kStageModelEntryTableAddr, n + 1);
}

// A model row for a prop (class 0xE0) of (kind, variant): an upright square
// 512 wide and 400 high in the foe's colour, wound both ways.
inline void prop_row(KitStage& data, u8 kind, u8 variant) {
  KitSection square;
  square.verts = {{-256, -400, 0}, {256, -400, 0}, {-256, 0, 0}, {256, 0, 0}};
  square.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                  KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  square.tex_word = (stage_disc::kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {square});
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) =
      ModelEntryRow{0xE0, kind, variant, 0, kit_model_set(data, {mesh, mesh, mesh}), 0, 0};
  ps1_w32(kStageModelEntryTableAddr, n + 1);
}

// The area handler rows (sub-area 0's list by area) and the scenes' machinery.
inline void lay_scenes() {
  const Ps1Address list = kLists + 0x800;
  ps1_w32(kAreaRows, list);
  const u32 idle = game_fn_addr(st1a::MainGate_step_area_04_idle);
  kit_words(list, {game_fn_addr(st1a::MainGate_step_area_00_raise_pending_chapter),
                   game_fn_addr(st1a::MainGate_step_area_01_scene), game_fn_addr(st1a::MainGate_step_area_02_intro), idle,
                   idle, idle, game_fn_addr(st1a::MainGate_step_area_06_idle),
                   game_fn_addr(st1a::MainGate_step_area_07_idle), game_fn_addr(st1a::MainGate_step_area_08_idle),
                   game_fn_addr(st1a::MainGate_step_area_09_idle), game_fn_addr(st1a::MainGate_step_area_0A_idle),
                   game_fn_addr(st1a::MainGate_step_area_0B_idle), game_fn_addr(st1a::MainGate_step_area_0C_idle),
                   game_fn_addr(st1a::MainGate_step_area_0D_idle), game_fn_addr(st1a::MainGate_step_area_0E_idle),
                   game_fn_addr(st1a::MainGate_step_area_15_boss_progress),
                   game_fn_addr(st1a::MainGate_step_area_10_idle)});
  ps1_w32(kStageTriggerTable + 4 * kStage, game_fn_addr(st1a::Stg_area_row_handler_run));
  KitScenePlay::scene(0x43, game_fn_addr(st1a::Stg_dispatch_f04));
  KitScenePlay::scene(0x44, game_fn_addr(st1a::Stg_dispatch_f04_b));
  KitScenePlay::scene(0x45, game_fn_addr(st1a::Stg_dispatch_f04_c));
  KitScenePlay::scene(0x46, game_fn_addr(st1a::Stg_dispatch_f04_d));
  kit_words(kStepTables[0], {game_fn_addr(st1a::MainGate_setup_area_1_intro),
                             game_fn_addr(st1a::MainGate_step_area_1_intro_input),
                             game_fn_addr(st1a::MainGate_step_area_1_player_setup)});
  kit_words(kStepTables[1], {game_fn_addr(st1a::MainGate_setup_arena_intro),
                             game_fn_addr(st1a::MainGate_step_arena_intro_input),
                             game_fn_addr(st1a::MainGate_step_arena_start)});
  kit_words(kStepTables[2], {game_fn_addr(st1a::MainGate_begin_title_sequence), game_fn_addr(st1a::MainGate_step_title_input),
                             game_fn_addr(st1a::MainGate_step_arena_entry_setup)});
  kit_words(kStepTables[3], {game_fn_addr(st1a::MainGate_setup_finale_scene), game_fn_addr(st1a::MainGate_step_finale_input),
                             game_fn_addr(st1a::MainGate_finish_finale_scene)});
  // Area 2's scene list: nothing to spawn.
  kit_words(kArea2List, {0, kLists + 0x900});
  // The byte scripts of the players' pairs: value 0, held.
  const u8 hold[2] = {0, 0x7E};
  kit_bytes(kScripts, hold, 2);
  for (const auto& t : kPairTables)
    for (Ps1Address a = t[0]; a < t[1]; a += 4) ps1_w32(a, kScripts);
  lay_stream();
}

// The scene cameras: over the arena's centre, from behind the player's side.
inline void camera(Ps1Address at) {
  const auto fx = [](i32 v) { return static_cast<u32>(v) << 16; };
  KitScenePlay::camera_script(at, {0x10000000, fx(0), fx(-200), fx(1600), 0x11000000, fx(0), fx(400), fx(2400),
                                   0xFF000000});
}

// The arena intro's rows: the load of its pack and stream, then its actor's
// rows (sub-cues 1 and 3) long enough for a Start to meet them, the end.
// Its actor in slot 0: the kind-0x13 scenes' actor (subtype 0) at the arena's centre.
inline void lay_intro(KitStage& data) {
  camera(kIntroCamera);
  const auto cue = [](auto f) { return game_fn_addr(f); };
  KitScenePlay::cues(kIntroCues, {{0, 0x00, 2000, cue(st1a::MainGate_arena_cue_00_load_scene_data)},
                                  {0, 0x01, 120, cue(st1a::MainGate_arena_cue_01_advance_linked_actor)},
                                  {0, 0x03, 400, cue(st1a::MainGate_arena_cue_03_place_player_and_effects)},
                                  {0xFF, 0, -1, game_fn_addr(Scene_idle_handler)}});
  SceneSpawnRecord& s = ps1_rec<SceneSpawnRecord>(kIntroSpawn);
  s = SceneSpawnRecord{};
  s.slot = 0;
  s.kind = kActorKind;
  s.pool_class = 0x40;
  s.header_4 = 0;
  s.y = -193;
  s.z = 1024;
  // The kind-0x13 routine list and table.
  const Ps1Address routines = kLists + 0xA00;
  ps1_w32(kKinds40 + 4 * kActorKind, routines);
  kit_words(routines, {game_fn_addr(st1a::MainGate_step_kind_13_actor), game_fn_addr(st1a::MainGate_step_kind_13_sub_1_actor),
                       game_fn_addr(st1a::MainGate_step_kind_13_sub_2_actor)});
  const auto entry = [](u32 n, u32 fn) { ps1_w32(kKind13Routines + 4 * n, fn); };
  entry(58 + 0x01, game_fn_addr(st1a::MainGate_step_kind_13_scene_01_anim_11));
  entry(58 + 0x02, game_fn_addr(st1a::MainGate_step_kind_13_scene_02_anims_12_13));
  entry(58 + 0x04, game_fn_addr(st1a::MainGate_step_kind_13_scene_04_anims_14_00));
  entry(58 + 0x05, game_fn_addr(st1a::MainGate_step_kind_13_scene_05_track_cues));
  entry(58 + 0x0E, game_fn_addr(st1a::MainGate_step_kind_13_scene_0E_track_cues));
  entry(58 + 0x10, game_fn_addr(st1a::MainGate_step_kind_13_scene_10_anim_15));
  entry(75, game_fn_addr(st1a::St1a_actor_init_with_owner));
  entry(76, game_fn_addr(st1a::MainGate_step_kind_13_scene_indexed_mode));
  entry(79, game_fn_addr(st1a::MainGate_step_kind_13_variant_0));
  model_row(data, 0x40, kActorKind, 0);
  // The props of sub-cue 3: kind 0x37 subtypes 4 and 5.
  kit_words(kGateSetups + 4 * 4, {game_fn_addr(st1a::MainGate_init_kind_37_variants_4_5),
                                  game_fn_addr(st1a::MainGate_init_kind_37_variants_4_5)});
  kit_words(kGateSteps + 4 * 4, {game_fn_addr(st1a::MainGate_step_kind_37_variant_4_5_idle),
                                 game_fn_addr(st1a::MainGate_step_kind_37_variant_4_5_idle)});
  for (u8 v : {4, 5}) prop_row(data, kGateKind, v);
}

// The gate (kind 0x37 subtype 0) and its other half in area 2, and the walk.
inline void lay_gate(KitStage& data, Ps1Address row_at) {
  AreaSpawnRow& gate = ps1_rec<AreaSpawnRow>(row_at);
  gate = AreaSpawnRow{};
  gate.flags = 1;
  gate.pool_class = 0xE0;
  gate.kind = kGateKind;
  gate.x = kGateX;
  gate.y = -1;
  gate.z = kGateZ;
  ps1_w32(kKindsE0 + 4 * kGateKind, game_fn_addr(st1a::Stg_dispatch_and_queue_contact));
  kit_words(kGateRow + 8, {game_fn_addr(st1a::Stg_dispatch_subtype_e), game_fn_addr(st1a::Stg_dispatch_subtype_f),
                           game_fn_addr(st1a::St1a_defer_classE0_free_7F1C)});
  kit_words(kGateSetups, {game_fn_addr(st1a::MainGate_init_kind_37_variant_0),
                          game_fn_addr(st1a::MainGate_init_kind_37_variant_1)});
  kit_words(kGateSteps, {game_fn_addr(st1a::Stg_step_maingate_intro),
                         game_fn_addr(st1a::MainGate_step_kind_37_variant_1_follow_link)});
  for (u32 g = 0; g < 2; ++g) {
    ps1_store<i16>(kGatePoints + 8 * g, static_cast<i16>(-256 + 512 * static_cast<i32>(g)));
    ps1_store<i16>(kGatePoints + 8 * g + 2, 0);
    ps1_store<i16>(kGatePoints + 8 * g + 4, kGateZ);
  }
  for (u8 v : {0, 1}) prop_row(data, kGateKind, v);
}

// The arena foe (slot 2 of the kind-0x13 list): its modes, states, the
// candidates of its choice (the idle bob and the fade and reappearance), its
// limbs (their frame routine's mode table and states) and the screen tints
// its bob makes (whose own modes the design does not give: they end at once).
inline void lay_foe() {
  const auto entry = [](u32 n, u32 fn) { ps1_w32(kKind13Routines + 4 * n, fn); };
  entry(173, game_fn_addr(st1a::Stg_foe_init_combat_actor));
  entry(174, game_fn_addr(st1a::Stg_foe_step_combat_actor));
  entry(175, game_fn_addr(st1a::St1a_defer_class40_free_9AF8));
  kit_words(kFoeStates, {game_fn_addr(st1a::Stg_foe_step_idle_bob), game_fn_addr(st1a::Stg_foe_step_hop_attack),
                         game_fn_addr(st1a::Stg_foe_step_fade_reappear), game_fn_addr(st1a::Stg_foe_step_spinning_rings),
                         game_fn_addr(st1a::Stg_foe_step_spin_and_fade), game_fn_addr(st1a::Stg_foe_step_drop_to_ground),
                         game_fn_addr(st1a::Stg_foe_step_sequential_rings),
                         game_fn_addr(st1a::St1a_bob_one_cycle_then_set_flag_58)});
  const Ps1Address probe = kLists + 0xB00;
  kit_box(probe, -64, 64, -64, 64, -100, 0);
  kit_words(kFoeProbeRows, {0, probe, 0});
  kit_words(kFoeFlagWords, {0x04000000, 0x04000000, 0x04000000});
  // The choices alternate between the opening row, which picks the fade,
  // and the life rows, which pick the bob: the foe fades once, comes to
  // stand at z 1792 (768 from the arena's centre) and then bobs there
  // between fades.
  const u8 fade[5] = {0, 1, 0, 1, 0}, bob[5] = {1, 0, 1, 0, 1};
  kit_bytes(kFoeWeights, fade, 5);
  for (u32 row = 1; row < 3; ++row) kit_bytes(kFoeWeights + 8 * row, bob, 5);
  const u8 candidates[5] = {0, 2, 0, 2, 0};
  kit_bytes(kFoeCandidates, candidates, 5);
  lay_params(kActorKind, kFoeHitPoints, kParamRows);
  // The limbs.
  ps1_w32(kKinds60 + 4 * kLimbKind, game_fn_addr(st1a::St1a_dispatch_actor_chaser));
  kit_words(kLimbModes, {game_fn_addr(st1a::Stg_init_owner_driven_part), game_fn_addr(st1a::Stg_step_owner_driven_part),
                         game_fn_addr(st1a::St1a_defer_record_10C_free_367C)});
  kit_words(kLimbStates, {game_fn_addr(st1a::MainGate_step_foe_part_idle), game_fn_addr(st1a::Stg_step_part_drop_and_rise),
                          game_fn_addr(st1a::MainGate_step_foe_part_drop_and_return),
                          game_fn_addr(st1a::MainGate_move_and_reattach_foe_part)});
  kit_box(kLimbProbe, -16, 16, -16, 16, -32, 0);
  // The kind's modes: the set-up, the carried shot's step, the trail's fade
  // (mode 7), the count-up (8); the tints (9 and 10).
  ps1_w32(kKinds60 + 4 * kTintKind, game_fn_addr(st1a::St1a_dispatch_carried_shot_effect));
  kit_words(kTintModes, {game_fn_addr(st1a::St1a_init_carrier_attachment), game_fn_addr(st1a::St1a_step_carried_shot)});
  kit_words(kTintModes + 4 * 7, {game_fn_addr(st1a::St1a_step_flash_fade_out), game_fn_addr(st1a::St1a_step_kind_FE_count_up)});
  for (u32 mode : {9u, 10u}) ps1_w32(kTintModes + 4 * mode, game_fn_addr(st1a::St1a_defer_record_10C_free_0E50));
  // The kick lands on the foe's class: the player's weapon class (2) meets 4.
  ps1_w8(kClassMatrixAddr + 2, ps1_r8(kClassMatrixAddr + 2) | (0x80 >> 4));
  ps1_w8(kClassMatrixAddr + 4, ps1_r8(kClassMatrixAddr + 4) | (0x80 >> 2));
}

// The title sequence's rows: the intro-effect row while the first fade
// ends, then the transition row (its actor's frame 230 moves it on: the
// fade, the second half's pack and stream), the end. Its actor in slot 0:
// the kind-0x13 scenes' actor of subtype 1, which counts the transition's
// frames. The particles of the intro-effect row are the stage's kind 0x21.
inline constexpr Ps1Address kParticleTexture = 0x801393C0;
inline void lay_title(KitStage& data) {
  camera(kTitleCamera);
  camera(kTitleCamera2);
  KitScenePlay::cues(kTitleFirstCues, {{0xFF, 0, -1, game_fn_addr(Scene_idle_handler)}});
  KitScenePlay::cues(kTitleCues, {{0, 0x00, 120, game_fn_addr(st1a::Stg_intro_effect_step)},
                                  {0, 0x03, 2000, game_fn_addr(st1a::Stg_transition_step)},
                                  {0xFF, 0, -1, game_fn_addr(Scene_idle_handler)}});
  SceneSpawnRecord& s = ps1_rec<SceneSpawnRecord>(kTitleSpawn);
  s = SceneSpawnRecord{};
  s.slot = 0;
  s.kind = kActorKind;
  s.pool_class = 0x40;
  s.subtype = 1;
  s.y = -193;
  s.z = 1024;
  const auto entry = [](u32 n, u32 fn) { ps1_w32(kKind13Routines + 4 * n, fn); };
  entry(77, game_fn_addr(st1a::St1a_init_actor_owner_states));
  entry(78, game_fn_addr(st1a::MainGate_step_kind_13_variant_1_scene_cues));
  entry(80, game_fn_addr(st1a::MainGate_step_kind_13_variant_1));
  model_row(data, 0x40, kActorKind, 1);
  ps1_w32(kEffectKinds + 4 * 0x21, game_fn_addr(st1a::MainGate_dispatch_particle_variant));
  for (u32 row = 0; row < 8; ++row) {
    const u8 cell[4] = {0, 0, 16, 16};
    kit_bytes(kParticleTexture + 4 * row, cell, 4);
  }
}

// The boss (kind 0x16, slot 0 of its list): its modes, the states of its
// fight, its hit spheres (all on joint 0) and their values (class 4), its
// hit points; its model the disc's foe model.
inline void lay_boss(KitStage& data) {
  const Ps1Address routines = kLists + 0xA20;
  ps1_w32(kKinds40 + 4 * kBossKind, routines);
  kit_words(routines, {game_fn_addr(st1a::MainGate_step_kind_16_actor)});
  kit_words(kBossModes, {game_fn_addr(st1a::MainGate_kind_16_mode_0_init), game_fn_addr(st1a::MainGate_kind_16_mode_1_step),
                         game_fn_addr(st1a::MainGate_step_kind_16_joint_bursts)});
  kit_words(kBossStates, {game_fn_addr(st1a::Stg_boss_step_opening_wait), game_fn_addr(st1a::Stg_boss_step_select_attack),
                          game_fn_addr(st1a::Stg_boss_step_charge_attack), game_fn_addr(st1a::Stg_boss_step_leap_attack),
                          game_fn_addr(st1a::Stg_boss_step_aimed_shot_volley),
                          game_fn_addr(st1a::Stg_boss_step_release_linked_object),
                          game_fn_addr(st1a::Stg_boss_step_alternating_quakes),
                          game_fn_addr(st1a::Stg_boss_step_enter_defeat)});
  for (u32 i = 0; i < 18; ++i) {
    const Ps1Address e = kBossSpheres + 8 * i;
    kit_words(e, {0, 0});
    ps1_store<i16>(e + 2, -64);
    ps1_w8(e + 6, 100);
  }
  for (u32 i = 0; i < 16; ++i) ps1_w32(kBossValues + 4 * i, 0x04000010);
  lay_params(kBossKind, kBossHitPoints, kParamRows + 0x20);
  model_row(data, 0x40, kBossKind, 0);
}

inline constexpr i32 kBarFrameWidth = 24;
inline void lay_bars() {
  const u16 clut = static_cast<u16>(stage_disc::kHudRow << 6);
  for (u32 set = 0; set < kHudBarSets; ++set) {
    const Ps1Address sprites = kHudBarSetsAddr + kHudBarSetBytes * set;
    ps1_rec<HudSprite>(sprites + sizeof(HudSprite) * kBarFrame) =
        HudSprite{0x2C808080, -kBarFrameWidth - 8, 0, kBarFrameWidth, kBarHeight, 0, 0, clut, kTileTexturePage, {}};
    ps1_rec<HudSprite>(sprites + sizeof(HudSprite) * kBarFill) =
        HudSprite{0x2C808080, 0, 0, 1, kBarHeight, 0, 0, clut, kTileTexturePage, {}};
  }
}

// The map tiles and the part lists the stage's ids name.
inline void lay_tiles(KitStage&, KitMap& map) {
  const std::vector<KitGroup> slab = {{0, 512, 0, 512, {{-1, 0, 0x02, 0}}}};
  std::vector<KitGroup> trigger = slab;
  trigger.push_back({0, 512, 0, 512, {{-1000, 1000, 0x54 << 8, kWalkBit}}});
  map.tile_cell(cell_x(kStartX), cell_z(kStartZ), kTriggerTile, 0, trigger);
  for (u32 g = 0; g < 2; ++g) map.tile_cell(cell_x(-256 + 512 * static_cast<i32>(g)), cell_z(kGateZ), kGateTiles[g], 0, slab);
  for (u32 g = 0; g < 2; ++g) map.tile_cell(cell_x(kArenaTileX[g]), cell_z(kArenaTileZ), kArenaTiles[g], 0, slab);
  const u32 parts = 0x80000000u | tile_at(kGateTiles[0]).part_list;
  for (u32 i = 0; i < std::size(kSwapIds); ++i) kit_words(kStageIdTableAddr + 8 * i, {kSwapIds[i], parts});
  kit_words(kStageIdTableAddr + 8 * std::size(kSwapIds), {0, 0});
}

inline void lay_areas(KitStage& data, const stage_disc::Overlay& o, Ps1Address rows) {
  ps1_w8(rows, 0xFF);  // area 0: the player alone
  // Area 2's list: the player at the walk's start, the gate.
  const Ps1Address area2 = kLists + 0x300;
  AreaSpawnRow& player = ps1_rec<AreaSpawnRow>(area2);
  player = AreaSpawnRow{};
  player.flags = 1;
  player.x = kStartX;
  player.y = -1;
  player.z = kStartZ;
  lay_gate(data, area2 + sizeof(AreaSpawnRow));
  ps1_w8(area2 + 2 * sizeof(AreaSpawnRow), 0xFF);
  const Ps1Address empty = kLists + 0x3F0;
  ps1_w8(empty, 0xFF);
  for (u32 a = 2; a < kAreas; ++a) {
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * a) = {kGridX, kGridZ, c_u8(kGridCells), c_u8(kGridCells),
                                                                stage_disc::kCells};
    ps1_w32(o.backgrounds + 4 * a, ps1_r32(o.backgrounds));
    ps1_w32(o.exits + 4 * a, ps1_r32(o.exits));
    ps1_w32(o.spawns + 4 * a, a == 2 ? area2 : empty);
    ps1_w32(o.env_index + 4 * a, 0);
    ps1_rec<StageEnvironment>(o.env_records + 40 * a).fog_near = 1000;
    ps1_w32(o.automap + 4 * a, 0);
    ps1_w16(stage_disc::kPackList + 2 + 2 * a, stage_disc::kAreaPack);
  }
  lay_scenes();
  lay_intro(data);
  lay_foe();
  lay_title(data);
  lay_boss(data);
  lay_bars();
}

// The disc's packs the scenes queue: one mark word each.
inline std::vector<boot_disc::BootDisc::Pack> scene_packs() {
  std::vector<boot_disc::BootDisc::Pack> p;
  for (u32 i = 0; i < std::size(kScenePacks); ++i)
    p.push_back({kScenePacks[i], "SCENE" + std::to_string(kScenePacks[i]) + ".PAK", 2100 + 10 * i,
                 kit::PackBuilder().raw(kPackMarks + 4 * i, {c_u8(kScenePacks[i]), 0, 0, 0}).end()});
  return p;
}

// The main-gate disc. Cleared RAM first (what stage_disc::build says).
// `areas` lays the areas and the stage's tables (lay_areas, or more over it).
inline stage_disc::Stage build(void (*areas)(KitStage&, const stage_disc::Overlay&, Ps1Address) = lay_areas) {
  stage_disc::Layout layout;
  layout.overlay = overlay_1a;
  layout.area0 = areas;
  layout.grid_x = kGridX;
  layout.grid_z = kGridZ;
  layout.grid_cells = kGridCells;
  layout.overlay_end = kOverlayEnd;
  layout.tiles = lay_tiles;
  // The player's clips of the stage's scenes.
  layout.scene_clips_first = 128;
  layout.scene_clips = 16;
  layout.map_more = [](kit::PackBuilder& map) {
    map.raw(kStageIdTableAddr, stage_disc::bytes_of(kStageIdTableAddr, kIdTableEnd));
  };
  stage_disc::Stage s = stage_disc::build(layout);
  s.xa.push_back({kXaEntry, "GATE", kXaLba, disc_game::pattern(kXaSectors * 2304 + 40 * 2304, 7)});
  s.xa.push_back({kFinaleXaEntry, "FINALE", kFinaleXaLba, disc_game::pattern(kXaSectors * 2304 + 40 * 2304, 9)});
  return s;
}

// The presses after the continue: Cross on the walk's trigger, Start in the
// arena intro's rows, Up from the arena's entry to 64 short of where the foe
// comes to stand, then a kick every 16 frames from pass 1040 to `last_kick`.
inline std::string gate_presses(unsigned last_kick) {
  std::string p = "pass:520 CROSS\npass:880 START\npass:930 UP,54\n";
  for (unsigned at = 1040; at <= last_kick; at += 16) p += "pass:" + std::to_string(at) + " SQUARE\n";
  return p;
}

}  // namespace main_gate_disc

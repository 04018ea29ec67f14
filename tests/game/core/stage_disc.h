// Stage 0 on a written disc: laid out in RAM as the game reads it (the boot
// executable's stage tables, the overlay image in the stage window with its
// kind and area tables, the area's map grid and tiles), then taken as the
// boot executable's bytes and as the stage's data packs.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bind/st00.h"
#include "console/sound/snd_test_util.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/pending.h"
#include "game/stages/st00/pending.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/effect_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/pack_builder.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/text_kit.h"

namespace stage_disc {

// The disc file table entries of the stage's packs and of the player's.
inline constexpr u32 kMapPack = 40, kAreaPack = 41, kHeadPack = 42, kBodyPack = 43;

// Boot data the stage tables point to (free boot data after the card tables).
inline constexpr Ps1Address kPackList = 0x8008FE80;
inline constexpr Ps1Address kLevelRows = 0x8008FF00;
inline constexpr Ps1Address kBootDataEnd = 0x80098158;  // where the loader's zeroed data begins

// Overlay 0x00's area tables (one word per area), where its area set-up reads them.
inline constexpr Ps1Address kBackgrounds = 0x8011A6F0, kExits = 0x8011AC40, kSpawns = 0x8011AB3C,
                            kEnvRecords = 0x8011AC54, kEnvIndex = 0x8011ADE4, kEnvBase = 0x8011AD1C,
                            kAutomap = 0x8011A0FC;
inline constexpr Ps1Address kOverlayEnd = 0x80123000;
// Free overlay space for the area's lists.
inline constexpr Ps1Address kLayerList = 0x80110000, kExitRows = 0x80110100, kSpawnRows = 0x80110200,
                            kArea1Spawns = 0x80110300;

// The map: a grid of 8 x 8 cells from origin cell (64, 64) (world x and z
// 0-4095), its cell table and tile data after the subgrid rows.
inline constexpr u32 kGridCells = 8;
inline constexpr Ps1Address kMapFirst = 0x8015C000, kMapEnd = 0x80168000;
inline constexpr Ps1Address kCells = 0x80165000, kTileData = 0x80166000;

// The ground's texture: page 29 (x 832, y 256) of 4-bit texels of index 1,
// its palette in row 499, entry 1 the ground's colour.
inline constexpr u32 kGroundRow = 499;
inline constexpr u16 kGround = 0x8000 | 6 << 10 | 14 << 5 | 20;
// A stripe of ground across the grid in texture entry 1 (palette row 501):
// the cells of row kStripeRow, a landmark that shows the player's walk.
inline constexpr u32 kStripeRow = 501, kStripeCells = 1;
inline constexpr u16 kStripe = 0x8000 | 20 << 10 | 28 << 5 | 4;

// Area 0 is the stage's opening, where the overlay keeps the player out of
// sight; the new game stands him at the far corner of its grid, on the way
// in: an exit trigger, taken with the reach button, whose row brings him into
// area 1 (the same grid, where he is shown) at kEnterX, kEnterZ facing -z,
// with the fade-in of an area change.
inline constexpr i16 kPlayerX = 3840, kPlayerZ = 3840;
inline constexpr i16 kEnterX = 1280, kEnterZ = 1280;
// The pad layout 0 (the new game's): Up forward, Down back, Left and Right
// turn, L1 and R1 side steps, Cross reach, Circle jump, Square the normal
// weapon, Triangle the special one, L2 snap turn, R2 aim.
inline constexpr u16 kPadLayout[16] = {0x0010, 0x0040, 0x0080, 0x0020, 0, 0, 0x0400, 0x0800,
                                       0,      0x4000, 0x2000, 0x8000, 0x1000, 0x0100, 0x0200, 0};
// The player's body: one upright textured quad under joint 0 in the ground's
// texture page, palette row 500 whose entry 1 is the body's colour.
inline constexpr u32 kBodyRow = 500;
inline constexpr u16 kBody = 0x8000 | 4 << 10 | 4 << 5 | 28;
inline constexpr Ps1Address kBodyMesh = 0x80198000;
// The HUD's sprites in palette row 503, entry 1 their colour.
inline constexpr u32 kHudRow = 503;
inline constexpr u16 kHud = 0x8000 | 6 << 10 | 30 << 5 | 30;

// The enemy of area 1 (on the disc that holds one): a ruin walker (the overlay's class-0x20 kind 4) ahead
// of the entry point, its data block where the overlay's rows read it, its
// routine list and parameter rows, and a model of five joints with one flat
// pose and 23 clips of 30 frames.
inline constexpr u32 kFoeKind = 4;
inline constexpr i16 kFoeX = 1100, kFoeZ = 800;
inline constexpr Ps1Address kWalkerBlock = 0x8011BE9C, kFoeRoutines = 0x80110400;
inline constexpr Ps1Address kKindParams = 0x8008EDC4;  // what the game start selects for class 0x20
inline constexpr Ps1Address kFoeRows = 0x8008FF80;
// What the walker drops (its rows' first word): four money crystals of class row 0.
inline constexpr u32 kFoeDrop = 0x00000004;
inline constexpr Ps1Address kFoeModel = 0x80180000;
// The walker's shot: overlay 0x00's class-0x60 kind 6.
inline constexpr Ps1Address kShotKinds = 0x8011A5D4;
inline constexpr u32 kFoeShotKind = 6;
inline constexpr u32 kFoeRow = 502;
inline constexpr u8 kFoeContact = 12;  // the damage its body deals while it attacks
inline constexpr u16 kFoe = 0x8000 | 28 << 10 | 4 << 5 | 24;
// On the fight disc the walker stands just ahead of the entry point at the
// player's side, facing him, blind (its sight reaches nowhere) and without
// wander weights, so it waits where it stands, and so never shoots; its life
// is 16, two kicks of damage 8.
inline constexpr i16 kFightFoeX = kEnterX + 70, kFightFoeZ = kEnterZ - 50;

// The arm weapon (normal weapon 1) fires the kick: its action row names the
// kick's kind in the main kind table. Its attack clip 0x60 has eight frames,
// the kick leaving on keyframe 3, no follow-up.
inline constexpr u32 kKickKind = 1;
inline constexpr u8 kKickFireKey = 3, kKickClipFrames = 8;

// The fan of lobbed shots, special weapon 6: its action row names the shot
// kind 0x86 (the kinds 0x80 + weapon count the weapons' live shots), whose
// main-table routine is the shot window's entry, at most a fan of three
// shots at special level 0 (five, seven from levels 1, 2); its attack clip
// 0x40 has eight frames, the shot leaving on keyframe 3, no follow-up; its own
// level rows give 12 energy and a range of 40 (the fan's speed, units a frame).
// The shot overlay 06 comes in the weapon's pack: the window's id word, the
// overlay's mode table, probe record and sprite cells, and the sprite's texels
// and palette in video memory. Its shots end in an impact effect (kind 0x80).
inline constexpr u32 kFanWeapon = 6, kShotKind = 0x80 + kFanWeapon, kShotPack = 44;
inline constexpr u8 kFanFireKey = 3, kFanClipFrames = 8;
inline constexpr i16 kFanEnergy = 12, kFanRange = 40;
inline constexpr Ps1Address kFanLevelRows = 0x8008FE00;
inline constexpr Ps1Address kShotOverlayEnd = 0x800D9100;
// The shots' sprite: page 14 (x 896, y 0) of 4-bit texels of index 1 under
// palette 0x3D48 (x 128, y 245), whose entry 1 is the shot's colour.
inline constexpr u16 kShot = 0x8000 | 31 << 10 | 31 << 5 | 31;
// The special muzzle (joint 4) at shoulder height ahead of the body: the
// pose build puts a joint an eighth of its skeleton offset from the record.
inline constexpr i16 kMuzzleUp = 100, kMuzzleAhead = 40;

// The stage overlay the disc's stage runs: its stage number, the routines the
// stage tables and the walker's lists name, and where its data puts the area
// tables, the class-0x20 kind table and the walker's data block. Stage 0's by
// default; `lists` is free overlay space for the area's lists.
struct Overlay {
  u32 stage;
  u32 install, entry_setup;
  Ps1Address backgrounds, exits, spawns, env_records, env_index, env_base, automap;  // 0: none
  Ps1Address kinds20, walker_block, lists;
  u32 walker_frame, walker_modes[3], walker_states[11];
};
inline Overlay overlay_00() {
  return {0, game_fn_addr(st00::Stg_install_kind_handlers), game_fn_addr(st00::Stg_entry_setup),
          kBackgrounds, kExits, kSpawns, kEnvRecords, kEnvIndex, kEnvBase, kAutomap, 0x8011A4D0, kWalkerBlock,
          kLayerList, game_fn_addr(st00::Stg_actor_frame_update),
          {game_fn_addr(st00::Stg_actor_setup), game_fn_addr(st00::Stg_actor_mode_update), game_fn_addr(func_80031824)},
          {game_fn_addr(st00::Stg_actor_wait_or_wake), game_fn_addr(st00::Stg_actor_turn_to_player),
           game_fn_addr(st00::Stg_actor_wander_walk), game_fn_addr(st00::Stg_actor_charge_at_player),
           game_fn_addr(st00::Stg_actor_back_off_and_fire), game_fn_addr(st00::Stg_bounce_update),
           game_fn_addr(st00::Stg_actor_drop_to_floor), game_fn_addr(st00::Stg_actor_hops_back),
           game_fn_addr(st00::Stg_actor_hops_forward), game_fn_addr(st00::Stg_actor_approach_pick_attack),
           game_fn_addr(st00::Stg_actor_walk_at_player_timed)}};
}

// More map chunks for a disc whose messages draw glyphs: the text kit's font
// page and the palettes of its colours 0-10.
inline void font_chunks(kit::PackBuilder& map) {
  kit_text_font();
  std::vector<u16> page, palettes;
  for (u32 v = 0; v < 84; ++v)
    for (u32 x = 0; x < 64; ++x) page.push_back(vram[(kTextFontY + v) * PC_VRAM_WIDTH + kTextFontX + x]);
  for (u32 p = 0; p < 11; ++p)
    for (u32 i = 0; i < 16; ++i) palettes.push_back(vram[(kKitFontPaletteY + p) * PC_VRAM_WIDTH + kKitFontPaletteX + i]);
  // A header holds at most 1,792 bytes of pixels: the page goes in bands of 14 rows.
  for (u32 v = 0; v < 84; v += 14)
    map.image(kChunkImage, kTextFontX, static_cast<i32>(kTextFontY + v), 64, 14,
              std::vector<u16>(page.begin() + 64 * v, page.begin() + 64 * (v + 14)));
  map.image(kChunkImage, kKitFontPaletteX, kKitFontPaletteY, 16, 11, palettes);
}

// What the disc's stage holds beyond the open ground and the player.
struct Layout {
  bool foe = false;    // the ruin walker in area 1's spawn list
  bool fight = false;  // the walker blind at the player's side (implies foe)
  i16 fight_ahead = 0;  // with fight: the walker this much further ahead of the way in's end
  i16 fight_aside = 0;  // with fight: the walker this much nearer the player's line (-x)
  bool scene = false;  // area 1's way out starts the ruin-exit scene the first time
  bool scene_starter = false;  // the stage's frame slot holds its scene starter, the intro scene its list's one row
  // With scene: the ruin-exit scene's stream on the disc, its actors, camera
  // and cue rows, the starter in the frame slot, and area 4 with a bobbing flyer.
  bool ruin_exit = false;
  bool attack = false;  // the walker at the player's side, seeing him, its body meeting his (implies foe)
  i16 attack_ahead = 0, attack_aside = 0;  // with attack: the walker this much further ahead and to +x
  u8 foe_fire_cool = 40;  // the walker's fire cool-down (its rows' byte 12): the frames it waits after a shot
  // With foe: the walker's shot kind (class 0x60, kind 6) frees its record on
  // its first frame, so the shot never flies (stage 0's overlay links no
  // enemy shot; without the row the shot's first step is a fatal error).
  bool foe_shot_vanishes = false;
  bool footsteps = false;      // the run's footfalls and their sound id row
  bool sound_bank = false;     // the stage's sound bank in its area pack
  bool fan = false;    // special weapon 6 and its shot overlay's pack
  bool life_gauge = false;  // the HUD's life gauge sprites: a segment per 16 of life
  // Every player clip from 64 up (two frames each where the disc has no clip
  // of its own), the weapon clips in the plain and the armed banks alike.
  bool all_clips = false;
  // Every weapon's action row that the disc gives no other fires the kick.
  bool every_weapon_row = false;
  // The player's body drawn from behind as well (a player walking back faces the camera).
  bool body_both_sides = false;
  bool pickup = false;      // a life pickup lying in area 1, ahead of the way in's end
  i16 pickup_dx = 0, pickup_dz = 0;  // with pickup: moved this much along x and z
  bool container = false;  // a shootable container where the fight disc's walker stands (no walker)
  bool gates = false;  // two tile gates on the way in's end cell: one behind the player, one ahead
  Overlay (*overlay)() = overlay_00;  // the stage and overlay the disc holds
  // The map grid: its first cell (x, z) and its cells each way. By default
  // kGridCells each way from (64, 64), world x and z 0-4095; the stripe row,
  // the way in's corner and the other tiles keep their cells in the grid.
  u8 grid_x = 64, grid_z = 64;
  u32 grid_cells = kGridCells;
  // Rows of area 0's spawn list after the player's and what they need:
  // written from `rows` on, the list's end marker included.
  void (*area0)(KitStage& data, const Overlay& o, Ps1Address rows) = nullptr;
  // Bytes of RAM from area_first to area_end that the area pack brings (texts the stage data names).
  Ps1Address area_first = 0, area_end = 0;
  // Where the overlay image taken from the stage window ends (an overlay whose tables lie further on).
  Ps1Address overlay_end = kOverlayEnd;
  // More chunks of the stage's map pack (pictures of its own in video memory).
  void (*map_more)(kit::PackBuilder& map) = nullptr;
  // More map tiles, laid once the grid is (their models' meshes in the stage data).
  void (*tiles)(KitStage& data, KitMap& map) = nullptr;
  // Body clips from scene_clips_first on (scene_clips of them, eight frames each) that the stage's scenes request.
  u8 scene_clips_first = 0, scene_clips = 0;
  // The stage's packs and the boot data's pack list that names them: a second
  // stage on the disc has packs and a list of its own.
  u32 map_pack = kMapPack, area_pack = kAreaPack;
  Ps1Address pack_list = kPackList;
  // A stage the game enters from another stage on the disc: its map pack
  // brings the overlay image into the stage window, so the overlay's
  // installer is the stage entry routine, which runs once the stage's packs
  // are in; the first set-up routine, which runs before they are read, is the
  // idle one.
  bool overlay_in_map_pack = false;
};

struct Stage {
  std::vector<std::string> boot;  // mkboot.py arguments
  std::vector<u8> overlay;        // the stage window's image
  std::vector<u8> map, area;      // the stage's packs
  std::vector<u8> head, body;     // the player's packs
  std::vector<u8> shot;           // the fan weapon's pack (with Layout::fan)
  // XA tracks on the disc besides the packs: entry of the disc file table, file name, first sector, sound groups.
  struct Xa {
    u32 entry;
    std::string name;
    u32 lba;
    std::vector<u8> groups;
  };
  std::vector<Xa> xa;
};

// mkboot.py arguments for the boot data that differs from `before`: one
// --bytes run for each stretch of changed bytes up to the loader's zeroed data.
inline std::vector<std::string> boot_bytes_args(const std::vector<u8>& before) {
  std::vector<std::string> args;
  for (u32 at = 0x10000; at < (kBootDataEnd & 0x1FFFFF);) {
    if (ps1ram[at] == before[at]) {
      ++at;
      continue;
    }
    std::string run;
    const u32 first = at;
    for (; at < (kBootDataEnd & 0x1FFFFF) && ps1ram[at] != before[at]; ++at)
      run += (run.empty() ? "" : ",") + std::to_string(ps1ram[at]);
    char at_text[16];
    std::snprintf(at_text, sizeof at_text, "0x%08X", PS1_KSEG0 + first);
    args.insert(args.end(), {"--bytes", std::string(at_text) + "=" + run});
  }
  return args;
}

// The runs of bytes in [first, end) that differ from `before`, joined over
// short gaps, as raw chunks of a pack.
inline void add_runs(kit::PackBuilder& b, const std::vector<u8>& before, Ps1Address first, Ps1Address end) {
  const u32 lo = first & 0x1FFFFF, hi = end & 0x1FFFFF;
  for (u32 at = lo; at < hi;) {
    if (ps1ram[at] == before[at]) {
      ++at;
      continue;
    }
    u32 last = at;
    for (u32 i = at; i < hi && i < last + 64; ++i)
      if (ps1ram[i] != before[i]) last = i;
    b.raw(PS1_KSEG0 + at, std::vector<u8>(ps1ram + at, ps1ram + last + 1));
    at = last + 1;
  }
}

inline std::vector<u8> bytes_of(Ps1Address first, Ps1Address end) {
  const u8* p = static_cast<const u8*>(ps1_to_host(first));
  return std::vector<u8>(p, p + (end - first));
}

// The foe's model: five joints hung on the root, one flat pose for every
// keyframe, 23 clips of 30 frames that end; an upright quad for every joint.
// Its model entry row for class 0x20 (the caller names the kind).
inline ModelEntryRow lay_foe_model(KitStage& data) {
  const Ps1Address pose = kFoeModel, offsets = kFoeModel + 0x80, model = kFoeModel + 0x100;
  const auto flat = kit_pose({{0, 0, 0}});
  kit_bytes(pose, flat.data(), flat.size());
  for (u32 j = 0; j < 5; ++j) {
    const u8 joint[4] = {0, static_cast<u8>(j ? 0 : 5), 0, 0};
    kit_bytes(model + 16 + 4 * j, joint, 4);
  }
  constexpr u32 kClips = 23, kFrames = 30;
  const Ps1Address clip_table = kFoeModel + 0x200, anim = clip_table + 4 * kClips;
  ps1_w32(anim, offsets);
  Ps1Address at = anim + 4 + 4 * kClips;
  for (u32 c = 0; c < kClips; ++c) {
    ps1_w32(clip_table + 4 * c, at);
    for (u32 f = 0; f < kFrames; ++f)
      kit_words(at + 8 * f, {f | 1u << 8 | u32{f + 1 == kFrames ? 0xFFu : 0u} << 24, 0});
    at += 8 * kFrames;
    ps1_w32(anim + 4 + 4 * c, at);
    for (u32 f = 0; f < kFrames; ++f) ps1_w32(at + 4 * f, pose);
    at += 4 * kFrames;
  }
  // Its mesh (every joint draws section 0): an upright quad, wound both
  // ways, in the ground's texture page with palette row 502; the walker
  // draws at an eighth of its model's size.
  KitSection body;
  body.verts = {{-400, -960, 0}, {400, -960, 0}, {-400, 0, 0}, {400, 0, 0}};
  body.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  body.tex_word = (kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {body});
  for (u32 i = 0; i < 3; ++i) ps1_w32(model + offsetof(ModelSet, mesh) + 4 * i, mesh);
  return {0x20, 0, 0, 0, model, anim, clip_table};
}

inline void lay_foe(KitStage& data, const Overlay& o, u8 fire_cool) {
  // The walker's data block: its mode routines, its eleven state routines,
  // its body box, hop tables of five hops (start 6, peak 3), wander weights.
  const Ps1Address block = o.walker_block, routines = o.lists + (kFoeRoutines - kLayerList);
  kit_words(block, {o.walker_modes[0], o.walker_modes[1], o.walker_modes[2]});
  for (u32 i = 0; i < 11; ++i) ps1_w32(block + 0x0C + 4 * i, o.walker_states[i]);
  kit_box(block + 0x38, -40, 40, -40, 40, -100, 0);
  for (u32 t = 0; t < 3; ++t)
    for (u32 hop = 0; hop < 5; ++hop) {
      ps1_w8(block + 0x44 + 12 * t + 2 * hop, 6);
      ps1_w8(block + 0x45 + 12 * t + 2 * hop, 3);
    }
  ps1_w8(block + 0x68, 16);
  // The overlay's class-0x20 kind table: kind 4's routine list, its frame routine first.
  ps1_w32(o.kinds20 + 4 * kFoeKind, routines);
  ps1_w32(routines, o.walker_frame);
  // Its parameter rows 0 and 1: 4 hit points, knock-back at 20, contact
  // kFoeContact, ledge contact 9, fire cool-down `fire_cool`, sight row 6; each dropping kFoeDrop.
  ps1_w32(kKindParams + 4 * kFoeKind, kFoeRows);
  for (u32 n = 0; n < 2; ++n) {
    ps1_w32(kFoeRows + 16 * n, kFoeDrop);
    const u8 row[8] = {4, 20, kFoeContact, 9, fire_cool, 0, 0, 6};
    kit_bytes(kFoeRows + 16 * n + 8, row, 8);
  }
  // Sight row 6: the probe travels 30 frames, holds a spotted player 30, within range 16 << 20.
  const u8 sight[4] = {30, 30, 16, 0};
  kit_bytes(kSightParamTableAddr + 4 * 6, sight, 4);
  // The player's weapon class (2) meets the foes' (4) in the pair pass, both ways.
  ps1_w8(kClassMatrixAddr + 2, ps1_r8(kClassMatrixAddr + 2) | (0x80 >> 4));
  ps1_w8(kClassMatrixAddr + 4, ps1_r8(kClassMatrixAddr + 4) | (0x80 >> 2));
  ModelEntryRow row = lay_foe_model(data);
  row.kind = kFoeKind;
  ps1_w32(kStageModelEntryTableAddr, 1);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4) = row;
}

// The life gauge: in every set (closed, opening, open) only its segments
// are drawn, each 8 x 4 pixels ending on its row, full ones in the HUD's
// palette, the part-filled top one in the stripe's, so a picture tells the
// player's life to the segment.
inline constexpr i32 kLifeGaugeX = 8, kLifeGaugeY = 136, kLifeSegmentStep = 5;
inline void lay_life_gauge() {
  for (u32 set = 0; set <= kHudLifeOpenSet; ++set) {
    const auto sprite = [set](HudLifePart k) -> HudSprite& {
      return ps1_rec<HudSprite>(hud_sprite_addr(set * kHudLifeSetSprites + k));
    };
    sprite(kLifeSegment) = HudSprite{0x2C808080, 0, -4, 8, 4, 0, 0, static_cast<u16>(kHudRow << 6), kTileTexturePage, {}};
    sprite(kLifePartial) =
        HudSprite{0x2C808080, 0, -4, 8, 4, 0, 0, static_cast<u16>(kStripeRow << 6), kTileTexturePage, {}};
  }
}

// The attack disc: the walker stands where the fight disc has it, but sees.
// The player is then close enough for its lunge (its body sphere carrying
// the row's contact value), which it picks before any shot, and the foes'
// sphere class (4) meets the player's body (class 0), so the lunge lands;
// so does the foes' shots' (class 5), which the pools step before his sphere
// is queued.
inline void lay_attack(AreaSpawnRow& foe, i16 ahead, i16 aside) {
  foe.x = static_cast<i16>(kFightFoeX + aside);
  foe.z = static_cast<i16>(kFightFoeZ - ahead);
  for (u32 cls : {4u, 5u}) ps1_w8(kClassMatrixAddr + cls, ps1_r8(kClassMatrixAddr + cls) | 0x80);
}

inline void lay_weapons() {
  kit_words(kNormalWeaponRoutineTable,
            {game_fn_addr(Weapon_step_normal_attack), game_fn_addr(Weapon_step_normal_attack)});
  kit_words(kKickRoutineTable,
            {game_fn_addr(Weapon_kick_init), game_fn_addr(Weapon_kick_step), game_fn_addr(Weapon_kick_finish)});
  const Ps1Address row = kWeaponActionRows + 12 * 1;
  const u8 arm[12] = {kKickFireKey, 5, 7, 0, 1, 0, 0, kKickKind, 0, 0, 0, 0};
  kit_bytes(row, arm, sizeof arm);
  ps1_w32(kMainKindTableAddr + 4 * kKickKind, game_fn_addr(Weapon_kick_dispatch));
}

// The scene disc: area 1's way out is a facing passage (opcode 2) over the
// cell of the way in's end, its row facing where the player arrives facing;
// the row's scene word 2 makes its first use start scene 24 in place of the
// change, and the boot's scene table names the stage's ruin-exit scene for it.
inline constexpr Ps1Address kArea1Exits = 0x80110500;
inline constexpr u32 kSceneCell = 2, kSceneTile = 2, kSceneId = 24;
inline constexpr i16 kSceneFacing = 0;
// The scene starter's list (overlay data): the opening scene's flag, which
// the opening area's entry sets, names scene 25, the stage's intro scene.
inline constexpr Ps1Address kStarterList = 0x8011ADF8;
inline constexpr u32 kIntroSceneId = 25, kIntroFlag = 0x604;

inline void lay_scene(const Layout& layout, KitMap& map) {
  if (layout.scene_starter) {
    ps1_w32(kStageTriggerTable, game_fn_addr(st00::St00_start_transition_from_event));
    kit_words(kStarterList, {kIntroFlag | kIntroSceneId << 16, 0xFFFF});
    ps1_w32(kSceneRoutineTable + 4 * kIntroSceneId, game_fn_addr(st00::St00_step_scene_01));
  }
  if (!layout.scene) return;
  ps1_w32(kExits + 4, kArea1Exits);
  const i16 at = static_cast<i16>(512 * kSceneCell + 256);
  ps1_rec<AreaExitRecord>(kArea1Exits) =
      AreaExitRecord{0, 2, 0, 0, 0, at, 0, at, kSceneFacing, kPlayerX, -1, kPlayerZ, 0};
  ps1_rec<AreaExitRecord>(kArea1Exits + sizeof(AreaExitRecord)).lock = -1;
  map.tile_cell(kSceneCell, kSceneCell, kSceneTile, 0,
                {{0, 512, 0, 512, {{-1, 0, 0x02, 0}}}, {0, 512, 0, 512, {{-1000, 1000, 2 << 8, 0}}}});
  ps1_w32(kSceneRoutineTable + 4 * kSceneId, game_fn_addr(st00::St00_step_cd_scene_1_then_request_stage00_entry4));
}

// The ruin-exit disc (on the scene disc). The stage's frame slot holds its
// scene starter, whose one row names the ruin-exit scene's own flag 0x606,
// which play never sets. The scene's voice stream 0x20000001 is group 2's
// file 0 (entry 31 of the disc file table), its pair 1 the XA track's
// sectors 0-300 on channel 1; the track runs on 500 sectors past them, which
// the drive reads on into while a save at a moment holds the frame loop (the
// supervisor pauses a stream only between frames). Its two actors (the
// overlay's class-0x20 kind 5, the foe's model and colour) stand ahead of
// the passage, 200 apart; the scene camera keeps the follow camera's turn
// and distance over their middle. Its cue rows play the actors' clips and
// end after 150 frames.
// Area 4, where the scene's change leads (the player at the origin): the
// same grid, and a bobbing flyer (kind 6, subtype 0, the foe's model) over
// the ground's middle, bobbing 40 up and down in 64 frames. The change comes
// with no fade-in, under the black that the scene's closing fade left; area
// 4's entry sets flag 0x605, which the starter's second row pairs with the
// stage's leaving scene (scene 26), whose fade-in brings the picture up. Its
// camera looks a sixteenth of a turn down at the flyer's middle from 1024
// away (a turn of its own: the camera that area 4's entry reset looks nearly
// level, close to the ground); its voice stream 0x20000002 is pair 2 of the same file, the same
// sectors; its one cue row is long, so that it plays on past the runs' last
// moments (its end asks for stage 2, which this disc lacks).
inline constexpr u32 kExitStream = 0x20000001, kXaEntry = 31, kXaLba = 1500, kXaSectors = 300, kXaTrackSectors = 800;
inline constexpr Ps1Address kStreamTables = 0x8008FC00;
inline constexpr u32 kExitFlag = 0x606, kSceneSeenFlag = 0x380 + kSceneId;
inline constexpr Ps1Address kExitSpawns = 0x8011BB14, kExitCamera = 0x8011BB3C, kExitCues = 0x8011BE44;
inline constexpr u32 kSceneActorKind = 5, kFlyerKind = 6;
inline constexpr i16 kSceneActorZ = kEnterZ - 300, kSceneActorApart = 200;
inline constexpr Ps1Address kFlyerRows = 0x8011BF60, kArea4Spawns = 0x80110700;
inline constexpr i16 kFlyerX = 2048, kFlyerY = -200, kFlyerZ = 2048, kFlyerAmplitude = 40, kFlyerPeriod = 64;
inline constexpr u32 kLeaveStream = 0x20000002, kLeaveFlag = 0x605, kLeaveSceneId = 26;
inline constexpr Ps1Address kLeaveCamera = 0x8011B4B4, kLeaveCues = 0x8011BA4C;
inline constexpr i16 kLeaveRowFrames = 600;
inline constexpr i32 kLeaveLookY = kFlyerY - 60, kLeavePitch = 256, kLeaveDistance = 1024;
// The scene actors' state table: clip 0 held, then clips 21 and 22 played.
inline constexpr Ps1Address kSceneActorStates = 0x8011C80C;

inline void lay_ruin_exit(KitStage& data, const Overlay& o) {
  ps1_w32(kStageTriggerTable, game_fn_addr(st00::St00_start_transition_from_event));
  kit_words(kStarterList, {kExitFlag | kSceneId << 16, kLeaveFlag | kLeaveSceneId << 16, 0xFFFF});
  ps1_w32(kSceneRoutineTable + 4 * kLeaveSceneId,
          game_fn_addr(st00::St00_step_cd_scene_2_then_request_stage02_entry0));
  // The stream tables in the boot executable.
  const Ps1Address files = kStreamTables, entries = kStreamTables + 0x10, pairs = kStreamTables + 0x20;
  ps1_w32(kXaGroupFileTable + 4 * 2, files);
  kit_words(files, {kXaEntry});
  ps1_w32(kXaGroupEntryTable + 4 * 2, entries);
  kit_words(entries, {pairs});
  for (u32 stream : {kExitStream, kLeaveStream}) kit_words(pairs + 8 * (stream & 0xFFFF), {0x01000000, kXaSectors});
  // The actors: their kinds' routine lists, the scene actors' state routines, the model rows.
  const Ps1Address actor_routines = o.lists + 0x410, flyer_routines = o.lists + 0x420;
  ps1_w32(o.kinds20 + 4 * kSceneActorKind, actor_routines);
  ps1_w32(actor_routines, game_fn_addr(st00::Stg_init_or_step_object_d));
  kit_words(kSceneActorStates, {game_fn_addr(st00::St00_step_anim_pose),
                                game_fn_addr(st00::St00_start_anim_15_then_step_pose),
                                game_fn_addr(st00::St00_play_anim_16)});
  ps1_w32(o.kinds20 + 4 * kFlyerKind, flyer_routines);
  ps1_w32(flyer_routines, game_fn_addr(st00::Stg_init_or_step_object_b));
  ModelEntryRow row = lay_foe_model(data);
  u32 rows = ps1_r32(kStageModelEntryTableAddr);
  for (u32 kind : {kSceneActorKind, kFlyerKind}) {
    row.kind = c_u8(kind);
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * rows++) = row;
  }
  ps1_w32(kStageModelEntryTableAddr, rows);
  for (u32 n = 0; n < 2; ++n) {
    SceneSpawnRecord& a = ps1_rec<SceneSpawnRecord>(kExitSpawns + sizeof(SceneSpawnRecord) * n);
    a.slot = c_u8(n);
    a.kind = kSceneActorKind;
    a.pool_class = 0x20;
    a.x = static_cast<i16>(kEnterX + (n == 0 ? -1 : 1) * kSceneActorApart / 2);
    a.z = kSceneActorZ;
  }
  kit_words(kExitCamera,
            {0x10000000, static_cast<u32>(kEnterX) << 16, 0, static_cast<u32>(kSceneActorZ) << 16, 0xFF000000});
  struct Cue {
    u8 cue, sub_cue;
    i16 frames;
    u32 handler;
  };
  const Cue cues[] = {{0, 0, 20, game_fn_addr(st00::St00_step_ruin_scene_cue_slot0_mode_1)},
                      {0, 1, 40, game_fn_addr(st00::St00_cue_set_actor_mode_1)},
                      {0, 2, 40, game_fn_addr(st00::St00_cue_set_actor_byte_128)},
                      {1, 0, 30, game_fn_addr(st00::St00_step_ruin_scene_cue_slot1_mode_2_pool_flags)},
                      {1, 1, 20, game_fn_addr(st00::Title_cue_reset_actor_state_c)},
                      {0xFF, 0, -1, game_fn_addr(st00::St00_idle_ruin_scene_cue_02_group0)}};
  const auto write_cues = [](Ps1Address at, const Cue* rows, u32 n) {
    for (u32 i = 0; i < n; ++i) {
      SceneCueRecord& r = ps1_rec<SceneCueRecord>(at + 8 * i);
      r.cue = rows[i].cue;
      r.sub_cue = rows[i].sub_cue;
      r.duration = rows[i].frames;
      ps1_w32(at + 8 * i + 4, rows[i].handler);
    }
  };
  write_cues(kExitCues, cues, std::size(cues));
  // Area 4: area 1's grid, layers, environment, exits and pack; the flyer.
  ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * 4) = {64, 64, kGridCells, kGridCells, kCells};
  if (o.backgrounds) ps1_w32(o.backgrounds + 16, ps1_r32(o.backgrounds + 4));
  ps1_w32(o.exits + 16, ps1_r32(o.exits + 4));
  ps1_w32(o.env_index + 16, 0);
  ps1_rec<StageEnvironment>(o.env_records + 40 * 4).fog_near = 1000;
  if (o.automap) ps1_w32(o.automap + 16, 0);
  ps1_w32(o.spawns + 16, kArea4Spawns);
  ps1_w16(kPackList + 2 + 2 * 4, kAreaPack);
  AreaSpawnRow& flyer = ps1_rec<AreaSpawnRow>(kArea4Spawns);
  flyer.flags = 1;
  flyer.pool_class = 0x20;
  flyer.kind = kFlyerKind;
  ps1_w8(kArea4Spawns + sizeof(AreaSpawnRow), 0xFF);
  const i16 motion[8] = {kFlyerX, kFlyerY, kFlyerZ, 0, 0, 0, kFlyerAmplitude, kFlyerPeriod};
  for (u32 i = 0; i < 8; ++i) ps1_store<i16>(kFlyerRows + 2 * i, motion[i]);
  // The leaving scene: its spawn records are left empty (pool class 0 takes
  // no record); its camera over the flyer.
  kit_words(kLeaveCamera, {0x10000000, static_cast<u32>(kFlyerX) << 16, static_cast<u32>(kLeaveLookY) << 16,
                           static_cast<u32>(kFlyerZ) << 16, 0x11000000, 0, static_cast<u32>(kLeavePitch) << 16,
                           static_cast<u32>(kLeaveDistance) << 16, 0xFF000000});
  const Cue leave[] = {{0, 0, kLeaveRowFrames, game_fn_addr(st00::St00_idle_scene2_cue_08)},
                       {0xFF, 0, -1, game_fn_addr(st00::St00_idle_scene2_cue_08)}};
  write_cues(kLeaveCues, leave, std::size(leave));
}

// The stage's sounds: the run's loop (clip 1) of eight frames puts a
// footfall cue on frames 1 and 5 and starts again after the eighth, and the
// run's footfall sound (id 145) keys voice 16 on with tone 0 of the stage's
// bank (bank id 9 in slot 1, its body in sound RAM from 0x4000): one
// square-wave tone played at its centre note.
inline constexpr u32 kStepSound = 145, kStepVoice = 16, kBankSlot = 1, kBankId = 9, kBankBodyAt = 0x4000;

inline void lay_footsteps(const Layout& layout, std::vector<KitPlayerClip>& clips) {
  if (!layout.footsteps) return;
  KitPlayerClip& run = clips[1];
  run = kit_player_clip(1, 8);
  for (u32 f : {1u, 5u}) run.frames[f].cue = 0x80;
  run.frames[7].control = 0x80;
  // Handler 2 (voices) of the bank, tone 0 at priority 3, voice 16 alone.
  const u8 row[4] = {static_cast<u8>(0x80 | kBankId), 0, 0x03, kStepVoice};
  kit_bytes(kSoundIdTableAddr + 4 * kStepSound, row, 4);
}

inline void add_sound_bank(const Layout& layout, kit::PackBuilder& pack) {
  if (!layout.sound_bank) return;
  snd_test::ProgramSpec program;
  program.tones[0].volume = 100;
  program.tones[0].low = 60;
  const snd_test::Bytes vab = snd_test::vab_file({program}, {32}, snd_test::square_wave());
  pack.bank(kBankSlot, kBankId, kBankBodyAt, vab, static_cast<u32>(vab.size()) - 32);
}

inline void lay_fan() {
  ps1_w32(kSpecialWeaponRoutineTable + 4 * kFanWeapon, game_fn_addr(Weapon_step_special_attack));
  const u8 row[12] = {kFanFireKey, 5, 7, 0, 1, 0, 0, kShotKind, 0, 0, 0, 0};
  kit_bytes(kWeaponActionRows + 12 * kFanWeapon, row, sizeof row);
  ps1_w32(kMainKindTableAddr + 4 * kShotKind, kShotEntryAddr);
  for (u32 level = 0; level < 4; ++level) ps1_w8(kShotLimitTableAddr + 16 * level + kFanWeapon, c_u8(3 + 2 * std::min(level, 2u)));
  for (u32 level = 0; level < 8; ++level) {
    const Ps1Address r = kFanLevelRows + 8 * level;
    ps1_w16(r, 10);
    ps1_w16(r + 2, static_cast<u16>(kFanEnergy));
    ps1_w16(r + 4, static_cast<u16>(kFanRange));
    ps1_w16(r + 6, 0);
  }
  ps1_w32(kWeaponLevelTables + 4 * kFanWeapon, kFanLevelRows);
  ps1_w16(kWeaponPacks + 2 * kFanWeapon, static_cast<u16>(kShotPack));
  // The shot window: overlay 06's id, its mode table, its probe record and six sprite cells.
  ps1_w32(PC_R4_SHOT_WINDOW, kFanWeapon + 3);
  kit_words(kShl06ModeTable, {game_fn_addr(shl_06::Shl06_initialize_spread_shots), game_fn_addr(shl_06::Shl06_update_shot)});
  kit_box(kShl06Probe, -8, 8, -8, 8, -8, 8);
  for (u32 f = 0; f < 6; ++f) kit_words(kShl06CellFrames + 8 * f, {32u * (f % 2), 0});
}

// The main executable's effect kinds as the boot executable holds them: the
// main effect table, the kinds' mode and state tables and their data. The
// kick's hit leaves a scaled sprite (kind 0x84) of six cells, one frame
// each but the last, in the shots' texture page and palette (which the map
// pack brings when no weapon pack does); the fan's shots end in an impact
// (kind 0x80, subtype 2, group 1), a white upright square that grows about
// 22 frames and fades once it passes 1200, drawn by the model routine. The
// pickups (kind 0x87) are the same square at a quarter of its size: class 0
// only, reached within 40, money crystals worth 5 and life pickups 16 in
// every game mode. Draw method 0 draws camera-facing sprites, 1, 5 and 6
// placed models.
inline constexpr u32 kImpactKind = 0x80, kPickupKind = 0x87;
// What a money and a life pickup give, whatever their size.
inline constexpr u16 kMoneyReward = 5, kLifeReward = 16;
inline void lay_effects(KitStage& data) {
  kit_main_effect_tables();
  ps1_w32(kDrawRoutineTableAddr, game_fn_addr(Model_draw_billboard));
  for (u32 method : {1u, 5u, 6u}) ps1_w32(kDrawRoutineTableAddr + 4 * method, game_fn_addr(Model_draw_placed));
  const u8 durations[6] = {1, 1, 1, 1, 1, 2};
  kit_bytes(kScaledSpriteDurationsAddr, durations, 6);
  const u8 sizes[8] = {64, 80, 96, 112, 128, 112, 96, 80};
  kit_bytes(kScaledSpriteSizesAddr, sizes, 8);
  for (u32 entry = 0; entry < 3; ++entry) {
    ps1_store<i16>(kEffectGrowthRowsAddr + 16 * 2 + 4 * entry, 330);
    ps1_store<i16>(kEffectGrowthRowsAddr + 16 * 2 + 4 * entry + 2, -15);
    ps1_store<i16>(kFadeRowsC + 8 * entry, 1200);
    ps1_w8(kFadeRowsC + 8 * entry + 2, 8);
  }
  // Group 0's model is the same square: a defeated walker's burst.
  ps1_w8(kEffectModelKindBytesAddr + 0, kImpactKind);
  ps1_w8(kEffectModelKindBytesAddr + 1, kImpactKind);
  KitSection square;
  square.verts = {{-240, -480, 0}, {240, -480, 0}, {-240, 0, 0}, {240, 0, 0}};
  square.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                  KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  square.tex_word = 0x3D48u << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {square});
  const Ps1Address model = kit_model_set(data, {mesh, mesh, mesh});
  u32 rows = ps1_r32(kStageModelEntryTableAddr);
  for (u32 kind : {kImpactKind, kPickupKind})
    for (u32 variant = 0; variant < 2; ++variant)
      ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * rows++) =
          ModelEntryRow{0x80, c_u8(kind), c_u8(variant), 0, model, 0, 0};
  ps1_w32(kStageModelEntryTableAddr, rows);
  for (u32 n = 1; n <= 16; ++n) ps1_w16(kPickupAngleStepsAddr + 2 * n, c_u16(4096 / n));
  for (u32 i = 0; i < 8; ++i) {
    ps1_w16(kPickupReachAddr + 2 * i, 40);
    kit_box(kPickupProbeRowsAddr + 12 * i, -8, 8, -8, 8, -16, 0);
    for (u32 mode = 0; mode < 3; ++mode) ps1_w16(kPickupRewardsAddr + 2 * (8 * mode + i), i < 4 ? kMoneyReward : kLifeReward);
  }
  ps1_w16(kPickupSizesAddr, 1024);
  ps1_store<i16>(kPickupSpeedsAddr, 12);
  ps1_w16(kPickupRisesAddr, c_u16(-30));
}

// The pickup disc: a life pickup (effect kind 0x87, subtype 1) that area 1's
// spawn list lays on the ground ahead of the way in's end, where Up walks
// the player; the main effect kind table names its kind's frame routine.
inline constexpr u32 kLifePickup = 1;
inline constexpr i16 kPickupX = kEnterX, kPickupZ = kEnterZ - 200;

inline void lay_pickup(Ps1Address row_at, i16 dx, i16 dz) {
  AreaSpawnRow& pickup = ps1_rec<AreaSpawnRow>(row_at);
  pickup.flags = 0x19;  // live, drawn by draw routine 6
  pickup.pool_class = 0x80;
  pickup.kind = kPickupKind;
  pickup.subtype = kLifePickup;
  pickup.x = static_cast<i16>(kPickupX + dx);
  pickup.y = 0;
  pickup.z = static_cast<i16>(kPickupZ + dz);
}

// The container disc: a shootable container (the overlay's class-0xE0 kind
// 2, subtype 0x10: 34 hit points, a drop row picked by chance) stands where
// the fight disc's walker waits, drawn as an upright square in the foe's
// colour, solid as a box 80 across; its drop rows spray one money crystal. The weapon's sphere
// class (2) meets its near-object class (4).
inline constexpr u32 kContainerKind = 2;
inline constexpr u8 kContainerSubtype = 0x10;
inline constexpr i16 kContainerHitPoints = 34;
inline constexpr Ps1Address kContainerKinds = 0x8011A6CC;  // the overlay's class-0xE0 kind table
inline constexpr Ps1Address kContainerParams = 0x8008F048;  // what the game start selects for class 0xE0
inline constexpr Ps1Address kContainerRows = 0x8008FFB0;
// The overlay's container tables: mode and state routines, near-object values and flag bits, the burst scale.
inline constexpr Ps1Address kContainerModes = 0x8011CAE4, kContainerStates = 0x8011CAF0, kContainerValues = 0x8011CAF8,
                            kContainerBits = 0x8011CB00, kContainerScale = 0x8011CB08;
inline void lay_container(KitStage& data, Ps1Address row_at) {
  AreaSpawnRow& row = ps1_rec<AreaSpawnRow>(row_at);
  row.flags = 1;
  row.pool_class = 0xE0;
  row.kind = kContainerKind;
  row.subtype = kContainerSubtype;
  row.x = kFightFoeX;
  row.y = -1;
  row.z = kFightFoeZ;
  ps1_w32(kContainerKinds + 4 * kContainerKind, game_fn_addr(st00::Stg_shootable_object_update));
  kit_words(kContainerModes,
            {game_fn_addr(st00::Stg_shootable_object_init), game_fn_addr(st00::Stg_shootable_object_frame_update)});
  kit_words(kContainerStates,
            {game_fn_addr(st00::Stg_shootable_object_idle), game_fn_addr(st00::Stg_shootable_object_die)});
  kit_words(kContainerValues, {0x04000000, 0x04000000});
  kit_words(kContainerBits, {0x8000, 0x8000});
  kit_words(kContainerScale, {4096, 4096, 4096});
  ps1_w32(kContainerParams + 4 * kContainerKind, kContainerRows);
  for (u32 n = 0; n < 3; ++n) ps1_w32(kContainerRows + 16 * n, 1);
  ps1_w8(kClassMatrixAddr + 2, ps1_r8(kClassMatrixAddr + 2) | (0x80 >> 4));
  ps1_w8(kClassMatrixAddr + 4, ps1_r8(kClassMatrixAddr + 4) | (0x80 >> 2));
  KitSection square;
  square.verts = {{-80, -200, 0}, {80, -200, 0}, {-80, 0, 0}, {80, 0, 0}};
  square.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                  KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  square.tex_word = (kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {square});
  const Ps1Address model = kit_model_set(data, {mesh, mesh, mesh});
  // Its solid shape, the model's first word: one group of one box part, 80 across and as high as the square.
  const Ps1Address groups = data.alloc(2 * sizeof(MapPartGroup)), part = data.alloc(sizeof(MapPart));
  ps1_rec<MapPartGroup>(groups) = {-40, 40, -40, 40, part, 1};
  ps1_rec<MapPart>(part) = {-200, 0, 0, 0};
  ps1_w32(model, groups);
  const u32 rows = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * rows) =
      ModelEntryRow{0xE0, c_u8(kContainerKind), kContainerSubtype, 0, model, 0, 0};
  ps1_w32(kStageModelEntryTableAddr, rows + 1);
}

// The gate disc: two tile gates (the overlay's class-0xE0 kind 3) on the
// cell of the way in's end, whose map tile 2 is a floor slab at the ground's
// height: gate 1 just behind the player, between him and the follow camera,
// gate 2 ahead of him. Each is 256 wide, from its position toward -x (where
// its side point lies), upright squares in the foe's colour.
inline constexpr u32 kGateKind = 3, kGateCell = 2, kGateTile = 2;
inline constexpr i16 kGateX = kEnterX + 128, kGateBehindZ = kEnterZ + 100, kGateAheadZ = kEnterZ - 200;
inline constexpr Ps1Address kGateGlow = 0x8011C918, kGateStates = 0x8011C928;
inline void lay_gates(KitStage& data, Ps1Address row_at, KitMap& map) {
  for (u32 g = 0; g < 2; ++g) {
    AreaSpawnRow& row = ps1_rec<AreaSpawnRow>(row_at + sizeof(AreaSpawnRow) * g);
    row.flags = 1;
    row.pool_class = 0xE0;
    row.kind = kGateKind;
    row.parameter = static_cast<i32>((g + 1) << 8);  // facing 0, gate number g + 1
    row.x = kGateX;
    row.y = -1;
    row.z = g == 0 ? kGateBehindZ : kGateAheadZ;
  }
  ps1_w32(kContainerKinds + 4 * kGateKind, game_fn_addr(st00::Stg_tile_trigger_update));
  kit_words(kGateStates, {game_fn_addr(st00::Stg_tile_trigger_init), game_fn_addr(st00::Stg_tile_trigger_wait),
                          game_fn_addr(st00::Stg_tile_trigger_open), game_fn_addr(st00::Stg_tile_trigger_start_close),
                          game_fn_addr(st00::Stg_tile_trigger_close), game_fn_addr(st00::Stg_tile_trigger_restore_node)});
  for (u32 i = 0; i < 16; ++i) ps1_w8(kGateGlow + i, c_u8(0x40 + 8 * i));
  map.tile_cell(kGateCell, kGateCell, kGateTile, 0, {{0, 512, 0, 512, {{-1, 0, 0x02, 0}}}});
  KitSection square;
  square.verts = {{-256, -200, 0}, {0, -200, 0}, {-256, 0, 0}, {0, 0, 0}};
  square.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                  KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  square.tex_word = (kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {square});
  const u32 rows = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * rows) =
      ModelEntryRow{0xE0, c_u8(kGateKind), 0, 0, kit_model_set(data, {mesh, mesh, mesh}), 0, 0};
  ps1_w32(kStageModelEntryTableAddr, rows + 1);
}

inline Ps1Address lay_stage(const Layout& layout = {}) {
  const bool with_foe = layout.foe || layout.fight || layout.attack, fight = layout.fight;
  const Overlay o = layout.overlay();
  const u32 row = 4 * o.stage;
  const Ps1Address layer_list = o.lists, exit_rows = o.lists + (kExitRows - kLayerList),
                   spawn_rows = o.lists + (kSpawnRows - kLayerList), area1_spawns = o.lists + (kArea1Spawns - kLayerList);
  KitStage data;  // meshes and models, from kKitStageData
  // Boot executable: the stage's rows of the stage tables.
  const u32 idle = game_fn_addr(Stage_idle_entry_setup);
  ps1_w32(kStageSetupTable + row, layout.overlay_in_map_pack ? idle : o.install);
  ps1_w32(kStageEntryTable + row, layout.overlay_in_map_pack ? o.install : idle);
  ps1_w32(kStageAreaTable + row, o.entry_setup);
  // The stage's area handler runner would need area handlers of its own
  // (stage 0's overlay has none): its frame slot does nothing.
  ps1_w32(kStageTriggerTable + row, game_fn_addr(Stage_idle_entry_setup));
  ps1_w32(kStagePackLists + row, layout.pack_list);
  ps1_w16(layout.pack_list, c_u16(layout.map_pack));
  ps1_w16(layout.pack_list + 2, c_u16(layout.area_pack));
  ps1_w16(layout.pack_list + 4, c_u16(layout.area_pack));
  ps1_w8(kStageChoiceSlotBytes + o.stage, 0xFF);
  // The player's packs by headgear and size byte (both 0 at a new game).
  ps1_w16(kHeadgearPacks, kHeadPack);
  ps1_w16(kSizePacks, kBodyPack);

  // The HUD's handlers: the life gauge's idle watch, the arm weapon's refill
  // for the weapon row, quiet object bars.
  kit_words(kHudLifeHandlers, {game_fn_addr(Hud_life_gauge_check_idle), game_fn_addr(Hud_life_gauge_mode1_nop),
                               game_fn_addr(Hud_life_gauge_mode2_nop)});
  kit_words(kHudWeaponHandlers, {game_fn_addr(Weapon_refill_normal_row_one)});
  kit_words(kHudBarHandlers, {game_fn_addr(Hud_row_update_nop)});

  // Every weapon's level rows (hit value, most charge, range, attack frame
  // offset by level), one table for all; no energy limit.
  for (u32 level = 0; level < 8; ++level) {
    const Ps1Address row = kLevelRows + 8 * level;
    ps1_w16(row, static_cast<u16>(10 + 5 * level));
    ps1_w16(row + 2, static_cast<u16>(kWeaponEnergyEndless));
    ps1_w16(row + 4, 400);
    ps1_w16(row + 6, 0);
  }
  for (u32 w = 0; w < kWeaponCount; ++w) ps1_w32(kWeaponLevelTables + 4 * w, kLevelRows);

  // The player: the action machine's tables, his collision box, and body
  // clips of one flat pose (the player's packs bring the clip banks).
  kit_player_action_tables();
  kit_box(kKitPlayerProbe, -20, 20, -20, 20, -120, 0);
  std::vector<KitPlayerClip> clips;
  for (u8 c = 0; c < 64; ++c) clips.push_back(kit_player_clip(c, 2));
  for (u8 c = 0x60; c < 0x64; ++c) clips.push_back(kit_player_clip(c, kKickClipFrames));
  lay_footsteps(layout, clips);
  if (layout.fan)
    for (u8 c = 0x40; c < 0x44; ++c) clips.push_back(kit_player_clip(c, kFanClipFrames));
  for (u32 c = 0; c < layout.scene_clips; ++c) clips.push_back(kit_player_clip(c_u8(layout.scene_clips_first + c), 8));
  if (layout.all_clips)
    for (u32 c = 64; c < 256; ++c)
      if (std::none_of(clips.begin(), clips.end(), [&](const KitPlayerClip& k) { return k.clip == c; }))
        clips.push_back(kit_player_clip(c_u8(c), 2));
  {
    // The attack clips go to the armed banks, where the game reads them with the weapons fitted.
    PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    const u8 held = p.normal_weapon;
    const i8 special = p.special_weapon;
    p.normal_weapon = 1;
    if (layout.fan) p.special_weapon = kFanWeapon;
    kit_player_clips(clips);
    // Each weapon clip in the bank it lacks, plain or armed, from the one that holds it.
    for (u32 c = 64; layout.all_clips && c < 128; ++c) {
      Ps1Address words[2][2];
      for (u32 armed = 0; armed < 2; ++armed) {
        p.normal_weapon = c_u8(armed);
        p.special_weapon = static_cast<i8>(armed ? kFanWeapon : 0);
        words[armed][0] = player_clip_word(kPlayerRecordAddr, c);
        words[armed][1] = player_pose_list_word(kPlayerRecordAddr, c);
      }
      for (u32 w = 0; w < 2; ++w)
        for (u32 to = 0; to < 2; ++to)
          if (ps1_r32(words[to][w]) == 0) ps1_w32(words[to][w], ps1_r32(words[1 - to][w]));
    }
    p.normal_weapon = held;
    p.special_weapon = special;
  }
  lay_weapons();
  if (layout.fan) {
    lay_fan();
    // The arm of joints 2-4 from the root up to the shoulder, then ahead to the muzzle.
    ps1_store<i16>(ps1_r32(kPlayerSkeletonAddr) + 8 * 2 + 2, static_cast<i16>(-8 * kMuzzleUp));
    ps1_store<i16>(ps1_r32(kPlayerSkeletonAddr) + 8 * 4 + 4, static_cast<i16>(-8 * kMuzzleAhead));
  }
  for (u32 w = 0; layout.every_weapon_row && w < kWeaponCount; ++w)
    if (ps1_r8(kWeaponActionRows + 12 * w + 7) == 0)
      for (u32 b = 0; b < 12; ++b) ps1_w8(kWeaponActionRows + 12 * w + b, ps1_r8(kWeaponActionRows + 12 * 1 + b));
  for (u32 i = 0; i < 16; ++i) ps1_w16(kPadLayoutTableAddr + 2 * i, kPadLayout[i]);
  {
    // Wound to face +z, where the follow camera stands behind him.
    const std::vector<i16> v = {40, -160, 0, 0, -40, -160, 0, 0, 40, 0, 0, 0, -40, 0, 0, 0};
    const Ps1Address verts = kBodyMesh, quad = kBodyMesh + 32, list = kBodyMesh + 256;
    for (u32 i = 0; i < v.size(); ++i) ps1_w16(verts + 2 * i, static_cast<u16>(v[i]));
    // The face: a prebuilt quad for each display buffer, then its vertex
    // numbers; with body_both_sides the same quad wound the other way after it.
    const u32 faces = layout.body_both_sides ? 2 : 1;
    for (u32 f = 0; f < faces; ++f) {
      std::vector<u32> face(21, 0);
      for (u32 b = 0; b < 2; ++b) {
        face[10 * b + 3] = (kBodyRow << 6) << 16;
        face[10 * b + 5] = kTileTexturePage << 16 | 0x001F;
        face[10 * b + 7] = 0x1F00;
        face[10 * b + 9] = 0x1F1F;
      }
      face[20] = f == 0 ? 0x03020100 : 0x02030001;
      for (u32 i = 0; i < face.size(); ++i) ps1_w32(quad + 84 * f + 4 * i, face[i]);
    }
    kit_words(list, {faces << 8, 0, quad & 0xFFFFFF, verts});
    // Every variant (by the weapons held): group 0 holds the one part, under joint 0.
    for (u32 variant = 0; variant < 3; ++variant) {
      ps1_w8(kPlayerPartCountsAddr + 5 * variant, 1);
      kit_words(kPlayerPartListsAddr + 20 * variant, {list, list + 16, list + 16, list + 16, list + 16});
    }
    ps1_w8(kPlayerPartJointsAddr, 0);
  }

  // The HUD's endless-energy sprite of the weapon gauge: 16 x 24 texels of
  // the ground's page in palette row 503.
  HudSprite& endless = ps1_rec<HudSprite>(hud_sprite_addr(kHudWeaponEndlessSprite));
  endless = HudSprite{0x2C808080, 0, 0, 16, 24, 0, 0, static_cast<u16>(kHudRow << 6), kTileTexturePage, {}};
  if (layout.life_gauge) lay_life_gauge();

  // The overlay: its id, then area 0's rows.
  ps1_w32(PC_R4_STAGE_WINDOW, 0x13 + o.stage);
  if (o.backgrounds) ps1_w32(o.backgrounds, layer_list);  // no layers
  ps1_w32(o.exits, exit_rows);
  // The way in: exit row 0 at the trigger's point, into area 0 at the entry point.
  ps1_rec<AreaExitRecord>(exit_rows) =
      AreaExitRecord{0, 0, 0, c_u8(o.stage), 1, kPlayerX, 0, kPlayerZ, 0, kEnterX, -1, kEnterZ, 0};
  ps1_rec<AreaExitRecord>(exit_rows + sizeof(AreaExitRecord)).lock = -1;
  // Area 1: the same grid, layers, environment and way out; its own spawns.
  if (o.backgrounds) ps1_w32(o.backgrounds + 4, layer_list);
  ps1_w32(o.exits + 4, exit_rows);
  ps1_w32(o.spawns + 4, area1_spawns);
  if (with_foe) {
    AreaSpawnRow& foe = ps1_rec<AreaSpawnRow>(area1_spawns);
    foe.flags = 1;
    foe.pool_class = 0x20;
    foe.kind = kFoeKind;
    foe.x = kFoeX;
    foe.y = -1;
    foe.z = kFoeZ;
    foe.yaw_16 = 0x80;  // facing +z, toward the entry
    lay_foe(data, o, layout.foe_fire_cool);
    if (fight) {
      foe.x = static_cast<i16>(kFightFoeX - layout.fight_aside);
      foe.z = static_cast<i16>(kFightFoeZ - layout.fight_ahead);
      const u8 sight[4] = {30, 30, 0, 0};
      kit_bytes(kSightParamTableAddr + 4 * 6, sight, 4);
      ps1_w8(o.walker_block + 0x68, 0);
      for (u32 n = 0; n < 2; ++n) ps1_w8(kFoeRows + 16 * n + 8, 1);
    }
    if (layout.attack) lay_attack(foe, layout.attack_ahead, layout.attack_aside);
    if (layout.foe_shot_vanishes) ps1_w32(kShotKinds + 4 * kFoeShotKind, game_fn_addr(func_800318D8));
  }
  Ps1Address spawns_end = area1_spawns + (with_foe ? sizeof(AreaSpawnRow) : 0);
  if (layout.pickup) {
    lay_pickup(spawns_end, layout.pickup_dx, layout.pickup_dz);
    spawns_end += sizeof(AreaSpawnRow);
  }
  if (layout.container) {
    lay_container(data, spawns_end);
    spawns_end += sizeof(AreaSpawnRow);
  }
  const Ps1Address gate_rows = spawns_end;
  if (layout.gates) spawns_end += 2 * sizeof(AreaSpawnRow);
  ps1_w8(spawns_end, 0xFF);
  ps1_w32(o.env_index + 4, 0);
  ps1_rec<StageEnvironment>(o.env_records + 40).fog_near = 1000;
  if (o.automap) ps1_w32(o.automap + 4, 0);
  ps1_w32(o.spawns, spawn_rows);
  AreaSpawnRow& player = ps1_rec<AreaSpawnRow>(spawn_rows);
  player.flags = 1;
  player.pool_class = 0;
  player.x = kPlayerX;
  player.y = -1;
  player.z = kPlayerZ;
  if (layout.area0)
    layout.area0(data, o, spawn_rows + sizeof(AreaSpawnRow));
  else
    ps1_w8(spawn_rows + sizeof(AreaSpawnRow), 0xFF);
  ps1_w32(o.env_index, 0);
  StageEnvironment& env = ps1_rec<StageEnvironment>(o.env_records);
  env.fog_near = 1000;
  if (o.automap) ps1_w32(o.automap, 0);

  // The renderers' tables: models, subdivision, depth limits.
  kit_render_boot_tables();
  // Terrain cells draw the default tile-mesh set: a flat quad over the whole
  // cell at every distance, in texture table entry 0. Its corners lie on the
  // cell's edges (64 << 2 = 256 each way), so neighbouring cells share them
  // and meet without a gap (byte offsets of 127 << 1 stop 2 units short).
  std::array<u32, 3> meshes{};
  for (u32& m : meshes)
    m = kit_tile_mesh(data, 0, 2,
                      {KitFace{kTileFaceDoubleSided | 0x808080,
                               {{{-64, 0, 64}, {64, 0, 64}, {-64, 0, -64}, {64, 0, -64}}}}});
  kit_words(kDefaultTileMeshSetAddr, {0, 0, 0, 0, 0, 0, meshes[0], meshes[1], meshes[2]});
  // Area 0's texture table is the env base's first row: entry 0 the ground's
  // palette, texture cell 0.
  ps1_w32(o.env_base, (kGroundRow << 6) << 16);
  ps1_w32(o.env_base + 8, (kStripeRow << 6) << 16);

  // The map: open ground.
  const u32 cells = layout.grid_cells;
  for (u32 a = 0; a < 2; ++a)
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * a) = {layout.grid_x, layout.grid_z, c_u8(cells), c_u8(cells),
                                                                 kCells};
  KitMap map(cells, cells, kCells, kMapFirst, kTileData);
  map.at_origin(layout.grid_x, layout.grid_z);
  map.terrain_all();
  for (u32 x = 0; x < cells; ++x) map.cell(x, kStripeCells, static_cast<i16>(0x8000 | 1 << 2));
  // The way in: map tile 1 over the corner cell, a floor slab at the
  // ground's height and one trigger part (exit opcode 8, a box over the whole
  // cell) centred on the player's start.
  map.tile_cell(cells - 1, cells - 1, 1, 0,
                {{0, 512, 0, 512, {{-1, 0, 0x02, 0}}}, {0, 512, 0, 512, {{-1000, 1000, 8 << 8, 0}}}});
  lay_scene(layout, map);
  if (layout.ruin_exit) lay_ruin_exit(data, o);
  if (layout.gates) lay_gates(data, gate_rows, map);
  if (layout.tiles) layout.tiles(data, map);
  lay_effects(data);
  return data.next();
}

// The stage laid out in RAM and taken apart into boot bytes and packs.
// The boot bytes are what the lay-out changes in RAM: a second disc in one
// test must start from RAM cleared again, or it lacks what the first laid.
inline Stage build(const Layout& layout = {}) {
  // The title tables hold the sine table already.
  kit_sine_table();
  const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
  const Ps1Address data_end = lay_stage(layout);
  Stage s;
  s.boot = boot_bytes_args(before);
  s.overlay = bytes_of(PC_R4_STAGE_WINDOW, layout.overlay_end);
  std::vector<u16> texels(64 * 256, 0x1111), palette(16, 0);
  palette[1] = kGround;
  std::vector<u16> body_palette(16, 0);
  body_palette[1] = kBody;
  std::vector<u16> stripe_palette(16, 0), foe_palette(16, 0), hud_palette(16, 0);
  stripe_palette[1] = kStripe;
  foe_palette[1] = kFoe;
  hud_palette[1] = kHud;
  kit::PackBuilder map;
  if (layout.overlay_in_map_pack) map.raw(PC_R4_STAGE_WINDOW, s.overlay);
  map.raw(kMapFirst, bytes_of(kMapFirst, kMapEnd))
              .raw(kKitStageData, bytes_of(kKitStageData, data_end))
              .raw(kDefaultTileMeshSetAddr, bytes_of(kDefaultTileMeshSetAddr, kDefaultTileMeshSetAddr + 36))
              .raw(kStageModelEntryTableAddr,
                   bytes_of(kStageModelEntryTableAddr, kStageModelEntryTableAddr + 4 + 16 * ps1_r32(kStageModelEntryTableAddr)))
              .raw(kFoeModel, bytes_of(kFoeModel, kFoeModel + 0x3000))
              .tiled(832, 256, 2, 8, texels)
              .image(kChunkImage, 0, kGroundRow, 16, 1, palette)
              .image(kChunkImage, 0, kBodyRow, 16, 1, body_palette)
              .image(kChunkImage, 0, kStripeRow, 16, 1, stripe_palette)
              .image(kChunkImage, 0, kHudRow, 16, 1, hud_palette)
              .image(kChunkImage, 0, kFoeRow, 16, 1, foe_palette);
  std::vector<u16> shot_texels(64 * 32, 0x1111), shot_palette(16, 0);
  shot_palette[1] = kShot;
  // The shots' texels and palette for the effect sprites, unless the weapon's pack brings them.
  if (!layout.fan) map.image(kChunkImage, 896, 0, 64, 32, shot_texels).image(kChunkImage, 128, 245, 16, 1, shot_palette);
  if (layout.map_more) layout.map_more(map);
  s.map = map.end();
  kit::PackBuilder area;
  area.raw(kMapEnd, std::vector<u8>(16));
  if (layout.area_end) area.raw(layout.area_first, bytes_of(layout.area_first, layout.area_end));
  add_sound_bank(layout, area);
  s.area = area.end();
  s.head = kit::PackBuilder().raw(0x80170000, std::vector<u8>(16)).end();
  kit::PackBuilder body;
  add_runs(body, before, 0x800D9D00, 0x80100000);
  add_runs(body, before, kKitPlayerClips, kBodyMesh + 0x1000);
  s.body = body.end();
  if (layout.ruin_exit) {
    // The scene's voice: noise, which leaves no sound group silent.
    std::vector<u8> voice(kXaTrackSectors * 2304);
    u32 seed = 7;
    for (u8& b : voice) b = static_cast<u8>((seed = seed * 1103515245u + 12345u) >> 16);
    s.xa.push_back({kXaEntry, "RUINEXIT", kXaLba, voice});
  }
  if (layout.fan) {
    s.shot = kit::PackBuilder()
                 .raw(PC_R4_SHOT_WINDOW, bytes_of(PC_R4_SHOT_WINDOW, kShotOverlayEnd))
                 .image(kChunkImage, 896, 0, 64, 32, shot_texels)
                 .image(kChunkImage, 128, 245, 16, 1, shot_palette)
                 .end();
  }
  return s;
}

}  // namespace stage_disc

// Stage 0 on a written disc: laid out in RAM as the game reads it (the boot
// executable's stage tables, the overlay image in the stage window with its
// kind and area tables, the area's map grid and tiles), then taken as the
// boot executable's bytes and as the stage's data packs.
#pragma once
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "tests/game/core/boot_disc.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/pack_builder.h"
#include "tests/game/kit/render_kit.h"

namespace st00 {
void Stg_install_kind_handlers();
void Stg_entry_setup();
}  // namespace st00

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
inline constexpr Ps1Address kLayerList = 0x80110000, kExitRows = 0x80110100, kSpawnRows = 0x80110200;

// The map: a grid of 8 x 8 cells from origin cell (64, 64) (world x and z
// 0-4095), its cell table and tile data after the subgrid rows.
inline constexpr u32 kGridCells = 8;
inline constexpr Ps1Address kMapFirst = 0x8015C000, kMapEnd = 0x80168000;
inline constexpr Ps1Address kCells = 0x80165000, kTileData = 0x80166000;

// The ground's texture: page 29 (x 832, y 256) of 4-bit texels of index 1,
// its palette in row 499, entry 1 the ground's colour.
inline constexpr u32 kGroundRow = 499;
inline constexpr u16 kGround = 0x8000 | 6 << 10 | 14 << 5 | 20;

// Where the player stands at the area's entry.
inline constexpr i16 kPlayerX = 1024, kPlayerZ = 1024;

struct Stage {
  std::vector<std::string> boot;  // mkboot.py arguments
  std::vector<u8> overlay;        // the stage window's image
  std::vector<u8> map, area;      // the stage's packs
  std::vector<u8> head, body;     // the player's packs
};

inline std::vector<u8> bytes_of(Ps1Address first, Ps1Address end) {
  const u8* p = static_cast<const u8*>(ps1_to_host(first));
  return std::vector<u8>(p, p + (end - first));
}

inline Ps1Address lay_stage() {
  // Boot executable: stage 0's rows of the stage tables.
  ps1_w32(kStageSetupTable, game_fn_addr(st00::Stg_install_kind_handlers));
  ps1_w32(kStageEntryTable, game_fn_addr(Stage_idle_entry_setup));
  ps1_w32(kStageAreaTable, game_fn_addr(st00::Stg_entry_setup));
  // Stage 0's overlay has no area handler runner: its frame slot does nothing.
  ps1_w32(kStageTriggerTable, game_fn_addr(Stage_idle_entry_setup));
  ps1_w32(kStagePackLists, kPackList);
  ps1_w16(kPackList, kMapPack);
  ps1_w16(kPackList + 2, kAreaPack);
  ps1_w8(kStageChoiceSlotBytes, 0xFF);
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
  // offset by level), one table for all.
  for (u32 level = 0; level < 8; ++level) {
    const Ps1Address row = kLevelRows + 8 * level;
    ps1_w16(row, static_cast<u16>(10 + 5 * level));
    ps1_w16(row + 2, 100);
    ps1_w16(row + 4, 400);
    ps1_w16(row + 6, 0);
  }
  for (u32 w = 0; w < kWeaponCount; ++w) ps1_w32(kWeaponLevelTables + 4 * w, kLevelRows);

  // The overlay: its id, then area 0's rows.
  ps1_w32(PC_R4_STAGE_WINDOW, 0x13);
  ps1_w32(kBackgrounds, kLayerList);  // no layers
  ps1_w32(kExits, kExitRows);
  ps1_rec<AreaExitRecord>(kExitRows).lock = -1;
  ps1_w32(kSpawns, kSpawnRows);
  AreaSpawnRow& player = ps1_rec<AreaSpawnRow>(kSpawnRows);
  player.flags = 1;
  player.pool_class = 0;
  player.x = kPlayerX;
  player.y = -1;
  player.z = kPlayerZ;
  ps1_w8(kSpawnRows + sizeof(AreaSpawnRow), 0xFF);
  ps1_w32(kEnvIndex, 0);
  StageEnvironment& env = ps1_rec<StageEnvironment>(kEnvRecords);
  env.fog_near = 1000;
  ps1_w32(kAutomap, 0);

  // The renderers' tables: models, subdivision, depth limits.
  kit_render_boot_tables();
  // Terrain cells draw the default tile-mesh set: a flat quad over the cell
  // at every distance, in texture table entry 0.
  KitStage data;
  std::array<u32, 3> meshes{};
  for (u32& m : meshes)
    m = kit_tile_mesh(data, 0, 1,
                      {KitFace{kTileFaceDoubleSided | 0x808080,
                               {{{-128, 0, 127}, {127, 0, 127}, {-128, 0, -128}, {127, 0, -128}}}}});
  kit_words(kDefaultTileMeshSetAddr, {0, 0, 0, 0, 0, 0, meshes[0], meshes[1], meshes[2]});
  // Area 0's texture table is the env base's first row: entry 0 the ground's
  // palette, texture cell 0.
  ps1_w32(kEnvBase, (kGroundRow << 6) << 16);

  // The map: open ground.
  ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, kGridCells, kGridCells, kCells};
  KitMap map(kGridCells, kGridCells, kCells, kMapFirst, kTileData);
  map.terrain_all();
  return data.next();
}

// The stage laid out in RAM and taken apart into boot bytes and packs.
inline Stage build() {
  // The title tables hold the sine table already.
  kit_sine_table();
  const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
  const Ps1Address data_end = lay_stage();
  Stage s;
  for (u32 at = 0x10000; at < (kBootDataEnd & 0x1FFFFF);) {
    if (ps1ram[at] == before[at]) {
      ++at;
      continue;
    }
    std::string run;
    const u32 first = at;
    for (; at < (kBootDataEnd & 0x1FFFFF) && ps1ram[at] != before[at]; ++at)
      run += (run.empty() ? "" : ",") + std::to_string(ps1ram[at]);
    s.boot.insert(s.boot.end(), {"--bytes", boot_disc::hex(PS1_KSEG0 + first) + "=" + run});
  }
  s.overlay = bytes_of(PC_R4_STAGE_WINDOW, kOverlayEnd);
  std::vector<u16> texels(64 * 256, 0x1111), palette(16, 0);
  palette[1] = kGround;
  s.map = kit::PackBuilder()
              .raw(kMapFirst, bytes_of(kMapFirst, kMapEnd))
              .raw(kKitStageData, bytes_of(kKitStageData, data_end))
              .raw(kDefaultTileMeshSetAddr, bytes_of(kDefaultTileMeshSetAddr, kDefaultTileMeshSetAddr + 36))
              .tiled(832, 256, 2, 8, texels)
              .image(kChunkImage, 0, kGroundRow, 16, 1, palette)
              .end();
  s.area = kit::PackBuilder().raw(kMapEnd, std::vector<u8>(16)).end();
  s.head = kit::PackBuilder().raw(0x80170000, std::vector<u8>(16)).end();
  s.body = kit::PackBuilder().raw(0x80171000, std::vector<u8>(16)).end();
  return s;
}

}  // namespace stage_disc

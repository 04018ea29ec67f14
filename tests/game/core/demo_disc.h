// The demo disc: the stage disc with everything of the stage that plays on
// (the walker waiting ahead of the way in, the footfalls with the stage's
// sound bank, the HUD's life gauge besides the weapon gauge, walls around
// the area and a passage to a second one), and what the
// title reaches besides: stage 1's self-playing run when it is left alone
// (its overlay in the title pack), the card screen of a continue.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/core/stage_disc.h"
#include "tests/game/core/stage_run.h"
#include "tests/game/core/title_end_disc.h"

namespace demo_disc {

inline constexpr const char* kName = "qor-demo";
// Stage 0's own packs and pack list: the title run's stage 1 has the stage kit's.
inline constexpr u32 kMapPack = 45, kAreaPack = 46;
inline constexpr Ps1Address kPackList = 0x8008FEA0;

// The start menu in play. The menu's message bank comes in with the stage's
// map pack and with each of the menu's packs (its two page packs and the
// play pack it loads on leaving), so the bank is in whenever a page reads
// it. Every message is a window of one glyph that stays, except the
// questions, which take one answer with Cross: the main list (its first
// line, the item list) and the two questions of a return to the title.
inline constexpr Ps1Address kMenuTexts = kMenuBankAddr + 0x200;  // after the bank's 256 offsets
inline constexpr Ps1Address kMenuFxList = kMenuBankAddr + 0x1E00;
inline constexpr u32 kMenuMessages = 256, kMenuTextBytes = 16;
inline constexpr Ps1Address kMenuBankEnd = kMenuFxList + 32;
// Card message entries past the card screen's 40, and the title texts the menu opens.
inline constexpr Ps1Address kMenuMainList = kMenuBankAddr + 0x1C00, kMenuTitleTexts = kMenuBankAddr + 0x1C40;

inline std::vector<u8> menu_text(u32 n, bool question) {
  std::vector<u8> t = {0x8C, 16, 0, static_cast<u8>(40 + 40 * (n % 4)), 0, 10, 2};
  if (question)
    t.insert(t.end(), {0x96, 0, 0, 0xED, 1, 0xD9});
  else
    t.insert(t.end(), {static_cast<u8>(n % 64), 0x84, 0xFF, 0x7F});
  return t;
}

// The menu's boot tables (screens, effect routines and effects, the text
// table rows it opens) and its bank in RAM.
inline void lay_menu() {
  kit_words(kStartScreenTable,
            {game_fn_addr(Start_open_menu_screen), game_fn_addr(Start_select_main_step),
             game_fn_addr(Start_choice_list_step), game_fn_addr(Start_step_choice_menu),
             game_fn_addr(Start_varnock_screen_step), game_fn_addr(Start_down_menu_step),
             game_fn_addr(Start_pad_layout_step), game_fn_addr(Start_confirm_return_to_title),
             game_fn_addr(Start_reset_player_if_changed)});
  kit_words(kScreenFxRoutineTable, {game_fn_addr(Fx_grid_draw), game_fn_addr(Fx_strip_draw)});
  // Every effect the pages start draws the grid of one entry that nothing draws (kind 14).
  for (u32 e = 0; e <= 0x1C; ++e) ps1_rec<ScreenFxEntry>(kScreenFxTable + 8 * e) = ScreenFxEntry{0, 0, kMenuFxList};
  kit_words(kMenuFxList, {14u << 8, 0, 0, 0, 0x8000});
  for (u32 n = 0; n < kMenuMessages; ++n) {
    const std::vector<u8> t = menu_text(n, false);
    kit_bytes(kMenuTexts + kMenuTextBytes * n, t.data(), t.size());
    ps1_w16(kMenuBankAddr + 2 * n, c_u16(kMenuTexts - kMenuBankAddr + kMenuTextBytes * n));
  }
  const std::vector<u8> main = menu_text(51, true), back = menu_text(26, true);
  kit_bytes(kMenuMainList, main.data(), main.size());
  kit_bytes(kMenuTitleTexts, back.data(), back.size());
  ps1_w32(kCardMessageTableAddr + 4 * 51, kMenuMainList);
  for (u32 e : {26u, 29u}) ps1_w32(kTitleTextsTable + 4 * e, kMenuTitleTexts);
}

// The area's bounds: every cell of the grid's outer ring but the way in's
// corner is a wall tile, a box over the whole cell as high as kWallHigh that
// pushes a body back out the way it came (the playable ground is x and z
// 512-3584 less the body's half-width). Each wall draws one textured face,
// toward the inside only, so that a camera behind a wall still sees the
// player. The wall tiles take the map tile numbers from kFirstWallTile on.
inline constexpr u32 kFirstWallTile = 8;
inline constexpr i16 kWallHigh = 384;
inline constexpr i16 kInsideFirst = 512, kInsideEnd = 512 * (stage_disc::kGridCells - 1);
// Texture cells of page 29 (32 x 32 texels each, after cell 0 that the
// bodies and the stripe use): the ground's flagstones and the walls' bricks,
// the walls' palette in row kWallRow and the passage pad's in kPadRow.
inline constexpr u32 kGroundCell = 1, kWallCell = 2, kWallRow = 497, kPadRow = 496;
inline constexpr u16 kGroundDark = 0x8000 | 4 << 10 | 11 << 5 | 16, kGroundSeam = 0x8000 | 2 << 10 | 6 << 5 | 10;
inline constexpr u16 kPadDark = 0x8000 | 16 << 10 | 23 << 5 | 3, kPadSeam = 0x8000 | 10 << 10 | 14 << 5 | 2;
inline constexpr u16 kMortar = 0x8000 | 22 << 10 | 18 << 5 | 18, kBrick = 0x8000 | 16 << 10 | 10 << 5 | 10,
                     kBrickDark = 0x8000 | 13 << 10 | 8 << 5 | 8;

// A texture cell's 4-bit texels (four to a halfword, the leftmost lowest)
// from the palette index of each texel.
inline std::vector<u16> cell_texels(u32 (*index)(u32 u, u32 v)) {
  std::vector<u16> t(8 * 32, 0);
  for (u32 v = 0; v < 32; ++v)
    for (u32 u = 0; u < 32; ++u) t[8 * v + u / 4] = static_cast<u16>(t[8 * v + u / 4] | index(u, v) << (4 * (u % 4)));
  return t;
}
inline u32 flagstone(u32 u, u32 v) { return u % 16 == 0 || v % 16 == 0 ? 3 : ((u / 8 + v / 8) % 2 ? 2 : 1); }
inline u32 brick(u32 u, u32 v) {
  const u32 shifted = (u + (v / 8 % 2) * 8) % 32;
  return v % 8 == 0 || shifted % 16 == 0 ? 1 : ((shifted / 16 + v / 8) % 2 ? 3 : 2);
}

// The inward face of a wall cell (tile origin at the cell's low corner;
// bytes of 8 units): the viewer's top left, top right, bottom left, bottom
// right, as the face is seen from inside.
enum class Side { kWest, kEast, kNorth, kSouth };
inline Ps1Address wall_mesh(KitStage& data, Side side) {
  constexpr i32 h = kWallHigh / 8, e = 64;
  std::array<std::array<i32, 3>, 4> v{};
  switch (side) {
    case Side::kWest: v = {{{e, h, 0}, {e, h, e}, {e, 0, 0}, {e, 0, e}}}; break;   // at x 512 of cell 0, toward +x
    case Side::kEast: v = {{{0, h, e}, {0, h, 0}, {0, 0, e}, {0, 0, 0}}}; break;   // at x 0 of the last cell, toward -x
    case Side::kNorth: v = {{{e, h, e}, {0, h, e}, {e, 0, e}, {0, 0, e}}}; break;  // at z 512 of row 0, toward +z
    case Side::kSouth: v = {{{0, h, 0}, {e, h, 0}, {0, 0, 0}, {e, 0, 0}}}; break;  // at z 0 of the last row, toward -z
  }
  constexpr u16 u0 = 32 * kWallCell;
  const KitFace face{1u << 27 | 0x808080, v, {u0, u0 + 31, u0 | 31 << 8, (u0 + 31) | 31 << 8}};
  return kit_model_mesh(data, {(kWallRow << 6) << 16 | kTileTexturePage}, {KitEntry{0, 3, {face}}});
}

inline void lay_walls(KitStage& data, KitMap& map) {
  const u32 last = stage_disc::kGridCells - 1;
  Ps1Address meshes[4];
  for (u32 s = 0; s < 4; ++s) meshes[s] = wall_mesh(data, static_cast<Side>(s)) & 0xFFFFFF;
  const std::vector<KitGroup> wall = {{0, 512, 0, 512, {{static_cast<i16>(-kWallHigh), 0, 0x02, 0}}}};
  u32 n = kFirstWallTile;
  for (u32 cz = 0; cz <= last; ++cz)
    for (u32 cx = 0; cx <= last; ++cx) {
      if (cx != 0 && cx != last && cz != 0 && cz != last) continue;
      if (cx == last && cz == last) continue;  // the way in
      map.tile_cell(cx, cz, n, 0, wall);
      // The corners face no open cell and draw nothing.
      const bool corner = (cx == 0 || cx == last) && (cz == 0 || cz == last);
      const Side side = cx == 0 ? Side::kWest : cx == last ? Side::kEast : cz == 0 ? Side::kNorth : Side::kSouth;
      const Ps1Address model = 0x80000000u | ps1_rec<MapTile>(stage_disc::kMapFirst + 12 * n).part_list;
      for (u32 w = 0; w < 6; ++w) ps1_w32(model + 24 + 4 * w, corner ? 0 : meshes[static_cast<u32>(side)]);
      ++n;
    }
  // The ground's texture table entry takes the flagstones' cell.
  ps1_w32(stage_disc::kEnvBase, (stage_disc::kGroundRow << 6) << 16 | kGroundCell);
}

// The courtyard, area 2: the same walled grid with a brick floor, reached
// through a passage (a green pad) on the cell ahead of the way in's end, with
// Cross as at the way in, and left the same way back to area 1. Three
// walkers wait in it, blind like area 1's, a container stands at the
// player's side where he comes in (as area 1's walker does: his kicks reach
// it), a money crystal waits just above the floor on his way back to the
// passage and a life pickup lies off it.
inline constexpr u32 kCourtyard = 2, kPassageTile = 3, kPassageCellX = 2, kPassageCellZ = 1;
inline constexpr i16 kPassageX = 512 * kPassageCellX + 256, kPassageZ = 512 * kPassageCellZ + 256;
// Where each way through the passage ends, facing -z, the passage straight ahead.
inline constexpr i16 kCourtyardX = kPassageX, kCourtyardZ = 2816, kBackX = stage_disc::kEnterX, kBackZ = stage_disc::kEnterZ;
inline constexpr i16 kCourtyardFoes[3][2] = {{1400, 1600}, {2048, 1300}, {2700, 1600}};
inline constexpr i16 kContainerX = kCourtyardX + 70, kContainerZ = kCourtyardZ - 50;
inline constexpr u8 kMoneyCrystal = 0;
inline constexpr i16 kCrystalX = kCourtyardX, kCrystalZ = 2000, kLifeX = 2400, kLifeZ = 2500;
// The crystal is held this far above the floor, at rest: it never lands, so
// it never starts the settled pickup's wait and blink, which free it a few
// seconds after the courtyard is entered; it stays until it is taken.
inline constexpr i16 kCrystalY = -20;
// Overlay space after the area lists the stage disc lays.
inline constexpr Ps1Address kPlayExits = 0x80110600, kCourtyardExits = 0x80110680, kCourtyardSpawns = 0x80110800;

inline void lay_courtyard(KitStage& data, KitMap& map) {
  using namespace stage_disc;
  const u32 row = 8 * kCourtyard;
  ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + row) = {64, 64, kGridCells, kGridCells, kCells};
  ps1_w32(kBackgrounds + 4 * kCourtyard, ps1_r32(kBackgrounds));
  ps1_w32(kEnvIndex + 4 * kCourtyard, 2);  // its texture table from the base's row 2
  ps1_rec<StageEnvironment>(kEnvRecords + 40 * kCourtyard).fog_near = 1000;
  ps1_w32(kAutomap + 4 * kCourtyard, 0);
  ps1_w16(kPackList + 2 + 2 * kCourtyard, c_u16(kAreaPack));
  ps1_w32(kEnvBase + 16, (kWallRow << 6) << 16 | kWallCell);
  ps1_w32(kEnvBase + 24, (kPadRow << 6) << 16 | kGroundCell);
  // The passage: a floor slab with a passage trigger over the cell, drawn as a pad of green flagstones.
  map.tile_cell(kPassageCellX, kPassageCellZ, kPassageTile, 0,
                {{0, 512, 0, 512, {{-1, 0, 0x02, 0}}}, {0, 512, 0, 512, {{-1000, 1000, 8 << 8, 0}}}});
  constexpr u16 u0 = 32 * kGroundCell;
  const KitFace pad{1u << 30 | 1u << 27 | 0x808080,
                    {{{0, 0, 0}, {64, 0, 0}, {0, 0, 64}, {64, 0, 64}}},
                    {u0, u0 + 31, u0 | 31 << 8, (u0 + 31) | 31 << 8}};
  const Ps1Address mesh =
      kit_model_mesh(data, {(kPadRow << 6) << 16 | kTileTexturePage}, {KitEntry{0, 3, {pad}}}) & 0xFFFFFF;
  const Ps1Address model = 0x80000000u | ps1_rec<MapTile>(kMapFirst + 12 * kPassageTile).part_list;
  for (u32 w = 0; w < 6; ++w) ps1_w32(model + 24 + 4 * w, mesh);
  // Area 1 keeps the way in's row and takes the passage; the courtyard's one row leads back.
  ps1_rec<AreaExitRecord>(kPlayExits) = ps1_rec<AreaExitRecord>(kExitRows);
  ps1_rec<AreaExitRecord>(kPlayExits + 24) =
      AreaExitRecord{0, 0, 0, 0, kCourtyard, kPassageX, 0, kPassageZ, 0, kCourtyardX, -1, kCourtyardZ, 0};
  ps1_rec<AreaExitRecord>(kPlayExits + 48).lock = -1;
  ps1_w32(kExits + 4, kPlayExits);
  ps1_rec<AreaExitRecord>(kCourtyardExits) = AreaExitRecord{0, 0, 0, 0, 1, kPassageX, 0, kPassageZ, 0, kBackX, -1, kBackZ, 0};
  ps1_rec<AreaExitRecord>(kCourtyardExits + 24).lock = -1;
  ps1_w32(kExits + 4 * kCourtyard, kCourtyardExits);
  // Its spawn list: area 1's walker row at three places, the container, the pickups.
  ps1_w32(kSpawns + 4 * kCourtyard, kCourtyardSpawns);
  Ps1Address at = kCourtyardSpawns;
  for (const auto& xz : kCourtyardFoes) {
    AreaSpawnRow& foe = ps1_rec<AreaSpawnRow>(at);
    foe = ps1_rec<AreaSpawnRow>(kArea1Spawns);
    foe.x = xz[0];
    foe.z = xz[1];
    at += sizeof(AreaSpawnRow);
  }
  lay_container(data, at);
  ps1_rec<AreaSpawnRow>(at).x = kContainerX;
  ps1_rec<AreaSpawnRow>(at).z = kContainerZ;
  at += sizeof(AreaSpawnRow);
  lay_pickup(at, static_cast<i16>(kCrystalX - kPickupX), static_cast<i16>(kCrystalZ - kPickupZ));
  ps1_rec<AreaSpawnRow>(at).subtype = kMoneyCrystal;
  ps1_rec<AreaSpawnRow>(at).y = kCrystalY;
  at += sizeof(AreaSpawnRow);
  lay_pickup(at, static_cast<i16>(kLifeX - kPickupX), static_cast<i16>(kLifeZ - kPickupZ));
  at += sizeof(AreaSpawnRow);
  ps1_w8(at, 0xFF);
}

inline void lay_tiles(KitStage& data, KitMap& map) {
  lay_walls(data, map);
  lay_courtyard(data, map);
}

// The stage's map pack brings the text font, the menu's bank and the
// ground's and walls' texels and palettes.
inline void map_more(kit::PackBuilder& map) {
  stage_disc::font_chunks(map);
  map.raw(kMenuBankAddr, stage_disc::bytes_of(kMenuBankAddr, kMenuBankEnd));
  map.image(kChunkImage, 832 + 8 * kGroundCell, 256, 8, 32, cell_texels(flagstone))
      .image(kChunkImage, 832 + 8 * kWallCell, 256, 8, 32, cell_texels(brick));
  std::vector<u16> ground(16, 0), wall(16, 0), pad(16, 0);
  ground[1] = stage_disc::kGround;
  ground[2] = kGroundDark;
  ground[3] = kGroundSeam;
  wall[1] = kMortar;
  wall[2] = kBrick;
  wall[3] = kBrickDark;
  pad[1] = stage_disc::kStripe;
  pad[2] = kPadDark;
  pad[3] = kPadSeam;
  map.image(kChunkImage, 0, stage_disc::kGroundRow, 16, 1, ground)
      .image(kChunkImage, 0, kWallRow, 16, 1, wall)
      .image(kChunkImage, 0, kPadRow, 16, 1, pad);
}

// The card screen's texts (from `at`, 0x40 bytes apart, as the card kit
// lays them), made for a player: the kit's glyph windows close when an
// action button is held (which acknowledges a page's notice), and the card
// choice of a continue offers card 1, card 2 and back, so that a card
// without a save leads back to the title.
inline constexpr u32 kCardChoiceLoading = 32;
inline std::vector<u8> card_texts(Ps1Address at) {
  std::vector<u8> texts = kit_card_screen_texts(at);
  for (u32 n = 0; n < kKitCardMessages; ++n) {
    if (n == 22 || n == 33) continue;
    std::vector<u8> t = {0x8C, 16, 0, static_cast<u8>(20 + 40 * (n % 4)), 0, 10, 2};
    if (n == kCardChoiceLoading)
      t.insert(t.end(), {0x96, 0, 0x01, 0xED, 1, 0x96, 0, 0x02, 0xED, 2, 0x96, 0, 0x12, 0xED, 3, 0xD9});
    else
      t.insert(t.end(), {static_cast<u8>(n), 0x9F, 0x84, 1, 0});
    std::fill(texts.begin() + 0x40 * n, texts.begin() + 0x40 * (n + 1), 0);
    std::copy(t.begin(), t.end(), texts.begin() + 0x40 * n);
  }
  return texts;
}

inline stage_disc::Layout layout() {
  stage_disc::Layout l{.fight = true, .fight_ahead = 300, .footsteps = true, .sound_bank = true, .life_gauge = true,
                       .all_clips = true, .every_weapon_row = true, .body_both_sides = true};
  l.map_pack = kMapPack;
  l.area_pack = kAreaPack;
  l.pack_list = kPackList;
  l.overlay_in_map_pack = true;
  l.map_more = map_more;
  l.tiles = lay_tiles;
  return l;
}

// The disc's stages: stage 1's title run first, then stage 0 laid over its
// boot data but otherwise from the RAM the call began with, so each stage's
// packs hold that stage alone. The player's packs are stage 0's.
struct Disc {
  stage_disc::Stage stage;
  std::vector<boot_disc::BootDisc::Pack> packs;
};
inline Disc build() {
  const std::vector<u8> fresh(ps1ram, ps1ram + PS1_RAM_SIZE);
  Disc d{title_end_disc::build_title(), {}};
  stage_run::add_card_screen(d.stage);
  const std::vector<u8> cards = card_texts(stage_run::kCardTexts);
  std::copy(cards.begin(), cards.end(), d.stage.overlay.begin() + (stage_run::kCardTexts - PC_R4_STAGE_WINDOW));
  const u32 boot_end = stage_disc::kBootDataEnd & 0x1FFFFF;
  std::memcpy(ps1ram + boot_end, fresh.data() + boot_end, PS1_RAM_SIZE - boot_end);
  // The card screen's texts in stage 0's overlay image as well: the pad
  // layout page opens one of them in play.
  kit_bytes(stage_run::kCardTexts, cards.data(), cards.size());
  {
    const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
    lay_menu();
    const std::vector<std::string> menu = stage_disc::boot_bytes_args(before);
    d.stage.boot.insert(d.stage.boot.end(), menu.begin(), menu.end());
  }
  const stage_disc::Stage play = stage_disc::build(layout());
  d.stage.boot.insert(d.stage.boot.end(), play.boot.begin(), play.boot.end());
  const std::vector<u8> bank = kit::PackBuilder().raw(kMenuBankAddr, stage_disc::bytes_of(kMenuBankAddr, kMenuBankEnd)).end();
  d.stage.head = play.head;
  d.stage.body = play.body;
  d.stage.shot = play.shot;
  d.packs = {{kMapPack, "PLAYMAP.PAK", 1700, play.map}, {kAreaPack, "PLAYAREA.PAK", 1950, play.area},
             {kMenuPackItems, "MENUITEM.PAK", 2000, bank}, {kMenuPackWeapons, "MENUWEAP.PAK", 2010, bank},
             {kMenuLeavePack, "MENUPLAY.PAK", 2020, bank}};
  return d;
}

}  // namespace demo_disc

#include "game/stage/objects/tile_cubes.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/tile_props.h"

namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;

// Origins (U, V) of the 48 x 48 texel block of subtypes 0-3.
constexpr u8 kCubeOrigin[4][2] = {{0xD0, 0xA0}, {0xD0, 0xD0}, {0xA0, 0x90}, {0xD0, 0x70}};
// The four corners (u, v offsets from the origin) of each face: the block's
// four 24 x 24 quarters.
constexpr u8 kCubeCorners[4][4][2] = {
    {{23, 23}, {0, 23}, {23, 0}, {0, 0}},
    {{24, 0}, {47, 0}, {24, 23}, {47, 23}},
    {{23, 47}, {0, 47}, {23, 24}, {0, 24}},
    {{24, 24}, {47, 24}, {24, 47}, {47, 47}},
};

i32 facing_angle(const TileCubeRecord& r) { return c_mul(static_cast<i8>(r.spawn[0]), 1024); }

// The cube's scale on Y for animation frame n of 24.
void cube_matrix(Ps1Address cube, u32 n) {
  tile_prop_matrix(cube, 4096, static_cast<i32>(n * 4096 / kTileCubeFrames), 4096,
                   facing_angle(ps1_rec<TileCubeRecord>(cube)));
}

// Every corner's v byte moved by its delta (8-bit wrap), up or down.
void slide_faces(const TileCubeRecord& r, Ps1Address deltas, bool up) {
  for (u32 f = 0; f < kTileCubeFaces; ++f)
    for (u32 c = 0; c < 4; ++c) {
      const Ps1Address v = r.faces + kTileCubeFaceBytes * f + 2 * c + 1;
      const u8 d = ps1_r8(deltas + 4 * f + c);
      ps1_w8(v, c_u8(up ? ps1_r8(v) + d : ps1_r8(v) - d));
    }
}

// The cube's cell word is the player's. QUIRK: words are compared, not cells:
// another cell of the same tile matches, and so do two points outside the
// grid (word 0).
bool player_shares_cell(Ps1Address cube) { return Map_cell_tile(cube + 0x38) == Map_cell_tile(kPlayerPos); }

}  // namespace

namespace stg {

i32 Stg_tile_cube_init(Ps1Address cube) {
  auto& r = ps1_rec<TileCubeRecord>(cube);
  r.flags |= 6;
  func_8002F9C4(cube, cube + kRecSubtype);
  tile_prop_matrix(cube, 4096, 4096, 4096, facing_angle(r));
  r.mode = c_u8(r.mode + 1);
  r.colour = 0x808080;
  r.faces = ps1_from_host(Model_table_entry(r.model, kTileCubeFaceRef));
  // A subtype above 3 keeps the model's own coordinates.
  if (r.subtype > 3) return 0;
  const u8 a = kCubeOrigin[r.subtype][0], b = kCubeOrigin[r.subtype][1];
  for (u32 f = 0; f < kTileCubeFaces; ++f)
    for (u32 c = 0; c < 4; ++c) {
      const Ps1Address uv = r.faces + kTileCubeFaceBytes * f + 2 * c;
      ps1_w8(uv, c_u8(a + kCubeCorners[f][c][0]));
      ps1_w8(uv + 1, c_u8(b + kCubeCorners[f][c][1]));
    }
  return 0;
}

i32 Stg_tile_cube_wait_event_set(Ps1Address cube) {
  auto& r = ps1_rec<TileCubeRecord>(cube);
  if (player_shares_cell(cube) && Sce_flag_test(kFlagDoorPassage)) {
    r.mode = c_u8(r.mode + 1);
    r.sub_step = kTileCubeFrames;
  }
  return 0;
}

i32 Stg_tile_cube_flatten(Ps1Address cube, const TileCube& b) {
  auto& r = ps1_rec<TileCubeRecord>(cube);
  if (r.sub_step == 0) {
    r.mode = c_u8(r.mode + 1);
    return 0;
  }
  r.sub_step = c_u8(r.sub_step - 1);
  cube_matrix(cube, r.sub_step);
  slide_faces(r, b.v_deltas, true);
  return 0;
}

i32 Stg_tile_cube_wait_event_clear(Ps1Address cube) {
  auto& r = ps1_rec<TileCubeRecord>(cube);
  if (player_shares_cell(cube) && !Sce_flag_test(kFlagDoorPassage)) {
    r.mode = c_u8(r.mode + 1);
    r.sub_step = 0;
  }
  return 0;
}

i32 Stg_tile_cube_restore(Ps1Address cube, const TileCube& b) {
  auto& r = ps1_rec<TileCubeRecord>(cube);
  if (r.sub_step > kTileCubeFrames - 1) {
    r.mode = 1;
    return 0;
  }
  r.sub_step = c_u8(r.sub_step + 1);
  cube_matrix(cube, r.sub_step);
  slide_faces(r, b.v_deltas, false);
  return 0;
}

}  // namespace stg

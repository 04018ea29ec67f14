#include "game/stage/objects/tile_props.h"

#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

u32 func_8003AC24(u32 key) {
  for (u32 i = 0; i < kKeyTableRows; ++i) {
    const Ps1Address row = kKeyTableAddr + 8 * i;
    const u32 value = ps1_r32(row + 4);
    if (value == 0) return 0;
    if (ps1_r32(row) == key) return value;
  }
  return 0;
}
PC_R4_FN(func_8003AC24, 0x8003AC24)

void tile_prop_matrix(Ps1Address record, i32 sx, i32 sy, i32 sz, i32 angle) {
  GteMatrix m{{{c_s16(sx), 0, 0}, {0, c_s16(sy), 0}, {0, 0, c_s16(sz)}}, 0, {0, 0, 0}};
  RotMatrixY(angle, &m);
  auto& r = ps1_rec<TilePropRecord>(record);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) r.matrix[i][j] = m.m[i][j];
}

void tile_prop_swap(i32 tile, u32 header) {
  if (header == 0) return;
  tile_prop_tile(tile).part_list = header;
}

namespace {

struct ViewPoint {
  i32 x, z, sx;
};
// A world point in view space (the view matrix and translation of the
// scratchpad), with its screen x.
ViewPoint view_point(i32 x, i32 y, i32 z) {
  gte_vec(0, x, y, z);
  pc_gte_cmd(kGteMvmvaRtv0Tr);
  const i32 vx = gte_mac(1), vz = gte_mac(3);
  pc_gte_cmd(kGteRtps);
  return {vx, vz, sx_of(pc_gte.data[GTE_SXY2])};
}

}  // namespace

bool tile_prop_between_camera_and_player(const TilePropRecord& r, i32 side, i32 angle) {
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  RotMatrixY(angle, &m);
  const GteVectorShort s{c_s16(side), 0, 0, 0};
  GteVectorLong d{};
  ApplyMatrix(&m, &s, &d);
  const auto& p = ps1_rec<GteVectorShort>(kPlayerRecordAddr + 0x14);
  gte_load_view();
  const ViewPoint P = view_point(p.vx, p.vy, p.vz);
  const ViewPoint S = view_point(c_add(r.pos[0], d.vx), c_add(r.pos[1], d.vy), c_add(r.pos[2], d.vz));
  const ViewPoint G = view_point(r.pos[0], r.pos[1], r.pos[2]);
  if (G.x == S.x) return false;  // the division is skipped
  const i32 zi = c_add(S.z, c_div(c_mul(c_sub(G.z, S.z), c_sub(P.x, S.x)), c_sub(G.x, S.x)));
  if (zi >= P.z) return false;
  return (P.sx > S.sx && P.sx < G.sx) || (P.sx > G.sx && P.sx < S.sx);
}

namespace {

// The node list of the current stage and area in a tile-prop table, or 0.
Ps1Address tile_nodes(Ps1Address table) {
  const auto& gs = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  for (Ps1Address a = table;; a += sizeof(TilePropRow)) {
    const auto& row = ps1_rec<TilePropRow>(a);
    if (row.stage == 0xFF) return 0;
    if (row.stage == static_cast<u8>(gs.stage) && row.area == gs.area) return row.nodes;
  }
}

// Every tile cell of the grid window, row by row: fn(cell word).
template <typename Fn>
void each_tile_cell(Fn&& fn) {
  const i32 cols = ps1_r8(kScratchGridEndX) - ps1_r8(kScratchGridOriginX);
  const i32 rows = ps1_r8(kScratchGridEndZ) - ps1_r8(kScratchGridOriginZ);
  const u32 width = ps1_r16(kScratchGridWidth);
  const Ps1Address cells = ps1_r32(kScratchGridCells);
  for (i32 z = 0; z < rows; ++z)
    for (i32 x = 0; x < cols; ++x) {
      const i32 t = static_cast<i16>(ps1_r16(cells + 2 * (static_cast<u32>(x) + static_cast<u32>(z) * width)));
      if (t > 0) fn(t);
    }
}

// The fields every pass writes into a prop it makes; the model is bound by
// the variant byte at +variant_at.
void make_prop(Ps1Address p, u8 kind, u8 subtype, u8 facing, u8 param1, i32 t, i32 x, i32 y, i32 z, u32 alt,
               u32 variant_at) {
  const MapTile& tile = tile_at(static_cast<u32>(t));
  auto& r = ps1_rec<TilePropRecord>(p);
  r.flags = kTilePropSpawnFlags;
  r.kind = kind;
  r.subtype = subtype;
  r.spawn[0] = facing;
  r.spawn[1] = param1;
  tile_prop_matrix(p, 4096, 4096, 4096, c_mul(facing, 1024));
  r.saved_header = tile.part_list;
  r.alt_header = alt;
  r.pos[0] = c_s16(x);
  r.pos[1] = c_s16(y);
  r.pos[2] = c_s16(z);
  ps1_w16(p + 0x44, c_u16(t));
  ps1_w16(p + 0x46, 0);
  func_8002F9C4(p, p + variant_at);
}

// A pass over the nodes of the plain and class-0x21 forms; `prop` makes one
// prop of the pair (0 first, 1 second) at tile t from the node.
template <typename Prop>
void node_pass(Ps1Address nodes, Prop&& prop) {
  // The node list is read once: nothing of the pass writes it, and every
  // cell of the window is tested against every node.
  struct Node {
    Ps1Address at;
    u32 part_id;
  };
  std::vector<Node> list;
  for (Ps1Address n = nodes;; n += sizeof(TileNode)) {
    list.push_back({n, ps1_rec<TileNode>(n).part_id});
    if (ps1_r32(n + sizeof(TileNode)) == 0) break;
  }
  auto& gs = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  each_tile_cell([&](i32 t) {
    const u32 part = tile_part_id(tile_at(static_cast<u32>(t)).part_list);
    for (const Node& n : list) {
      if (n.part_id != part) continue;
      for (u32 k = 0; k < 2; ++k) {
        const Ps1Address p = Pool_take_classE0_object();
        if (p != 0) prop(p, n.at, k, t, gs.tile_prop_counter);
      }
      gs.tile_prop_counter = c_u8(gs.tile_prop_counter + 1);
    }
  });
}

}  // namespace

namespace stg {

void Stg_spawn_pass(const TilePass& b) {
  const Ps1Address nodes = tile_nodes(b.tile_props);
  if (nodes == 0) return;
  node_pass(nodes, [&](Ps1Address p, Ps1Address n, u32 k, i32 t, u8 counter) {
    const auto& node = ps1_rec<TileNode>(n);
    const MapTile& tile = tile_at(static_cast<u32>(t));
    const u8 byte = node.prop[k];
    const u32 f = byte & 0xFu;
    // QUIRK: the facing indexes the offset table unbounded (16 possible entries).
    const Ps1Address off = b.offsets + 4 * f;
    const i32 x = c_add(c_add(tile.x, node.dx), static_cast<i16>(ps1_r16(off)));
    const i32 z = c_add(c_add(tile.z, node.dz), static_cast<i16>(ps1_r16(off + 2)));
    make_prop(p, b.kind, static_cast<u8>(byte >> 4), static_cast<u8>(f), counter, t, x, c_add(tile.y, node.dy), z,
              func_8003AC24(node.key), kRecSubtype);
  });
}

void Stg_spawn_pass_class21(const TilePass& b) {
  const Ps1Address nodes = tile_nodes(b.tile_props);
  if (nodes == 0) return;
  node_pass(nodes, [&](Ps1Address p, Ps1Address n, u32 k, i32 t, u8 counter) {
    const auto& node = ps1_rec<TileNode>(n);
    const MapTile& tile = tile_at(static_cast<u32>(t));
    const u8 facing = node.prop[k];
    const Ps1Address off = b.offsets + 8u * facing + 4 * k;
    const i32 x = c_add(c_add(tile.x, node.dx), static_cast<i16>(ps1_r16(off)));
    const i32 z = c_add(c_add(tile.z, node.dz), static_cast<i16>(ps1_r16(off + 2)));
    make_prop(p, b.kind, static_cast<u8>(k), facing, counter, t, x, c_add(tile.y, node.dy), z,
              func_8003AC24(node.key), kRecSubtype);
  });
}

void Stg_spawn_pass_nodes(const TileNodesPass& b) {
  Sce_flag_clear(kFlagTileNodesPass);
  const Ps1Address nodes = tile_nodes(b.tile_props);
  if (nodes == 0) return;
  bool spawned[2] = {false, false};
  each_tile_cell([&](i32 t) {
    MapTile& tile = tile_at(static_cast<u32>(t));
    const u32 part = tile_part_id(tile.part_list);
    ps1_w32(b.scratch_key, part);
    // Group A tests the tile's part id, group B the scratch key as group A
    // left it.
    for (u32 g = 0; g < 2; ++g) {
      const u32 match = g == 0 ? part : ps1_r32(b.scratch_key);
      const auto& first = ps1_rec<TileKeyNode>(nodes + 16 * g);
      if (spawned[g] || (match != first.key_a && match != first.key_b)) continue;
      for (u32 k = 0; k < 2; ++k) {
        const Ps1Address n = nodes + 32 * k + 16 * g;
        const auto& node = ps1_rec<TileKeyNode>(n);
        // The swap comes before the take: it stands even when no record is
        // free, and node 1's swap replaces node 0's.
        if (match == first.key_a) {
          ps1_w32(b.scratch_key, node.key_a);
          tile_prop_swap(t, func_8003AC24(node.key_b));
        }
        const Ps1Address p = Pool_take_classE0_object();
        if (p == 0) continue;
        make_prop(p, kKindTilePropNodes, static_cast<u8>(2 * k), node.facing, node.variant, t,
                  c_add(tile.x, node.dx), tile.y, c_add(tile.z, node.dz), func_8003AC24(node.key_a), 0x0D);
      }
      spawned[g] = true;
    }
  });
}

i32 Stg_tile_trigger_restore_node(Ps1Address prop) {
  auto& r = ps1_rec<TilePropRecord>(prop);
  tile_prop_tile(r.tile).part_list = r.saved_header;
  r.mode = 0;
  return 0;
}

i32 Stg_tile_restore_tick(Ps1Address prop) {
  auto& r = ps1_rec<TilePropRecord>(prop);
  tile_prop_matrix(prop, c_mul(r.sub_step, 256), 4096, 4096, c_mul(static_cast<i8>(r.spawn[0]), 1024));
  r.sub_step = c_u8(r.sub_step - 1);
  if (r.sub_step != 0) return 0;
  Sound_key_off_voice(kVoiceTileRestore);
  r.mode = c_u8(r.mode + 1);
  r.flags &= static_cast<u8>(~2u);
  tile_prop_swap(r.tile, r.alt_header);
  return 0;
}

}  // namespace stg

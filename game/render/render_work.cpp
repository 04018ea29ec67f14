#include "game/render/render_work.h"

#include <algorithm>
#include <iterator>

#include "game/core/frame_loop.h"

PrimitiveArea g_prim_window{0, 0, 0};
u32 g_world_ot_dropped = 0;

namespace {

// Where fixed records of console RAM begin (boot executable data and work
// areas, the overlay windows, the stage data blocks), in address order. The
// primitive area of a frame ends at the first of these above it.
constexpr u32 kRamMap[] = {
    0x8009CF88,  // class-0x60 pool
    0x800A3958,  // camera work record
    0x800A4D40,  // main ordering tables
    0x800ACD40,
    0x800B51B0,  // player records
    0x800BADB0,  // tile texture table
    0x800BAEB0,  // cosine table
    0x800BBA90,  // background layer slots
    0x800BBCF8,  // sine table
    0x800BBE50,  // tile draw queue
    0x800BC7F8,  // stage environment
    0x800C0C00,  // pad records
    0x800C0C48,  // display buffers
    0x800C0DC0,  // live environment
    0x800C1B10,  // game state block
    0x800C3558,  // stage-change request
    0x800C4C48,  // scene work
    0x800D8800,  // shot overlay window
    0x800D9BCC,  // frame timing words
    0x80100000,  // stage overlay window
    0x80139F00,  // tile-mesh table
    0x8013A000,  // stage model table
    0x8015BC00,  // visibility sets
    0x80194000,  // default tile-mesh set
    0x801B8000,
    0x801D8000,  // support overlay window
    0x801E4000,  // support message bank
    0x801F2000,  // menu message bank
    0x801F6048,
    0x80200000,  // end of RAM
};

}  // namespace

u32 prim_area_end_for(u32 at) {
  const u32 a = PS1_KSEG0 | (at & (PS1_RAM_SIZE - 1));
  const u32* hit = std::upper_bound(std::begin(kRamMap), std::end(kRamMap), a);
  return hit == std::end(kRamMap) ? PS1_KSEG0 + PS1_RAM_SIZE : *hit;
}

void prim_area_overrun(u32 at, u32 bytes, u32 limit) {
  ps1_fatal("primitive area: %u bytes at 0x%08X would pass its end at 0x%08X (the next record in console RAM)",
            bytes, at, limit);
}

u32 prim_area_limit_slow(u32 at, u32 bytes) {
  if (!ps1_is_ram_segment(at))
    ps1_fatal("primitive area: the free pointer 0x%08X is not a console RAM address", at);
  // Within one pass the pointer only grows from the area's start: inside this
  // pass's window the take runs past its end. A new pass may start anywhere
  // (the other buffer's area can begin right where this one ends).
  const u32 frame = static_cast<u32>(scratch<u16>(kScratchFrameCounter)) + 1;
  if (g_prim_window.frame == frame && at >= g_prim_window.from && at <= g_prim_window.limit)
    prim_area_overrun(at, bytes, g_prim_window.limit);
  const u32 a = PS1_KSEG0 | (at & (PS1_RAM_SIZE - 1));
  const u32 limit = prim_area_end_for(a);
  if (bytes > limit - a) prim_area_overrun(at, bytes, limit);
  if (a == at) g_prim_window = PrimitiveArea{at, limit, frame};
  return limit;
}

u32 world_ot_dropped() { return g_world_ot_dropped; }
void world_ot_dropped_reset() { g_world_ot_dropped = 0; }

void gte_load_view() {
  const GteMatrix* m = &scratch<GteMatrix>(kScratchViewMatrix);
  SetRotMatrix(m);
  SetTransMatrix(m);
}

namespace {

// One vertex of the nine-point grid of a subdivided face.

inline u32 uv_mean(u32 a, u32 b) { return (((a & 0xFF) + (b & 0xFF)) >> 1) | ((((a >> 8) & 0xFF) + ((b >> 8) & 0xFF)) >> 1) << 8; }
inline GridPoint grid_mid(const GridPoint& a, const GridPoint& b) {
  return GridPoint{c_sra(c_add(a.x, b.x), 1), c_sra(c_add(a.y, b.y), 1), c_sra(c_add(a.z, b.z), 1), uv_mean(a.uv, b.uv), 0};
}

}  // namespace

// The nine-point grid: corners 0-3, 4 between 0 and 1, 5 between 0 and 2, 6
// the centre, 7 between 1 and 3, 8 between 2 and 3; four quads and up to four
// sliver triangles from the index table, chained in front of the slot.
u32 split_quad_build(const GridPoint corners[4], Ps1Address slot, const u8* index_table, u32 cmd, u32 palette,
                     u32 tpage) {
  GridPoint g[9];
  for (int i = 0; i < 4; ++i) g[i] = corners[i];
  g[4] = grid_mid(g[0], g[1]);
  g[5] = grid_mid(g[0], g[2]);
  g[7] = grid_mid(g[1], g[3]);
  g[8] = grid_mid(g[2], g[3]);
  g[6] = grid_mid(g[5], g[7]);
  gte_vec(0, g[4].x, g[4].y, g[4].z);
  gte_vec(1, g[5].x, g[5].y, g[5].z);
  gte_vec(2, g[6].x, g[6].y, g[6].z);
  pc_gte_cmd(kGteRtpt);
  g[4].sxy = pc_gte.data[GTE_SXY0];
  g[5].sxy = pc_gte.data[GTE_SXY1];
  g[6].sxy = pc_gte.data[GTE_SXY2];
  gte_vec(0, g[7].x, g[7].y, g[7].z);
  gte_vec(1, g[8].x, g[8].y, g[8].z);
  gte_vec(2, g[8].x, g[8].y, g[8].z);
  pc_gte_cmd(kGteRtpt);
  g[7].sxy = pc_gte.data[GTE_SXY0];
  g[8].sxy = pc_gte.data[GTE_SXY1];

  for (int i = 0; i < 28; ++i)
    if (index_table[i] > 8) ps1_fatal("subdivision index table: grid index %u past the nine points", index_table[i]);

  Ps1Address pieces[8];
  u32 n = 0;
  Ps1Address last_quad = 0;
  for (int q = 0; q < 4; ++q) {
    const u8* ix = index_table + 4 * q;
    const Ps1Address p = prim_take(40);
    u32* w = prim_words(p);
    w[0] = 9u << 24;
    w[1] = cmd;
    w[2] = g[ix[0]].sxy;
    w[3] = g[ix[0]].uv | palette;
    w[4] = g[ix[1]].sxy;
    w[5] = g[ix[1]].uv | tpage;
    w[6] = g[ix[2]].sxy;
    w[7] = g[ix[2]].uv;
    w[8] = g[ix[3]].sxy;
    w[9] = g[ix[3]].uv;
    pieces[n++] = p;
    last_quad = p;
  }
  for (int t = 0; t < 4; ++t) {
    const u8* ix = index_table + 16 + 3 * t;
    gte_set_sxy(g[ix[0]].sxy, g[ix[1]].sxy, g[ix[2]].sxy);
    if (gte_nclip() <= 0) continue;
    const Ps1Address p = prim_take(32);
    u32* w = prim_words(p);
    w[0] = 7u << 24;
    w[1] = cmd & ~(1u << 27);
    w[2] = g[ix[0]].sxy;
    w[3] = g[ix[0]].uv | palette;
    w[4] = g[ix[1]].sxy;
    w[5] = g[ix[1]].uv | tpage;
    w[6] = g[ix[2]].sxy;
    w[7] = g[ix[2]].uv;
    pieces[n++] = p;
  }
  for (u32 k = 0; k + 1 < n; ++k) {
    u32* w = prim_words(pieces[k]);
    w[0] = (w[0] & 0xFF000000u) | (pieces[k + 1] & (PS1_RAM_SIZE - 1));
  }
  u32* tail = prim_words(pieces[n - 1]);
  if (slot != 0) {
    u32& head = *static_cast<u32*>(ps1_to_host(slot));
    tail[0] = (tail[0] & 0xFF000000u) | (head & 0x00FFFFFFu);
    head = (head & 0xFF000000u) | (pieces[0] & (PS1_RAM_SIZE - 1));
  } else {
    tail[0] |= 0x00FFFFFFu;  // a slot past the table: the pieces are dropped with it
  }
  return last_quad;
}


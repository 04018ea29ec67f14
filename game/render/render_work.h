// What every world renderer shares: the scratchpad slots of the view, the
// primitive area and the world ordering table, and the coprocessor moves the
// renderers make inline.
#pragma once
#include "console/gte/geom.h"
#include "console/gte/gte.h"
#include "game/core/gamecode.h"

// Scratchpad slots of the world renderers: their part of ScratchpadWork, each
// reached by its console address through scratch<T>().
inline constexpr Ps1Address kScratchSplitDepth = 0x1F800004;     // i16: tile models nearer go to the near set
inline constexpr Ps1Address kScratchFarLimit = 0x1F800006;       // i16: far limit of the jointed models
inline constexpr Ps1Address kScratchViewMatrix = 0x1F800008;     // GteMatrix, translation for scaled coordinates
inline constexpr Ps1Address kScratchEye = 0x1F800028;            // i16 x, y, z
inline constexpr Ps1Address kScratchViewTransRaw = 0x1F800030;   // i32 x, y, z: translation for unscaled coordinates
inline constexpr Ps1Address kScratchWorldOt = 0x1F80003C;        // u32: the world's 4,096-entry table
inline constexpr Ps1Address kScratchLayerList = 0x1F800054;      // u32: the area's background layer list
inline constexpr Ps1Address kScratchPrimNext = 0x1F800070;       // u32: next free primitive
inline constexpr Ps1Address kScratchScaleShift = 0x1F800074;     // u8
inline constexpr Ps1Address kScratchPrimMode = 0x1F800075;       // u8
inline constexpr Ps1Address kScratchDepthLimit = 0x1F800076;     // i16, view depth / 4
inline constexpr Ps1Address kScratchEnvFlags = 0x1F800078;       // u8
inline constexpr Ps1Address kScratchSeeThrough = 0x1F80007C;     // u32: 0x02000000 or 0
inline constexpr Ps1Address kScratchModelDepthCue = 0x1F800100;  // 32 bytes: depth cue copy for the model pass
inline constexpr Ps1Address kScratchModelSplitIndex = 0x1F800120;  // 28 bytes: subdivision indices of the model pass
inline constexpr Ps1Address kScratchPlayerView = 0x1F8001B8;     // i32 x, depth + 370, depth
inline constexpr Ps1Address kScratchPlayerSection5 = 0x1F8001BC;
inline constexpr Ps1Address kScratchPlayerDepth = 0x1F8001C0;
inline constexpr Ps1Address kScratchTileSplitIndex = 0x1F8001D0;  // 28 bytes: subdivision indices of the tile pass

// Boot executable data the renderers read.
inline constexpr Ps1Address kSplitIndexBlockAddr = 0x80097C90;  // 32 bytes, copied each frame
inline constexpr Ps1Address kWorldSkipWordAddr = 0x80098824;    // non-zero: no world draw this frame

inline constexpr u32 kWorldOtEntries = 4096;
inline constexpr u32 kFarBackgroundSlot = 2000;  // depth 16000

// Host pointer to a scratchpad slot (the scratchpad is one aligned block).
template <class T>
inline T& scratch(Ps1Address a) {
  return *reinterpret_cast<T*>(g_scratch + (a - PS1_SCRATCH_BASE));
}

// Primitive area. Primitives are taken from the word at scratchpad +0x70 on.
// MENDED: the console took them without an end; here a frame that would run
// past the next record of console RAM after the area stops with a fatal error.
// PrimitiveArea: the free pointer's current window, kept on the host.
struct PrimitiveArea {
  u32 from;   // console address (0x80 segment) the window was computed for
  u32 limit;  // the next record above it
  u32 frame;  // FrameCounter + 1 of the pass it was computed in (0: none)
};
extern PrimitiveArea g_prim_window;
[[noreturn]] void prim_area_overrun(u32 at, u32 bytes, u32 limit);
u32 prim_area_limit_slow(u32 at, u32 bytes);

// The next `bytes` of the primitive area; advances the free pointer.
inline Ps1Address prim_take(u32 bytes) {
  u32& next = scratch<u32>(kScratchPrimNext);
  const u32 at = next;
  if (at < g_prim_window.from || at > g_prim_window.limit || bytes > g_prim_window.limit - at) [[unlikely]]
    prim_area_limit_slow(at, bytes);
  next = at + bytes;
  return at;
}
// The record of console RAM that starts next above `at`: where the primitive area ends.
u32 prim_area_end_for(u32 at);

// Host view of a primitive the renderer is filling (inside RAM: prim_take checked it).
inline u32* prim_words(Ps1Address p) { return reinterpret_cast<u32*>(ps1ram + (p & (PS1_RAM_SIZE - 1))); }

// World ordering table. A slot at or past 4,096 is dropped and counted.
// MENDED: on the console such an index ran into the other buffer's table,
// which had already been drawn, so the primitive was lost all the same.
extern u32 g_world_ot_dropped;
u32 world_ot_dropped();
void world_ot_dropped_reset();

// Links the primitive at p in front of the tag at `tag_at` (an ordering-table
// entry or another primitive): p takes over the tag's link, the tag links to p.
inline void ot_link_after(Ps1Address tag_at, Ps1Address p) {
  u32& tag = *reinterpret_cast<u32*>(ps1_to_host(tag_at));
  u32* pt = prim_words(p);
  pt[0] = (pt[0] & 0xFF000000u) | (tag & 0x00FFFFFFu);
  tag = (tag & 0xFF000000u) | (p & (PS1_RAM_SIZE - 1));
}
// The console address of world-table slot n, or 0 when n is past the table (counted).
inline Ps1Address world_ot_slot(u32 n) {
  if (n >= kWorldOtEntries) [[unlikely]] {
    ++g_world_ot_dropped;
    return 0;
  }
  return scratch<u32>(kScratchWorldOt) + 4 * n;
}
// Links p into world-table slot n (dropped past the table).
inline void world_ot_link(u32 n, Ps1Address p) {
  const Ps1Address slot = world_ot_slot(n);
  if (slot != 0) ot_link_after(slot, p);
}

// Coprocessor moves made inline: vector loads, commands, results.
inline constexpr u32 kGteRtps = pc_gte_word(0x01, 1);
inline constexpr u32 kGteRtpt = pc_gte_word(0x30, 1);
inline constexpr u32 kGteNclip = pc_gte_word(0x06, 0);
inline constexpr u32 kGteAvsz3 = pc_gte_word(0x2D, 1);
inline constexpr u32 kGteAvsz4 = pc_gte_word(0x2E, 1);
inline constexpr u32 kGteDpcs = pc_gte_word(0x10, 1);
inline constexpr u32 kGteMvmvaRtv0Tr = pc_gte_word(0x12, 1, 0, 0, 0);

inline void gte_vec(u32 n, i32 x, i32 y, i32 z) {
  pc_gte.data[GTE_VXY0 + 2 * n] = static_cast<u32>(c_u16(x)) | static_cast<u32>(c_u16(y)) << 16;
  pc_gte.data[GTE_VZ0 + 2 * n] = static_cast<u32>(static_cast<i32>(c_s16(z)));
}
inline i32 gte_sxy(u32 n) { return static_cast<i32>(pc_gte.data[GTE_SXY0 + n]); }
inline u32 gte_sz(u32 n) { return pc_gte.data[GTE_SZ0 + n]; }
inline i32 gte_mac(u32 n) { return static_cast<i32>(pc_gte.data[GTE_MAC0 + n]); }
inline void gte_set_sxy(u32 a, u32 b, u32 c) {
  pc_gte.data[GTE_SXY0] = a;
  pc_gte.data[GTE_SXY1] = b;
  pc_gte.data[GTE_SXY2] = c;
}
inline i32 gte_nclip() {
  pc_gte_cmd(kGteNclip);
  return gte_mac(0);
}
// The colour word faded towards the far colour by the last projection's depth cue.
inline u32 gte_dpcs(u32 color_word) {
  pc_gte.data[GTE_RGBC] = color_word;
  pc_gte_cmd(kGteDpcs);
  return pc_gte.data[GTE_RGB2];
}
inline void gte_load_translation(const i32 t[3]) {
  pc_gte_ctc2(GTE_TRX, static_cast<u32>(t[0]));
  pc_gte_ctc2(GTE_TRY, static_cast<u32>(t[1]));
  pc_gte_ctc2(GTE_TRZ, static_cast<u32>(t[2]));
}
// The view matrix of scratchpad +0x08 into the rotation and translation registers.
void gte_load_view();

// Screen-point helpers: x and y of a packed SXY word.
inline i32 sx_of(u32 sxy) { return static_cast<i16>(sxy); }
inline i32 sy_of(u32 sxy) { return static_cast<i16>(sxy >> 16); }
// A screen point word from x and y (each kept to 16 bits).
inline u32 xy_word(i32 x, i32 y) { return static_cast<u32>(c_u16(x)) | static_cast<u32>(c_u16(y)) << 16; }

// Host view of n bytes of stage data at console address a, checked whole
// inside RAM or the scratchpad.
inline const u8* stage_bytes(Ps1Address a, u32 n) {
  const void* p = ps1_to_host(a);
  if (p == nullptr) ps1_fatal("stage data: null address (%u bytes wanted)", n);
  ps1_check_span("stage data", p, n);
  return static_cast<const u8*>(p);
}

// The next free primitive, checked to hold `bytes`, without taking it: the
// renderers write a face's screen points there before they know it is drawn.
inline u32* prim_peek(u32 bytes) {
  const u32 at = scratch<u32>(kScratchPrimNext);
  if (at < g_prim_window.from || at > g_prim_window.limit || bytes > g_prim_window.limit - at) [[unlikely]]
    prim_area_limit_slow(at, bytes);
  return prim_words(at);
}

// Subdivision of a near face into a nine-point grid: the corners in model
// space with their UVs and screen points; the pieces go in front of `slot`
// (0: a slot past the table, the pieces are dropped). Returns the last sub-quad.
struct GridPoint {
  i32 x, y, z;
  u32 uv;
  u32 sxy;
};
u32 split_quad_build(const GridPoint corners[4], Ps1Address slot, const u8* index_table, u32 cmd, u32 palette,
                     u32 tpage);

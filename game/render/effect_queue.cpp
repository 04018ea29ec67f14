/*
 * Hands out packets to effect code, keeps their addresses in one queue, and later projects and
 * links the whole queue into the ordering table. Effect code leaves world coordinates in the
 * packet words that the draw pass replaces with screen positions, so a packet can go through that
 * pass only once. The radial mesh bypasses the queue: it builds textured rings from the picture in
 * a frame buffer and links them at once.
 */
#include "game/render/effect_queue.h"

#include "game/core/core.h"
#include "game/render/jointed_models.h"

namespace {

constexpr u32 kGteRotTrans = kGteMvmvaRtv0Tr;

u32& queue_count() { return *static_cast<u32*>(ps1_to_host(kEffectSpriteCountAddr)); }

Ps1Address take(u32 bytes) {
  u32& n = queue_count();
  // The queue's own null: effect code skips its drawing then.
  if (n >= kEffectSpriteQueueCap) return 0;
  // Taken only after the queue test, so a full queue uses up no packet memory.
  const Ps1Address p = prim_take(bytes);
  ps1_w32(kEffectSpriteQueueAddr + 4 * n, p);
  ++n;
  return p;
}

inline bool in_depth(i32 z, i32 far4) { return z >= 192 && z <= far4; }

// One sprite: its world position through the view, a screen-aligned square
// around the projected centre. `second` is the matrix of the corner pass.
void draw_sprite(Ps1Address p, const GteMatrix& second, bool window_test, i32 far4) {
  u32* w = prim_words(p);
  // The inputs lie where the screen corners go later: x and y in w[2], z in w[4], half the side in
  // w[6], flags in w[8]. All must be read before those writes.
  const i16 x = static_cast<i16>(w[2]), y = static_cast<i16>(w[2] >> 16), zw = static_cast<i16>(w[4]);
  const i32 g = static_cast<i16>(w[6]);
  const u8 flags = static_cast<u8>(w[8]);
  gte_vec(0, x, y, zw);
  pc_gte_cmd(kGteRotTrans);
  const i32 vx = gte_mac(1), vy = gte_mac(2), z = gte_mac(3);
  if (!in_depth(z, far4)) return;
  if (window_test) {
    pc_gte_cmd(kGteRtps);
    const u32 sxy = pc_gte.data[GTE_SXY2];
    // The unsigned compare tests both ends at once: x from -352 to 672 and y from -136 to 888
    // pass, while -353 turns into a huge number.
    if (static_cast<u32>(sx_of(sxy) + 352) > 1024 || static_cast<u32>(sy_of(sxy) + 136) > 1024) return;
  }
  SetRotMatrix(&second);
  SetTransMatrix(&second);
  gte_vec(0, c_sub(vx, g), c_sub(vy, g), z);
  gte_vec(1, c_add(vx, g), c_add(vy, g), z);
  // The centre goes last because the GTE takes its depth-cue factor from the third vector.
  gte_vec(2, vx, vy, z);
  pc_gte_cmd(kGteRtpt);
  const bool cue = !(flags & kSpriteNoDepthCue);
  if (cue) {
    scratch<u32>(kScratchSectionPalOffset) = depth_cue_word(static_cast<u32>(z) >> 9);
    w[1] = gte_dpcs(w[1]);
  }
  w[0] = (9u << 24) | (w[0] & 0x00FFFFFFu);
  world_ot_link(static_cast<u32>(z) >> 3, p);
  if (cue) w[3] |= scratch<u32>(kScratchSectionPalOffset);
  const u32 s0 = pc_gte.data[GTE_SXY0], s1 = pc_gte.data[GTE_SXY1];
  w[2] = s0;
  // Only two opposite corners were projected; the others mix them. (100, 50) and (140, 90) give
  // (140, 50) and (100, 90), so the square stays upright on screen.
  w[4] = xy_word(sx_of(s1), sy_of(s0));
  w[6] = xy_word(sx_of(s0), sy_of(s1));
  w[8] = s1;
  // The corner pass replaced the view matrix, and the next packet in the queue needs it.
  gte_load_view();
}

// A line with its draw-mode packet: the table entry reaches the packet
// first, which links to the line.
void draw_line(Ps1Address p, i32 far4) {
  u32* w = prim_words(p);
  const u32 depths = w[4];
  gte_vec(0, static_cast<i16>(w[2]), static_cast<i16>(w[2] >> 16), static_cast<i16>(depths));
  gte_vec(1, static_cast<i16>(w[0]), static_cast<i16>(w[0] >> 16), static_cast<i16>(depths >> 16));
  gte_vec(2, 0, 0, 0);
  pc_gte_cmd(kGteRtpt);
  w[5] = (2u << 24) | (p & 0x00FFFFFFu);
  w[7] = 0;
  const i32 z1 = static_cast<i32>(gte_sz(1));
  if (!in_depth(z1, far4)) return;
  // The sum of both depths shifted by 4 is their average shifted by 3, the scale sprites use: 800
  // and 864 give 104.
  const Ps1Address slot = world_ot_slot((gte_sz(1) + gte_sz(2)) >> 4);
  const u32 s0 = pc_gte.data[GTE_SXY0], s1 = pc_gte.data[GTE_SXY1];
  w[2] = s0;
  w[4] = s1;
  if (slot == 0) return;
  u32& entry = *static_cast<u32*>(ps1_to_host(slot));
  w[0] = (4u << 24) | (entry & 0x00FFFFFFu);
  entry = (entry & 0xFF000000u) | ((p + kLineModeTag) & 0x00FFFFFFu);
}

void identity_work_matrix() {
  GteMatrix& m = scratch<GteMatrix>(kScratchEffectMatrix);
  m = GteMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
}

// QUIRK: the ring's 16th direction reads the halfwords just past the coarse
// sine and cosine tables (still RAM), where a 17th entry would be.
i32 ring_direction(Ps1Address factors, u32 i) { return static_cast<i16>(ps1_r16(factors + 8 * i)); }

}  // namespace

Ps1Address Effect_take_sprite_primitive() { return take(kEffectSpriteBytes); }
PC_R4_FN(Effect_take_sprite_primitive, PLACEHOLDER)

Ps1Address Effect_take_line_primitive() { return take(kEffectLineBytes); }
PC_R4_FN(Effect_take_line_primitive, PLACEHOLDER)

void Effect_draw_queued_sprites() {
  const u32 n = queue_count();
  // Cleared before the early return, so the next round of effects starts with an empty queue.
  queue_count() = 0;
  identity_work_matrix();
  gte_load_view();
  if (n == 0) return;
  const i32 far4 = c_mul(scratch<u16>(kScratchFarLimit), 4);
  const GteMatrix work = scratch<GteMatrix>(kScratchEffectMatrix);
  for (u32 i = 0; i < n; ++i) {
    const Ps1Address p = ps1_r32(kEffectSpriteQueueAddr + 4 * i);
    // The top three bits of the GPU code tell the packets apart: 0x2C gives 1, a polygon, and 0x52
    // gives 2, a line.
    if ((ps1_r8(p + 7) >> 5) == 1)
      draw_sprite(p, work, true, far4);
    else
      draw_line(p, far4);
  }
}
PC_R4_FN(Effect_draw_queued_sprites, PLACEHOLDER)

void Effect_draw_queued_squares() {
  const u32 n = queue_count();
  queue_count() = 0;
  identity_work_matrix();
  gte_load_view();
  if (n == 0) return;
  const i32 far4 = c_mul(scratch<u16>(kScratchFarLimit), 4);
  const GteMatrix second = ps1_rec<GteMatrix>(kSquaresMatrixAddr);
  for (u32 i = 0; i < n; ++i) {
    gte_load_view();
    draw_sprite(ps1_r32(kEffectSpriteQueueAddr + 4 * i), second, false, far4);
  }
}
PC_R4_FN(Effect_draw_queued_squares, PLACEHOLDER)

void Effect_draw_radial_mesh(i32 x, i32 y, i32 inner_radius, i32 outer_radius) {
  const u32 buffer = scratch<u8>(kScratchBufferIndex);
  const Ps1Address entry = frame_current_buffer() + kDisplayBufferOtEntry2;
  const i32 span = c_sub(outer_radius, inner_radius);
  i32 in_draw = 0, in_tex = 0;
  // Rings get wider outwards: s runs 0, 32, 80, 144 up to 1040. The first ring is the disc inside
  // inner_radius, drawn unchanged.
  for (i32 g = 0, t = 0; t < 1024; t = c_add(t, g + 16), g += 16) {
    const i32 s = g + t;
    const i32 out_draw = c_add(inner_radius, c_sra(c_mul(span, rsin(s)), 12));
    // The drawn radius follows a sine, the texture radius a straight line, so the picture is
    // pushed outwards. With radii 20 and 120, s = 320 draws at 67 what lies at 51.
    const i32 out_tex = c_add(inner_radius, c_sra(c_mul(s, span), 10));
    i32 px = 4096, py = 0;
    for (u32 i = 0; i < kRingDirections; ++i) {
      const i32 dx = ring_direction(kRingDirXAddr, i), dy = ring_direction(kRingDirYAddr, i);
      const Ps1Address p = prim_take(40);
      u32* w = prim_words(p);
      auto at = [](i32 c, i32 r, i32 f) { return c_add(c, c_sra(c_mul(r, f), 12)); };
      const i32 sx[4] = {at(x, in_draw, px), at(x, out_draw, px), at(x, in_draw, dx), at(x, out_draw, dx)};
      const i32 sy[4] = {at(y, in_draw, py), at(y, out_draw, py), at(y, in_draw, dy), at(y, out_draw, dy)};
      const bool right = sx[0] >= 160;
      // Texture coordinates stop at 255, so the right half uses the page 64 pixels further on: x =
      // 319 becomes 255. The first corner decides for the whole quad.
      const i32 shift = right ? 64 : 0;
      const i32 tu[4] = {at(x, in_tex, px) - shift, at(x, out_tex, px) - shift, at(x, in_tex, dx) - shift,
                         at(x, out_tex, dx) - shift};
      const i32 tv[4] = {at(y, in_tex, py), at(y, out_tex, py), at(y, in_tex, dy), at(y, out_tex, dy)};
      bool inside = true;
      u32 uv[4];
      for (u32 k = 0; k < 4; ++k) {
        inside = inside && static_cast<u32>(tu[k]) <= 255 && static_cast<u32>(tv[k]) <= 255;
        uv[k] = static_cast<u32>(tu[k] & 0xFF) | static_cast<u32>(tv[k] & 0xFF) << 8;
      }
      const u32 page = (right ? 0x101u : 0x100u) | buffer << 4;
      w[0] = 9u << 24;
      w[1] = 0x2C808080u;
      w[2] = xy_word(sx[0], sy[0]);
      w[3] = uv[0];
      w[4] = xy_word(sx[1], sy[1]);
      w[5] = page << 16 | uv[1];
      w[6] = xy_word(sx[2], sy[2]);
      w[7] = uv[2];
      w[8] = xy_word(sx[3], sy[3]);
      w[9] = uv[3];
      if (inside) ot_link_after(entry, p);
      px = dx;
      py = dy;
    }
    in_draw = out_draw;
    in_tex = out_tex;
  }
}
PC_R4_FN(Effect_draw_radial_mesh, PLACEHOLDER)

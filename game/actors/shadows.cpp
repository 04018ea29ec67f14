/*
 * Queues a request for a shadow under an object or point, then draws the queue in one pass. The
 * queueing functions reserve an entry in console memory, probe for the ground and pack the
 * position, size, spread, turn and shape into 12 bytes. The draw pass unpacks an entry, projects
 * its four corners and links a textured quad into the ordering table. Both sides share the count
 * word, which the draw pass sets back to 0.
 */
#include "game/actors/shadows.h"

#include "game/render/render.h"

namespace {

// The next free entry, or 0 when 64 are queued.
Ps1Address shadow_slot() {
  // Taking an entry already counts it, and there is no way to give it back, so the caller must
  // fill it before the draw pass.
  const u32 n = ps1_r32(kShadowCountAddr);
  if (n >= kShadowEntries) return 0;
  ps1_w32(kShadowCountAddr, n + 1);
  return kShadowQueueAddr + 12 * n;
}

void shadow_fill(Ps1Address at, i32 x, i32 ground, i32 z, i32 y, i32 size, i32 spread, i32 shape, i32 turn) {
  ShadowEntry& e = ps1_rec<ShadowEntry>(at);
  e.x = c_s16(x);
  e.ground_y = c_s16(ground);
  e.z = c_s16(z);
  // Spread keeps 4 bits in steps of 64: 512 is stored as 8 and comes back as 512, while 540 also
  // comes back as 512.
  e.turn = c_u16((c_sra(spread, 6) & 0xF) << 12 | (turn & 0xFFF));
  e.size = c_u16((size & 0x3FFF) | (shape & 3) << 14);
  e.height = c_s16(c_sub(ground, y));
}

void queue_under(Ps1Address record, i32 size, i32 spread, i32 shape, bool clamp, i32 turn) {
  const Ps1Address at = shadow_slot();
  if (at == 0) return;
  const auto& r = ps1_rec<ObjectRecord>(record);
  const i32 y = r.pos[1];
  i32 ground = y;
  // A carried object skips the ground probe and uses its own y, so its height is 0 and the shadow
  // is at full colour.
  if (r.carried == 0) {
    const i32 g = func_80048E6C(record);
    // With y growing downward, y > g means the object is below the ground found; clamping then
    // puts the shadow at the object.
    ground = clamp && y > g ? y : g;
  }
  shadow_fill(at, r.pos[0], ground, r.pos[2], y, size, spread, shape, turn);
}

// RTPS of one i16 point; the screen depth / 4.
i32 project_depth(i32 x, i32 y, i32 z) {
  gte_vec(0, x, y, z);
  pc_gte_cmd(kGteRtps);
  return static_cast<i32>(gte_sz(3) >> 2);
}

}  // namespace

void func_8002C8CC(Ps1Address record, i32 size, i32 spread, i32 shape) {
  queue_under(record, size, spread, shape, true, ps1_rec<ObjectRecord>(record).angle[1]);
}
PC_R4_FN(func_8002C8CC, 0x8002C8CC)

void Shadow_queue_actor_unclamped(Ps1Address record, i32 size, i32 spread, i32 shape) {
  // Yaw less the player record's body yaw offset, so a change of travel quadrant does not turn the
  // shadow.
  const i32 turn = c_sub(ps1_load<i16>(record + 0x56), ps1_load<i16>(record + 0x116));
  queue_under(record, size, spread, shape, false, turn);
}
PC_R4_FN(Shadow_queue_actor_unclamped, PLACEHOLDER)

i32 Shadow_queue_at_ground(Ps1Address point, i32 size, i32 spread, i32 turn) {
  const Ps1Address at = shadow_slot();
  if (at == 0) return 0;
  const i16* p = ps1_ptr<i16>(point);
  const i32 ground = func_80048EA4(point, 0, 0, 0xFFFF);
  shadow_fill(at, p[0], ground, p[2], p[1], size, spread, p[3], turn);
  return c_u16(c_sub(ground, p[1]));
}
PC_R4_FN(Shadow_queue_at_ground, PLACEHOLDER)

void Shadow_draw_queue() {
  const u32 n = ps1_r32(kShadowCountAddr);
  for (u32 i = 0; i < n; ++i) {
    const Ps1Address at = kShadowQueueAddr + 12 * i;
    ShadowEntry& e = ps1_rec<ShadowEntry>(at);
    const i32 turn = e.turn & 0xFFF, spread = (e.turn >> 12) * 64;
    const i32 size = e.size & 0x3FFF;
    // Turn and spread must be unpacked first, because the shape kind now overwrites their halfword
    // for the quad routine to read.
    e.turn = e.size >> 14;
    Shadow_draw_queued_quad(at, size, spread, turn, e.height);
  }
  ps1_w32(kShadowCountAddr, 0);
}
PC_R4_FN(Shadow_draw_queue, PLACEHOLDER)

void Shadow_draw_queued_quad(Ps1Address entry, i32 size, i32 spread, i32 turn, i32 height) {
  const ShadowEntry& e = ps1_rec<ShadowEntry>(entry);
  const GteMatrix& view = scratch<GteMatrix>(kScratchViewMatrix);
  SetRotMatrix(&view);
  gte_load_translation(&scratch<i32>(kScratchViewTransRaw));
  const i32 d = project_depth(e.x, e.ground_y, e.z);
  if (d > scratch<u16>(kScratchFarLimit) || d < kShadowNearDepth) return;
  const Ps1Address prim = prim_take(40);
  if (height > kShadowFadeTo) return;
  // At height 320 each channel is (576 - 320) / 4 = 64; at 64 it is 128, which meets the full
  // colour without a jump.
  const u32 colour = height < kShadowFadeFrom
                         ? kShadowFullColour
                         : 0x2E000000u | static_cast<u32>(c_sra(kShadowFadeTo - height, 2)) * 0x010101u;
  const u32 s = scratch<u8>(kScratchScaleShift);
  const i32 cx = c_sll(e.x, s), cy = c_sll(e.ground_y, s), cz = c_sll(e.z, s);
  const i32 a = c_sub(turn, spread), b = c_add(turn, spread);
  const i32 ax = c_add(cx, c_sra(c_mul(size, rsin(a)), 12 - s)), az = c_add(cz, c_sra(c_mul(size, rcos(a)), 12 - s));
  const i32 bx = c_add(cx, c_sra(c_mul(size, rsin(b)), 12 - s)), bz = c_add(cz, c_sra(c_mul(size, rcos(b)), 12 - s));
  SetTransMatrix(&view);
  gte_vec(0, ax, cy, az);
  gte_vec(1, bx, cy, bz);
  // The other two corners mirror the first two through the centre; a spread of 512 puts neighbours
  // 1024 apart, a square.
  gte_vec(2, c_sub(c_sll(cx, 1), bx), cy, c_sub(c_sll(cz, 1), bz));
  pc_gte_cmd(kGteRtpt);
  // These must be read before the fourth corner is projected, since RTPS shifts the screen
  // coordinate queue.
  const u32 s0 = pc_gte.data[GTE_SXY0], s1 = pc_gte.data[GTE_SXY1], s2 = pc_gte.data[GTE_SXY2];
  gte_vec(0, c_sub(c_sll(cx, 1), ax), cy, c_sub(c_sll(cz, 1), az));
  pc_gte_cmd(kGteRtps);
  const u32 s3 = pc_gte.data[GTE_SXY2];
  pc_gte_cmd(kGteAvsz4);
  const u32 u0 = (e.turn & 0xFFFF) == 0 ? 224 : 192;
  u32* w = prim_words(prim);
  w[0] = 9u << 24;
  w[1] = colour;
  w[2] = s0;
  w[3] = kShadowPalette << 16 | 224u << 8 | u0;
  w[4] = s1;
  w[5] = kShadowTexPage << 16 | 224u << 8 | (u0 + 31);
  w[6] = s2;
  w[7] = 255u << 8 | u0;
  w[8] = s3;
  w[9] = 255u << 8 | (u0 + 31);
  world_ot_link(pc_gte.data[GTE_OTZ] >> 1, prim);
}
PC_R4_FN(Shadow_draw_queued_quad, PLACEHOLDER)

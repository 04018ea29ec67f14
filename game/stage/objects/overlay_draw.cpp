// Overlay drawing: screen washes, the scroll sprite, radial bands, the slot
// emitters' sprites and the stacked billboards.
#include "game/stage/objects/overlay_draw.h"

#include <cstring>

#include "console/gpu/libgpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/effect_queue.h"

namespace {

// Entry n of the current display buffer's 8-entry table.
Ps1Address screen_entry(u32 offset) { return frame_current_buffer() + offset; }

// A full-screen rectangle of one grey or colour (colour bytes set by the caller).
Ps1Address screen_rect() {
  const Ps1Address p = prim_take(kScreenPrimBytes);
  // Byte 3 is the packet length in words after the tag: colour with command, corner, size.
  ps1_w8(p + 3, 3);
  ps1_w8(p + 7, kScreenRectCommand);
  ps1_store<i16>(p + 8, 0);
  ps1_store<i16>(p + 10, 0);
  ps1_store<i16>(p + 12, kScreenWidth);
  ps1_store<i16>(p + 14, kScreenHeight);
  return p;
}
void rect_colour(Ps1Address p, i32 red, i32 green, i32 blue) {
  // Writes only three bytes, so the command byte at +7 that screen_rect stored stays intact.
  ps1_w8(p + 4, c_u8(red));
  ps1_w8(p + 5, c_u8(green));
  ps1_w8(p + 6, c_u8(blue));
}

// The draw mode ahead of the rectangle: both go to entry 1, the mode linked
// last so the GPU meets it first.
void link_with_draw_mode(Ps1Address rect, i32 page) {
  const Ps1Address mode = prim_take(kScreenPrimBytes);
  SetDrawMode(ps1_to_host(mode), 0, 0, page, nullptr);
  const Ps1Address entry = screen_entry(kDisplayBufferOtEntry1);
  ot_link_after(entry, rect);
  ot_link_after(entry, mode);
}

// The sprite texture the three slot draws share.
inline constexpr u32 kSlotColour = 0x2EF0A0A0;
// The low halves hold v above u, so these four words span the 32 x 32 cell from (128, 64) to (159,
// 95).
inline constexpr u32 kSlotUv0Clut = 0x3D48u << 16 | 0x4080, kSlotUv1Page = 0x000Eu << 16 | 0x409F;
inline constexpr u16 kSlotUv2 = 0x5F80, kSlotUv3 = 0x5F9F;
// The radial bands' texture.
inline constexpr u32 kBandUv0Clut = 0x3D48u << 16 | 0x2040, kBandUv1Page = 0x002Eu << 16 | 0x205F;
inline constexpr u16 kBandUv2 = 0x3F40, kBandUv3 = 0x3F5F;
inline constexpr u32 kBandColour = 0x2E000000;

// (r x sin or cos) >> 12, shifted arithmetically.
i32 turn(i32 r, i32 trig) { return c_sra(c_mul(r, trig), 12); }

// A world sprite of the slot texture at a point, each coordinate kept to 16
// bits; a full queue answers 0 and the sprite is skipped.
void slot_sprite(i32 x, i32 y, i32 z, i32 half_size) {
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return;
  auto& q = ps1_rec<EffectSpritePrimitive>(p);
  q.colour = kSlotColour;
  q.x = c_s16(x);
  q.y = c_s16(y);
  // z has a 32-bit field, so it is cut to 16 bits and then sign-extended to keep negative depths
  // negative.
  q.z = static_cast<u32>(static_cast<i32>(c_s16(z)));
  q.uv0_clut = kSlotUv0Clut;
  q.uv1_tpage = kSlotUv1Page;
  q.uv2 = kSlotUv2;
  q.uv3 = kSlotUv3;
  q.half_size = static_cast<u32>(half_size);
  q.draw_flags = 0;
}

struct SlotCentre {
  i32 x, y, z;
};
SlotCentre slot_centre(Ps1Address slot) {
  return {ps1_load<i16>(slot + 0x1C), ps1_load<i16>(slot + 0x1E), ps1_load<i16>(slot + 0x20)};
}

}  // namespace

// Links a textured four-corner primitive of nine words after the tag. Corners go top-left,
// top-right, bottom-left, bottom-right, the order the GPU needs to split it into two triangles.
// The colour word fills the command byte as well, so the caller's colour must carry the command in
// its top byte.
void screen_quad_link(const ScreenQuad& q, u32 entry) {
  const Ps1Address p = prim_take(kScreenPrimBytes);
  ps1_w8(p + 3, 9);
  ps1_w32(p + 4, q.colour);
  ps1_w32(p + 8, xy_word(q.left, q.top));
  ps1_w16(p + 0x0C, static_cast<u16>(q.v0 << 8 | q.u0));
  ps1_w16(p + 0x0E, q.clut);
  ps1_w32(p + 0x10, xy_word(q.right, q.top));
  ps1_w16(p + 0x14, static_cast<u16>(q.v0 << 8 | q.u1));
  ps1_w16(p + 0x16, q.page);
  ps1_w32(p + 0x18, xy_word(q.left, q.bottom));
  ps1_w16(p + 0x1C, static_cast<u16>(q.v1 << 8 | q.u0));
  ps1_w32(p + 0x20, xy_word(q.right, q.bottom));
  ps1_w16(p + 0x24, static_cast<u16>(q.v1 << 8 | q.u1));
  ot_link_after(screen_entry(entry), p);
}

namespace stg {

void Stg_draw_color_overlay(i32 red, i32 green, i32 blue, i32 mode) {
  const Ps1Address rect = screen_rect();
  rect_colour(rect, red, green, blue);
  // The blend mode goes into bits 5 and up of the texture page, so mode 2 gives 79.
  link_with_draw_mode(rect, c_sll(mode, 5) | 15);
}

// The grey is the amount subtracted from the screen: type 0 darkens by 2 a frame, type 2 brightens
// back and type 1 holds full strength without touching the counter. Types 0 and 2 answer 1 once
// the counter has reached the ramp length. Nothing here resets the counter, so a new ramp needs it
// set back to 0 first.
i32 Stg_draw_woods_scene_fade(i32 type, const WoodsFade& k) {
  const Ps1Address rect = screen_rect();
  const u8 n = ps1_r8(k.counter);
  const bool ramping = n < kWoodsRampFrames;
  i32 result = 0;
  i32 grey = 0;
  switch (type) {
    case 1:
      grey = kWoodsFull;
      break;
    case 0:
    case 2:
      if (ramping) {
        grey = 2 * (type == 0 ? n : kWoodsRampFrames - n);
      } else {
        grey = type == 0 ? kWoodsFull : 0;
        result = 1;
      }
      // Past the ramp the counter goes on to 255 and stays there.
      if (n != 0xFF) ps1_w8(k.counter, c_u8(n + 1));
      break;
    default:
      // MENDED: a type no script passes left the colour bytes as the primitive
      // area held them, subtracting whatever an earlier frame wrote there;
      // here it subtracts nothing.
      grey = 0;
      break;
  }
  rect_colour(rect, grey, grey, grey);
  link_with_draw_mode(rect, kWoodsSubtractPage);
  return result;
}

void Stg_draw_scroll_sprite(i32 placement, i32 sprite, i32 y, const ScrollSprites& k) {
  // Only the low byte counts, and 0 means no sprite, so table entry 0 is not read.
  const u8 n = c_u8(sprite);
  if (n == 0) return;
  const auto& e = ps1_rec<ScrollSpriteEntry>(c_add(k.entries, c_mul(n, sizeof(ScrollSpriteEntry))));
  const u8 where = c_u8(placement);
  i32 left = 176, right = 303;
  if (where == 1) {
    left = 32;
    right = 287;
  } else if (where == 0) {
    right = kScrollRightEdge;
    // This placement is flush right, with the width taken from the texture span: u from 0 to 127
    // puts the left edge 127 pixels before the right one. The other placements use fixed edges and
    // stretch the texture to fit.
    left = kScrollRightEdge - (e.right_u - e.left_u);
  }
  const i32 top = c_s16(y);
  screen_quad_link(ScreenQuad{.left = left,
                              .top = top,
                              .right = right,
                              .bottom = top + kScrollSpriteHeight,
                              .colour = kScrollSpriteColour,
                              .u0 = e.left_u,
                              .u1 = e.right_u,
                              .v0 = e.top_v,
                              .v1 = c_u8(e.top_v + kScrollSpriteHeight - 1),
                              .clut = kScrollSpriteClut,
                              .page = e.page},
                   kDisplayBufferOtEntry2);
}

// The centre index selects both an age byte in this record and one of a run of 268-byte records
// whose position the bands surround. Each table row is drawn while the age lies strictly inside
// its window, so d starts at 1.
i32 Stg_draw_radial_bands(Ps1Address record, i32 centre, const RadialBands& k) {
  const u8 c = c_u8(centre);
  const i32 age = c_s8(ps1_r8(record + kRadialBandAges + c));
  const Ps1Address at = c_add(ps1_r32(record + kRadialBandCentres), c_mul(c, 268));
  const i32 cx = ps1_load<i16>(at + 0x14), cy = ps1_load<i16>(at + 0x16), cz = ps1_load<i16>(at + 0x18);
  for (u32 i = 0; i < kRadialBandRows; ++i) {
    const auto& row = ps1_rec<RadialBandRow>(k.rows + sizeof(RadialBandRow) * i);
    if (!(row.start_age < age && age < row.start_age + kRadialBandLife)) continue;
    const i32 d = age - row.start_age;
    const i32 angle = c_angle(row.angle + 24 * d);
    // Bands close in by a sixteenth of their starting radius per step: 160 is down to 120 at d =
    // 4. Meanwhile they brighten and grow.
    const i32 radius = row.radius - d * c_div(row.radius, 16);
    const i32 height = row.height - d * c_div(row.height, 16);
    const Ps1Address p = Effect_take_sprite_primitive();
    if (p == 0) continue;
    auto& q = ps1_rec<EffectSpritePrimitive>(p);
    const u32 grey = static_cast<u32>(8 * (d + 1));
    q.colour = kBandColour | grey << 16 | grey << 8 | grey;
    q.x = c_s16(c_add(cx, turn(radius, rsin(angle))));
    q.y = c_s16(c_add(cy, height));
    q.z = static_cast<u32>(c_add(cz, turn(radius, rcos(angle))));
    q.half_size = static_cast<u32>(d + 8);
    q.uv0_clut = kBandUv0Clut;
    q.uv1_tpage = kBandUv1Page;
    q.uv2 = kBandUv2;
    q.uv3 = kBandUv3;
    q.draw_flags = 0;
  }
  return 0;
}

// Draws two mirrored sprites that move out 15 units a step while swinging 16 angle units a step
// away from the sides. At step 8 they are 120 units out, 1152 either way from the given angle. The
// base size comes from a table indexed by the signed byte at +0x0D and loses 2 a step.
i32 Stg_draw_slot_pair_spiral(Ps1Address slot, i32 angle, i32 step, const SlotSizes& k) {
  const SlotCentre s = slot_centre(slot);
  const i32 n = c_s8(step);
  const i32 a = c_s16(angle);
  const i32 r = c_mul(15, n);
  i32 height = s.y;
  // A 40-unit hop over the first 16 steps (y grows downward).
  if (n <= 16) height = c_sub(height, turn(40, rsin(c_angle(c_mul(n, 128)))));
  const i32 size = c_sub(static_cast<i32>(ps1_r32(c_add(k.sizes, c_mul(c_s8(ps1_r8(slot + 0x0D)), 4)))), c_mul(2, n));
  for (const i32 to : {c_angle(c_add(c_add(a, c_mul(16, n)), 1024)), c_angle(c_sub(c_sub(a, c_mul(16, n)), 1024))})
    slot_sprite(c_add(s.x, turn(r, rsin(to))), height, c_add(s.z, turn(r, rcos(to))), size);
  return 0;
}

// The pair starts 100 units to either side and keeps that gap while moving forward 30 and down 4 a
// step. The half size reaches 0 at step 32, so steps must stay below that.
i32 Stg_draw_slot_pair_spread(Ps1Address slot, i32 angle, i32 step) {
  const SlotCentre s = slot_centre(slot);
  const i32 n = c_s8(step);
  const i32 a = c_s16(angle);
  const i32 out = c_mul(30, n);
  for (const i32 side : {1024, -1024}) {
    const i32 x = c_add(c_add(s.x, turn(100, rsin(c_add(a, side)))), turn(out, rsin(a)));
    const i32 z = c_add(c_add(s.z, turn(100, rcos(c_add(a, side)))), turn(out, rcos(a)));
    slot_sprite(x, c_add(s.y, c_mul(4, n)), z, c_sub(128, c_mul(4, n)));
  }
  return 0;
}

// Follows the same forward and downward path as the spread pair, but on the centre line and at
// half the starting size, so it reaches 0 at step 16.
i32 Stg_draw_slot_single(Ps1Address slot, i32 angle, i32 step) {
  const SlotCentre s = slot_centre(slot);
  const i32 n = c_s8(step);
  const i32 a = c_s16(angle);
  const i32 out = c_mul(30, n);
  slot_sprite(c_add(s.x, turn(out, rsin(a))), c_add(s.y, c_mul(4, n)), c_add(s.z, turn(out, rcos(a))),
              c_sub(64, c_mul(4, n)));
  return 0;
}

i32 Stg_draw_velmora_stacked_billboards(Ps1Address record) {
  auto& r = ps1_rec<ObjectRecord>(record);
  // The turn happens only while the flag is set; the matrix is rebuilt either way.
  if (Sce_flag_test(kBillboardFlag) != 0) r.angle[0] = c_s16(c_angle(r.angle[0] + kBillboardTurn));
  const GteVectorShort angles{r.angle[0], r.angle[1], r.angle[2], 0};
  auto& m = ps1_rec<GteMatrix>(record + 0x8C);
  RotMatrixYXZ(&angles, &m);
  // 4096 is one, so this scaling leaves the rotation at full size.
  const GteVectorLong one{4096, 4096, 4096, 0};
  ScaleMatrix(&m, &one);
  std::memmove(ps1_to_host(record + 0xAC), ps1_to_host(record + 0x14), 8);
  const Ps1Address point = record + kBillboardPoint, hit = record + kBillboardHitWord;
  // The byte is sign-extended before the OR: 0x10 gives 0x05000010, while a negative byte already
  // has every upper bit set, so the constant changes nothing.
  const u32 value = static_cast<u32>(static_cast<i32>(c_s8(ps1_r8(record + kBillboardValueByte)))) | 0x05000000u;
  for (const i32 dz : {0, kBillboardSpacing, -kBillboardSpacing}) {
    // The point is reloaded from the record on each pass, so the offsets do not add up and the
    // three calls sit at the centre and one spacing to each side in z.
    std::memmove(ps1_to_host(point), ps1_to_host(record + 0x14), 8);
    ps1_store<i16>(point + 4, c_s16(c_add(ps1_load<i16>(point + 4), dz)));
    func_800341BC(point, kBillboardRadius, 0, 0x8000, r.id, hit, value, 0, 0x80);  // group: the id byte +0x01
  }
  // Cleared only after the third call, since all three are given the same word.
  ps1_w32(hit, 0);
  return 0;
}

}  // namespace stg

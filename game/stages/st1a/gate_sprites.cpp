// Stage overlay 0x1A: the main gate's effect sprites and particles in effect
// slots: sprites that ride on an owner record (at an offset, for as long as
// a scene sub-cue lasts, pulled toward the camera or toward the record of
// scene slot 0), the model effect with its growing hit sphere, the texture
// flipbook, the spark quads that fly on straight lines, the smoke emitter
// with its fading particles, the spinning particle and the row of nine
// panels that slides down after a delay.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// The gaps between these tables limit the row numbers used below: 36 bytes of kOffsetRows hold six
// i16 triples, 12 bytes of kOwnerOffsets hold two, and 8 bytes of kOwnerRows hold two four-byte
// rows. The index is not checked.
constexpr Ps1Address kOffsetRows = 0x80138D24, kOwnerOffsets = 0x80138D48, kOwnerRows = 0x80138D54;
constexpr Ps1Address kSpriteFrames = 0x80138D5C;
constexpr Ps1Address kNearStarts = 0x80138E10, kNearHitValues = 0x80138EE0, kNearStates = 0x80138EF4;
constexpr Ps1Address kNearHitWord = 0x801397DC;
constexpr Ps1Address kFlipbookFirst = 0x80138F00, kFlipbookOther = 0x80138F18;
constexpr Ps1Address kSparkCells = 0x80138F48, kSparkLists = 0x801393A0;
constexpr Ps1Address kLocalNearVariant = kGameLocalsAddr + 0x410;  // u8: the near effect's model variant

// Byte offsets into one slot layout that each effect uses in its own way. kRow is a table row for
// the sprites but the remaining life of a fading particle; kHold is a frame count in the flipbook,
// a sub-cue number in the owner sprite and a start size in the emitter.
constexpr u32 kBrightness = 0x0B, kOwner = 0x0C, kRow = 0x0D, kHold = 0x0E, kFrame = 0x0F;
constexpr u32 kSprite = 0x14, kColour = 0x18, kPos = 0x1C, kCell = 0x22, kSize = 0x24, kAngle = 0x26;
constexpr u32 kWord28 = 0x28, kWord2C = 0x2C, kWord30 = 0x30;
constexpr u32 kSpriteColour = 0x2E808080, kFadeColour = 0x2E000000;
constexpr u32 kOffsetSprite = 0x3D080029, kOwnerSprite = 0x3DC00029, kFlipbookSprite = 0x3D48002C;
constexpr u32 kParticleSprite = 0x3D48004E;
constexpr u8 kParticleKind = 0x21, kEmitter = 0, kParticle = 1, kSpinning = 2;
constexpr u8 kEmitPeriod = 8;
constexpr u8 kFlipbookEnd = 128;

u8 b(Ps1Address s, u32 off) { return ps1_r8(s + off); }
void set_b(Ps1Address s, u32 off, i32 v) { ps1_w8(s + off, c_u8(v)); }
i16 h(Ps1Address a) { return ps1_load<i16>(a); }
void set_h(Ps1Address s, u32 off, i32 v) { ps1_w16(s + off, c_u16(v)); }
void set_mode(Ps1Address s, i32 m) { set_b(s, kRecMode, m); }
void flags_or(Ps1Address s, u8 bits) { set_b(s, 0, b(s, 0) | bits); }

Ps1Address owner_of(Ps1Address s) { return func_80036294(b(s, kOwner)); }
// u, v of sprite frame n.
void frame_cell(Ps1Address s, u32 n) {
  set_b(s, kCell, ps1_r8(kSpriteFrames + 2 * n));
  set_b(s, kCell + 1, ps1_r8(kSpriteFrames + 2 * n + 1));
}
// The sprite at `from` plus the i16 triple at `offset`.
void place_at(Ps1Address s, Ps1Address from, Ps1Address offset) {
  for (u32 a = 0; a < 3; ++a) set_h(s, kPos + 2 * a, c_add(h(from + 2 * a), h(offset + 2 * a)));
}
// The brightness as a grey of the semi-transparent sprite colour.
u32 grey(i32 level) { return static_cast<u32>(c_add(c_mul(level, 0x080808), static_cast<i32>(kFadeColour))); }
// A fading frame of the camera offset and orbit sprites: dimmer by 2; freed at 0.
void fade_frame(Ps1Address s) {
  // The level has to start even, since only an exact 0 frees the slot: 16 goes 14, 12 and so on to
  // 0 on the eighth call, while an odd level would step from 1 to 255 and miss it.
  set_b(s, kBrightness, b(s, kBrightness) - 2);
  if (b(s, kBrightness) == 0) func_80031988(s);
}
// The owner's life of the camera offset and orbit sprites: freed at once when
// it is no longer live, fading once it has left y 0.
void follow_owner(Ps1Address s) {
  // The owner is looked up again from its index on each call. Callers run this as their last step,
  // because it may free the slot and a later write would land in a freed one.
  const Ps1Address o = owner_of(s);
  if ((ps1_r8(o) & 1) == 0) func_80031988(s);
  else if (h(o + 0x3A) != 0) set_mode(s, 2);
}

}  // namespace

// ---- The offset sprite ----

i32 MainGate_init_offset_sprite(Ps1Address s) {
  flags_or(s, 2);
  // The incoming row numbers start at 3, so 3 becomes table row 0 and 8 becomes row 5. The result
  // replaces the field, so this set-up must run once per slot.
  set_b(s, kRow, b(s, kRow) - 3);
  // A word write: it sets mode 1 and clears the three bytes after it, kBrightness included. kOwner
  // and kRow lie just beyond and keep the values that the placement below reads.
  ps1_w32(s + kRecMode, 1);
  set_b(s, kFrame, 0);
  set_b(s, kHold, 0);
  place_at(s, owner_of(s) + 0x38, kOffsetRows + 6 * b(s, kRow));
  frame_cell(s, 0);
  set_h(s, kSize, 16);
  ps1_w32(s + kSprite, kOffsetSprite);
  ps1_w32(s + kColour, kSpriteColour);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_offset_sprite, 0x8012941C)

i32 MainGate_step_offset_sprite_frames(Ps1Address s) {
  frame_cell(s, b(s, kFrame));
  set_b(s, kFrame, b(s, kFrame) + 1);
  if (b(s, kFrame) > 7) set_mode(s, 2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_offset_sprite_frames, 0x80129544)

// ---- The owner sprite ----

i32 MainGate_init_owner_sprite(Ps1Address s) {
  flags_or(s, 2);
  ps1_w32(s + kRecMode, 1);
  const u32 i = b(s, kRow);
  const Ps1Address row = kOwnerRows + 4 * i;
  set_b(s, kHold, ps1_r8(row + 2));
  set_b(s, kFrame, 0);
  place_at(s, owner_of(s) + 0x14, kOwnerOffsets + 6 * i);
  frame_cell(s, 0);
  ps1_w32(s + kSprite, kOwnerSprite);
  ps1_w32(s + kColour, kSpriteColour);
  set_h(s, kSize, ps1_r16(row));
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_owner_sprite, 0x8012984C)

i32 MainGate_loop_owner_sprite_frames(Ps1Address s) {
  frame_cell(s, b(s, kFrame));
  set_b(s, kFrame, b(s, kFrame) + 1 == 8 ? 0 : b(s, kFrame) + 1);
  if (ps1_rec<SceneWork>(kSceneWorkAddr).sub_cue != b(s, kHold)) set_mode(s, 2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_loop_owner_sprite_frames, 0x80129990)

// ---- The camera offset sprite ----

i32 MainGate_place_camera_offset_sprite(Ps1Address s) {
  const Ps1Address o = owner_of(s);
  const i32 x = h(o + 0x38), y = h(o + 0x3A), z = h(o + 0x3C);
  const auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  // The angle from owner to camera in the ground plane, 4096 units to a full turn; heights play no
  // part. rsin and rcos return 4096 for 1.0, so the shift by 12 leaves an offset of 60 units. With
  // the camera straight along +x the angle is 1024, which gives x + 60 and leaves z as it is.
  const i32 a = ratan2(c_sub(c_s16(cam.eye[0]), x), c_sub(c_s16(cam.eye[2]), z)) & 0xFFF;
  set_h(s, kPos, c_add(x, c_sra(c_mul(rsin(a), 60), 12)));
  set_h(s, kPos + 2, c_sub(y, 230));
  set_h(s, kPos + 4, c_add(z, c_sra(c_mul(rcos(a), 60), 12)));
  frame_cell(s, b(s, kFrame));
  ps1_w32(s + kColour, grey(b(s, kBrightness)));
  return 0;
}
PC_R4_OVL(st1a, MainGate_place_camera_offset_sprite, 0x80129BD8)

i32 MainGate_init_camera_offset_sprite(Ps1Address s) {
  flags_or(s, 2);
  ps1_w32(s + kRecMode, 0x10000001);  // mode 1, brightness 16
  set_b(s, kHold, 0);
  ps1_w32(s + kSprite, kOwnerSprite);
  set_b(s, kFrame, psyq_rand() & 7);
  set_h(s, kSize, 64);
  // Frame and brightness must be set before this call, because placing also loads the texture cell
  // and the colour. Brightness 16 gives 16 * 0x080808 = 0x808080, the full sprite colour.
  MainGate_place_camera_offset_sprite(s);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_camera_offset_sprite, 0x80129A60)

i32 MainGate_follow_owner_camera_offset_sprite(Ps1Address s) {
  MainGate_place_camera_offset_sprite(s);
  set_b(s, kFrame, b(s, kFrame) + 1 == 8 ? 0 : b(s, kFrame) + 1);
  follow_owner(s);
  return 0;
}
PC_R4_OVL(st1a, MainGate_follow_owner_camera_offset_sprite, 0x80129AE0)

i32 MainGate_count_down_camera_offset_sprite(Ps1Address s) {
  // Placing comes before the dimming, so the fade shows levels 16, 14 and so on down to 2, and the
  // slot is freed without a frame at 0. The sprite still rides on the owner's position here, but
  // the frame number stands still.
  MainGate_place_camera_offset_sprite(s);
  fade_frame(s);
  return 0;
}
PC_R4_OVL(st1a, MainGate_count_down_camera_offset_sprite, 0x80129B7C)

// ---- The orbit sprite ----

i32 MainGate_init_owner_orbit_sprite(Ps1Address s) {
  flags_or(s, 0x22);
  ps1_w32(s + kRecMode, 0x10000001);
  set_b(s, kFrame, psyq_rand() & 1);
  Stg_place_owner_orbit_sprite(s);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_owner_orbit_sprite, 0x80129D64)

i32 MainGate_step_owner_orbit_sprite(Ps1Address s) {
  Stg_place_owner_orbit_sprite(s);
  set_b(s, kFrame, b(s, kFrame) + 1 == 3 ? 0 : b(s, kFrame) + 1);
  follow_owner(s);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_owner_orbit_sprite, 0x80129DCC)

i32 MainGate_count_down_owner_orbit_sprite(Ps1Address s) {
  Stg_place_owner_orbit_sprite(s);
  fade_frame(s);
  return 0;
}
PC_R4_OVL(st1a, MainGate_count_down_owner_orbit_sprite, 0x80129E68)

// ---- The indexed near effect ----

i32 MainGate_init_indexed_near_effect(Ps1Address s) {
  flags_or(s, 2);
  const u32 sub = b(s, kRecSubtype);
  // The low four bits of the subtype pick a 16-byte group and kRow one of its four pairs of u16:
  // subtype 0x82 with row 1 reads at 2 * 16 + 4 = 36. Bit 0x80 has no part in this and only
  // affects the variant below.
  const Ps1Address start = kNearStarts + 16 * (sub & 0xF) + 4 * b(s, kRow);
  ps1_w16(s + 0x44, ps1_r16(start));
  ps1_w16(s + 0x46, ps1_r16(start + 2));
  ps1_w32(s + 0x40, 0x02808080);
  set_b(s, kRecStep, 0);
  set_h(s, 0x3E, 0);
  // Clears 0x18 to 0x37 and stops right before the position at 0x38, which must already be filled
  // in, as the code below reads it.
  for (u32 i = 0; i < 32; i += 4) ps1_w32(s + 0x18 + i, 0);
  // The variant comes out between 4 and 8. Subtypes 4 to 6 name it directly, others take 5 when y
  // is under -30, and bit 0x80 skips both choices; a zero kHold then adds 2. Subtype 5 with kHold
  // 0 gives 7, subtype 0x85 with kHold 1 gives 4.
  u32 v = 4;
  if ((sub & 0x80) == 0) {
    if ((sub & 0xF) >= 4 && (sub & 0xF) <= 6) v = sub & 0xF;
    else if (h(s + 0x3A) < -30) v = 5;
  }
  if (b(s, kHold) == 0) v += 2;
  ps1_w8(kLocalNearVariant, c_u8(static_cast<i32>(v)));
  func_8002F9C4(s, kLocalNearVariant);
  set_mode(s, b(s, kRecMode) + 1);
  set_b(s, kBrightness, 0);
  if (b(s, kOwner) != 0) func_8001A050(161, s + 0x38);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_indexed_near_effect, 0x8012A118)

i32 MainGate_step_indexed_near_effect(Ps1Address s) {
  stg::call({kNearStates, 1}, b(s, kRecState), s, "near effect state table");
  u32 value = ps1_r8(kNearHitValues + 4 * b(s, kHold) + b(s, kRow));
  if (ps1_rec<GameStateBlock>(kGameStateBlockAddr).mode <= 1) value += 32;
  func_800341BC(s + 0x38, c_div(h(s + 0x3E), 2), 0, 0xA000, b(s, 1), kNearHitWord, value | 0x10000000, 0, 128);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_indexed_near_effect, 0x8012A270)

// The modes after a scaled fade's end.
i32 MainGate_step_scaled_fade_mode_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_scaled_fade_mode_01_idle, 0x8012A6C4)
i32 MainGate_step_scaled_fade_mode_02_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_scaled_fade_mode_02_idle, 0x8012A6CC)

// ---- The texture flipbook ----

namespace {
// Flipbook entries: u16 u, u16 v, u8 hold, one byte.
Ps1Address flipbook_entry(Ps1Address s) {
  return (b(s, kRecSubtype) == 0 ? kFlipbookFirst : kFlipbookOther) + 6 * b(s, kRow);
}
void take_entry(Ps1Address s) {
  const Ps1Address e = flipbook_entry(s);
  set_b(s, kHold, ps1_r8(e + 4));
  set_b(s, kCell, ps1_r8(e));
  set_b(s, kCell + 1, ps1_r8(e + 2));
}
}  // namespace

i32 MainGate_init_effect_texture_frame(Ps1Address s) {
  flags_or(s, 0x22);
  set_h(s, kSize, 32);
  ps1_w32(s + kSprite, kFlipbookSprite);
  ps1_w32(s + kColour, 0x2EC06060);
  set_b(s, kOwner, 128);
  set_b(s, kRow, 0);
  take_entry(s);
  set_mode(s, 1);
  set_b(s, kBrightness, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_effect_texture_frame, 0x8012A730)

i32 MainGate_advance_effect_texture_frame(Ps1Address s) {
  // A hold of 3 keeps a cell for three calls: the third finds 1, moves to the next entry and
  // reloads the count. For subtypes other than 0 the size grows by 8 with each new entry: 32, 40,
  // 48.
  const u8 was = b(s, kHold);
  set_b(s, kHold, was - 1);
  if (was == 1) {
    set_b(s, kRow, b(s, kRow) + 1);
    take_entry(s);
    if (b(s, kRecSubtype) != 0) set_h(s, kSize, c_add(h(s + kSize), 8));
  }
  // A hold of 128 marks the last entry and ends the flipbook in the very call that loads it.
  // Ordinary holds must be 1 to 127, since a count passing down through 128 would end it too.
  if (b(s, kHold) == kFlipbookEnd) set_mode(s, 2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_advance_effect_texture_frame, 0x8012A824)

// ---- The spark quads ----

i32 MainGate_draw_spark_quads(Ps1Address s) {
  const u8 mode = b(s, kRecMode);
  if (mode == 0) {
    set_mode(s, 1);
    ps1_w32(s + kWord28, 1);
  } else if (mode == 1) {
    ps1_w32(s + kWord28, static_cast<u32>(c_add(ps1_load<i32>(s + kWord28), 1)));
  }
  const i32 t = ps1_load<i32>(s + kWord28);
  const Ps1Address row = kSparkLists + 8 * b(s, kRecSubtype);
  const Ps1Address list = ps1_r32(row);
  const i32 count = ps1_load<i32>(row + 4);
  for (i32 i = 0; i < count; ++i) {
    const Ps1Address spark = list + 20 * static_cast<u32>(i);
    i32 v[4];
    // Four start values and four speeds in sixteenths, so positions depend only on t and nothing
    // is stored per spark. Start 160 with speed 24 at t 2 is 208 sixteenths, which the shift turns
    // into 13.
    for (u32 k = 0; k < 4; ++k) v[k] = c_s16(c_sra(c_add(h(spark + 2 * k), c_mul(h(spark + 8 + 2 * k), t)), 4));
    const Ps1Address cell = kSparkCells + 4 * ps1_r8(spark + 0x10);
    const u32 u = ps1_r8(cell), tv = ps1_r8(cell + 1);
    // The far edges wrap at 256, so a cell that reaches the end of the range, such as u 224 with
    // width 32, gives 0 instead of a carry into the v byte.
    const u32 u1 = (u + ps1_r8(cell + 2)) & 0xFF, v1 = (tv + ps1_r8(cell + 3)) & 0xFF;
    // A full sprite queue has no primitive for this spark: it is not drawn.
    const Ps1Address p = Effect_take_sprite_primitive();
    if (p == 0) continue;
    // The dimming byte must be 0 to 16: 16 reaches black, and 17 would borrow from the 0x2C code
    // in the top byte.
    ps1_w32(p + 0x04, 0x2C808080u - ps1_r8(spark + 0x11) * 0x080808u);
    ps1_w32(p + 0x08, c_u16(v[0]) | static_cast<u32>(c_u16(v[1])) << 16);
    ps1_w32(p + 0x0C, u | tv << 8 | 0x3E40u << 16);
    ps1_w32(p + 0x10, static_cast<u32>(v[2]));
    ps1_w32(p + 0x14, u1 | tv << 8 | 7u << 16);
    ps1_w32(p + 0x18, static_cast<u32>(v[3]));
    ps1_w32(p + 0x1C, u | v1 << 8);
    ps1_w32(p + 0x20, 0);
    ps1_w32(p + 0x24, u1 | v1 << 8);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_draw_spark_quads, 0x8012A984)

// ---- Particles ----

i32 MainGate_step_fading_particle(Ps1Address s) {
  switch (b(s, kRecMode)) {
    case 2:
      func_80031988(s);
      return 0;
    case 0:
      flags_or(s, 2);
      set_mode(s, 1);
      break;
    case 1:
      break;
    default:
      return 0;
  }
  // kWord2C holds the emitter's address, and the drift word there is read on each step, so a
  // change to it reaches particles already in flight. It is a switch: a nonzero value of whatever
  // size moves x by -2.
  if (ps1_r32(ps1_r32(s + kWord2C) + kColour) != 0) set_h(s, kPos, c_sub(h(s + kPos), 2));
  set_b(s, kRow, b(s, kRow) - 1);
  if (b(s, kRow) == 0) set_mode(s, 2);
  // The remaining life doubles as the grey level, read as signed: life 63 gives 0x2E3F3F3F. It has
  // to stay at or below 127, and the 64 to 78 given by an emitter with kRow 0 does.
  ps1_w32(s + kColour, static_cast<u32>(c_add(c_mul(c_s8(b(s, kRow)), 0x010101), static_cast<i32>(kFadeColour))));
  set_h(s, kSize, c_add(h(s + kSize), c_s8(b(s, kFrame))));
  set_h(s, kPos + 2, c_add(h(s + kPos + 2), h(s + kWord28)));
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_fading_particle, 0x8012ABE0)

i32 MainGate_step_particle_emitter(Ps1Address e) {
  // kBrightness counts calls here. After an emission it restarts at a random 0 to 3, so the next
  // particle is due 5 to 8 calls later.
  set_b(e, kBrightness, b(e, kBrightness) + 1);
  if (b(e, kBrightness) != kEmitPeriod) return 0;
  // No free slot: the counter goes on and comes back to 8 after 256 frames.
  const Ps1Address p = func_80031618();
  if (p == 0) return 0;
  set_b(p, 0, 1);
  set_b(p, 2, kParticleKind);
  set_b(p, kRecSubtype, kParticle);
  set_b(p, 6, b(e, 6));
  set_b(p, kOwner, 0);
  set_b(p, kRow, c_add(c_sub(64, b(e, kRow)), c_mul(static_cast<i32>(psyq_rand() & 7), 2)));
  set_h(p, kPos, c_add(h(e + kPos), static_cast<i32>(psyq_rand() & 15)));
  set_h(p, kPos + 2, h(e + kPos + 2));
  set_h(p, kPos + 4, c_add(h(e + kPos + 4), static_cast<i32>(psyq_rand() & 15)));
  ps1_w32(p + kSprite, kParticleSprite);
  set_b(p, kCell, static_cast<i32>((psyq_rand() << 5) & 0x60) + 32);
  set_b(p, kCell + 1, 0);
  set_h(p, kSize, c_s8(b(e, kHold)));
  set_b(p, kFrame, b(e, kFrame));
  ps1_w32(p + kWord28, ps1_r32(e + kWord28));
  ps1_w32(p + kWord2C, e);
  // Ages the new particle by the warm count at once, as if it had been emitted earlier. Its
  // emitter address must be set by now, because the step reads through it.
  for (u32 n = ps1_r16(e + kAngle); n != 0; --n) MainGate_step_fading_particle(p);
  set_h(e, kAngle, 0);
  set_b(e, kBrightness, static_cast<i32>(psyq_rand() & 3));
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_particle_emitter, 0x8012AD08)

i32 MainGate_dispatch_particle_variant(Ps1Address s) {
  const u8 mode = b(s, kRecMode);
  switch (b(s, kRecSubtype)) {
    case kEmitter:
      if (mode == 2) func_80031988(s);
      else MainGate_step_particle_emitter(s);
      break;
    case kParticle:
      MainGate_step_fading_particle(s);
      break;
    case kSpinning:
      // The spinning sprite's own step is its mode 0.
      if (mode == 0) Stg_step_spinning_sprite(s);
      else if (mode == 1) func_80031988(s);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_dispatch_particle_variant, 0x8012B284)

i32 MainGate_spawn_warmed_particle_emitter(Ps1Address point, i32 size, i32 growth, i32 warm, i32 rise, i32 keep,
                                           i32 drift) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  set_b(e, 0, 1);
  set_b(e, 2, kParticleKind);
  set_b(e, kRecSubtype, kEmitter);
  set_b(e, kOwner, 0);
  set_b(e, kRow, 0);
  ps1_w32(e + kColour, static_cast<u32>(drift) & 0xFF);
  set_b(e, kHold, size);
  set_b(e, kFrame, growth);
  for (u32 a = 0; a < 3; ++a) set_h(e, kPos + 2 * a, h(point + 2 * a));
  set_h(e, kAngle, warm);
  set_b(e, 6, (keep & 0xFF) != 0 ? b(e, 6) | 0x20 : b(e, 6) & ~0x20);
  ps1_w32(e + kWord28, static_cast<u32>(rise));
  // Warming: the first particle emitted takes every warm frame, later ones none.
  for (i32 n = c_s16(warm); n > 0; --n) MainGate_step_particle_emitter(e);
  // Addresses from 0x80000000 up are negative as i32, so callers must test the result against 0
  // and not for being positive.
  return static_cast<i32>(e);
}
PC_R4_OVL(st1a, MainGate_spawn_warmed_particle_emitter, 0x8012B320)

i32 MainGate_spawn_spinning_particle(i32 x, i32 y, i32 row, i32 dx, i32 speed, i32 accel) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  set_b(s, 0, 1);
  set_b(s, 2, kParticleKind);
  set_b(s, kRecSubtype, kSpinning);
  set_b(s, kOwner, row);
  set_h(s, kPos, x);
  set_h(s, kPos + 2, y);
  set_h(s, kAngle, 0);
  ps1_w32(s + kWord28, static_cast<u32>(static_cast<i32>(c_s16(dx))));
  ps1_w32(s + kWord2C, static_cast<u32>(static_cast<i32>(c_s16(speed))));
  ps1_w32(s + kWord30, static_cast<u32>(static_cast<i32>(c_s16(accel))));
  return static_cast<i32>(s);
}
PC_R4_OVL(st1a, MainGate_spawn_spinning_particle, 0x8012B440)

// ---- The panel row ----

i32 MainGate_init_timed_panel_effect(Ps1Address s) {
  set_h(s, 0x20, 392);
  ps1_w32(s + kRecMode, 1);
  set_b(s, kHold, 0);
  set_b(s, kFrame, 0);
  ps1_w32(s + kPos, 0xFF2C0000);  // x 0, y -212
  // The panels start 12 frames apart: row 0 waits 15 frames, row 2 waits 39. Rows below -1 would
  // give a delay that is not positive, and the wait ends only on the step from 1 to 0.
  set_h(s, kWord28, c_add(c_mul(c_s8(b(s, kRow)), 12), 15));
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_timed_panel_effect, 0x801295FC)

i32 MainGate_wait_for_panel_motion(Ps1Address s) {
  const i16 was = h(s + kWord28);
  set_h(s, kWord28, c_sub(was, 1));
  // The counter is left at 0 here, and the motion takes it over as its starting angle.
  if (was == 1) set_mode(s, 2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_wait_for_panel_motion, 0x80129648)

i32 MainGate_step_panel_row_motion(Ps1Address s) {
  const i32 counter = h(s + kWord28);
  // Half a cosine wave, slow at both ends: counter 0 gives y -400, 64 gives -200 and 128 gives 0.
  // At 16 angle units per call the slide takes 129 calls, the last of which sets mode 3.
  set_h(s, kPos + 2, c_sub(-200, c_sra(c_mul(rcos(c_mul(counter, 16)), 200), 12)));
  St1a_draw_packet_row(s);
  set_h(s, kWord28, c_add(counter, 1));
  if (c_add(counter, 1) > 128) set_mode(s, 3);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_panel_row_motion, 0x80129670)

}  // namespace st1a

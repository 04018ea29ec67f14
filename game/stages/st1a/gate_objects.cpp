// Stage overlay 0x1A: the objects the main gate's boss and scenes throw
// around. The carried shot and its tints, trail and burst (kind 0x33), the
// falling objects and volley shots with their spinning end (kind 0x32), the
// scaled fade effect, the spinning screen sprite, the prop that follows a
// record's joint, the screen flash, the row of panel sprites and the four
// gate tile pairs.
#include <algorithm>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// Kind 0x33's and kind 0x32's overlay words.
inline constexpr Ps1Address kShotProbe = 0x8013311C, kShotSpeed = 0x80133128, kShotAccel = 0x8013312C;
// One signed 16-bit angle for each shot of the spread, added to the heading towards the player.
// The harder modes read five entries and the others only the first three.
inline constexpr Ps1Address kSpreadOffsets = 0x80133160;
inline constexpr Ps1Address kFallProbe = 0x801330E4, kFallModelRow = 0x80133108;
inline constexpr Ps1Address kFallSpeeds = 0x801330F0, kVolleyFactor = 0x801330F4, kFallAccels = 0x801330F8;
inline constexpr Ps1Address kFallLimits = 0x80133100;
inline constexpr Ps1Address kFlashRows = 0x8012F710;
// One table for each of the fade effect's types 0 to 2. Type 3 has none, so the row lookup must
// not be used for it.
inline constexpr Ps1Address kFadeRows[3] = {0x80138E80, 0x80138EA0, 0x80138EC0};
inline constexpr Ps1Address kSpinSpriteRows = 0x801393C0;

// ObjectRecord fields of kinds 0x32 and 0x33.
inline constexpr u32 kRelease = 0x0C, kScale = 0x6E, kMatrix = 0x8C, kDrawPos = 0xAC, kGlow = 0xB2, kColour = 0xB4;
inline constexpr u32 kTarget = 0xB8, kCleared = 0xBC, kHit = 0xC4, kDirection = 0xCC, kCarrier = 0xD4;
inline constexpr u32 kCarrierJoint15 = 0x1F8;
// A level of 128 in each colour byte under a top byte of 0x02. The fades in this file rebuild the
// whole word, so they have to put that top byte back each time.
inline constexpr u32 kLit = 0x02808080;

ObjectRecord& rec(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
i16 h(Ps1Address a) { return ps1_load<i16>(a); }

// Writes only the nine rotation terms, 18 bytes in rows of 6. Whatever follows them at the
// destination stays as it was.
void store_matrix(Ps1Address at, const GteMatrix& m) {
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) ps1_store<i16>(at + 6 * i + 2 * j, m.m[i][j]);
}
// Rotation about y by `yaw`, its columns scaled by (sx, sy, sz).
GteMatrix yaw_scaled(i32 yaw, i32 sx, i32 sy, i32 sz) {
  const GteVectorShort angles{0, c_s16(yaw), 0, 0};
  GteMatrix m{};
  RotMatrix(&angles, &m);
  const GteVectorLong by{sx, sy, sz, 0};
  ScaleMatrix(&m, &by);
  return m;
}
// Three halfwords from 0xAC end just before the glow value at 0xB2, which this leaves alone.
void copy_draw_position(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kDrawPos + 2 * a, ps1_r16(r + 0x14 + 2 * a));
}
// Sets the whole position and its 16.16 copy together. The falling step derives the position from
// the fixed-point copy, so a position written alone would be lost on its next call.
void set_position(ObjectRecord& o, i32 x, i32 y, i32 z) {
  const i32 p[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    o.pos[a] = c_s16(p[a]);
    o.pos_fx[a] = c_sll(o.pos[a], 16);
  }
}
// Zeroes 0xBC to 0xCB, which takes in the hit field at 0xC4 and stops right before the direction
// at 0xCC.
void clear_work(Ps1Address r) {
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + kCleared + i, 0);
}
bool harder_mode() { return game_block().mode > 1; }

// The carried shot sits at its carrier's joint 15.
void at_carrier_joint(Ps1Address r) {
  auto& o = rec(r);
  const Ps1Address j = ps1_r32(r + kCarrier) + kCarrierJoint15;
  set_position(o, h(j), h(j + 2), h(j + 4));
  copy_draw_position(r);
}

// The screen primitives go to the current display buffer's entry at +0x74.
Ps1Address screen_entry() { return frame_current_buffer() + kDisplayBufferOtEntry1; }
void link_draw_mode(i32 page) {
  const Ps1Address mode = prim_take(12);
  SetDrawMode(ps1_to_host(mode), 0, 0, page, nullptr);
  ot_link_after(screen_entry(), mode);
}

}  // namespace

// ---- Kind 0x33: the carried shot, tints, trail and burst ----

i32 St1a_init_carrier_attachment(Ps1Address r) {
  auto& o = rec(r);
  // The four high subtypes only choose their own mode and starting counts. They return before the
  // carrier, model and collision set-up, which is for the carried shot alone.
  switch (o.subtype) {
    case 0xFF:  // the leap trail
      o.flags = c_u8(o.flags | 0x26);
      o.mode = 7;
      o.sub_step = 128;
      ps1_w32(r + kColour, kLit);
      return 0;
    case 0xFE:
      o.mode = 8;
      o.step = 0;
      o.sub_step = 16;
      return 0;
    case 0xFD:
      o.mode = 9;
      return 0;
    case 0xFC:
      Fog_get_far_color_and_near(r + 0x2C);
      o.mode = 10;
      return 0;
    default: break;
  }
  clear_work(r);
  o.flags = c_u8(o.flags | 6);
  o.collision_vec = kShotProbe;
  // Eight bytes at 0x44 supply the first direction. The release later overwrites its three
  // components with the aim at the target.
  ps1_w32(r + kDirection, ps1_r32(r + 0x44));
  ps1_w32(r + kDirection + 4, ps1_r32(r + 0x48));
  func_8002F9C4(r, r + kRecSubtype);
  at_carrier_joint(r);
  // With the previous position equal to the current one, the new shot does not appear to have
  // travelled from a stale place.
  for (u32 a = 0; a < 3; ++a) {
    o.prev_pos[a] = o.pos[a];
    o.prev_pos_fx[a] = o.pos_fx[a];
  }
  ps1_w32(r + kColour, kLit);
  ps1_store<i16>(r + kGlow, 0);
  MainGate_set_matrix_from_velocity(r);
  func_8001A050(500, r + 0x14);
  o.mode = c_u8(o.mode + 1);
  o.sub_step = c_u8(o.sub_step + 1);
  return 0;
}
PC_R4_OVL(st1a, St1a_init_carrier_attachment, 0x80122268)

i32 St1a_step_carried_shot(Ps1Address r) {
  auto& o = rec(r);
  // The old position has to be saved before the joint moves the shot below, or the previous and
  // current positions would be the same.
  for (u32 a = 0; a < 3; ++a) {
    o.prev_pos[a] = o.pos[a];
    o.prev_pos_fx[a] = o.pos_fx[a];
  }
  // The glow gains 16 a call until the count reaches 30, so from zero for both it stops at 480.
  if (o.step < 30) {
    o.step = c_u8(o.step + 1);
    ps1_store<i16>(r + kGlow, c_s16(h(r + kGlow) + 16));
  }
  o.sub_step = c_u8(o.sub_step + 1);
  at_carrier_joint(r);
  // The release byte is cleared as it is taken, so one request gives one launch. The shot has
  // already been moved to the joint, so the aim starts from this call's position.
  if (ps1_r8(r + kRelease) != 0) {
    func_8001A050(501, r + 0x14);
    ps1_w8(r + kRelease, 0);
    o.step = 0;
    o.mode = 5;
    const Ps1Address target = ps1_r32(r + kTarget);
    const GteVectorLong way{c_sub(h(target), o.pos[0]), c_sub(h(target + 2), o.pos[1]), c_sub(h(target + 4), o.pos[2]),
                            0};
    GteVectorShort dir{};
    VectorNormalS(&way, &dir);
    ps1_store<i16>(r + kDirection, dir.vx);
    ps1_store<i16>(r + kDirection + 2, dir.vy);
    ps1_store<i16>(r + kDirection + 4, dir.vz);
    // VectorNormalS gives a direction of length 4096, so after the shift by 4 each unit of speed
    // is worth 256 along a full axis. A speed of 100 straight along x gives 25,600; 127 gives
    // 32,512, and 128 would no longer fit the signed 16-bit velocity.
    const i16 speed = h(kShotSpeed), accel = h(kShotAccel);
    ps1_store<i16>(r + kScale, speed);
    const i16 d[3] = {dir.vx, dir.vy, dir.vz};
    for (u32 a = 0; a < 3; ++a) {
      o.vel[a] = c_s16(c_sra(c_mul(d[a], speed), 4));
      o.accel[a] = c_s16(c_sra(c_mul(d[a], accel), 4));
    }
  }
  MainGate_set_matrix_from_velocity(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_step_carried_shot, 0x80122448)

i32 St1a_spawn_heading_effects_and_fade(Ps1Address r) {
  auto& o = rec(r);
  // The first call sets the count to 16 and may throw the volley. Each later call lowers the
  // count, and the sixteenth of them reaches zero and hands the record to func_800318D8.
  if (o.state == 0) {
    o.state = 1;
    o.step = 16;
    // Heights are negative above zero, so a burst more than 30 units up fades without a sound or a
    // volley.
    if (o.pos[1] >= -30) {
      func_8001A050(502, r + 0x14);
      const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
      // The x difference goes in as the sine side, to match the sine and cosine used for the
      // velocity. A player straight along positive x gives 1024, a quarter turn, and so a velocity
      // of 4096 in x and 0 in z.
      const i32 a = ratan2(c_sub(p.pos[0], o.pos[0]), c_sub(p.pos[2], o.pos[2]));
      const u32 shots = harder_mode() ? 5 : 3;
      for (u32 i = 0; i < shots; ++i) {
        const Ps1Address s = func_80031518();
        // When no record is free, the shots made so far stay and the rest of the spread is
        // dropped.
        if (s == 0) break;
        auto& n = rec(s);
        n.flags = 1;
        n.kind = 0x32;
        // Subtype 3 takes the second path of Stg_init_scaled_motion. That path turns this unit
        // heading into a real speed and fills in the fixed-point position, which is not set here.
        n.subtype = 3;
        for (u32 k = 0; k < 3; ++k) n.pos[k] = o.pos[k];
        const i32 t = c_add(a, h(kSpreadOffsets + 2 * i));
        n.vel[0] = c_s16(rsin(t));
        n.vel[1] = 0;
        n.vel[2] = c_s16(rcos(t));
      }
    }
  } else {
    o.step = c_u8(o.step - 1);
    if (o.step == 0) func_800318D8(r);
  }
  // Eight levels for each count: 16 gives the full 128 and 1 gives 8, so no colour byte carries
  // into the next.
  ps1_w32(r + kColour, static_cast<u32>(o.step) * 0x080808u | 0x02000000u);
  return 0;
}
PC_R4_OVL(st1a, St1a_spawn_heading_effects_and_fade, 0x80122A24)

i32 St1a_step_flash_fade_out(Ps1Address r) {
  auto& o = rec(r);
  // The end is an exact match, so the count has to start at a multiple of 32. From 128 the colour
  // goes to 96, 64 and 32, and the fourth call ends it; a start of 16 would wrap round for ever
  // without meeting 32.
  const u8 was = o.sub_step;
  o.sub_step = c_u8(was - 32);
  if (was == 32)
    func_800318D8(r);
  else
    ps1_w32(r + kColour, static_cast<u32>(o.sub_step) * 0x010101u + 0x02000000u);
  return 0;
}
PC_R4_OVL(st1a, St1a_step_flash_fade_out, 0x80122D44)

i32 St1a_step_kind_FE_count_up(Ps1Address r) {
  auto& o = rec(r);
  o.step = c_u8(o.step + 8);
  o.sub_step = c_u8(o.sub_step + 8);
  // From 16 the count reaches 240 on the 28th call. Steps of 8 from 239 or less cannot pass 255,
  // so the byte does not wrap before this test sees it.
  if (o.sub_step > 239) func_800318D8(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_step_kind_FE_count_up, 0x80122DA4)

// ---- Kind 0x32: falling objects and volley shots ----

i32 Stg_init_scaled_motion(Ps1Address r) {
  auto& o = rec(r);
  // Subtypes 0 and 1 are the objects that move vertically, with speeds from the tables. Higher
  // subtypes are volley shots, which keep the horizontal velocity their spawner gave them.
  if (o.subtype < 2) {
    o.flags = c_u8(o.flags | 6);
    o.collision_vec = kFallProbe;
    clear_work(r);
    // The kind is changed only for the duration of the binding call, which runs with kind 0x30 and
    // this model row.
    o.kind = 0x30;
    func_8002F9C4(r, kFallModelRow);
    o.kind = 0x32;
    ps1_store<i16>(r + kScale, 0);
    o.vel[0] = 0;
    o.vel[1] = h(kFallSpeeds + 2 * o.subtype);
    o.vel[2] = 0;
    o.accel[0] = 0;
    o.accel[1] = h(kFallAccels + 2 * o.subtype);
    o.accel[2] = 0;
    ps1_w32(r + kColour, kLit);
    copy_draw_position(r);
    set_position(o, o.pos[0], o.pos[1], o.pos[2]);
    // One of sixteen headings, 256 apart in a turn of 4096. The scale starts at zero, so the
    // object has no size until the step routine grows it.
    o.state = c_u8(psyq_rand() & 15);
    store_matrix(r + kMatrix, yaw_scaled(o.state * 256, 0, 0, 0));
    MainGate_queue_scaled_motion_near_object(r);
    o.mode = c_u8(o.mode + 1);
    return 0;
  }
  // The factor has 8 fraction bits: 256 would keep the unit heading as it is and 128 would halve
  // it. With no vertical speed or acceleration, the shot is set up to fly level.
  const i16 factor = h(kVolleyFactor);
  o.vel[1] = 0;
  o.vel[0] = c_s16(c_sra(c_mul(o.vel[0], factor), 8));
  o.vel[2] = c_s16(c_sra(c_mul(o.vel[2], factor), 8));
  for (i16& a : o.accel) a = 0;
  o.collision_vec = kFallProbe;
  copy_draw_position(r);
  set_position(o, o.pos[0], o.pos[1], o.pos[2]);
  clear_work(r);
  o.mode = 3;
  return 0;
}
PC_R4_OVL(st1a, Stg_init_scaled_motion, 0x80121968)

i32 Stg_step_scaled_motion(Ps1Address r) {
  auto& o = rec(r);
  const u8 sub = o.subtype;
  i32 v = o.vel[1];
  const i16 limit = h(kFallLimits + 2 * sub);
  const i16 accel = h(kFallAccels + 2 * sub);
  // Subtype 0 rises, so its limit is a lower bound on a negative speed, while the others fall
  // towards an upper bound. Passing the end height changes the mode, but the rest of this step
  // still runs. The count of 8 matches the spinning fade, which takes 512 off the scale a call and
  // so brings 4096 to zero in 8 calls.
  if (sub == 0) {
    if (o.pos[1] < -2001) {
      o.mode = c_u8(o.mode + 1);
      o.step = 8;
    }
    v = c_add(v, accel);
    if (v < limit) v = limit;
  } else {
    if (o.pos[1] >= 0) {
      func_8001A050(505, r + 0x14);
      o.mode = c_u8(o.mode + 1);
      o.step = 8;
      if (const Ps1Address s = func_80031618()) {
        auto& e = ps1_rec<ObjectHeader>(s);
        e.flags = 5;
        e.kind = 0x1D;
        e.subtype = 2;
        e.spawn[1] = 1;
        e.spawn[2] = 1;
        for (u32 a = 0; a < 3; ++a) ps1_store<i16>(s + 0x38 + 2 * a, o.pos[a]);
      }
    }
    v = c_add(v, accel);
    if (v > limit) v = limit;
  }
  o.vel[1] = c_s16(v);
  // Multiplying by 1024 in 16.16 makes a speed of 64 equal to one unit a call. Only the height is
  // advanced here; x and z come back unchanged from their fixed-point values.
  o.pos_fx[1] = c_add(o.pos_fx[1], c_mul(v, 1024));
  for (u32 a = 0; a < 3; ++a) o.pos[a] = c_s16(c_sra(o.pos_fx[a], 16));
  copy_draw_position(r);
  i32 scale = c_add(h(r + kScale), 256);
  // Growing by 256 a call from zero, a falling object stays over the player for 8 calls, or 9 in
  // the harder modes, and drops 64 extra units on each. After that its x and z are fixed and the
  // player can step out from under it.
  const i32 snap_below = harder_mode() ? 2304 : 2048;
  const auto drop_onto_player = [&] {
    const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    set_position(o, p.pos[0], c_add(o.pos[1], 64), p.pos[2]);
  };
  if (c_s16(scale) < 0) {
    scale = 0;
    if (sub > 0) drop_onto_player();
  } else if (sub > 0 && c_s16(scale) <= snap_below) {
    drop_onto_player();
  } else if (c_s16(scale) > 4096) {
    scale = 4096;
  }
  ps1_store<i16>(r + kScale, c_s16(scale));
  // The byte may wrap freely, because 256 counts of 256 are exactly sixteen full turns.
  o.state = c_u8(o.state + 1);
  const i32 s = h(r + kScale);
  store_matrix(r + kMatrix, yaw_scaled(o.state * 256, s, s, s));
  MainGate_queue_scaled_motion_near_object(r);
  return 0;
}
PC_R4_OVL(st1a, Stg_step_scaled_motion, 0x80121C14)

i32 St1a_step_spinning_fade(Ps1Address r) {
  auto& o = rec(r);
  // The count is tested before the decrement takes effect, so a count of 8 gives eight calls, the
  // last of them ending the record.
  const u8 was = o.step;
  o.step = c_u8(was - 1);
  if (was == 1) func_800318D8(r);
  i32 scale = c_sub(h(r + kScale), 512);
  if (scale < 0) scale = 0;
  if (scale > 4096) scale = 4096;
  ps1_store<i16>(r + kScale, c_s16(scale));
  o.state = c_u8(o.state + 1);
  // Only the height shrinks, so the object flattens at full width as it spins. The colour follows
  // the same scale: 4096 would be level 128, and the first call's 3584 gives 112.
  store_matrix(r + kMatrix, yaw_scaled(o.state * 256, 4096, scale, 4096));
  // Subtype 0 keeps rising, but only in its drawing position; the object's own position is left
  // alone.
  if (o.subtype == 0) ps1_store<i16>(r + kDrawPos + 2, c_s16(h(r + kDrawPos + 2) - 128));
  ps1_w32(r + kColour, static_cast<u32>(c_sra(scale, 5)) * 0x010101u | 0x02000000u);
  return 0;
}
PC_R4_OVL(st1a, St1a_step_spinning_fade, 0x80121ED4)

// ---- Effect slots: the scaled fade and the spinning screen sprite ----

i32 Stg_step_scaled_fade_effect(Ps1Address r) {
  auto& e = ps1_rec<EffectModelSlot>(r);
  i16& g = ps1_rec<i16>(r + 0x44);
  i16& a = ps1_rec<i16>(r + 0x46);
  const u32 type = e.subtype & 15u;
  // Rows are 8 bytes long and chosen by the second spawn byte. The lookup runs only when called,
  // which matters because type 3 uses that same byte as its grey level.
  const auto row = [&](u32 n) { return h(kFadeRows[type] + 8u * e.spawn[1] + 2 * n); };
  const auto grey = [](i32 level) { return static_cast<u32>(level) * 0x010101u; };
  bool ended = false;
  switch (type) {
    // Grows until the speed is used up, then shrinks at the row's fixed rate and ends below the
    // first row value. In the last stretch the grey is the share of the size above that value:
    // with a limit of 1000, a size of 2000 gives 64, and 1000 gives black.
    case 0:
      g = c_s16(g + a);
      e.size = c_s16(e.size + g);
      if (g <= 0) {
        if (e.size < row(0)) {
          ended = true;
        } else {
          a = 0;
          g = row(1);
          if (e.size <= row(2)) e.colour = grey(std::max(0, c_div(c_mul(c_sub(e.size, row(0)), 128), e.size)));
        }
      }
      break;
    // Once it is shrinking and no larger than the row's size, the grey starts at 96 and falls with
    // the size. For a row value of 4000, a size of 2000 gives 32, and 1000 or less is black.
    case 1:
      g = c_s16(g + a);
      e.size = c_s16(e.size + g);
      if (e.size <= 0) {
        ended = true;
      } else if (g <= 0 && e.size <= row(0)) {
        const i32 f = row(0);
        const i32 level = c_sub(96, c_div(c_mul(c_sub(f, e.size), 128), f));
        e.colour = level > 255 ? 0xFFFFFFu : grey(std::max(0, level));
      }
      break;
    // Ends as soon as it stops growing. Past the row's size the step byte builds up and is taken
    // from 128 in each channel; a step of 32 leaves 0x606060. Above 128 the subtraction would
    // borrow between channels, so black is used instead.
    case 2:
      g = c_s16(g + a);
      e.size = c_s16(e.size + g);
      if (g <= 0) {
        ended = true;
      } else if (e.size > row(0)) {
        e.step = c_u8(e.step + row(1));
        e.colour = e.step > 128 ? 0u : 0x808080u - grey(e.step);
      }
      break;
    // Size and grey are read again from the spawn bytes on each call, so changing those bytes
    // steers the effect, and a zero size byte ends it.
    case 3:
      e.size = c_s16(e.spawn[3] * 2);
      if (e.spawn[3] == 0) ended = true;
      e.colour = grey(e.spawn[1]);
      break;
    default: break;
  }
  // The size is zeroed before the matrix is built, so the ending call leaves no full-sized shape
  // behind.
  if (ended) {
    e.mode = c_u8(e.mode + 1);
    e.size = 0;
  }
  e.colour = (e.colour & 0x00FFFFFFu) | 0x02000000u;
  if (e.subtype & 0x20) e.pos[1] = c_s16(e.pos[1] - 40);
  const GteMatrix m = yaw_scaled(c_mul(e.sub_step + 1, 128), e.size, 4096, e.size);
  store_matrix(r + 0x18, m);
  e.sub_step = c_u8(e.sub_step + 1);
  return 0;
}
PC_R4_OVL(st1a, Stg_step_scaled_fade_effect, 0x8012A374)

namespace {
// The sprite step of the spinning sprite: the move, then its quad.
void spinning_sprite_step(Ps1Address r) {
  i16& x = ps1_rec<i16>(r + 0x1C);
  i16& y = ps1_rec<i16>(r + 0x1E);
  i32& speed = ps1_rec<i32>(r + 0x2C);
  u16& angle = ps1_rec<u16>(r + 0x26);
  // The x speed is constant, while the y speed gains its acceleration first and is then applied in
  // sixteenths of a pixel.
  x = c_s16(c_add(x, ps1_load<i32>(r + 0x28)));
  speed = c_add(speed, ps1_load<i32>(r + 0x30));
  y = c_s16(c_add(y, c_sra(speed, 4)));
  angle = c_u16(angle + 128);
  // Only the right and bottom edges end the sprite, so it has to be thrown right or allowed to
  // fall. No quad is made on this call; the next one, in mode 1, hands the record over.
  if (x > 352 || y > 272) {
    ps1_w8(r + kRecMode, 1);
    return;
  }
  const Ps1Address row = kSpinSpriteRows + 4u * ps1_r8(r + 0x0C);
  const u8 u = ps1_r8(row), v = ps1_r8(row + 1), w = ps1_r8(row + 2), hgt = ps1_r8(row + 3);
  const Ps1Address p = prim_take(40);
  u32* q = prim_words(p);
  q[0] = 9u << 24;
  q[1] = 0x2C808080u;
  // The quad's corners run top left, top right, bottom left, bottom right, while the quarter turns
  // go round the circle. Swapping the last two keeps the quad from crossing itself.
  static constexpr u32 kCornerTurn[4] = {0, 1, 3, 2};
  const u8 us[4] = {u, c_u8(u + w), u, c_u8(u + w)}, vs[4] = {v, v, c_u8(v + hgt), c_u8(v + hgt)};
  for (u32 k = 0; k < 4; ++k) {
    const i32 t = c_add(angle, c_mul(kCornerTurn[k], 1024));
    // The shift by 13 halves as well as removing the 12 fraction bits, so a width of 32 puts the
    // corners up to 16 pixels from the centre.
    const i32 cx = c_add(x, c_sra(c_mul(rcos(t), w), 13)), cy = c_add(y, c_sra(c_mul(rsin(t), hgt), 13));
    q[2 + 2 * k] = xy_word(cx, cy);
    q[3 + 2 * k] = static_cast<u32>(vs[k]) << 8 | us[k];
  }
  // Palette and page share words with the texture coordinates. They must be added after the loop,
  // which assigns those words whole.
  q[3] |= 0x3E40u << 16;  // palette
  q[5] |= 7u << 16;       // texture page
  ot_link_after(screen_entry(), p);
}
}  // namespace

i32 Stg_step_spinning_sprite(Ps1Address r) {
  switch (ps1_r8(r + kRecMode)) {
    case 0: spinning_sprite_step(r); break;
    case 1: func_80031988(r); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_step_spinning_sprite, 0x8012AE60)

// ---- The prop that follows a record's joint ----

i32 Stg_object_matrix_step(Ps1Address r) {
  auto& p = ps1_rec<PropRecord>(r);
  // The first call only binds the model and returns; posing starts with the next one.
  if (p.mode == 0) {
    p.flags = c_u8(p.flags | 6);
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + 0x40, 0x808080);
    p.mode = 1;
    return 0;
  }
  if (p.mode != 1) return 0;
  const i16 lift = h(r + 0x48);
  // Turns an upward offset by the given matrix, so the lift follows the prop's tilt and scale.
  // Without a base the result itself becomes the position.
  const auto place = [&](const GteMatrix& m, i32 up, const i16* base) {
    const GteVectorShort off{0, c_s16(up), 0, 0};
    GteVectorLong d{};
    ApplyMatrix(&m, &off, &d);
    const i32 dv[3] = {d.vx, d.vy, d.vz};
    for (u32 a = 0; a < 3; ++a) p.pos_b[a] = c_s16(base ? c_add(base[a], dv[a]) : dv[a]);
  };
  switch (p.state) {
    case 0: {
      // Copies the owner's whole 32-byte matrix, then reads the rotation back from that copy to
      // place the prop. The extra 1500 runs along the joint's own y axis, not the world's.
      const Ps1Address owner = func_80036294(p.spawn[0]);
      for (u32 i = 0; i < 32; i += 4) ps1_w32(r + 0x18 + i, ps1_r32(owner + 0x1E8 + i));
      GteMatrix m{};
      for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) m.m[i][j] = h(r + 0x18 + 6 * i + 2 * j);
      const i16 base[3] = {h(owner + 0x180), h(owner + 0x182), h(owner + 0x184)};
      place(m, c_add(lift, 1500), base);
      break;
    }
    // An eighth of full size, tilted 45 degrees about z. The lift shrinks with it: 800 moves the
    // prop 100 units along the tilted axis.
    case 1:
    case 2: {
      const GteVectorShort angles{0, 0, 512, 0};
      GteMatrix m{};
      RotMatrix(&angles, &m);
      const GteVectorLong by{512, 512, 512, 0};
      ScaleMatrix(&m, &by);
      store_matrix(r + 0x18, m);
      place(m, lift, nullptr);
      break;
    }
    // Upright at half size; the position keeps whatever it held before.
    case 3: {
      GteMatrix m{};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
      const GteVectorLong by{2048, 2048, 2048, 0};
      ScaleMatrix(&m, &by);
      store_matrix(r + 0x18, m);
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_object_matrix_step, 0x80125628)

// ---- Screen drawing ----

i32 St1a_draw_screen_flash(i32 m) {
  // QUIRK: the index runs 0-7 over rows of seven, so 7 reads the first byte
  // of the next mode's row.
  const u8 c = ps1_r8(kFlashRows + (psyq_rand() & 7) + 7u * static_cast<u32>(m));
  // A zero entry is a dark gap in the flicker and takes no primitive. In other entries the low
  // seven bits are the grey level and the top bit chooses the drawing mode.
  if (c == 0) return 0;
  const Ps1Address p = prim_take(16);
  u32* t = prim_words(p);
  t[0] = 3u << 24;
  t[1] = 0x62000000u | static_cast<u32>(c & 0x7F) * 0x010101u;
  t[2] = xy_word(0, 0);
  t[3] = xy_word(kScreenWidth, kScreenHeight);
  ot_link_after(screen_entry(), p);
  // Tile and mode both go directly behind the same list entry, so the one linked last comes first.
  // The mode must therefore be linked after the tile to apply to it.
  link_draw_mode((c & 0x80) ? 79 : 47);
  return 0;
}
PC_R4_OVL(st1a, St1a_draw_screen_flash, 0x801022DC)

i32 St1a_draw_packet_row(Ps1Address r) {
  for (i32 i = 0; i < 9; ++i) {
    // A full sprite queue gives no primitive: the rest of the row is not drawn.
    const Ps1Address p = Effect_take_sprite_primitive();
    if (p == 0) break;
    auto& q = ps1_rec<EffectSpritePrimitive>(p);
    q.colour = 0x2E202020;
    // Nine sprites, centred: x runs from -200 to 200 in steps of 50.
    q.x = c_s16(-200 + 50 * i);
    q.y = h(r + 0x1E);
    q.uv0_clut = 0x3D480040;
    q.z = 0x200;
    q.uv1_tpage = 0x002E005F;
    q.half_size = 0x40;
    q.uv2 = 8000;
    q.uv3 = 8031;
  }
  return 0;
}
PC_R4_OVL(st1a, St1a_draw_packet_row, 0x80129714)

// ---- The gate tile pairs ----

namespace {
// What differs between the four gate tile pairs: the scene flag that marks one as done, the two
// map points, and the part swapped in at each.
struct TilePair {
  u32 flag;
  Ps1Address points[2];
  u32 parts[2];
  bool south;  // binds the model of kind 0x2F, then takes kind 0x36
};
i32 init_tile_pair(Ps1Address r, const TilePair& k) {
  auto& p = ps1_rec<PropRecord>(r);
  ps1_w32(r + 0x44, 0);
  // With the flag already set, the two map tiles are swapped at once and the prop goes to mode 2
  // without a model or companion. Otherwise the model is bound and the companion is made.
  if (Sce_flag_test(k.flag) != 0) {
    for (u32 i = 0; i < 2; ++i) Stage_idx_swap_node(Map_cell_tile(k.points[i]), k.parts[i]);
    p.mode = 2;
    return 0;
  }
  p.flags = c_u8(p.flags | 6);
  if (k.south) p.kind = 0x2F;
  func_8002F9C4(r, r + kRecSubtype);
  if (k.south) p.kind = 0x36;
  ps1_w32(r + 0x40, 0x808080);
  // Each store sets four bytes, low byte first: 1, 0, 0, 0 from 0x08 and 0, 0, 0x20, 1 from 0x0C.
  ps1_w32(r + 0x08, 0x00000001);
  ps1_w32(r + 0x0C, 0x01200000);
  MainGate_spawn_companion_kind_36(r);
  return 0;
}
// The flags are decimal here: 86 is the 0x56 of the routine's name, and 90 to 92 are 0x5A to 0x5C.
// The last three pairs share their parts and differ only in flag and points.
inline constexpr TilePair kPair56{86, {0x8013363C, 0x80133664}, {0x10060100, 0x10060102}, true};
inline constexpr TilePair kPair5A{90, {0x8013361C, 0x80133644}, {0x10060200, 0x10060300}, false};
inline constexpr TilePair kPair5B{91, {0x80133624, 0x8013364C}, {0x10060200, 0x10060300}, false};
inline constexpr TilePair kPair5C{92, {0x8013362C, 0x80133654}, {0x10060200, 0x10060300}, false};
}  // namespace

i32 Stg_init_tile_pair_flag_56(Ps1Address r) { return init_tile_pair(r, kPair56); }
PC_R4_OVL(st1a, Stg_init_tile_pair_flag_56, 0x80126780)
i32 Stg_init_tile_pair_flag_5A(Ps1Address r) { return init_tile_pair(r, kPair5A); }
PC_R4_OVL(st1a, Stg_init_tile_pair_flag_5A, 0x80126550)
i32 Stg_init_tile_pair_flag_5B(Ps1Address r) { return init_tile_pair(r, kPair5B); }
PC_R4_OVL(st1a, Stg_init_tile_pair_flag_5B, 0x801265F4)
i32 Stg_init_tile_pair_flag_5C(Ps1Address r) { return init_tile_pair(r, kPair5C); }
PC_R4_OVL(st1a, Stg_init_tile_pair_flag_5C, 0x80126698)

}  // namespace st1a

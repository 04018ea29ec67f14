/*
 * Steps three kinds of effect, each living in one slot of console memory reached by byte offsets.
 * A dispatcher uses the slot's mode byte to pick a routine from a table, so a routine moves its
 * effect on by writing the mode, which counts from the next dispatch. The blast has a second such
 * level in its state byte. Some offsets serve two kinds: +0x38 is a blast's position but the
 * radial lines' ray counters, so a field means something only together with the slot's kind.
 */
#include "game/render/effect_kinds.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/objects.h"

namespace {

using Routine = void(Ps1Address);

inline u8 r8(Ps1Address s, u32 off) { return ps1_r8(s + off); }
inline void w8(Ps1Address s, u32 off, i32 v) { ps1_w8(s + off, c_u8(v)); }
inline i32 s16_at(Ps1Address s, u32 off) { return static_cast<i16>(ps1_r16(s + off)); }
inline void w16(Ps1Address s, u32 off, i32 v) { ps1_w16(s + off, c_u16(v)); }

// Moves a blast to its next mode. The zero size also reaches this frame's matrix and near-object
// sphere, because both read the size back from the slot.
void blast_end(Ps1Address s) {
  w8(s, kFxMode, r8(s, kFxMode) + 1);
  w16(s, kFxSize, 0);
}

void spray_row(Ps1Address s, u32 index) {
  const Ps1Address row = kBlastSprayRowsAddr + 8 * index;
  ps1_w32(s + kFxSprite, ps1_r32(row));
  w8(s, kFxValue24, ps1_r8(row + 4));
  w8(s, kFxCount, ps1_r8(row + 5));
  w8(s, kFxValue22, ps1_r8(row + 6));
  w8(s, kFxValue23, ps1_r8(row + 7));
}

void spray_advance(Ps1Address s) {
  const i32 left = r8(s, kFxCount) - 1;
  w8(s, kFxCount, left);
  if (c_u8(left) != 0) return;
  const u32 index = c_u8(r8(s, kFxState) + 1);
  w8(s, kFxState, static_cast<i32>(index));
  // Byte 5 of a row is its frame count. Zero ends the table, and the slot is given up before that
  // row is loaded.
  if (ps1_r8(kBlastSprayRowsAddr + 8 * index + 5) == 0) {
    func_80031988(s);
    return;
  }
  spray_row(s, index);
}

Ps1Address player() { return kPlayerRecordAddr; }

Ps1Address rows_table(Ps1Address s) { return r8(s, 0x03) == 0 ? kRowsFirstFormAddr : kRowsSecondFormAddr; }

void rows_load(Ps1Address s, u32 index) {
  const Ps1Address row = rows_table(s) + 6 * index;
  w8(s, kFxValue22, static_cast<i16>(ps1_r16(row)));
  w8(s, kFxValue23, static_cast<i16>(ps1_r16(row + 2)));
  w8(s, kFxRowFrames, ps1_r8(row + 4));
}

// Angles run 4096 to a turn. With the random 0 to 255 added, the first form covers the 256 units
// below the player's angle (3840 acts as -256), the other form 128 to 383 above it.
i32 radial_base(Ps1Address s) { return r8(s, 0x03) == 0 ? 3840 : 128; }
i32 radial_angle(Ps1Address s) {
  return (s16_at(player(), 0x56) + (psyq_rand() & 0xFF) + radial_base(s)) & 0xFFF;
}

}  // namespace

// QUIRK: the level goes into the word by OR with sign extension, so the
// blast's ending level of -100 floods it to 0xFFFFFF9C: the white flash of
// the last frame that players see.
u32 blast_grey(i32 level) {
  const u32 l = static_cast<u32>(level);
  return 0x02000000u | l | l << 8 | l << 16;
}

void Effect_88_dispatch(Ps1Address slot) {
  game_table_fn<Routine>(kBlastModeTableAddr, r8(slot, kFxMode), "blast mode table")(slot);
}
PC_R4_FN(Effect_88_dispatch, PLACEHOLDER)

void Effect_radial_dispatch(Ps1Address slot) {
  game_table_fn<Routine>(kRadialModeTableAddr, r8(slot, kFxMode), "radial lines mode table")(slot);
}
PC_R4_FN(Effect_radial_dispatch, PLACEHOLDER)

void Effect_8A_dispatch(Ps1Address slot) {
  game_table_fn<Routine>(kRowsModeTableAddr, r8(slot, kFxMode), "row effect mode table")(slot);
}
PC_R4_FN(Effect_8A_dispatch, PLACEHOLDER)

void Effect_scale_start(Ps1Address s) {
  u32 sub = r8(s, 0x03);
  if (sub == 255) {
    w8(s, 0x00, 3);
    w8(s, kFxMode, 3);
    w8(s, kFxState, 0);
    // The billboard draw part from +0x14: the colour, then the centre.
    ps1_w32(s + kFxDescriptor, 0x2C808080u);
    ps1_w32(s + kFxDescriptor + 4, ps1_r32(s + kFxPos));
    ps1_w16(s + kFxDescriptor + 8, ps1_r16(s + kFxPos + 4));
    spray_row(s, 0);
    StgFx_spray(s + kFxPos, 3, 0x40404040u, 1);
    return;
  }
  // Variant 254 becomes 0xC2 and skips the sound: form 2 sets the motion, bit 0x80 picks model 0,
  // and bit 0x40 changes the sphere's flag word.
  if (sub == 254) {
    sub = 0xC2;
    w8(s, 0x03, static_cast<i32>(sub));
  } else {
    func_8001A050(kSoundBlast, s + kFxPos);
  }
  const u32 form = sub & 0xF;
  struct Motion {
    i32 speed, accel;
  };
  // The step adds accel to speed before speed to size, so form 2 grows by 65, 60, 55 and so on, up
  // to 455 after 13 steps.
  const Motion m = form == 2 ? Motion{70, -5} : form == 4 ? Motion{140, -5} : form == 5 ? Motion{174, -6}
                   : form == 6 ? Motion{280, 0} : Motion{55, -5};
  w16(s, kFxSpeed, m.speed);
  w16(s, kFxAccel, m.accel);
  w8(s, 0x00, r8(s, 0x00) | 2);
  ps1_w32(s + kFxColour, 0x02808080u);
  w8(s, kFxCount, 0);
  w8(s, kFxFrame, 0);
  w8(s, kFxRowFrames, 0);
  w16(s, kFxSize, 0);
  for (u32 i = 0; i < 32; i += 4) ps1_w32(s + kFxMatrix + i, 0);

  u32 model;
  if (sub & 0x80) {
    model = 0;
  } else if (sub & 0x20) {
    model = 2;
    Camera_set_shake_offset(30);
    for (u32 extra : {5u, 6u}) {
      const Ps1Address e = func_80031618();
      if (e == 0) continue;  // a full pool: the extra blast just does not appear
      // Stored low byte first: for extra 5, 0x0580 puts 0x80 at +2 and the variant 5 at +3.
      // Variants 5 and 6 lack bit 0x20, so the extra blasts cannot spawn more.
      ps1_w16(e + 0x02, static_cast<u16>(0x80 | extra << 8));
      ps1_w8(e + 0x00, 5);
      for (u32 i = 0; i < 6; i += 2) ps1_w16(e + kFxPos + i, ps1_r16(s + kFxPos + i));
    }
  } else if (form >= 4 && form <= 6) {
    model = form;
  } else {
    model = c_sub(Map_ground_height(s + kFxPos), s16_at(s, kFxPos + 2)) >= 30 ? 1 : 0;
  }
  ps1_w8(kLocalEffectModel, static_cast<u8>(model));
  func_8002F9C4(s, kLocalEffectModel);
  w8(s, kFxMode, 1);
}
PC_R4_FN(Effect_scale_start, PLACEHOLDER)

void Effect_scale_draw_step(Ps1Address s) {
  game_table_fn<Routine>(kBlastStateTableAddr, r8(s, kFxState), "blast state table")(s);
  const u32 sub = r8(s, 0x03);
  func_800341BC(s + kFxPos, c_div(s16_at(s, kFxSize), 2), 0, (sub & 0x40) ? 0xA000u : 0xC000u, r8(s, 0x01),
                kBlastHitWordAddr, sub == 6 ? 0x30000000u : 0x10000008u, 0, 128);
}
PC_R4_FN(Effect_scale_draw_step, PLACEHOLDER)

void Effect_scale_step_fade(Ps1Address s) {
  const i32 speed = c_s16(c_add(s16_at(s, kFxSpeed), s16_at(s, kFxAccel)));
  w16(s, kFxSpeed, speed);
  i32 size = c_s16(c_add(s16_at(s, kFxSize), speed));
  w16(s, kFxSize, size);
  const bool shrinking = speed <= 0;
  u32 colour = 0x02808080u;
  switch (r8(s, 0x03) & 0xF) {
    case 1:
      // Form 1 keeps its accel of -5, so it shrinks as it grew: from 275 back to 0 at step 21,
      // then below 0, which ends it at step 22.
      if (size < 0) {
        blast_end(s);
        colour = shrinking ? 0x02000000u : 0x02808080u;
      } else if (shrinking && size < 256) {
        colour = blast_grey(size / 2);
      }
      break;
    case 2:
      // Form 2 is over before it shrinks. Its size passes 270 at step 5, nine steps then take the
      // grey from 114 to 2, and speed 0 ends it at step 14.
      if (shrinking) {
        blast_end(s);
      } else if (size > 270) {
        const i32 fade = r8(s, kFxCount) + 14;
        w8(s, kFxCount, fade);
        colour = blast_grey(c_u8(fade) > 128 ? 0 : 128 - c_u8(fade));
      }
      break;
    case 4:
      if (shrinking) {
        // This step's size is already set, so the steady -20 starts with the next one. Size 1024
        // gives grey 128, so the fade starts without a jump.
        w16(s, kFxSpeed, -20);
        w16(s, kFxAccel, 0);
        if (size < 100) {
          blast_end(s);
          colour = 0x02000000u;
        } else if (size <= 1024) {
          colour = blast_grey(size / 8);
        }
      }
      break;
    case 5: {
      i32 fade = r8(s, kFxCount);
      // Speed falls below 130 at step 8. From there the grey drops by 16 a step, from 112 to 16,
      // and the eighth count ends the blast.
      if (speed < 130) w8(s, kFxCount, ++fade);
      if (c_u8(fade) > 7) {
        blast_end(s);
        w8(s, kFxCount, 8);
        colour = 0x02000000u;
      } else {
        colour = blast_grey(128 - 16 * c_u8(fade));
      }
      break;
    }
    case 6:
      if (size > 2048) {
        const i32 before = r8(s, kFxCount);
        // Growing by a steady 280, form 6 passes 2048 at step 8. The grey falls from 118 to 8,
        // then a fade of 130 ends it at step 20.
        const i32 fade = c_u8(before + 10);
        w8(s, kFxCount, fade);
        if (fade > 128 || (before == 118 && fade == 128)) {
          blast_end(s);
          colour = 0x02000000u;
        } else {
          colour = blast_grey(128 - fade);
        }
      }
      break;
    default:
      if (shrinking) {
        w16(s, kFxSpeed, -10);
        w16(s, kFxAccel, 0);
        if (size < 100) {
          blast_end(s);
          colour = blast_grey(0 - 100);
        } else if (size < 256) {
          colour = blast_grey(size - 100);
        }
      }
      break;
  }
  ps1_w32(s + kFxColour, colour);
  // Read again because blast_end may have zeroed it; the local copy still holds the old size.
  size = s16_at(s, kFxSize);
  const i32 frame = c_u8(r8(s, kFxFrame) + 1);
  w8(s, kFxFrame, frame);
  GteMatrix& m = ps1_rec<GteMatrix>(s + kFxMatrix);
  m = GteMatrix{{{c_s16(size), 0, 0}, {0, c_s16(size), 0}, {0, 0, c_s16(size)}}, 0, {0, 0, 0}};
  // RotMatrixY turns the matrix already in m, so the scale must be set first. A turn takes 32
  // steps, and the frame byte wraps after eight whole turns, so the spin does not jump.
  RotMatrixY(frame * 128, &m);
}
PC_R4_FN(Effect_scale_step_fade, PLACEHOLDER)

void Effect_scale_noop_substate_1(Ps1Address) {}
PC_R4_FN(Effect_scale_noop_substate_1, PLACEHOLDER)
void Effect_scale_noop_substate_2(Ps1Address) {}
PC_R4_FN(Effect_scale_noop_substate_2, PLACEHOLDER)

void Effect_scale_release(Ps1Address s) { func_80031988(s); }
PC_R4_FN(Effect_scale_release, PLACEHOLDER)

void Effect_scale_spray_init(Ps1Address s) {
  w8(s, kFxState, 0);
  spray_row(s, 0);
}
PC_R4_FN(Effect_scale_spray_init, PLACEHOLDER)

void Effect_scale_spray_phase(Ps1Address s) { spray_advance(s); }
PC_R4_FN(Effect_scale_spray_phase, PLACEHOLDER)
void Effect_scale_spray_step(Ps1Address s) { spray_advance(s); }
PC_R4_FN(Effect_scale_spray_step, PLACEHOLDER)

i32 Effect_radial_check_gate(Ps1Address s) {
  // Returns 0 when the caller may go on: player byte +0x09 is 3 and the held word matches this
  // form's mask but not the other's. If both masks match, it returns 1 and keeps the mode, so the
  // caller skips this frame and tries again. Anything else sets mode 2.
  const Ps1Address p = player();
  const u32 held = ps1_r16(p + 0x11C);
  const bool first = r8(s, 0x03) == 0;
  const bool own = (held & ps1_r16(p + (first ? 0x128 : 0x12A))) != 0;
  const bool other = (held & ps1_r16(p + (first ? 0x12A : 0x128))) != 0;
  if (ps1_r8(p + 0x09) == 3 && own && !other) return 0;
  if (own && other) return 1;
  w8(s, kFxMode, 2);
  return 1;
}
PC_R4_FN(Effect_radial_check_gate, PLACEHOLDER)

void Effect_radial_init(Ps1Address s) {
  if (Effect_radial_check_gate(s) != 0) return;
  w8(s, 0x06, r8(s, 0x06) | 0x20);
  for (u32 i = 0; i < 8; ++i) {
    w16(s, kFxRayAngles + 2 * i, radial_angle(s));
    w16(s, kFxRayCounters + 2 * i, static_cast<i32>(i));
  }
  Sound_queue_command(kSoundRadialHum, 0, 0);
  w8(s, kFxMode, 1);
}
PC_R4_FN(Effect_radial_init, PLACEHOLDER)

void Effect_draw_radial_lines(Ps1Address s) {
  if (Effect_radial_check_gate(s) != 0) return;
  const Ps1Address hand = player() + (r8(s, 0x03) == 0 ? 0x418 : 0x400);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(s + kFxOrigin + i, ps1_r16(hand + i));
  const i32 ox = s16_at(s, kFxOrigin), oy = s16_at(s, kFxOrigin + 2), oz = s16_at(s, kFxOrigin + 4);
  for (u32 ray = 0; ray < 8; ++ray) {
    const i32 r1 = psyq_rand(), r2 = psyq_rand();
    i32 count = s16_at(s, kFxRayCounters + 2 * ray);
    // The counter runs from 0 to 7 and starts over. A ray has twice as many segments, so it grows
    // from none to 14.
    count = (count > 6 && count < 0x7FFF) ? 0 : c_s16(count + 1);
    w16(s, kFxRayCounters + 2 * ray, count);
    const i32 angle = radial_angle(s);
    w16(s, kFxRayAngles + 2 * ray, angle);
    const i32 sn = rsin(angle), cs = rcos(angle);
    const i32 step = 16 + (r1 & 7);
    const i32 lift = (r2 & 0x3F) + 40;
    bool previous = false;
    i32 inner = 5;
    for (i32 k = 0; k < 2 * count; ++k) {
      const i32 outer = c_add(inner, step);
      const bool drawn = (psyq_rand() & 1) != 0;
      if (drawn) {
        const Ps1Address p = Effect_take_line_primitive();
        if (p != 0) {
          u32* w = prim_words(p);
          // The sine argument reaches at most 896, short of the quarter turn at 1024, so the lift
          // keeps growing outwards: a lift of 100 takes y from oy + 16 to about oy - 82.
          const i32 out_y = c_sub(oy + 16, c_sra(c_mul(lift, rsin((k + 1) * 64)), 12));
          const i32 in_y = c_sub(oy + 16, c_sra(c_mul(lift, rsin(k * 64)), 12));
          const i32 out_x = c_add(ox, c_sra(c_mul(outer, sn), 12)), out_z = c_add(oz, c_sra(c_mul(outer, cs), 12));
          const i32 in_x = c_add(ox, c_sra(c_mul(inner, sn), 12)), in_z = c_add(oz, c_sra(c_mul(inner, cs), 12));
          // These are still world coordinates. The queue's draw_line reads the inner end from
          // w[0], the outer from w[2] and both depths from w[4], then writes screen positions over
          // w[2] and w[4].
          w[0] = xy_word(in_x, in_y);
          w[1] = 0x52104080u;
          w[2] = xy_word(out_x, out_y);
          // Colour of the inner end: nearly black after a gap, full after a drawn segment, so a
          // run of segments fades in and then joins up.
          w[3] = previous ? 0x104080u : 0x010101u;
          w[4] = xy_word(out_z, in_z);
          w[6] = 0xE1000020u;
        }
      }
      previous = drawn;
      inner = outer;
    }
  }
  Sound_queue_command(kSoundRadialHum, 0, 0);
}
PC_R4_FN(Effect_draw_radial_lines, PLACEHOLDER)

void Effect_radial_release(Ps1Address s) {
  Sound_queue_command(kSoundRadialEnd, 0, 0);
  w8(s, 0x00, 0);
  func_80031988(s);
}
PC_R4_FN(Effect_radial_release, PLACEHOLDER)

void Effect_8A_init_rows(Ps1Address s) {
  w8(s, 0x00, r8(s, 0x00) | 0x22);
  w8(s, kFxValue24, 32);
  w8(s, kFxParam, 128);
  ps1_w32(s + kFxSprite, 0x3D48002Cu);
  ps1_w32(s + kFxDescriptor, 0x2EC06060u);
  rows_load(s, 0);
  w8(s, kFxMode, 1);
  w8(s, kFxFrame, 0);
}
PC_R4_FN(Effect_8A_init_rows, PLACEHOLDER)

void Effect_8A_step_rows(Ps1Address s) {
  const i32 left = c_u8(r8(s, kFxRowFrames) - 1);
  w8(s, kFxRowFrames, left);
  if (left == 0) {
    const u32 index = c_u8(r8(s, kFxFrame) + 1);
    w8(s, kFxFrame, static_cast<i32>(index));
    rows_load(s, index);
    if (r8(s, 0x03) != 0) w8(s, kFxValue24, r8(s, kFxValue24) + 8);
  }
  // Read back after the load, so a row of 128 frames ends the effect in the same step. A longer
  // row would end it on its way down through 128.
  if (r8(s, kFxRowFrames) == 128) w8(s, kFxMode, 2);
}
PC_R4_FN(Effect_8A_step_rows, PLACEHOLDER)

void Effect_8A_release(Ps1Address s) { func_80031988(s); }
PC_R4_FN(Effect_8A_release, PLACEHOLDER)

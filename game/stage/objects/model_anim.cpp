/*
 * Holds small per-call routines for stage objects: they switch animation clips on a text or frame
 * cue, pose an actor, build a prop's matrix, fade the fog and run glow pulses. Their progress is
 * kept in the record, mainly in its mode, step and sub_step bytes, so a record carries on where
 * the last call left it. For the glow, the emitter fills free slots through emit_pulse, and the
 * pulse routine then brightens or dims such a slot until its count runs out.
 */
#include "game/stage/objects/model_anim.h"

#include "game/actors/animation.h"
#include "game/actors/motion.h"
#include "game/actors/pools.h"
#include "game/core/game_states.h"
#include "game/core/text_windows.h"
#include "game/render/world_draw.h"

namespace {

u8& step_of(Ps1Address r) { return ps1_rec<ObjectHeader>(r).step; }

void identity(GteMatrix& m) {
  m = GteMatrix{};
  // 4096 is 1.0 in the GTE's fixed point.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
}

// A pulse as the emitter sends it out: its own kind, form and colour step,
// the glow cell of the effect page, dark to start with.
void emit_pulse(Ps1Address emitter, Ps1Address slot) {
  const auto& e = ps1_rec<EffectSlot>(emitter);
  auto& p = ps1_rec<EffectSpriteSlot>(slot);
  p.flags = kGlowPulseFlags;
  // The emitter's spawn[0] holds the kind for its pulses, which decides the handler the new slot
  // will get.
  p.kind = e.spawn[0];
  p.subtype = e.subtype;
  p.sub_step = e.subtype == 0 ? kGlowRiseHoldFall : kGlowLong;
  p.spawn[0] = e.spawn[0];
  p.spawn[1] = 1;
  p.spawn[2] = e.spawn[2];
  p.sprite.tpage = c_s8(e.spawn[2]) == 7 ? kGlowPageIndex7 : kGlowPage;
  p.sprite.clut = kGlowPalette;
  p.sprite.colour = kGlowColourStart;
  for (u32 i = 0; i < 3; ++i) p.sprite.pos[i] = e.pos_a[i];
  p.sprite.cell[0] = kGlowU;
  p.sprite.cell[1] = kGlowV;
  p.sprite.half_size = kGlowSize;
}

}  // namespace

namespace stg {

i32 Stg_anim_8_on_window_flag(Ps1Address record) {
  AnimState& a = anim_state(record);
  u8& step = step_of(record);
  if (step == 0) {
    step = 1;
    a.clip = 0;
  }
  // Step 0 falls through to this test in the same call, so a page flag raised on the first frame
  // is not missed. While the gesture plays the flag is not looked at.
  if (step == 1) {
    // The text engine sets the bit for one frame when a window opens or a page starts.
    if (ps1_r32(kTextStatusWord) & TextStatus::kPageEnded) {
      step = 2;
      a.clip = kGestureClip;
    }
  } else if (step == 2) {
    if (a.control & kClipDone) {
      step = 1;
      a.clip = 0;
    }
  }
  return 0;
}

i32 Stg_animated_actor_frame_update(Ps1Address record, const Table& modes) {
  // The mode routine goes first, so what it changes in the record is there for the animation step
  // and the pose built last.
  call(modes, ps1_r8(record + kRecMode), record, "animated actor mode table");
  func_80030150(record + 0x1C, record + 0x14);
  Actor_anim_step_pose(record);
  Actor_pose_build_yxz(record);
  return 0;
}

i32 Stg_build_object_matrix(Ps1Address record) {
  if (ps1_rec<ObjectHeader>(record).mode == 0) {
    ps1_rec<ObjectHeader>(record).flags |= 4;
    func_8002F9C4(record, 0);
    ps1_rec<ObjectHeader>(record).mode = 1;
    ps1_store<i16>(record + kPropTurnAt, 0);
  }
  auto& m = ps1_rec<GteMatrix>(record + kPropMatrixAt);
  // Starting from identity on each call keeps the turn from adding up over frames; the angle
  // itself is kept in the record.
  identity(m);
  // Copies the grey byte into all three channels: 0x80 becomes 0x808080.
  ps1_w32(record + kPropColourAt, static_cast<u32>(ps1_r8(record + kPropGreyAt)) * 0x10101u);
  GteMatrix turn;
  identity(turn);
  const GteVectorShort angles{0, kPropYaw, ps1_load<i16>(record + kPropTurnAt), 0};
  RotMatrix(&angles, &turn);
  MulMatrix(&m, &turn);
  return 0;
}

i32 Stg_chain_animation_1B_15(Ps1Address record) {
  u8& step = step_of(record);
  if (step == 0) {
    func_800322A8(record, kChainFirstClip, 0);
    step_of(record) = 1;
  } else if (step == 1 && anim_frame_bytes(anim_state(record).frame)[0] == kChainCue) {
    // The second clip waits for the cue byte in the current frame. Since this is the else branch,
    // the cue is tested at the earliest one call after the first clip starts.
    func_800322A8(record, kChainSecondClip, 0);
    step_of(record) = 2;
  }
  return 0;
}

i32 Stg_colour_fade_step(Ps1Address record) {
  const auto& f = ps1_rec<FogFadeRecord>(record);
  const i32 n = f.steps, k = f.step;
  // A fade of no steps ends without touching the fog, which also keeps the division below from
  // dividing by zero.
  if (n == 0) {
    func_800318D8(record);
    return 0;
  }
  i32 v[4];
  // A straight blend: from 100 to 200 in 4 steps, k = 1 gives (300 + 200) / 4 = 125. k runs from 0
  // to n, so the last call sets exactly the target.
  for (u32 i = 0; i < 4; ++i) v[i] = c_div(c_add(c_mul(f.start[i], c_sub(n, k)), c_mul(f.target[i], k)), n);
  Fog_set_far_color_and_near(v[0], v[1], v[2], v[3]);
  auto& g = ps1_rec<FogFadeRecord>(record);
  g.step = c_u8(k + 1);
  if (g.step > n) func_800318D8(record);
  return 0;
}

i32 Stg_colour_pulse_emit_step(Ps1Address record) {
  const u8 counter = ps1_rec<ObjectHeader>(record).sub_step;
  if (counter % kGlowEvery == 0) {
    // No free slot: this pulse is skipped.
    const Ps1Address slot = func_80031618();
    if (slot != 0) emit_pulse(record, slot);
  }
  // Counting from 0, pulses go out at 0 and at kGlowEvery, and the emitter ends on that second
  // one.
  if (counter >= kGlowEvery) func_80031988(record);
  ps1_rec<ObjectHeader>(record).sub_step = c_u8(counter + 1);
  return 0;
}

i32 Stg_colour_pulse_step(Ps1Address record, const GlowPulse& k) {
  auto& p = ps1_rec<EffectSpriteSlot>(record);
  const u32 s = ps1_r32(c_add(static_cast<i32>(k.steps), c_mul(4, c_s8(p.spawn[2]))));
  const u8 b = p.sub_step;
  // The steps add to the whole word: channels that overflow carry into the next.
  if (p.subtype == 0) {
    // The count runs down: above 62 the colour rises, from 62 to 33 it holds, and from 32 it
    // falls. The fall takes 32 calls of 4 steps, 128 in all, which cancels 16 rising calls of 8,
    // as from a count of 78.
    if (b > 62)
      p.sprite.colour += 8 * s;
    else if (b <= 32)
      p.sprite.colour -= 4 * s;
  } else if (p.subtype == 1 && b > 224) {
    // This form brightens while the count is above 224 and then keeps its colour.
    p.sprite.colour += 8 * s;
  }
  p.sub_step = c_u8(b - 1);
  if (p.sub_step == 0) p.mode = c_u8(p.mode + 1);
  return 0;
}

}  // namespace stg

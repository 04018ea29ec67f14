#include "game/stage/enemies/roamer_throws.h"

#include "game/actors/actors.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/enemies/roamer.h"

namespace stg {
using namespace foe;

namespace {

constexpr u32 kSpawnCarry = 0x0C;   // non-zero while a child is carried
constexpr u32 kSpawnMark = 0x0D;    // 1 once a riser is back in hiding
constexpr u32 kSpawnTarget = 0x0E;  // signed index into the target table
constexpr u32 kClip = 0xAC;
constexpr u32 kFlags = 0x348;
constexpr u32 kTimer = 0x34C;
constexpr u32 kContact = 0x350;
constexpr u32 kChild = 0x380;

constexpr u32 kChildHeading = 0x64;
constexpr u32 kChildLaunch = 0x9C;
constexpr u32 kAimPoint = 0xC4;
constexpr u32 kJoint0 = 0x180;

constexpr i32 kClipThrow = 48;   // the wind-up and throw
constexpr i32 kClipGround = 17;  // coming out of the ground or going back in
constexpr i32 kClipStand = 10;
constexpr i32 kStateHidden = 15;
constexpr i32 kCompanionHeld = 5;
constexpr i32 kCompanionThrown = 2;

// The timer one lower; the new value.
i32 count_down(Ps1Address r) {
  const i32 t = h(r, kTimer) - 1;
  set_h(r, kTimer, t);
  return t;
}
void finish(Ps1Address r) { or_uh(r, kFlags, 1); }
void show(Ps1Address r) { or_b(r, 0, 2); }
void hide(Ps1Address r) { clr_b(r, 0, 2); }
// The two leg joints folded away while the roamer comes up out of the ground.
void fold_legs(Ps1Address r) {
  set_b(r, 0x10B, 0xFF);
  set_b(r, 0x10F, 0xFF);
}
void lift(Ps1Address r, i32 by) { set_h(r, 0x16, h(r, 0x16) + by); }
// Both forms of y moved by `by`.
void lift_both(Ps1Address r, i32 by) {
  lift(r, by);
  set_w(r, 0x20, static_cast<u32>(c_add(static_cast<i32>(w(r, 0x20)), c_sll(by, 16))));
}
// `o` put at the roamer's x and z, `above` over its y, in both forms.
void hold_above(Ps1Address r, Ps1Address o, i32 above) {
  const i32 v[3] = {h(r, 0x14), h(r, 0x16) - above, h(r, 0x18)};
  auto& rec = ps1_rec<ObjectRecord>(o);
  for (int a = 0; a < 3; ++a) {
    rec.pos[a] = c_s16(v[a]);
    rec.pos_fx[a] = c_sll(v[a], 16);
  }
}
// Steps 2 and 3 of a riser's throw: a pause, then down 8 a frame and back
// into the hidden wait with the mark the scripts read (the companion throw
// also clears the sub-step).
void sink_after_throw(Ps1Address r, bool clear_sub_step) {
  if (step(r) == 2) {
    if (count_down(r) < 0) {
      set_step(r, 3);
      set_b(r, kClip, kClipGround);
      set_h(r, kTimer, 7);
      lift_both(r, 8);
    }
  } else if (step(r) == 3) {
    if (count_down(r) >= 0) {
      lift_both(r, 8);
      return;
    }
    hide(r);
    enter(r, kStateHidden);
    if (clear_sub_step) set_b(r, kRecSubStep, 0);
    set_b(r, kSpawnMark, 1);
  }
}
void set_motion(Ps1Address o, i32 state) {
  enter(o, state);
  set_b(o, kRecSubStep, 0);
}

}  // namespace

bool roamer_carrying(Ps1Address r) { return b(r, kSpawnCarry) != 0; }

Ps1Address roamer_make_child(Ps1Address r) {
  const Ps1Address c = func_80031518();
  set_w(r, kChild, c);
  if (c == 0) {
    // A full pool leaves the roamer empty-handed.
    set_b(r, kSpawnCarry, 0);
    return 0;
  }
  auto& o = ps1_rec<ObjectRecord>(c);
  o.flags = 1;
  o.kind = kRoamerChildKind;
  o.subtype = kRoamerChildSubtype;
  hold_above(r, c, kRoamerChildLift);
  o.mode = kRoamerChildCarried;
  set_w(c, kChildLaunch, 32);
  set_w(c, kChildLaunch + 4, 16);
  return c;
}

void roamer_carry_child(Ps1Address r) {
  if (roamer_carrying(r)) hold_above(r, w(r, kChild), kRoamerChildLift);
}

void roamer_let_go_child(Ps1Address r, i32 heading, u32 first, u32 second) {
  const Ps1Address c = w(r, kChild);
  set_b(c, kRecMode, 0);
  set_h(c, kChildHeading, heading);
  set_w(c, kChildLaunch, first);
  set_w(c, kChildLaunch + 4, second);
  set_b(r, kSpawnCarry, 0);
}

i32 Stg_roamer_launch_child(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_b(r, kClip, kClipThrow);
      set_h(r, kContact, 0);
      set_h(r, kTimer, 14);
      set_step(r, 1);
      break;
    case 1:
      if (count_down(r) < 0) {
        if (roamer_carrying(r)) roamer_let_go_child(r, yaw(r), 32, 16);
        set_step(r, 2);
        set_h(r, kTimer, 7);
      }
      break;
    case 2:
      if (count_down(r) < 0) finish(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_roamer_clear_flag_02(Ps1Address r) {
  hide(r);
  return 0;
}

// Steps 1 and 4 are written by the stage's scripts; the roamer itself rests
// in steps 0 and 3 and after the sink.
i32 Stg_roamer_rise_and_drop(Ps1Address r) {
  switch (step(r)) {
    case 1:
      show(r);
      set_step(r, 2);
      set_b(r, kClip, kClipGround);
      set_h(r, kContact, 0);
      fold_legs(r);
      set_h(r, kTimer, 7);
      lift(r, -4);
      break;
    case 2:
      if (count_down(r) >= 0) {
        lift(r, -4);
      } else {
        set_step(r, 3);
        set_b(r, kClip, kClipStand);
      }
      break;
    case 4:
      set_step(r, 5);
      set_b(r, kClip, kClipGround);
      set_h(r, kTimer, 7);
      lift(r, 8);
      break;
    case 5:
      if (count_down(r) >= 0) {
        lift(r, 8);
      } else {
        hide(r);
        set_step(r, 6);
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_roamer_throw_child(Ps1Address r) {
  switch (step(r)) {
    case 0: {
      set_b(r, kSpawnMark, 0);
      const Ps1Address c = func_80031518();
      set_w(r, kChild, c);
      if (c == 0) {
        enter(r, kStateHidden);
        set_b(r, kSpawnMark, 1);
        return 0;
      }
      auto& o = ps1_rec<ObjectRecord>(c);
      o.flags = 1;
      o.mode = kRoamerChildCarried;
      o.kind = kRoamerChildKind;
      o.subtype = kRoamerChildSubtype;
      show(r);
      set_b(r, kClip, kClipThrow);
      set_step(r, 1);
      set_h(r, kContact, 0);
      fold_legs(r);
      set_h(r, kTimer, 14);
      [[fallthrough]];
    }
    case 1:
      if (count_down(r) >= 0) {
        set_h(r, 0x56, yaw(r) + func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 64));
        lift_both(r, -4);
        hold_above(r, w(r, kChild), kRoamerChildLift);
      } else {
        roamer_let_go_child(r, yaw(r), 24, 8);
        set_step(r, 2);
        set_h(r, kTimer, 7);
      }
      break;
    default:
      sink_after_throw(r, false);
      break;
  }
  return 0;
}

i32 Stg_roamer_throw_companion(Ps1Address r, const Roamer& m) {
  if (m.companion_word == 0) ps1_fatal("roamer companion throw: this stage keeps no companion record");
  const Ps1Address companion = w(m.companion_word, 0);
  const auto target_at = [&](i32 index) { return w(c_add(m.target_table, c_mul(4, index)), 0); };
  switch (step(r)) {
    case 0:
      show(r);
      set_step(r, 1);
      set_b(r, kClip, kClipThrow);
      fold_legs(r);
      set_h(r, kTimer, 15);
      set_b(r, kSpawnMark, 0);
      set_h(r, kContact, 0);
      set_motion(companion, kCompanionHeld);
      break;
    case 1: {
      const Ps1Address t = target_at(c_s8(b(r, kSpawnTarget)));
      if (count_down(r) >= 0) {
        set_h(r, 0x56, yaw(r) + func_80031BEC(r + 0x14, t + 0x14, yaw(r), 64));
        lift_both(r, -4);
        hold_above(r, companion, 80);
        set_h(companion, 0x56, yaw(r));
        break;
      }
      set_step(r, 2);
      set_b(r, kSpawnCarry, 0);
      set_h(r, kTimer, 8);
      set_motion(companion, kCompanionThrown);
      set_h(t, kAimPoint, h(t, kJoint0));
      set_h(t, kAimPoint + 2, h(t, kJoint0 + 2) - 320);
      set_h(t, kAimPoint + 4, h(t, kJoint0 + 4));
      Math_aim_at_target(companion, t, 24, 0);
      clr_b(target_at(b(t, 0x0D)), 0x0F, 0x40);
      [[fallthrough]];
    }
    default:
      sink_after_throw(r, true);
      break;
  }
  return 0;
}

}  // namespace stg

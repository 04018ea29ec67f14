/*
 * Runs one limb of the arena foe through two tables, the first picked by the record's mode and the
 * second by its state. While attached, the limb takes its position and matrix from the owner's
 * joint each frame it is drawn; once a handler detaches it, it moves on its own and builds its own
 * matrix. The owner and the limb talk through the status byte: come-back and flash requests are
 * read here, while gone, struck, out and back are reported. A handler ends by raising
 * kChildFinished, which the frame step consumes by returning to state 0. Saved positions share one
 * scratch area in the data block.
 */
#include "game/stage/enemies/child_parts.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/arena_foe.h"
#include "game/stage/enemies/foe_fields.h"

namespace stg {
using namespace foe;

namespace {

constexpr u32 kOwner = 0xF0;
constexpr u32 kJoint = 0x0D;
constexpr u32 kStatus = 0x0E;
constexpr u32 kFlags = 0xBC;
constexpr u32 kTimer = 0xC0;
constexpr u32 kTrail = 0xC2;
constexpr u32 kDamage = 0xC4;
constexpr u32 kFarEnd = 0xC8;
constexpr u32 kHit = 0xD0;
// This is the same halfword as the X step used by move_by_steps. The lunge keeps its speed here up
// to step 4 and a per-frame X step from step 6, so the two uses must not overlap.
constexpr u32 kSpeed = 0x44;
constexpr u32 kColourNormal = 0x808080, kColourFlash = 0xFFFFFF;
constexpr u32 kMapHit = 0x3F00;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
void set_flags(Ps1Address r, u32 v) { ps1_w16(r + kFlags, c_u16(v)); }
u8 status(Ps1Address r) { return b(r, kStatus); }
Ps1Address owner(Ps1Address r) { return w(r, kOwner); }
Ps1Address joint_pos(Ps1Address r) { return owner(r) + 0x180 + 8 * b(r, kJoint); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// Returns the value after the decrement, so a timer set to 9 gives nine calls with 8 down to 0 and
// then -1. Handlers test for >= 0 to stay in a step.
i16 tick(Ps1Address r) {
  set_h(r, kTimer, h(r, kTimer) - 1);
  return h(r, kTimer);
}
bool struck_by_hit(Ps1Address r) { return b(r, kHit + 3) & 2; }

// There is a single save slot per data block, so a save must be restored before the next one;
// nested saves would lose the outer position.
void save_pos(Ps1Address r, const ChildPartDataBlock& d) {
  std::memcpy(ps1_to_host(d.pos_save), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(d.fx_save), ps1_to_host(r + 0x1C), 16);
}
void restore_pos(Ps1Address r, const ChildPartDataBlock& d) {
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(d.pos_save), 8);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(d.fx_save), 16);
}
// The i16 position set; the 16.16 copies follow.
void place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 i = 0; i < 3; ++i) {
    set_h(r, 0x14 + 2 * i, v[i]);
    // The fixed-point copy is made from the stored i16, so both forms agree and any fraction is
    // dropped.
    set_w(r, 0x1C + 4 * i, static_cast<u32>(c_sll(h(r, 0x14 + 2 * i), 16)));
  }
}
void move_by_steps(Ps1Address r) {
  place(r, c_add(h(r, 0x14), h(r, 0x44)), c_add(h(r, 0x16), h(r, 0x46)), c_add(h(r, 0x18), h(r, 0x48)));
}
// Steps toward an i16 point over `frames` frames (rounded toward zero).
void steps_toward(Ps1Address r, Ps1Address point, i32 frames) {
  // The remainder is lost: 100 units over 32 frames gives steps of 3, which cover 96 and stop 4
  // short.
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x44 + 2 * i, c_div(c_sub(h(point, 2 * i), h(r, 0x14 + 2 * i)), frames));
}
// Distances are in sixteenths of a position unit, so 4096 moves the limb 256.
void forward(Ps1Address r, i32 by, i32 down = 0) { func_8002FEA4(r, by, down, 0); }
// Odd and even timer values cancel out: ten frames with the timer at 9 down to 0 leave the limb
// where it began.
void shake(Ps1Address r) { forward(r, (h(r, kTimer) & 1) ? 64 : -64); }

// The puff, the limb hidden and gone; `ahead` puts the puff 256 in front.
void vanish(Ps1Address r, bool ahead) {
  // If no effect slot is free the puff is skipped, but the limb is still hidden and marked gone
  // below.
  const Ps1Address fx = func_80031618();
  if (fx != 0) {
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = 7;
    e.kind = 0x80;
    e.subtype = 0;
    if (ahead) forward(r, 4096);
    std::memcpy(ps1_to_host(fx + 0x38), ps1_to_host(r + 0x14), 8);
  }
  clr_b(r, 0, 2);
  or_b(r, kStatus, kChildGone);
  set_flags(r, (flags(r) & ~0x5Eu) | kChildFinished);
}

void strike(Ps1Address r) {
  or_b(r, kStatus, kChildStruck);
  set_step(r, 5);
  Camera_set_shake_offset(10);
  sound(r, kSoundChildStrike);
}
bool passed_player(Ps1Address r) {
  return Bearing_in_windows_vec(kPlayerPosFx, h(kPlayerYaw, 0), 2048, r + 0x1C, yaw(r), 1024) != 0;
}

// Steps 3 to 8 of the lunge (steps 0 to 2 fall into 3).
void lunge_accelerate(Ps1Address r) {
  // Speed starts at 64 and gains 16 a frame while the timer runs, so seven frames bring it to 176,
  // where it stays.
  if (h(r, kTimer) != 0) {
    set_h(r, kSpeed, h(r, kSpeed) + 16);
    tick(r);
  }
  forward(r, c_mul(h(r, kSpeed), 16));
  const u32 res = func_8004B414(r);
  // Contacts count from the frame the timer reaches 0; earlier ones are ignored while the limb
  // gathers speed.
  if (h(r, kTimer) == 0 && ((res & kMapHit) || struck_by_hit(r))) strike(r);
  // This comes after the strike test, so if both hold in one frame step 4 replaces step 5.
  if (passed_player(r)) set_step(r, 4);
}

// Uses the limb itself as a probe: it borrows the owner's angles, is put on the joint and moved
// forward, and the result is read before its own position and angles are put back.
void lunge_return_start(Ps1Address r, const ChildPartDataBlock& d) {
  // The return point: 64 in front of the joint along the owner's heading.
  save_pos(r, d);
  std::memcpy(ps1_to_host(d.angles), ps1_to_host(r + 0x54), 8);
  std::memcpy(ps1_to_host(r + 0x54), ps1_to_host(owner(r) + 0x54), 8);
  const Ps1Address j = joint_pos(r);
  place(r, h(j, 0), h(j, 2), h(j, 4));
  forward(r, 1024);
  i16 ret[3];
  std::memcpy(ret, ps1_to_host(r + 0x14), 6);
  restore_pos(r, d);
  std::memcpy(ps1_to_host(r + 0x54), ps1_to_host(d.angles), 8);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x44 + 2 * i, c_div(c_sub(ret[i], h(r, 0x14 + 2 * i)), 32));
  set_step(r, 6);
  // One move is made at once and 31 more follow in step 6, which matches the division by 32.
  set_h(r, kTimer, 31);
  move_by_steps(r);
}

void trail(Ps1Address r) {
  const i16 n = h(r, kTrail);
  set_h(r, kTrail, n + 1);
  // Even counts spawn an effect, so one appears every second frame, 48 units behind the limb.
  if (n & 1) return;
  const Ps1Address fx = func_80031618();
  if (fx == 0) return;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 9;
  e.kind = 15;
  e.subtype = 0;
  const i16 pos[3] = {h(r, 0x14), h(r, 0x16), h(r, 0x18)};
  i32 fxp[3];
  std::memcpy(fxp, ps1_to_host(r + 0x1C), 12);
  forward(r, -768);
  std::memcpy(e.pos_a, ps1_to_host(r + 0x14), 6);
  std::memcpy(ps1_to_host(r + 0x14), pos, 6);
  std::memcpy(ps1_to_host(r + 0x1C), fxp, 12);
}

void rebuild_matrix(Ps1Address r, const ChildPartDataBlock& d) {
  set_h(d.angles, 0, h(r, 0x58));
  set_h(d.angles, 2, h(r, 0x54));
  set_h(d.angles, 4, h(r, 0x56));
  // With 4096 as 1.0 in the GTE's fixed point, 512 draws a detached limb at one eighth of the
  // model's size.
  for (u32 i = 0; i < 3; ++i) set_w(d.scale, 4 * i, 512);
  auto* m = &ps1_rec<GteMatrix>(r + 0x8C);
  RotMatrix(&ps1_rec<GteVectorShort>(d.angles), m);
  ScaleMatrix(m, &ps1_rec<GteVectorLong>(d.scale));
}

}  // namespace

i32 Stg_child_actor_run(Ps1Address r, const ChildPartDataBlock& d) {
  call({d.block, 1}, b(r, kRecMode), r, "limb mode table");
  // The hit word lasts for one run. Clearing it after the handlers have read it keeps the same hit
  // from being counted again next frame.
  set_w(r, kHit, 0);
  return 0;
}

i32 Stg_child_actor_init(Ps1Address r, const ChildPartDataBlock& d) {
  set_w(r, kOwner, func_80036294(b(r, 0x0C)));
  if (!(status(r) & kChildGone)) or_b(r, 0, 2);
  std::memset(ps1_to_host(r + 0x54), 0, 8);
  set_h(r, 0x64, 0);
  std::memset(ps1_to_host(r + 0x70), 0, 8);
  // Clears the timer, trail count, damage byte and the countdown at 0xC6 together.
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  set_w(r, kHit, 0);
  set_w(r, 0x88, w(owner(r), 0x88));
  set_h(r, 0xB2, b(r, kJoint));
  set_flags(r, kChildAttached);
  Chase_reset(r + 0xE0);
  for (u32 i = 0; i < 3; ++i) set_w(r, 0xF4 + 4 * i, 4096);
  // This is the limb's endurance, which Stg_child_take_hit lowers by the damage of each hit that
  // counts.
  set_h(r, 0x6E, 1024);
  set_w(r, 0x78, d.block + 0x20);
  set_b(r, kRecMode, 1);
  set_b(r, kRecState, 0);
  set_b(r, kRecStep, 0);
  set_b(r, kRecSubStep, 0);
  set_w(r, 0xB4, kColourNormal);
  return Stg_child_actor_step(r, d);
}

i32 Stg_child_actor_step(Ps1Address r, const ChildPartDataBlock& d) {
  // Last frame's position and angles are kept before anything below can move the limb.
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8);
  // A flash request is used up here and lasts one frame. A hit taken further down sets the flash
  // colour after this reset, so it is not overwritten.
  if (status(r) & kChildFlash) {
    clr_b(r, kStatus, kChildFlash);
    set_w(r, 0xB4, kColourFlash);
  } else {
    set_w(r, 0xB4, kColourNormal);
  }
  set_h(r, 0xBE, psyq_rand());
  const u8 joint = b(r, kJoint);
  // This has to run before the state handler: Stg_child_stretch_y scales the matrix in place, and
  // without a fresh copy the scale would build up frame after frame.
  if (drawn(r) && (flags(r) & kChildAttached)) {
    const Ps1Address j = joint_pos(r);
    place(r, h(j, 0), h(j, 2), h(j, 4));
    std::memcpy(ps1_to_host(r + 0xAC), ps1_to_host(j), 8);
    std::memcpy(ps1_to_host(r + 0x8C), ps1_to_host(owner(r) + 0x240 + 32 * joint), 32);
    set_h(r, 0xB2, joint);
  }
  // Hits come before the dispatch, so a limb whose endurance runs out starts state 1 in this same
  // frame.
  if (flags(r) & kChildTakesHits) Stg_child_take_hit(r);
  call({d.block + 0x0C, 1}, state(r), r, "limb state table");
  if (flags(r) & kChildFinished) {
    set_b(r, kRecState, 0);
    set_b(r, kRecStep, 0);
    set_b(r, kRecSubStep, 0);
    set_flags(r, flags(r) & ~kChildFinished);
  }
  if (h(r, 0xC6) != 0) set_h(r, 0xC6, h(r, 0xC6) - 1);
  // Tested after the handler, so a limb that has just detached already gets its own matrix this
  // frame.
  if (!(flags(r) & kChildAttached)) {
    std::memcpy(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 8);
    set_h(r, 0xB2, joint);
    rebuild_matrix(r, d);
  }
  if (flags(r) & kChildDetached) {
    save_pos(r, d);
    forward(r, 6144);
    func_8002C8CC(r, 48, 512, 0);
    restore_pos(r, d);
  }
  // The volume runs from the limb to a point 384 units ahead, kept in the record because it is
  // passed by address. The damage byte goes into the low bits of the attack word, and hits are
  // reported through the kHit word.
  if ((b(r, 0) & 1) && (flags(r) & kChildVolume)) {
    save_pos(r, d);
    forward(r, 6144);
    std::memcpy(ps1_to_host(r + kFarEnd), ps1_to_host(r + 0x14), 8);
    restore_pos(r, d);
    Nearobj_append_pair(r + kFarEnd, 80, r + 0x14, 64, 0x200, 0xA000, b(r, 1), r + kHit, 0x9880000u | b(r, kDamage),
                        0x800000, 0);
  }
  return 0;
}

i32 Stg_child_take_hit(Ps1Address r) {
  const u32 hit = w(r, kHit);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  // The low 24 bits are damage, and at least one of bits 27 to 29 must be set for it to count. For
  // example 0x08000040 takes 64 from 1024 and leaves 960, while 0x00000040 only plays the guard
  // sound.
  if (!(hit & 0x38000000)) {
    sound(r, kSoundChildGuard);
    return 0;
  }
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  if (h(r, 0x6E) <= 0) {
    set_b(r, kRecState, 1);
    set_b(r, kRecStep, 0);
    set_b(r, kRecSubStep, 0);
    sound(r, kSoundChildDown);
  } else {
    sound(r, kSoundChildHit);
  }
  set_w(r, 0xB4, kColourFlash);
  return 0;
}

i32 Stg_jump_toward_player_step(Ps1Address r, const ChildPartDataBlock& d) {
  if (step(r) == 2) {
    vanish(r, true);
    return 0;
  }
  if (step(r) == 0) {
    // The landing point: 128 to one side of the player, across the line from
    // the player to the limb.
    const Ps1Address p = kPlayerRecordAddr;
    // The player's record serves as the probe: it is turned toward the limb and moved sideways,
    // then its position and yaw are both put back before the handler goes on.
    save_pos(p, d);
    const i16 player_yaw = yaw(p);
    set_h(r, 0x54, 0);
    set_h(r, 0x58, 3072);
    set_h(p, 0x56, Bearing_between_svec(p + 0x14, r + 0x14));
    func_8002FEA4(p, 0, 0, (status(r) & kChildLeapSide) ? 2048 : -2048);
    set_h(r, 0x56, Bearing_between_svec(r + 0x14, p + 0x14));
    set_h(r, 0x44, c_div(c_sub(h(p, 0x14), h(r, 0x14)), 32));
    set_h(r, 0x48, c_div(c_sub(h(p, 0x18), h(r, 0x18)), 32));
    set_h(p, 0x56, player_yaw);
    restore_pos(p, d);
    set_b(r, kDamage, 0);
    set_flags(r, (flags(r) & ~kChildAttached) | kChildDetached);
    set_h(r, kTimer, 20);
    set_h(r, 0x46, -8);
    set_step(r, 1);
  } else {
    // The Y step begins at -8 and then runs -6, -4, -2, 0, 2 and so on. The timer is never tested,
    // so the leap goes on until a map contact or a hit ends it.
    set_h(r, 0x46, c_mul(c_sub(17, h(r, kTimer)), 2));
    tick(r);
  }
  move_by_steps(r);
  if ((func_8004B414(r) & kMapHit) || struck_by_hit(r)) set_step(r, 2);
  return 0;
}

i32 Stg_child_rise_and_detach(Ps1Address r) {
  if (step(r) == 2) {
    vanish(r, false);
    return 0;
  }
  bool end = false;
  if (step(r) == 0) {
    set_h(r, 0x48, 0);
    set_h(r, 0x54, 0);
    set_h(r, 0x56, yaw(owner(r)));
    set_h(r, 0x58, 3072);
    set_b(r, kDamage, 0);
    set_h(r, kTimer, 31);
    set_flags(r, (flags(r) & ~kChildAttached) | kChildDetached);
    set_h(r, 0x46, 2);
    set_step(r, 1);
  } else if (tick(r) >= 0) {
    // The Y step grows from 2 to 64 by 2 a frame; the next tick goes below 0 and ends the move, if
    // no contact has done so first.
    set_h(r, 0x46, c_mul(c_sub(32, h(r, kTimer)), 2));
  } else {
    end = true;
  }
  place(r, h(r, 0x14), c_add(h(r, 0x16), h(r, 0x46)), h(r, 0x18));
  if ((func_8004B414(r) & kMapHit) || struck_by_hit(r)) end = true;
  if (end) set_step(r, 2);
  return 0;
}

i32 Stg_child_stretch_y(Ps1Address r) {
  constexpr u32 kScaleY = 0xF8;
  const auto y = [&] { return static_cast<i32>(w(r, kScaleY)); };
  const auto set_y = [&](i32 v) { set_w(r, kScaleY, static_cast<u32>(v)); };
  switch (step(r)) {
    case 0:
      set_b(r, kDamage, 0);
      set_w(r, 0xF4, 4096);
      set_w(r, 0xFC, 4096);
      // Scales are 4096 for 1.0. From 4505, nine additions of 409 reach 8186, and the next frame
      // sets exactly 8192, twice the height.
      set_y(4505);
      set_h(r, kTimer, 9);
      set_step(r, 1);
      break;
    case 1:
      if (tick(r) >= 0) {
        set_y(c_add(y(), 409));
      } else {
        set_y(8192);
        set_h(r, kTimer, 29);
        set_step(r, 2);
      }
      break;
    case 2:
      if (tick(r) < 0) {
        set_h(r, kTimer, 14);
        set_step(r, 3);
        // This is the first of fifteen subtractions of 273, which take 8192 down to 4097; the last
        // frame then sets exactly 4096.
        set_y(c_sub(y(), 273));
      }
      break;
    default:
      if (tick(r) >= 0) {
        set_y(c_sub(y(), 273));
      } else {
        set_y(4096);
        set_flags(r, flags(r) | kChildFinished);
      }
      break;
  }
  ScaleMatrix(&ps1_rec<GteMatrix>(r + 0x8C), &ps1_rec<GteVectorLong>(r + 0xF4));
  return 0;
}

i32 Stg_child_dash_and_return(Ps1Address r, const ChildPartDataBlock& d) {
  // Once the lunge has struck, its volume carries no more damage, so one lunge does not hurt on
  // every frame of contact.
  if (struck_by_hit(r)) set_b(r, kDamage, 0);
  // The step is noted before the switch changes it, so the trail still covers the frame in which
  // the lunge ends.
  const u8 ran = step(r);
  switch (ran) {
    case 0:
      set_h(r, 0x54, 0);
      set_h(r, 0x56, yaw(owner(r)));
      set_h(r, 0x58, 3072);
      or_b(r, kStatus, kChildOut);
      set_h(r, kTimer, 10);
      set_h(r, kTrail, 0);
      set_flags(r, (flags(r) & ~0x58u) | kChildVolume | kChildDetached);
      sound(r, kSoundChildLunge);
      set_step(r, 1);
      [[fallthrough]];
    case 1:
      if (tick(r) >= 0) {
        shake(r);
      } else {
        set_step(r, 2);
        set_b(r, kDamage, 32);
        set_h(r, kTimer, 19);
        set_h(r, kSpeed, 128);
        forward(r, 2176, 160);
      }
      break;
    case 2:
      if (tick(r) >= 0) {
        // The speed halves toward 0 but 8 is added to each move, so the limb goes 72, 40, 24, 16
        // units and settles at 8 a frame.
        set_h(r, kSpeed, c_sra(h(r, kSpeed), 1));
        forward(r, c_mul(c_add(h(r, kSpeed), 8), 16), 160);
      } else {
        set_step(r, 3);
        set_h(r, kSpeed, 64);
        set_h(r, 0x4C, 16);
        set_h(r, kTimer, 7);
        forward(r, 1024);
        const u32 res = func_8004B414(r);
        if (h(r, kTimer) == 0 && ((res & kMapHit) || struck_by_hit(r))) strike(r);
        if (passed_player(r)) set_step(r, 4);
      }
      break;
    case 3: lunge_accelerate(r); break;
    case 4: {
      forward(r, c_mul(c_add(h(r, kSpeed), 8), 16));
      const u32 res = func_8004B414(r);
      // Slows to a stop by halving: from 176 it takes eight frames to reach 0. Stopping this way
      // reports the strike to the owner without the shake and sound.
      set_h(r, kSpeed, c_sra(h(r, kSpeed), 1));
      if (res & kMapHit) strike(r);
      if (h(r, kSpeed) == 0) {
        or_b(r, kStatus, kChildStruck);
        set_step(r, 5);
      }
      break;
    }
    case 5:
      // The limb waits here with no time limit until come-back is set, then turns toward its joint
      // until no turn is left.
      if (status(r) & kChildComeBack) {
        const i32 turn = func_80031BEC(joint_pos(r), r + 0x14, yaw(r), 32);
        set_yaw(r, c_add(yaw(r), turn));
        if (turn == 0) lunge_return_start(r, d);
      }
      break;
    case 6:
      if (tick(r) >= 0) {
        move_by_steps(r);
      } else {
        set_step(r, 7);
        // The steps are worked out again from the joint's present position, which corrects for any
        // movement of the owner during the first 32 frames.
        steps_toward(r, joint_pos(r), 16);
        set_h(r, kTimer, 15);
        move_by_steps(r);
      }
      break;
    case 7:
      if (tick(r) >= 0) {
        move_by_steps(r);
        break;
      }
      set_step(r, 8);
      set_h(r, kTimer, 4);
      sound(r, kSoundChildReturn);
      [[fallthrough]];
    default:
      if (tick(r) >= 0) {
        shake(r);
      } else {
        // Once attached again, the limb is placed on the joint by the next frame step, which
        // removes the distance lost to rounding.
        set_flags(r, (flags(r) & ~0x48u) | kChildAttached | kChildFinished);
        set_b(r, kStatus, (status(r) & ~(kChildComeBack | kChildOut)) | kChildBack);
        set_b(r, 0, (b(r, 0) & 0xE5) | 2);
      }
      break;
  }
  if (ran <= 4) trail(r);
  return 0;
}

}  // namespace stg

/*
 * Runs a pair of bound foes: an owner with two lamps, and a walking foe it spawns that carries two
 * more. The owner's set-up takes four lamp slots and the walker's record, and leaves ids by which
 * the walker later finds its owner and lamps. Each frame the owner runs its mode routine, builds
 * its pose, then calls the walker's update through a callback. A mode routine handles hits and
 * calls a state routine, which raises kDone when a follow-up state is due. The two records talk
 * through byte 0x0F of the owner, where the walker reports its end and asks for a lamp flash.
 */
#include "game/stage/enemies/linked_foes.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {
using namespace foe;

namespace {

// Shared by both records.
constexpr u32 kFlags = 0x328;
constexpr u32 kRand = 0x32A;
constexpr u32 kTimer = 0x32C;
// Goes into the low 16 bits of the word given to the hit volume. Most states zero it on entry; the
// charge loads it from the kind parameters.
constexpr u32 kValue = 0x330;
constexpr u32 kCentre = 0x334;
// The low 24 bits are damage and the high bits tell the type of hit. The frame update zeroes the
// word at its end, after the states have read it, so one hit is not counted twice.
constexpr u32 kHitWordOff = 0x33C;

// The walker's.
constexpr u32 kAccum = 0x332;
constexpr u32 kProbe = 0x34C;
// Two uses: for a walker with byte 3 equal to 1 it spaces the shots, 60 frames apart, and for the
// others it limits the chase to 300 frames.
constexpr u32 kChaseTimer = 0x35C;
// Holds back the slide attack while the head tracks the player. In the spinning mode it is the
// count that ends in defeat instead.
constexpr u32 kDelay = 0x35E;
constexpr u32 kCountdown = 0x360;
// Yaw of the head relative to the body; the two are added wherever the head's heading is needed.
constexpr u32 kHead = 0x364;
constexpr u32 kOwner = 0x368;
constexpr u32 kLampA = 0x36C;
constexpr u32 kLampB = 0x370;
// Scratch as well as damage: the lamp loop stores its index here and the weighted pick its result,
// so the value does not last beyond the routine that wrote it.
constexpr u32 kDamage = 0x374;
constexpr u32 kBurst = 0x378;
constexpr u32 kLastShot = 0x37C;
constexpr u32 kPlayerLink = 0x380;
constexpr u32 kMapResult = 0x384;

// kDone asks the mode routine for the next state. kHits lets hits be taken and kVolume puts out
// the hit volume. kAccumOn lets hits add up to a knock-back. kLeft carries the side of a slide,
// kHoldTurn adds a pause and a quarter turn at its end, and kShotOnLanding a shot when it touches
// down.
constexpr u16 kDone = 0x001, kHits = 0x002, kVolume = 0x004, kLeft = 0x008, kAccumOn = 0x020, kHoldTurn = 0x040,
              kSeen = 0x100, kShotOnLanding = 0x200, kCountdownOn = 0x800;

// The owner's.
constexpr u32 kOwnerCountdown = 0x332;
constexpr u32 kPose = 0x35C;
// Lies inside the pose block that starts at 0x35C, at +0x12, so clearing or copying that block
// touches it too.
constexpr u32 kPartYaw = 0x36E;
constexpr u32 kLinked = 0x374;
constexpr u32 kLamps = 0x378;  // four words: lamps 1-4
// Same bit as the walker's kLeft; the meaning depends on which of the two records is at hand.
constexpr u16 kStandOff = 0x008;
constexpr Ps1Address kScratchPose = 0x1F800120;
constexpr Ps1Address kScratchHeadYaw = 0x1F80013A;
constexpr u8 kLampKind = 15;

const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, b(r, 2), 0));
}
u16 flags(Ps1Address r) { return uh(r, kFlags); }
bool has(Ps1Address r, u16 bits) { return flags(r) & bits; }
void set_flags(Ps1Address r, u32 bits) { or_uh(r, kFlags, bits); }
void clear_flags(Ps1Address r, u32 bits) { clr_uh(r, kFlags, bits); }
void finish(Ps1Address r) { set_flags(r, kDone); }
void clip_to(Ps1Address r, i32 clip) { set_b(r, 0xAC, clip); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void set_timer(Ps1Address r, i32 t) { set_h(r, kTimer, t); }
// Lowers the state timer; true once it is below 0.
bool timer_out(Ps1Address r) {
  set_h(r, kTimer, h(r, kTimer) - 1);
  return h(r, kTimer) < 0;
}
void enter_sub(Ps1Address r, i32 state) {
  enter(r, state);
  set_b(r, kRecSubStep, 0);
}
// Both forms of the position, the shorts at 0x14 and the 16.16 words at 0x1C, go back together, or
// they would disagree on the next move.
void restore_position(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}
i32 head_heading(Ps1Address r) { return c_add(yaw(r), h(r, kHead)); }

// MENDED: the walker finds its owner and its two lamps by id once, at its
// set-up, and then writes into them every frame; a part that has gone (its
// slot freed, or taken again by another record) is left alone.
bool lamp_here(Ps1Address lamp) { return lamp != 0 && (b(lamp, 0) & 1) && b(lamp, 2) == kLampKind; }
bool owner_here(Ps1Address r) {
  const Ps1Address o = w(r, kOwner);
  // The link back to this record proves the slot still holds this walker's owner and not a record
  // that took its place.
  return o != 0 && (b(o, 0) & 1) && w(o, kLinked) == r;
}
void free_lamp(Ps1Address lamp) {
  if (lamp_here(lamp)) func_80031988(lamp);
}

// Walk n: the move, the map move, the ground height; a step of more than 32
// keeps x and z, puts y back and falls. The map's result, or -1 after a fall.
i64 walk(Ps1Address r, i32 n) {
  func_8002FEA4(r, n, 0, 0);
  const u32 res = func_8004B414(r);
  set_w(r, kMapResult, res);
  put_on_ground(r, func_80048E6C(r));
  const i32 dy = h(r, 0x16) - h(r, 0x2E);
  if (dy > 32 || dy < -32) {
    set_h(r, 0x16, h(r, 0x2E));
    // The fixed-point y has to follow the short y, as x and z keep their moved values in both
    // forms.
    set_w(r, 0x20, w(r, 0x38));
    enter_sub(r, 10);
    return -1;
  }
  // The wide return type keeps a map result with its top bit set positive, so it can't be mistaken
  // for the -1 of a fall.
  return res;
}
// The test for a positive value matters: -1 has the 0xF00 bits set too, and a fall would otherwise
// count as a wall.
bool blocked(i64 res) { return res > 0 && (res & 0xF00); }
void take_player(Ps1Address r) { set_w(r, kPlayerLink, kPlayerRecordAddr); }
// The step at 0x66 carries the sign of the turn it was divided from, so its size alone is passed
// as the limit; the direction is worked out afresh on each call.
void turn_by_66(Ps1Address r) {
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, kPlayerPos, yaw(r), std::abs(h(r, 0x66)))));
}
// A limit of 2048 is half of the 4096-unit circle, so the whole turn to the player comes back
// uncut.
i32 full_turn(Ps1Address r) { return func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048); }

// The walker restarts its own two lamps directly but asks the owner to restart the other pair,
// through a bit the owner reads after the walker's update in the same frame.
void lamp_flash(Ps1Address r) {
  if (owner_here(r)) or_b(w(r, kOwner), 0x0F, kOwnerFlashLamps);
  for (u32 off : {kLampA, kLampB})
    if (lamp_here(w(r, off))) set_b(w(r, off), kRecState, 0);
}
bool head_on_player(Ps1Address r) {
  return Bearing_in_opposed_windows_vec(r + 0x1C, head_heading(r), 24, kPlayerPosFx, h(kPlayerYaw, 0), 768) != 0;
}
void fire_shot(Ps1Address r) {
  const Ps1Address s = func_80031518();
  set_w(r, kLastShot, s);
  // With no free slot the shot is dropped, and kLastShot stays 0.
  if (s == 0) return;
  auto& o = ps1_rec<ObjectRecord>(s);
  o.flags = 1;
  o.kind = 9;
  o.subtype = 0;
  std::memcpy(ps1_to_host(s + 0x14), ps1_to_host(r + 0x14), 6);
  std::memcpy(ps1_to_host(s + 0x1C), ps1_to_host(r + 0x1C), 12);
  // The offset is added to the position just copied, in both its forms, so the copies must come
  // first. It follows the head and not the body.
  Position_add_rotated_offset(s + 0x14, s + 0x1C, head_heading(r), 1760, -3328, 0);
  set_h(s, 0x64, yaw(r));
}
void slide(Ps1Address r, bool near_end) {
  // Bit 3 picks the side by the keyframe of the running clip.
  if (near_end)
    clear_flags(r, kLeft);
  else
    set_flags(r, kLeft);
  enter(r, 12);
}

void linked_defeat(Ps1Address r, i32 row) {
  set_w(r, kBurst, burst_at(r + 0x14, 0x41));
  func_80031824(r);
  free_lamp(w(r, kLampA));
  free_lamp(w(r, kLampB));
  // This bit stops the owner from updating a released walker, and lets a defeated owner that waits
  // for it go as well.
  if (owner_here(r)) or_b(w(r, kOwner), 0x0F, kOwnerLinkedGone);
  Stage_pickup_drop_row(r, r + 0x180, row);
  func_8001A050(kSoundEnemyDefeat, r + 0x180);
}

// Places an effect slot at the record moved by (x, y, z) in sixteenths along
// `heading`, then puts the record back.
void place_lamp(Ps1Address r, Ps1Address lamp, Ps1Address save_pos, Ps1Address save_fx, i32 heading, i32 x, i32 y,
                i32 z) {
  std::memcpy(ps1_to_host(save_pos), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(save_fx), ps1_to_host(r + 0x1C), 16);
  const i16 body_yaw = yaw(r);
  // The move runs along the record's own yaw, so the wanted heading is lent to it here and the
  // body yaw is put back at the end. The save buffers hold only the position.
  set_h(r, 0x56, heading);
  func_8002FEA4(r, x, y, z);
  if (lamp_here(lamp)) std::memcpy(ps1_to_host(lamp + 0x1C), ps1_to_host(r + 0x14), 6);
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(save_pos), 8);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(save_fx), 16);
  set_h(r, 0x56, body_yaw);
}

// The caller must fill the centre first. The address of the hit word is passed along with the
// volume.
void hit_volume(Ps1Address r) {
  func_800341BC(r + kCentre, 80, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4880000u | uh(r, kValue), 0x800000, 0);
}

}  // namespace

// The linked walker.

i32 Stg_obj_init_links(Ps1Address r, const LinkedFoe& d) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 8);
  func_8002F9C4(r, 0);
  // Eight bytes from 0x32C cover the timer, the hit volume value and the knock-back sum.
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  ps1_w16(r + kFlags, kHits | kVolume | kAccumOn);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  Chase_init(r + kProbe, params(r).sight_row, -96);
  set_h(r, kChaseTimer, 0);
  set_h(r, kHead, 0);
  set_h(r, kCountdown, 4);
  // Depends on the owner's set-up having written its own id into this record and the ids of lamps
  // 3 and 4 into its bytes 0x0D and 0x0E.
  const Ps1Address owner = func_80036294(b(r, 0x0D));
  set_w(r, kOwner, owner);
  set_w(r, kLampA, func_80036294(b(owner, 0x0D)));
  set_w(r, kLampB, func_80036294(b(owner, 0x0E)));
  set_w(r, 0x78, d.block + 0x4C);
  set_w(r, 0x10, 0);
  set_b(r, kRecMode, 1);
  enter_sub(r, 0);
  // Life is kept in sixteenths of a hit point: 10 points give 160. 0x6E is the running value and
  // 0xB2 the value before the last hit.
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  clip_to(r, 0);
  Actor_anim_select_no_yaw_pose(r, 0, 0);
  a.colour = 0x4210;
  return 0;
}

i32 Stg_obj_links_update(Ps1Address r, const LinkedFoe& d) {
  // The clip is noted before the states run, so that a change they make is seen below and starts
  // the new clip; otherwise the running one advances.
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  // One roll serves the whole frame, so the states that read it in the same frame see the same
  // number.
  set_h(r, kRand, psyq_rand());
  call({d.block, 1}, b(r, kRecMode), r, "linked foe mode table");
  if (b(r, 0xAC) == b(r, 0xAD))
    Actor_anim_step_pose(r);
  else
    Actor_anim_select_no_yaw_pose(r, b(r, 0xAC), 0);
  ps1_store<i16>(kScratchHeadYaw, h(r, kHead));
  Actor_pose_build_yaw(r);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  for (u32 i = 0; i < 2; ++i) {
    set_h(r, kDamage, i);
    set_h(r, 0x64, yaw(r));
    // Saved and put back in each pass, so the second lamp starts from the walker's true position
    // and not from where the first was placed.
    std::memcpy(ps1_to_host(d.save_pos), ps1_to_host(r + 0x14), 8);
    std::memcpy(ps1_to_host(d.save_fx), ps1_to_host(r + 0x1C), 16);
    // Stand at joint 2, the head.
    for (u32 a = 0; a < 3; ++a) {
      set_h(r, 0x14 + 2 * a, h(r, 0x190 + 2 * a));
      // The joint position has no fraction, so the 16.16 form is the value shifted up: 100 becomes
      // 6553600.
      set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x190 + 2 * a), 16)));
    }
    const Ps1Address lamp = w(r, i == 0 ? kLampA : kLampB);
    set_h(r, 0x56, c_add(yaw(r), h(r, kHead)));
    func_8002FEA4(r, 0, -512, h(d.block, 0x58 + 2 * i));
    if (lamp_here(lamp)) std::memcpy(ps1_to_host(lamp + 0x1C), ps1_to_host(r + 0x14), 6);
    std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(d.save_pos), 8);
    std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(d.save_fx), 16);
    set_h(r, 0x56, h(r, 0x64));
  }
  if (drawn(r) && has(r, kVolume)) {
    std::memcpy(ps1_to_host(r + kCentre), ps1_to_host(r + 0x180), 8);
    set_h(r, kCentre + 2, h(r, 0x182) + 30);
    hit_volume(r);
  }
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_obj_links_step_head_track(Ps1Address r, const LinkedFoe& d) {
  if (Chase_step_toward_player_with_yaw(r + kProbe, r, head_heading(r)))
    set_flags(r, kSeen);
  else
    clear_flags(r, kSeen);
  if (has(r, kHits)) Stg_obj_links_check_hit(r, d);
  const i32 turn = func_80031BEC(r + 0x14, kPlayerPos, head_heading(r), 64);
  set_h(r, 0x64, turn);
  // Keeps the head between -0x500 and +0x4FF from the body. A sum of 0x4FF gives 0x9FF and passes,
  // while 0x500 gives 0xA00 and the whole step is dropped, so the head waits for the body to turn.
  if ((c_add(c_add(h(r, kHead), turn), 0x500) & 0xFFF) <= 0x9FF) set_h(r, kHead, c_add(h(r, kHead), turn));
  call({d.block + 0x14, 1}, state(r), r, "linked foe state table");
  if (has(r, kDone)) {
    // Knock-back states 6 and 7 go on to their recoveries 8 and 9, which lead to 4. State 12 leads
    // to 3, and 0, 3, 11 and 13 choose 4 or 0 by whether the player is seen.
    switch (state(r)) {
      case 0:
      case 3:
      case 11:
      case 13: enter(r, has(r, kSeen) ? 4 : 0); break;
      case 4: enter(r, 1); break;
      case 6: enter(r, 8); break;
      case 7: enter(r, 9); break;
      case 8:
      case 9: enter(r, 4); break;
      case 12: enter(r, 3); break;
      default: enter(r, 0); break;
    }
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kDone);
  }
  // These stop at 0. The knock-back sum thus fades by one per frame, and only hits close together
  // reach the threshold.
  for (u32 off : {kChaseTimer, kAccum, kDelay})
    if (h(r, off) != 0) set_h(r, off, h(r, off) - 1);
  if (has(r, kCountdownOn)) {
    // Set to 4 at set-up, it passes 3, 2, 1 and 0, so defeat comes on the fifth frame with the
    // countdown on.
    set_h(r, kCountdown, h(r, kCountdown) - 1);
    if (h(r, kCountdown) < 0) linked_defeat(r, 0);
  }
  return 0;
}

i32 Stg_obj_links_step_spin(Ps1Address r, const LinkedFoe& d) {
  if (has(r, kHits)) Stg_obj_links_check_hit(r, d);
  // Turns the head back by 128 to 383 units a frame: from 0, a random byte of 18 gives -146, which
  // wraps to 3950.
  set_h(r, kHead, (h(r, kHead) - (uh(r, kRand) & 0xFF) - 128) & 0xFFF);
  call({d.block + 0x14, 1}, state(r), r, "linked foe state table");
  if (has(r, kDone)) {
    enter(r, state(r) == 6 ? 8 : state(r) == 7 ? 9 : 2);
    set_b(r, kRecSubStep, 0);
    clear_flags(r, kDone);
  }
  if (h(r, kAccum) != 0) set_h(r, kAccum, h(r, kAccum) - 1);
  // Here the end is timed by kDelay, from whatever value it holds, and the drop comes from row 1
  // rather than row 0.
  if (has(r, kCountdownOn)) {
    set_h(r, kDelay, h(r, kDelay) - 1);
    if (h(r, kDelay) < 0) linked_defeat(r, 1);
  }
  return 0;
}

i32 Stg_obj_links_release(Ps1Address r) {
  func_80031824(r);
  free_lamp(w(r, kLampA));
  free_lamp(w(r, kLampB));
  return 0;
}

i32 Stg_obj_links_check_hit(Ps1Address r, const LinkedFoe& d) {
  if ((w(r, kHitWordOff) & 0xFFFFFF) != 0) Stg_obj_links_check_hit_part_0(r, d);
  return 0;
}

i32 Stg_obj_links_check_hit_part_0(Ps1Address r, const LinkedFoe& d) {
  const u32 hit = w(r, kHitWordOff);
  i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  set_h(r, kDamage, damage);
  set_b(r, kDamage + 2, (hit >> 16) & 0xFF);
  // Without one of these three type bits the hit costs no life and only makes a sound.
  if (!(hit & 0x38000000)) {
    sound(r, kSoundEnemyNoDamage);
    return 0;
  }
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  const i32 threshold = params(r).knock_back;
  // The last hit is raised to the threshold so that the sum must reach it: with a threshold of 40
  // and a sum of 5, 45 forces the knock-back. Clearing kHits keeps further hits out while the
  // countdown runs.
  if (h(r, 0x6E) <= 0) {
    clear_flags(r, kHits | kAccumOn | kCountdownOn);
    set_flags(r, kAccumOn | kCountdownOn);
    damage = threshold;
    set_b(r, kDamage + 2, 0);
  }
  const bool knock = hit & 0x20000000;
  // While knock-back is switched off, as during a hop, a hit still costs life and sounds but
  // cannot start another hop.
  if (!has(r, kAccumOn)) {
    sound(r, knock || h(r, kAccum) >= threshold ? kSoundEnemyKnockBack : kSoundEnemyHit);
  } else {
    set_h(r, kAccum, c_add(h(r, kAccum), damage));
    if (!knock && h(r, kAccum) < threshold) {
      sound(r, kSoundEnemyHit);
    } else {
      sound(r, kSoundEnemyKnockBack);
      // With this bit set, the bearing runs to a point and shows where the hit came from. Without
      // it, the bearing is the direction of the push, so the choice of state below is reversed.
      const bool point = b(r, 0x34A) & 1;
      const i32 bearing = point ? Bearing_between_svec(r + 0x14, r + 0x344) : Bearing_between_svec(d.block + 0x60, r + 0x344);
      const bool ahead = point ? ((c_sub(c_add(yaw(r), 0x400), bearing) & 0x800) == 0)
                               : ((c_add(c_sub(bearing, yaw(r)), 0x400) & 0x800) == 0);
      // Turns the body onto the line of the hit by a quarter circle at most. With a point hit and
      // yaw 0, bearing 0x300 is ahead and gives yaw 0x300 and state 6; bearing 0x700 is behind and
      // gives yaw 0xF00 and state 7.
      set_yaw(r, ahead ? bearing : c_add(bearing, 0x800));
      enter(r, ahead == point ? 6 : 7);
      set_h(r, kAccum, 0);
    }
  }
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 0;
}

// Two weights out of 16 come from the data block, and the rest falls to 2. Weights 6 and 5 give 0
// for rolls 0 to 5, 1 for 6 to 10 and 2 for 11 to 15.
i32 Stg_branch_pick_weighted(Ps1Address r, const LinkedFoe& d) {
  const i32 roll = uh(r, kRand) & 15;
  const i32 w1 = ps1_r8(d.block + 0x5C), w2 = ps1_r8(d.block + 0x5D);
  const i32 pick = roll < w1 ? 0 : roll < w1 + w2 ? 1 : 2;
  set_h(r, kDamage, pick);
  set_h(r, 0x64, pick == 0 ? w1 : w1 + w2);
  return pick;
}

i32 Stg_obj_links_idle_wait(Ps1Address r) {
  set_h(r, kValue, 0);
  if (step(r) == 0) {
    clip_to(r, 0);
    // A timer of n runs out on call n + 1, so 29 means thirty calls after this one.
    set_timer(r, 29);
    set_step(r, 1);
  } else if (timer_out(r)) {
    finish(r);
  }
  return 0;
}

// Does not raise kDone, so the walker stays here until something else changes its state.
i32 Stg_obj_links_idle_hold(Ps1Address r) {
  set_h(r, kValue, 0);
  clip_to(r, 0);
  return 0;
}

i32 Stg_walk_chase_player(Ps1Address r, const LinkedFoe& d) {
  take_player(r);
  // 0x33F is the top byte of the hit word, so this tests bit 0x02000000 there.
  if (b(r, 0x33F) & 2) set_h(r, kValue, 0);
  const bool shooter = b(r, 3) == 1;
  if (step(r) == 0) {
    clip_to(r, 1);
    set_h(r, kDelay, (uh(r, kRand) & 31) + 16);
    if (!shooter) set_h(r, kChaseTimer, 300);
    set_step(r, 1);
  }
  if (clip_event(r) == 2) sound(r, kSoundLinkedStep);
  const i32 turn = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 16);
  set_h(r, 0x64, turn);
  set_yaw(r, c_add(yaw(r), turn));
  const i64 res = walk(r, 256);
  // The fall has already entered state 10; going on could overwrite it with another state.
  if (res < 0) return 0;
  if (blocked(res)) {
    restore_position(r);
    enter_sub(r, 11);
    return 0;
  }
  const bool near_end = b(r, 0xA4) > 14;
  if (!shooter && h(r, kChaseTimer) == 0) {
    enter(r, 4);
    return 0;
  }
  if (player_dist(r) < 0x20000) {
    slide(r, near_end);
    return 0;
  }
  if (!shooter) {
    // The delay is not set again when the pick is 2, so from then on the roll is repeated on each
    // frame the walker faces the player.
    if (h(r, kDelay) != 0 || !faces_player(r, 256, 256)) return 0;
    const i32 pick = Stg_branch_pick_weighted(r, d);
    if (pick == 2) return 0;
    slide(r, near_end);
    set_flags(r, pick == 0 ? kHoldTurn | kShotOnLanding : kShotOnLanding);
    return 0;
  }
  if (h(r, kChaseTimer) == 0 && head_on_player(r)) {
    fire_shot(r);
    set_h(r, kChaseTimer, 60);
    lamp_flash(r);
  }
  return 0;
}

i32 Stg_obj_links_charge_forward(Ps1Address r) {
  take_player(r);
  if (b(r, 0x33F) & 2) set_h(r, kValue, 0);
  if (step(r) == 0) {
    clip_to(r, 2);
    set_h(r, kValue, params(r).family[0]);
    set_step(r, 1);
  }
  if (clip_event(r) == 2) sound(r, kSoundLinkedStep);
  // Losing sight of the player ends the charge, and the mode routine then picks the next state.
  if (!has(r, kSeen)) {
    finish(r);
    return 0;
  }
  const i64 res = walk(r, 512);
  if (res < 0) return 0;
  if (blocked(res) || (b(r, 0x33F) & 2)) {
    restore_position(r);
    enter_sub(r, 11);
    return 0;
  }
  if (player_dist(r) > 4718592 &&
      Bearing_in_windows_vec(kPlayerPosFx, h(kPlayerYaw, 0), 2048, r + 0x1C, yaw(r), 1024)) {
    if (clip_event(r) == 1)
      set_flags(r, kLeft);
    else
      clear_flags(r, kLeft);
    enter(r, 13);
  }
  return 0;
}

i32 Stg_timed_turn_to_target(Ps1Address r) {
  set_h(r, kValue, 0);
  take_player(r);
  if (step(r) == 0) {
    clip_to(r, 5);
    // The timer also drops in this first call, so the state lasts five calls. A turn of 800 gives
    // steps of 200 and is done after four, which leaves the fifth for the remainder of the
    // division.
    set_h(r, 0x66, c_sra(full_turn(r), 2));
    set_timer(r, 4);
    lamp_flash(r);
    set_step(r, 1);
  }
  if (timer_out(r)) finish(r);
  turn_by_66(r);
  return 0;
}

i32 Stg_obj_links_spin_16_frames(Ps1Address r) {
  set_h(r, kValue, 0);
  // Sixteen calls of 128 make 2048, half a circle. The set-up call turns as well, so the timer
  // starts at 15.
  set_yaw(r, c_add(yaw(r), 128));
  if (step(r) == 0) {
    clip_to(r, 5);
    set_timer(r, 15);
    set_step(r, 1);
    return 0;
  }
  const i16 t = h(r, kTimer);
  set_timer(r, t - 1);
  if (t <= 1) finish(r);
  return 0;
}

namespace {

// A knock-back hop along the body's facing, back for -1 and forward for 1: a launch, a short
// flight, a fall at steady speed, a small bounce and a rest. A wall stops the forward speed but
// not the fall.
i32 hop(Ps1Address r, i32 dir) {
  set_h(r, kValue, 0);
  const bool back = dir < 0;
  switch (step(r)) {
    case 0:
      set_yaw(r, yaw(r));
      clip_to(r, back ? 32 : 30);
      // Keeps hits in flight from restarting the hop; the recovery steps turn it on again when
      // they finish.
      clear_flags(r, kAccumOn);
      if (h(r, 0x6E) <= 0) clear_flags(r, kVolume);
      func_8002FEA4(r, dir * 1120, 0, 0);
      func_8004B414(r);
      set_step(r, 1);
      return 0;
    case 1:
      set_step(r, 2);
      set_h(r, 0x44, dir * 400);
      set_h(r, 0x46, 0);
      set_timer(r, 3);
      func_8002FEA4(r, h(r, 0x44), -2400, 0);
      func_8004B414(r);
      return 0;
    case 2:
    case 3: {
      if (step(r) == 2) {
        if (!timer_out(r)) {
          func_8002FEA4(r, h(r, 0x44), 0, 0);
        } else {
          set_step(r, 3);
          set_h(r, 0x46, 344);
          func_8002FEA4(r, h(r, 0x44), 344, 0);
        }
      } else {
        func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0);
      }
      const u32 res = func_8004B414(r);
      set_w(r, kMapResult, res);
      if (res & 0xF00) set_h(r, 0x44, 0);
      if (res & 0x1000) {
        set_step(r, 4);
        clip_to(r, back ? 33 : 31);
        set_h(r, 0x44, dir * 160);
        set_h(r, 0x46, 0);
        set_timer(r, 6);
      }
      return 0;
    }
    case 4: {
      if (h(r, kTimer) != 0) set_timer(r, h(r, kTimer) - 1);
      const i32 t = h(r, kTimer);
      // The bounce: t runs 5, 4, 3, 2, 1, 0, so the vertical move goes -512, -256, 0, 256, 512,
      // 768 and stays at 768 until the ground bit comes. 0x46 keeps the same speed divided by 16.
      set_h(r, 0x46, (3 - t) * 16);
      func_8002FEA4(r, h(r, 0x44), (3 - t) * 256, 0);
      const u32 res = func_8004B414(r);
      if (res & 0xF00) set_h(r, 0x44, 0);
      if (res & 0x1000) {
        set_step(r, 5);
        set_timer(r, 10);
      }
      return 0;
    }
    default:
      if (timer_out(r)) finish(r);
      return 0;
  }
}

// The recovery steps' move: a walk with the height check.
void recovery_walk(Ps1Address r, i32 n) { walk(r, n); }

}  // namespace

i32 Stg_obj_links_hop_back(Ps1Address r) { return hop(r, -1); }
i32 Stg_obj_links_hop_forward(Ps1Address r) { return hop(r, 1); }

i32 Stg_obj_links_timed_step_forward(Ps1Address r) {
  set_h(r, kValue, 0);
  switch (step(r)) {
    case 0:
      clip_to(r, 28);
      set_timer(r, 6);
      set_step(r, 1);
      break;
    case 1:
      if (timer_out(r)) {
        set_step(r, 2);
        set_timer(r, 5);
      }
      break;
    case 2:
      if (timer_out(r)) {
        set_step(r, 3);
        set_timer(r, 9);
        // The walk comes after the step is set, since it may enter the falling state and that
        // state's own sub-step must stand. Ten moves of 240 sixteenths add up to 150 units.
        recovery_walk(r, 240);
      }
      break;
    case 3:
      if (!timer_out(r)) {
        recovery_walk(r, 240);
      } else {
        set_step(r, 4);
        set_timer(r, 6);
      }
      break;
    default:
      // Knock-back is allowed again only here, after the whole recovery.
      if (timer_out(r)) set_flags(r, kDone | kAccumOn);
      break;
  }
  return 0;
}

i32 Stg_timed_step_back(Ps1Address r) {
  set_h(r, kValue, 0);
  switch (step(r)) {
    case 0:
      clip_to(r, 29);
      set_timer(r, 12);
      set_step(r, 1);
      recovery_walk(r, -80);
      break;
    case 1:
      if (!timer_out(r)) {
        recovery_walk(r, -80);
      } else {
        set_step(r, 2);
        set_timer(r, 2);
      }
      break;
    case 2:
      if (timer_out(r)) {
        set_step(r, 3);
        set_timer(r, 7);
      }
      break;
    case 3:
      if (timer_out(r)) {
        set_step(r, 4);
        set_timer(r, 4);
      }
      break;
    default:
      if (timer_out(r)) set_flags(r, kDone | kAccumOn);
      recovery_walk(r, -128);
      break;
  }
  return 0;
}

// Drops to the ground and then turns to the player. The fall grows from 128 to 1280 per call and
// stays there; the landing test below takes over from whichever step moved.
i32 Stg_approach_player(Ps1Address r) {
  set_h(r, kValue, 0);
  take_player(r);
  bool moved = false;
  switch (step(r)) {
    case 0:
      clip_to(r, 17);
      set_timer(r, 9);
      set_h(r, 0x46, 1);
      set_step(r, 1);
      func_8002FEA4(r, 0, 128, 0);
      moved = true;
      break;
    case 1: {
      const i16 t = h(r, kTimer);
      if (!timer_out(r)) {
        set_h(r, 0x46, 11 - t);
        func_8002FEA4(r, 0, h(r, 0x46) * 128, 0);
        moved = true;
      } else {
        set_step(r, 2);
      }
      break;
    }
    case 2:
      func_8002FEA4(r, 0, h(r, 0x46) * 128, 0);
      moved = true;
      break;
    case 3:
      if (timer_out(r)) {
        set_step(r, 4);
        // A third of the turn is made now and again on the three calls that follow, so a remainder
        // is covered: 1000 gives three steps of 333 and a last one of 1.
        set_h(r, 0x66, c_div(full_turn(r), 3));
        set_timer(r, 2);
        turn_by_66(r);
      }
      break;
    default:
      if (timer_out(r)) finish(r);
      turn_by_66(r);
      break;
  }
  if (moved && (func_8004B414(r) & 0x1000)) {
    set_step(r, 3);
    clip_to(r, 18);
    set_timer(r, 2);
  }
  return 0;
}

// Backs off by up to thirteen moves of 240, then rests. A drop in the ground on the way leads to
// the falling state through the walk.
i32 Stg_step_back_on_ground(Ps1Address r) {
  set_h(r, kValue, 0);
  switch (step(r)) {
    case 0:
      clip_to(r, 19);
      set_timer(r, 12);
      set_step(r, 1);
      walk(r, -240);
      break;
    case 1:
      if (!timer_out(r)) {
        walk(r, -240);
      } else {
        set_step(r, 2);
        clip_to(r, 0);
        set_timer(r, 5);
      }
      break;
    default:
      if (timer_out(r)) finish(r);
      break;
  }
  return 0;
}

i32 Stg_dash_and_slide_attack(Ps1Address r) {
  set_h(r, kValue, 0);
  take_player(r);
  bool end = false;
  switch (step(r)) {
    case 0:
      set_timer(r, 4);
      // The side chosen by the state before sets both the sideways drift and the clip set, 24 to
      // 26 or 20 to 22; the later clips are reached by adding one.
      set_h(r, 0x48, has(r, kLeft) ? -28 : 28);
      clip_to(r, has(r, kLeft) ? 24 : 20);
      set_step(r, 1);
      walk(r, 512);
      break;
    case 1:
      if (!timer_out(r)) {
        walk(r, 512);
      } else {
        clip_to(r, b(r, 0xAC) + 1);
        set_step(r, 2);
        set_timer(r, 10);
        sound(r, kSoundLinkedSlide);
      }
      break;
    case 2: {
      const i32 e = h(r, kTimer);
      set_timer(r, e - 1);
      // A jump arc by timer: 10 gives a vertical move of -256, 6 gives 0 and 5 gives 64 downward.
      // The timer goes on below 0, so the fall gets faster until the ground bit ends it.
      set_h(r, 0x46, 24 - 4 * e);
      func_8002FEA4(r, 0, 384 - 64 * e, h(r, 0x48) * 16);
      if (func_8004B414(r) & 0x1000) {
        sound(r, kSoundLinkedSlideLand);
        if (has(r, kShotOnLanding) && head_on_player(r)) {
          clear_flags(r, kShotOnLanding);
          fire_shot(r);
          lamp_flash(r);
        }
        clip_to(r, b(r, 0xAC) + 1);
        set_step(r, 3);
        set_timer(r, 4);
      }
      break;
    }
    case 3:
      if (timer_out(r) && has(r, kHoldTurn)) {
        set_step(r, 4);
        set_timer(r, 14);
      } else if (timer_out(r)) {
        end = true;
      }
      break;
    default: end = timer_out(r); break;
  }
  if (end) {
    if (has(r, kHoldTurn)) set_yaw(r, c_add(yaw(r), has(r, kLeft) ? 1024 : -1024));
    clear_flags(r, kHoldTurn);
    finish(r);
  }
  return 0;
}

i32 Stg_lunge_then_turn_to_player(Ps1Address r) {
  set_h(r, kValue, 0);
  take_player(r);
  const auto lunge = [&] {
    const i64 res = walk(r, 384);
    // A fall returns -1, which does not count as blocked, so the falling state it entered is kept.
    if (blocked(res)) enter_sub(r, 11);
  };
  switch (step(r)) {
    case 0:
      set_timer(r, 5);
      clip_to(r, has(r, kLeft) ? 27 : 23);
      set_step(r, 1);
      lunge();
      break;
    case 1:
      if (!timer_out(r)) {
        lunge();
      } else {
        set_step(r, 2);
        set_timer(r, 3);
      }
      break;
    case 2:
      if (timer_out(r)) {
        set_step(r, 3);
        set_h(r, 0x66, c_div(full_turn(r), 3));
        set_timer(r, 2);
        turn_by_66(r);
      }
      break;
    default:
      if (timer_out(r)) finish(r);
      turn_by_66(r);
      break;
  }
  return 0;
}

// The owner.

i32 Stg_init_actor_with_children(Ps1Address r, const ChildrenFoe& d) {
  // A plain owner has no lamps and no walker; its lamp and link fields stay unset and must not be
  // followed.
  if (!(b(r, 0x0F) & kOwnerPlain)) {
    for (u32 i = 0; i < 4; ++i) {
      const Ps1Address lamp = func_80031618();
      set_w(r, kLamps + 4 * i, lamp);
      if (lamp == 0) {
        // MENDED: the lamps already taken were left live with no owner; they
        // go with the foe.
        for (u32 j = 0; j < i; ++j) func_80031988(w(r, kLamps + 4 * j));
        func_80031824(r);
        return 0;
      }
      auto& e = ps1_rec<EffectSlot>(lamp);
      e.flags = 9;
      e.kind = kLampKind;
      e.subtype = 1;
      set_b(lamp, 0x0C, b(r, 3) >> 4);
    }
    // The walker's set-up looks up its lamps by these two ids; lamps 1 and 2 stay with the owner.
    set_b(r, 0x0D, b(w(r, kLamps + 8), 1));
    set_b(r, 0x0E, b(w(r, kLamps + 12), 1));
    const Ps1Address f = Pool_take_class20_actor();
    set_w(r, kLinked, f);
    if (f == 0) {
      func_80031824(r);
      for (u32 i = 0; i < 4; ++i) func_80031988(w(r, kLamps + 4 * i));
      return 0;
    }
    // Spawn rows are 20 bytes long, and the index is read as a signed byte.
    const Ps1Address row = c_add(d.spawn_rows, c_mul(20, static_cast<i8>(b(r, 0x0C))));
    set_b(f, 0, b(row, 0));
    for (u32 k = 2; k <= 5; ++k) set_b(f, k, b(row, k));
    std::memcpy(ps1_to_host(f + 0x0C), ps1_to_host(row + 8), 4);
    std::memcpy(ps1_to_host(f + 0x14), ps1_to_host(row + 0x0C), 8);
    std::memcpy(ps1_to_host(f + 0x2C), ps1_to_host(row + 0x0C), 8);
    for (u32 a = 0; a < 3; ++a) {
      const u32 fx = static_cast<u32>(c_sll(h(row, 0x0C + 2 * a), 16));
      set_w(f, 0x1C + 4 * a, fx);
      set_w(f, 0x34 + 4 * a, fx);
    }
    for (u32 off : {0x54u, 0x58u, 0x5Cu, 0x60u}) set_h(f, off, 0);
    // The row keeps the yaw in one byte, in steps of 16 units: 64 becomes 1024, a quarter circle.
    set_h(f, 0x56, b(row, 7) * 16);
    set_h(f, 0x5E, b(row, 7) * 16);
    // Must follow the copy of four bytes to 0x0C above, which would overwrite it. The walker finds
    // its owner by this id.
    set_b(f, 0x0D, b(r, 1));
  }
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 8);
  set_h(r, 0x64, 0);
  func_8002F9C4(r, 0);
  ps1_w16(r + kFlags, kHits | kVolume);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  // Clears 0x36C to 0x373, the end of the pose block, and stops just short of the link to the
  // walker at 0x374, which is already set.
  std::memset(ps1_to_host(r + 0x36C), 0, 8);
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  std::memset(ps1_to_host(r + kHitWordOff), 0, 8);
  set_w(r, 0x350, 0);
  std::memset(ps1_to_host(r + kPose), 0, 16);
  set_w(r, 0x78, d.block + 0x18);
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  put_on_ground(r, func_80048E6C(r));
  set_b(r, kRecMode, 1);
  enter_sub(r, (b(r, 0x0F) & kOwnerPlain) ? 2 : 0);
  a.colour = 0x4210;
  return 0;
}

i32 Stg_actor_with_children_frame(Ps1Address r, const ChildrenFoe& d) {
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  set_h(r, kRand, psyq_rand());
  call({d.block, 1}, b(r, kRecMode), r, "foe with children mode table");
  Memory_copy_words(r + kPose, kScratchPose, 6);
  Actor_pose_build_yaw(r);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  // The mode routine may have released the record, in which case neither a volume nor the walker's
  // update may follow.
  if (!(b(r, 0) & 1)) {
    set_w(r, kHitWordOff, 0);
    return 0;
  }
  if (has(r, kVolume)) {
    std::memcpy(ps1_to_host(r + kCentre), ps1_to_host(r + 0x188), 8);
    hit_volume(r);
  }
  const u8 link = b(r, 0x0F);
  if (link & kOwnerPlain) {
    set_w(r, kHitWordOff, 0);
    return 0;
  }
  if (!(link & kOwnerLinkedGone)) d.links_update(w(r, kLinked));
  // Byte 0x0F is read anew because the walker's update just above may have set bits in it.
  if (b(r, 0x0F) & kOwnerFlashLamps) {
    if (!(b(r, 0x0F) & kOwnerDefeated))
      for (u32 i = 0; i < 2; ++i) set_b(w(r, kLamps + 4 * i), kRecState, 0);
    clr_b(r, 0x0F, kOwnerFlashLamps);
  }
  for (u32 i = 0; i < 2; ++i)
    place_lamp(r, w(r, kLamps + 4 * i), d.save_pos, d.save_fx, c_angle(c_add(yaw(r), h(r, kPartYaw))),
               h(d.block, 0x24 + 2 * i), -2208, 0);
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_actor_with_children_step(Ps1Address r, const ChildrenFoe& d) {
  if (has(r, kHits)) Stg_actor_damage_take(r);
  call({d.block + 0x0C, 1}, state(r), r, "foe with children state table");
  if (h(r, kOwnerCountdown) != 0) set_h(r, kOwnerCountdown, h(r, kOwnerCountdown) - 1);
  if (!has(r, kStandOff)) func_80051B68(r, 3, -1, 0);
  return 0;
}

// Unlike the walker, the owner has no knock-back sum: a hit lowers its life, and at 0 or less it
// stops taking hits and enters state 1, its defeat.
i32 Stg_actor_damage_take(Ps1Address r) {
  const u32 hit = w(r, kHitWordOff);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage == 0) return 0;
  if (!(hit & 0x38000000)) {
    sound(r, kSoundEnemyNoDamage);
    return 0;
  }
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  if (h(r, 0x6E) <= 0) {
    clear_flags(r, kHits);
    enter_sub(r, 1);
    sound(r, kSoundEnemyKnockBack);
  } else {
    sound(r, kSoundEnemyHit);
  }
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  return 0;
}

i32 Stg_actor_with_children_turn_in_place(Ps1Address r) {
  set_h(r, kValue, 0);
  set_h(r, kPartYaw, h(r, kPartYaw) + 64);
  put_on_ground(r, func_80048E6C(r));
  return 0;
}

i32 Stg_actor_with_children_launch_pair(Ps1Address r) {
  set_h(r, kValue, 0);
  put_on_ground(r, func_80048E6C(r));
  if (step(r) == 0) {
    set_h(r, kPartYaw, (h(r, kPartYaw) + 64) & 0xFFF);
    // Fires only when the turning part points along a quarter of the circle. Steps of 64 can meet
    // this only if the sum is a multiple of 64; then it takes at most sixteen calls.
    if ((c_add(h(r, kPartYaw), yaw(r)) & 0x3FF) == 0) {
      set_step(r, 1);
      set_timer(r, 14);
    }
    return 0;
  }
  if (!timer_out(r)) return 0;
  const i32 heading = c_add(h(r, kPartYaw), yaw(r)) & 0xFFF;
  for (i32 k = 0; k < 2; ++k) {
    const Ps1Address s = func_80031518();
    // A missing slot costs this shot alone; the other is still tried.
    if (s == 0) continue;
    auto& o = ps1_rec<ObjectRecord>(s);
    o.flags = 1;
    o.kind = 9;
    o.subtype = 1;
    std::memcpy(ps1_to_host(s + 0x14), ps1_to_host(r + 0x14), 6);
    std::memcpy(ps1_to_host(s + 0x1C), ps1_to_host(r + 0x1C), 12);
    // The second shot leaves half a circle from the first: heading 1024 gives 1024 and 3072.
    set_h(s, 0x64, c_angle(heading + 2048 * k));
    Position_add_rotated_offset(s + 0x14, s + 0x1C, h(s, 0x64), 1536, -1984, 0);
  }
  set_step(r, 0);
  return 0;
}

i32 Stg_actor_with_children_defeat(Ps1Address r) {
  const auto jump = [&] {
    func_8002FEA4(r, 0, h(r, 0x46) * 16, 0);
    // Speed runs from -30 to -3 over ten calls, so the owner rises throughout, by 165 units in all
    // if nothing stops it.
    set_h(r, 0x46, h(r, 0x46) + 3);
    func_8004B414(r);
  };
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_h(r, 0x46, -30);
      set_h(r, 0x4E, 3);
      burst_at(r + 0x180, 0x41);
      set_b(r, 0xFB, 0xFF);
      set_h(r, kValue, 0);
      set_timer(r, 9);
      clear_flags(r, kVolume | kStandOff);
      set_flags(r, kStandOff);
      jump();
      return 0;
    case 1:
      if (!timer_out(r)) {
        jump();
        return 0;
      }
      clr_b(r, 0, 2);
      or_b(r, 0x0F, kOwnerDefeated);
      set_step(r, 2);
      burst_at(r + 0x188, 0x40);
      Stage_pickup_drop_first(r, r + 0x180);
      // Moves a living walker to mode 4 of its own table, so it ends through its own routines.
      if (!(b(r, 0x0F) & (kOwnerLinkedGone | kOwnerPlain))) set_b(w(r, kLinked), kRecMode, 4);
      [[fallthrough]];
    default:
      if (b(r, 0x0F) & kOwnerPlain) {
        func_80031824(r);
      } else if (b(r, 0x0F) & kOwnerLinkedGone) {
        func_80031824(r);
        func_80031988(w(r, kLamps));
        func_80031988(w(r, kLamps + 4));
      }
      return 0;
  }
}

i32 Stg_actor_with_children_release(Ps1Address r) {
  func_80031824(r);
  if (b(r, 0x0F) & kOwnerPlain) return 0;
  func_80031988(w(r, kLamps));
  func_80031988(w(r, kLamps + 4));
  // A walker that is gone has released itself and its lamps, and those slots may belong to other
  // records by now.
  if (b(r, 0x0F) & kOwnerLinkedGone) return 0;
  func_80031824(w(r, kLinked));
  func_80031988(w(r, kLamps + 8));
  func_80031988(w(r, kLamps + 12));
  return 0;
}

}  // namespace stg

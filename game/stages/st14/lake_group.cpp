// Stage overlay 0x14: the bank creatures of the lake ruin's channel. They
// wander their bank, turn toward the player, leap across the water and fire
// expanding waves; beaten on a bank they keep 1 hit point, beaten in the
// water they sink and leave their pickups. Crossing a shore line raises a
// splash.
#include "game/stages/st14/lake_group.h"

#include <algorithm>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/objects.h"

namespace st14 {
namespace {

using namespace stg::foe;

// Drives the bank creature and the two effects it throws up, its splash and its wave. A creature
// frame saves pose and clip, calls the mode routine, then starts or advances the clip and
// registers a hit volume. In the fighting mode St14_step_lake_group_motion takes last frame's hit,
// runs the state routine and raises splashes. State routines don't choose their successor: they
// set kGroupEnded, and St14_select_group_motion_state picks the next state. Splashes and waves are
// records of their own that grow, fade and release themselves.
u16 flags(Ps1Address r) { return uh(r, kGroupFlags); }
bool has(Ps1Address r, u16 bits) { return (flags(r) & bits) != 0; }
void set_flags(Ps1Address r, u16 bits) { or_uh(r, kGroupFlags, bits); }
void clear_flags(Ps1Address r, u16 bits) { clr_uh(r, kGroupFlags, bits); }
void end_state(Ps1Address r) { set_flags(r, kGroupEnded); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + byte); }
u16 rand_word(Ps1Address r) { return uh(r, kGroupRand); }
i16 timer(Ps1Address r) { return h(r, kGroupTimer); }
void set_timer(Ps1Address r, i32 v) { set_h(r, kGroupTimer, v); }
// Lowers the timer; true once it has run out.
bool count_down(Ps1Address r) {
  // The test follows the decrement, so a timer of 2 lets one call pass and runs out on the second.
  set_timer(r, timer(r) - 1);
  return timer(r) <= 0;
}
void set_clip(Ps1Address r, i32 c) { set_b(r, 0xAC, c); }
// The clip `c` started last frame and has played to its end.
bool clip_done(Ps1Address r, u8 c) { return b(r, 0xAD) == c && b(r, 0xAC) == c && clip_ended(r); }
i16 x_of(Ps1Address r) { return h(r, 0x14); }
void sound_at(i32 id, Ps1Address r) { func_8001A050(id, r + 0x14); }
void move(Ps1Address r) { func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0); }
// The whole position and its 16.16 copy are written together; if only one were set, the two would
// disagree at the next move.
void put_y(Ps1Address r, i32 y) {
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(y, 16)));
}
void put_x(Ps1Address r, i32 x) {
  set_h(r, 0x14, x);
  set_w(r, 0x1C, static_cast<u32>(c_sll(x, 16)));
}
// The move of this frame taken back: the position of the frame's start.
void undo_move(Ps1Address r) {
  // Relies on the copies that Stg_snapshot_anim_step saves before the mode routine runs. The yaw
  // is not put back.
  std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
  std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
}
// The shorter way from one yaw to another, in (-2048, 2048].
i32 yaw_gap(i32 from, i32 to) {
  // From 100 to 4000 the masked difference is 3900, which becomes -196, the short way round.
  i32 d = (to - from) & 0xFFF;
  if (d > 2048) d -= 4096;
  return d;
}
// Start plus the share of the way that `done` of `frames` frames have made.
i32 between(i32 from, i32 gap, i32 done, i32 frames) { return from + c_div(c_mul(gap, done), frames); }

// The player's distance band and the dice: the far leap or, near, mostly
// the waves.
i32 attack_state(Ps1Address r) {
  // Beyond 0x40000 the answer is always the leap, 5. Nearer, 13 of the 16 dice values give the
  // waves, 6, and three give the leap.
  if (player_dist(r) > 0x40000) return 5;
  return (rand_word(r) & 15) < 13 ? 6 : 5;
}
// Counts of 0, 1 and 2 pass, so three attacks can follow one another before state 4 resets the
// count.
bool may_attack(Ps1Address r) { return h(r, kGroupAttacks) <= 2; }

}  // namespace

i32 St14_probe_player_and_turn_heading(Ps1Address r, i32 probe, i32 turn) {
  // Both records get their point at 0xC4 refreshed from a joint before the probe looks from one to
  // the other.
  std::memcpy(ps1_to_host(kPlayerRecordAddr + 0xC4), ps1_to_host(kPlayerRecordAddr + 0x3A8), 8);
  std::memcpy(ps1_to_host(r + 0xC4), ps1_to_host(r + kJoint0), 8);
  // The window lives at a fixed address, not in the record, so it is filled anew before every
  // probe.
  ps1_store<i16>(kLocalGroupWindow, c_s16(probe));
  ps1_store<i16>(kLocalGroupWindow + 2, 9);
  ps1_w8(kLocalGroupWindow + 4, 4);
  const i32 way = Actor_probe_target_direction(r, kPlayerRecordAddr, kLocalGroupWindow, kLocalGroupWay);
  // Bit 2 set means no turn is needed; otherwise bit 1 picks the side. Callers also read bit 2
  // from the result.
  if ((way & 2) == 0) set_yaw(r, (way & 1) ? c_sub(yaw(r), turn) : c_add(yaw(r), turn));
  return way;
}
PC_R4_OVL(st14, St14_probe_player_and_turn_heading, 0x8010DA30)

i32 St14_group_path_is_blocked(Ps1Address r) {
  const i32 x = x_of(r);
  // Anywhere outside the two bank strips counts as blocked, the channel between them included.
  if (!((x >= -4352 && x <= kChannelWest) || (x >= kChannelEast && x <= 3328))) return 1;
  const i32 heading = yaw(r) & 0xFFF;
  std::memcpy(ps1_to_host(kLocalGroupSide), ps1_to_host(r + 0x14), 8);
  // The second point lies 256 off in z, on the side the heading faces: heading 2048 looks at +256,
  // heading 0 at -256.
  ps1_store<i16>(kLocalGroupSide + 4, c_s16(h(r, 0x18) + (heading >= 1024 && heading <= 3071 ? 256 : -256)));
  const i32 beside = func_80048EA4(kLocalGroupSide, w(r, 0x78), 0, b(r, 1));
  const i32 under = func_80048EA4(r + 0x14, w(r, 0x78), 0, b(r, 1));
  // Any difference between the two ground results blocks the way, not just a drop.
  return beside != under ? 1 : 0;
}
PC_R4_OVL(st14, St14_group_path_is_blocked, 0x8010DCCC)

i32 St14_queue_near_object_joint(Ps1Address r) {
  // Sub-step 1 of state 6 is the stretch in which the waves are fired; the volume then moves to
  // joint 8 and takes the other attack value.
  const bool attacking = state(r) == 6 && b(r, kRecSubStep) == 1;
  const u8 value = param(r, attacking ? 0x0B : 0x0A);
  set_h(r, kGroupAttack, value);
  std::memcpy(ps1_to_host(r + kGroupVolume), ps1_to_host(r + (attacking ? kJoint8 : kJoint0)), 8);
  func_800341BC(r + kGroupVolume, 128, 0, 0x8000, b(r, 1), r + kGroupHit,
                value + (attacking ? 0x5880000u : 0x4880000u), 0x800000, 0);
  return 0;
}
PC_R4_OVL(st14, St14_queue_near_object_joint, 0x8010DDD0)

i32 St14_lake_group_apply_hit_damage(Ps1Address r) {
  const i16 before = h(r, 0x6E);
  // Saved even when no hit follows, so the stun sum below compares against this frame's life.
  set_h(r, kGroupLifeBefore, before);
  const u32 hit = w(r, kGroupHit);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  // A hit needs both damage in its low 24 bits and one of the two class bits in 0x18000000.
  if (damage == 0 || (hit & 0x18000000) == 0) return 0;
  set_h(r, 0x6E, c_sub(before, damage));
  ps1_rec<ActorRecord>(r).colour = 0x7FFF;
  sound_at(kSoundGroupHit, r);
  if (h(r, 0x6E) == before) return 0;
  if (h(r, 0x6E) <= 0) {
    // Only between x -1024 and 0, over the water, can the last hit finish the creature.
    if (x_of(r) >= -1024 && x_of(r) <= 0) {
      const Ps1Address e = func_80031618();
      if (e != 0) {
        ps1_w8(e, 5);
        ps1_w16(e + 2, 0x4280);
        std::memcpy(ps1_to_host(e + 0x38), ps1_to_host(r + 0x14), 6);
      }
      // The mode change takes effect next frame; the state routine still runs once after this.
      set_b(r, kRecMode, 2);
      set_b(r, kRecStep, 0);  // the fall's first frame
    } else {
      set_h(r, 0x6E, 1);  // only the water finishes it
    }
  }
  // Stun gathers only during the attack states, for which St14_select_group_motion_state sets this
  // flag.
  if (has(r, kGroupKeepsStun)) {
    // The life really lost is counted, not the damage: from 40, a hit of 60 on the bank leaves 1
    // and adds 39.
    const i32 total = c_add(h(r, kGroupStun), c_sub(h(r, kGroupLifeBefore), h(r, 0x6E)));
    set_h(r, kGroupStun, total);
    if (total >= param(r, 0x09) * 4) {
      // Both flags are needed: ended makes the selection run this very frame, and knocked makes it
      // choose state 7.
      set_flags(r, kGroupKnocked | kGroupEnded);
      set_h(r, kGroupStun, 0);
    }
  }
  return 0;
}
PC_R4_OVL(st14, St14_lake_group_apply_hit_damage, 0x8010DEF8)

i32 St14_select_group_motion_state(Ps1Address r) {
  // A knock outranks the normal order, whatever state was running.
  if (has(r, kGroupKnocked)) {
    clear_flags(r, kGroupKnocked);
    set_b(r, kRecState, 7);
    return 0;
  }
  switch (state(r)) {
    case 0:
      // Without a target in the cone, or after three attacks, the creature goes on to state 4,
      // which starts the round 3, 1, 2, 4 again.
      if (has(r, kGroupInCone) && may_attack(r)) {
        set_b(r, kRecState, attack_state(r));
        set_flags(r, kGroupKeepsStun);
      } else {
        set_b(r, kRecState, 4);
        clear_flags(r, kGroupKeepsStun);
      }
      clear_flags(r, kGroupInCone);
      break;
    case 1:
      set_b(r, kRecState, 2);
      break;
    case 2:
      set_b(r, kRecState, 4);
      // State 2 hands on a sighting, so the end of state 4 may lead straight to an attack.
      set_flags(r, kGroupSeen);
      break;
    case 3:
      set_b(r, kRecState, 1);
      break;
    case 4:
      // St14_step_interpolated_leap_and_turn tests the same two conditions to decide where to
      // face, so keep the two in step.
      if (has(r, kGroupSeen) && may_attack(r)) {
        set_b(r, kRecState, attack_state(r));
        set_flags(r, kGroupKeepsStun);
      } else {
        // The pause from attacking ends here: with the count back at 0, three more attacks are
        // allowed.
        set_h(r, kGroupAttacks, 0);
        set_b(r, kRecState, 3);
      }
      clear_flags(r, kGroupSeen);
      break;
    case 5:
    case 6:
      set_h(r, kGroupAttacks, h(r, kGroupAttacks) + 1);
      set_b(r, kRecState, 0);
      break;
    case 7:
      set_b(r, kRecState, 0);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_select_group_motion_state, 0x8010DB28)

i32 St14_spawn_crossing_fx(Ps1Address r, i32 v) {
  const Ps1Address e = func_80031618();
  // With no free slot the crossing passes without splash or sound.
  if (e == 0) return 0;
  ps1_w8(e, 5);
  ps1_w16(e + 2, kSplashKind);
  ps1_w8(e + 0x0C, c_u8(v));
  // Bit 2 of the variant picks the shore, x 0 or x -1024; bit 1 picks the sound below.
  ps1_store<i16>(e + 0x38, c_s16((v & 2) ? 0 : -1024));
  ps1_store<i16>(e + 0x3A, c_s16(h(r, 0x16) - 128));
  ps1_store<i16>(e + 0x3C, h(r, 0x18));
  func_8001A050((v & 1) ? kSoundSplashOdd : kSoundSplashEven, e + 0x38);
  return 0;
}
PC_R4_OVL(st14, St14_spawn_crossing_fx, 0x8010D984)

i32 St14_spawn_effect_5_and_play_sound_193(Ps1Address r) {
  const Ps1Address wv = func_80031518();
  if (wv == 0) return 0;
  ps1_w8(wv, 5);
  ps1_w16(wv + 2, kWaveKind);
  for (u32 a = 0; a < 3; ++a) {
    // The wave starts at joint 1, and the loop fills both the whole position and its 16.16 copy.
    const i16 v = h(r, kJoint1 + 2 * a);
    set_h(wv, 0x14 + 2 * a, v);
    set_w(wv, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
  set_h(wv, 0x64, h(r, 0x54));
  // The yaw is copied at the moment of firing, so a later turn of the creature does not bend a
  // wave already under way.
  set_h(wv, 0x66, yaw(r));
  sound_at(kSoundWave, r);
  return 0;
}
PC_R4_OVL(st14, St14_spawn_effect_5_and_play_sound_193, 0x8010D8FC)

// ---- mode routines ----

i32 Stg_snapshot_anim_step(Ps1Address r) {
  // This has to come first: undo_move and the shore test both compare against the position saved
  // here.
  stg::save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  // Holding last frame's clip lets clip_done tell a clip that has been playing from one only just
  // asked for.
  set_b(r, 0xAD, clip(r));
  // One random word serves the whole frame, so two tests of it within a frame agree.
  set_h(r, kGroupRand, psyq_rand());
  stg::call({kGroupModes, 1}, b(r, kRecMode), r, "bank creature mode table");
  if (clip(r) != b(r, 0xAD)) {
    func_800322A8(r, clip(r), 0);
  } else if (has(r, kGroupClipRuns)) {
    func_80032488(r);
  } else {
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  }
  if (has(r, kGroupVolumeOn)) St14_queue_near_object_joint(r);
  return 0;
}
PC_R4_OVL(st14, Stg_snapshot_anim_step, 0x8010C5D4)

i32 Stg_init_lake_group_actor(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_b(r, 0x0F, 1);
  std::memset(ps1_to_host(r + 0x64), 0, 4);
  func_8002F9C4(r, r + kRecSubtype);
  std::memset(ps1_to_host(r + kGroupTimer), 0, 8);
  set_h(r, kGroupFlags, 0x5A);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  Chase_init(r + kGroupProbe, param(r, 0x0F), -96);
  std::memset(ps1_to_host(r + kGroupHit), 0, 8);
  set_h(r, kGroupAttacks, 0);
  set_h(r, 0x354, 0);
  set_w(r, 0x78, kGroupProbeRow);
  ps1_w16(r + kRecMode, 0x0101);  // mode 1, state 1
  // Life is the table's value times 16, as with the boss.
  const i32 life = param(r, 0x08) * 16;
  set_h(r, 0x6E, life);
  set_h(r, kGroupLifeMax, life);
  set_h(r, kGroupLifeBefore, life);
  set_clip(r, 1);
  func_800322A8(r, 1, 0);
  set_h(r, 0x44, 384);
  set_h(r, 0x46, 0);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  set_h(r, 0x48, 0);
  std::memset(ps1_to_host(r + 0x4C), 0, 6);
  return 0;
}
PC_R4_OVL(st14, Stg_init_lake_group_actor, 0x8010C70C)

i32 St14_step_lake_group_motion(Ps1Address r) {
  if (func_8003648C(r + kGroupProbe, r) != 0)
    set_flags(r, kGroupInSight);
  else
    clear_flags(r, kGroupInSight);
  // Hits come before the state call, so a knock set here still lets the running state act once
  // before the selection.
  if (has(r, kGroupTakesHits)) St14_lake_group_apply_hit_damage(r);
  stg::call({kGroupStates, 1}, state(r), r, "bank creature state table");
  // A shore line crossed this frame raises its splash.
  const i32 p = h(r, 0x2C), x = x_of(r);
  i32 v = -1;
  if (p < -1280) {
    if (x >= -256)
      v = 3;
    else if (x >= -1280)
      v = 0;
  } else if (p <= -768) {
    if (x >= -256) v = 3;
  } else if (p <= 256) {
    if (x < -767)
      v = 1;
    else if (p <= -257 && x >= -256)
      v = 3;
  } else if (x <= 256) {
    v = 2;
  }
  if (v >= 0) St14_spawn_crossing_fx(r, v);
  if (has(r, kGroupEnded)) {
    St14_select_group_motion_state(r);
    clear_flags(r, kGroupEnded);
    // Sixteen bits are cleared, step and sub-step together, so the next state begins at its first
    // sub-step.
    set_h(r, kRecStep, 0);
  }
  // Stun drains by one each frame, faster than the boss's.
  if (h(r, kGroupStun) != 0) set_h(r, kGroupStun, h(r, kGroupStun) - 1);
  // The word is cleared once read, before the volume is registered again, so no hit counts twice.
  set_w(r, kGroupHit, 0);
  return 0;
}
PC_R4_OVL(st14, St14_step_lake_group_motion, 0x8010C830)

i32 Stg_step_lake_group_actor_fall(Ps1Address r) {
  // The first frame only stops the creature and asks for clip 4; the fall itself starts on the
  // next.
  if (b(r, kRecStep) == 0) {
    set_h(r, 0x44, 0);
    set_h(r, 0x46, 0);
    set_h(r, 0x48, 0);
    set_clip(r, 4);
    set_b(r, kRecStep, 1);
    return 0;
  }
  set_h(r, 0x46, h(r, 0x46) + 64);
  func_8002FEA4(r, 0, h(r, 0x46), 0);
  // Heights grow downward, so a smaller y is still above the water.
  if (h(r, 0x16) < kWaterY) return 0;
  for (u32 j : {kJoint0, kJoint1, kJoint7, kJoint8}) Stg_fx_spawn_kind5_at_point(r + j);
  // The pickups need the record's joint position, so they are dropped before the release.
  Stage_pickup_drop_first(r, r + kJoint0);
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st14, Stg_step_lake_group_actor_fall, 0x8010C9CC)

// ---- state routines (each ends by setting the ended flag) ----

i32 St14_reset_lake_group_animation(Ps1Address r) {
  // This routine leaves kGroupEnded alone, so the state lasts until the flag is set elsewhere.
  set_clip(r, 0);
  return 0;
}
PC_R4_OVL(st14, St14_reset_lake_group_animation, 0x8010CAA4)

i32 St14_step_lake_group_turn_probe(Ps1Address r) {
  if (b(r, kRecSubStep) == 0) {
    set_clip(r, 0);
    set_timer(r, 30);
    set_b(r, kRecSubStep, 1);
    return 0;
  }
  // Thirty turning frames and the closing probe below make 31 steps of 8, a turn of at most 248.
  if (timer(r) > 0) {
    St14_probe_player_and_turn_heading(r, 2, 8);
    set_timer(r, timer(r) - 1);
    return 0;
  }
  const i32 way = St14_probe_player_and_turn_heading(r, 2, 8);
  // A target behind cover leaves both flags unset, even if the creature faces it.
  if (has(r, kGroupInSight)) {
    set_flags(r, kGroupSeen);
    if (way & 2) set_flags(r, kGroupInCone);
  }
  end_state(r);
  return 0;
}
PC_R4_OVL(st14, St14_step_lake_group_turn_probe, 0x8010CAAC)

i32 St14_step_wander(Ps1Address r) {
  // Sighting the player breaks off the wander at once, in whatever sub-step it stands.
  if (has(r, kGroupInSight)) {
    end_state(r);
    return 0;
  }
  switch (b(r, kRecSubStep)) {
    case 0: {  // a new choice
      // The stretch lasts 30 to 89 frames.
      set_timer(r, 30 + c_rem(psyq_rand(), 60));
      set_h(r, 0x44, 384);
      const u32 pick = rand_word(r) & 15;
      // Of 16 values, 0 to 6 go straight, 7 to 10 drift by 32, 11 to 14 drift by -32, and 15 stops
      // to turn round.
      set_h(r, kGroupDrift, pick <= 6 ? 0 : pick <= 10 ? 32 : pick <= 14 ? -32 : 0);
      if (pick == 15) {
        set_h(r, 0x44, 0);
        set_clip(r, 2);
        set_b(r, kRecSubStep, 2);
      } else {
        set_clip(r, 1);
        set_b(r, kRecSubStep, 1);
      }
      break;
    }
    case 1:
      set_yaw(r, c_add(yaw(r), h(r, kGroupDrift)));
      move(r);
      // The move is tried first and taken back if it leads off the bank, so the creature never
      // ends a frame on a blocked spot through this step.
      if (St14_group_path_is_blocked(r) != 0) {
        undo_move(r);
        set_h(r, 0x44, 0);
        set_clip(r, 2);
        set_b(r, kRecSubStep, 2);
      } else if (count_down(r)) {
        set_b(r, kRecSubStep, 0);
      }
      break;
    case 2:  // stopped: round on the clip's end
      if (clip_done(r, 2)) {
        set_clip(r, 1);
        set_yaw(r, c_add(yaw(r), 2048));
        // Two frames pass after the half turn before a new choice is made.
        set_timer(r, 2);
        set_b(r, kRecSubStep, 3);
      }
      break;
    default:
      if (count_down(r)) set_b(r, kRecSubStep, 0);
      break;
  }
  // The height is pinned every frame, so wandering cannot leave the bank's level.
  put_y(r, kBankY);
  return 0;
}
PC_R4_OVL(st14, St14_step_wander, 0x8010CB98)

i32 St14_step_walk_and_turn(Ps1Address r) {
  // The side is worked out anew on each call. The jump and the slide do not read it, so passing
  // the middle there does no harm.
  const bool west = x_of(r) < kChannelMiddle;
  switch (b(r, kRecSubStep)) {
    case 0: {  // face along the bank: away from the water, or at it when past the run-up point
      set_h(r, kGroupYawFrom, yaw(r));
      // Yaw 1024 leads toward lower x and 3072 toward higher x. On the west bank 1024 is away from
      // the water; on the east bank it is toward it.
      set_h(r, kGroupYawTo, west || x_of(r) <= kEastRunUp ? (west ? 1024 : 3072) : 1024);
      set_timer(r, 30);
      set_h(r, 0x44, 0);
      set_clip(r, 1);
      set_b(r, kRecSubStep, 1);
      break;
    }
    case 1: {
      set_timer(r, timer(r) - 1);
      // The turn is reckoned from the stored start yaw, not the present one, so rounding does not
      // pile up; the exact target is set when the timer runs out.
      const i32 from = h(r, kGroupYawFrom);
      set_yaw(r, between(from, yaw_gap(from, h(r, kGroupYawTo)), 30 - timer(r), 30));
      if (timer(r) <= 0) {
        set_yaw(r, h(r, kGroupYawTo));
        set_h(r, 0x44, kWalkSpeed);
        // Already heading for the water: no walk out to the edge.
        set_b(r, kRecSubStep, !west && x_of(r) > kEastRunUp ? 4 : 2);
      }
      break;
    }
    case 2:  // out to the bank's far edge
      move(r);
      put_y(r, kBankY);
      // The edge is tested after the move, so the creature may stand slightly past it when it
      // stops.
      if (west ? x_of(r) < kWestEdge : x_of(r) > kEastEdge) {
        set_h(r, 0x44, 0);
        set_clip(r, 2);
        set_b(r, kRecSubStep, 3);
      }
      break;
    case 3:
      if (clip_done(r, 2)) {
        set_yaw(r, c_add(yaw(r), 2048));
        set_clip(r, 1);
        set_h(r, 0x44, kWalkSpeed);
        set_b(r, kRecSubStep, 4);
      }
      break;
    case 4:  // back to the run-up point
      move(r);
      put_y(r, kBankY);
      if (west ? x_of(r) >= kWestRunUp : x_of(r) <= kEastRunUp) {
        set_h(r, 0x44, 0);
        set_clip(r, 8);
        set_b(r, kRecSubStep, 5);
      }
      break;
    case 5:
      if (clip_done(r, 8)) {
        set_clip(r, 9);
        set_b(r, kRecSubStep, 6);
      }
      break;
    case 6:
      if (clip_done(r, 9)) {
        set_clip(r, 10);
        set_h(r, 0x44, kWalkSpeed);
        // The jump has no upward push: the fall starts at 0 and gains 64 each frame.
        set_h(r, 0x46, 0);
        set_b(r, kRecSubStep, 7);
      }
      break;
    case 7:  // the jump: down into the channel
      set_h(r, 0x46, h(r, 0x46) + 64);
      move(r);
      if (h(r, 0x16) >= kWaterY) {
        // Snapping to the middle and the water level gives later leaps the same starting point,
        // however far the last step overshot.
        put_x(r, kChannelMiddle);
        put_y(r, kWaterY);
        set_h(r, 0x46, 0);
        set_clip(r, 11);
        set_b(r, kRecSubStep, 8);
      }
      break;
    default:  // sliding to a stop
      // The speed falls by 32 a frame and is held at 0, where the state ends.
      set_h(r, 0x44, std::max(0, h(r, 0x44) - 32));
      if (h(r, 0x44) == 0) {
        set_clip(r, 0);
        end_state(r);
        break;
      }
      move(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_walk_and_turn, 0x8010CDB0)

i32 St14_step_forward_leap(Ps1Address r) {
  switch (b(r, kRecSubStep)) {
    case 0:
      set_clip(r, 12);
      set_b(r, kRecSubStep, 1);
      break;
    case 1:
      if (clip_done(r, 12)) {
        set_h(r, 0x44, 512);
        set_h(r, 0x46, -1024);
        // Sixteen frames of +64 bring -1024 exactly to 0, so the rise ends at its top and the
        // remaining steps move level.
        set_timer(r, 16);
        set_clip(r, 13);
        sound_at(kSoundLeap, r);
        set_b(r, kRecSubStep, 2);
      }
      break;
    case 2:
      set_h(r, 0x46, h(r, 0x46) + 64);
      move(r);
      if (count_down(r)) {
        set_h(r, 0x46, 0);
        set_clip(r, 14);
        set_b(r, kRecSubStep, 3);
      }
      break;
    case 3:
      move(r);
      if (clip_done(r, 14)) {
        set_clip(r, 15);
        set_h(r, 0x44, 384);
        set_b(r, kRecSubStep, 4);
      }
      break;
    default:
      move(r);
      if (clip_done(r, 15)) {
        // The sight probe is reset after the leap, before the next state relies on it.
        Chase_reset(r + kGroupProbe);
        set_clip(r, 1);
        end_state(r);
      }
      break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_forward_leap, 0x8010D1E4)

i32 St14_step_interpolated_leap_and_turn(Ps1Address r) {
  switch (b(r, kRecSubStep)) {
    case 0: {
      std::memcpy(ps1_to_host(r + kGroupFrom), ps1_to_host(r + 0x14), 8);
      // The target begins as the present position, so a creature about to attack leaps on the spot
      // and only turns.
      std::memcpy(ps1_to_host(r + kGroupTo), ps1_to_host(r + 0x14), 8);
      set_h(r, kGroupYawFrom, yaw(r));
      if (has(r, kGroupSeen) && may_attack(r)) {
        set_h(r, kGroupYawTo, Bearing_between_svec(r + 0x14, kPlayerPos));
      } else {
        set_h(r, kGroupTo, kChannelMiddle);
        // With no attack to follow, it faces one of the two banks at random.
        set_h(r, kGroupYawTo, (rand_word(r) & 1) ? 3072 : 1024);
      }
      set_timer(r, 30);
      set_h(r, kGroupTimerStart, 30);
      set_clip(r, 16);
      set_b(r, kRecSubStep, 1);
      break;
    }
    case 1:
      if (clip_done(r, 16)) {
        set_clip(r, 17);
        set_h(r, 0x46, -1024);
        sound_at(kSoundLeap, r);
        set_b(r, kRecSubStep, 2);
      }
      break;
    case 2: {
      set_h(r, 0x46, h(r, 0x46) + 64);
      // With -1024 at the start and +64 a frame, the falling clip comes in on the 16th frame of
      // 30.
      if (h(r, 0x46) >= 0) set_clip(r, 18);
      // Only the height goes through the move; x and yaw are set by share of the 30 frames.
      func_8002FEA4(r, 0, h(r, 0x46), 0);
      set_timer(r, timer(r) - 1);
      const i32 done = 30 - timer(r);
      put_x(r, between(h(r, kGroupFrom), h(r, kGroupTo) - h(r, kGroupFrom), done, 30));
      set_yaw(r, between(h(r, kGroupYawFrom), yaw_gap(h(r, kGroupYawFrom), h(r, kGroupYawTo)), done, 30));
      if (timer(r) <= 0) {
        // The 30 vertical speeds add up to -960, not 0, so the final copy is what brings the
        // creature back to its starting height.
        for (u32 a = 0; a < 3; ++a) {
          set_h(r, 0x14 + 2 * a, h(r, kGroupTo + 2 * a));
          set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, kGroupTo + 2 * a), 16)));
        }
        set_yaw(r, h(r, kGroupYawTo));
        set_h(r, 0x46, 0);
        set_clip(r, 19);
        set_b(r, kRecSubStep, 3);
      }
      break;
    }
    default:
      if (clip_done(r, 19)) end_state(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_interpolated_leap_and_turn, 0x8010D374)

i32 St14_step_timed_clip_05_to_07(Ps1Address r) {
  switch (b(r, kRecSubStep)) {
    case 0:
      set_clip(r, 5);
      // The clip must also have been current at the frame's start, so this cannot pass in the
      // frame that first asks for clip 5.
      if (clip_done(r, 5)) {
        set_clip(r, 6);
        set_timer(r, 60);
        set_b(r, kRecSubStep, 1);
      }
      break;
    case 1: {
      St14_probe_player_and_turn_heading(r, 2, 16);
      set_timer(r, timer(r) - 1);
      const i16 t = timer(r);
      // The timer starts at 60, so the three waves leave after 12, 28 and 44 frames.
      if (t == 48 || t == 32 || t == 16) St14_spawn_effect_5_and_play_sound_193(r);
      if (t <= 0) {
        set_clip(r, 7);
        set_b(r, kRecSubStep, 2);
      }
      break;
    }
    default:
      if (clip_done(r, 7)) end_state(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_timed_clip_05_to_07, 0x8010D6C0)

i32 St14_step_clip_03_then_flag(Ps1Address r) {
  // Asking again each frame is harmless, since the clip restarts only when its number changes.
  set_clip(r, 3);
  if (clip_done(r, 3)) end_state(r);
  return 0;
}
PC_R4_OVL(st14, St14_step_clip_03_then_flag, 0x8010D7D8)

i32 St14_step_clip_04_then_flag(Ps1Address r) {
  set_clip(r, 4);
  if (clip_done(r, 4)) end_state(r);
  return 0;
}
PC_R4_OVL(st14, St14_step_clip_04_then_flag, 0x8010D834)

// ---- The splash: a column that rises and leaves a ring, or the ring ----

namespace {

i16 at16(Ps1Address a) { return ps1_load<i16>(a); }
void add_at16(Ps1Address a, i32 d) { ps1_store<i16>(a, c_s16(c_add(at16(a), d))); }
// The level is repeated in three bytes: 0x40 adds 0x404040 to the base word.
u32 grey(i32 level) { return kWaterFxGrey | static_cast<u32>(level & 0xFF) * 0x010101u; }
// Only the nine rotation words are written, 18 bytes in all.
void put_matrix(Ps1Address at, const GteMatrix& m) {
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) ps1_store<i16>(at + 6 * i + 2 * j, m.m[i][j]);
}
// diag(x, y, z) turned about y: the splash faces the channel from its side.
void splash_matrix(Ps1Address s, i32 x, i32 y, i32 z) {
  GteMatrix m{};
  m.m[0][0] = c_s16(x);
  m.m[1][1] = c_s16(y);
  m.m[2][2] = c_s16(z);
  RotMatrixY((ps1_r8(s + kSplashVariant) & 2) ? 1024 : -1024, &m);
  put_matrix(s + kSplashMatrix, m);
}
// A column's width share of its height: 3/4 for odd variants, else 1/2.
i32 column_width(Ps1Address s, i32 height) {
  // A height of 400 gives a width of 300 for odd variants and 200 for even ones.
  return (ps1_r8(s + kSplashVariant) & 1) ? c_sra(c_mul(height, 3), 2) : c_sra(height, 1);
}

}  // namespace

i32 St14_init_growing_fading_effect(Ps1Address s) {
  auto& e = ps1_rec<ObjectHeader>(s);
  e.flags = c_u8(e.flags | 2);
  const u32 sub = e.subtype;
  const u32 v = ps1_r8(s + kSplashVariant);
  ps1_store<i16>(s + kSplashSize, 0);
  // Odd variants take the entry after their subtype's growth.
  ps1_store<i16>(s + kSplashGrow, at16(kSplashGrowth + 2 * (sub + (v & 1))));
  ps1_store<i16>(s + kSplashGrowStep, at16(kSplashGrowthStep + 2 * sub));
  ps1_store<i16>(s + kSplashRise, at16(kSplashRiseSpeed + 2 * sub));
  ps1_store<i16>(s + kSplashRiseStep, at16(kSplashRiseAccel + 2 * sub));
  ps1_store<i16>(s + kSplashHeight, 0);
  func_8002F9C4(s, s + 3);
  // An all-zero scale keeps the splash from showing until its first step.
  splash_matrix(s, 0, 0, 0);
  ps1_w8(s + kSplashFade, 0x80);
  ps1_w8(s + kSplashTimer, ps1_r8(kSplashTimers + sub));
  ps1_w8(s + kSplashState, 0);
  ps1_w32(s + kSplashColour, kWaterFxColour);
  e.mode = 1;
  return 0;
}
PC_R4_OVL(st14, St14_init_growing_fading_effect, 0x801053F0)

i32 St14_step_growing_fading_effect(Ps1Address s) {
  // Ring and column both run through these two sums, but only the ring uses the size they give.
  add_at16(s + kSplashGrow, at16(s + kSplashGrowStep));
  add_at16(s + kSplashSize, at16(s + kSplashGrow));
  if (ps1_r8(s + 3) != 0) {  // the ring
    u8 t = ps1_r8(s + kSplashTimer);
    // The guard keeps a spent timer at 0 instead of wrapping to 255.
    if (t != 0) ps1_w8(s + kSplashTimer, --t);
    ps1_w32(s + kSplashColour, grey(4 * t));
    // The ring ends when its growth turns negative, not when its timer runs out.
    if (at16(s + kSplashGrow) < 0) {
      func_80031988(s);
      return 0;
    }
    const i32 size = at16(s + kSplashSize);
    splash_matrix(s, size, size, size);
    return 0;
  }
  if (ps1_r8(s + kSplashState) == 0) {  // the column rises
    add_at16(s + kSplashRise, at16(s + kSplashRiseStep));
    add_at16(s + kSplashHeight, at16(s + kSplashRise));
    const i32 height = at16(s + kSplashHeight);
    if (at16(s + kSplashRise) <= 0) {
      // Its top reached: the width is kept in the growth step from here on.
      ps1_store<i16>(s + kSplashGrowStep, c_s16(column_width(s, height)));
      ps1_w8(s + kSplashState, 1);
      // If no slot is free the column sinks without leaving a ring.
      if (const Ps1Address ring = func_80031618()) {
        ps1_w8(ring, 5);
        ps1_w16(ring + 2, kSplashRingWord);
        // The ring takes over the variant, so it faces the same way as its column.
        ps1_w8(ring + kSplashVariant, ps1_r8(s + kSplashVariant));
        std::memcpy(ps1_to_host(ring + kSplashPos), ps1_to_host(s + kSplashPos), 6);
      }
    }
    const i32 width = column_width(s, height);
    splash_matrix(s, width, width, c_mul(height, 2));
    return 0;
  }
  // From 0x80 in steps of 16 the column is dark after 8 frames, unless its height drops below 0
  // first.
  const i32 fade = std::max(0, ps1_r8(s + kSplashFade) - 16);
  ps1_w8(s + kSplashFade, c_u8(fade));
  ps1_w32(s + kSplashColour, grey(fade));
  add_at16(s + kSplashHeight, -50);
  add_at16(s + kSplashGrowStep, 20);
  const i32 height = at16(s + kSplashHeight);
  if (height < 0 || fade == 0) {
    func_80031988(s);
    return 0;
  }
  const i32 width = at16(s + kSplashGrowStep);
  splash_matrix(s, width, width, c_mul(height, 2));
  return 0;
}
PC_R4_OVL(st14, St14_step_growing_fading_effect, 0x80105578)

// ---- The wave: a widening arc that runs along the water ----

namespace {

void wave_matrix(Ps1Address r, i32 wide) {
  // Adding 1024 tilts the model by a quarter turn.
  const GteVectorShort angles{c_s16(c_add(h(r, kWaveTilt), 1024)), h(r, kWaveYaw), 0, 0};
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  // A scale of 4096 is full size, so the height stays at an eighth while the other two axes widen.
  const GteVectorLong by{wide, 512, wide, 0};
  ScaleMatrix(&m, &by);
  put_matrix(r + kWaveMatrix, m);
}
// One frame's move by the velocity (whole units) and the drawn position.
void wave_move(Ps1Address r) {
  auto& o = ps1_rec<ObjectRecord>(r);
  for (u32 a = 0; a < 3; ++a) {
    // The velocity is in whole units, hence the shift before it joins the 16.16 position.
    o.pos_fx[a] = c_add(o.pos_fx[a], c_sll(o.vel[a], 16));
    o.pos[a] = c_s16(c_sra(o.pos_fx[a], 16));
    ps1_store<i16>(r + kWaveDrawPos + 2 * a, o.pos[a]);
  }
}
void wave_keep_previous(Ps1Address r) {
  auto& o = ps1_rec<ObjectRecord>(r);
  for (u32 a = 0; a < 3; ++a) {
    o.prev_pos[a] = o.pos[a];
    o.prev_pos_fx[a] = o.pos_fx[a];
  }
}

}  // namespace

i32 St14_append_near_object_and_clear_slots(Ps1Address r) {
  // The reach grows by 3 with each frame of age: 64 at age 0, 94 at age 10.
  func_800341BC(r + 0x14, c_add(c_mul(b(r, kWaveAge), 3), 64), 0, 0xA000, b(r, 1), r + kWaveResult, 0x8000020, 0,
                128);
  std::memset(ps1_to_host(r + kWaveResult), 0, 16);
  return 0;
}
PC_R4_OVL(st14, St14_append_near_object_and_clear_slots, 0x801123AC)

i32 St14_init_expanding_effect(Ps1Address r) {
  auto& o = ps1_rec<ObjectRecord>(r);
  o.flags = c_u8(o.flags | 6);
  o.collision_vec = kWaveProbeRow;
  std::memset(ps1_to_host(r + kWaveResult), 0, 16);
  wave_matrix(r, 512);
  const i32 turn = h(r, kWaveYaw);
  // rsin peaks at 4096, so the wave runs 50 units a frame: yaw 1024 gives -50 in x, yaw 0 gives
  // -50 in z.
  o.vel[0] = c_s16(c_div(-c_mul(25, rsin(turn)), 2048));
  o.vel[1] = 0;
  o.vel[2] = c_s16(c_div(-c_mul(25, rcos(turn)), 2048));
  o.accel[0] = o.accel[1] = o.accel[2] = 0;
  ps1_w32(r + kWaveColour, kWaterFxColour);
  wave_move(r);
  // Taken after the first move, so the previous and present positions start out equal.
  wave_keep_previous(r);
  func_8002F9C4(r, r + 3);
  St14_append_near_object_and_clear_slots(r);
  o.mode = 1;
  set_b(r, kWaveAge, 0);
  return 0;
}
PC_R4_OVL(st14, St14_init_expanding_effect, 0x80111FF4)

i32 St14_step_expanding_fading_effect(Ps1Address r) {
  // Contact ends the wave at once, before it ages or moves.
  if (Contact_probe_and_damage(r, 0) != 0) {
    func_800318D8(r);
    return 0;
  }
  const i32 n = b(r, kWaveAge) + 1;
  if (n > kWaveLastAge) {
    func_800318D8(r);
    return 0;
  }
  set_b(r, kWaveAge, n);
  // While fading, age 24 would give a level of 64 and age 31 a level of 8.
  ps1_w32(r + kWaveColour, n >= kWaveFadeAge ? grey((32 - n) * 8) : kWaterFxColour);
  wave_matrix(r, 512 + 32 * n);
  // The old position must be kept before the move, the reverse of the order used at the start.
  wave_keep_previous(r);
  wave_move(r);
  // An old wave is still drawn and still moves, but no longer registers a hit volume.
  if (n < kWaveHitAges) St14_append_near_object_and_clear_slots(r);
  return 0;
}
PC_R4_OVL(st14, St14_step_expanding_fading_effect, 0x801121D0)

}  // namespace st14

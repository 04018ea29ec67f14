/*
 * Turns the hit word in the player's record into lost life, a stagger count and one of two
 * reactions, then plays those reactions step by step. Player_hit_react_part_0 works out damage and
 * side, and writes the state, step and sub-step that the slide and knock-down actions read on
 * later calls. The hit side stays in the record until the reaction is over, so further hits keep
 * the first side. Both reactions normally leave through the landing action, but a knock-down with
 * life below 0 leads to the dead mode.
 */
#include "game/actors/player_hits.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr i32 kActionSlide = 11, kActionKnockDown = 12, kActionJumpLand = 8;
constexpr u8 kModeDead = 2;
// Added to the vertical speed on each airborne call; positive is down.
constexpr i32 kGravity = 48;

PlayerRecord& rec(Ps1Address r) { return ps1_rec<PlayerRecord>(r); }
i32 life(Ps1Address r) { return ps1_load<i16>(r + kPlayerLifeAt); }

// MENDED: life has no lower bound, but the 16-bit store would wrap a deep
// negative life round to a large positive one: it stops at the i16 floor.
void set_life(Ps1Address r, i32 v) { ps1_store<i16>(r + kPlayerLifeAt, c_s16(v < -32768 ? -32768 : v)); }

void set_face(PlayerRecord& p, u8 cell) {
  p.face_cells[0] = cell;
  p.face_cells[1] = cell;
}

void set_action(PlayerRecord& p, i32 action, i32 phase) {
  p.state = c_u8(action);
  p.step = c_u8(phase);
}

// Both reactions start alike: the weapon ends, the face shows the hurt, the
// voice on channel 22 stops and the camera stops following.
void reaction_setup(Ps1Address r, i32 sound) {
  Actor_action_flags_reset(r);
  PlayerRecord& p = rec(r);
  set_face(p, 1);
  p.dash_counter = 0;
  Sound_key_off_voice(22);
  Sound_queue_command(sound, 0, 0);
  Camera_reset_follow_state();
}

void get_up(Ps1Address r, i32 clip) {
  Actor_anim_request(r, clip, 0, 1);
  {
    PlayerRecord& p = rec(r);
    // Folding the offset into the yaw before clearing it keeps the body's facing: moves use yaw
    // minus offset, which is the same before and after.
    p.angle[1] = c_s16(c_sub(p.angle[1], p.body_yaw_offset));
    p.travel_quadrant = 0;
    p.body_yaw_offset = 0;
  }
  Camera_replace_queued_command(kCameraRecentreCommand);
  Hud_life_gauge_close();
  PlayerRecord& p = rec(r);
  ps1_w8(r + kPlayerHitSideAt, 0);
  set_action(p, kActionJumpLand, 6);
  set_face(p, 0);
  // A hit state other than 0 keeps Player_records_update from testing the body sphere, so no new
  // hit is taken through it until the blink is over.
  p.hit_state = 1;
  p.blink_frames = 48;
}

void fly(Ps1Address r) {
  PlayerRecord& p = rec(r);
  // Gravity comes before the move. A launch at -352 rises by 304 on the first call here and turns
  // downward on the eighth, when the speed is +32.
  p.vel[1] = c_s16(c_add(p.vel[1], kGravity));
  Actor_move_local(r, p.vel[0], p.vel[1], p.vel[2]);
}

bool clip_ended(Ps1Address r) { return anim_state(r).control == 0xFF; }

}  // namespace

void Player_hit_react(Ps1Address record) {
  // While the scene work is active, hits neither hurt nor let the stagger decay.
  if (ps1_rec<SceneWork>(kSceneWorkAddr).active == 0) Player_hit_react_part_0(record);
}
PC_R4_FN(Player_hit_react, PLACEHOLDER)

void Player_hit_react_part_0(Ps1Address record) {
  PlayerRecord& p = rec(record);
  const u32 hit = p.hit_word;
  const i32 damage = static_cast<i32>(hit & kHitDamageMask);
  // The knock-down bit alone, without damage, ends here too. Calls without a hit take 4 off the
  // stagger, so only hits close together add up; during a slide or knock-down it is held.
  if (damage == 0 && (hit & kHitReactAlways) == 0) {
    if (p.state != kActionSlide && p.state != kActionKnockDown) {
      const i32 s = c_sub(ps1_load<i8>(record + kPlayerStaggerAt), 4);
      ps1_store<i8>(record + kPlayerStaggerAt, c_s8(s < 0 ? 0 : s));
    }
    return;
  }
  // Armour above 4 (only from saves or debug data) makes d negative and heals: kept.
  i32 d = 0;
  if (damage != 0) {
    // Armour takes off quarters: damage 10 with armour 1 gives 10 - 2 = 8. Full armour, 4, would
    // leave 0, so at least 1 is taken.
    d = c_sub(damage, c_sra(c_mul(damage, p.armour), 2));
    if (d == 0) d = 1;
  }

  const u8 given = ps1_r8(record + kPlayerHitSideAt);
  i32 side = given;
  // 0 asks for the side to be worked out and bit 0x80 brings a preset one. A plain side is left
  // from a reaction still going on, whose body turn must not be applied twice.
  if (given == 0 || (given & 0x80) != 0) {
    if (given == 0) {
      const i32 bearing = p.hit_source_is_point != 0
                              ? Bearing_between_svec(record + 0x190, record + 0x14)
                              : c_add(ratan2(p.hit_source[0], p.hit_source[2]), 2048);
      // Adding 512 centres each quarter on its side. With yaw and offset 0, bearing 0 gives 512 >>
      // 10 = 0, side 1; bearing 1024 gives side 2 and bearing 3072 side 4.
      side = (c_sra(c_add(c_sub(c_add(static_cast<u16>(p.body_yaw_offset), 512), p.angle[1]), bearing), 10) & 3) + 1;
    } else {
      side = given & 0x7F;
      if (side == 1) p.body_yaw_offset = c_s16(c_add(p.body_yaw_offset, 2048));
    }
    ps1_w8(record + kPlayerHitSideAt, c_u8(side));
    // A quarter turn of the body makes a hit from side 2 or 4 read as side 3, so the slide needs
    // only a forward and a backward form. The quadrant moves along to stay in step with the
    // offset.
    if (side == 2) {
      p.body_yaw_offset = c_s16(c_add(p.body_yaw_offset, 1024));
      p.travel_quadrant = c_u8((p.travel_quadrant + 1) & 3);
    } else if (side == 4) {
      p.body_yaw_offset = c_s16(c_sub(p.body_yaw_offset, 1024));
      p.travel_quadrant = c_u8((p.travel_quadrant - 1) & 3);
    }
  }

  p.weapon_action = 0;
  p.weapon_followup = 0;
  if (hit & kHitReactAlways) Hud_check_or_open_life_gauge(d);
  if (hit & kHitKnockDown) Hud_hold_life_gauge_open();

  bool knocked = false;
  // Life and stagger change only if one of these checks passes. Otherwise a living player keeps
  // both, and the gauge is called with the damage instead.
  if (Hud_check_or_open_life_gauge(0) != 0 || Hud_test_inhibit_after_cooldown() != 0) {
    const i32 before = life(record);
    const i32 after = c_sub(before, d);
    // The hit that uses up the life stops at exactly 0; only a later loss goes below. With life 5,
    // a hit of 8 leaves 0 and the next one -8.
    if (before > 0 && after <= 0) {
      set_life(record, 0);
      Hud_hold_life_gauge_open();
    } else {
      set_life(record, after);
    }
    // QUIRK: the accumulator is a signed byte; a big enough hit wraps it
    // negative and then counts as no stagger at all.
    const i8 stagger = c_s8(c_add(ps1_load<i8>(record + kPlayerStaggerAt), d));
    ps1_store<i8>(record + kPlayerStaggerAt, stagger);
    // With threshold 0 a total of 17 knocks down, with threshold 1 it takes 33. Starting at step 1
    // skips the opening frames of the clip.
    if (stagger > (rec(record).stagger_threshold + 1) * 16) {
      set_action(rec(record), kActionKnockDown, 1);
      knocked = true;
    }
  } else if (life(record) <= 0) {
    Hud_hold_life_gauge_open();
  } else {
    Hud_check_or_open_life_gauge(d);
  }

  // Skipped after a stagger knock-down, since it could replace that with a slide or set its step
  // back to 0.
  if (!knocked) Actor_hit_reaction_start(record, hit);
  PlayerRecord& q = rec(record);
  q.angle[1] = c_s16(c_add(q.angle[1], (psyq_rand() & 0x100) ? 128 : -128));
  // Read by the slide on each step to choose its direction, so it must not change until the slide
  // ends.
  q.sub_step = side == 1 ? 1 : 0;
}
PC_R4_FN_NAMED(Player_hit_react_part_0, "Player_hit_react.part.0", PLACEHOLDER)

i32 Actor_hit_reaction_start(Ps1Address record, u32 hit) {
  PlayerRecord& p = rec(record);
  if (p.airborne != 0 || (hit & (kHitReactAlways | kHitKnockDown)) != 0 || life(record) <= 0) {
    set_action(p, kActionKnockDown, 0);
  } else if (!(p.state == kActionSlide && p.step <= 1)) {
    set_action(p, kActionSlide, 0);
  }
  return p.state;
}
PC_R4_FN(Actor_hit_reaction_start, PLACEHOLDER)

void Actor_action_slide_from_hit(Ps1Address record) {
  const bool front = rec(record).sub_step == 1;  // hit from side 1: slide forward
  switch (rec(record).step) {
    case 0: {
      Actor_anim_request(record, front ? 33 : 32, 0, 1);
      rec(record).vel[0] = front ? 512 : -512;
      reaction_setup(record, 151);
      PlayerRecord& p = rec(record);
      p.vel[1] = 0;
      p.vel[2] = 0;
      Actor_move_local(record, p.vel[0], 0, 0);
      PlayerRecord& q = rec(record);
      q.step = 1;
      q.aim_pitch = 0;
      return;
    }
    case 1:
      if (anim_state(record).cue != 1) return;
      rec(record).step = 2;
      [[fallthrough]];
    case 2: {
      PlayerRecord& p = rec(record);
      // Eight calls bring 512 to exactly 0, which is the only way to step 3, so the start speed
      // must stay a multiple of 64.
      p.vel[0] = c_s16(c_add(p.vel[0], front ? -64 : 64));
      if (p.vel[0] != 0)
        Actor_move_local(record, p.vel[0], p.vel[1], p.vel[2]);
      else
        p.step = 3;
      return;
    }
    case 3:
      if (!clip_ended(record)) return;
      {
        PlayerRecord& p = rec(record);
        ps1_w8(record + kPlayerHitSideAt, 0);
        set_action(p, kActionJumpLand, 6);
        set_face(p, 0);
      }
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_slide_from_hit, PLACEHOLDER)

void Actor_action_reel_from_hit(Ps1Address record) {
  switch (rec(record).step) {
    case 0:
    case 1: {
      // From step 0 this set-up runs on two calls, the second asking for frame 6; from step 1 it
      // runs once.
      Actor_anim_request(record, 34, rec(record).step == 0 ? 0 : 6, 1);
      rec(record).vel[2] = 0;
      reaction_setup(record, 152);
      {
        PlayerRecord& p = rec(record);
        p.vel[0] = -512;
        p.vel[1] = -352;
      }
      Actor_move_local(record, -512, -352, 0);
      PlayerRecord& p = rec(record);
      p.airborne = 1;
      p.hit_state = -1;
      p.step = c_u8(p.step + 1);
      p.aim_pitch = 0;
      return;
    }
    case 2:
      if (rec(record).airborne != 0) {
        // If the cue comes before the ground does, the fall ends in step 4 with the harder landing
        // instead of step 3.
        if (anim_state(record).cue == 1) rec(record).step = 4;
        fly(record);
        return;
      }
      Actor_anim_request(record, 35, 0, 1);
      Sound_queue_command(153, 0, 0);
      rec(record).step = 3;
      return;
    case 3:
      if (!clip_ended(record)) return;
      // Life 0 still gets up; only a value below 0 is death.
      if (life(record) >= 0) {
        get_up(record, 37);
      } else {
        rec(record).mode = kModeDead;
        rec(record).state = 0;
      }
      return;
    case 4:
      if (rec(record).airborne != 0) {
        fly(record);
        return;
      }
      Actor_anim_request(record, 36, 0, 1);
      // The hard landing can cost 8 more with no stop at 0, so a player who was knocked down to
      // life 0 may die in step 5.
      if (Hud_check_or_open_life_gauge(8) != 0 && rec(record).stagger_threshold == 0)
        set_life(record, c_sub(life(record), 8));
      Camera_set_shake_from_distance(30, 1024, 10240, record + 0x14);
      Sound_queue_command(153, 0, 0);
      rec(record).step = 5;
      return;
    case 5:
      if (!clip_ended(record)) return;
      if (life(record) < 0) {
        rec(record).mode = kModeDead;
        rec(record).state = 0;
      } else {
        get_up(record, 41);
      }
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_reel_from_hit, PLACEHOLDER)

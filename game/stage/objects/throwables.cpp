/*
 * Takes a thrown object from launch through flight and bounces to a blink and a burst.
 * Stg_throwable_run calls the routine of the record's mode and then queues the hit sphere, so the
 * sphere's result is read by a later frame's step. The flight and blink steps read that result
 * first, then save the old position, move, test for contact and place the sprite. The speed field
 * is the launch strength until Stg_throwable_launch has used it; from then on it is the sphere's
 * result word. Passive objects queue no sphere.
 */
#include "game/stage/objects/throwables.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/launched_motion.h"

namespace {

ThrowableRecord& thr(Ps1Address r) { return ps1_rec<ThrowableRecord>(r); }
u8& flight_frames(ThrowableRecord& t) { return t.spawn[0]; }
u8& blink_count(ThrowableRecord& t) { return t.spawn[1]; }
u8& frame_index(ThrowableRecord& t) { return t.spawn[3]; }
// The step field serves as a flag: launch clears it and knock_back sets it.
bool returned(const ThrowableRecord& t) { return t.step != 0; }
bool passive(const ThrowableRecord& t) { return (t.subtype & 1) != 0; }

// The sprite cell of the current frame, from the subtype's frame table.
void frame_cell(Ps1Address r, const stg::Throwable& k) {
  auto& t = thr(r);
  // Subtype bit 7 picks the second table. Entries are 4 bytes apart and bytes 0 and 2 are used, so
  // frame 5 reads offsets 20 and 22.
  const Ps1Address e = (t.subtype & 0x80 ? k.frames_b() : k.frames) + 4u * frame_index(t);
  t.sprite.cell[0] = ps1_r8(e);
  t.sprite.cell[1] = ps1_r8(e + 2);
}

void draw_words(ThrowableRecord& t) {
  ps1_w32(ps1_from_host(&t.sprite), kThrowableSprite);
  t.sprite.colour = kThrowableGrey;
}

void hit_point(ThrowableRecord& t, i32 lift) {
  t.sprite.pos[0] = t.pos[0];
  t.sprite.pos[1] = c_s16(t.pos[1] - lift);
  t.sprite.pos[2] = t.pos[2];
}

// Has to run before move, or the old position would already be overwritten.
void keep_previous(ThrowableRecord& t) {
  for (u32 a = 0; a < 3; ++a) {
    t.prev_pos[a] = t.pos[a];
    t.prev_pos_fx[a] = t.pos_fx[a];
  }
}

void move(Ps1Address r) {
  stg::Stg_integrate_clamped_velocity(r);
  func_80030150(r + 0x1C, r + 0x14);
  func_80030150(r + 0x34, r + 0x2C);
}

// The effect copies the position and the returned state, so it is filled before the record is
// freed. With no free slot the object goes without a burst.
void burst_and_free(Ps1Address r) {
  if (const Ps1Address s = func_80031618()) stg::Stg_throwable_set_break_fx(r, static_cast<i32>(s));
  thr(r).flags = 0;
  func_800318D8(r);
}

// An effect slot with the object's draw block: the impact copy of the main
// table, or stage 0x0B's splash.
void draw_copy(Ps1Address r, u8 kind) {
  const Ps1Address s = func_80031618();
  if (s == 0) return;
  auto& e = ps1_rec<EffectSlot>(s);
  e.flags = 1;
  e.kind = kind;
  e.subtype = 0;
  std::memcpy(ps1_to_host(s + 0x14), ps1_to_host(r + 0x88), kThrowableDrawBytes);
  if (kind == kFxThrowableSplash)
    for (u32 a = 0; a < 3; ++a) e.pos_b[a] = thr(r).pos[a];
}

bool at_sink(const ThrowableRecord& t) {
  return ps1_rec<GameStateBlock>(kGameStateBlockAddr).stage == kThrowableSinkStage && t.pos[1] == -1;
}

// A knock-back from the player sends the object back the way he faces.
void knock_back(ThrowableRecord& t) {
  // At yaw 0 the sine is 0 and the cosine 4096, giving a z speed of -8192; the y speed of -4096
  // points up.
  const i32 yaw = ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1];
  t.vel[0] = c_s16(c_mul(-rsin(yaw), 2));
  t.vel[1] = -4096;
  t.vel[2] = c_s16(c_mul(-rcos(yaw), 2));
  t.step = 1;
}

// Reads the sphere's result word: true when a breaking bit is set.
bool read_result(ThrowableRecord& t) {
  // Knock-back is tested first, so breaking bits in the same word are ignored.
  const u32 res = static_cast<u32>(t.speed);
  if (res & kThrowableKnockBack) {
    knock_back(t);
    return false;
  }
  return (res & (returned(t) ? kThrowableBreaksReturned : kThrowableBreaks)) != 0;
}

}  // namespace

namespace stg {

i32 Stg_throwable_run(Ps1Address r, const Throwable& k) {
  call({k.states(), 1}, thr(r).mode, r, "throwable state table");
  auto& t = thr(r);
  if (!passive(t)) {
    frame_index(t) = c_u8((frame_index(t) + 1) % 6);
    func_800341BC(r + 0x90, 32, 0, returned(t) ? 0x4000u : 0x8000u, t.id, r + 0x9C, 0x08000000u, 0, 0x80);
    Hit_queue_target(r);
  } else if (frame_index(t) == 6) {
    frame_index(t) = 0;
  }
  // A record its own step freed still casts its shadow this frame.
  func_8002C8CC(r, 60, 512, 0);
  return 0;
}

i32 Stg_throwable_launch(Ps1Address r, const Throwable& k) {
  auto& t = thr(r);
  t.step = 0;
  t.sub_step = 0;
  flight_frames(t) = 0;
  t.hit_result = 0;
  t.spawn[2] = 0;
  frame_index(t) = 0;
  // Direction 0 with speed 32 gives -4096 * 32 / 16 = -8192 on z.
  t.vel[0] = c_s16(c_div(c_mul(-rsin(t.direction), t.speed), 16));
  t.vel[2] = c_s16(c_div(c_mul(-rcos(t.direction), t.speed), 16));
  t.vel[1] = c_s16(c_sub(0, c_mul(t.lift, 256)));
  t.accel[0] = 0, t.accel[1] = 0x200, t.accel[2] = 0;
  // Cleared once the velocities are made, or the first flight step would take the launch strength
  // for a hit result.
  t.speed = 0;
  draw_words(t);
  func_80030150(r + 0x1C, r + 0x14);
  // The first sweep starts four frames behind the launch point.
  t.prev_pos_fx[0] = c_sub(t.pos_fx[0], c_mul(t.vel[0], 1024));
  // Height gets no offset, so the first sweep is level. A z speed of -8192 puts its start 8192 *
  // 1024 / 65536 = 128 units back.
  t.prev_pos_fx[1] = t.pos_fx[1];
  t.prev_pos_fx[2] = c_sub(t.pos_fx[2], c_mul(t.vel[2], 1024));
  func_80030150(r + 0x34, r + 0x2C);
  t.collision_vec = 0;
  frame_cell(r, k);
  t.flags |= 2;
  t.sprite.half_size = 32;
  t.airborne = 1;
  if (Stg_throwable_hit_bounce(r)) {
    blink_count(thr(r)) = 0;
    thr(r).mode = 4;
  } else {
    thr(r).mode = 1;
  }
  hit_point(thr(r), 16);
  return 0;
}

i32 Stg_throwable_fly(Ps1Address r, const Throwable& k) {
  auto& t = thr(r);
  bool breaks = read_result(t);
  if (!breaks) {
    t.speed = 0;
    // A passive object drops its hit result; for the others any nonzero value bursts them.
    if (passive(t))
      t.hit_result = 0;
    else
      breaks = t.hit_result != 0;
  }
  if (breaks) {
    t.speed = 0;
    burst_and_free(r);
    return 0;
  }
  t.sprite.colour = kThrowableGrey;
  keep_previous(t);
  frame_cell(r, k);
  move(r);
  if (Stg_throwable_hit_bounce(r)) {
    thr(r).mode = 3;
    blink_count(thr(r)) = 0;
  }
  // QUIRK: the counter is not reset by a knock-back, so an object that
  // reached the limit goes back to blinking on its next flight frame.
  if (flight_frames(t) < kThrowableFlightFrames) {
    flight_frames(t) = c_u8(flight_frames(t) + 1);
  } else {
    t.mode = 3;
    blink_count(t) = 0;
  }
  t.carried = 0;
  hit_point(t, 16);
  return 0;
}

i32 Stg_throwable_break(Ps1Address r, const Throwable& k) {
  auto& t = thr(r);
  // The shift rounds down, so -1.5 becomes -2. This comes first because the sprite and the burst
  // both take their place from pos.
  for (u32 a = 0; a < 3; ++a) t.pos[a] = c_s16(c_sra(t.pos_fx[a], 16));
  hit_point(t, 0);
  draw_words(t);
  frame_cell(r, k);
  t.sprite.half_size = 32;
  burst_and_free(r);
  return 0;
}

i32 Stg_step_launched_object_blink_out(Ps1Address r, const Throwable& k) {
  auto& t = thr(r);
  // Kept apart because read_result returns false for a knock-back, just as it does for no hit.
  const u32 res = static_cast<u32>(t.speed);
  // While blinking only a breaking bit bursts it; a hit result does not.
  bool breaks = read_result(t);
  if (res & kThrowableKnockBack) {
    // Back to flight. Gravity is set again because coming to rest zeroed the acceleration.
    t.mode = 1;
    t.accel[0] = 0, t.accel[1] = 0x200, t.accel[2] = 0;
  }
  if (!breaks) {
    t.speed = 0;
    // An object at rest keeps its last cell, although Stg_throwable_run may go on advancing the
    // frame index.
    if (t.vel[0] != 0 || t.vel[1] != 0 || t.vel[2] != 0) frame_cell(r, k);
    keep_previous(t);
    move(r);
    Stg_throwable_hit_bounce(r);
    hit_point(thr(r), 16);
    const u8 n = blink_count(t);
    if (n >= kThrowableBlinkFrames) {
      breaks = true;
    } else {
      blink_count(t) = c_u8(n + 1);
      // Every second frame for the first half, then every frame.
      if (n >= 15 || (n & 1))
        t.sprite.colour = (t.sprite.colour & 0xFF) != 0xFF ? kThrowableLit : kThrowableGrey;
    }
  }
  if (breaks) burst_and_free(r);
  return 0;
}

// Prepares the object for drawing without moving it. Speed is left untouched, so a launch strength
// stored there survives.
i32 Stg_throwable_draw_still(Ps1Address r, const Throwable& k) {
  auto& t = thr(r);
  draw_words(t);
  t.hit_result = 0;
  t.carried = 0;
  func_80030150(r + 0x1C, r + 0x14);
  keep_previous(t);
  hit_point(t, 16);
  frame_cell(r, k);
  t.flags |= 2;
  t.sprite.half_size = 32;
  return 0;
}

// Returns 1 only when a floor contact is slow enough to bring the object to rest; 0 covers both no
// contact and a bounce.
i32 Stg_throwable_hit_bounce(Ps1Address r) {
  const u32 hit = func_8004B414(r);
  if (hit == 0) return 0;
  auto& t = thr(r);
  i32 rest = 0;
  const bool sink = at_sink(t);
  if (hit & kMoveYLess) {
    const i32 vy = std::abs(static_cast<i32>(t.vel[1]));
    if (vy > kThrowableRestSpeed) {
      // Keeps 160/256 of the fall speed, so 4096 becomes 2560, while the sideways speeds are
      // halved. The value is still positive, which is down, when Contact_reflect_speed is called
      // with the contact bits.
      t.vel[1] = c_s16(c_sra(c_mul(vy, 160), 8));
      t.vel[0] = c_s16(c_sra(t.vel[0], 1));
      t.vel[2] = c_s16(c_sra(t.vel[2], 1));
    } else {
      for (u32 a = 0; a < 3; ++a) t.vel[a] = 0, t.accel[a] = 0;
      rest = 1;
    }
    if (sink) {
      func_800318D8(r);
      func_8001A050(kSoundThrowableSinks, r + 0x14);
      draw_copy(r, kFxThrowableSplash);
    } else {
      func_8001A050(kSoundThrowableHit, r + 0x14);
      draw_copy(r, 0x83);
    }
  } else {
    // QUIRK: in stage 0x0B a wall or ceiling contact at height -1 is silent.
    if (!sink) func_8001A050(kSoundThrowableHit, r + 0x14);
    draw_copy(r, 0x83);
  }
  Contact_reflect_speed(r + 0x44, hit);
  return rest;
}

// The slot must be nonzero, which burst_and_free checks. The subtype tells a returned object's
// burst (0x02) from an ordinary one (0x42).
i32 Stg_throwable_set_break_fx(Ps1Address r, i32 slot) {
  const auto& t = thr(r);
  auto& e = ps1_rec<EffectSlot>(static_cast<Ps1Address>(slot));
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = returned(t) ? 0x02 : 0x42;
  for (u32 a = 0; a < 3; ++a) e.pos_b[a] = t.pos[a];
  return 0;
}

}  // namespace stg

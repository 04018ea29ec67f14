// Stage overlay 0x08: the timed trial: its controller (start, attempts and
// their results, the leave request), the trial objects that break into
// pieces and fly off when struck, the arena obstacles they bounce off, and
// the best-record insertions the trials share.
#include <cstring>

#include "game/stages/st08/uptown.h"

namespace st08 {

// The trial's stage data: by level, the reward and time limit, and the
// object list of an attempt.
struct TrialLevelRow {
  /* 0x0 */ u32 reward;
  /* 0x4 */ u32 limit;
};
// Level rows are overlaid straight onto stage memory at a stride of 8, so level 2 reads the two
// words at +16 and +20; the offset and size must hold for level_row() to land on them.
QOR_AT(TrialLevelRow, limit, 0x4);
QOR_SIZE(TrialLevelRow, 8);
struct TrialSpawnRow {
  /* 0x0 */ u32 list;  // TrialObjectEntry rows
  /* 0x4 */ u8 count;
  /* 0x5 */ u8 pad_5[3];
};
QOR_AT(TrialSpawnRow, count, 0x4);
QOR_SIZE(TrialSpawnRow, 8);
struct TrialObjectEntry {
  /* 0x0 */ i16 x;
  /* 0x2 */ i16 z;
  /* 0x4 */ u8 type;  // 1 target, 0 decoy
  /* 0x5 */ u8 size;  // 0 largest, 2 smallest
};
QOR_AT(TrialObjectEntry, type, 0x4);
QOR_AT(TrialObjectEntry, size, 0x5);
// The spawn loop advances by sizeof(TrialObjectEntry), so any size other than 6 would shift each
// entry after the first.
QOR_SIZE(TrialObjectEntry, 6);

namespace {

constexpr Ps1Address kLevelRows = 0x8011422C;  // TrialLevelRow by level: u32 reward, u32 limit
constexpr Ps1Address kSpawnRows = 0x80114374;  // TrialSpawnRow by level: u32 list, u8 count
constexpr Ps1Address kProbeRows = 0x801140D0;  // 12 bytes by size index
constexpr Ps1Address kControllerModes = 0x80114394;
constexpr Ps1Address kObjectModes = 0x801140F4;
constexpr Ps1Address kObstacleProbe = 0x801143A8;
// settle_result writes this byte and state 5 of Stg_step_timed_trial reads it: 0 to 2 is a place
// in the records, 0xFF stands for a failed or unranked attempt.
constexpr Ps1Address kResultByte = 0x80118598;
constexpr u8 kObjectKind = 0x26;
// Set by the first clear of level 3; from then on clears go into the best-time table.
constexpr u32 kFlagRecords = 789;

// Controller fields.
constexpr u32 kPieces = 0x0C, kTimer = 0x48;
// Trial object fields.
constexpr u32 kType = 0x0C, kSize = 0x0D, kFlash = 0x0E, kOwner = 0x0F;
constexpr u32 kVel = 0x44, kColour = 0xB4, kHitWord = 0xBC, kContactPoint = 0xC4, kSpeed = 0xCC;

// react_to_hit tests these bits in this order and acts on the first one found, so a word with both
// knock and break set is a knock.
constexpr u32 kHitKnock = 0x20000000, kHitPush = 0x2000000, kHitBreak = 0x8000000, kHitBounce = 0x4000000;

// The level lives in the word 12 bytes past the start of the trial's first record row.
// settle_result raises it by one per clear and stops at 3.
u32 level() { return ps1_r32(best_record_row(kBestTableUptownTrial, 0) + 12); }
TrialLevelRow& level_row() { return ps1_rec<TrialLevelRow>(kLevelRows + 8 * level()); }
u32 limit() { return level_row().limit; }
u32 timer(Ps1Address c) { return ps1_r32(c + kTimer); }

// Angles run 4096 to a turn and the sine is scaled by 4096, so speed 100 at angle 1024 gives 100
// here and 0 from cosine_step.
i32 sine_step(i32 angle, i32 speed) { return c_div(c_mul(rsin(angle), speed), 4096); }
i32 cosine_step(i32 angle, i32 speed) { return c_div(c_mul(rcos(angle), speed), 4096); }

// Writes the x and z halves of the velocity and leaves the vertical half between them alone, so a
// change of course does not disturb a fall or a bounce.
void set_course(Ps1Address r, i32 bearing, i32 speed) {
  ps1_w16(r + kVel, c_u16(sine_step(bearing, speed)));
  ps1_w16(r + kVel + 4, c_u16(cosine_step(bearing, speed)));
}

// Adds 0, 10, 20 or 30 to the base, so a base of 300 gives 300 to 330.
i32 fresh_speed(i32 base) { return c_add(c_mul(psyq_rand() & 3, 10), base); }

void bind_model(Ps1Address r) { func_8002F9C4(r, r + kRecSubtype); }

// Keeps last frame's whole position, fixed-point position and angles. It has to run before move()
// changes them.
void save_previous(Ps1Address r) {
  std::memmove(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 6);
  std::memmove(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 12);
  std::memmove(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 6);
}

// Flags, kind and the controller's id of a new trial object; 0 when the pool is full.
Ps1Address take_object(Ps1Address controller_id_byte, u8 type, u8 size, u8 flash) {
  const Ps1Address r = func_80031518();
  if (r == 0) return 0;
  auto& h = ps1_rec<ObjectHeader>(r);
  h.flags = 1;
  h.kind = kObjectKind;
  ps1_w8(r + kType, type);
  ps1_w8(r + kSize, size);
  ps1_w8(r + kFlash, flash);
  // The controller is kept as its one-byte id, which St08_run_trial_thrown_object turns back into
  // an address on each run.
  ps1_w8(r + kOwner, ps1_r8(controller_id_byte));
  return r;
}

// Plays one pass through the four models of the object's type, a step on every fourth frame. A
// target (type 1) goes 5, 6, 7 and back to 4, where the flash byte is cleared; a decoy does the
// same over 0 to 3.
void flash_step(Ps1Address r) {
  if (ps1_r8(r + kFlash) == 0 || (frame_counter() & 3) != 0) return;
  const u8 first = c_u8(4 * ps1_r8(r + kType));
  u8 sub = c_u8(ps1_r8(r + kRecSubtype) + 1);
  if (sub > first + 3) {
    sub = first;
    ps1_w8(r + kFlash, 0);
  }
  ps1_w8(r + kRecSubtype, sub);
  bind_model(r);
}

// Acts on the hit word gathered since the last entry was queued. A knock draws and stores a new
// speed, while the other kinds reuse the stored one and change only the direction.
void react_to_hit(Ps1Address r, Ps1Address controller) {
  const u32 hit = ps1_r32(r + kHitWord);
  const i32 away = Bearing_between_svec(r + 0x14, kPlayerPos);
  if (hit & kHitKnock) {
    const i32 speed = fresh_speed(300);
    ps1_w32(r + kSpeed, static_cast<u32>(speed));
    set_course(r, away, speed);
    ps1_w8(r + kFlash, 1);
  } else if (hit & kHitPush) {
    set_course(r, away, static_cast<i32>(ps1_r32(r + kSpeed)));
    ps1_w8(r + kFlash, 1);
  } else if (hit & kHitBreak) {
    const bool target = ps1_r8(r + kType) != 0;
    func_8001A050(target ? 363 : 364, r + 0x14);
    // Size 2 is the last stage: such a piece is freed instead of split. With room in the pool, one
    // size 0 object takes 1 + 2 + 4 = 7 breaking hits to clear.
    if (ps1_r8(r + kSize) >= 2) {
      if (target) {
        ps1_w8(controller + kPieces, c_u8(ps1_r8(controller + kPieces) + 1));
      } else {
        // The timer counts up to the limit, so breaking a decoy's smallest piece costs 30 counts
        // of the time left.
        ps1_w32(controller + kTimer, timer(controller) + 30);
        func_80053A08(4, 44);
      }
      func_800318D8(r);
      return;
    }
    // The size must go up before the split call, which copies it into the new piece. The two
    // halves then share one size and leave a half turn apart, at 1024 to either side of the
    // bearing.
    ps1_w8(r + kSize, c_u8(ps1_r8(r + kSize) + 1));
    ps1_w8(r + kFlash, 1);
    ps1_w32(r + 0x78, kProbeRows + 12 * ps1_r8(r + kSize));
    set_course(r, c_add(away, 1024), static_cast<i32>(ps1_r32(r + kSpeed)));
    Stg_spawn_trial_split_object(r, away);
  } else if (hit & kHitBounce) {
    set_course(r, Bearing_between_svec(r + 0x14, r + kContactPoint), static_cast<i32>(ps1_r32(r + kSpeed)));
    ps1_w8(r + kFlash, 1);
  }
}

// Velocities are shifted by 12 onto positions with 16 fraction bits, so 16 is one unit per frame
// and a speed of 100 moves 6.25 units. The vertical velocity takes its acceleration before it is
// applied. The turn of 8 per frame comes full circle in 512 frames.
void move(Ps1Address r) {
  auto& o = ps1_rec<ObjectRecord>(r);
  o.pos_fx[2] = c_add(o.pos_fx[2], c_sll(o.vel[2], 12));
  o.angle[1] = c_s16(c_add(o.angle[1], 8) & 0xFFF);
  o.vel[1] = c_s16(c_add(o.vel[1], o.accel[1]));
  o.pos_fx[0] = c_add(o.pos_fx[0], c_sll(o.vel[0], 12));
  o.pos_fx[1] = c_add(o.pos_fx[1], c_sll(o.vel[1], 12));
  func_80030150(r + 0x1C, r + 0x14);
}

// The result of an attempt that ended (its message opens in window 0).
void settle_result(Ps1Address c) {
  // Reaching the limit counts as a failure and returns early, so neither the records nor the level
  // change.
  const u32 t = timer(c);
  if (t >= limit()) {
    func_80053A08(0, 16);
    Sound_queue_command(34, 1, 0);
    ps1_w8(kResultByte, 0xFF);
    return;
  }
  Scene_add_fade_step(7);
  if (Sce_flag_test(kFlagRecords)) {
    const u32 place = St08_insert_trial_time_rank(best_record_row(kBestTableUptownTrial, 0), static_cast<i32>(t));
    ps1_w8(kResultByte, c_u8(static_cast<i32>(place)));
    St08_set_trial_message_value(c);
    if (place == 0) {
      func_80053A08(0, 19);
      Sound_queue_command(36, 1, 0);
      func_8001A050(366, kPlayerPos);
    } else {
      func_80053A08(0, 17);
      Sound_queue_command(35, 1, 0);
    }
  } else {
    // Before the records flag is set, clears are not ranked. Levels 0 to 2 show their reward, and
    // the first clear of level 3 gets its own message and sets the flag.
    if (level() == 3) {
      Moji_set_call_index(92);
      func_80053A08(0, 18);
      set_flag(kFlagRecords);
    } else {
      St08_set_trial_message_value(c);
      func_80053A08(0, 17);
    }
    Sound_queue_command(35, 1, 0);
    ps1_w8(kResultByte, 0xFF);
  }
  // The level goes up last because the message value above is worked out from the level just
  // played. A clear of level 2 moves to 3, and 3 stays.
  const Ps1Address lv = best_record_row(kBestTableUptownTrial, 0) + 12;
  if (ps1_r32(lv) <= 2) ps1_w32(lv, ps1_r32(lv) + 1);
}

void start_attempt_set() {
  St08_place_player_at_saved_pose_b(0, -1, 768, 0);
}

}  // namespace

i32 St08_place_player_at_saved_pose_b(i32 x, i32 y, i32 z, i32 heading) {
  auto& p = ps1_rec<PlayerRecord>(kPlayer);
  p.control_flags = c_u8(p.control_flags | 0x10);
  // The halfword puts 3 in the byte at +8 and 1 in the byte at +9 with a single little-endian
  // write.
  ps1_w16(kPlayer + 8, 0x103);
  const i32 at[3] = {x, y, z};
  // Both forms of the position come from the same 16-bit value, so they agree: z 768 is stored as
  // 768 and as 768 << 16.
  for (u32 a = 0; a < 3; ++a) {
    p.saved_pos[a] = c_s16(at[a]);
    p.saved_pos_fx[a] = c_sll(c_s16(at[a]), 16);
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = c_s16(heading);
  p.saved_angle[2] = 0;
  ps1_w8(kPlayer + 0x448, 0);
  return 0;
}

i32 St08_place_player_at_saved_pose(i32 x, i32 y, i32 z, i32 heading) {
  return St08_place_player_at_saved_pose_b(x, y, z, heading);
}

u32 St08_insert_trial_time_rank(Ps1Address first, i32 time) {
  return best_record_insert(first, static_cast<u32>(time), false);
}

u32 St08_insert_score_rank(Ps1Address first, i32 score) {
  return best_record_insert(first, static_cast<u32>(score), true);
}

// Prepares the price shown in the result message. On level 3 it adds the square of the time left
// in steps of 15, with the timer first rounded down to a multiple of 4: a limit of 1800 and a
// timer of 1203 would give (1800 - 1200) / 15 = 40, adding 1600. The timer must be below the
// limit, as the subtraction is unsigned; settle_result has returned by then if it is not.
i32 St08_set_trial_message_value(Ps1Address c) {
  const TrialLevelRow& row = level_row();
  u32 value = row.reward;
  if (level() == 3) {
    const u32 q = (row.limit - (timer(c) & ~3u)) / 15;
    value += q * q;
  }
  Moji_set_price(static_cast<i32>(value));
  return 0;
}

// Returns 1 at the time limit or once no live target is left in the pool. Decoys do not hold the
// round open, but split targets do until their last piece is gone.
i32 St08_trial_round_over(Ps1Address c) {
  if (timer(c) >= limit()) return 1;
  const u32 live = ps1_r32(kPool60.occupancy);
  for (u32 s = 0; s < kPool60.slots; ++s) {
    const Ps1Address r = kPool60.first + kPool60.size * s;
    if ((live & pool_bit(s)) == 0 || ps1_r8(r) == 0) continue;
    if (ps1_rec<ObjectHeader>(r).kind == kObjectKind && ps1_r8(r + kType) != 0) return 0;
  }
  return 1;
}

i32 Stg_spawn_trial_round_objects(Ps1Address c) {
  const TrialSpawnRow& row = ps1_rec<TrialSpawnRow>(kSpawnRows + 8 * level());
  Ps1Address at = row.list;
  const u32 count = row.count;
  for (u32 i = 0; i < count; ++i, at += sizeof(TrialObjectEntry)) {
    const TrialObjectEntry e = ps1_rec<TrialObjectEntry>(at);
    const Ps1Address r = take_object(c + 1, e.type, e.size, 0);
    // With no free slot the entry is skipped and the loop goes on to the next one.
    if (r == 0) continue;
    const u8 type = e.type;
    ps1_store<i16>(r + 0x14, e.x);
    ps1_store<i16>(r + 0x18, e.z);
    i32 y, speed;
    if (type != 0) {
      // Height is negative upwards: targets start between -127 and -232, decoys between -125 and
      // -200. Targets also start faster, at 100 to 130 against 50 to 80.
      y = c_sub(c_neg(c_mul(psyq_rand() & 15, 7)), 127);
      speed = fresh_speed(100);
    } else {
      y = c_sub(c_neg(c_mul(psyq_rand() & 15, 5)), 125);
      speed = fresh_speed(50);
    }
    ps1_w16(r + 0x16, c_u16(y));
    ps1_w32(r + kSpeed, static_cast<u32>(speed));
    // The mask leaves 16 possible headings, 256 apart.
    set_course(r, psyq_rand() & 0xF00, speed);
  }
  return 0;
}

// Makes the second half of a broken object at the same point, with the source's type, owner and
// already raised size. If the pool is full the source simply carries on alone.
i32 Stg_spawn_trial_split_object(Ps1Address src, i32 bearing) {
  const u8 type = ps1_r8(src + kType);
  const Ps1Address r = take_object(src + kOwner, type, ps1_r8(src + kSize), 1);
  if (r == 0) return 0;
  std::memmove(ps1_to_host(r + 0x14), ps1_to_host(src + 0x14), 8);
  const i32 speed = fresh_speed(type != 0 ? 100 : 50);
  ps1_w32(r + kSpeed, static_cast<u32>(speed));
  set_course(r, c_sub(bearing, 1024), speed);
  return 0;
}

i32 St08_build_thrown_object_matrix(Ps1Address r) {
  std::memmove(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 6);
  // Built in place: only the rotation is written, the matrix's own
  // translation words are left as they are (the draw takes +0xAC).
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  // The scale is 768, 576 or 384 for sizes 0, 1 and 2, where 4096 is full size. The rotation is
  // rewritten on each call before scaling, so the scale does not build up from frame to frame.
  const i32 s = 768 - 192 * ps1_r8(r + kSize);
  const GteVectorLong by{s, s, s, 0};
  ScaleMatrix(&m, &by);
  return 0;
}

// Queues the object's contact entry with an extent of 120, 90 or 60 by size, then clears the hit
// word. Clearing it here, after react_to_hit has read it, keeps one hit from being handled again
// next frame.
i32 St08_add_thrown_object_near_entry(Ps1Address r) {
  func_800341BC(r + 0x14, c_sub(120, c_mul(30, ps1_r8(r + kSize))), 0, 0x8000, ps1_r8(r + 1), r + kHitWord,
                0x4880000, 0x800000, 128);
  ps1_w32(r + kHitWord, 0);
  return 0;
}

i32 St08_init_trial_thrown_object(Ps1Address r) {
  auto& o = ps1_rec<ObjectRecord>(r);
  o.flags = c_u8(o.flags | 6);
  for (u32 a = 0; a < 3; ++a) {
    o.prev_pos[a] = o.pos[a];
    o.pos_fx[a] = c_sll(o.pos[a], 16);
    o.prev_pos_fx[a] = o.pos_fx[a];
  }
  o.vel[1] = 0;
  o.angle[0] = 0;
  o.angle[1] = 1024;
  o.angle[2] = 0;
  ps1_w32(r + 0x74, 0);
  ps1_w32(r + 0x7C, 0);
  // As a little-endian word this leaves 0 in the halfword at +0x4C and 16 in the one at +0x4E.
  ps1_w32(r + 0x4C, 0x100000);
  ps1_w32(r + kColour, 0x808080);
  o.collision_vec = kProbeRows + 12 * ps1_r8(r + kSize);
  St08_build_thrown_object_matrix(r);
  // This is the first model of the type, the one flash_step returns to, and it must be set before
  // bind_model() takes the subtype's address.
  o.subtype = c_u8(4 * ps1_r8(r + kType));
  bind_model(r);
  St08_add_thrown_object_near_entry(r);
  o.mode = 1;
  return 0;
}

// The order matters: the old pose is saved first, hits set the course before the move, and the
// matrix and contact entry are built from the position after it.
i32 Stg_step_trial_thrown_object(Ps1Address r, Ps1Address controller) {
  save_previous(r);
  flash_step(r);
  // A broken object is freed at the frame's end and still moves, collides,
  // queues its entry and its shadow this frame.
  react_to_hit(r, controller);
  move(r);
  const u32 hit = func_8004B414(r);
  if (hit != 0) {
    ps1_w8(r + kFlash, 1);
    Contact_reflect_speed(r + kVel, hit);
  }
  St08_build_thrown_object_matrix(r);
  St08_add_thrown_object_near_entry(r);
  func_8002C8CC(r, c_sub(100, c_mul(20, ps1_r8(r + kSize))), 512, 0);
  return 0;
}

i32 St08_run_trial_thrown_object(Ps1Address r) {
  const Ps1Address controller = func_80036294(ps1_r8(r + kOwner));
  return game_table_fn<i32(Ps1Address, Ps1Address)>(kObjectModes, ps1_r8(r + kRecMode), "trial object modes")(
      r, controller);
}

// Stg_step_trial_start raises the mode to 1 when the trial may begin, and Stg_step_timed_trial
// raises it to 2 when the player chooses to leave.
i32 St08_dispatch_timed_trial(Ps1Address c) {
  return stg::call({kControllerModes, 1}, ps1_r8(c + kRecMode), c, "trial controller modes");
}

i32 Stg_step_trial_start(Ps1Address c) {
  auto& h = ps1_rec<ObjectHeader>(c);
  if (h.state == 0) {
    if (func_80042238(kPlayer) != 1) return 0;
    // The first round's objects are placed here; later rounds are placed by state 8 of
    // Stg_step_timed_trial.
    Stg_spawn_trial_round_objects(c);
    Sound_request_mix_fade(16);
    start_attempt_set();
    h.state = 1;
  } else if (h.state == 1) {
    if (fade_running() || mix_fade_pending()) return 0;
    Sound_queue_command(33, 1, 0);
    func_80053A08(0, 13);
    h.mode = 1;
    // The state goes back to 0 because the next mode's routine starts its own switch from there.
    h.state = 0;
  }
  return 0;
}

i32 Stg_step_timed_trial(Ps1Address c) {
  auto& h = ps1_rec<ObjectHeader>(c);
  // A state that finishes sets go, so the next state runs in the same call; a state still waiting
  // leaves it false and ends the loop. State 1 therefore falls into state 2 and the first count is
  // made at once.
  for (bool go = true; go;) {
    go = false;
    switch (h.state) {
      case 0:
        if (window_open(0)) break;
        Sound_request_mix_fade(16);
        func_80053A08(0, c_add(22, static_cast<i32>(level())));
        h.state = 1, go = true;
        break;
      case 1:
        if (window_open(0) || mix_fade_pending()) break;
        func_80042314(kPlayer);
        func_8001A050(365, kPlayerPos);
        ps1_store<i16>(kCdVolumeLevel, 80);
        Cd_enqueue_4_id(0x2001000E);
        // Count and timer are cleared as the attempt begins, which also drops any pieces or
        // penalties from before it.
        ps1_w8(c + kPieces, 0);
        ps1_w32(c + kTimer, 0);
        func_80053A08(2, 26);
        func_80053A08(3, c_add(40, static_cast<i32>(level())));
        h.state = 2, go = true;
        break;
      case 2:
        // The test comes before the count, so the frame that ends the round adds no time.
        if (St08_trial_round_over(c)) {
          h.state = 3, go = true;
        } else {
          ps1_w32(c + kTimer, timer(c) + 1);
        }
        break;
      case 3:
        if (func_80042238(kPlayer) != 1) break;
        func_8001A050(365, kPlayerPos);
        Sound_request_mix_fade(64);
        Moji_stop_slot(2);
        Moji_stop_slot(3);
        func_80053A08(0, timer(c) < limit() ? 31 : 32);
        h.state = 4, go = true;
        break;
      case 4:
        if (window_open(0) || mix_fade_pending()) break;
        settle_result(c);
        h.state = 5, go = true;
        break;
      case 5:
        if (window_open(0)) break;
        // Places 0 to 2 become text parameters 12 to 14; any other result gets the plain message.
        if (ps1_r8(kResultByte) <= 2) {
          Moji_set_text_param(ps1_r8(kResultByte) + 12);
          func_80053A08(0, 36);
        } else {
          func_80053A08(0, 29);
        }
        h.state = 6, go = true;
        break;
      case 6:
        if (window_open(0) || Sound_seq_slot_is_playing(0)) break;
        // A nonzero answer leaves the trial. Zero plays again: states 7 to 9 set the round up
        // between two fades and return to state 0.
        if (chosen_answer() != 0) {
          h.mode = 2;
          h.state = 0;
          break;
        }
        Fade_start_task(9);
        h.state = 7, go = true;
        break;
      case 7:
        if (fade_running()) break;
        func_8002EE90(24, kHoldFree);
        h.state = 8, go = true;
        break;
      case 8:
        Stg_spawn_trial_round_objects(c);
        start_attempt_set();
        Fade_start_task(1);
        h.state = 9, go = true;
        break;
      case 9:
        if (fade_running()) break;
        h.state = 0, go = true;
        break;
      default: break;
    }
  }
  Moji_set_timer_value(static_cast<i32>(timer(c)));
  return 0;
}

// Shows a message, waits for it to close, then files the stage change with mode 1. Once mode reads
// 2 it answers with 3 and frees the controller; the 3 also keeps this last step from running
// twice.
i32 St08_step_trial_exit_request(Ps1Address c) {
  auto& h = ps1_rec<ObjectHeader>(c);
  auto& req = stage_change_request();
  switch (h.state) {
    case 0:
      func_80053A08(0, 21);
      h.state = 1;
      break;
    case 1:
      if (window_open(0)) break;
      req.mode = 1;
      req.target_stage = 8;
      req.target_area = 2;
      req.x = -190, req.y = -65, req.z = 662;
      req.heading = 2048;
      req.place_flag = 0;
      req.fade_out = 10;
      req.fade_in = 2;
      h.state = 2;
      break;
    case 2:
      if (req.mode != 2) break;
      req.mode = 3;
      func_80042314(kPlayer);
      ps1_store<i16>(kCdVolumeLevel, 127);
      Pool_defer_classE0_free(c);
      break;
    default: break;
  }
  return 0;
}

i32 St08_init_y_turned_model_object(Ps1Address r) {
  auto& h = ps1_rec<ObjectHeader>(r);
  h.flags = c_u8(h.flags | 6);
  bind_model(r);
  // RotMatrixY multiplies into the matrix it is given, so that matrix must start as the identity.
  // The byte at +0x0F counts quarter turns: 3 gives an angle of 3072.
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  RotMatrixY(c_mul(ps1_r8(r + 0x0F), 1024), &m);
  std::memcpy(ps1_to_host(r + 0x18), &m, 0x20);
  ps1_w32(r + 0x40, 0x808080);
  ps1_w32(r + 0x10, kObstacleProbe);
  ps1_w32(r + 0x48, 0);
  ps1_w32(r + 0x4C, 0);
  h.mode = 1;
  return 0;
}

i32 St08_step_contact_object_drop_selection(Ps1Address r) {
  func_80051B68(r, 7, 0, 0);
  // The player's word is cleared only if it holds this object's address, so a different object
  // recorded there is kept.
  if (ps1_r32(kPlayer + 0x184) == r) ps1_w32(kPlayer + 0x184, 0);
  func_800341BC(r + 0x38, 40, 0, 0x8000, ps1_r8(r + 1), r + 0x48, 0x4000000, 0, 128);
  return 0;
}

}  // namespace st08

PC_R4_OVL(st08, St08_place_player_at_saved_pose_b, PLACEHOLDER)
PC_R4_OVL(st08, St08_place_player_at_saved_pose, PLACEHOLDER)
PC_R4_OVL(st08, St08_insert_trial_time_rank, PLACEHOLDER)
PC_R4_OVL(st08, St08_insert_score_rank, PLACEHOLDER)
PC_R4_OVL(st08, St08_set_trial_message_value, PLACEHOLDER)
PC_R4_OVL(st08, St08_trial_round_over, PLACEHOLDER)
PC_R4_OVL(st08, Stg_spawn_trial_round_objects, PLACEHOLDER)
PC_R4_OVL(st08, Stg_spawn_trial_split_object, PLACEHOLDER)
PC_R4_OVL(st08, St08_build_thrown_object_matrix, PLACEHOLDER)
PC_R4_OVL(st08, St08_add_thrown_object_near_entry, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_trial_thrown_object, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_trial_thrown_object, PLACEHOLDER)
PC_R4_OVL(st08, St08_run_trial_thrown_object, PLACEHOLDER)
PC_R4_OVL(st08, St08_dispatch_timed_trial, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_trial_start, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_timed_trial, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_trial_exit_request, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_y_turned_model_object, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_contact_object_drop_selection, PLACEHOLDER)

// Stage overlay 0x05: downtown's run against the clock: the trial record's
// opening and course menu, the course run through its gates in order, the
// finish ranked against the course's three best times, the finish messages
// with their rewards, and the way out to uptown.
#include <cstring>

#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {

// One course of the trial (overlay data, by course number).
struct TrialCourse {
  /* 0x00 */ u32 gates;    // TrialGateRow list, ended by a gate x of 0
  /* 0x04 */ u32 markers;  // {i16 x, z} list, ended by an x of 0
  /* 0x08 */ u32 limit[4];  // by level
  /* 0x18 */ u32 reward[3];
  /* 0x24 */ u32 base_reward;  // level 3
  /* 0x28 */ u8 call_index;
  /* 0x29 */ u8 pad_29[3];
  /* 0x2C */ i16 start_x;
  /* 0x2E */ i16 start_z;
  /* 0x30 */ i16 start_heading;
  /* 0x32 */ u8 pad_32[2];
};
// The structs are laid over the overlay's own data, so these offsets and sizes must hold; course()
// steps from one course to the next by the same 52 bytes.
QOR_AT(TrialCourse, limit, 0x08);
QOR_AT(TrialCourse, reward, 0x18);
QOR_AT(TrialCourse, base_reward, 0x24);
QOR_AT(TrialCourse, call_index, 0x28);
QOR_AT(TrialCourse, start_x, 0x2C);
QOR_AT(TrialCourse, start_heading, 0x30);
QOR_SIZE(TrialCourse, 52);

// An x of 0 ends the list, so no gate can stand at x 0. A width of 3 reaches (3 + 1) x 64 = 256
// units to each side of the centre.
struct TrialGateRow {
  /* 0x0 */ i16 x;
  /* 0x2 */ i16 z;
  /* 0x4 */ u8 width;        // reaches (width + 1) x 64 to each side
  /* 0x5 */ u8 orientation;  // 0: the line runs along z (crossed moving in x)
};
QOR_AT(TrialGateRow, width, 0x4);
QOR_AT(TrialGateRow, orientation, 0x5);
QOR_SIZE(TrialGateRow, 6);

namespace {

constexpr Ps1Address kCourses = 0x801379E4;
constexpr Ps1Address kMenuRows = 0x801378BC;  // 5 bytes: message, course by answer 0-3
constexpr Ps1Address kModes = 0x80137AA4, kStates = 0x80137A98;
constexpr Ps1Address kPlaceByte = 0x80138018;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr u8 kMarkerKind = 0x1F;
constexpr u8 kLeave = 0xFF;
constexpr u32 kCourseCount = 3;  // tables 0-2 of the best records

// Trial record fields.
constexpr u32 kNextGate = 0x0C, kFreeze = 0x0D, kMenuRow = 0x0E, kCourse = 0x0F, kPlayerCopy = 0x14, kTime = 0x48;

u8 course_no(Ps1Address r) { return ps1_r8(r + kCourse); }
// Reads the course number from the trial record on each call. The number has to be 0-2, which the
// setup step checks before it stores one.
TrialCourse& course(Ps1Address r) { return ps1_rec<TrialCourse>(kCourses + 52 * course_no(r)); }
// The level is kept in the best-record table, 12 bytes past the course's row 0, and not in the
// trial record, so it carries over from one run to the next.
Ps1Address level_word(Ps1Address r) { return best_record_row(course_no(r), 0) + 12; }
u32 level(Ps1Address r) { return ps1_r32(level_word(r)); }
u32 time_of(Ps1Address r) { return ps1_r32(r + kTime); }
bool music_ended() { return Sound_seq_slot_is_playing(0) == 0; }
u8 place() { return ps1_r8(kPlaceByte); }
// True until finish_top sets the course's clear flag (513, 514 or 515), so it has to be asked
// before that finish opens.
bool top_level_first(Ps1Address r) { return level(r) == 3 && !Sce_flag_test(513 + course_no(r)); }

ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void open0(i32 message, ObjectHeader& h) {
  func_80053A08(0, message);
  ++h.sub_step;
}

// The opening sub-step of the plain finishes: the reward, a darker
// palette, the finish message and the level raised.
void finish_paid(Ps1Address r, i32 message) {
  // The reward is looked up by the current level, so it comes before the raise below: a clear at
  // level 2 pays reward[2] and then leaves level 3, where the raise stops.
  St05_set_message_value_by_count(r);
  Scene_add_fade_step(7);
  func_80053A08(0, message);
  if (level(r) <= 2) ps1_w32(level_word(r), level(r) + 1);
}
// The opening sub-step of the first top-level clear.
void finish_top(Ps1Address r, i32 message) {
  set_flag(513 + course_no(r));
  Moji_set_call_index(course(r).call_index);
  Scene_add_fade_step(7);
  func_80053A08(0, message);
}
// Three texts per course, by place: course 1 in place 2 gives 3 x 1 + 2 = 5. A place above 2 would
// run into the next course's texts.
void record_message(Ps1Address r) { Moji_set_text_param(3 * course_no(r) + place()); }

// Sub-steps 1-3 of the finishes that ranked: `record_always` shows the
// record message whatever the place; `again` sets the clear flag once more at the end.
i32 finish_tail(Ps1Address r, bool record_always, bool again) {
  auto& h = head(r);
  switch (h.sub_step) {
    case 1:
      // A place above 2 has no record text, so both messages are passed over and only the closing
      // wait of sub-step 3 is left.
      if (!record_always && place() > 2) {
        h.sub_step = 3;
        break;
      }
      if (window0_open()) break;
      record_message(r);
      open0(2, h);
      break;
    case 2:
      if (window0_open()) break;
      open0(course_no(r) + 3, h);
      break;
    case 3:
      // Both the window and the music in slot 0 must be over, because St05_end_message_step queues
      // the next sound command and sends the trial back to its menu.
      if (window0_open() || !music_ended()) break;
      if (again) set_flag(513 + course_no(r));
      St05_end_message_step(r);
      break;
    default: break;
  }
  return 0;
}

// A plain message finish (wrong gate, time over).
i32 finish_plain(Ps1Address r, i32 message) {
  auto& h = head(r);
  if (h.sub_step == 0) {
    if (func_80042238(kPlayer) == 1) open0(message, h);
  } else if (h.sub_step == 1) {
    if (!window0_open() && music_ended()) St05_end_message_step(r);
  }
  return 0;
}

// One gate row's test; P the player's previous point, N his current one, R
// the trial's copy from a frame earlier.
bool gate_crossed(const TrialGateRow& g, i32 px, i32 pz, i32 nx, i32 nz, i32 rx, i32 rz) {
  const i32 half = c_mul(g.width + 1, 64);
  i32 mid, centre, line, a, b;
  if (g.orientation != 0) {
    mid = c_sra(c_add(px, nx), 1), centre = g.x, line = g.z;
    // Signed distances from the gate line to P and to R, cut to 16 bits. N takes no part in them;
    // it serves only the midpoint that is held against the gate's width.
    a = c_s16(c_sub(line, pz)), b = c_s16(c_sub(line, rz));
  } else {
    mid = c_sra(c_add(pz, nz), 1), centre = g.z, line = g.x;
    a = c_s16(c_sub(line, px)), b = c_s16(c_sub(line, rx));
  }
  if (mid < c_sub(centre, half) || mid > c_add(centre, half)) return false;
  // Opposite signs mean the line lies between the two points. With the line at 100, R at 90 and P
  // at 105 give 10 x -5, a crossing. P exactly on the line counts as well; once he has moved off
  // it, b is 0 the next frame, the product is 0 and the gate is not counted twice.
  return c_mul(a, b) < 0 || a == 0;
}

Ps1Address take_marker(Ps1Address r, u8 subtype, i16 x, i16 z, i16 heading, u8 index) {
  const Ps1Address m = func_80031518();
  // With no record to be had the marker is left out. The gate test reads the course rows and not
  // these records, so the gate itself still counts.
  if (m == 0) return 0;
  auto& h = head(m);
  h.flags = 1;
  h.kind = kMarkerKind;
  h.subtype = subtype;
  ps1_w16(m + 0x0C, 0);
  ps1_store<i16>(m + 0x14, x);
  ps1_store<i16>(m + 0x16, -1);
  ps1_store<i16>(m + 0x18, z);
  ps1_store<i16>(m + 0x56, heading);
  ps1_w8(m + 0x0E, head(r).id);
  ps1_w8(m + 0x0F, index);
  return m;
}

}  // namespace

i32 St05_update_timed_trial_object(Ps1Address r) {
  // The mode handler runs before the copy below, so the gate test inside it still sees the
  // player's previous point as it was one frame ago. Copying first would make P and R equal, and
  // no change of side would show.
  stg::call({kModes, 1}, head(r).mode, r, "timed trial modes");
  std::memmove(ps1_to_host(r + kPlayerCopy), ps1_to_host(kPlayer + 0x2C), 8);
  return 0;
}

i32 St05_update_timed_trial(Ps1Address r) {
  stg::call({kStates, 1}, head(r).state, r, "timed trial states");
  // Set after the state handler, so the display shows the time as this frame left it, including
  // the reset to 0 in the setup.
  Moji_set_timer_value(static_cast<i32>(time_of(r)));
  return 0;
}

void St05_free_pool_kinds_0E_18_19_21() {
  // The occupancy word is read once and slots without their bit are skipped, so the kind byte left
  // in an unused slot is not acted on.
  const u32 live = ps1_r32(kPoolE0.occupancy);
  for (u32 s = 0; s < kPoolE0.slots; ++s) {
    if ((live & pool_bit(s)) == 0) continue;
    const Ps1Address p = kPoolE0.first + kPoolE0.size * s;
    const u8 k = head(p).kind;
    if (k != 0x0E && k != 0x18 && k != 0x19 && k != 0x21) continue;
    Contact_clear_carry_links(p);
    Pool_defer_classE0_free(p);
  }
}

// Clears the stage for the trial, waits for the player and both fades, then shows message 47. Flag
// 2016 and the CD volume of 80 set here last through all runs; the exit step puts them back.
i32 St05_step_timed_trial_opening(Ps1Address r) {
  auto& h = head(r);
  switch (h.state) {
    case 0:
      Sound_request_mix_fade(16);
      set_flag(2016);
      St05_free_pool_kinds_0E_18_19_21();
      h.state = 1;
      break;
    case 1:
      if (func_80042238(kPlayer) == 1) h.state = 2;
      break;
    case 2:
      if (fade_running() || mix_fade_pending()) break;
      ps1_store<i16>(kCdVolumeLevel, 80);
      Sound_queue_command(29, 1, 0);
      func_80053A08(0, 47);
      h.state = 3;
      break;
    case 3:
      if (window0_open()) break;
      h.mode = 1;
      ps1_w8(r + kMenuRow, 0);
      // Mode 1 uses the same state byte for its own states, so it must start from 0.
      h.state = 0;
      break;
    default: break;
  }
  return 0;
}

i32 St05_set_trial_player_start_pose(Ps1Address r) {
  const TrialCourse& c = course(r);
  auto& p = ps1_rec<PlayerRecord>(kPlayer);
  p.control_flags = c_u8(p.control_flags | 0x10);
  ps1_w16(kPlayer + 8, 0x103);
  auto& pose = ps1_rec<PlayerScenePose>(kPlayerScenePoseAddr);
  // The position is written twice, as 16.16 fixed point and as whole units, and the two must
  // agree: 0xFFFF0000 is -1 in 16.16, matching pos[1].
  pose.pos_fx[0] = c_sll(c.start_x, 16);
  pose.pos_fx[1] = static_cast<i32>(0xFFFF0000u);
  pose.pos_fx[2] = c_sll(c.start_z, 16);
  pose.pos[0] = c.start_x;
  pose.pos[1] = -1;
  pose.pos[2] = c.start_z;
  pose.angle[0] = 0;
  pose.angle[1] = c.start_heading;
  pose.angle[2] = 0;
  pose.clip = 0;
  return 0;
}

i32 St05_spawn_kind_1F(Ps1Address owner, i32 x, i32 z, i32 width, i32 orientation, i32 index) {
  // A quarter turn (1024 of 4096) for a line along z, but only up to width 3; wider gates keep
  // heading 0 whichever way they run. The width itself becomes the marker's subtype.
  const i16 heading = orientation == 0 && c_u8(width) <= 3 ? 1024 : 0;
  take_marker(owner, c_u8(width), c_s16(x), c_s16(z), heading, c_u8(index));
  return 0;
}

i32 St05_spawn_kind_1F_rows(Ps1Address r) {
  const TrialCourse& c = course(r);
  u32 g = 0;
  // The running number g is stored in each marker and counts the rows just as
  // St05_test_gate_crossed does, so both name a gate by the same index.
  for (Ps1Address a = c.gates; ps1_load<i16>(a) != 0; a += sizeof(TrialGateRow), ++g) {
    const TrialGateRow row = ps1_rec<TrialGateRow>(a);
    St05_spawn_kind_1F(r, row.x, row.z, row.width, row.orientation, static_cast<i32>(g));
  }
  for (Ps1Address a = c.markers; ps1_load<i16>(a) != 0; a += 4)
    take_marker(r, 4, ps1_load<i16>(a), ps1_load<i16>(a + 2), 0, 0);
  return 0;
}

// Runs the menu, the move to the start and the opening messages, one step per wait. It also serves
// as the way back in after a finish, since St05_end_message_step returns to state 0 with a new
// menu row.
i32 St05_step_timed_trial_setup(Ps1Address r) {
  auto& h = head(r);
  switch (h.step) {
    case 0:
      func_80053A08(0, ps1_r8(kMenuRows + 5 * static_cast<u32>(ps1_r8(r + kMenuRow))));
      h.step = 1;
      break;
    case 1: {
      if (window0_open()) break;
      const i8 row = static_cast<i8>(ps1_r8(r + kMenuRow));
      // The low byte of the text status is the answer, 0-3. After course 1 the menu row is 2, so
      // its message is byte 10 of the table and answer 0 reads byte 11.
      const u8 n = ps1_r8(kMenuRows + 5 * static_cast<u32>(static_cast<u8>(row)) + 1 +
                          (ps1_r32(kTextStatusWord) & 0xFF));
      if (n == kLeave) {
        h.mode = 2;
        h.state = 0;
        h.step = 0;
        break;
      }
      // MENDED: courses own best-record tables 0-2; a larger number would
      // rank into the score game's or the uptown trial's rows (or past the
      // table) and set a story flag of another meaning. The console took any.
      if (n >= kCourseCount) ps1_fatal("downtown trial: menu row %d offers course %u; courses are 0-2", row, n);
      ps1_w8(r + kCourse, n);
      Fade_start_task(9);
      h.step = 2;
      break;
    }
    case 2:
      if (fade_running()) break;
      // Done once the fade has ended and before the next one starts in step 3, so the clearing and
      // the player's jump to the start fall between the two.
      func_8002EE90(24, kHoldFree);
      St05_set_trial_player_start_pose(r);
      h.step = 3;
      break;
    case 3:
      Fade_start_task(1);
      St05_spawn_kind_1F_rows(r);
      h.step = 4;
      ps1_w32(r + kTime, 0);
      ps1_w8(r + kNextGate, 0);
      ps1_w8(r + kFreeze, 0);
      break;
    case 4:
      if (fade_running() || mix_fade_pending()) break;
      // Four messages per course, one per level: course 2 at level 3 gives 3 + 8 + 78 = 89. The
      // slot 3 message in step 5 is numbered the same way from 100.
      func_80053A08(0, static_cast<i32>(level(r) + 4 * course_no(r) + 78));
      Sound_request_mix_fade(16);
      h.step = 5;
      break;
    case 5:
      if (window0_open() || mix_fade_pending()) break;
      func_80042314(kPlayer);
      func_80053A08(2, 57);
      func_80053A08(3, static_cast<i32>(level(r) + 4 * course_no(r) + 100));
      Cd_enqueue_4_id(0x2001000D);
      h.state = 1;
      h.step = 0;
      break;
    default: break;
  }
  return 0;
}

// Returns 0 for no crossing, 1 for a gate out of order, 2 for the last gate and 3 for the expected
// gate with more to come. Rows are tried in list order and the first one crossed decides.
i32 St05_test_gate_crossed(Ps1Address r) {
  const i32 px = ps1_load<i16>(kPlayer + 0x2C), pz = ps1_load<i16>(kPlayer + 0x30);
  const i32 nx = ps1_load<i16>(kPlayer + 0x14), nz = ps1_load<i16>(kPlayer + 0x18);
  const i32 rx = ps1_load<i16>(r + kPlayerCopy), rz = ps1_load<i16>(r + kPlayerCopy + 4);
  i32 g = 0;
  for (Ps1Address a = course(r).gates; ps1_load<i16>(a) != 0; a += sizeof(TrialGateRow), ++g) {
    if (!gate_crossed(ps1_rec<TrialGateRow>(a), px, pz, nx, nz, rx, rz)) continue;
    // A gate already passed is out of order too: with gate 2 next, crossing gate 1 again returns
    // 1.
    if (g != static_cast<i8>(ps1_r8(r + kNextGate))) return 1;
    ps1_w8(r + kNextGate, c_u8(g + 1));
    return ps1_load<i16>(a + sizeof(TrialGateRow)) == 0 ? 2 : 3;
  }
  return 0;
}

u32 St05_insert_trial_time(Ps1Address r) {
  return best_record_insert(best_record_row(course_no(r), 0), time_of(r), false);
}

i32 St05_set_message_value_by_count(Ps1Address r) {
  const TrialCourse& c = course(r);
  const u32 lv = level(r);
  u32 value;
  if (lv <= 2) {
    value = c.reward[lv];
  } else {
    // Unsigned, so the time must not exceed the limit; the limit test ends a run on the frame it
    // is reached, and a finish on that same frame gives 0 here. With a limit of 3600 and a time of
    // 3002, (3600 - 3000) / 15 = 40 and the value is 1600 plus the base.
    const u32 q = (c.limit[3] - (time_of(r) & ~3u)) / 15;
    value = q * q + c.base_reward;
  }
  Moji_set_price(static_cast<i32>(value));
  return 0;
}

i32 St05_step_timed_trial(Ps1Address r) {
  auto& h = head(r);
  const u8 freeze = ps1_r8(r + kFreeze);
  // While the freeze count runs, the clock stands still but gates are still tested. The sound
  // comes at multiples of 7: a freeze of 21 plays it at 21, 14 and 7.
  if (freeze != 0) {
    if (freeze % 7 == 0) func_8001A050(361, kPlayerPos);
    ps1_w8(r + kFreeze, c_u8(freeze - 1));
  } else {
    ps1_w32(r + kTime, time_of(r) + 1);
  }
  bool limit_test = true;
  switch (St05_test_gate_crossed(r)) {
    case 2: {
      func_8001A050(362, kPlayerPos);
      const u32 p = St05_insert_trial_time(r);
      ps1_w8(kPlaceByte, c_u8(static_cast<i32>(p)));
      h.state = 2;
      const bool top = top_level_first(r);
      // Step 5 or 4 for first place, 3 or 2 for any other, the odd one of each pair being the
      // first top-level clear. Steps 0 and 1 are the wrong gate and the time over.
      h.step = p == 0 ? (top ? 5 : 4) : (top ? 3 : 2);
      limit_test = false;
      break;
    }
    case 3: func_8001A050(359, kPlayerPos); break;
    case 1:
      h.step = 0;
      h.state = 2;
      limit_test = false;
      break;
    default: break;
  }
  // Skipped when a crossing has already ended the run, so a finish on the very frame of the limit
  // stands. A gate passed in order does not exempt the frame.
  if (limit_test && time_of(r) >= course(r).limit[level(r)]) {
    h.step = 1;
    h.state = 2;
  }
  if (h.state == 2) {
    Moji_stop_slot(2);
    Moji_stop_slot(3);
    Sound_request_mix_fade(64);
  }
  return 0;
}

// Returns to the course menu with all three step bytes at 0. Menu row 0 belongs to the opening, so
// course 0 comes back to row 1 and course 2 to row 3.
i32 St05_end_message_step(Ps1Address r) {
  auto& h = head(r);
  Sound_queue_command(29, 1, 0);
  h.sub_step = 0;
  h.state = 0;
  h.step = 0;
  ps1_w8(r + kMenuRow, c_u8(course_no(r) + 1));
  return 0;
}

// The number in these names is the message in hexadecimal: 0x32 is 50, 0x34 is 52 and 0x4D is 77.
i32 St05_step_message_32(Ps1Address r) { return finish_plain(r, 50); }
i32 St05_step_message_34(Ps1Address r) { return finish_plain(r, 52); }

i32 St05_step_message_35(Ps1Address r) {
  auto& h = head(r);
  if (h.sub_step != 0) return finish_tail(r, false, false);
  if (func_80042238(kPlayer) != 1) return 0;
  finish_paid(r, 53);
  ++h.sub_step;
  return 0;
}

i32 St05_step_message_36(Ps1Address r) {
  auto& h = head(r);
  if (h.sub_step != 0) return finish_tail(r, false, true);
  if (func_80042238(kPlayer) != 1) return 0;
  finish_top(r, 54);
  ++h.sub_step;
  return 0;
}

i32 St05_step_message_37(Ps1Address r) {
  auto& h = head(r);
  if (h.sub_step != 0) return finish_tail(r, true, false);
  if (func_80042238(kPlayer) != 1) return 0;
  finish_paid(r, 55);
  ++h.sub_step;
  return 0;
}

i32 St05_step_message_4D(Ps1Address r) {
  auto& h = head(r);
  // Sub-step 0 pays or flags once and moves on, so the frames spent waiting in finish_tail cannot
  // repeat it.
  if (h.sub_step != 0) return finish_tail(r, true, false);
  if (func_80042238(kPlayer) != 1) return 0;
  finish_top(r, 77);
  ++h.sub_step;
  return 0;
}

i32 St05_step_message_38_exit_to_stage8(Ps1Address r) {
  auto& h = head(r);
  auto& req = stage_change_request();
  switch (h.state) {
    case 0:
      func_80053A08(0, 56);
      h.state = 1;
      break;
    case 1:
      if (window0_open()) break;
      req.place_flag = 0;
      req.mode = 1;
      req.target_stage = 8;
      req.target_area = 2;
      req.x = 863, req.y = -65, req.z = 352;
      req.heading = 3072;
      req.fade_out = 10;
      req.fade_in = 2;
      h.state = 2;
      break;
    case 2:
      // A handshake on the request's mode: 1 is written here, 2 has to come from whoever serves
      // the request, and 3 answers it. As the mode is then 3, a further call before the deferred
      // free takes effect would do nothing.
      if (req.mode != 2) break;
      req.mode = 3;
      ps1_store<i16>(kCdVolumeLevel, 127);
      Sce_flag_clear(2016);
      Sce_flag_clear(512);
      ps1_w8(kGameStateBlockAddr + 0x78, 1);
      func_80042314(kPlayer);
      Pool_defer_classE0_free(r);
      break;
    default: break;
  }
  return 0;
}

}  // namespace st05

// The rows follow the order of the definitions above; the helpers in the unnamed namespace have
// none.
PC_R4_OVL(st05, St05_update_timed_trial_object, PLACEHOLDER)
PC_R4_OVL(st05, St05_update_timed_trial, PLACEHOLDER)
PC_R4_OVL(st05, St05_free_pool_kinds_0E_18_19_21, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_timed_trial_opening, PLACEHOLDER)
PC_R4_OVL(st05, St05_set_trial_player_start_pose, PLACEHOLDER)
PC_R4_OVL(st05, St05_spawn_kind_1F, PLACEHOLDER)
PC_R4_OVL(st05, St05_spawn_kind_1F_rows, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_timed_trial_setup, PLACEHOLDER)
PC_R4_OVL(st05, St05_test_gate_crossed, PLACEHOLDER)
PC_R4_OVL(st05, St05_insert_trial_time, PLACEHOLDER)
PC_R4_OVL(st05, St05_set_message_value_by_count, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_timed_trial, PLACEHOLDER)
PC_R4_OVL(st05, St05_end_message_step, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_32, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_34, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_35, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_36, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_37, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_4D, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_38_exit_to_stage8, PLACEHOLDER)

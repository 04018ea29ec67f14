#include "game/stage/objects/lifts.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/area_entry.h"
#include "game/stage/framework/stage_actors.h"

namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;

EntryObjectRecord& lift_rec(Ps1Address r) { return ps1_rec<EntryObjectRecord>(r); }
u32 stage() { return ps1_r8(kGameStageArea); }
u32 area() { return ps1_r8(kGameStageArea + 1); }
// The entry object of stages 0E and 14 and of area 00 of stage 13 is the way
// into and out of its area.
bool area_lift() { return stage() == 0x0E || stage() == 0x14 || (stage() == 0x13 && area() == 0); }
// The lift kind is the low nibble of +0x05; a high nibble makes the long lift.
u32 kind(const EntryObjectRecord& r) { return r.unk_05 & 0x0Fu; }
bool long_lift(const EntryObjectRecord& r) { return r.unk_05 > 0x0F; }
void set_kind(EntryObjectRecord& r, u32 k) { r.unk_05 = static_cast<u8>((r.unk_05 & 0xF0u) | k); }
i8 speed(const EntryObjectRecord& r) { return static_cast<i8>(r.spawn[2]); }
void set_speed(EntryObjectRecord& r, i32 v) { r.spawn[2] = static_cast<u8>(c_s8(v)); }
Ps1Address short_saved_word(const EntryObjectRecord& r) { return r.sub_step == 0 ? kLiftHeight : kLiftHeightSubStep; }

u8& control() { return ps1_rec<PlayerRecord>(kPlayer).control_flags; }
void hold_input() { control() |= PlayerControl::kNoInput; }
void free_input() { control() &= static_cast<u8>(~PlayerControl::kNoInput); }
// State 0 and the question closed, one halfword on the console.
void to_rest(Ps1Address lift) { ps1_w16(lift + 0x09, 0); }
void sound(i32 id, Ps1Address lift) { func_8001A050(id, lift + 0x38); }

// The platform and the carried player's scripted height move together.
void move_with_player(Ps1Address lift) {
  auto& r = lift_rec(lift);
  r.pos[1] = c_s16(r.pos[1] + speed(r));
  auto& p = ps1_rec<PlayerRecord>(kPlayer);
  p.saved_pos[1] = c_s16(p.saved_pos[1] + speed(r));
  p.saved_pos_fx[1] = c_sll(p.saved_pos[1], 16);
}

// The player put in scripted mode 3 at his place, for the carry.
void script_player() {
  auto& p = ps1_rec<PlayerRecord>(kPlayer);
  ps1_w16(kPlayer + 0x08, 0x0103);  // mode 3, action 1
  p.control_flags |= PlayerControl::kRestoreSaved;
  for (u32 a = 0; a < 3; ++a) {
    p.saved_pos[a] = ps1_load<i16>(kPlayer + 0x14 + 2 * a);
    p.saved_pos_fx[a] = ps1_load<i32>(kPlayer + 0x1C + 4 * a);
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = ps1_load<i16>(kPlayer + 0x56);
  p.saved_angle[2] = 0;
  p.scripted_clip = 0;
}

// The answer was the first choice: hold the player and, once he stands, start
// the trip.
void use(Ps1Address lift) {
  if (!func_80042238(kPlayer)) return;
  auto& r = lift_rec(lift);
  if (area_lift()) {
    set_speed(r, -speed(r));
    r.state = 1;
    r.spawn[1] = kAreaLiftFrames;
    sound(kSoundTripStarts, lift);
    return;
  }
  if (!Sce_flag_test(kFlagLiftsWork)) {
    free_input();
    r.step = 0;
    return;
  }
  if (kind(r) != 2) {
    set_speed(r, -12);
    r.state = 1;
    sound(kSoundTripStarts, lift);
    return;
  }
  func_80042238(kPlayer);
  script_player();
  auto& q = lift_rec(lift);
  if (long_lift(q)) {
    ps1_rec<PlayerRecord>(kPlayer).saved_angle[1] = kLongLiftFacing;
    if (!Sce_flag_test(kFlagLongLiftUsed)) {
      set_speed(q, 12);
      func_8001DA8C(kFlagLongLiftUsed);
      func_80053A08(0, kMsgAreaLiftAsk);
      lift_rec(lift).state = 5;
    } else {
      set_speed(q, 4);
      q.state = 2;
      sound(kSoundCarryStarts, lift);
    }
    return;
  }
  set_speed(q, 12);
  q.state = 2;
  sound(kSoundCarryStarts, lift);
}

}  // namespace

namespace stg {

i32 Stg_entry_object_wait_player_use(Ps1Address lift) {
  if (stage() == 0x13 && Sce_flag_test(kFlagEntryObjectsOff)) return 0;
  auto& r = lift_rec(lift);
  const u32 text = ps1_r32(kTextStatusWord);
  if (r.step == 1) {
    if (text & TextStatus::kAnyOpen) return 0;
    if ((text & TextStatus::kAnswer) != 0) {
      free_input();
      r.step = 0;
      return 0;
    }
    use(lift);
    return 0;
  }
  // QUIRK: the window is compared without wrapping; a heading whose window
  // passes a full turn can never be used.
  const i32 yaw = ps1_load<i16>(kPlayer + 0x56);
  const i32 lo = c_add(r.angles[1], 1568) & 0xFFF, hi = c_add(r.angles[1], 2528) & 0xFFF;
  if (!(yaw > lo && yaw < hi)) return 0;
  auto& p = ps1_rec<PlayerRecord>(kPlayer);
  if (p.reach_target != lift) return 0;
  r.step = 1;
  hold_input();
  p.reach_target = 0;
  i32 msg = -1;
  if (stage() == 0x0E || stage() == 0x14)
    msg = kMsgAreaLiftAsk;
  else if (r.unk_05 == 0)
    msg = kMsgLiftAsk;
  else if (!Sce_flag_test(kFlagLiftsWork))
    msg = kMsgLiftsIdle;
  // QUIRK: with the lifts working no question opens; the next frame takes
  // the answer byte the text engine holds, whatever it is.
  if (msg >= 0) func_80053A08(0, msg);
  return 0;
}

i32 Stg_lift_slide_to_limit(Ps1Address lift) {
  auto& r = lift_rec(lift);
  if (area_lift()) {
    if (r.spawn[1] == kAreaLiftFade) {
      Fade_start_task(10);
      r.state = 3;
      return 0;
    }
    r.pos[1] = c_s16(r.pos[1] + speed(r));
    r.spawn[1] = c_u8(r.spawn[1] - 1);
    return 0;
  }
  r.pos[1] = c_s16(r.pos[1] + speed(r));
  if (!long_lift(r)) {
    if (std::abs(c_sub(r.pos[1], r.limit)) < kShortLiftTrip) return 0;
    r.pos[1] = c_s16(c_sub(r.limit, kShortLiftTrip));
    free_input();
    to_rest(lift);
    sound(kSoundLiftStops, lift);
    set_kind(r, 2);
    ps1_store<i16>(short_saved_word(r), r.pos[1]);
    return 0;
  }
  if (r.limit < r.pos[1]) return 0;
  // QUIRK: the long lift stops at 2y - limit + 16, not at its limit: 16 units
  // below it after an exact arrival.
  r.pos[1] = c_s16(c_add(c_sub(c_mul(2, r.pos[1]), r.limit), 16));
  free_input();
  to_rest(lift);
  sound(kSoundLiftStops, lift);
  ps1_w16(kLiftHeightType2, 0);
  set_kind(r, 2);
  return 0;
}

i32 Stg_lift_carry_player(Ps1Address lift) {
  auto& r = lift_rec(lift);
  if (long_lift(r) && !area_lift()) {
    // QUIRK: the long lift and its player move only while he faces exactly
    // yaw 2047.
    if (ps1_load<i16>(kPlayer + 0x56) == kLongLiftFacing) move_with_player(lift);
    auto& q = lift_rec(lift);
    if (std::abs(c_sub(q.pos[1], q.limit)) <= kLongLiftTrip) return 0;
    func_80042314(kPlayer);
    to_rest(lift);
    free_input();
    ps1_store<i16>(kLiftHeightType2, q.pos[1]);
    set_kind(q, 1);
    sound(kSoundCarryEnds, lift);
    return 0;
  }
  move_with_player(lift);
  auto& q = lift_rec(lift);
  if (q.pos[1] < q.limit) return 0;
  func_80042314(kPlayer);
  free_input();
  to_rest(lift);
  if (area_lift()) {
    q.pos[1] = c_s16(q.limit);
  } else {
    set_kind(q, 1);
    ps1_w16(short_saved_word(q), 0);
  }
  sound(kSoundCarryEnds, lift);
  return 0;
}

i32 Stg_entry_object_wait_camera_reset_player(Ps1Address) {
  auto& req = stage_change_request();
  if (req.mode != 2 || fade_running()) return 0;
  req.mode = 3;
  func_80042314(kPlayer);
  return 0;
}

i32 Stg_entry_object_wait_text_start_carry(Ps1Address lift) {
  if (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) return 0;
  auto& r = lift_rec(lift);
  set_speed(r, 4);
  r.state = 2;
  sound(kSoundCarryStarts, lift);
  func_80053A08(0, kMsgLongLiftStarts);
  return 0;
}

i32 Stg_burst_object_init(Ps1Address burst, const BurstObject& k) {
  auto& r = lift_rec(burst);
  r.flags |= 6;
  std::memset(ps1_to_host(burst + 0x30), 0, 8);
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(burst + 0x30)), &m);
  std::memcpy(lift_rec(burst).matrix, m.m, sizeof m.m);
  func_8002F9C4(burst, burst + kRecSubtype);
  lift_rec(burst).colour = 0x2C808080;
  ps1_w16(burst + 0x08, 1);  // mode 1, state 0
  call({k.states, 1}, 0, burst, "burst object state table");
  return 0;
}

i32 Stg_dispatch_held_burst_phase(Ps1Address burst, const BurstObject& k) {
  return call({k.states, 1}, lift_rec(burst).state, burst, "burst object state table");
}

i32 Stg_burst_object_wait_hold(Ps1Address burst) {
  const auto& p = ps1_rec<PlayerRecord>(kPlayer);
  if (ps1_r8(kPlayer + 0x76) != 0 && p.carrier == burst) {
    auto& r = lift_rec(burst);
    r.state = 1;
    r.subtype = 2;
    sound(kSoundBurstStepped, burst);
    func_8002F9C4(burst, burst + kRecSubtype);
    lift_rec(burst).spawn[1] = kBurstFrames;
  }
  // Every frame: the platform is solid to stand on.
  func_80051B68(burst, 5, -1, 0);
  return 0;
}

i32 Stg_burst_object_count_down_and_give_way(Ps1Address burst) {
  auto& r = lift_rec(burst);
  if (r.spawn[1] != 0) {
    r.spawn[1] = static_cast<u8>(r.spawn[1] - 1);
    func_80051B68(burst, 5, -1, 0);
    return 0;
  }
  // MENDED: these overlays sent the burst through an address that holds no
  // burst routine in them (its row stops the run); the stone ends as the
  // ruin gate's block does, without the radial bursts it has no table for.
  burst_object_give_way(burst);
  return 0;
}

void burst_object_give_way(Ps1Address burst) {
  auto& r = lift_rec(burst);
  Contact_clear_carry_links(burst);
  if (r.unk_05 != 0) func_8001DA8C(kFlagBurstDone);
  r.mode = 2;
  sound(kSoundBurstGone, burst);
}

i32 Stg_countdown_gate_step(Ps1Address boss, const LandingCountdown& k) {
  const i16 timer = ps1_load<i16>(boss + kBossLandingTimer);
  if (timer != 0) {
    ps1_store<i16>(boss + kBossLandingTimer, c_s16(timer - 1));
  } else {
    u32 n = ps1_r16(boss + kBossShakes);
    if (n != 0) {
      n = (n - 1) & 0xFFFF;
      ps1_w16(boss + kBossShakes, n);
      Camera_set_shake_from_distance(30, 100, ps1_load<i16>(k.distances + 2 * n), boss + 0x14);
    }
    // After the last shake the count stays 0: the timer reloads from entry 0
    // and no shake follows.
    ps1_store<i16>(boss + kBossLandingTimer, ps1_load<i16>(k.timers + 2 * n));
  }
  // MENDED: the landing keeps 0 here when no effect slot was free; that
  // counts as an effect that has ended rather than a read of address 0.
  const Ps1Address effect = ps1_r32(boss + kBossLandingEffect);
  const bool ended = effect == 0 || ps1_r8(effect) == 0;
  if (!ended || ps1_r8(boss + 0xA7) == 0) return 0;
  ps1_w8(boss + 0xAC, 1);  // the clip the frame step starts
  ps1_w32(boss + 0x44, 104);  // forward 104 and no vertical speed left from the leap
  ps1_w16(boss + 0x4E, 0);
  ps1_w16(boss + kBossLandingTimer, 114);
  ps1_w16(boss + 0x570, 0);
  ps1_w8(boss + 0x09, 1);  // state 1, step 0
  ps1_w8(boss + 0x0A, 0);
  return 0;
}

}  // namespace stg

/*
 * Takes a usable prop from set-up through waiting for a use or strike to a scripted event, then
 * back to waiting or out of the pool. The waiting routine leaves its choice in the record: mode 2,
 * a state that picks the handler and, for a use, the number of the text in the sub-step. The
 * handlers are step machines that hold on a step until a text window, an animation clip, a
 * countdown or a camera move is done. They steer the player by writing his action and give him up
 * by clearing his reach target.
 */
#include "game/stage/objects/event_objects.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

EventObjectRecord& ev(Ps1Address r) { return ps1_rec<EventObjectRecord>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

constexpr u32 kBits = 0x0C, kEventNumber = 0x0D, kCountdown = 0x0E, kSpawnLast = 0x0F;
// 511 of 4096 angle units to either side is just under 45 degrees.
constexpr i32 kFacingWindow = 511;

bool kept_place() { return ps1_load<i16>(kGameStateBlockAddr + 0x50) == kEventKeptPlace; }
// Prop numbers are four flags apart: the opened flag of prop 2 is 0x682 + 8 = 0x68A.
u32 event_flag(Ps1Address r, u32 base) { return base + 4 * ps1_r8(r + kEventNumber); }
u8& bits(Ps1Address r) { return ev(r).spawn[0]; }
u8& countdown(Ps1Address r) { return ev(r).spawn[2]; }

// The player's action, with its phase cleared (one halfword at +0x09).
void player_action(u8 action, u8 phase = 0) {
  PlayerRecord& p = player();
  p.state = action;
  p.step = phase;
}
bool player_hurt() {
  const u8 a = player().state;
  return a == EventAction::kHurt || a == EventAction::kKnockedDown;
}
bool clip_ended() { return (anim_state(kPlayerRecordAddr).control & 0x80) != 0; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
bool camera_moving() { return func_8003A13C() != 0; }

// Text m of the TextAddressTable in window 0.
void open_text(u32 m) { func_8005382C(0, ps1_r32(kTextCallTable + 4 * m), static_cast<i32>(kMessageBare)); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + offsetof(EventObjectRecord, pos)); }

// Back to waiting: mode 1 and state 0 in one halfword, step 0.
void rest(Ps1Address r) {
  ps1_w16(r + kRecMode, 1);
  ev(r).step = 0;
}
// The control flags are left alone, because the two events that end here do not set kNoInput; the
// chance event does, and has its own ending in steps 40 and 41.
void let_go(Ps1Address r) {
  player().reach_target = 0;
  player_action(EventAction::kFree);
  rest(r);
}

// Identity turned about y by the facing quarter of the subtype.
void face(Ps1Address r) {
  EventObjectRecord& e = ev(r);
  GteMatrix& m = e.matrix;
  std::memset(&m, 0, sizeof m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  // Only the low two bits of the subtype count: 5 gives 5120 & 0xC00 = 1024, the same quarter turn
  // as 1. Adding 4 for an opened prop therefore keeps its facing.
  RotMatrixY(static_cast<i32>(c_sll(e.subtype, 10) & 0xC00), &m);
}

// A countdown of +0x0E: true once it has run out (a non-zero count takes a frame per unit).
bool counted_down(Ps1Address r) {
  // A count of 2 returns false twice and true on the third call. It then stays at 0, so each new
  // wait must load it again first.
  u8& c = countdown(r);
  if (c == 0) return true;
  c = c_u8(c - 1);
  return false;
}

// What every handler does after its step: a hurt or knocked-down player
// abandons the event.
void end_rule(Ps1Address r, bool chance) {
  // This runs after the step, so its return to rest overrides the step the handler has just
  // chosen.
  if (!player_hurt()) return;
  Moji_work_stop_all();
  player().reach_target = 0;
  rest(r);
  if (!chance) return;
  player().control_flags &= c_u8(~PlayerControl::kNoInput);
  // A spent prop has already begun to vanish, so it is removed even when the event is cut short.
  if (bits(r) & EventBits::kSpent) Pool_defer_classE0_free(r);
}

// The refill both heals share: player up, the healed text, the chime, a full life.
void heal(Ps1Address r) {
  player_action(EventAction::kRise);
  open_text(EventText::kHealed);
  sound(r, kSoundHealDone);
  Player_change_life(player().max_life, 0);
}

// Mode 2 in every rule that fires: when several fire in one frame the last
// one's state and step stand.
void trigger(Ps1Address r, u8 state) {
  // The step is not touched: a use relies on the 0 left by the set-up or by rest(), while the
  // strike rules write their own.
  ev(r).mode = 2;
  ev(r).state = state;
}

}  // namespace

namespace stg {

i32 Stg_event_object_init(Ps1Address r, const EventBlock& k) {
  EventObjectRecord& e = ev(r);
  e.flags |= 6;
  func_8002F9C4(r, r + kRecSubtype);
  face(r);
  EventObjectRecord& b = ev(r);
  b.colour = 0x808080;
  b.unk_10 = static_cast<i32>(k.reach());
  b.mode = c_u8(b.mode + 1);
  b.hit = 0;
  b.hit_link = 0;
  b.state = 0;
  b.step = 0;
  bits(r) = 0;
  ps1_w8(r + kSpawnLast, 40);
  // Outside the kept place the flags are not read, and the prop starts unused at each set-up.
  if (!kept_place()) return 0;
  // Gone is tested before opened, since a prop that was opened and later vanished can have both
  // flags set.
  if (Sce_flag_test(event_flag(r, kEventGoneFlag))) {
    Pool_defer_classE0_free(r);
  } else if (Sce_flag_test(event_flag(r, kEventPrizeFlag))) {
    bits(r) |= EventBits::kPrizePending;
    ev(r).subtype = c_u8(ev(r).subtype + 4);
    func_8002F9C4(r, r + kRecSubtype);
  } else if (Sce_flag_test(event_flag(r, kEventHealFlag))) {
    bits(r) |= EventBits::kHealBought;
  }
  return 0;
}

// MENDED: each rule that fired added 1 to the mode, so a use together with a
// strike (or a hit word with both bits) stepped past the three-entry mode
// table; every rule sets mode 2 instead.
i32 Stg_event_object_wait_trigger(Ps1Address r, const EventBlock& k) {
  bool facing;
  if (k.in_reach) {
    facing = k.in_reach(r, static_cast<i32>(kPlayerRecordAddr)) != 0;
    // Only the mode is set here, so the overlay's selection test has to write the state and the
    // text number itself, as Stg_selected_react does.
    if (facing && k.selected(r) != 0) ev(r).mode = 2;
  } else {
    // Subtype 1 gives 0 and subtype 0 gives -1024 & 0xC00 = 3072. An opened prop, 4 higher, gets
    // the same angle as before.
    const i32 front = c_sub(c_mul(ev(r).subtype, 1024), 1024) & 0xC00;
    facing = Bearing_in_opposed_windows_svec(r + offsetof(EventObjectRecord, pos), front, kFacingWindow,
                                             kPlayerRecordAddr + offsetof(PlayerRecord, pos), player().angle[1],
                                             kFacingWindow) != 0;
    if (facing && player().reach_target == r) {
      const u8 b = bits(r);
      // The opened bit outranks the bought heal, so a prop with both bits shows its message and
      // makes no offer.
      if (b & EventBits::kPrizePending) {
        trigger(r, 0);
        ev(r).sub_step = EventText::kOpened;
      } else if (b & EventBits::kHealBought) {
        trigger(r, 1);
        ev(r).sub_step = EventText::kHealOffer;
      } else {
        trigger(r, 2);
        ev(r).sub_step = EventText::kChance;
      }
    }
  }
  const u32 hit = ev(r).hit;
  // This hit bit counts only with the player in front, and starts state 3 from its first step. The
  // top bit below needs no facing and comes last, so with both bits set its step 30 wins.
  if (facing && (hit & 0x20000000u)) {
    trigger(r, 3);
    ev(r).step = 0;
  }
  if (hit & 0x80000000u) {
    bits(r) |= EventBits::kStruck;
    trigger(r, 3);
    ev(r).step = 30;
  }
  return 0;
}

i32 Stg_event_object_run(Ps1Address r, const EventBlock& k) {
  // The state table has room for four words (0x0C to 0x1C of the block), which fits the states 0
  // to 3 set while waiting.
  return call({k.states(), 1}, ev(r).state, r, "event object state table");
}

// Holds the player still, shows the text whose number the trigger left in the sub-step, and frees
// him once window 0 has closed and the camera has stopped.
i32 Stg_message_event_step(Ps1Address r) {
  EventObjectRecord& e = ev(r);
  switch (e.step) {
    case 0:
      player_action(EventAction::kStill);
      e.step = 1;
      return 0;
    case 1:
      open_text(e.sub_step);
      ev(r).step = 2;
      break;
    case 2:
      if (!window0_open()) e.step = 3;
      break;
    case 3:
      if (!camera_moving()) let_go(r);
      break;
    default:
      break;
  }
  end_rule(r, false);
  return 0;
}

// Steps 0 to 2 make the offer, 3 takes the money, 4 to 11 play the heal, and 20 and 21 are the
// common way out for a refusal, a lack of money or a finished heal.
i32 Stg_paid_heal_event_step(Ps1Address r) {
  EventObjectRecord& e = ev(r);
  switch (e.step) {
    case 0:
      player_action(EventAction::kStill);
      e.step = 1;
      return 0;
    case 1:
      open_text(e.sub_step);
      ev(r).step = 2;
      break;
    case 2:
      // The answer is read only once the window has closed; a clear kAnswer bit accepts the offer.
      if (!window0_open()) e.step = (ps1_r32(kTextStatusWord) & TextStatus::kAnswer) == 0 ? 3 : 20;
      break;
    case 3:
      if (Game_krenn_cannot_pay(-kEventPrice) < 0) {
        open_text(EventText::kCannotPay);
        ev(r).step = 20;
      } else {
        Game_krenn_add(-kEventPrice, 0, 0);
        countdown(r) = 16;
        e.step = 4;
      }
      break;
    case 4:
      player_action(EventAction::kKneel);
      e.step = 5;
      return 0;
    case 5:
      if (clip_ended()) {
        countdown(r) = 16;
        e.step = 6;
      }
      break;
    case 6:
      if (counted_down(r)) {
        sound(r, kSoundHealChime);
        countdown(r) = 16;
        e.step = 7;
      }
      break;
    case 7:
      if (counted_down(r)) {
        open_text(EventText::kHealStart);
        ev(r).step = 8;
      }
      break;
    case 8:
      if (window0_open()) break;
      heal(r);
      // With this bit set, the next use leads to the paid offer again and not to the chance event.
      bits(r) |= EventBits::kHealBought;
      if (kept_place()) func_8001DA8C(event_flag(r, kEventHealFlag));
      ev(r).step = 9;
      break;
    case 9:
      if (clip_ended()) e.step = 10;
      break;
    case 10:
      if (window0_open()) break;
      open_text(EventText::kRefreshed);
      player_action(EventAction::kStand);
      ev(r).step = 11;
      return 0;
    case 11:
      if (!window0_open() && clip_ended()) e.step = 20;
      break;
    case 20:
      if (!window0_open()) e.step = 21;
      break;
    case 21:
      if (!camera_moving()) let_go(r);
      break;
    default:
      break;
  }
  end_rule(r, false);
  return 0;
}

// Step 1 branches: 10 to 17 are the free heal, 20 to 24 the opening, 30 and 31 the vanishing. All
// three meet at step 40. A struck prop enters at 30 directly.
i32 Stg_chance_event_step(Ps1Address r, const EventBlock& k) {
  EventObjectRecord& e = ev(r);
  switch (e.step) {
    case 0:
      player().control_flags |= PlayerControl::kNoInput;
      // Input is already off, but the event waits for a weapon action under way to finish before
      // it changes the player's action.
      if (Actor_has_weapon_action(kPlayerRecordAddr) != 0) break;
      player_action(EventAction::kStill);
      ev(r).step = 1;
      return 0;
    case 1:
      // An opened prop gets no second draw and goes straight to vanishing.
      if (bits(r) & EventBits::kPrizePending) {
        e.step = 30;
      } else if (psyq_rand() & 1) {
        if (kept_place()) func_8001DA8C(event_flag(r, kEventPrizeFlag));
        // The outcome is fixed at the draw, before anything is shown, so an event broken off
        // during the opening cannot be drawn again.
        bits(r) |= EventBits::kPrizePending;
        ev(r).step = 20;
      } else {
        countdown(r) = 16;
        e.step = 10;
      }
      break;
    case 10:
      if (counted_down(r)) {
        sound(r, kSoundHealChime);
        countdown(r) = 16;
        e.step = 11;
      }
      break;
    case 11:
      if (counted_down(r)) {
        open_text(EventText::kHealStart);
        ev(r).step = 12;
      }
      break;
    case 12:
      if (window0_open()) break;
      // Unlike the paid heal this sets no event bit, so the next use draws again.
      heal(r);
      ev(r).step = 13;
      break;
    case 13:
      if (clip_ended()) e.step = 14;
      break;
    case 14:
      if (window0_open()) break;
      Scene_add_fade_step(0);
      ev(r).step = 15;
      break;
    case 15:
      if (window0_open()) break;
      open_text(EventText::kRefreshed);
      player_action(EventAction::kStand);
      ev(r).step = 16;
      return 0;
    case 16:
      if (window0_open() || !clip_ended()) break;
      player_action(EventAction::kStill);
      e.step = 17;
      return 0;
    case 17:
      if (!window0_open() && clip_ended()) e.step = 40;
      break;
    case 20:  // the opening
      e.subtype = c_u8(e.subtype + 4);
      func_8002F9C4(r, r + kRecSubtype);
      face(r);
      ev(r).step = 21;
      ev(r).sub_step = 0;
      sound(r, kSoundEventOpen);
      break;
    case 21: {
      const Ps1Address s = func_80031618();
      if (s == 0) break;  // tried again next frame
      ps1_w8(s, 1);
      ps1_w16(s + 2, 0x030B);
      ps1_w32(s + 0x0C, 0x08140000u);
      ps1_w8(s + kRecState, 4);
      // QUIRK: a sparkle row is four bytes, of which only the first i16 is read.
      const i16 dx = ps1_load<i16>(k.sparkles() + 4 * (ev(r).subtype & 3u));
      ps1_store<i16>(s + 0x1C, c_s16(ev(r).pos[0] + dx));
      ps1_store<i16>(s + 0x1E, c_s16(ev(r).pos[1] - 200));
      ps1_store<i16>(s + 0x20, ev(r).pos[2]);
      countdown(r) = 2;
      ev(r).step = 22;
      break;
    }
    case 22:
      if (!counted_down(r)) break;
      // The sub-step counts from 0 and is tested after each sparkle, so nine appear, the last with
      // the count at 8.
      if (e.sub_step > 7) {
        ps1_w16(r + kRecStep, 23);  // step 23, sub-step 0
      } else {
        e.sub_step = c_u8(e.sub_step + 1);
        e.step = 21;
      }
      break;
    case 23:
      open_text(EventText::kPrize);
      ev(r).step = 24;
      break;
    case 24:
      if (!window0_open()) e.step = 40;
      break;
    case 30: {  // the vanishing
      const Ps1Address s = func_80031618();
      if (s == 0) break;  // tried again next frame
      ps1_w8(s, 5);
      ps1_w8(s + 2, 0x80);
      ps1_w8(s + 3, 0x41);
      std::memcpy(ps1_to_host(s + 0x38), ps1_to_host(r + offsetof(EventObjectRecord, pos)), 8);
      ps1_store<i16>(s + 0x3A, c_s16(ev(r).pos[1] - 100));
      EventObjectRecord& o = ev(r);
      o.flags &= c_u8(~2u);
      o.effect = s;
      // A vanishing caused by a strike does not move the counter.
      if (!(bits(r) & EventBits::kStruck)) Stg_flags_220_advance();
      Scene_add_fade_step(1);
      bits(r) |= EventBits::kSpent;
      if (kept_place()) func_8001DA8C(event_flag(r, kEventGoneFlag));
      ev(r).step = 31;
      break;
    }
    case 31:
      // Step 30 set the first byte of the effect's slot to 5; a 0 there means that the effect has
      // ended.
      if (ps1_r8(e.effect) == 0) e.step = 40;
      break;
    case 40:
      if (camera_moving()) break;
      // A strike entered at step 30 and never took the player's input or action, so there is
      // nothing to hand back.
      if (bits(r) & EventBits::kStruck) {
        e.step = 41;
        break;
      }
      player().control_flags &= c_u8(~PlayerControl::kNoInput);
      player_action(EventAction::kStill, 2);
      player().reach_target = 0;
      ev(r).step = 41;
      return 0;
    case 41:
      rest(r);
      if (bits(r) & EventBits::kSpent) Pool_defer_classE0_free(r);
      break;
    default:
      break;
  }
  end_rule(r, true);
  return 0;
}

// Counts in binary with the two flags: none, low, high, both. The fourth call finds both set,
// clears them and selects the wrap flag.
void Stg_flags_220_advance() {
  const bool low = Sce_flag_test(kEventCounterLow) != 0, high = Sce_flag_test(kEventCounterHigh) != 0;
  if (low && high) {
    Sce_flag_clear(kEventCounterLow);
    Sce_flag_clear(kEventCounterHigh);
    Sce_flag_select_in_group(kEventCounterWrap);
  } else if (low) {
    Sce_flag_clear(kEventCounterLow);
    func_8001DA8C(kEventCounterHigh);
  } else {
    func_8001DA8C(kEventCounterLow);
  }
}

void Stg_flag_681_set(i32 a, i32 b) {
  // Here b picks the outcome: a = 1, b = 2 sets 0x681 + 4 + 2 = 0x687, the heal flag of prop 1.
  if (kept_place()) func_8001DA8C(kEventGoneFlag + 4 * (static_cast<u32>(a) & 0xFF) + (static_cast<u32>(b) & 0xFF));
}

}  // namespace stg

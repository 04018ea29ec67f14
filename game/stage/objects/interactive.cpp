/*
 * Steps two kinds of stage object as state machines over one actor record layout and one set-up.
 * Stg_interactive_object_state carries the chest through its modes itself, while
 * Stg_interactive_object_run looks the launcher's mode up in a routine table; talk, countdown,
 * spawning and damage hand over to one another by writing mode, state and step. A selection comes
 * in through the player's reach_target, damage through the record's hit word. Set-up must come
 * before the sight probe, sphere or hit points are used, so both kinds run it in mode 0.
 */
#include "game/stage/objects/interactive.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"

namespace {

using namespace Interactive;

i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(static_cast<i32>(v))); }
ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
void copy(Ps1Address to, Ps1Address from, u32 n) { std::memmove(ps1_to_host(to), ps1_to_host(from), n); }

bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
// Empty means either that the award flag is already set or that the record was spawned with
// content byte 0xFF.
bool chest_empty(Ps1Address r) { return award_flag_set(r) || head(r).spawn[2] == 0xFF; }

// Every pool but the players': 1 toggles the step bits, 2 sets them again.
constexpr u32 kAllButPlayers = 0x3FE;

// The chest's content (mode 7) in the award encoding, by message row 2.
// MENDED: the console set the flag even when the message that carries the
// content did not open (text suppressed, or for the request a game state
// other than play), losing the item or money for good; the flag is set only
// when it opens.
void chest_give(Ps1Address r) {
  const ObjectHeader& o = head(r);
  const u8 kind = o.spawn[1], value = o.spawn[2];
  const Ps1Address at = r + 0x14;
  // Tested first, so an emptied chest shows only its message and never reaches the award branches.
  if (chest_empty(r)) {
    Moji_start_row_message(2, 2, 0, 0);
  } else if (kind == kContentMessage) {
    // Neither this kind nor kContentOnHit sets the award flag in this function; the money and item
    // branches do.
    func_80063BC8(at, 2, 0, value);
  } else if (kind == kContentOnHit) {
    func_80063BC8(at, 2, 0, 0);
  } else if (kind >= kContentMoney) {
    // Asked before the message is started, so the answer describes the moment of the request.
    const bool opens = award_row_message_opens();
    Moji_start_row_message(2, 1, award_amount(r), 0);
    if (opens) func_8001DA8C(award_flag(r));
  } else {
    bool opens;
    // The mask drops bit 1, so 0x40 and 0x42 both match: 0x42 & 0xFD is 0x40.
    if ((o.spawn[0] & 0xFD) == 0x40) {
      opens = award_request_posts();
      func_80063BC8(at, 2, 0, kItemMessage);
    } else {
      opens = award_row_message_opens();
      Moji_start_row_message(2, 0, value, 0);
    }
    if (opens) func_8001DA8C(award_flag(r));
    player().scripted_clip = kAwardItemClip;
  }
}

// Modes 6 and 9: on to `next` once the clip has reached its last entry, the
// clip advanced a frame in any case.
void wait_clip(Ps1Address r, u8 next) {
  // Bit 7 is tested before the clip advances, so an advance that sets it changes the mode one
  // frame later.
  if (b(r, kClipControl) & 0x80) head(r).mode = next;
  func_80032488(r);
}

// Whether the selection is this record's: dropped when the player stands behind.
bool picked_from_front(Ps1Address r) {
  // A selection of another record is left alone. On success the target stays set, and the talk
  // sequence clears it itself in state 4.
  if (player().reach_target != r) return false;
  if (stg::Stg_interactive_object_facing_test(r)) return true;
  player().reach_target = 0;
  return false;
}

}  // namespace

namespace stg {

// Writes state 0 but leaves the mode to the caller: the chest goes to mode 1 at once, the launcher
// stays in mode 0 until its talk sequence ends.
i32 Stg_interactive_object_setup(Ps1Address r, const InteractiveBlock& k) {
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  head(r).flags |= 6;
  set_h(r, 0x64, 64);
  func_8002F9C4(r, 0);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 512);
  ps1_w16(r + kTint, kTintNormal);
  const i32 ground = func_80048E6C(r);
  set_h(r, 0x16, ground);
  // The same height in 16.16 form, to agree with the i16 one: 100 becomes 100 << 16, or 6553600.
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(ground, 16)));
  ps1_w32(r + 0x78, k.probe());
  ps1_w32(r + 0x10, k.reach());
  set_b(r, 0x74, 0);
  set_h(r, 0x48, 0);
  set_h(r, kSphereOffset, -48);
  set_h(r, kSphereOffset + 2, -72);
  set_h(r, kSphereOffset + 4, 0);
  set_h(r, kSphereRadius, 72);
  ps1_w16(r + kFamilyFlags, 0);
  set_h(r, kFlash, 0);
  ps1_w32(r + kSphereValue, kValueDormant);
  ps1_w32(r + 0x44, 10);
  Chase_init(r + kSightProbe, 0, -96);
  // The offset is turned by the heading into scratch memory, then added to the position. This has
  // to follow the ground height written above, or the sphere would sit at the old height.
  Stg_turn_offset_by_heading(kLocalSphereOffset, h(r, 0x56), h(r, kSphereOffset), h(r, kSphereOffset + 2),
                             h(r, kSphereOffset + 4));
  for (u32 i = 0; i < 3; ++i) set_h(r, kSphereCentre + 2 * i, h(kLocalSphereOffset, 2 * i) + h(r, 0x14 + 2 * i));
  // kKindParamTable20 holds the table's address, not the table; kind 6 reads the pointer 24 bytes
  // into it.
  const Ps1Address params = ps1_r32(ps1_r32(kKindParamTable20) + 4 * head(r).kind);
  const u8 hp = ps1_r8(params + offsetof(KindParamRecord, hit_points));
  set_h(r, kHitPoints, hp);
  set_h(r, kHitPointsMax, hp);
  set_h(r, kHitPointsBefore, hp);
  head(r).state = 0;
  return 0;
}

// Modes 0, 1 and 2 fall through, so a new chest can accept a selection in its first frame. Later
// mode changes take effect a frame after they are written.
i32 Stg_interactive_object_state(Ps1Address r, const InteractiveBlock& k) {
  switch (head(r).mode) {
    case 0:
      Stg_interactive_object_setup(r, k);
      head(r).mode = 1;
      [[fallthrough]];
    case 1:
      // Mode 10 returns here, so a chest emptied during the last opening is recognised now and
      // gets its empty pose.
      if (chest_empty(r)) {
        func_800322A8(r, 2, 16);
        ps1_w16(r + kFamilyFlags, c_u16(ps1_r16(r + kFamilyFlags) | kEmptyPose));
      } else {
        func_800322A8(r, 0, 0);
      }
      head(r).mode = 2;
      [[fallthrough]];
    case 2:
      if (picked_from_front(r)) head(r).mode = 3;
      break;
    case 3:
      if (award_hold_player()) {
        // The pool-wide call comes first; the bits set on this record afterwards exempt it. Mode
        // 10 makes the matching call with 2.
        func_8002EE90(kAllButPlayers, 1);
        head(r).flags |= 1;  // the chest itself keeps stepping
        head(r).enable |= 1;
        head(r).mode = 4;
      }
      break;
    case 4:
      head(r).mode = 5;
      break;
    case 5:
      if (ps1_r16(r + kFamilyFlags) & kEmptyPose) {
        head(r).mode = 7;
      } else {
        func_800322A8(r, 1, 0);
        func_8001A050(kSoundOpen, r + 0x14);
        head(r).mode = 6;
      }
      break;
    case 6:
      wait_clip(r, 7);
      break;
    case 7:
      // Runs for a single frame per opening. If the award flag was not set, chest_empty stays
      // false and the next opening offers the content again.
      chest_give(r);
      head(r).mode = 8;
      break;
    case 8:
      // Passes at once when no message opened, so the sequence cannot stall here.
      if (window0_open()) break;
      if (ps1_r16(r + kFamilyFlags) & kEmptyPose) {
        head(r).mode = 10;
      } else {
        func_800322A8(r, 2, 0);
        func_8001A050(kSoundClose, r + 0x14);
        head(r).mode = 9;
      }
      break;
    case 9:
      wait_clip(r, 10);
      break;
    case 10:
      func_8002EE90(kAllButPlayers, 2);
      award_let_go();
      head(r).mode = 1;
      ps1_w16(r + kFamilyFlags, c_u16(ps1_r16(r + kFamilyFlags) & ~kEmptyPose));
      break;
    default:
      break;
  }
  func_80051B68(r, 1, 0, 0);
  func_800341BC(r + 0x14, 40, 0, 0x8000, head(r).id, r + kHitWord, 0x4000000, 0, 0x80);
  ps1_w32(r + kHitWord, 0);  // never read: hits do nothing to the chest
  return 0;
}

// The tint is reset before the mode routine, so a hit tint set by that routine lasts until the
// next run. The sight probe also goes first, giving the routine this frame's answer; mode 0 skips
// it because set-up initialises the probe there.
i32 Stg_interactive_object_run(Ps1Address r, const InteractiveBlock& k) {
  set_b(r, kClipAtStart, b(r, kClip));
  ps1_w16(r + kTint, kTintNormal);
  if (head(r).mode != 0) {
    const u16 f = ps1_r16(r + kFamilyFlags);
    const bool sees = func_8003648C(r + kSightProbe, r) != 0;
    ps1_w16(r + kFamilyFlags, c_u16(sees ? (f | kSeesPlayer) : (f & ~kSeesPlayer)));
  }
  call({k.modes(), 1}, head(r).mode, r, "launcher mode table");
  // The mode is read again after the call, so the frame that wakes the launcher already uses the
  // sphere.
  if (head(r).mode == 0)
    func_80051B68(r, 1, -1, 0x1000000);
  else
    func_800341BC(r + kSphereCentre, h(r, kSphereRadius), 0, 0x8000, head(r).id, r + kHitWord,
                  ps1_r32(r + kSphereValue), 0, 0);
  // A clip changed by the mode routine is not advanced in the same frame.
  if (b(r, kClip) == b(r, kClipAtStart)) func_80032488(r);
  // Cleared only after the mode routine has had its chance to read it, so one hit is not counted
  // twice.
  ps1_w32(r + kHitWord, 0);
  return 0;
}

i32 Stg_interactive_object_talk(Ps1Address r, const InteractiveBlock& k) {
  ObjectHeader& o = head(r);
  switch (o.state) {
    case 0:
      Stg_interactive_object_setup(r, k);
      func_800322A8(r, 0, 0);
      head(r).state = 1;
      break;
    case 1:
      if (picked_from_front(r)) head(r).state = 2;
      break;
    case 2:
      o.state = 3;
      break;
    case 3:
      func_8005382C(4, ps1_r32(kLauncherTextWord), 255);
      func_800322A8(r, 1, 0);
      func_8001A050(kSoundOpen, r + 0x14);
      [[fallthrough]];
    case 4:
      player().reach_target = 0;  // the player is not held
      // With step 1, state 5 reaches 0 on the next frame and passes to mode 1 with a count of 45.
      head(r).step = 1;
      head(r).state = 5;
      break;
    case 5:
      o.step = c_u8(o.step - 1);
      if (o.step == 0) {
        o.step = 45;
        o.mode = 1;
        o.state = 0;
        ps1_w32(r + kSphereValue, kValueAwake);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Both state tests run in one call, so the first call already counts: step 45 reaches mode 3 on
// the 45th. Step must not start at 0, which would wrap to 255. Damage comes last, so mode 4
// replaces mode 3 when both fall in one frame.
i32 Stg_interactive_object_countdown(Ps1Address r) {
  ObjectHeader& o = head(r);
  if (o.state == 0) o.state = 1;
  if (o.state == 1) {
    o.step = c_u8(o.step - 1);
    if (o.step == 0) {
      o.mode = 3;
      o.state = 0;
    }
  }
  return Stg_interactive_object_take_damage(r);
}

// Odd states launch and even states wait four frames, so the path is 1, 2, 3 up to 7, which loads
// a rest of 30. Sight is tested in state 0 only; a volley once begun goes on without it. A failed
// launch keeps its odd state.
i32 Stg_interactive_object_spawn_three(Ps1Address r) {
  ObjectHeader& o = head(r);
  switch (o.state) {
    case 0:
      if (ps1_r16(r + kFamilyFlags) & kSeesPlayer) o.state = 1;
      break;
    case 1:
    case 3:
    case 5:
      if (Stg_interactive_object_spawn_ahead(r)) {
        head(r).state = c_u8(head(r).state + 1);
        head(r).step = 4;
      }
      break;
    case 2:
    case 4:
    case 6:
      o.step = c_u8(o.step - 1);
      if (o.step == 0) o.state = c_u8(o.state + 1);
      break;
    case 7:
      o.step = 30;
      o.mode = 1;
      o.state = 0;
      break;
    default:
      break;
  }
  return Stg_interactive_object_take_damage(r);
}

i32 Stg_interactive_object_spawn_ahead(Ps1Address r) {
  const Ps1Address n = func_80031518();
  if (n == 0) return 0;  // tried again next frame
  ps1_w8(n, 3);
  ps1_w16(n + 0x02, 6);  // kind 6, parameter 0
  // QUIRK: the move routine counts in sixteenths, so the launch point the
  // call names as 110 ahead lies only 6.875 units in front of the launcher.
  func_8002FEA4(r, 110, 0, 0);
  set_h(r, 0x16, h(r, 0x16) - 60);
  copy(n + 0x14, r + 0x14, 8);
  for (u32 i = 0; i < 3; ++i) ps1_w32(n + 0x1C + 4 * i, static_cast<u32>(c_sll(h(r, 0x14 + 2 * i), 16)));
  set_h(n, 0x64, h(r, 0x56));
  ps1_w32(n + 0x9C, 32);
  ps1_w32(n + 0xA0, 16);
  copy(r + 0x14, r + 0x2C, 8);   // back to its resting place
  copy(r + 0x1C, r + 0x34, 16);
  func_8001A050(kSoundLaunch, r + 0x14);
  return 1;
}

i32 Stg_interactive_object_destroy(Ps1Address r) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;  // tried again next frame, nothing dropped yet
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 0;
  copy(fx + 0x38, r + kSphereCentre, 8);
  Stage_pickup_drop_first(r, r + 0x14);
  func_80031824(r);
  return 0;
}

// The low 24 bits are the damage, and at least one of bits 27 to 29 must be set for it to count.
// With 5 hit points, 0x08000005 leaves 0 and selects mode 4, while 0x00000005 is ignored.
i32 Stg_interactive_object_take_damage(Ps1Address r) {
  const u32 hit = ps1_r32(r + kHitWord);
  const u32 damage = hit & 0xFFFFFFu;
  if (damage == 0 || (hit & 0x38000000u) == 0) return 0;
  set_h(r, kFlash, 10);
  set_h(r, kHitPointsBefore, h(r, kHitPoints));
  set_h(r, kHitPoints, c_sub(h(r, kHitPoints), static_cast<i32>(damage)));  // 16-bit
  ps1_w16(r + kTint, kTintHit);
  if (h(r, kHitPoints) <= 0) {
    head(r).mode = 4;
    head(r).state = 0;
  }
  return 0;
}

i32 Stg_interactive_object_facing_test(Ps1Address r) {
  copy(r + 0xC4, r + 0x180, 8);
  copy(kPlayerRecordAddr + 0xC4, kPlayerRecordAddr + 0x14, 8);
  const i16 window[3] = {2, 9, 4};
  // The probe is handed addresses in console memory, so the window is copied there from the host
  // array.
  std::memcpy(ps1_to_host(kLocalFacingWindow), window, sizeof window);
  const i32 where = Actor_probe_target_direction(r, kPlayerRecordAddr, kLocalFacingWindow, kLocalFacingOut);
  return (where & 0x10) ? 0 : 1;  // 0x10: he stands behind it
}

i32 Stg_interactive_object_available(Ps1Address r) { return chest_empty(r) ? 0 : 1; }

}  // namespace stg

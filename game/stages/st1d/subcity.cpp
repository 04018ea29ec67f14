// Stage overlay 0x1D: the subcity's street areas: the locks of areas 0-2 and
// their key doors, the transfer doors, the re-entry request, the street
// messages, the key count and the music fade of the control records, the
// props that dim while the player faces them, the overlay's routine tables
// and its release routines.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1d/st1d.h"
#include "game/stages/st1d/subcity.h"

namespace st1d {
namespace {
using namespace stg::foe;

// Six rows fit before kKeyDoorData: 0x3C bytes at 10 an area, so areas 0 to 5. In a row, bytes 0-7
// are x, y, z and heading as little-endian halves and byte 8 is the target area; byte 9 is not
// read.
inline constexpr Ps1Address kReentryRows = 0x80115258;  // 10 bytes an area
inline constexpr Ps1Address kKeyDoorData = 0x80115294;
inline constexpr Ps1Address kZLimits = 0x80115598;      // i16 an area
// Twelve bytes lie between this table and kKeyFlags, which is room for areas 0, 1 and 2;
// street_flag does not check the area before it indexes.
inline constexpr Ps1Address kStreetFlags = 0x801155A0;  // u32 flag an area
inline constexpr Ps1Address kKeyFlags = 0x801155AC;     // three u32 flags
inline constexpr Ps1Address kSequenceFlags = 0x801155B8;
inline constexpr Ps1Address kNodeSpawnModes = 0x80115000;
inline constexpr Ps1Address kExaminedWord = kPlayerRecordAddr + 0x184;
inline constexpr Ps1Address kPlayerControl = kPlayerRecordAddr + 0xBD;
inline constexpr Ps1Address kStageAreaWord = kGameStateBlockAddr + 0x50;
inline constexpr u32 kColour = 0x40;
// kDim halves the three colour bytes of kBright (0x80 to 0x40) and also carries 2 in the top byte,
// which kBright leaves 0.
inline constexpr u32 kBright = 0x808080, kDim = 0x2404040;
inline constexpr u32 kDoorClosing = 0;  // the subtype of a key door; others are transfer doors

u8 area() { return game_block().area; }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }
void set_flag(u32 n) { func_8001DA8C(n); }
bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
u32 street_flag() { return ps1_r32(kStreetFlags + 4 * area()); }
// Both occupancy words must be zero; a single record left in either pool keeps a key door shut
// until its open flag is set.
bool pools_empty() { return ps1_r32(kPool20.occupancy) == 0 && ps1_r32(kPool40.occupancy) == 0; }
// The examined word names this record: it is cleared, the player's look answered.
bool examined(Ps1Address r) {
  // The word is consumed on a match, so one look is answered once: a second call for the same
  // record returns false until the word names it again.
  if (ps1_r32(kExaminedWord) != r) return false;
  ps1_w32(kExaminedWord, 0);
  return true;
}

// The area lock of areas 0-2: engaged until the area's cleared flag.
i32 area_lock(Ps1Address work, u32 n) {
  // The work byte at +4 is the lock's state: 0 decides, 1 waits with the lock on, 255 is done and
  // falls to the default. The cleared flag awaited in state 1 is the one Subcity_step_key_door
  // raises once the pools are empty.
  switch (ps1_r8(work + 4)) {
    case 0:
      // With the open flag already set the lock is never engaged, so coming back to an area whose
      // door was opened goes straight to 255.
      if (flag(kSubcityOpenFlags[n])) {
        ps1_w8(work + 4, 255);
        break;
      }
      Scene_update_paired_slot_flags(0, 1, 0);
      ps1_w8(work + 4, 1);
      break;
    case 1:
      if (!flag(kSubcityClearedFlags[n])) break;
      Scene_update_paired_slot_flags(0, 0, 0);
      ps1_w8(work + 4, 255);
      break;
    default:
      break;
  }
  return 0;
}

// Colour of a facing-tint prop by the player's yaw: dim while it faces the
// prop's way.
u32 facing_colour_default() {
  // The unsigned cast folds two tests into one. Yaw 0 gives -940, which wraps to a huge number and
  // is dim; 2048 gives 1108 and 3156 gives 2216, both bright; 3157 gives 2217 and is dim. So the
  // dim range is less than 940 to either side of yaw 0.
  const u32 yaw = static_cast<u32>(c_sub(ps1_load<i16>(kPlayerRecordAddr + 0x56), 940));
  return yaw > 2216 ? kDim : kBright;
}

}  // namespace

// Areas 3-5 reuse the flags of 0-2 through the remainder: area 4 gives 4 % 3 = 1 and so flag 103,
// the same as area 1.
u32 subcity_open_flag(u32 a) { return a < 6 ? kSubcityOpenFlags[a % 3] : 0; }
// The result 0 means that the area has no cleared flag; callers must test for it before setting,
// as Subcity_step_key_door does.
u32 subcity_cleared_flag(u32 a) { return a < 3 ? kSubcityClearedFlags[a] : 0; }

// ---- Area handlers ----

i32 Subcity_area_0_enable_slot_0_until_flag_616(Ps1Address w) { return area_lock(w, 0); }
PC_R4_OVL(st1d, Subcity_area_0_enable_slot_0_until_flag_616, 0x801004C4)
i32 Subcity_area_1_enable_slot_0_until_flag_617(Ps1Address w) { return area_lock(w, 1); }
PC_R4_OVL(st1d, Subcity_area_1_enable_slot_0_until_flag_617, 0x80100554)
i32 Subcity_area_2_enable_slot_0_until_flag_618(Ps1Address w) { return area_lock(w, 2); }
PC_R4_OVL(st1d, Subcity_area_2_enable_slot_0_until_flag_618, 0x801005E4)
i32 Subcity_step_area_03_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1d, Subcity_step_area_03_idle, 0x80100674)
i32 Subcity_step_area_04_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1d, Subcity_step_area_04_idle, 0x8010067C)
i32 Subcity_step_area_05_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1d, Subcity_step_area_05_idle, 0x80100684)

// ---- Key doors and transfer doors ----

i32 Subcity_init_key_door(Ps1Address r) {
  set_b(r, kRecMode, 7);
  or_b(r, 0, 2);
  set_w(r, 0x10, kKeyDoorData);
  // Byte 0x0E is the key door's countdown: 10 steps on a door still to be opened, 0 when its open
  // flag is already set, so that door opens on its first step.
  if (b(r, kRecSubtype) == kDoorClosing) set_b(r, 0x0E, flag(subcity_open_flag(area())) ? 0 : 10);
  return 0;
}
PC_R4_OVL(st1d, Subcity_init_key_door, 0x80111830)

i32 Subcity_step_key_door(Ps1Address r) {
  // MENDED: only areas 0-2 have a cleared flag; elsewhere none is set (not flag 0).
  if (b(r, 0x0E) == 0 && pools_empty())
    if (const u32 cleared = subcity_cleared_flag(area())) set_flag(cleared);
  // The cleared flag is handled before this split, so a transfer door can raise it as well as a
  // key door.
  if (b(r, kRecSubtype) != kDoorClosing) {
    // The look is consumed here even when the next test turns the player away, so a refused look
    // has to be made again.
    if (!examined(r)) return 0;
    if (ps1_r8(kPlayerControl) & 0x40) return 0;
    // Bit 0x40 of the control byte is both the guard and the mark: once it is set here, a second
    // transfer door examined during the fade returns at the test above.
    ps1_w8(kPlayerControl, ps1_r8(kPlayerControl) | 0x40);
    Fade_start_task(10);
    set_flag(kSubcityTransferFlag);
    set_b(r, kRecMode, 6);
    return 0;
  }
  // While the countdown runs, empty pools neither open the door nor raise the cleared flag. From
  // 10, ten steps count down and the eleventh is the first to look at the pools.
  if (b(r, 0x0E) != 0) {
    set_b(r, 0x0E, b(r, 0x0E) - 1);
    return 0;
  }
  const u32 open = subcity_open_flag(area());
  // Either cause opens the door: the area emptied now, or the open flag kept from before. Setting
  // the flag again in the second case changes nothing.
  if (pools_empty() || flag(open)) {
    set_b(r, kRecMode, 3);
    set_b(r, kRecSubStep, 16);
    func_8001A050(261, r + 0x38);
    set_flag(open);
    return 0;
  }
  // Reached only with foes left and the door unopened. The look is consumed whether or not the
  // message follows, and flag 101 lets the message show once.
  if (!examined(r)) return 0;
  if (flag(kSubcityLockedMessageFlag)) return 0;
  func_80053A08(0, 2);
  set_flag(kSubcityLockedMessageFlag);
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_key_door, 0x801118E0)

i32 Subcity_wait_key_door_transfer(Ps1Address r) {
  // The flag is set by whichever transfer door was examined, so records waiting here move on
  // together, not just the one the player looked at.
  if (flag(kSubcityTransferFlag)) set_b(r, kRecMode, b(r, kRecMode) + 1);
  return 0;
}
PC_R4_OVL(st1d, Subcity_wait_key_door_transfer, 0x80111BA8)

i32 Subcity_restore_key_door_node(Ps1Address r) {
  // Tile index entries are 12 bytes: index 5 at r + 0x44 gives offset 60, and the word at offset
  // 68 gets back the value the record kept at 0x2C.
  const Ps1Address tile = c_add(kTileIndexAddr, c_mul(12, ps1_load<i32>(r + 0x44)));
  ps1_w32(tile + 8, w(r, 0x2C));
  set_b(r, kRecMode, 2);
  return 0;
}
PC_R4_OVL(st1d, Subcity_restore_key_door_node, 0x80111BEC)

// ---- Control records ----

i32 Subcity_request_area_reentry(Ps1Address r) {
  // A handshake over the shared request's mode: state 0 fills it in and writes 1, state 1 waits
  // for 2 to appear, then answers 3 and retires the record to mode 2.
  auto& q = stage_change_request();
  if (b(r, kRecState) == 0) {
    const Ps1Address row = kReentryRows + 10 * area();
    // Joins two bytes low first and sign-extends: 0x18 then 0xFC gives 0xFC18, which is -1000.
    auto half = [row](u32 at) { return c_s16(ps1_r8(row + at) | ps1_r8(row + at + 1) << 8); };
    q.mode = 1;
    q.target_stage = 0x1D;
    q.x = half(0);
    q.y = half(2);
    q.z = half(4);
    q.heading = half(6);
    q.target_area = ps1_r8(row + 8);
    q.fade_out = 0xFF;
    q.place_flag = 0;
    q.fade_in = 2;
    set_b(r, kRecState, 1);
    return 0;
  }
  // Nothing here writes 2, so the record stays in this state until the other side of the request
  // has answered.
  if (q.mode != 2) return 0;
  q.mode = 3;
  func_80042314(kPlayerRecordAddr);
  set_b(r, kRecMode, 2);
  return 0;
}
PC_R4_OVL(st1d, Subcity_request_area_reentry, 0x80111C1C)

i32 Subcity_step_street_messages(Ps1Address r) {
  // Two messages on window 4. States 1 and 2 show the first and wait for it to close, 3 to 5 show
  // the second after the street flag rises. Mode 1 ends the record's work here.
  switch (state(r)) {
    case 0:
      // The first message is skipped once flag 100 is set, in whichever area it was shown; with
      // the street flag set too, there is nothing left to say.
      if (!flag(kSubcityFirstMessageFlag)) set_b(r, kRecState, 1);
      else if (flag(street_flag())) set_b(r, kRecMode, 1);
      else set_b(r, kRecState, 3);
      break;
    case 1:
      // The message waits until the player's z falls below the area's limit; equal to the limit
      // still waits.
      if (ps1_load<i16>(kPlayerRecordAddr + 0x18) >= ps1_load<i16>(kZLimits + 2 * area())) break;
      func_80053A08(4, 1);
      set_flag(kSubcityFirstMessageFlag);
      set_b(r, kRecState, 2);
      break;
    case 2:
      if (!window_open(4)) set_b(r, kRecState, 3);
      break;
    case 3:
      if (flag(street_flag())) set_b(r, kRecState, 4);
      break;
    case 4:
      // Window 4 is shared with Subcity_step_key_count, so an open message there has to close
      // before this one is put up.
      if (window_open(4)) break;
      func_80053A08(4, 3);
      set_b(r, kRecState, 5);
      break;
    case 5:
      if (!window_open(4)) set_b(r, kRecMode, 1);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_street_messages, 0x80112BB0)

i32 Subcity_step_key_count(Ps1Address r) {
  // Counts keys once, when the area's street flag rises during this record's life. A flag found
  // already set in state 0 ends the record, so returning to a finished street does not show the
  // count again.
  switch (state(r)) {
    case 0:
      if (flag(street_flag())) set_b(r, kRecMode, 1);
      else set_b(r, kRecState, 1);
      break;
    case 1:
      if (flag(street_flag())) set_b(r, kRecState, 2);
      break;
    case 2:
      // Window 0 carries the locked-door message; the count holds back until that window is
      // closed.
      if (!window_open(0)) set_b(r, kRecState, 3);
      break;
    case 3: {
      u32 keys = 0;
      for (u32 k = 0; k < 3; ++k) keys += flag(ps1_r32(kKeyFlags + 4 * k)) ? 1 : 0;
      // The message number is the count plus 3: one key shows message 4, three keys show 6, and a
      // count of zero would show 3, the one the street messages end with.
      func_80053A08(4, static_cast<i32>(keys + 3));
      // The chapter moves on a single time from here, because state 4 follows at once and state 3
      // is not entered again by this routine.
      if (keys == 3) {
        set_flag(kSubcityAllKeysFlag);
        Game_advance_pending_chapter();
      }
      set_b(r, kRecState, 4);
      break;
    }
    case 4:
      if (!window_open(4)) set_b(r, kRecMode, 1);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_key_count, 0x80112D3C)

i32 Subcity_step_street_sequence_fade(Ps1Address r) {
  // State 0 waits for the area's sequence flag and requests the fade; state 1 waits for the
  // mixer's fade byte to reach 0. The return between them leaves that first look at the byte to a
  // later step.
  if (state(r) == 0) {
    if (!flag(ps1_r32(kSequenceFlags + 4 * area()))) return 0;
    Sound_request_mix_fade(16);
    set_b(r, kRecState, 1);
    return 0;
  }
  if (ps1_r8(kMixerFadeByte) == 0) set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_street_sequence_fade, 0x80112ED0)

// ---- Props ----

i32 Subcity_step_spawn_rows_or_facing_tint(Ps1Address r) {
  // Subtype 255 is a one-shot spawner that gives up its record after the pass; other subtypes are
  // props and are tinted on each step.
  if (b(r, kRecSubtype) == 255) {
    Stg_spawn_pass();
    Pool_defer_classE0_free(r);
    return 0;
  }
  if (b(r, kRecMode) == 0) {
    or_b(r, 0, 2);
    set_b(r, kRecMode, 1);
  }
  set_w(r, kColour, facing_colour_default());
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_spawn_rows_or_facing_tint, 0x80111300)

i32 Subcity_step_spawn_nodes_or_facing_tint(Ps1Address r) {
  if (b(r, kRecSubtype) == 1) {
    Stg_spawn_pass_nodes();
    Pool_defer_classE0_free(r);
    return 0;
  }
  // The mode's routine runs first, so a colour it might write is replaced by the tint below.
  stg::call({kNodeSpawnModes, 1}, b(r, kRecMode), r, "facing prop mode table");
  // Byte 0x0C is the quarter turn the prop dims for. Zero needs the wrapping test, because yaw
  // 4000 is just 96 away from 0 but plain subtraction would give 4000.
  const u8 e = b(r, 0x0C);
  if (e == 0) {
    set_w(r, kColour, facing_colour_default());
    return 0;
  }
  const i32 yaw = ps1_load<i16>(kPlayerRecordAddr + 0x56) & 0xFFF;
  const i32 off = c_sub(yaw, e * 1024);
  // With e = 1 the centre is 1024 and yaws 85 to 1963 are dim; with e = 3 the range ends at 4011.
  // Ranges for 1 to 3 stay inside 0-4095, so no wrap is needed.
  set_w(r, kColour, (off < 0 ? -off : off) < 940 ? kDim : kBright);
  return 0;
}
PC_R4_OVL(st1d, Subcity_step_spawn_nodes_or_facing_tint, 0x8011174C)

// ---- Release routines ----

i32 St1d_defer_classE0_free_1D4C(Ps1Address r) { return Pool_defer_classE0_free(r), 0; }
PC_R4_OVL(st1d, St1d_defer_classE0_free_1D4C, 0x80111D4C)
i32 St1d_defer_record_24_free_2B90(Ps1Address r) { return func_800319F4(r), 0; }
PC_R4_OVL(st1d, St1d_defer_record_24_free_2B90, 0x80112B90)
i32 St1d_defer_record_3C0_free_3AAC(Ps1Address r) { return func_80031824(r), 0; }
// The 3C0 release routines have the same body; they stay separate functions because each is bound
// at its own address.
PC_R4_OVL(st1d, St1d_defer_record_3C0_free_3AAC, 0x80113AAC)
i32 St1d_defer_record_3C0_free_5B78(Ps1Address r) { return func_80031824(r), 0; }
PC_R4_OVL(st1d, St1d_defer_record_3C0_free_5B78, 0x80105B78)
i32 St1d_defer_record_3C0_free_BE74(Ps1Address r) { return func_80031824(r), 0; }
PC_R4_OVL(st1d, St1d_defer_record_3C0_free_BE74, 0x8010BE74)
i32 St1d_defer_record_3C0_free_DD38(Ps1Address r) { return func_80031824(r), 0; }
PC_R4_OVL(st1d, St1d_defer_record_3C0_free_DD38, 0x8010DD38)

}  // namespace st1d

// ---- Routine tables by mode ----

namespace st1d {
inline constexpr stg::Pick kEnemyShotModes{kRecMode, {0x80114F08, 1}};
inline constexpr stg::Pick kWatchModes{kRecMode, {0x80114F24, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x801152A0, 1}};
// Like the other three tables this one is picked by kRecMode, although its dispatcher is named for
// the subtype.
inline constexpr stg::Pick kControlModes{kRecMode, {0x80115584, 1}};
}  // namespace st1d

PC_R4_OVL_REC(st1d, St1d_dispatch_enemy_shot, 0x8010FEBC, stg::Stg_dispatch_state, st1d::kEnemyShotModes)
PC_R4_OVL_REC(st1d, St1d_dispatch_watch, 0x80110870, stg::Stg_dispatch_state, st1d::kWatchModes)
PC_R4_OVL_REC(st1d, St1d_dispatch_sprite_fx, 0x80112258, stg::Stg_dispatch_state, st1d::kSpriteFxModes)
PC_R4_OVL_REC(st1d, St1d_dispatch_subtype, 0x80112B18, stg::Stg_dispatch_state, st1d::kControlModes)

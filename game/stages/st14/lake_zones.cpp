// Stage overlay 0x14: the lake ruin's examinable object (it answers the
// player's look once, story flag 1589) and the watcher that shows a hint when
// the player first walks into each of the ruin's zones.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st14/lake_ruin.h"
#include "game/stages/st14/st14.h"

namespace st14 {
namespace {

// Runs two actors, each through a table indexed by its mode byte. The object waits until the
// player's examined word points at it, sets its story flag, holds the player for the message and
// returns to waiting. The watcher asks the zone tests in turn; the first zone that answers and is
// not in the shown mask goes to the message state, which opens the text, marks the mask and
// returns to the search. The box tests read the player's cell from the watcher's record, so it
// must be stored there first.
constexpr Ps1Address kObjectModes = 0x80115EC0, kObjectData = 0x80115EB4;
constexpr Ps1Address kWatcherModes = 0x801161F4, kWatcherStates = 0x80116200, kZoneTests = 0x80116208,
                     kZoneRows = 0x80116224, kZoneMessages = 0x80116248;
// The shown-zone mask: the low half of the stage's trigger word, which every
// stage entry clears.
constexpr Ps1Address kZoneMask = 0x800C1C84;
constexpr u16 kAllZonesShown = 111;
constexpr Ps1Address kCurrentArea = 0x800C1B61;
constexpr u32 kPlayerExamined = 0x184, kPlayerControl = 0xBD, kPlayerSceneAction = 0x448;
constexpr u8 kNoInput = 0x40;
constexpr u32 kFlagExamined = 1589, kFlagZonesDone = 94, kFlagArenaEntered = 65, kFlagScene37Done = 1321;
// Watcher bytes: +0x0B, the zone under test or shown +0x0C, the bypass +0x0D,
// the player's cell at +0x14 and +0x18.
constexpr u32 kZone = 0x0C, kBypass = 0x0D, kCellX = 0x14, kCellZ = 0x18;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
u16 mask() { return ps1_r16(kZoneMask); }
void or_mask(u32 bits) { ps1_w16(kZoneMask, c_u16(mask() | bits)); }
bool any_bypass_flag() { return flag(1329) || flag(1330) || flag(1331); }
// Rows are five bytes: first x cell, first z cell, width, depth, area. Zone 3 therefore starts 15
// bytes in.
Ps1Address zone_row(u32 i) { return kZoneRows + 5 * i; }
void store_player_cell(Ps1Address r) {
  ps1_store<i16>(r + kCellX, c_s16(c_sra(ps1_load<i16>(kPlayerRecordAddr + 0x14), 9)));
  ps1_store<i16>(r + kCellZ, c_s16(c_sra(ps1_load<i16>(kPlayerRecordAddr + 0x18), 9)));
}
// Zones 3 and 6 take the player's input away while their message shows.
bool holds_input(u8 zone) { return zone == 3 || zone == 6; }
void player_control(bool on) {
  const u8 c = ps1_r8(kPlayerRecordAddr + kPlayerControl);
  ps1_w8(kPlayerRecordAddr + kPlayerControl, on ? c_u8(c & ~kNoInput) : c_u8(c | kNoInput));
}
bool inside_own_zone(Ps1Address r) { return St14_test_message_cell_box(r, zone_row(rb(r, kZone))) != 0; }

}  // namespace

// ---- the examinable object ----

i32 St14_actor_23_run(Ps1Address r) {
  stg::save_previous_pose(r);
  stg::call({kObjectModes, 1}, rb(r, kRecMode), r, "lake object mode table");
  if (rb(r, 0) & 2) func_8002C8CC(r, 48, 512, 0);
  return 0;
}
PC_R4_OVL(st14, St14_actor_23_run, 0x80111C7C)

i32 St14_actor_23_init_scaled_matrix(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 6);
  ps1_store<i16>(r + 0x58, 0);
  ps1_store<i16>(r + 0x54, 0);
  ps1_store<i16>(r + 0x56, 2048);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0xAC + i, ps1_r16(r + 0x14 + i));
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  // Angles count 4096 to a turn, so the 2048 at 0x56 turns the object half round about the y axis.
  // RotMatrix writes the matrix and ScaleMatrix multiplies what is there, so this order is needed;
  // with 4096 as 1.0, 512 scales to one eighth.
  RotMatrix(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  ps1_w32(r + 0xB4, 0x808080);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + 0x78, 0);
  ps1_w32(r + 0x10, kObjectData);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st14, St14_actor_23_init_scaled_matrix, 0x80111D48)

i32 St14_actor_23_wait_select_then_set_flag_635(Ps1Address r) {
  // The flag is set together with the mode change, so once the message is over and mode 1 returns,
  // examining the object again does nothing.
  if (ps1_r32(kPlayerRecordAddr + kPlayerExamined) == r && !flag(kFlagExamined)) {
    func_8001DA8C(kFlagExamined);
    wb(r, kRecMode, 2);
    wb(r, kRecState, 0);
  }
  func_80051B68(r, 1, -1, 0);
  return 0;
}
PC_R4_OVL(st14, St14_actor_23_wait_select_then_set_flag_635, 0x80111E10)

i32 St14_step_player_scene_and_restore_control(Ps1Address r) {
  switch (rb(r, kRecState)) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      ps1_w16(kPlayerRecordAddr + 0x08, 0x0003);
      ps1_w32(kPlayerRecordAddr + 0x0C, 0);
      func_80063BC8(r + 0x14, 2, 0, 10);
      ps1_w32(kPlayerRecordAddr + kPlayerExamined, 0);
      wb(r, kRecState, 1);
      break;
    case 1:
      ps1_w8(kPlayerRecordAddr + kPlayerSceneAction, 0x30);
      wb(r, kRecState, 2);
      break;
    case 2:
      // States 2 and 3 wait on different things: first the message request byte, then
      // func_8003A13C after the camera restore. The player is released after both.
      if (ps1_r8(kPlayerMessageRequestAddr) != 0) break;
      Camera_move_end_scene_restore();
      wb(r, kRecState, 3);
      break;
    case 3:
      if (func_8003A13C() != 0) break;
      func_80042314(kPlayerRecordAddr);
      stg::player_flags(2, 0);
      wb(r, kRecMode, 1);
      wb(r, kRecState, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_player_scene_and_restore_control, 0x80111E7C)

// ---- the zone watcher ----

i32 St14_dispatch_lake_message(Ps1Address r) {
  return stg::call({kWatcherModes, 1}, rb(r, kRecMode), r, "lake message mode table");
}
PC_R4_OVL(st14, St14_dispatch_lake_message, 0x80112C00)

i32 St14_init_zone_mask_from_flags(Ps1Address r) {
  if (flag(kFlagZonesDone)) {
    ps1_w16(kZoneMask, kAllZonesShown);
    wb(r, kRecMode, 2);
    return 0;
  }
  // The mask lives in the stage's trigger word, cleared at every stage entry:
  // the zones backed by story flags are marked again here, so their hints
  // show once a game; the others show once a visit.
  if (any_bypass_flag()) or_mask(3);
  // Bit n stands for zone n: 0x18 marks zones 3 and 4, 4 marks zone 2 and 0x40 marks zone 6.
  if (flag(93)) or_mask(0x18);
  if (flag(110)) or_mask(4);
  if (flag(kFlagArenaEntered)) or_mask(0x40);
  if (mask() == kAllZonesShown) {
    wb(r, kRecMode, 2);
    return 0;
  }
  wb(r, kBypass, 0);
  // One halfword write covers the state byte and the step byte after it, low byte first, so 0
  // resets both and 1 means state 1, step 0.
  ps1_w16(r + kRecState, 0);
  wb(r, 0x0B, 0);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st14, St14_init_zone_mask_from_flags, 0x80112C3C)

i32 St14_dispatch_lake_message_phase(Ps1Address r) {
  return stg::call({kWatcherStates, 1}, rb(r, kRecState), r, "lake message state table");
}
PC_R4_OVL(st14, St14_dispatch_lake_message_phase, 0x80112D70)

i32 St14_defer_record_24_free_2DAC(Ps1Address r) {
  func_800319F4(r);
  return 0;
}
PC_R4_OVL(st14, St14_defer_record_24_free_2DAC, 0x80112DAC)

i32 Stg_select_lake_area_message(Ps1Address r) {
  if (mask() == kAllZonesShown) {
    wb(r, kRecMode, 2);
    return 0;
  }
  store_player_cell(r);
  for (u32 i = 0; i < 7; ++i) {
    // Written before the call because the box tests find their row through this byte. It also
    // tells the message state which zone was chosen.
    wb(r, kZone, static_cast<i32>(i));
    // Every test is asked, a shown zone's too: the tests set story flags and
    // the bypass byte on their way; the mask only decides the selection.
    const bool in = stg::call({kZoneTests, 0}, i, r, "lake zone tests") != 0;
    // The lowest-numbered zone wins and ends the loop, so the tests after it wait for a later
    // search.
    if (in && (mask() & (1u << i)) == 0) {
      ps1_w16(r + kRecState, 1);  // state 1, step 0
      return 0;
    }
  }
  return 0;
}
PC_R4_OVL(st14, Stg_select_lake_area_message, 0x80112DCC)

i32 St14_step_cell_message(Ps1Address r) {
  const u8 zone = rb(r, kZone);
  switch (rb(r, kRecStep)) {
    case 0:
      if (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) break;
      store_player_cell(r);
      // The bypass skips the cell check and is used up here. Without it, even a zone whose test
      // reads no cell, such as the one on flag 1321, must pass its row's box.
      if (rb(r, kBypass) == 1) {
        wb(r, kBypass, 0);
        wb(r, kRecStep, 1);
      } else if (inside_own_zone(r)) {
        wb(r, kRecStep, 1);
      } else {
        // The player has left while other text was open: the zone is dropped unmarked, so it can
        // be chosen again.
        ps1_w16(r + kRecState, 0);
      }
      break;
    case 1:
      func_80053A08(4, ps1_r8(kZoneMessages + zone));
      if (holds_input(zone)) player_control(false);
      // Marked when the text is requested, not when the zone is chosen. The & 15 keeps the bit
      // inside the 16-bit mask; zone 3 gives 8.
      or_mask(1u << (zone & 15));
      wb(r, kRecStep, 2);
      break;
    case 2:
      // Waits on text slot 4, the one used in step 1; the same zone check as there then gives the
      // input back.
      if (ps1_r32(kTextStatusWord) & TextStatus::open_bit(4)) break;
      if (holds_input(zone)) player_control(true);
      ps1_w16(r + kRecState, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_cell_message, 0x80112ECC)

i32 St14_test_message_cell_box(Ps1Address r, Ps1Address row) {
  // Area 0xFF matches whatever area is current.
  const u8 area = ps1_r8(row + 4);
  if (area != 0xFF && area != ps1_r8(kCurrentArea)) return 0;
  const i32 cx = ps1_load<i16>(r + kCellX), cz = ps1_load<i16>(r + kCellZ);
  // One unsigned compare checks both edges: with first cell -2 and width 3, cell 0 gives 2 and
  // passes, cell 1 gives 3 and fails, and cell -3 wraps to 65535 and fails.
  return c_u16(c_sub(cx, c_s8(ps1_r8(row)))) < ps1_r8(row + 2) && c_u16(c_sub(cz, c_s8(ps1_r8(row + 1)))) < ps1_r8(row + 3)
             ? 1
             : 0;
}
PC_R4_OVL(st14, St14_test_message_cell_box, 0x80113084)

i32 St14_test_message_cell(Ps1Address r) { return inside_own_zone(r) ? 1 : 0; }
PC_R4_OVL(st14, St14_test_message_cell, 0x80113110)

i32 St14_test_message_cell_set_flag_5E(Ps1Address r) {
  // Both conditions must hold before flag 94 is set, since that flag makes the next init go
  // straight to mode 2 without a search.
  if (!inside_own_zone(r) || !flag(kFlagArenaEntered)) return 0;
  func_8001DA8C(kFlagZonesDone);
  return 1;
}
PC_R4_OVL(st14, St14_test_message_cell_set_flag_5E, 0x80113148)

i32 St14_test_message_cell_set_flag_5D(Ps1Address r) {
  if (!inside_own_zone(r)) return 0;
  func_8001DA8C(93);
  return 1;
}
PC_R4_OVL(st14, St14_test_message_cell_set_flag_5D, 0x801131A4)

i32 St14_test_message_cell_set_flag_6E(Ps1Address r) {
  if (!inside_own_zone(r)) return 0;
  func_8001DA8C(110);
  return 1;
}
PC_R4_OVL(st14, St14_test_message_cell_set_flag_6E, 0x801131F0)

i32 St14_test_message_cell_flag_521_clear(Ps1Address r) {
  return inside_own_zone(r) && !flag(1313) ? 1 : 0;
}
PC_R4_OVL(st14, St14_test_message_cell_flag_521_clear, 0x8011323C)

i32 Stg_check_lake_message_bypass(Ps1Address r) {
  // No cell is read: one of flags 1329 to 1331 is enough. The bypass byte carries this to the
  // message state, where the cell check could otherwise drop the zone.
  if (!any_bypass_flag()) return 0;
  wb(r, kBypass, 1);
  return 1;
}
PC_R4_OVL(st14, Stg_check_lake_message_bypass, 0x80113290)

i32 Stg_test_flag529_scene_zero(Ps1Address) {
  // Also waits for byte 0 of the scene work to clear, so the zone is not chosen while a scene is
  // still running.
  return flag(kFlagScene37Done) && ps1_r8(kSceneWorkAddr) == 0 ? 1 : 0;
}
PC_R4_OVL(st14, Stg_test_flag529_scene_zero, 0x801132F4)

i32 func_80113330(Ps1Address) { return 1; }
PC_R4_OVL(st14, func_80113330, 0x80113330)

}  // namespace st14

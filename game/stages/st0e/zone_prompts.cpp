// Stage overlay 0x0E: the prompts of the ruin gate's six ground zones in area
// 3 (the first two a dialogue in window 0 that holds the player, the others a
// notice in window 4), each shown once while its bit of the shown mask is
// clear and its off flag is not set.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0e/ruin_gate.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
namespace {

constexpr Ps1Address kPromptModes = 0x80110C60, kPromptStates = 0x80110C6C, kZoneTests = 0x80110C78,
                     kZoneBoxes = 0x80110C90, kZoneOffFlags = 0x80110CA8, kZoneMessages = 0x80110CC0;
// The shown mask: the low half of the stage's trigger word, which every
// stage entry clears (the zones show again on the next visit unless their
// off flag is set by then).
constexpr Ps1Address kZoneMask = 0x800C1C84;
constexpr u16 kAllZonesShown = 63;
constexpr Ps1Address kSubArea = 0x800C1B62;
constexpr u8 kPromptArea = 3;
constexpr u32 kZones = 6;
constexpr u32 kPlayerControl = 0xBD;
constexpr u8 kHoldPlayer = 0x40;
// Record words: the zone +0x0C (0xFF none), the player's cell at +0x14 and +0x18.
constexpr u32 kZone = 0x0C, kCellX = 0x14, kCellZ = 0x18;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
u16 mask() { return ps1_r16(kZoneMask); }
bool in_prompt_area() { return ps1_r8(kSubArea) == kPromptArea && mask() != kAllZonesShown; }
void store_player_cell(Ps1Address r) {
  ps1_store<i16>(r + kCellX, c_s16(c_sra(ps1_load<i16>(kPlayerRecordAddr + 0x14), 9)));
  ps1_store<i16>(r + kCellZ, c_s16(c_sra(ps1_load<i16>(kPlayerRecordAddr + 0x18), 9)));
}
Ps1Address box(u32 zone) { return kZoneBoxes + 4 * zone; }
bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
void to_state(Ps1Address r, i32 s) { ps1_w16(r + kRecState, c_u16(s)); }  // state s, step 0
void player_held(bool on) {
  const u8 c = ps1_r8(kPlayerRecordAddr + kPlayerControl);
  ps1_w8(kPlayerRecordAddr + kPlayerControl, on ? c_u8(c | kHoldPlayer) : c_u8(c & ~kHoldPlayer));
}
// The steps of a shown zone: wait for the window, show, wait for it to close.
void show_zone(Ps1Address r, u32 window, bool holds) {
  const u8 zone = rb(r, kZone);
  switch (rb(r, kRecStep)) {
    case 0:
      if (window_open(window)) break;
      store_player_cell(r);
      if (St0e_test_pos_in_zone_box(r, box(zone)) != 0)
        wb(r, kRecStep, 1);
      else
        to_state(r, 0);
      break;
    case 1:
      func_80053A08(static_cast<i32>(window), ps1_r8(kZoneMessages + zone));
      if (holds) player_held(true);
      wb(r, kRecStep, 2);
      ps1_w16(kZoneMask, c_u16(mask() | (1u << (zone & 15))));
      break;
    case 2:
      if (window_open(window)) break;
      if (holds) player_held(false);
      to_state(r, 0);
      break;
    default: break;
  }
}

}  // namespace

i32 St0e_init_prompt_zone_trigger(Ps1Address r) {
  if (!in_prompt_area()) {
    wb(r, kRecMode, 2);
    return 0;
  }
  wb(r, 0x0B, 0);
  to_state(r, 0);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st0e, St0e_init_prompt_zone_trigger, 0x8010E7F8)

i32 St0e_defer_record_24_free_E880(Ps1Address r) {
  func_800319F4(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_24_free_E880, 0x8010E880)

i32 St0e_select_prompt_zone(Ps1Address r) {
  if (!in_prompt_area()) {
    wb(r, kRecMode, 2);
    return 0;
  }
  wb(r, kZone, 0xFF);
  store_player_cell(r);
  u32 zone = 0;
  while (zone < kZones && St0e_test_pos_in_zone_box(r, box(zone)) == 0) ++zone;
  if (zone == kZones) return 0;
  wb(r, kZone, static_cast<i32>(zone));
  // Only the first box that holds the player is tried.
  if ((mask() & (1u << zone)) != 0) return 0;
  if (stg::call({kZoneTests, 0}, zone, r, "zone tests") == 0) return 0;
  if (Sce_flag_test(ps1_r32(kZoneOffFlags + 4 * zone)) != 0) return 0;
  to_state(r, zone < 2 ? 1 : 2);
  return 0;
}
PC_R4_OVL(st0e, St0e_select_prompt_zone, 0x8010E8A0)

i32 St0e_step_zone_dialogue(Ps1Address r) {
  show_zone(r, 0, true);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_zone_dialogue, 0x8010EA14)

i32 St0e_step_zone_notice(Ps1Address r) {
  show_zone(r, 4, false);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_zone_notice, 0x8010EB78)

i32 St0e_test_pos_in_zone_box(Ps1Address r, Ps1Address row) {
  const i32 cx = ps1_load<i16>(r + kCellX), cz = ps1_load<i16>(r + kCellZ);
  return c_u16(c_sub(cx, c_s8(ps1_r8(row)))) < ps1_r8(row + 2) && c_u16(c_sub(cz, c_s8(ps1_r8(row + 1)))) < ps1_r8(row + 3)
             ? 1
             : 0;
}
PC_R4_OVL(st0e, St0e_test_pos_in_zone_box, 0x8010ECB0)

i32 St0e_trigger_unless_flags_604_to_606(Ps1Address) {
  return Sce_flag_test(kFlagSwitch1) && Sce_flag_test(kFlagSwitchOther) && Sce_flag_test(kFlagSwitch2) ? 0 : 1;
}
PC_R4_OVL(st0e, St0e_trigger_unless_flags_604_to_606, 0x8010ED14)

i32 St0e_test_prompt_zone_always(Ps1Address) { return 1; }
PC_R4_OVL(st0e, St0e_test_prompt_zone_always, 0x8010ED60)

}  // namespace st0e

// Stage overlay 0x1A: the finale's row that puts the player and his companion
// back at the gate for the closing, the walk that leads the player through
// the gate into the arena the first time (turning him to face it, walking him
// in on a scripted pad and closing the gate behind him), and the prop that
// walks out of a row table.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stage/framework/scene_actors.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

using stg::cue_frame;
using stg::cue_slot;

// The gate walk's words: the pad mask the held player reads, the trigger bit
// that starts the walk, the gate's two tile points and its part lists (open,
// then shut).
constexpr Ps1Address kScriptedPad = 0x800C0F96;
constexpr u32 kWalkTrigger = 0x20;
constexpr Ps1Address kGatePointA = 0x801336A8, kGatePointB = 0x801336B0;
// The shut words are the open ones without bit 28; the rest of each word is the same for its tile.
constexpr u32 kGateOpenA = 0x10060400, kGateOpenB = 0x10060500, kGateShutA = 0x60400, kGateShutB = 0x60500;
constexpr u32 kFlagArenaIntro = 0x57;
constexpr u32 kWidth = 0x0E, kCount = 0x0F;
constexpr u8 kDone = 255;

// The table prop's rows: model kind, model subtype, shadow size.
constexpr Ps1Address kTablePropRows = 0x80131EFC;

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
void pad(u16 mask) { ps1_w16(kScriptedPad, mask); }
u16 mask_word(u32 off) { return ps1_r16(kPlayerRecordAddr + off); }

// The player posed at (x, y, z) facing `yaw`.
void pose_player(i32 x, i32 y, i32 z, i32 yaw) {
  auto& p = player();
  const i32 at[3] = {x, y, z};
  // Positions are kept twice, as whole units and as 16.16 fixed point, and both must agree: 128
  // becomes 0x00800000.
  for (u32 k = 0; k < 3; ++k) {
    p.saved_pos[k] = c_s16(at[k]);
    p.saved_pos_fx[k] = c_sll(at[k], 16);
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = c_s16(yaw);
  p.saved_angle[2] = 0;
  ps1_w16(kPlayerRecordAddr + 0x08, 0x0103);
  p.control_flags = c_u8(p.control_flags | 0x10);
}

void gate_parts(u32 a, u32 b) {
  Stage_idx_swap_node(Map_cell_tile(kGatePointA), a);
  Stage_idx_swap_node(Map_cell_tile(kGatePointB), b);
}

// The player turned to face the gate where he stands.
void face_gate() {
  // He keeps his present place, fraction included; only the angles are replaced, with yaw 2048,
  // which removes the small overshoot left by the turn. Clearing the pad stops the turning input.
  auto& p = player();
  for (u32 k = 0; k < 3; ++k) {
    p.saved_pos[k] = p.pos[k];
    p.saved_pos_fx[k] = p.pos_fx[k];
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = 2048;
  p.saved_angle[2] = 0;
  p.control_flags = c_u8(p.control_flags | 0x10);
  pad(0);
}

void positions_from_units(Ps1Address r) {
  // The whole units are the master here: both fixed-point copies, at 0x1C and 0x34, are
  // overwritten and lose any fraction.
  for (u32 k = 0; k < 3; ++k) {
    const i32 fx = c_sll(ps1_load<i16>(r + 0x14 + 2 * k), 16);
    ps1_store<i32>(r + 0x1C + 4 * k, fx);
    ps1_store<i32>(r + 0x34 + 4 * k, fx);
  }
}
void table_shadow(Ps1Address r) {
  const Ps1Address row = kTablePropRows + 3u * ps1_r8(r + 0x0C);
  func_8002C8CC(r, ps1_r8(row + 2), 512, 0);
}

}  // namespace

i32 Stg_cutscene_player_track_step(Ps1Address w) {
  const u32 f = cue_frame(w);
  // The set-up hangs on frame 0 and the later steps on exact frame numbers, so a skipped frame
  // loses its step for good. The companion is placed only if slot 0 has a record.
  if (f == 0) {
    stg::slot_shown(w, 1, false);
    stg::slot_shown(w, 2, false);
    pose_player(128, -193, 1600, 0);
    player().scripted_clip = 128;
    stg::player_flags(2, 0);
    Stg_sequence_pair_select_first(6);
    Stg_sequence_pair_select_second(7);
    stg::slot_shown(w, 0, true);
    if (const Ps1Address a = cue_slot(w, 0)) {
      const i32 at[3] = {128, -193, 1472};
      for (u32 k = 0; k < 3; ++k) {
        ps1_store<i16>(a + 0x14 + 2 * k, c_s16(at[k]));
        ps1_store<i32>(a + 0x1C + 4 * k, c_sll(at[k], 16));
      }
      ps1_w16(a + 0x54, 0);
      ps1_w16(a + 0x56, 2048);
      ps1_w16(a + 0x58, 0);
    }
    MainGate_set_stage17_entry_request(2);
  }
  if (f == 70 || f == 180) Stg_sequence_pair_select_first(19);
  if (f == 250) player().scripted_clip = 139;
  if (f == 254) Stg_sequence_pair_select_first(7);
  if (f == 260) Stg_sequence_pair_select_first(8);
  if (f == 292 || f == 360) Stg_sequence_pair_select_second(17);
  if (f == 315 || f == 345 || f == 390) Stg_sequence_pair_select_second(7);
  if (f == 330) {
    Stg_sequence_pair_select_first(20);
    Stg_sequence_pair_select_second(17);
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_cutscene_player_track_step, 0x801066A0)

i32 Stg_step_maingate_intro(Ps1Address r) {
  auto& p = player();
  const auto state = [r](u8 s) { ps1_w8(r + kRecState, s); };
  switch (ps1_r8(r + kRecState)) {
    case 0:
      state(Sce_flag_test(kFlagArenaIntro) != 0 ? kDone : 1);
      break;
    case 1:
      if ((ps1_r32(kTriggerBitWordAddr) & kWalkTrigger) == 0) break;
      // The bit is cleared as it is used, so one trigger starts one walk.
      ps1_w32(kTriggerBitWordAddr, ps1_r32(kTriggerBitWordAddr) & ~kWalkTrigger);
      state(2);
      break;
    case 2:
      if (func_80042238(kPlayerRecordAddr) != 1) break;
      ps1_w16(kPlayerRecordAddr + 0x08, 3);
      state(3);
      break;
    case 3:
      p.state = c_u8(p.state + 1);
      state(4);
      break;
    case 4:
      p.control_flags = c_u8(p.control_flags | 0x20);
      pad(0);
      state(5);
      break;
    case 5: {
      // The countdown begins from whatever the record holds. Command 261 goes out when it reads
      // 32, and when it reaches 0 the gate opens. A start of 0 would wrap to 255 and take 256
      // calls.
      if (ps1_r8(r + kWidth) == 32) Sound_queue_command(261, 0, 0);
      ps1_w8(r + kWidth, c_u8(ps1_r8(r + kWidth) - 1));
      if (ps1_r8(r + kWidth) != 0) break;
      Sound_queue_command(389, 0, 0);
      gate_parts(kGateOpenA, kGateOpenB);
      ps1_w8(r + kCount, 0);
      const i32 yaw = p.angle[1] & 0xFFF;
      // Picks the turn by the side of 2048 he is on: yaw 1000 goes to state 6, which turns until
      // the yaw has passed 2048, and yaw 3000 to state 7, which turns until bit 0x800 clears below
      // 2048. A yaw of exactly 2048 needs no turn.
      state(yaw < 2048 ? 6 : yaw == 2048 ? 8 : 7);
      break;
    }
    case 6:
      if ((p.angle[1] & 0xFFF) <= 2048) {
        pad(mask_word(0x12A));
      } else {
        face_gate();
        state(8);
      }
      break;
    case 7:
      if ((p.angle[1] & 0x800) != 0) {
        pad(mask_word(0x128));
      } else {
        face_gate();
        state(8);
      }
      break;
    case 8:
      Sound_request_mix_fade(16);
      state(9);
      [[fallthrough]];
    case 9:
      // The mask is written again on each call until z passes 768, and then the pad is released.
      pad(mask_word(0x124));
      if (p.pos[2] > 768) {
        pad(0);
        state(10);
      }
      break;
    case 10:
      pad(0);
      ps1_w8(r + kCount, c_u8(ps1_r8(r + kCount) + 1));
      // Fifteen calls of standing still before the gate shuts. The count was cleared when it
      // opened.
      if (ps1_r8(r + kCount) != 15) break;
      ps1_w8(r + kWidth, 32);
      gate_parts(kGateShutA, kGateShutB);
      state(11);
      break;
    case 11:
      if (ps1_r8(kMixerFadeByte) != 0) break;
      // Set only after the fade byte has reached 0. From then on state 0 finds the flag and goes
      // straight to done.
      func_8001DA8C(kFlagArenaIntro);
      state(kDone);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_step_maingate_intro, 0x80127AE4)

i32 St1a_step_table_object(Ps1Address r) {
  switch (ps1_r8(r + kRecMode)) {
    case 0: {
      ps1_w8(r, ps1_r8(r) | 2);
      const Ps1Address row = kTablePropRows + 3u * ps1_r8(r + 0x0C);
      // The record carries the row's model kind only while it is bound and scaled; afterwards the
      // kind byte becomes 0x49. The subtype from the row stays.
      ps1_w8(r + 2, ps1_r8(row));
      ps1_w8(r + kRecSubtype, ps1_r8(row + 1));
      stg::bind_and_scale(r);
      ps1_w8(r + 2, 0x49);
      ps1_w16(r + 0x54, 0);
      for (const u32 off : {0x64u, 0x44u, 0x70u}) ps1_w32(r + off, 0);
      positions_from_units(r);
      func_800322A8(r, 0, 0);
      // Row 4 alone spends 64 calls in mode 2, counted in 0x0D, before it settles in mode 1.
      if (ps1_r8(r + 0x0C) == 4) {
        ps1_w8(r + 0x0D, 64);
        ps1_w8(r + kRecMode, 2);
      } else {
        ps1_w8(r + kRecMode, 1);
      }
      break;
    }
    case 1:
      positions_from_units(r);
      func_80032488(r);
      table_shadow(r);
      break;
    case 2:
      ps1_w8(r + 0x0D, c_u8(ps1_r8(r + 0x0D) - 1));
      // Unlike mode 1, this mode does not rebuild the fixed-point position from the whole units,
      // which would overwrite a change made only in the fixed-point fields.
      func_8002FEA4(r, 32, 0, 0);
      if (ps1_r8(r + 0x0D) == 0) ps1_w8(r + kRecMode, 1);
      func_80032488(r);
      table_shadow(r);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, St1a_step_table_object, 0x8010FDE0)

}  // namespace st1a

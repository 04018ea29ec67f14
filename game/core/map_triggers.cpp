/*
 * Looks up the trigger under a record and acts on its opcode. Moves and exits find their row in
 * the area's exit table by the trigger's exact position and write the stage change request; other
 * opcodes post messages or set flags and bits. A passage or door first needs an actor able to use
 * it, then a matching row, then an open lock. The opcode is returned even when one of these tests
 * stops the action.
 */
#include "game/core/map_triggers.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr u32 kFlagLockAll = 2016, kFlagSilenceAll = 1984;
constexpr u32 kFlagKeyDoorOpened = 1968, kFlagDoorOpened = 1969;

void post_message(Ps1Address record, i32 flags, i32 message) {
  func_80063BC8(record, flags, 0, message);
}

// Where a trigger's rows sit in the area's exit table; row tests by opcode.
enum class RowTest { Point, Facing, Door };

bool facing_within_eighth(i32 trigger_facing, i32 row_facing) {
  // Adding 512 turns the range -512 to 512 into 0 to 1024, and the mask handles the wrap at 4096:
  // trigger 4000 and row 100 give 708, a match.
  return (static_cast<u32>(c_add(c_sub(row_facing, trigger_facing), 512)) & 0xFFF) <= 1024;
}

// QUIRK: the side test divides signed facings as C does, so facings from
// -1,535 to -513 count as quadrant 0 and facings of -1,536 or less give a
// negative quadrant that no side matches.
bool on_door_side(const ObjectRecord& rec, const MapTrigger& t, i32 row_facing) {
  // Rounds the facing to the nearest quarter turn. 1024 gives 1, so the record must be at or
  // beyond the trigger's x; 3600 wraps round to 0.
  const i32 q = c_rem(c_div(c_add(row_facing, 512), 1024), 4);
  switch (q) {
    case 0: return rec.pos[2] >= t.z;
    case 1: return rec.pos[0] >= t.x;
    case 2: return rec.pos[2] <= t.z;
    case 3: return rec.pos[0] <= t.x;
    default: return false;
  }
}

// MENDED: the console scanned for the end row without a bound; a table with no
// end row is now a fatal error once the scan reaches the end of RAM.
Ps1Address find_row(const ObjectRecord& rec, const MapTrigger& t, RowTest test) {
  const Ps1Address table = ps1_r32(kScratchExitTable);
  const u32 off = table & (PS1_RAM_SIZE - 1);
  const u32 room = (PS1_RAM_SIZE - off) / sizeof(AreaExitRecord);
  for (u32 i = 0; i < room; ++i) {
    const Ps1Address a = table + i * sizeof(AreaExitRecord);
    const auto& row = ps1_rec<AreaExitRecord>(a);
    // Tested before the position, so the end row cannot match; 0 tells the caller there is no row.
    if (row.lock == -1) return 0;
    if (row.x != t.x || row.y != t.y || row.z != t.z) continue;
    if (test == RowTest::Facing && !facing_within_eighth(t.facing, row.facing)) continue;
    if (test == RowTest::Door) {
      // Testing one bit accepts facings near the row's and also near its opposite: with row 0,
      // trigger 2048 gives 2560 and passes, while 1024 gives 1536 and fails. The side test then
      // decides by where the record stands.
      if ((static_cast<u32>(c_sub(c_add(t.facing, 512), row.facing)) & 0x400) != 0) continue;
      if (!on_door_side(rec, t, row.facing)) continue;
    }
    return a;
  }
  ps1_fatal("the exit table at 0x%08X has no end row before the end of RAM", table);
}

void request_change(const AreaExitRecord& row) {
  auto& r = stage_change_request();
  r.mode = kRequestChange;
  r.x = row.dest_x;
  r.y = row.dest_y;
  r.z = row.dest_z;
  r.dest_heading = row.dest_heading;
  r.heading = row.dest_heading;
  r.place_flag = 0;
  r.target_stage = row.target_stage;
  r.target_area = row.target_area;
  r.fade_in = 2;
  r.fade_out = 21;
  Stage_queue_sound_file();
}

bool is_message_opcode(u32 op) {
  return (op >= 0x20 && op <= 0x27) || op == 0x2A || op == 0x2B || (op >= 0x30 && op <= 0x37) || op == 0x39 ||
         op == 0x3A || (op >= 0x3C && op <= 0x43) || (op >= 0x45 && op <= 0x49) || op == 0x55;
}

// The 16-byte message rows of the opcodes that pick their message by parameter.
Ps1Address message_row(u32 op) {
  switch (op) {
    case 0x2F: return 0x8008AA44;
    case 0x44: return 0x8008AA50;
    case 0x38: return 0x8008AA60;
    case 0x3B: return 0x8008AA68;
    case 0x2C:
    case 0x2D: return 0x8008AA6C;
    case 0x60: return 0x8008AA70;
    default: return 0;
  }
}

}  // namespace

i32 Stage_trigger_test(Ps1Address record) {
  if (Map_trigger_lookup(record, ps1_r32(record + 0x78), kLocalTriggerResult) == 0) return 0;
  // Copied out of the shared local area, so a later lookup cannot change it during the work below.
  const MapTrigger t = ps1_rec<MapTrigger>(kLocalTriggerResult);
  const u32 op = t.opcode;
  if (op > 100) return static_cast<i32>(op);
  auto& rec = ps1_rec<ObjectRecord>(record);
  // Records with an id above 15 act on opcode 16 alone. Lower ids are read as players and get 0
  // while their control flags are set.
  if (rec.id > 15) {
    if (op != 16) return static_cast<i32>(op);
  } else if (ps1_rec<PlayerRecord>(record).control_flags != 0) {
    return 0;
  }
  const u32 param = t.parameter;

  switch (op) {
    case 1: {
      if (const Ps1Address a = find_row(rec, t, RowTest::Point)) {
        const auto& row = ps1_rec<AreaExitRecord>(a);
        auto& r = stage_change_request();
        r.mode = kRequestMove;
        // Keeps the offset from the trigger point: standing at 1050 with row x 1000 and
        // destination 5000 gives 5050. Height and heading stay the record's own.
        r.x = c_s16(c_sub(c_add(rec.pos[0], row.dest_x), row.x));
        r.y = rec.pos[1];
        r.z = c_s16(c_sub(c_add(rec.pos[2], row.dest_z), row.z));
        r.heading = rec.angle[1];
        r.place_flag = 0;
        r.target_stage = row.target_stage;
        r.target_area = row.target_area;
      }
      return 1;
    }
    case 8:
    case 2:
    case 4:
    case 5:
    case 6: {
      if (Stage_trigger_actor_can_use(record) == 0) return static_cast<i32>(op);
      const Ps1Address a = find_row(rec, t, op == 8 ? RowTest::Point : RowTest::Facing);
      // The order matters: the lock test needs a row and may post a message, and the scene test
      // below may start a scene, so it must come after the lock has passed.
      if (a == 0 || Stage_trigger_check_locked(a) != 0) return static_cast<i32>(op);
      if (op != 8 && Stage_trigger_request_scene(a) != 0) return static_cast<i32>(op);
      request_change(ps1_rec<AreaExitRecord>(a));
      return static_cast<i32>(op);
    }
    case 3: {
      if (Stage_trigger_actor_can_use(record) == 0) return 3;
      const Ps1Address a = find_row(rec, t, RowTest::Door);
      if (a == 0 || Stage_trigger_check_locked(a) != 0) return 3;
      const auto& row = ps1_rec<AreaExitRecord>(a);
      // An unlocked ordinary door passes its flag on and writes no request; just a negative lock
      // word goes on to fill one.
      if (row.lock >= 0) {
        func_8001DA8C(kFlagDoorOpened);
        return 3;
      }
      auto& r = stage_change_request();  // the mode is left as it is: the door scene serves the key door
      r.key_x = t.x;
      r.key_y = t.y;
      r.key_z = t.z;
      r.key_facing = t.facing;
      r.x = row.dest_x;
      r.y = row.dest_y;
      r.z = row.dest_z;
      r.dest_heading = row.dest_heading;
      r.door_heading = row.facing;
      r.heading = row.dest_heading;
      r.target_stage = row.target_stage;
      r.target_area = row.target_area;
      r.place_flag = 0;
      r.fade_in = 2;
      r.fade_out = 10;
      func_8002EE90(86, 5);
      func_8001DA8C(kFlagKeyDoorOpened);
      Stage_queue_sound_file();
      return 3;
    }
    case 16:
      if (rec.airborne == 0 && Sce_flag_test(1551) != 0) {
        // Both forms of the position move together: 8 whole units, and the same 8 in 16.16 fixed
        // point.
        rec.pos[0] = c_s16(c_add(rec.pos[0], 8));
        rec.pos_fx[0] = c_add(rec.pos_fx[0], 8 << 16);
      }
      return 16;
    default:
      break;
  }

  const bool row_message = message_row(op) != 0;
  const bool acts = is_message_opcode(op) || (op >= 0x61 && op <= 0x64) || row_message || (op >= 0x50 && op <= 0x56);
  if (!acts || Stage_trigger_actor_can_use(record) == 0) return static_cast<i32>(op);
  if (is_message_opcode(op) || (op >= 0x61 && op <= 0x64)) {
    // The table gives a base and the low four parameter bits are added, so parameter 3 posts base
    // + 3. The row opcodes below use those bits as an index instead.
    post_message(record, op >= 0x61 ? 16 : 0, ps1_r8(kTriggerMessageTable + op) + static_cast<i32>(param & 15));
  } else if (row_message) {
    post_message(record, op == 0x60 ? 16 : 0, ps1_r8(message_row(op) + (param & 15)));
  } else {
    switch (op) {
      case 0x50:
        if (param == 0)
          post_message(record, 0, 6);
        else if (game_block().stage == 14) {
          if (Sce_flag_test(30) == 0) func_8001DA8C(1544);
        } else if (Sce_flag_test(39) == 0) {
          func_8001DA8C(1541);
        }
        break;
      case 0x52:
        if (param != 0) {
          if (Sce_flag_test(73) == 0) post_message(record, 0, 17);
        } else if (Sce_flag_test(68) == 0) {
          post_message(record, 0, 12);
        }
        break;
      case 0x53:
        if (param == 0) {
          if (Sce_flag_test(86) != 0)
            post_message(record, 0, 1);
          else
            ps1_w16(0x800C1C8A, ps1_r16(0x800C1C8A) | 0x40);
        }
        break;
      case 0x54:
        // The mask keeps the shift below 32; parameter 33 sets bit 1.
        ps1_w32(kTriggerBitWordAddr, ps1_r32(kTriggerBitWordAddr) | (1u << (param & 31)));
        break;
      case 0x56:
        if (param == 0) post_message(record, 0, 28);
        break;
      default:  // 0x51: no action
        break;
    }
  }
  return static_cast<i32>(op);
}
PC_R4_FN(Stage_trigger_test, PLACEHOLDER)

i32 Stage_trigger_actor_can_use(Ps1Address record) {
  if (record == 0) return 0;
  const auto& p = ps1_rec<PlayerRecord>(record);
  if (p.reach_target != 0) return 0;
  if (p.state != 0 && p.state != 1 && p.state != 4) return 0;
  if ((p.pad_masks[9] & p.input[1]) == 0) return 0;
  return Actor_has_weapon_action(record) == 0 ? 1 : 0;
}
PC_R4_FN(Stage_trigger_actor_can_use, PLACEHOLDER)

i32 Stage_trigger_check_locked(Ps1Address row_addr) {
  const auto& row = ps1_rec<AreaExitRecord>(row_addr);
  const u32 lock = static_cast<u16>(row.lock);
  // 0x7E0 already has bits 5 to 10 set, so the low five bits of the lock number pick the flag:
  // 0x03 and 0x23 both give 0x7E3. Lock 0 shares flag 2016 with the lock on everything.
  if (Sce_flag_test(kFlagLockAll) == 0 && Sce_flag_test(0x7E0 | (lock & 0xFF)) == 0) return 0;
  // The silence flags hold back the message alone; the row still counts as locked.
  if (Sce_flag_test(kFlagSilenceAll) == 0 && Sce_flag_test(0x7C0 | (lock & 31)) == 0)
    func_80063BC8(0, 0, 0, row.message);
  return 1;
}
PC_R4_FN(Stage_trigger_check_locked, PLACEHOLDER)

i32 Stage_trigger_request_scene(Ps1Address row_addr) {
  const auto& row = ps1_rec<AreaExitRecord>(row_addr);
  const auto start_once = [](u32 flag, i32 transition) {
    // One flag per scene: once it is set, 0 is returned and the caller goes on to the ordinary
    // exit.
    if (Sce_flag_test(flag) != 0) return 0;
    func_8001DA8C(flag);
    Scene_start_transition(transition);
    return 1;
  };
  switch (row.scene) {
    case 2: return start_once(40, 24);
    case 3: return start_once(41, 39);
    case 1:
      // Sets no flag of its own, so this scene can start again while flag 44 stays set.
      if (game_block().sub_area == 0 && Sce_flag_test(44) != 0) {
        Scene_start_transition(27);
        return 1;
      }
      return 0;
    default: return 0;
  }
}
PC_R4_FN(Stage_trigger_request_scene, PLACEHOLDER)

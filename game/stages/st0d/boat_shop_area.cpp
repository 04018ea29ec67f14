// Stage overlay 0x0D: the boat shop's area routines (spawn lists once, the
// door and boat tile, the flag-driven moves and scenes), its stage-change
// requests and the player's pose for the animation preview.
#include "game/stages/st0d/boat_shop.h"

namespace st0d {
namespace {

// Sets up the shop's areas and sends the player between them. The area routines take a record w
// whose step byte makes the spawning and tile work happen on the first call; later calls do
// nothing or wait for a story flag. Direct moves go through request(), which fills the one shared
// stage-change record and returns at once, so a later request replaces an earlier one. run_cue()
// is for the scenes, and pose_player() serves both them and the preview.
constexpr Ps1Address kList[13] = {0x8010C770, 0x8010C778, 0x8010C780, 0x8010C788, 0x8010C790,
                                  0x8010C798, 0x8010C7A0, 0x8010C7A8, 0x8010C7B0, 0x8010C7B8,
                                  0x8010C7C0, 0x8010C7C8, 0x8010C7D0};

u8 step_of(Ps1Address w, u32 off = 4) { return ps1_r8(w + off); }
void set_step(Ps1Address w, i32 s, u32 off = 4) { ps1_w8(w + off, c_u8(s)); }
void door_tile(u32 id) { Stage_idx_swap_node(Map_cell_tile(kDoorPoint), id); }

i32 spawn_and_shut_door(Ps1Address w) {
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(kList[0]);
  door_tile(kDoorShut);
  set_step(w, 1);
  return 0;
}

// The lock flags of the shop's first rooms, each unless its story flag is set.
i32 spawn_and_set_locks(Ps1Address w, Ps1Address list) {
  // Byte 5 holds this latch, so a routine keeping its step in byte 4 of the same record is not
  // disturbed. The story flags are looked at on this one pass; setting flag 49 later does not
  // clear 2017 here.
  if (step_of(w, 5) != 0) return 0;
  Scene_spawn_list(list);
  if (!flag(49)) set_flag(2017);
  if (!flag(50)) set_flag(2019);
  set_step(w, 1, 5);
  return 0;
}

i32 spawn_and_boat(Ps1Address w, Ps1Address list) {
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(list);
  Stg_configure_boat_shop_tile(3);
  set_step(w, 1);
  return 0;
}

i32 spawn_once(Ps1Address w, Ps1Address list) {
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(list);
  set_step(w, 1);
  return 0;
}

}  // namespace

// Stores the position twice, as 16-bit whole units and as 16.16 fixed point, and the two must
// agree: a y of -477 becomes 0xFE23 and 0xFE230000. The yaw goes into the middle angle and the
// other two are zeroed.
void pose_player(const i32 (&at)[3], i32 yaw) {
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(kPlayerRecordAddr + kPose + 2 * a, c_u16(at[a]));
    ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
  }
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 0);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 2, c_u16(yaw));
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
  ps1_w8(kPlayerRecordAddr + kPoseClip, 0);
  player().control_flags |= 0x10;
  player_mode(kPlayerScenePose);
}

// Coordinates and heading are cut to signed 16 bits, so they must lie within -32768 to 32767.
// Nothing waits here; a scene that needs to know how far the change has come has to watch the
// mode.
void request(u8 mode, u8 stage, u8 area, const i32 (&at)[3], u8 fade_out, u8 fade_in, i32 heading) {
  auto& r = stage_change_request();
  r.mode = mode;
  r.target_stage = stage;
  r.target_area = area;
  r.x = c_s16(at[0]);
  r.y = c_s16(at[1]);
  r.z = c_s16(at[2]);
  r.heading = c_s16(heading);
  r.place_flag = 0;
  r.fade_out = fade_out;
  r.fade_in = fade_in;
}

// Reads the record address from w + 0xA4 afresh on each call, so a scene changes its script by
// writing that word. A first byte of 0xFF means there is nothing to call; otherwise the word at +4
// is the handler's address. The pointer is not advanced here.
void run_cue(Ps1Address w) {
  const Ps1Address rec = ps1_r32(w + 0xA4);
  if (ps1_r8(rec) == 0xFF) return;
  game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler", 1)(w);
}

// Forms 2 and 3 place a boat object and open the door; another form shuts it. If no object can be
// had, the door still opens.
i32 Stg_configure_boat_shop_tile(i32 form) {
  if (form != 2 && form != 3) {
    door_tile(kDoorShut);
    return 0;
  }
  if (const Ps1Address b = func_80031518()) {
    auto& h = ps1_rec<ObjectHeader>(b);
    h.flags = 1;
    h.kind = 0x12;
    h.subtype = 3;
    // The height is -1 instead of kBoat's own, stored as 0xFFFF and in fixed point as 0xFFFF0000.
    const i32 at[3] = {kBoat[0], -1, kBoat[2]};
    for (u32 a = 0; a < 3; ++a) {
      ps1_w16(b + 0x14 + 2 * a, c_u16(at[a]));
      ps1_w32(b + 0x1C + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
      ps1_w16(b + 0x54 + 2 * a, 0);
    }
    ps1_w8(b + 0x0C, 0);
    // Form 3 gives 2. Form 2 gives 1 until flag 18 is set, which the opening scene does on its
    // first run, and 0 after that.
    ps1_w8(b + 0x0D, form == 3 ? 2 : (flag(18) ? 0 : 1));
  }
  door_tile(kDoorOpen);
  return 0;
}

i32 St0d_spawn_area_list_and_boat_shop_mode_0_once_a(Ps1Address w) { return spawn_and_shut_door(w); }
i32 St0d_spawn_area_list_and_boat_shop_mode_0_once_b(Ps1Address w) { return spawn_and_shut_door(w); }
i32 St0d_spawn_list_and_set_flags_7E1_7E3_C30C(Ps1Address w) { return spawn_and_set_locks(w, kList[1]); }
i32 St0d_spawn_list_and_set_flags_7E1_7E3_C324(Ps1Address w) { return spawn_and_set_locks(w, kList[1]); }
i32 St0d_spawn_list_and_set_flags_7E1_7E3_C33C(Ps1Address w) { return spawn_and_set_locks(w, kList[1]); }
i32 St0d_spawn_list_and_set_flags_7E1_7E3_C354(Ps1Address w) { return spawn_and_set_locks(w, kList[4]); }

// The repair talk raises flag 1542: the shop's back room, once the window is shut.
i32 St0d_step_entry_flag_606_transition(Ps1Address w) {
  // Clearing 1542 keeps the same talk from firing the move again on a new visit, and step 2
  // matches neither branch, so the request is made once.
  if (step_of(w) == 0) {
    Scene_spawn_list(kList[2]);
    door_tile(kDoorShut);
    set_step(w, 1);
  } else if (step_of(w) == 1 && !window0_open() && flag(1542)) {
    Sce_flag_clear(1542);
    set_step(w, 2);
    St0d_set_stage_entry_request(0x0D, 4);
  }
  return 0;
}

// Flag 17 is the latch here instead of a step byte, so entering again with a fresh record does not
// restart the scene.
i32 St0d_step_first_visit_flag_11_transition(Ps1Address) {
  if (flag(17)) return 0;
  set_flag(17);
  Scene_start_transition(32);
  Sce_flag_select_in_group(746);
  return 0;
}

// The departure talk raises flag 1541: the opening scene.
i32 St0d_step_entry_flag_605_transition(Ps1Address w) {
  if (step_of(w) == 0) {
    Scene_spawn_list(kList[3]);
    Stg_configure_boat_shop_tile(2);
    set_step(w, 1);
  } else if (step_of(w) == 1 && flag(1541)) {
    Scene_start_transition(34);
    // 255 matches neither branch, so the scene starts once although 1541 is not cleared here.
    set_step(w, 255);
  }
  return 0;
}

i32 St0d_spawn_list_and_tile_mode_3_C36C(Ps1Address w) { return spawn_and_boat(w, kList[5]); }
i32 St0d_spawn_list_and_tile_mode_3_C384(Ps1Address w) { return spawn_and_boat(w, kList[5]); }
i32 St0d_spawn_list_and_tile_mode_3_C39C(Ps1Address w) { return spawn_and_boat(w, kList[7]); }
i32 St0d_spawn_list_and_tile_mode_3_C3B4(Ps1Address w) { return spawn_and_boat(w, kList[9]); }
i32 St0d_spawn_list_and_tile_mode_3_C3CC(Ps1Address w) { return spawn_and_boat(w, kList[11]); }
i32 St0d_spawn_list_once_C36C(Ps1Address w) { return spawn_once(w, kList[6]); }
i32 St0d_spawn_list_once_C384(Ps1Address w) { return spawn_once(w, kList[6]); }
i32 St0d_spawn_list_once_C39C(Ps1Address w) { return spawn_once(w, kList[8]); }
i32 St0d_spawn_list_once_C3B4(Ps1Address w) { return spawn_once(w, kList[10]); }
i32 St0d_spawn_list_once_C3CC(Ps1Address w) { return spawn_once(w, kList[12]); }

i32 St0d_set_stage_entry_request(i32 stage, i32 area) {
  request(2, c_u8(stage), c_u8(area), {0, 0, 0}, 10, 2);
  return 0;
}

// A fade_set outside 0 to 2 keeps the mode and fades already in the shared record, which are read
// and handed back to request(). Set 1 with area 0, for example, gives mode 1 and fades 8 and 2, at
// kLanding.
i32 St0d_set_boat_shop_entry_request(i32 fade_set, i32 area) {
  auto& r = stage_change_request();
  struct Fades {
    u8 mode, out, in;
  };
  static constexpr Fades kFades[3] = {{0xFF, 0xFF, 0xFF}, {1, 8, 2}, {1, 10, 2}};
  if (fade_set >= 0 && fade_set < 3) {
    const Fades& f = kFades[fade_set];
    r.mode = f.mode;
    r.fade_out = f.out;
    r.fade_in = f.in;
  }
  request(r.mode, 0x0D, c_u8(area), kLanding, r.fade_out, r.fade_in);
  return 0;
}

i32 St0d_load_boat_shop_stage_request(i32 area) {
  request(0xFF, 0x0D, c_u8(area), kBoat, 0xFF, 0xFF);
  return 0;
}

i32 St0d_set_preview_player_pose() {
  pose_player(kPreview, 1024);
  return 0;
}

}  // namespace st0d

PC_R4_OVL(st0d, Stg_configure_boat_shop_tile, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_area_list_and_boat_shop_mode_0_once_a, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_area_list_and_boat_shop_mode_0_once_b, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_set_flags_7E1_7E3_C30C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_set_flags_7E1_7E3_C324, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_set_flags_7E1_7E3_C33C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_set_flags_7E1_7E3_C354, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_entry_flag_606_transition, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_first_visit_flag_11_transition, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_step_entry_flag_605_transition, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_tile_mode_3_C36C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_tile_mode_3_C384, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_tile_mode_3_C39C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_tile_mode_3_C3B4, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_and_tile_mode_3_C3CC, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_once_C36C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_once_C384, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_once_C39C, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_once_C3B4, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_spawn_list_once_C3CC, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_set_stage_entry_request, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_set_boat_shop_entry_request, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_load_boat_shop_stage_request, PLACEHOLDER)
PC_R4_OVL(st0d, St0d_set_preview_player_pose, PLACEHOLDER)

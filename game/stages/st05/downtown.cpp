// Stage overlay 0x05: the small pieces the downtown scripts share.
#include "game/stages/st05/downtown.h"

namespace st05 {

// Sets the player's scene pose, slot states and record positions for the scripts: whole units
// become 16.16 by a shift of 16, and func_80030150 derives the i16 copy from them, so the two
// forms agree.
void write_player_pose(i32 x, i32 y, i32 z, i32 yaw, u8 clip) {
  auto& pose = ps1_rec<PlayerScenePose>(kPlayerScenePoseAddr);
  pose.pos_fx[0] = c_sll(x, 16);
  pose.pos_fx[1] = c_sll(y, 16);
  pose.pos_fx[2] = c_sll(z, 16);
  func_80030150(kPlayerScenePoseAddr, kPlayerScenePoseAddr + 0x10);
  pose.angle[0] = 0;
  pose.angle[1] = c_s16(yaw);
  pose.angle[2] = 0;
  pose.clip = clip;
}

void place_player(i32 x, i32 y, i32 z, i32 yaw, u8 clip) {
  write_player_pose(x, y, z, yaw, clip);
  // Stored little-endian, 0x103 puts mode 3 at +8 and action 1 at +9.
  ps1_w16(kPlayerRecordAddr + 8, 0x103);
  ps1_w8(kPlayerRecordAddr + 0xBD, ps1_r8(kPlayerRecordAddr + 0xBD) | 0x10);
}

void set_slot_state(u32 slot, u8 state) {
  const Ps1Address rec = slot_record(slot);
  if (rec == 0) return;
  ps1_w8(rec + 9, state);
  ps1_w16(rec + 0x0A, 0);
}

void place_record(Ps1Address rec, i32 x, i32 y, i32 z) {
  ps1_store<i32>(rec + 0x1C, c_sll(x, 16));
  ps1_store<i32>(rec + 0x20, c_sll(y, 16));
  ps1_store<i32>(rec + 0x24, c_sll(z, 16));
  func_80030150(rec + 0x1C, rec + 0x14);
}

}  // namespace st05

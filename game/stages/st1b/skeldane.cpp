// Stage overlay 0x1B: the small steps the airship's scripts share.
#include "game/stages/st1b/skeldane.h"

namespace st1b {

void pose_position(i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  // A whole unit is 65536 here, so x = 100 is stored as 0x640000; the loop below keeps only the
  // low 16 bits of each value.
  for (u32 a = 0; a < 3; ++a) ps1_store<i32>(kPlayerRecordAddr + kPoseFx + 4 * a, c_sll(v[a], 16));
  for (u32 a = 0; a < 3; ++a) ps1_store<i16>(kPlayerRecordAddr + kPose + 2 * a, c_s16(v[a]));
}

void request_stage(u8 mode, u8 stage, u8 area, i32 x, i32 y, i32 z, u8 fade_in, u8 fade_out) {
  StageChangeRequest& r = stage_change_request();
  r.x = c_s16(x);
  r.y = c_s16(y);
  r.z = c_s16(z);
  r.heading = 0;
  r.place_flag = 0;
  r.target_stage = stage;
  r.target_area = area;
  r.fade_in = fade_in;
  r.fade_out = fade_out;
  r.mode = mode;
}

void keep_previous(Ps1Address r) {
  // The three copies move 0x14-0x1B to 0x2C, 0x1C-0x2B to 0x34 and 0x54-0x5B to 0x5C. No source
  // range overlaps a destination, so their order does not matter.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

}  // namespace st1b

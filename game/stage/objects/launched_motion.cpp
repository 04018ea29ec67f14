/*
 * Moves launched objects by velocity and acceleration and settles thrown ones against the map.
 * Integration updates the 16.16 position, the thrown variant also refreshes the i16 one, and the
 * collision step then changes the speed for the next frame.
 */
#include "game/stage/objects/launched_motion.h"

#include "game/actors/contacts.h"
#include "game/actors/motion.h"
#include "game/core/sound_driver.h"
#include "game/render/map_collision.h"

namespace stg {

i32 Stg_integrate_clamped_velocity(Ps1Address record) {
  for (u32 a = 0; a < 3; ++a) {
    i32 v = c_s16(ps1_load<i16>(record + 0x44 + 2 * a) + ps1_load<i16>(record + 0x4C + 2 * a));
    v = v < -kLaunchedSpeedLimit ? -kLaunchedSpeedLimit : v > kLaunchedSpeedLimit ? kLaunchedSpeedLimit : v;
    ps1_store<i16>(record + 0x44 + 2 * a, c_s16(v));
    const Ps1Address p = record + 0x1C + 4 * a;
    // At the limit, 0x6000 x 256 is 96 << 16, or 96 whole units.
    ps1_w32(p, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(p)), c_mul(v, 256))));
  }
  return 0;
}

i32 Stg_integrate_thrown_object(Ps1Address record) {
  Stg_integrate_clamped_velocity(record);
  func_80030150(record + 0x1C, record + 0x14);
  return 0;
}

i32 Stg_collide_thrown_object(Ps1Address record) {
  const u32 flags = func_8004B414(record);
  if (flags == 0) return 0;
  i32 rested = 0;
  i32 sound = 315;  // a wall or a hit from below
  if (flags & kMoveYLess) {
    const i32 vy = ps1_load<i16>(record + 0x46);
    // The fall speed is taken as a magnitude. At 4096 it exceeds 2560, so 4096 x 160 >> 8 stores
    // 2560, and the two other axes are halved.
    const i32 s = c_u16(vy < 0 ? -vy : vy);
    if (s > kThrownRestSpeed) {
      ps1_store<i16>(record + 0x44, c_s16(ps1_load<i16>(record + 0x44) >> 1));
      ps1_store<i16>(record + 0x48, c_s16(ps1_load<i16>(record + 0x48) >> 1));
      ps1_store<i16>(record + 0x46, c_s16((s * 160) >> 8));
      sound = 313;
    } else {
      for (u32 a = 0; a < 3; ++a) {
        ps1_store<i16>(record + 0x44 + 2 * a, 0);
        ps1_store<i16>(record + 0x4C + 2 * a, 0);
      }
      ps1_store<i16>(record + 0x54, 1024);
      ps1_w8(record + 0x0A, 0);
      sound = 314;
      rested = 1;
    }
  }
  func_8001A050(sound, record + 0x14);
  // Comes last, so it works on the reduced or zeroed speed.
  Contact_reflect_speed(record + 0x44, flags);
  return rested;
}

}  // namespace stg

#include "game/stage/objects/launched_motion.h"

namespace stg {

void Stg_integrate_clamped_velocity(Ps1Address record) {
  for (u32 a = 0; a < 3; ++a) {
    i32 v = c_s16(ps1_load<i16>(record + 0x44 + 2 * a) + ps1_load<i16>(record + 0x4C + 2 * a));
    v = v < -kLaunchedSpeedLimit ? -kLaunchedSpeedLimit : v > kLaunchedSpeedLimit ? kLaunchedSpeedLimit : v;
    ps1_store<i16>(record + 0x44 + 2 * a, c_s16(v));
    const Ps1Address p = record + 0x1C + 4 * a;
    ps1_w32(p, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(p)), c_mul(v, 256))));
  }
}

}  // namespace stg

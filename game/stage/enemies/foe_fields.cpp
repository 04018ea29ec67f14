#include "game/stage/enemies/foe_fields.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/render/render.h"

namespace stg::foe {

i32 turn_to_player(Ps1Address r, i32 limit) {
  const i32 d = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), limit);
  set_yaw(r, c_add(yaw(r), d));
  return d;
}

bool turn_toward(Ps1Address r, i32 target, i32 by) {
  const i32 y = yaw(r);
  if (y == target) return true;
  set_yaw(r, target < y ? c_sub(y, by) : c_add(y, by));
  return false;
}

bool faces_player(Ps1Address r, i32 foe_window, i32 player_window) {
  return Bearing_in_opposed_windows_vec(r + 0x1C, yaw(r), foe_window, kPlayerPosFx, h(kPlayerYaw, 0),
                                        player_window) != 0;
}

Ps1Address burst_at(Ps1Address point, i32 subtype) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = c_u8(subtype);
  std::memcpy(e.pos_b, ps1_to_host(point), 6);
  return fx;
}

void put_on_ground(Ps1Address r, i32 ground) {
  set_h(r, 0x16, ground);
  set_w(r, 0x20, static_cast<u32>(c_sll(ground, 16)));
}

u32 map_move_ground_flags(Ps1Address r) {
  u32 f = 0;
  if (func_8004B414(r) & 0xF00) f |= 1;
  if (b(r, 0x74) != 0) return f;
  const i32 g = func_80048E6C(r);
  if (g == h(r, 0x2E)) {
    put_on_ground(r, g);
  } else if (b(r, 0x75) == 0) {
    std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
    std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
    f |= 4;
  }
  return f | 2;
}

}  // namespace stg::foe

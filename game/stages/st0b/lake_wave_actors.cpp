// Stage overlay 0x0B: what the lake's wave actors share with its other
// actors: the oscillating actor's set-up and the tint of a body or its parts.
#include "game/actors/actors.h"
#include "game/stage/framework/stage_actors.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {

// Subtype 0 a wide slow circle; others a tighter one the other way.
void St0b_init_oscillating_actor(Ps1Address r, Ps1Address params) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.flags = c_u8(a.flags | 2);
  func_8002F9C4(r, 0);
  a.collision_vec = 0;
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(r + 0x158 + 2 * i, 256);
  ps1_w16(r + 0x15E, 0x4210);
  const bool tight = a.subtype != 0;
  a.spawn[1] = 5;
  a.spawn[2] = 20;
  a.spawn[3] = tight ? 240 : 16;
  a.spawn[0] = tight ? 28 : 32;
  auto& p = ps1_rec<OscillatorParams>(params);
  p.speed = tight ? 280 : 320;
  p.amplitude = c_s16(a.spawn[1] * 10);
  p.period = c_s16(a.spawn[2] * 10);
  p.turn = c_s8(a.spawn[3]);  // the byte read signed: 240 turns back by 16
  p.phase = 0;
  p.base = a.pos[1];
}
PC_R4_OVL(st0b, St0b_init_oscillating_actor, 0x8010AE94)

// The body's colour (subtype 0), or that of joints 0-2 with the body and
// joint 3's colour word cleared.
i32 St0b_set_actor_or_parts_tint(Ps1Address r, u32 colour) {
  if (ps1_r8(r + kRecSubtype) != 0) {
    for (u32 j = 0; j < 3; ++j) ps1_w16(r + 0x186 + 8 * j, c_u16(static_cast<i32>(colour)));
    ps1_w16(r + 0x19E, 0);
    ps1_w16(r + 0x15E, 0);
  } else {
    ps1_w16(r + 0x15E, c_u16(static_cast<i32>(colour)));
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_set_actor_or_parts_tint, 0x8010B8D4)

}  // namespace st0b

/*
 * Drives an actor through an overlay's two callbacks: while the mode is 0 a frame only runs the
 * set-up and starts clip 0, and later frames run the step, both callbacks sharing the parameter
 * block inside the record.
 */
#include "game/stage/enemies/oscillating_actor.h"

#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stage/framework/framework.h"

namespace stg {

namespace {
constexpr u32 kParams = 0x348;
}

i32 Stg_oscillating_actor_frame_update(Ps1Address record, const OscillatingActor& o) {
  save_previous_pose(record);
  auto& h = ps1_rec<ObjectHeader>(record);
  if (h.mode != 0) {
    o.step(record, record + kParams);
    func_80032488(record);
    return 0;
  }
  o.setup(record, record + kParams);
  func_800322A8(record, 0, 0);
  h.mode = c_u8(h.mode + 1);
  return 0;
}

void oscillating_actor_setup_from_spawn(Ps1Address record, Ps1Address params) {
  ps1_rec<ObjectHeader>(record).flags |= 2;
  Table_lookup_entry_alt(record, 0);
  ps1_w32(record + 0x78, 0);
  for (u32 i = 0; i < 3; ++i) ps1_w16(record + 0x158 + 2 * i, 512);
  ps1_w16(record + 0x15E, 0x4210);
  auto& p = ps1_rec<OscillatorParams>(params);
  // Spawn bytes are signed: 0xF6 reads as -10 and gives a speed of -100. Times ten they span -1280
  // to 1270, so the 16-bit fields hold them.
  auto spawn = [&](u32 off) { return c_s8(ps1_r8(record + off)); };
  p.speed = c_s16(c_mul(spawn(0x0C), 10));
  p.amplitude = c_s16(c_mul(spawn(0x0D), 10));
  p.period = c_s16(c_mul(spawn(0x0E), 10));
  p.turn = c_s16(spawn(0x0F));
  p.phase = 0;
  // Read once here, so the record's height must be in place before the set-up.
  p.base = ps1_load<i16>(record + 0x16);
}

}  // namespace stg

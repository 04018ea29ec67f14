#include "game/stage/enemies/roamer.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/enemies/pending.h"
#include "game/stage/framework/framework.h"

namespace stg {
using namespace foe;

namespace {

constexpr Ps1Address kStageAndArea = 0x800C1B60;

constexpr u32 kChild = 0x380;
constexpr u32 kFlags = 0x348;
constexpr u32 kRandom = 0x34A;
constexpr u32 kContact = 0x350;
constexpr u32 kSphereCentre = 0x354;
constexpr u32 kHitWordOff = 0x35C;

u16 flags(Ps1Address r) { return uh(r, kFlags); }
bool carrying(Ps1Address r) { return b(r, 0x0C) != 0; }

}  // namespace

i32 Stg_roamer_frame(Ps1Address r, const Roamer& m) {
  if (m.villager != nullptr && ps1_load<i16>(kStageAndArea) == 5) return m.villager(r);
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  call({m.block, 1}, b(r, kRecMode), r, "roamer mode table");
  if (b(r, 0xAC) == b(r, 0xAD))
    func_80032488(r);
  else
    func_800322A8(r, b(r, 0xAC), 0);
  if (drawn(r) && !(flags(r) & kRoamerNoShadow)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) && (flags(r) & kRoamerSphere)) {
    std::memcpy(ps1_to_host(r + kSphereCentre), ps1_to_host(r + 0x14), 6);
    set_h(r, kSphereCentre + 2, h(r, 0x16) - 40);
    func_800341BC(r + kSphereCentre, 40, 0, 0x8000, b(r, 1), r + kHitWordOff, 0x4000000 | uh(r, kContact), 0x800000,
                  0x80);
  }
  set_w(r, kHitWordOff, 0);
  return 0;
}

i32 Stg_roamer_release(Ps1Address r) {
  // The child re-initialises under its own kind routines.
  if (carrying(r)) set_b(w(r, kChild), kRecMode, 0);
  func_80031824(r);
  return 0;
}

}  // namespace stg

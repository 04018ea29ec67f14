#include "game/stages/st18/texture_anim.h"

#include "game/actors/actors.h"
#include "game/stage/objects/objects.h"

namespace st18 {

Ps1Address Stg_spawn_type_0B(Ps1Address) {
  const Ps1Address a = Pool_take_classC0_object();
  if (a == 0) return 0;
  ControlRecord& r = ps1_rec<ControlRecord>(a);
  r.flags = 1;
  r.kind = kKindTextureAnim;
  ps1_w32(a + 0x0C, 0);
  ps1_w32(a + 0x1C, func_8003AC24(kTextureAnimModelId));
  return a;
}

}  // namespace st18
PC_R4_OVL(st18, Stg_spawn_type_0B, 0x80101D94)

#include "game/stage/objects/scene_effects.h"

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace stg {

i32 Stg_place_owner_orbit_sprite(Ps1Address slot, const OrbitSprite& k) {
  auto& e = ps1_rec<EffectSpriteSlot>(slot);
  const Ps1Address owner = func_80036294(static_cast<u32>(static_cast<i32>(c_s8(e.spawn[0]))));
  const auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  const Ps1Address target = w.slots[0];
  i32 x = ps1_load<i16>(owner + 0x38), y = ps1_load<i16>(owner + 0x3A), z = ps1_load<i16>(owner + 0x3C);
  const i32 h = ratan2(c_sub(ps1_load<i16>(target + 0x14), x), c_sub(ps1_load<i16>(target + 0x18), z)) & 0xFFF;
  const Ps1Address place = c_add(k.placements, c_mul(8, c_s8(e.spawn[2])));
  const i32 radius = ps1_load<i16>(place + 2);
  x = c_add(x, c_sra(c_mul(radius, rsin(h)), 12));
  y = c_sub(y, ps1_load<i16>(place + 4));
  z = c_add(z, c_sra(c_mul(radius, rcos(h)), 12));
  e.sprite.pos[0] = c_s16(x);
  e.sprite.pos[1] = c_s16(y);
  e.sprite.pos[2] = c_s16(z);
  const Ps1Address cell = c_add(k.cells, c_mul(2, c_s8(e.spawn[3])));
  e.sprite.cell[0] = ps1_r8(cell);
  e.sprite.cell[1] = ps1_r8(cell + 1);
  e.sprite.half_size = ps1_load<i16>(place);
  e.sprite.tpage = 0x002E;
  e.sprite.clut = 0x3DC0;
  // Each channel byte is 6 x the brightness, as the bytes are stored.
  const u8 c = c_u8(6 * e.sub_step);
  e.sprite.colour = 0x2E000000u | (static_cast<u32>(c) << 16) | (static_cast<u32>(c) << 8) | c;
  const bool second = w.cue == 0 && (w.sub_cue == 0x1B || w.sub_cue == 0x1C);
  e.sprite.angle = ps1_r16(c_add(second ? k.angles_b : k.angles, c_mul(4, c_s8(e.spawn[1]))));
  return 0;
}

}  // namespace stg

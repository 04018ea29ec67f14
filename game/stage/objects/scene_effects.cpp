#include "game/stage/objects/scene_effects.h"

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

struct RuinPlace {
  u32 frame, word;
  i16 dx, dy, dz;
};
// The emitters round the slot-1 actor, by frame of the cue, with the word
// that keeps each.
constexpr RuinPlace kRuinPlaces[] = {
    {230, 0, -64, -372, 88}, {240, 1, 126, -384, 40}, {245, 2, 56, -232, 120}, {260, 3, -40, -296, 196}};

void place_emitter(const stg::RuinScene& k, u32 word, i32 x, i32 y, i32 z) {
  ps1_store<i16>(kLocalRuinEmitterPoint, c_s16(x));
  ps1_store<i16>(kLocalRuinEmitterPoint + 2, c_s16(y));
  ps1_store<i16>(kLocalRuinEmitterPoint + 4, c_s16(z));
  const i32 s = k.spawn_warmed(kLocalRuinEmitterPoint, 1, 1, 0, -2, 0);
  ps1_w32(k.emitters + 4 * word, static_cast<u32>(s));
}

void set_state(Ps1Address record, u8 state) {
  ps1_w8(record + kRecState, state);
  ps1_w8(record + kRecStep, 0);
}

}  // namespace

namespace stg {

i32 Stg_ruin_scene_spawn_effects(Ps1Address scene, const RuinScene& k) {
  const auto& w = ps1_rec<SceneWork>(scene);
  const u32 t = w.frames_in_record;
  const Ps1Address actor = w.slots[1];
  if (t == 0) {
    set_state(actor, 3);
    return 0;
  }
  for (const RuinPlace& p : kRuinPlaces) {
    if (t != p.frame) continue;
    const i32 x = ps1_load<i16>(actor + 0x14), y = ps1_load<i16>(actor + 0x16), z = ps1_load<i16>(actor + 0x18);
    place_emitter(k, p.word, x + p.dx, y + p.dy, z + p.dz);
    if (p.word == 0) place_emitter(k, 4, -350, -550, -900);
  }
  return 0;
}

i32 Stg_ruin_scene_replace_effects(Ps1Address scene, const RuinScene& k) {
  const auto& w = ps1_rec<SceneWork>(scene);
  const u32 t = w.frames_in_record;
  if (t == 0) {
    set_state(w.slots[1], 0);
    set_state(w.slots[0], 0);
    for (u32 i = 0; i < kRuinEmitters; ++i) {
      // MENDED: an emitter that could not be made left its word at 0, which the
      // console freed as a record; such a word is skipped. Any other word
      // goes to the free, which for an address that is no effect slot only
      // clears the byte there.
      const Ps1Address e = ps1_r32(k.emitters + 4 * i);
      if (e != 0) func_80031988(e);
    }
  } else if (t == 60) {
    const Ps1Address s = func_80031618();
    if (s == 0) return 0;
    ps1_w8(s, 1);
    ps1_w8(s + 2, 5);
    ps1_w8(s + 0x0C, 5);
    ps1_w8(s + 0x0D, 0);
    ps1_w8(s + 0x0E, 2);
    ps1_store<i16>(s + 0x1C, -256);
    ps1_store<i16>(s + 0x1E, -728);
    ps1_store<i16>(s + 0x20, -880);
  }
  return 0;
}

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

/*
 * Runs effect slots that are either sources, which compute their position from a followed record
 * on each step, or children that the sources spawn. spawn[1] tells the two apart, and the update
 * routines test it first. A first update in mode 0 does the setup and goes straight on to the
 * step, so a slot is not left a frame without its data. The growing emitter hands its current
 * speeds to each radial child, which reads the emitter's position back through its link; trail
 * children get a fixed position and need no link. Fields such as growth, turn and offset change
 * meaning between source and child.
 */
#include "game/stage/objects/source_effects.h"

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

SourceFxSlot& fx(Ps1Address s) { return ps1_rec<SourceFxSlot>(s); }

bool is_child(const SourceFxSlot& e) { return e.spawn[1] != 0; }

// Every source and trail sprite of the module takes the stage's own look.
void stage_texture(BillboardSprite& b) {
  const bool own = game_block().stage == kSourceFxOwnStage;
  b.tpage = own ? kSourceFxTpage16 : kSourceFxTpage;
  b.clut = own ? kSourceFxClut16 : kSourceFxClut;
}

// A local offset turned about y by a yaw (a unit matrix turned as the SDK
// turns it) and added to a point.
void turned_add(const i16 at[3], i32 yaw, i16 x, i16 y, i16 z, i16 out[3]) {
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  RotMatrixY(yaw, &m);
  const GteVectorShort v{x, y, z, 0};
  GteVectorShort t{};
  ApplyMatrixSV(&m, &v, &t);
  // Each axis is read before it is written, so at and out may be the same array.
  out[0] = c_s16(c_add(at[0], t.vx));
  out[1] = c_s16(c_add(at[1], t.vy));
  out[2] = c_s16(c_add(at[2], t.vz));
}

// The integer halves of a stage object's 16.16 position, and its yaw.
void record_point(Ps1Address r, i16 out[3]) {
  // On this little-endian layout the upper half of each 16.16 word lies 2 bytes in, hence 0x1E
  // rather than 0x1C. It rounds down: 3.5 gives 3 and -0.5 gives -1.
  for (u32 a = 0; a < 3; ++a) out[a] = ps1_load<i16>(r + 0x1E + 4 * a);
}
i32 record_yaw(Ps1Address r) { return ps1_load<i16>(r + 0x56); }

void init_as_source(SourceFxSlot& e) {
  // Adds the drawn bit. Cell and size are left to the step routine, which writes them on each
  // call.
  e.flags = c_u8(e.flags | 2);
  e.mode = 1;
  stage_texture(e.sprite);
  e.sprite.colour = kSourceFxColour;
  e.sprite.angle = 0;
}

// A child slot of the module, or 0 when the pool is full.
Ps1Address take_child(u8 subtype) {
  const Ps1Address c = func_80031618();
  if (c == 0) return 0;
  auto& e = fx(c);
  // The drawn bit stays off here; the child's own first update adds it.
  e.flags = 1;
  e.kind = kSourceFxKind;
  e.subtype = subtype;
  e.spawn[0] = kSourceFxKind;
  e.spawn[1] = 1;
  return c;
}

void spawn_radial(Ps1Address emitter) {
  const Ps1Address c = take_child(kRadialChild);
  if (c == 0) return;
  const auto& src = fx(emitter);
  auto& e = fx(c);
  // r1 is drawn first. It gives a starting angle anywhere in the 4096-unit turn, and r2 a starting
  // radius of 100 to 131.
  const i32 r1 = psyq_rand(), r2 = psyq_rand();
  e.sprite.cell[0] = 0x80;
  e.sprite.cell[1] = 0xA0;
  e.sprite.half_size = 18;
  e.sprite.tpage = kRadialTpage;
  e.sprite.clut = kRadialClut;
  e.sprite.colour = 0x2E202020;
  e.link = emitter;
  e.offset[0] = c_s16(r1 & 0xFFF);
  e.offset[1] = c_s16((r2 & 31) + 100);
  // The yaw is taken once, at birth, so a later turn of the followed record does not tilt this
  // particle's circle.
  e.offset[2] = c_s16(record_yaw(src.link));
  // The emitter's turn becomes the child's angular speed and its fall the child's radial speed. At
  // the emitter's first spawn, after four steps, these are 12.0 and about -1.32.
  e.growth = src.turn;
  e.turn = src.fall;
}

// Copies the point once, so the sprite stays where it was left while its source moves on.
void spawn_trail(const i16 at[3], u8 small, i16 size) {
  const Ps1Address c = take_child(kTrailChild);
  if (c == 0) return;
  auto& e = fx(c);
  stage_texture(e.sprite);
  e.sprite.colour = kSourceFxColour;
  e.sprite.cell[0] = 0xA0;
  e.sprite.cell[1] = 0x20;
  e.spawn[2] = small;
  e.sprite.half_size = size;
  for (int a = 0; a < 3; ++a) e.sprite.pos[a] = at[a];
}

}  // namespace

namespace stg {

void source_follow_point(Ps1Address slot, i16 out[3]) {
  const auto& e = fx(slot);
  i16 at[3];
  record_point(e.link, at);
  turned_add(at, record_yaw(e.link), e.offset[0], e.offset[1], e.offset[2], out);
}

i32 StgFx_spawn_attached(Ps1Address followed, i32 x, i32 y, i32 z, i32 subtype) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& e = fx(s);
  e.flags = 1;
  e.kind = kSourceFxKind;
  e.subtype = c_u8(subtype);
  // Marks the slot as a source; a 1 left here would send it down the child path.
  e.spawn[1] = 0;
  e.link = followed;
  e.offset[0] = c_s16(x);
  e.offset[1] = c_s16(y);
  e.offset[2] = c_s16(z);
  return static_cast<i32>(s);
}

// The attached sprite.

i32 StgFx_init_attached_sprite(Ps1Address slot) {
  init_as_source(fx(slot));
  return 0;
}

i32 StgFx_step_attached_sprite(Ps1Address slot, const SourceFx& k) {
  auto& e = fx(slot);
  source_follow_point(slot, e.sprite.pos);
  // Steps before reading the table, so after init the first row shown is 1, then 2, 3, 0. Rows are
  // 4 bytes long: frame 2 starts at +8.
  e.sprite.angle = e.sprite.angle >= 3 ? 0 : c_u16(e.sprite.angle + 1);
  const Ps1Address row = c_add(k.sprite_cells, c_mul(4, e.sprite.angle));
  e.sprite.cell[0] = ps1_r8(row);
  e.sprite.cell[1] = ps1_r8(row + 1);
  e.sprite.half_size = ps1_load<i16>(row + 2);
  return 0;
}

// The growing emitter and its radial particles.

i32 StgFx_init_particle_emitter(Ps1Address slot) {
  auto& e = fx(slot);
  init_as_source(e);
  e.spawn[2] = 0;
  e.growth = 0;
  // In 16.16 the angular speed starts at 10.0 and the radial speed below at -1.0, inwards.
  e.turn = 0x000A0000;
  e.fall = static_cast<i32>(0xFFFF0000u);
  return 0;
}

i32 StgFx_step_particle_emitter(Ps1Address slot, const SourceFx& k) {
  auto& e = fx(slot);
  source_follow_point(slot, e.sprite.pos);
  // Adds about 1.44 to the size per step. After 100 steps growth is 0x8FFFAC, still within the
  // limit, so a 101st step is added and the half size settles at 145. The speeds stop changing
  // with it, so later particles start equally fast.
  if (e.growth <= kEmitterGrowthLimit) {
    e.growth = c_add(e.growth, 0x170A3);
    e.turn = c_add(e.turn, 0x8000);
    e.fall = c_sub(e.fall, 0x147A);
  }
  e.sprite.half_size = c_s16(c_sra(e.growth, 16));
  e.sprite.angle = c_u16((e.sprite.angle + 1) & 3);
  const Ps1Address row = c_add(k.emitter_cells, c_mul(4, e.sprite.angle));
  e.sprite.cell[0] = ps1_r8(row);
  e.sprite.cell[1] = ps1_r8(row + 1);
  e.spawn[2] = c_u8(e.spawn[2] + 1);
  // Every fourth step releases one particle. The counter is reset before the take, so a full pool
  // costs that particle and the next try is four steps away.
  if (e.spawn[2] == 4) {
    e.spawn[2] = 0;
    spawn_radial(slot);
  }
  return 0;
}

i32 StgFx_particle_source_or_radial_child_update(Ps1Address slot, const SourceFx& k) {
  const auto& e = fx(slot);
  if (is_child(e)) return StgFx_child_step_radial(slot);
  if (e.mode == 0) StgFx_init_particle_emitter(slot);
  return StgFx_step_particle_emitter(slot, k);
}

// Moves the particle in polar form: angle in offset[0], radius in offset[1]. Both speeds change
// first, and only their whole parts are added, rounded down: a radial speed of -1.40 takes 2 off
// the radius. Going inwards ever faster, the particle ends when the radius drops below 0; a radius
// of 0 is still placed.
i32 StgFx_step_radial_fall(Ps1Address slot) {
  auto& e = fx(slot);
  e.growth = c_add(e.growth, 0x8000);
  e.offset[0] = c_s16(c_add(e.offset[0], c_sra(e.growth, 16)) & 0xFFF);
  e.turn = c_sub(e.turn, 0x147A);
  e.offset[1] = c_s16(c_add(e.offset[1], c_sra(e.turn, 16)));
  if (e.offset[1] < 0) {
    func_80031988(slot);
    return 0;
  }
  // QUIRK: the emitter is read through its stored address, whatever holds it now.
  const auto& src = fx(e.link);
  const i32 radius = e.offset[1];
  // rcos and rsin return 4096 for 1.0, hence the shift by 12: radius 100 at angle 1024 gives x 0
  // and y 100. The circle lies in the x-y plane, z being 0, before the yaw turns it.
  turned_add(src.sprite.pos, e.offset[2], c_s16(c_sra(c_mul(rcos(e.offset[0]), radius), 12)),
             c_s16(c_sra(c_mul(rsin(e.offset[0]), radius), 12)), 0, e.sprite.pos);
  return 0;
}

i32 StgFx_child_step_radial(Ps1Address slot) {
  auto& e = fx(slot);
  if (e.mode == 0) {
    e.flags = c_u8(e.flags | 2);
    e.mode = 1;
  }
  return StgFx_step_radial_fall(slot);
}

// The trail source and its sprites.

i32 StgFx_spawn_sprite_pair(Ps1Address slot) {
  i16 at[3];
  source_follow_point(slot, at);
  // Runs on each update, dropping a large and a small sprite at the same point. The takes are
  // independent, so one may succeed without the other.
  spawn_trail(at, 0, 144);
  spawn_trail(at, 1, 36);
  return 0;
}

i32 StgFx_sprite_pair_source_or_fading_child_update(Ps1Address slot, const SourceFx& k) {
  auto& e = fx(slot);
  if (is_child(e)) return StgFx_child_step_growing_fade(slot, k);
  // The drawn bit is not added, so this routine leaves the source itself unseen and only its trail
  // shows.
  if (e.mode == 0) e.mode = 1;
  return StgFx_spawn_sprite_pair(slot);
}

i32 StgFx_step_growing_fade(Ps1Address slot, const SourceFx& k) {
  auto& e = fx(slot);
  // Counting from 0, the values 1 to 7 pick a colour and 8 ends the sprite, so entry 0 of the
  // table is not read. The sizes spawned in this module grow from 144 to 256 and from 36 to 148,
  // both below the cap.
  e.spawn[3] = c_u8(e.spawn[3] + 1);
  if (e.spawn[3] == 8) {
    func_80031988(slot);
    return 0;
  }
  e.sprite.colour = ps1_r32(c_add(k.trail_colours, c_mul(4, e.spawn[3])));
  const i32 size = c_add(e.sprite.half_size, 16);
  e.sprite.half_size = c_s16(size > kTrailSizeCap ? kTrailSizeCap : size);
  return 0;
}

i32 StgFx_child_step_growing_fade(Ps1Address slot, const SourceFx& k) {
  auto& e = fx(slot);
  if (e.mode == 0) {
    e.flags = c_u8(e.flags | 2);
    e.mode = 1;
  }
  return StgFx_step_growing_fade(slot, k);
}

i32 StgFx_idle_source_or_child_update(Ps1Address slot, const SourceFx& k) {
  // Only the source is idle; trail children sharing the routine still have to fade and end.
  if (is_child(fx(slot))) return StgFx_child_step_growing_fade(slot, k);
  return 0;
}

i32 StgFx_idle_growing_fade_source(Ps1Address) { return 0; }

i32 Stg_fx6_dispatch(Ps1Address slot, const SourceFx& k) {
  const auto& e = fx(slot);
  // Tested before the table, so a subtype routine can end its slot by setting mode 2 and need not
  // release it itself.
  if (e.mode == 2) {
    func_80031988(slot);
    return 0;
  }
  return call({k.fx6_subtypes, 0}, e.subtype, slot, "kind-6 subtype table");
}

i32 Stg_fx_parent_sprite_update(Ps1Address slot, const SourceFx& k) {
  auto& e = fx(slot);
  // Children are left untouched here; only sources are set up and animated.
  if (e.spawn[1] != 0) return 0;
  if (e.mode == 0) {
    e.flags = c_u8(e.flags | 2);
    e.sprite.colour = kSourceFxColour;
    e.mode = 1;
    e.sprite.angle = 0;
    stage_texture(e.sprite);
  }
  return StgFx_step_attached_sprite(slot, k);
}

// Dispatch by the source-or-child byte: sources by subtype, children by mode.
i32 StgFx_dispatch_source_or_child(Ps1Address slot, const SourceOrChild& k) {
  const auto& e = fx(slot);
  if (!is_child(e)) return call({k.sources, k.form}, e.subtype, slot, "source table");
  return call({k.children, k.form}, e.mode, slot, "child table");
}

i32 StgFx_spawn_type_0E(Ps1Address point, i32 value, i32 subtype) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& e = fx(s);
  e.flags = 1;
  e.kind = 0x0E;
  for (u32 a = 0; a < 3; ++a) e.sprite.pos[a] = ps1_load<i16>(point + 2 * a);
  e.enable = c_u8(e.enable | 0x20);
  e.spawn[0] = 0;
  e.subtype = c_u8(subtype);
  // For this kind +0x28 holds an i16 where the module's own slots keep their link. Only the lower
  // half is written; the upper half keeps its old contents.
  ps1_store<i16>(s + 0x28, c_s16(value));
  return static_cast<i32>(s);
}

}  // namespace stg

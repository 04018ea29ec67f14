/*
 * Drives a short sprite effect in an effect slot and a falling sprite drop that damages what it
 * touches, both built on a billboard sprite. The effect's init turns the subtype into a look and a
 * mode, and that mode's routine changes size and colour on each call until it frees the slot or,
 * when brightening, hides the sprite. The drop goes through Stg_sprite_drop_run, which dispatches
 * on the record's mode: init sets it up, step moves it and looks for hits, and end leaves a new
 * effect in its place. Some fields change meaning on the way: sprite.angle can carry a colour
 * step, and spawn bytes hold growth or damage.
 */
#include "game/stage/objects/sprite_effects.h"

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

EffectSpriteSlot& fx(Ps1Address s) { return ps1_rec<EffectSpriteSlot>(s); }
BillboardSprite& drop_sprite(Ps1Address r) { return ps1_rec<BillboardSprite>(r + kDropSprite); }

// The low byte goes first, so 0x2040 gives the pair 0x40, 0x20.
void set_cell(BillboardSprite& b, u16 cell) {
  b.cell[0] = c_u8(cell);
  b.cell[1] = c_u8(cell >> 8);
}

// The form-1 colour and colour step by the spawn parameter; other values
// leave both as the spawner wrote them.
void brighten_colour(EffectSpriteSlot& e) {
  static constexpr u32 kColour[3] = {0x2E000080, 0x2E008000, 0x2E008080};
  static constexpr u16 kStep[3] = {0x0008, 0x0800, 0x0808};
  const i32 p = c_s8(e.spawn[0]);
  if (p < 0 || p > 2) return;
  e.sprite.colour = kColour[p];
  // Stg_sprite_fx_brighten adds this to the colour on each call, raising the same channels that
  // kColour starts at 0x80.
  e.sprite.angle = kStep[p];
}

void sprite_texture(EffectSpriteSlot& e, u16 tpage, u16 clut, u32 colour, u16 cell, i16 half) {
  e.sprite.tpage = tpage;
  e.sprite.clut = clut;
  e.sprite.colour = colour;
  set_cell(e.sprite, cell);
  e.sprite.half_size = half;
}

// The near-object entry a drop queues each frame for what it touches.
void drop_sphere(Ps1Address r) {
  const auto& o = ps1_rec<ObjectRecord>(r);
  // The sign extension leaves the 0x08 at the top intact for damage up to 127; init sets 4, 8 or
  // 32.
  const u32 damage = static_cast<u32>(static_cast<i32>(c_s8(o.spawn[2])));
  func_800341BC(r + 0x14, drop_sprite(r).half_size, 0, 0xA000, o.id, r + kDropHitWord, 0x08000000u | damage, 0,
                0x80);
}

void drop_sprite_follows(Ps1Address r) {
  const auto& o = ps1_rec<ObjectRecord>(r);
  for (int a = 0; a < 3; ++a) drop_sprite(r).pos[a] = o.pos[a];
}

void drop_cell(Ps1Address r, const stg::SpriteDrop& k, u32 i) {
  const u8 flags = ps1_r8(r + kDropFlags);
  const Ps1Address t = ((flags & kDropCellsB) ? k.cells_b() : k.cells_a()) + 2 * i;
  BillboardSprite& b = drop_sprite(r);
  b.cell[0] = ps1_r8(t);
  b.cell[1] = ps1_r8(t + 1);
}

}  // namespace

namespace stg {

// The sprite effect kind.

i32 Stg_sprite_fx_init(Ps1Address slot) {
  auto& e = fx(slot);
  e.flags |= 2;
  switch (e.subtype) {
    case 0:
      sprite_texture(e, 0x000E, 0x3D48, 0x2E808080, 0x2040, 48);
      e.sub_step = 3;
      e.mode = kSpriteFxFadeGrow;
      break;
    case 1:
      e.sprite.tpage = 0x000E;
      e.sprite.clut = 0x3D48;
      brighten_colour(e);
      set_cell(e.sprite, 0x2040);
      e.sprite.half_size = 1;
      e.mode = kSpriteFxBrighten;
      e.state = 1;
      break;
    case 2:
      sprite_texture(e, 0x000E, 0x3D48, 0x2E000080, 0x2040, 40);
      e.sprite.angle = 0x0010;  // the colour step
      e.mode = kSpriteFxFadeShrink;
      e.state = 2;
      break;
    case 3: {
      // Two three-entry tables of the routine: half size and growth step.
      static constexpr i16 kHalf[3] = {32, 32, 8};
      static constexpr i8 kGrowth[3] = {8, 8, 2};
      const i32 p = c_s8(e.spawn[0]);
      // MENDED: the console indexed its constant tables with any parameter and
      // read the code after them; a ring with none of the three sizes is freed.
      if (p < 0 || p > 2) {
        func_80031988(slot);
        break;
      }
      sprite_texture(e, 0x002E, 0x3D48, 0x2E808080, 0x60E0, kHalf[p]);
      e.sprite.angle = 0;
      e.flags |= 0x20;
      // The parameter's byte is reused for the growth step, so the parameter is gone after this.
      // It was copied to p first because the half size depends on it too.
      e.spawn[0] = static_cast<u8>(kGrowth[p]);
      e.mode = kSpriteFxFadeSpread;
      e.state = 12;
      break;
    }
    case 4:
      sprite_texture(e, 0x000E, 0x3D08, 0x2E000080, 0x20E0, 40);
      e.sprite.angle = 0;
      e.flags |= 0x20;
      e.mode = kSpriteFxFadeShrink;
      e.state = 0;
      break;
    default:
      break;  // only the drawn bit: the slot stays in mode 0
  }
  return 0;
}

i32 Stg_sprite_fx_fade_grow(Ps1Address slot) {
  auto& e = fx(slot);
  // Counting down before the change means the starting 3 gives two visible changes: half size 48,
  // 56, 64 and channels 0x80, 0x60, 0x40. The third call frees the slot.
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step == 0) {
    func_80031988(slot);
    return 0;
  }
  e.sprite.colour -= 0x202020;
  e.sprite.half_size = c_s16(e.sprite.half_size + 8);
  return 0;
}

i32 Stg_sprite_fx_brighten(Ps1Address slot) {
  auto& e = fx(slot);
  if (e.state == 0) {
    e.state = 1;
    // The last pulse has raised the colour, so a restart must put it back; the size was already
    // zeroed when the sprite was hidden.
    brighten_colour(e);
  }
  if (e.state != 1) return 0;  // hidden until the owner sets the state back to 0
  // From init the half size goes 1, 7, 13, 19, 25, 31, 37 and the next call hides the sprite. Six
  // colour steps of 8 take a channel from 0x80 to 0xB0, so nothing carries into the next one.
  if (e.sprite.half_size > 31) {
    e.state = 2;
    e.sprite.half_size = 0;
    return 0;
  }
  e.sprite.half_size = c_s16(e.sprite.half_size + 6);
  e.sprite.colour += e.sprite.angle;
  return 0;
}

i32 Stg_sprite_fx_fade_shrink(Ps1Address slot) {
  auto& e = fx(slot);
  if (e.sprite.half_size <= 0) {
    func_80031988(slot);
    return 0;
  }
  // A start of 40 lasts five calls and the sixth frees the slot. Subtype 2 fades its red from 0x80
  // to 0x30 on the way, while subtype 4 has a step of 0 and keeps its colour.
  e.sprite.half_size = c_s16(e.sprite.half_size - 8);
  e.sprite.colour -= e.sprite.angle;
  return 0;
}

i32 Stg_sprite_fx_fade_spread(Ps1Address slot) {
  auto& e = fx(slot);
  if (e.state == 0) {
    func_80031988(slot);
    return 0;
  }
  // Over the 12 calls set by init each channel drops from 128 to 8, so no borrow occurs. The half
  // size grows from 32 to 128, or from 8 to 32 for parameter 2.
  e.sprite.colour -= 0x0A0A0A;
  e.sprite.half_size = c_s16(e.sprite.half_size + c_s8(e.spawn[0]));
  e.state = c_u8(e.state - 1);
  return 0;
}

// The sprite drop.

i32 Stg_sprite_drop_run(Ps1Address record, const SpriteDrop& k) {
  // Both copies are made before the mode routine runs, so they hold the values from before this
  // step.
  for (u32 i = 0; i < 24; i += 4) ps1_w32(record + 0x2C + i, ps1_r32(record + 0x14 + i));
  for (u32 i = 0; i < 8; i += 4) ps1_w32(record + 0x5C + i, ps1_r32(record + 0x54 + i));
  call({k.modes(), 1}, ps1_r8(record + kRecMode), record, "sprite drop mode table");
  return 0;
}

i32 Stg_sprite_drop_init(Ps1Address record, const SpriteDrop& k) {
  auto& o = ps1_rec<ObjectRecord>(record);
  const u8 flags = o.spawn[3];
  BillboardSprite& b = drop_sprite(record);
  o.flags |= 0x22;
  b.angle = 0;
  b.tpage = 0x000E;
  if (flags & kDropAnimated) {
    drop_cell(record, k, 0);
    b.clut = 0x3D48;
    b.colour = 0x2C808080;
  } else {
    set_cell(b, 0x8040);
    b.clut = 0x3D08;
    b.colour = (flags & kDropStrong) ? 0x2C6060C0 : 0x2C808080;
  }
  drop_sprite_follows(record);
  i32 damage = 4;
  // Small wins over strong for the damage: a small drop does 8 even with the strong flag, a large
  // one 4, and a large strong one 32.
  if (flags & kDropSmall) {
    b.half_size = 16;
    damage = 8;
  } else {
    b.half_size = 32;
    if (flags & kDropStrong) damage = 32;
  }
  o.spawn[2] = c_u8(damage);
  o.sub_step = (flags & kDropShortLife) ? 75 : 240;  // the life counter
  o.unk_10 = 0;
  o.collision_vec = 0;
  // Cleared before drop_sphere passes out its address, so a leftover value cannot end the drop on
  // its first step.
  ps1_w32(record + kDropHitWord, 0);
  drop_sphere(record);
  // A drop that already touches something skips the fall and goes straight to its end.
  o.mode = Contact_probe_actor(record) != 0 ? kDropModeEnd : kDropModeFall;
  return 0;
}

i32 Stg_sprite_drop_step(Ps1Address record, const SpriteDrop& k) {
  auto& o = ps1_rec<ObjectRecord>(record);
  const u8 flags = o.spawn[3];
  BillboardSprite& b = drop_sprite(record);
  o.sub_step = c_u8(o.sub_step - 1);
  const u32 life = o.sub_step;
  if (flags & kDropAnimated) {
    // Moves through six cells, one a step. A long drop has life 239 on its first step and shows
    // cell 1, following the cell 0 set by init; a short one has 74 and starts at 166 % 6 = 4.
    drop_cell(record, k, static_cast<u32>(240 - static_cast<i32>(life)) % 6);
    b.colour = 0x2C808080;
    Shadow_queue_at_ground(record + 0x14, 48, 512, 0);
  } else {
    b.angle = c_u16((b.angle + 8) & 63);
  }
  // Height is negative y, so the drop moves until y reaches 0 or its life runs out.
  if (life != 0 && o.pos[1] < 0) {
    // No clamp on the velocity here, unlike the stage's clamped integrator.
    for (int a = 0; a < 3; ++a) {
      // The velocity is updated first and the new value moves the position. The shift by 8 brings
      // it to the finer scale of pos_fx, from which pos is then refreshed before the sprite copies
      // it.
      o.vel[a] = c_s16(o.vel[a] + o.accel[a]);
      o.pos_fx[a] = c_add(o.pos_fx[a], c_sll(o.vel[a], 8));
    }
    func_80030150(record + 0x1C, record + 0x14);
    drop_sprite_follows(record);
  } else {
    func_800318D8(record);  // the rest of the step still runs this frame
  }
  // This sees what was written since the last step cleared the word. The early return keeps the
  // mode from advancing twice and queues no further sphere.
  if (ps1_r32(record + kDropHitWord) & kDropHitEnds) {
    o.mode = c_u8(o.mode + 1);
    ps1_w32(record + kDropHitWord, 0);
    return 0;
  }
  drop_sphere(record);
  ps1_w32(record + kDropHitWord, 0);
  const u32 hit = Contact_probe_actor(record);
  if (hit != 0) o.mode = c_u8(o.mode + 1);
  if (!(flags & kDropKeepsTiles)) Stage_idx_damage_hit_mask(static_cast<i32>(hit), 40);
  return 0;
}

i32 Stg_sprite_drop_end(Ps1Address record) {
  // With no slot free the drop ends without an effect. The setters read the record's position, so
  // they must run before func_800318D8 gets the record.
  const Ps1Address s = func_80031618();
  if (s != 0) {
    if (ps1_r8(record + kDropFlags) & kDropAnimated)
      Stg_sprite_drop_set_end_fx_kind7(record, static_cast<i32>(s));
    else
      Stg_sprite_drop_set_end_fx_kind3(record, static_cast<i32>(s));
  }
  func_800318D8(record);
  return 0;
}

i32 Stg_sprite_drop_set_end_fx_kind7(Ps1Address record, i32 slot) {
  const Ps1Address s = static_cast<u32>(slot);
  ps1_w8(s, 7);
  // Stored low byte first, this puts 0x80 at +2 and 0x42 at +3.
  ps1_w16(s + 2, 0x4280);  // the generic effect of the main executable, subtype 0x42
  for (u32 i = 0; i < 8; i += 4) ps1_w32(s + 0x38 + i, ps1_r32(record + 0x14 + i));
  return 0;
}

i32 Stg_sprite_drop_set_end_fx_kind3(Ps1Address record, i32 slot) {
  const Ps1Address s = static_cast<u32>(slot);
  const auto& o = ps1_rec<ObjectRecord>(record);
  ps1_w8(s, 3);
  ps1_w16(s + 2, 0x0083);
  ps1_store<i16>(s + 0x1C, o.pos[0]);
  ps1_store<i16>(s + 0x1E, -1);  // at the ground, whatever the height of the impact
  ps1_store<i16>(s + 0x20, o.pos[2]);
  return 0;
}

}  // namespace stg

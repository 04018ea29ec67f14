#include "game/stage/objects/palette_anim.h"

#include "game/actors/memwords.h"
#include "game/actors/pools.h"

namespace {

PaletteAnimRecord& anim(Ps1Address r) { return ps1_rec<PaletteAnimRecord>(r); }
Ps1Address colours_of(u32 index) { return kPaletteColoursAddr + 2 * index; }

// Makes the current entry's colours the ones blended towards, from its start.
void enter_entry(PaletteAnimRecord& a) {
  const auto& e = ps1_rec<PaletteAnimScript>(a.entry);
  a.counter = 0;
  a.duration = e.duration;
  a.palette_b = colours_of(e.colour);
}

i32 start(Ps1Address record, Ps1Address script_table, void (*release)(Ps1Address)) {
  auto& a = anim(record);
  const u32 script = ps1_r32(script_table + 4 * a.subtype);
  a.script = script;
  a.entry = script;
  const auto& e = ps1_rec<PaletteAnimScript>(script);
  a.duration = e.duration;
  a.counter = 0;
  a.palette_b = colours_of(e.colour);
  if (stg::Stg_anim_advance(record) != 0) release(record);
  anim(record).mode = 1;
  return 0;
}

// One frame's count; the frame goes on after a free (the palette step still
// runs on the freed record).
void update(Ps1Address record, void (*release)(Ps1Address)) {
  auto& a = anim(record);
  a.counter = c_s8(a.counter + 1);
  if (a.counter > a.duration && stg::Stg_anim_advance(record) != 0) release(record);
}

void palette_step(Ps1Address record, u32 destination, u32 count, u32 blend, u32 copy_blocks) {
  const auto& a = anim(record);
  if (blend == 0) {
    if (a.counter == 0) func_800176DC(a.palette_a, colours_of(destination), static_cast<i32>(copy_blocks));
    return;
  }
  palette_blend(a.palette_a, a.palette_b, colours_of(destination), count, a.counter, a.duration);
}

}  // namespace

void palette_blend(Ps1Address a, Ps1Address b, Ps1Address destination, u32 count, i32 t, i32 d) {
  for (u32 i = 0; i < count; ++i) {
    const u32 ca = ps1_r16(a + 2 * i), cb = ps1_r16(b + 2 * i);
    if (d == 0) {
      // MENDED: a blended entry of duration 0 divided by zero; it shows its
      // own colours (palette B), as a blend does once its counter reaches d.
      ps1_w16(destination + 2 * i, static_cast<u16>((cb & 0x7FFF) | 0x8000));
      continue;
    }
    // QUIRK: the channels are not masked after the blend: a counter outside
    // 0..d (a duration of 127 wraps it negative) spills into its neighbours.
    u32 out = 0x8000;
    for (u32 shift : {0u, 5u, 10u}) {
      const i32 ak = static_cast<i32>((ca >> shift) & 0x1F), bk = static_cast<i32>((cb >> shift) & 0x1F);
      // Small operands: |(bk - ak) * t| stays below 31 * 128; / truncates toward 0.
      out |= static_cast<u32>(ak + (bk - ak) * t / d) << shift;
    }
    ps1_w16(destination + 2 * i, static_cast<u16>(out));
  }
}

namespace stg {

i32 Stg_anim_run(Ps1Address record, const PaletteAnim& k) {
  return call({k.modes(), 1}, anim(record).mode, record, "palette animation mode table");
}

i32 Stg_anim_start(Ps1Address record, const PaletteAnim& k) { return start(record, k.scripts(), func_800319F4); }

i32 Stg_anim_update(Ps1Address record, const PaletteAnim& k) {
  update(record, func_800319F4);
  return Stg_anim_palette_step(record, k);
}

i32 Stg_anim_advance(Ps1Address record) {
  auto& a = anim(record);
  a.palette_a = a.palette_b;
  const u8 code = ps1_rec<PaletteAnimScript>(a.entry).code;
  if (code < kAnimCodeJump) {
    a.entry = a.entry + 4;
  } else if (code != kAnimCodeHold) {
    a.entry = a.script + 4 * (code & 0x7F);
  } else if (a.duration == a.counter) {
    return -1;
  }
  enter_entry(a);
  return 0;
}

i32 Stg_anim_palette_step(Ps1Address record, const PaletteAnim& k) {
  const auto& row = ps1_rec<PaletteAnimRow>(k.rows() + 6 * anim(record).subtype);
  const u32 blocks = row.count / 16;
  palette_step(record, row.destination, row.count, row.blend, blocks ? blocks : 1);
  return 0;
}

i32 Stg_anim_start_b(Ps1Address record, const Palette16Anim& k) { return start(record, k.scripts, func_80031988); }

i32 Stg_anim_update_b(Ps1Address record, const Palette16Anim& k) {
  update(record, func_80031988);
  return Stg_anim_palette16_step(record, k);
}

i32 Stg_anim_palette16_step(Ps1Address record, const Palette16Anim& k) {
  const auto& row = ps1_rec<Palette16AnimRow>(k.rows + 4 * anim(record).subtype);
  palette_step(record, row.destination, 16, row.blend, 1);
  return 0;
}

}  // namespace stg

/*
 * Runs the effect slots of kinds 0x80 to 0x85 as small state machines, advanced a little on each
 * call. A dispatch routine looks up the slot's mode in a table of console routine addresses; an
 * init handler fills the slot and moves the mode on, then step handlers grow, fade or move it
 * until it is handed to func_80031988. Progress is kept in the slot's mode, state, step and
 * sub_step bytes, so init has to run before the step handlers. Kinds 0x82 and 0x84 share their
 * start and step code, and a blast of kind 0x80 spawns two more slots of its kind.
 */
#include "game/stage/objects/main_effects.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

using Routine = void(Ps1Address);

EffectModelSlot& model_slot(Ps1Address s) { return ps1_rec<EffectModelSlot>(s); }
EffectSpriteSlot& sprite_slot(Ps1Address s) { return ps1_rec<EffectSpriteSlot>(s); }

// The sprite kinds' common draw part: page, palette and colour word.
void sprite_look(EffectSpriteSlot& e, u32 colour) {
  e.sprite.tpage = kEffectSpriteTpage;
  e.sprite.clut = kEffectSpriteClut;
  e.sprite.colour = colour;
}

void set_cell(EffectSpriteSlot& e, Ps1Address cell) {
  e.sprite.cell[0] = ps1_r8(cell);
  e.sprite.cell[1] = ps1_r8(cell + 1);
}

// A new generic effect at the parent's position: a spawn that finds no free
// slot is skipped.
void spawn_extra_effect(Ps1Address parent, u8 flags, u8 subtype) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  ps1_w8(e, flags);
  // One little-endian halfword sets two bytes, 0x80 at +0x02 and the subtype at +0x03: subtype 5
  // is written as 0x0580.
  ps1_w16(e + 0x02, static_cast<u16>(0x80 | subtype << 8));
  effect_copy_position(e + offsetof(EffectModelSlot, pos), parent + offsetof(EffectModelSlot, pos));
}

// The growth entry (signed +0x0D) of a growth row.
Ps1Address growth_entry(u32 row, u8 entry) {
  // The entry is sign-extended before scaling, so row 2 with entry 1 lies at +36, while entry 0xFF
  // counts as -1 and lies 4 bytes before its row.
  return kEffectGrowthRowsAddr + 16 * row + static_cast<u32>(4 * static_cast<i32>(static_cast<i8>(entry)));
}

// Kinds 0x82 and 0x84 share their start and step over their own tables.
struct AnimatedTables {
  Ps1Address cells, durations, sizes;
};
constexpr AnimatedTables kAnimated{kAnimatedSpriteCellsAddr, kAnimatedSpriteDurationsAddr, kAnimatedSpriteSizesAddr};
constexpr AnimatedTables kScaled{kScaledSpriteCellsAddr, kScaledSpriteDurationsAddr, kScaledSpriteSizesAddr};

// Kind 0x84 scales every size by the signed byte +0x0C, in sixteenths.
i32 animated_size(const EffectSpriteSlot& e, const AnimatedTables& t, u32 lived, bool scaled) {
  const i32 base = ps1_r8(t.sizes + lived);
  // A scale byte of 16 keeps the table size; a base of 20 with scale 12 gives 240 >> 4 = 15.
  return scaled ? c_sra(c_mul(base, static_cast<i8>(e.spawn[0])), 4) : base;
}

void animated_start(Ps1Address s, const AnimatedTables& t, u32 colour, bool scaled) {
  auto& e = sprite_slot(s);
  e.flags = c_u8(e.flags | 0x22);
  sprite_look(e, colour);
  set_cell(e, t.cells);
  e.sprite.half_size = c_s16(animated_size(e, t, 0, scaled));
  e.sprite.angle = c_u16(psyq_rand() & 63);
  // sub_step holds the calls left for the current cell, step the cell's index and state the calls
  // lived, so all three have to be set together here.
  e.sub_step = ps1_r8(t.durations);
  e.state = 0;
  e.step = 0;
  e.mode = 1;
}

void animated_step(Ps1Address s, const AnimatedTables& t, bool scaled) {
  auto& e = sprite_slot(s);
  // state counts on every call, but the size is read only when the cell changes. With durations 2
  // and 3, the second cell takes size entry 2 and the third takes entry 5.
  e.state = c_u8(e.state + 1);
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step != 0) return;
  e.step = c_u8(e.step + 1);
  // Cells 0 to 5 exist. The return keeps the lookups below from reading a seventh entry.
  if (e.step > 5) {
    func_80031988(s);
    return;
  }
  e.sub_step = ps1_r8(t.durations + e.step);
  set_cell(e, t.cells + 2 * e.step);
  e.sprite.half_size = c_s16(animated_size(e, t, e.state, scaled));
}

// Kind 0x83's change of one frame, by subtype and phase (1-3).
void puff_change(EffectSpriteSlot& e, u32 phase) {
  BillboardSprite& b = e.sprite;
  // The subtype is 0, 1 or 2 here because init folds the others to 0. Subtype 0 shifts and grows,
  // 1 shrinks in place, and 2 shifts quickly, swelling and brightening in phase 1 before it
  // shrinks and darkens.
  switch (e.subtype) {
    case 0:
      b.pos[1] = c_s16(b.pos[1] - (phase == 3 ? 2 : 1));
      b.half_size = c_s16(b.half_size + 1);
      // The subtraction works on the whole word. From the starting 0x40 a channel lasts 16 steps;
      // one more would borrow from its neighbour and reach the top byte 0x2E, so the durations in
      // the table bound this fade.
      b.colour -= 0x040404u;
      break;
    case 1:
      b.half_size = c_s16(b.half_size - 1);
      b.colour -= 0x040404u;
      break;
    case 2:
      b.pos[1] = c_s16(b.pos[1] - 5);
      if (phase == 1) {
        b.half_size = c_s16(b.half_size + 6);
        b.colour += 0x040404u;
      } else {
        b.half_size = c_s16(b.half_size - 2);
        b.colour -= 0x040404u;
      }
      break;
    default:
      break;
  }
}

void puff_phase(Ps1Address s, u32 phase) {
  auto& e = sprite_slot(s);
  puff_change(e, phase);
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step != 0) return;
  // Loads the duration of what comes next: init used entry 0 for phase 1, so phase 1 loads entry 1
  // for phase 2, and phase 3 leaves entry 3 for the closing countdown.
  e.sub_step = ps1_r8(kPuffDurationsAddr + 4 * e.subtype + phase);
  // The cell moves right by 0x20 a phase: 0x40, 0x60 and 0x80 after the 0x20 set by init.
  e.sprite.cell[0] = c_u8(0x20 + 0x20 * phase);
  e.mode = c_u8(e.mode + 1);
}

void shot_sequence_cell(EffectSpriteSlot& e) {
  // Needs a mode of 5 or more, as mode 5 reads row 0. Rows are 4 bytes long, with u in byte 0 and
  // v in byte 2.
  const Ps1Address row = kShotSequenceCellsAddr + 4 * static_cast<u32>(e.mode - 5);
  e.sprite.cell[0] = ps1_r8(row);
  e.sprite.cell[1] = ps1_r8(row + 2);
}

}  // namespace

void effect_run_mode(Ps1Address slot, Ps1Address table, const char* what) {
  // The mode byte at +0x08 indexes the table directly, so it has to name an entry of the table
  // passed in.
  game_table_fn<Routine>(table, ps1_r8(slot + 0x08), what)(slot);
}

void effect_copy_position(Ps1Address to, Ps1Address from) {
  // Copies four halfwords, which is the three coordinates and the halfword after them.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(to + i, ps1_r16(from + i));
}

// Kind 0x80, the generic effect.

void StgFx_dispatch_effect(Ps1Address slot) { effect_run_mode(slot, kEffectModeTableAddr, "effect mode table"); }
PC_R4_FN(StgFx_dispatch_effect, 0x80043F34)

void StgFx_init_effect(Ps1Address s) {
  auto& e = model_slot(s);
  // The low four bits of the subtype pick the growth row; the higher bits are flags tested further
  // down and again by the step handler.
  u32 row = e.subtype & 0x0F;
  u8 start_sound = 1;
  // 0xFE is a silent form of 0xC2. The row was already taken from the old value, where it would be
  // 14, so it is set to 2 by hand.
  if (e.subtype == 0xFE) {
    e.subtype = 0xC2;
    row = 2;
    start_sound = 0;
  }
  e.flags = c_u8(e.flags | 0x02);
  if (static_cast<i8>(e.spawn[2]) != 0) e.flags = c_u8(e.flags | 0x80);
  const Ps1Address growth = growth_entry(row, e.spawn[1]);
  ps1_w16(s + 0x44, ps1_r16(growth));
  ps1_w16(s + 0x46, ps1_r16(growth + 2));
  e.colour = 0x02808080u;
  e.step = 0;
  e.size = 0;
  for (u32 i = 0x18; i < 0x38; i += 4) ps1_w32(s + i, 0);

  const u32 sub = e.subtype;
  u32 variant;
  // The order of the tests matters: bit 0x80 wins over 0x20, so a subtype such as 0xA2 takes model
  // 0 with no blast, shake or extra effects.
  if (sub & 0x80) {
    variant = 0;
  } else if (sub & 0x20) {
    // A blast plays its own sound in place of the start sound. The two extras have subtypes 5 and
    // 6, which lack bit 0x20, so they do not spawn further effects.
    func_8001A050(kSoundEffectBlast, s + offsetof(EffectModelSlot, pos));
    start_sound = 0;
    variant = 2;
    Camera_set_shake_offset(30);
    spawn_extra_effect(s, 0x05, 5);
    spawn_extra_effect(s, 0x45, 6);
  } else if ((sub & 0x0F) >= 4 && (sub & 0x0F) <= 6) {
    variant = sub & 0x0F;
  } else {
    // Model 1 is for an effect whose y is at least 30 below the ground's in value: ground 0 and
    // effect -40 give 40 and model 1, while effect -10 gives model 0.
    variant = c_sub(Map_ground_height(s + offsetof(EffectModelSlot, pos)), e.pos[1]) >= 30 ? 1 : 0;
  }
  e.spawn[0] = start_sound;
  // The model is found under the model-table kind the group byte names.
  model_slot(s).kind = ps1_r8(kEffectModelKindBytesAddr + static_cast<u32>(static_cast<i8>(e.spawn[2])));
  // The model choice is passed through a byte at a fixed address, so it has to be written just
  // before the call that receives that address.
  ps1_w8(kLocalEffectModel, c_u8(variant));
  func_8002F9C4(s, kLocalEffectModel);
  auto& after = model_slot(s);
  // Puts back the kind that was swapped for the model lookup. Left as it was, the slot would no
  // longer be marked as a generic effect.
  after.kind = 0x80;
  after.mode = 1;
  after.sub_step = 0;
  if (start_sound) func_8001A050(kSoundEffectStart, s + offsetof(EffectModelSlot, pos));
}
PC_R4_FN(StgFx_init_effect, 0x80043F70)

void StgFx_step_effect(Ps1Address s) {
  // The state routine runs first, so the radius below is taken from the size as that routine
  // leaves it.
  game_table_fn<Routine>(kEffectStateTableAddr, ps1_r8(s + 0x09), "effect state table")(s);
  auto& e = model_slot(s);
  const u32 d = ps1_r8(kEffectDamageBytesAddr + static_cast<u32>(static_cast<i8>(e.spawn[1])));
  const i32 r = c_div(e.size, 2);
  const Ps1Address at = s + offsetof(EffectModelSlot, pos);
  const auto sphere = [&](u32 cls, u32 value) {
    func_800341BC(at, r, 0, cls, e.id, kEffectHitWordAddr, value, 0, 0x80);
  };
  // spawn[2] decides who is tested: 1 uses class 0x4000, 0 goes by subtype, and other values make
  // no sphere at all.
  switch (static_cast<i8>(e.spawn[2])) {
    case 1:
      sphere(0x4000, d | 0x10000000u);
      break;
    case 0:
      if (e.subtype & 0x40) {
        sphere(0xA000, d | 0x10000000u);
      } else if (e.subtype != 6) {
        sphere(0xC000, d | 0x10000000u);
      } else if (e.spawn[3] == 0) {
        // This sphere carries a fixed word and ignores the damage byte.
        sphere(0xC000, 0x31000000u);
      } else {
        // The direct hit: the player inside the sphere, on the ground.
        auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
        i32 sq = 0;
        for (u32 a = 0; a < 3; ++a) {
          const i32 dv = c_sub(p.pos[a], e.pos[a]);
          sq = c_add(sq, c_mul(dv, dv));
        }
        // Comparing squares avoids a root, and the edge counts as inside: size 200 gives r = 100,
        // and an offset of (60, 0, 80) sums to exactly 10000.
        if (sq <= c_mul(r, r) && p.airborne == 0) {
          const u32 amount = e.spawn[3] == 2 ? 48 : e.spawn[3] == 3 ? 64 : 32;
          const u32 w = p.hit_word;
          // The amount is added in the low 24 bits and the mask drops a carry, so the top byte
          // only gains the bits of 0x11. A word of 0x10 with amount 32 becomes 0x11000030. Each
          // call with the player in range adds again.
          p.hit_word = ((w & 0xFF000000u) | 0x11000000u) | ((w + amount) & 0x00FFFFFFu);
        }
      }
      break;
    default:
      break;
  }
}
PC_R4_FN(StgFx_step_effect, 0x800441CC)

void StgFx_finish_effect(Ps1Address s) { func_80031988(s); }
PC_R4_FN(StgFx_finish_effect, 0x8004493C)

void StgFx_idle_effect_substate_1(Ps1Address) {}
PC_R4_FN(StgFx_idle_effect_substate_1, 0x8004492C)
void StgFx_idle_effect_substate_2(Ps1Address) {}
PC_R4_FN(StgFx_idle_effect_substate_2, 0x80044934)

// Kind 0x81, the growing model.

void StgFx_dispatch_growing_model(Ps1Address slot) {
  effect_run_mode(slot, kGrowingModelModeTableAddr, "growing model mode table");
}
PC_R4_FN(StgFx_dispatch_growing_model, 0x8004495C)

void StgFx_init_growing_model(Ps1Address s) {
  model_slot(s).flags = c_u8(model_slot(s).flags | 0x02);
  func_8002F9C4(s, 0);
  auto& e = model_slot(s);
  e.colour = 0x02808080u;
  // Follows two pointers, from the model's +0x70 to the word at +0x10 there, so the slot's model
  // address has to be valid by now.
  e.data = ps1_r32(ps1_r32(e.model + 0x70) + 0x10);
  // Sixteen calls match the fade in the step handler: 0x80 less 16 times 8 is exactly 0. A longer
  // count would borrow into the top byte of the colour.
  e.sub_step = 16;
  e.mode = 1;
}
PC_R4_FN(StgFx_init_growing_model, 0x80044998)

void StgFx_step_growing_model(Ps1Address s) {
  auto& e = model_slot(s);
  e.sub_step = c_u8(e.sub_step - 1);
  // The sixteenth call still scales and darkens below; the finish handler takes over on the next
  // one.
  if (e.sub_step == 0) e.mode = 2;
  // 0x1115 is 4373, about 1.068 where 4096 is 1.0. It compounds on the same matrix, to roughly 2.8
  // times after 16 calls.
  const GteVectorLong grow{0x1115, 0x1115, 0x1115, 0};
  ScaleMatrix(&ps1_rec<GteMatrix>(s + offsetof(EffectModelSlot, matrix)), &grow);
  e.colour -= 0x080808u;
}
PC_R4_FN(StgFx_step_growing_model, 0x80044A00)

void StgFx_finish_growing_model(Ps1Address s) {
  ps1_w8(s, 0);
  func_80031988(s);
}
PC_R4_FN(StgFx_finish_growing_model, 0x80044A80)

void StgFx_idle_growing_model_3(Ps1Address) {}
PC_R4_FN(StgFx_idle_growing_model_3, 0x80044AA0)
void StgFx_idle_growing_model_4(Ps1Address) {}
PC_R4_FN(StgFx_idle_growing_model_4, 0x80044AA8)

// Kind 0x82, the animated sprite.

void StgFx_dispatch_animated_sprite(Ps1Address slot) {
  effect_run_mode(slot, kAnimatedSpriteModeTableAddr, "animated sprite mode table");
}
PC_R4_FN(StgFx_dispatch_animated_sprite, 0x80044AB0)

void StgFx_init_animated_sprite(Ps1Address s) {
  animated_start(s, kAnimated, 0x2E808080u, false);
  // Here spawn[0] is a switch for the start sound; in kind 0x84 the same byte is the size scale.
  if (sprite_slot(s).spawn[0] != 0) func_8001A050(kSoundSpriteStart, s + offsetof(EffectSpriteSlot, sprite.pos));
}
PC_R4_FN(StgFx_init_animated_sprite, 0x80044AEC)

void StgFx_step_animated_sprite(Ps1Address s) { animated_step(s, kAnimated, false); }
PC_R4_FN(StgFx_step_animated_sprite, 0x80044BA0)

// Kind 0x83, the three-phase puff.

void StgFx_dispatch_sprite(Ps1Address slot) { effect_run_mode(slot, kPuffSpriteModeTableAddr, "puff sprite mode table"); }
PC_R4_FN(StgFx_dispatch_sprite, 0x80044C58)

void StgFx_init_sprite(Ps1Address s) {
  auto& e = sprite_slot(s);
  e.flags = c_u8(e.flags | 0x02);
  e.enable = c_u8(e.enable | 0x20);
  sprite_look(e, 0x2E404040u);
  e.sprite.cell[0] = 0x20;
  e.sprite.cell[1] = 0;
  // Subtype 3 is a large puff that then behaves as subtype 0, and unknown values become 0 too, so
  // the duration rows are read for 0 to 2 only.
  switch (e.subtype) {
    case 1:
      e.sprite.half_size = 32;
      break;
    case 2:
      e.sprite.half_size = 64;
      break;
    case 3:
      e.sprite.half_size = 128;
      e.subtype = 0;
      break;
    default:
      e.sprite.half_size = 13;
      e.subtype = 0;
      break;
  }
  e.sub_step = ps1_r8(kPuffDurationsAddr + 4 * e.subtype);
  e.step = 0;
  e.mode = 1;
}
PC_R4_FN(StgFx_init_sprite, 0x80044C94)

void StgFx_step_sprite_phase_1(Ps1Address s) { puff_phase(s, 1); }
PC_R4_FN(StgFx_step_sprite_phase_1, 0x80044D5C)
void StgFx_step_sprite_phase_2(Ps1Address s) { puff_phase(s, 2); }
PC_R4_FN(StgFx_step_sprite_phase_2, 0x80044E50)
void StgFx_step_sprite_phase_3(Ps1Address s) { puff_phase(s, 3); }
PC_R4_FN(StgFx_step_sprite_phase_3, 0x80044F44)

void StgFx_countdown_free(Ps1Address s) {
  auto& e = sprite_slot(s);
  // Holds the last cell still for the count that phase 3 loaded, then clears the flags before
  // giving up the slot.
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step != 0) return;
  e.flags = 0;
  func_80031988(s);
}
PC_R4_FN(StgFx_countdown_free, 0x80045038)

// Kind 0x84, the scaled sprite.

void StgFx_dispatch_scaled_sprite(Ps1Address slot) {
  effect_run_mode(slot, kScaledSpriteModeTableAddr, "scaled sprite mode table");
}
PC_R4_FN(StgFx_dispatch_scaled_sprite, 0x80045074)

void StgFx_init_scaled_sprite(Ps1Address s) {
  auto& e = sprite_slot(s);
  // Has to come before animated_start, which already uses the scale for the first size. Subtype 0
  // gets 12 sixteenths; others keep the value they were spawned with.
  if (e.subtype == 0) e.spawn[0] = 12;
  animated_start(s, kScaled, 0x2E208080u, true);
}
PC_R4_FN(StgFx_init_scaled_sprite, 0x800450B0)

void StgFx_step_scaled_sprite(Ps1Address s) { animated_step(s, kScaled, true); }
PC_R4_FN(StgFx_step_scaled_sprite, 0x80045170)

// Kind 0x85, the shot effect.

void StgFx_dispatch_shot_effect(Ps1Address slot) {
  effect_run_mode(slot, kShotEffectModeTableAddr, "shot effect mode table");
}
PC_R4_FN(StgFx_dispatch_shot_effect, 0x80045238)

void StgFx_init_shot_effect(Ps1Address s) {
  auto& e = sprite_slot(s);
  e.flags = c_u8(e.flags | 0x22);
  bool large = false;
  // Subtypes from 16 up are the large form of the row 16 below: 17 uses row 1 but with half size
  // 64.
  if (e.subtype >= 16) {
    e.subtype = c_u8(e.subtype - 16);
    large = true;
  }
  // QUIRK: a subtype still past the rows after the subtraction reads its row
  // from the boot data that follows them, as the console does.
  const auto& row = ps1_rec<ShotEffectRow>(kShotEffectRowsAddr + sizeof(ShotEffectRow) * e.subtype);
  e.sprite.half_size = large ? 64 : row.size;
  e.sprite.tpage = c_u16(row.tpage_clut);
  e.sprite.clut = c_u16(row.tpage_clut >> 16);
  e.sprite.colour = row.colour;
  e.sprite.cell[0] = row.u;
  e.sprite.cell[1] = row.v;
  e.step = 0;
  // The row chooses the path: a low mode leads into the launch handlers, while the cell sequence
  // counts from mode 5.
  e.mode = row.first_mode;
}
PC_R4_FN(StgFx_init_shot_effect, 0x80045274)

void StgFx_prepare_shot_effect(Ps1Address s) {
  auto& e = sprite_slot(s);
  // An angle of 0xFFFF means there is nothing to launch, so the slot ends here.
  if (e.launch_angle == 0xFFFF) {
    func_80031988(s);
    return;
  }
  e.mode = 2;
  e.sprite.cell[0] = 0xA0;
  e.sprite.cell[1] = 0x40;
  // Tests the size before it is halved below. A large sprite is moved back by 1/256 of the
  // velocity it was spawned with, so 512 moves it by 2; the launch handler overwrites that
  // velocity later.
  if (e.sprite.half_size >= 64)
    for (u32 a = 0; a < 3; ++a) e.sprite.pos[a] = c_s16(e.sprite.pos[a] - c_div(e.vel[a], 256));
  e.sprite.half_size = c_s16(e.sprite.half_size >> 1);
}
PC_R4_FN(StgFx_prepare_shot_effect, 0x80045338)

void StgFx_launch_shot_effect(Ps1Address s) {
  auto& e = sprite_slot(s);
  e.mode = 3;
  e.step = 16;
  e.sprite.angle = c_u16(psyq_rand() & 63);
  const i32 angle = static_cast<i32>(e.launch_angle);
  // rsin and rcos reach 4096 at most, so the shift by 9 leaves a sideways speed between -8 and 8.
  e.vel[0] = c_s16(c_sra(-rsin(angle), 9));
  // Starts between -20 and -17 and gains 5 a call. From -20 the moves are -15, -10, -5, 0 and then
  // 5, an arc that turns back on the fifth.
  e.vel[1] = c_s16((psyq_rand() & 3) - 20);
  e.vel[2] = c_s16(c_sra(-rcos(angle), 9));
  e.accel[0] = 0;
  e.accel[1] = 5;
  e.accel[2] = 0;
}
PC_R4_FN(StgFx_launch_shot_effect, 0x80045400)

void StgFx_move_shot_effect(Ps1Address s) {
  const Ps1Address at = s + offsetof(EffectSpriteSlot, sprite.pos);
  // A nonzero result ends the flight at once through mode 4, before the fade or the move.
  if (func_80049C54(at, at, 0, ps1_r8(s + 0x01)) != 0) {
    sprite_slot(s).mode = 4;
    return;
  }
  auto& e = sprite_slot(s);
  const u32 t = e.step;
  // The brightness follows the countdown: step 16 gives 0x808080 and step 0 gives black. This also
  // replaces the row's page and palette with the common ones.
  sprite_look(e, t * 0x080808u | 0x2E000000u);
  e.step = c_u8(t - 1);
  // Sixteen calls move the sprite; the seventeenth finds 0 and leaves, so the wrapped step value
  // of 255 is not used for a move.
  if (t == 0) {
    e.mode = 4;
    return;
  }
  e.sprite.angle = c_u16(e.sprite.angle + 8);
  for (u32 a = 0; a < 3; ++a) {
    e.vel[a] = c_s16(e.vel[a] + e.accel[a]);
    e.sprite.pos[a] = c_s16(e.sprite.pos[a] + e.vel[a]);
  }
}
PC_R4_FN(StgFx_move_shot_effect, 0x8004548C)

void StgFx_free_shot_effect(Ps1Address s) { func_80031988(s); }
PC_R4_FN(StgFx_free_shot_effect, 0x8004557C)

void StgFx_begin_shot_sprite(Ps1Address s) {
  auto& e = sprite_slot(s);
  // The cell is looked up from the current mode, so this has to precede the increment. The
  // sequence shows one cell per call.
  shot_sequence_cell(e);
  e.mode = c_u8(e.mode + 1);
  func_8001A050(kSoundShotSequence, s + offsetof(EffectSpriteSlot, sprite.pos));
}
PC_R4_FN(StgFx_begin_shot_sprite, 0x8004559C)

void StgFx_advance_shot_sprite(Ps1Address s) {
  auto& e = sprite_slot(s);
  shot_sequence_cell(e);
  e.mode = c_u8(e.mode + 1);
}
PC_R4_FN(StgFx_advance_shot_sprite, 0x80045608)

void StgFx_finish_shot_sprite(Ps1Address s) {
  auto& e = sprite_slot(s);
  shot_sequence_cell(e);
  // Leaves the sequence for the same mode that ends a flight.
  e.mode = 4;
}
PC_R4_FN(StgFx_finish_shot_sprite, 0x80045650)

/*
 * Scatters rings of money crystals and life pickups and runs each one as a small state machine in
 * an effect slot. A drop request is resolved to one packed row, the row becomes two rings, and
 * Stage_pickup_update then runs the routine of the slot's mode. Modes go 0 start, 1 flying, 2
 * lying, 3 blinking, 4 freed; a touch in modes 0 to 3 jumps to 5, and 6 and 7 finish the hop and
 * free the slot. Pickups share colour rows refilled once per frame, and sub_step changes meaning
 * with the mode.
 */
#include "game/stage/objects/pickups.h"

#include <algorithm>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/debris.h"
#include "game/stage/objects/main_effects.h"

namespace {

EffectModelSlot& pickup(Ps1Address s) { return ps1_rec<EffectModelSlot>(s); }
u16& yaw_of(EffectModelSlot& e) { return *reinterpret_cast<u16*>(&e.spawn[0]); }

// Reach, probe row and reward are read at 4 x subtype + class, so a money
// crystal of class 4 reads life class 0's entries.
u32 entry_of(const EffectModelSlot& e) { return 4u * e.subtype + e.step; }
Ps1Address probe_row(const EffectModelSlot& e) { return kPickupProbeRowsAddr + 12 * entry_of(e); }
bool is_life(const EffectModelSlot& e) { return e.subtype == 1; }

// The class-row word of the dropping record's pool class, or 0 for a class
// without parameter records.
Ps1Address param_table_word(u32 cls) {
  switch (cls) {
    case 0x20:
      return kKindParamTable20;
    case 0x40:
      return kKindParamTable40;
    case 0x60:
      return kKindParamTable60;
    case 0xE0:
      return kKindParamTableE0;
    default:
      return 0;
  }
}

// One ring of pickups: `count` of them from `angle` on, stepping by the
// count's step; a class byte of 5 or more frees the slot taken for it.
void spray_ring(Ps1Address position, u32 count, u32 class_row, i32 angle, bool life) {
  const i32 step = ps1_r16(kPickupAngleStepsAddr + 2 * count);
  for (u32 i = 0; i < count; ++i, angle = c_add(angle, step)) {
    const Ps1Address s = func_80031618();
    if (s == 0) continue;  // a full pool: this pickup is left out, the others keep their places
    auto& e = pickup(s);
    e.flags = life ? 0x19 : 0x15;
    // Little-endian, so 0x87 lands at +0x02 and the subtype at +0x03: 1 for life, 0 for money,
    // which is what is_life() tests.
    ps1_w16(s + 0x02, life ? 0x0187 : 0x0087);
    // The result is dropped, but the draw still advances the generator; without it the later
    // angles and classes would come from other numbers.
    psyq_rand();
    e.state = 0;
    effect_copy_position(s + offsetof(EffectModelSlot, pos), position);
    if (!life) e.pos[1] = c_s16(e.pos[1] - 20);
    const i32 r = psyq_rand();
    // The draw's low four bits pick one of the row's 16 classes: class row 2 with low bits 5 reads
    // byte 37.
    const u32 k = ps1_r8(kPickupClassRowsAddr + 16 * class_row + static_cast<u32>(r & 15));
    if (k >= kPickupNoClass) {
      func_80031988(s);
      continue;
    }
    e.step = c_u8(k);
    // Money classes 0 to 3 have a row each; class 4 gives 0x8009A6C0 + 80 = 0x8009A710, the start
    // of the constant rows.
    e.data = life ? kPickupConstRowsAddr : kPickupMoneyRowsAddr + 20 * k;
    e.size = static_cast<i16>(ps1_r16(kPickupSizesAddr + 2 * k));
    effect_throw(s, angle, r, static_cast<i16>(ps1_r16(kPickupSpeedsAddr + 2 * k)), ps1_r16(kPickupRisesAddr + 2 * k));
    e.colour = life ? 0x02202020u : 0x02808080u;
    if (!life) effect_turned_scale(s, e.size, e.size, e.size, 0);
  }
}

// A money crystal spins, a life pickup tumbles.
void turn(Ps1Address s) {
  if (is_life(pickup(s)))
    Stage_pickup_tumble(s);
  else
    Stage_pickup_spin(s);
}

// The life pickup's sparkle: a camera-facing sprite over it, cycling four cells.
void sparkle(Ps1Address s) {
  auto& e = pickup(s);
  // The cell advances before a primitive is requested, so the cycle 1, 2, 3, 0 keeps time through
  // frames that get no sprite.
  const u32 f = e.state >= 3 ? 0 : e.state + 1u;
  e.state = c_u8(f);
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return;  // the frame's sprites are all taken: no sparkle this frame
  const Ps1Address cells = kPickupSparkleCellsAddr + 8 * f;
  const Ps1Address at = s + offsetof(EffectModelSlot, pos);
  ps1_w32(p + 4, 0x2C808080u);
  ps1_w32(p + 8, ps1_r32(at));
  ps1_w32(p + 0x0C, ps1_r16(cells) | 0x3D08u << 16);
  ps1_w32(p + 0x10, ps1_r32(at + 4));
  ps1_w32(p + 0x14, ps1_r16(cells + 2) | 0x000Eu << 16);
  ps1_w32(p + 0x18, ps1_r8(kPickupSparkleSizesAddr + e.step));
  ps1_w16(p + 0x1C, ps1_r16(cells + 4));
  ps1_w32(p + 0x20, 0);
  ps1_w16(p + 0x24, ps1_r16(cells + 6));
}

// Waiting and blinking: a pickup whose floor is gone falls back onto one.
void lie(Ps1Address s) {
  auto& e = pickup(s);
  const Ps1Address at = s + offsetof(EffectModelSlot, pos);
  // Saved before the fall, because Contact_move_effect below needs both ends of the move.
  effect_copy_position(kLocalEffectOldPos, at);
  const i32 ground = func_80048EA4(at, probe_row(e), e.vel[1], 0xFFFF);
  // Smaller y is higher. With ground at 0 and a row offset of 30, a pickup at -32 falls and one at
  // -31 stays.
  if (e.pos[1] < c_sub(c_sub(ground, ps1_load<i16>(probe_row(e) + 0x0A)), 1)) {
    e.vel[1] = c_s16(e.vel[1] + e.accel[1]);
    e.pos[1] = c_s16(e.pos[1] + e.vel[1]);
  }
  Contact_move_effect(at, kLocalEffectOldPos, 1, probe_row(e));
  Stage_effect_pickup_test(s);
  if (!is_life(pickup(s))) Stage_pickup_spin(s);
}

}  // namespace

void Stage_pickup_drop_first(Ps1Address record, Ps1Address position) { Stage_pickup_drop_row(record, position, 0); }
PC_R4_FN(Stage_pickup_drop_first, 0x80047148)

void Stage_pickup_drop_row(Ps1Address record, Ps1Address position, i32 n) {
  const auto& h = ps1_rec<ObjectHeader>(record);
  const Ps1Address word = param_table_word(Pool_class_of_id(h.id));
  if (word == 0) return;
  // The class word leads to a list of pointers by kind, and that pointer to 16-byte records: kind
  // 3 with n = 2 reads the pointer at +12, then the row at +32 from it.
  const Ps1Address first = ps1_r32(ps1_r32(word) + 4 * h.kind);
  Stage_pickup_spray(position, ps1_r32(first + static_cast<u32>(c_mul(16, n))));
}
PC_R4_FN(Stage_pickup_drop_row, 0x80047228)

void Stage_pickup_spray(Ps1Address position, PickupDropRow row) {
  // A row of 0x02010305 means 5 crystals from class row 3 and 1 life pickup from class row 2. The
  // cap also keeps the count inside the 17-entry angle step table.
  const u32 money = std::min(row & 0xFF, kPickupMost), life = std::min(row >> 16 & 0xFF, kPickupMost);
  const i32 start = psyq_rand() & 0xFFF;
  const i32 step = ps1_r16(kPickupAngleStepsAddr + 2 * money);
  spray_ring(position, money, row >> 8 & 0xFF, start, false);
  // The life ring begins half a turn past the angle where the money ring ended; if the money steps
  // add up to a full turn, that is opposite its first crystal.
  spray_ring(position, life, row >> 24, c_angle(c_add(c_add(start, c_mul(static_cast<i32>(money), step)), 2048)), true);
}
PC_R4_FN(Stage_pickup_spray, 0x80046B34)

void Stage_pickup_update(Ps1Address s) {
  // The refill stores the frame it ran for, so the first pickup updated in a frame does the work
  // and the rest skip it.
  if (frame_counter() != ps1_r32(kPickupRefreshFrameAddr)) StgFx_refill_spray_entries();
  effect_run_mode(s, kPickupModeTableAddr, "pickup mode table");
  const auto& e = pickup(s);
  // Read after the mode routine, so a life pickup touched in this call is already in mode 5 and
  // gets no sparkle, and blinking hides the sparkle along with the pickup.
  if (is_life(e) && (e.flags & 0x02) && e.mode <= 4) sparkle(s);
}
PC_R4_FN(Stage_pickup_update, 0x8004602C)

void Stage_pickup_start(Ps1Address s) {
  pickup(s).flags = c_u8(pickup(s).flags | 0x02);
  func_8002F9C4(s, s + offsetof(EffectModelSlot, subtype));
  pickup(s).mode = 1;
  func_8001A050(kSoundPickupStart, s + offsetof(EffectModelSlot, pos));
  turn(s);
  Stage_effect_pickup_test(s);
  // The wall contact budget that Stage_pickup_move counts down.
  pickup(s).sub_step = 255;
}
PC_R4_FN(Stage_pickup_start, 0x800461A4)

void Stage_pickup_move(Ps1Address s) {
  effect_fly_step(s, kLocalEffectOldPos);
  turn(s);
  const u32 hit = Contact_move_effect(s + offsetof(EffectModelSlot, pos), kLocalEffectOldPos, 1, probe_row(pickup(s)));
  if (hit != 0) {
    auto& e = pickup(s);
    bool rule = (hit & kMoveYLess) != 0;
    if (!rule) {
      // Wall contacts are counted: the 255th applies the floor rule too.
      e.sub_step = c_u8(e.sub_step - 1);
      rule = e.sub_step == 0;
    }
    if (rule) {
      // The speed is still downward here, before the reflection: a landing at 20 goes on with 10,
      // one at 3 settles. On the 255th wall contact a rising pickup also has a speed below 4, so
      // it settles in mid-air and lie() lets it fall.
      if (e.vel[1] >= 4) {
        e.vel[1] = c_s16(e.vel[1] >> 1);
      } else {
        e.mode = 2;
        e.vel[1] = 0;
        // From here sub_step is the number of frames to lie still.
        e.sub_step = 150;
        // lie() does not turn life pickups, so this is the pose they keep until they vanish.
        effect_turned_scale(s, e.size, e.size, e.size, yaw_of(e));
      }
    }
    Contact_reflect_speed(s + offsetof(EffectModelSlot, vel), hit);
  }
  Stage_effect_pickup_test(s);
}
PC_R4_FN(Stage_pickup_move, 0x8004622C)

void Stage_pickup_wait(Ps1Address s) {
  auto& e = pickup(s);
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step == 0) {
    // The mode is set before lie() so that a touch in the same frame can replace it with 5; the
    // other order would lose the hop after paying the reward.
    e.mode = 3;
    // 30 to 37 frames of blinking, so pickups that settled together can vanish at different times.
    e.sub_step = c_u8(30 + (psyq_rand() & 7));
  }
  lie(s);
}
PC_R4_FN(Stage_pickup_wait, 0x80046438)

void Stage_pickup_blink(Ps1Address s) {
  auto& e = pickup(s);
  e.flags ^= 0x02;
  e.sub_step = c_u8(e.sub_step - 1);
  // As in Stage_pickup_wait, this must come before lie(), whose touch test may still choose mode 5
  // on the last frame.
  if (e.sub_step == 0) e.mode = 4;
  lie(s);
}
PC_R4_FN(Stage_pickup_blink, 0x800465C8)

void Stage_pickup_free(Ps1Address s) { func_80031988(s); }
PC_R4_FN(Stage_pickup_free, 0x8004674C)

void Stage_pickup_take_hop(Ps1Address s) {
  auto& e = pickup(s);
  // At 5 a frame, a speed of -40 is used up in eight frames, which matches the eighth of the class
  // size that Stage_pickup_take_rise passes as its step.
  e.vel[1] = -40;
  e.accel[1] = 5;
  e.mode = 6;
}
PC_R4_FN(Stage_pickup_take_hop, 0x8004676C)

void Stage_pickup_take_rise(Ps1Address s) {
  if (effect_hop_rise(s, ps1_r16(kPickupSizesAddr + 2 * pickup(s).step) >> 3)) pickup(s).mode = 7;
}
PC_R4_FN(Stage_pickup_take_rise, 0x8004678C)

void Stage_pickup_take_end(Ps1Address s) {
  func_8001A050(is_life(pickup(s)) ? kSoundLifeTaken : kSoundMoneyTaken, s + offsetof(EffectModelSlot, pos));
  func_80031988(s);
}
PC_R4_FN(Stage_pickup_take_end, 0x80046848)

void Stage_pickup_tumble(Ps1Address s) { effect_tumble(s); }
PC_R4_FN(Stage_pickup_tumble, 0x80046890)

void Stage_pickup_spin(Ps1Address s) {
  auto& e = pickup(s);
  effect_turned_scale(s, e.size, e.size, e.size, yaw_of(e));
  // 4096 units make a turn, so a crystal spins once in 16 frames; the 16-bit wrap falls on a whole
  // turn and causes no jump.
  yaw_of(e) = c_u16(yaw_of(e) + 256);
}
PC_R4_FN(Stage_pickup_spin, 0x800469A4)

void Stage_effect_pickup_test(Ps1Address s) {
  auto& e = pickup(s);
  const i32 r = ps1_r16(kPickupReachAddr + 2 * entry_of(e));
  // Only the player takes pickups; the second player-type record never does.
  if (!effect_in_reach(kPlayerRecordAddr, s, r)) return;
  // The routines of modes 5 to 7 do not call this test, so a pickup pays once.
  e.mode = 5;
  const i32 game_mode = static_cast<i8>(game_block().mode);
  // Game mode 1 and a life pickup of class 2 give entry 8 + 4 + 2 = 14, at byte 28.
  const i32 amount = ps1_r16(kPickupRewardsAddr + static_cast<u32>(2 * c_add(c_mul(8, game_mode), static_cast<i32>(entry_of(e)))));
  if (is_life(e))
    Player_change_life(amount, 0);
  else
    Game_krenn_add(amount, 0, 0);
}
PC_R4_FN(Stage_effect_pickup_test, 0x80046A0C)

void StgFx_refill_spray_entries() {
  const u32 frame = frame_counter();
  ps1_w32(kPickupRefreshFrameAddr, frame);
  for (u32 k = 0; k < 4; ++k)
    for (u32 j = 0; j < 5; ++j)
      ps1_w32(kPickupMoneyRowsAddr + 20 * k + 4 * j, ps1_r32(kPickupMoneyColoursAddr + 128 * k + 4 * ((frame + 10 * j) & 31)));
  for (u32 r = 0; r < 3; ++r)
    for (u32 i = 0; i < 8; ++i)
      ps1_w32(kPickupConstRowsAddr + 32 * r + 4 * i, ps1_r32(kPickupConstColoursAddr + 8 * r + (i < 4 ? 0 : 4)));
}
PC_R4_FN(StgFx_refill_spray_entries, 0x80046F38)

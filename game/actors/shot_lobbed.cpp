/*
 * Drives three lobbed player weapons, each as a set of handlers working on one shot record. An
 * initializer builds the velocity from a pitch and the record's yaw, adds a fixed downward pull
 * and steps or sets the mode; the update handlers then move the shot, probe the map and targets,
 * and end it with an effect. Speeds are in 1/256 unit a frame and fixed positions in 1/65536 unit,
 * so one frame's move is speed x 256. y grows downward. Effects copy the position from the shot
 * record, so the routines spawn the ending effect before they free the shot.
 */
#include "game/actors/shot_lobbed.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/binding.h"
#include "game/stage/objects/objects.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
// One scratch area shared by the mines: Shl_update_effect_contact rewrites it in full on each
// call, so nothing here lasts from one mine to the next.
constexpr Ps1Address kMineCentre = kGameLocalsAddr + 0x300;  // 8 bytes: the mine's sphere centre
constexpr u32 kShotColour = 0x2C808080, kShotBright = 0x2CFFFFFF;
constexpr u32 kBombSprite = 0x3D48000E, kBombBurstCells = 0x0020D8D8;

ShotRecord& shot_at(Ps1Address a) { return ps1_rec<ShotRecord>(a); }

// A level byte of a weapon slot (signed, as the tables are indexed).
i32 slot_level(i32 weapon, u32 byte) {
  return ps1_load<i8>(P + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + byte);
}
Ps1Address at_level(Ps1Address table, i32 level, i32 stride) {
  return static_cast<Ps1Address>(c_add(static_cast<i32>(table), c_mul(level, stride)));
}

// Derives the whole-unit positions from the fixed-point ones, previous first and then current.
// Must follow a move, or contact and drawing would use the old place.
void round_positions(Ps1Address shot) {
  func_80030150(shot + 0x34, shot + 0x2C);
  func_80030150(shot + 0x1C, shot + 0x14);
}

// As y grows downward, taking the lift away raises the sprite: y -100 with a lift of 8 draws at
// -108.
void sprite_at(ShotRecord& s, i32 lift) {
  s.sprite_pos[0] = s.pos[0];
  s.sprite_pos[1] = c_s16(s.pos[1] - lift);
  s.sprite_pos[2] = s.pos[2];
}

void model_at(ShotRecord& s) {
  for (u32 a = 0; a < 3; ++a) s.model_pos[a] = s.pos[a];
}

// An impact-shaped effect (flags 5, kind 0x80, subtype 2) at a point.
Ps1Address impact_at(i32 x, i32 y, i32 z, u8 size, u8 spawn0 = 0) {
  const Ps1Address slot = func_80031618();
  // With no free effect slot the impact is dropped and 0 goes back; the shot itself ends just the
  // same.
  if (slot == 0) return 0;
  EffectSlot& e = ps1_rec<EffectSlot>(slot);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 2;
  e.spawn[0] = spawn0;
  e.spawn[1] = size;
  e.spawn[2] = 1;
  e.pos_b[0] = c_s16(x), e.pos_b[1] = c_s16(y), e.pos_b[2] = c_s16(z);
  return slot;
}

u8 stage_now() { return static_cast<u8>(ps1_rec<GameStateBlock>(kGameStateBlockAddr).stage); }

}  // namespace

// ---- overlay 05: the bouncing bomb ----

namespace shl_05 {

namespace {

void explode(Ps1Address bomb) {
  if (const Ps1Address slot = func_80031618()) Shl05_fill_impact_effect(bomb, slot);
}
void explode_and_free(Ps1Address bomb) {
  ps1_w32(bomb + 0x9C, 0);
  explode(bomb);
  shot_at(bomb).flags = 0;
  shot_free(bomb);
}
// Stages 0x10 and 0x11: a bomb at the surface or below is gone.
bool sunk(const ShotRecord& s) {
  const u8 st = stage_now();
  return (st == 0x10 || st == 0x11) && s.pos[1] >= -1;
}
// Each animation frame takes 8 bytes, two words of which only the low bytes are used. count_09
// must stay within 0 to 5, as the update handlers wrap it; frame 3 reads at offsets 24 and 28.
void frame_cells(ShotRecord& s) {
  const Ps1Address pair = kBombFrameCells + 8 * static_cast<u32>(s.count_09);
  s.sprite_cell[0] = c_u8(ps1_r32(pair));
  s.sprite_cell[1] = c_u8(ps1_r32(pair + 4));
}
void draw_constants(ShotRecord& s) {
  s.sprite_word = kBombSprite;
  s.sprite_colour = kShotColour;
}
// Hands the bomb to mode 3 and starts its fuse. The marker field, released at launch, is reused as
// the fuse counter, so calling this again would restart the countdown.
void landed(ShotRecord& s) {
  s.mode = 3;
  s.marker = 0;
}
// Copies the bomb's draw part into an effect slot.
void copy_draw_part(Ps1Address bomb, Ps1Address slot) {
  // The 52 bytes fill the slot from 0x14 to 0x47. That span takes in 0x38, where
  // Shl05_fill_impact_effect puts the position, so a caller that wants a position of its own has
  // to write it after this copy.
  std::memcpy(ps1_to_host(slot + 0x14), ps1_to_host(bomb + 0x88), 52);
}

}  // namespace

i32 Shl05_dispatch_and_register_shot(Ps1Address bomb) {
  // The mode's handler runs first, so the sphere and target entry below take the bomb's state
  // after this frame's step. The damage is read from the level rows on every call, so a change of
  // weapon level also counts for a bomb already thrown.
  stg::call({kBombModeTable, 0}, ps1_r8(bomb + kRecMode), bomb, "bomb modes");
  const ShotRecord& s = shot_at(bomb);
  const u32 damage = static_cast<u32>(ps1_load<i16>(at_level(kBombLevelRows, slot_level(5, 0), 8)));
  func_800341BC(bomb + 0x90, 8, 0, shot_sphere_class(bomb), s.id, bomb + 0xC4, damage | 0x08000000u, 0, 0x80);
  func_8002C8CC(bomb, 24, 0x200, 0);
  Hit_queue_target(bomb);
  return 0;
}
PC_R4_OVL(shl_05, Shl05_dispatch_and_register_shot, 0x800D8804)

i32 Shl05_initialize_shot(Ps1Address bomb) {
  ShotRecord& s = shot_at(bomb);
  shot_release_marker(bomb);
  s.enable |= 0x20;
  s.count_09 = 0, s.count_0a = 0, s.count_0b = 0, s.count_0e = 0;
  s.hit.result = 0, s.hit.sight = 0;

  const GteVectorLong d = shot_direction(Camera_get_shot_pitch(), s.yaw);
  // The speed comes from the row of slot byte 2, while the damage uses byte 0. With a divisor of
  // 16 the row's number is in units a frame: a 4096 direction x 40 / 16 is 10240, or 40 x 256.
  shot_set_velocity(bomb, d, ps1_load<i16>(at_level(kBombLevelRows, slot_level(5, 2), 8) + 4), 16);
  // A pull of 0x200 adds 2 units a frame to the falling speed on each frame.
  s.accel[0] = 0, s.accel[1] = 0x200, s.accel[2] = 0;
  s.hit_result = 0;

  draw_constants(s);
  func_80030150(bomb + 0x1C, bomb + 0x14);
  // The first map probe starts four frames back along the throw, behind the muzzle.
  s.prev_pos_fx[0] = c_sub(s.pos_fx[0], c_mul(s.vel[0], 1024));
  // The height stays as it is; only x and z go back. The factor 1024 is four frames of 256: a
  // speed of 0x2800, 40 units a frame, starts the probe 160 units back.
  s.prev_pos_fx[1] = s.pos_fx[1];
  s.prev_pos_fx[2] = c_sub(s.pos_fx[2], c_mul(s.vel[2], 1024));
  func_80030150(bomb + 0x34, bomb + 0x2C);

  s.probe = kBombProbe;
  s.airborne = 1;
  s.sprite_cell[0] = c_u8(ps1_r32(kBombFrameCells));
  s.sprite_cell[1] = c_u8(ps1_r32(kBombFrameCells + 4));
  s.flags |= 2;
  s.radius = 24;

  Shl05_update_distance_value(bomb);
  s.count_0e &= 0xFB;
  s.mode = c_u8(s.mode + 1);
  sprite_at(s, 8);
  func_8001A050(kBombSound, bomb + 0x14);
  // Comes after the mode step on purpose: the throw can come to rest against a floor right at the
  // muzzle, and landed then overrides the new mode with 3.
  if (Shl05_resolve_shot_contact(bomb)) landed(shot_at(bomb));
  return 0;
}
PC_R4_OVL(shl_05, Shl05_initialize_shot, PLACEHOLDER)

i32 Shl05_update_flying_shot(Ps1Address bomb) {
  Shl05_update_distance_value(bomb);
  ShotRecord& s = shot_at(bomb);
  if (shot_hit_ended(bomb, 0)) {
    explode_and_free(bomb);
    return 0;
  }
  // The previous position has to be saved before the move, since the map probe needs both ends of
  // the step.
  shot_save_previous(bomb);
  s.sprite_colour = kShotColour;
  stg::Stg_integrate_clamped_velocity(bomb);
  round_positions(bomb);
  // A sunk bomb goes without an impact effect.
  if (sunk(s)) {
    s.flags = 0;
    shot_free(bomb);
    return 0;
  }
  if (Shl05_resolve_shot_contact(bomb)) landed(s);
  // Limits the flight to 150 counted frames. A bomb still bouncing by then is put into the landed
  // mode anyway, so its fuse runs even if it never comes to rest.
  if (s.count_0a >= 150) {
    landed(s);
  } else {
    s.count_0a = c_u8(s.count_0a + 1);
    s.count_09 = s.count_09 >= 5 ? 0 : c_u8(s.count_09 + 1);
  }
  sprite_at(s, 8);
  frame_cells(s);
  return 0;
}
PC_R4_OVL(shl_05, Shl05_update_flying_shot, PLACEHOLDER)

i32 Shl05_release_shot(Ps1Address bomb) {
  ShotRecord& s = shot_at(bomb);
  draw_constants(s);
  ps1_w32(bomb + 0x96, kBombBurstCells);
  // The whole-unit position must be fresh here, as the impact effect copies it from the record.
  func_80030150(bomb + 0x1C, bomb + 0x14);
  sprite_at(s, 0);
  explode(bomb);
  s.flags = 0;
  shot_free(bomb);
  return 0;
}
PC_R4_OVL(shl_05, Shl05_release_shot, PLACEHOLDER)

i32 Shl05_update_landed_shot(Ps1Address bomb) {
  ShotRecord& s = shot_at(bomb);
  if (shot_hit_ended(bomb, 0)) {
    explode_and_free(bomb);
    return 0;
  }
  shot_save_previous(bomb);
  stg::Stg_integrate_clamped_velocity(bomb);
  round_positions(bomb);
  if (sunk(s)) {
    s.flags = 0;
    shot_free(bomb);
    return 0;
  }
  // The result is dropped because the fuse is already running: calling landed on it, as the flying
  // update does, would set the counter back to 0 on each frame at rest.
  Shl05_resolve_shot_contact(bomb);
  sprite_at(s, 8);
  frame_cells(s);
  // The sprite turns only while the bomb slides.
  if (s.vel[0] != 0) s.count_09 = s.count_09 >= 5 ? 0 : c_u8(s.count_09 + 1);
  Shl05_update_distance_value(bomb);

  const i32 n = s.marker;
  // The counter goes up by one a call from 0, so the bomb lasts 30 calls in this mode and bursts
  // on the 31st.
  if (n > 29) {
    explode_and_free(bomb);
    return 0;
  }
  // The colour flips on odd counts up to 14 and then on every count, so the blinking doubles its
  // pace halfway: flips at 1, 3, 5 to 13, then at 15, 16, 17 and on.
  if (n > 14 || (n & 1)) s.sprite_colour = s.sprite_colour == kShotColour ? kShotBright : kShotColour;
  s.marker = static_cast<i8>(c_s8(n + 1));
  return 0;
}
PC_R4_OVL(shl_05, Shl05_update_landed_shot, PLACEHOLDER)

i32 Shl05_refresh_shot_display(Ps1Address bomb) {
  ShotRecord& s = shot_at(bomb);
  draw_constants(s);
  func_80030150(bomb + 0x1C, bomb + 0x14);
  ps1_w32(bomb + 0x96, kBombBurstCells);
  s.flags |= 2;
  // Previous and current are made equal, in fixed and whole units alike, so the step between them
  // has no length. The mode and the counters stay as they are.
  for (u32 a = 0; a < 3; ++a) s.prev_pos_fx[a] = s.pos_fx[a];
  sprite_at(s, 16);
  for (u32 a = 0; a < 3; ++a) s.prev_pos[a] = s.pos[a];
  return 0;
}
PC_R4_OVL(shl_05, Shl05_refresh_shot_display, PLACEHOLDER)

i32 Shl05_resolve_shot_contact(Ps1Address bomb) {
  ShotRecord& s = shot_at(bomb);
  s.airborne = 1;
  Shl05_update_distance_value(bomb);
  const u32 r = func_8004B414(bomb);
  if (r == 0) return 0;

  i32 rest = 0;
  // Bit 0x1000 of the probe result marks a floor. Other contacts skip the slowing below and are
  // only reflected, so a wall neither brakes the bomb nor brings it to rest.
  const bool floor = r & 0x1000;
  if (floor) {
    const i32 vy = s.vel[1];
    if (vy > 0x1000 || vy < -0x1000) {
      // Five eighths of the speed (the reflection below points it up), half across.
      s.vel[1] = c_s16(c_srl(c_mul(vy, vy > 0 ? 160 : -160), 8));
      s.vel[0] = c_s16(c_sra(s.vel[0], 1));
      s.vel[2] = c_s16(c_sra(s.vel[2], 1));
    } else {
      // The pull has to be cleared with the speed, or the next frame would set the resting bomb
      // falling again.
      for (u32 a = 0; a < 3; ++a) s.vel[a] = 0, s.accel[a] = 0;
      rest = 1;
    }
  }

  // The lake is known only by its height, y -1 in stage 0x0B. A floor contact there ends the bomb
  // with a splash in place of a bounce; any other contact at that height gives the effect without
  // the bounce sound.
  const bool lake_surface = stage_now() == 0x0B && s.pos[1] == -1;
  if (lake_surface && floor) {
    shot_free(bomb);
    func_8001A050(kBombSplashSound, bomb + 0x14);
    if (const Ps1Address slot = func_80031618()) {
      copy_draw_part(bomb, slot);
      EffectSlot& e = ps1_rec<EffectSlot>(slot);
      e.flags = 1;
      e.kind = 0x19;
      for (u32 a = 0; a < 3; ++a) e.pos_b[a] = s.pos[a];
    }
  } else {
    if (!lake_surface) func_8001A050(kBombBounceSound, bomb + 0x14);
    if (const Ps1Address slot = func_80031618()) {
      copy_draw_part(bomb, slot);
      EffectSlot& e = ps1_rec<EffectSlot>(slot);
      e.flags = 1;
      e.kind = 0x83;
    }
  }
  // Reflects last, as the scaling above works on the incoming speed and leaves it pointing down.
  Contact_reflect_speed(bomb + 0x44, r);
  return rest;
}
PC_R4_OVL(shl_05, Shl05_resolve_shot_contact, PLACEHOLDER)

i32 Shl05_fill_impact_effect(Ps1Address bomb, Ps1Address slot) {
  EffectSlot& e = ps1_rec<EffectSlot>(slot);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 2;
  e.spawn[2] = 1;
  e.spawn[1] = slot_level(5, 0) == 0 ? 1 : 2;
  // Copies the whole-unit position with its spare fourth halfword, so the bomb's record must still
  // hold the final place.
  std::memcpy(ps1_to_host(slot + 0x38), ps1_to_host(bomb + 0x14), 8);
  return 0;
}
PC_R4_OVL(shl_05, Shl05_fill_impact_effect, PLACEHOLDER)

i32 Shl05_update_distance_value(Ps1Address bomb) {
  const i32 d = Shl05_distance_3s16(P + 0x14, bomb + 0x14);
  // The scale jumps at its end: a distance of 7167 gives 111, and 7168 or more gives 128.
  const i32 v = d < 7168 ? c_div(d, 64) : 128;
  ps1_w32(kBombDistanceWord, static_cast<u32>(v));
  return v;
}
PC_R4_OVL(shl_05, Shl05_update_distance_value, PLACEHOLDER)

i32 Shl05_distance_3s16(Ps1Address a, Ps1Address b) { return Math_distance_3s16(a, b); }
PC_R4_OVL(shl_05, Shl05_distance_3s16, PLACEHOLDER)

// The stage effect routines the overlay links.
i32 Stg_integrate_clamped_velocity(Ps1Address record) {
  stg::Stg_integrate_clamped_velocity(record);
  return 0;
}
PC_R4_OVL(shl_05, Stg_integrate_clamped_velocity, PLACEHOLDER)
i32 Stg_fill_position_effect_19(Ps1Address record, Ps1Address slot) {
  stg::Stg_fill_position_effect_19(record, slot);
  return 0;
}
PC_R4_OVL(shl_05, Stg_fill_position_effect_19, PLACEHOLDER)

}  // namespace shl_05

// ---- overlay 0A: the ballistic shell ----

namespace shl_0a {

i32 Shl_initialize_ballistic_shell(Ps1Address shell) {
  shot_setup(shell, 0x0A, kShellProbe);
  shot_release_marker(shell);
  ShotRecord& s = shot_at(shell);
  // Angles run 4096 to the turn, so 128 tilts the launch 11.25 degrees off the camera's aim.
  const GteVectorLong d = shot_direction(c_sub(Camera_get_shot_pitch(), 128), s.yaw);
  // The slot's range serves as launch speed in units a frame: a range of 60 gives 4096 x 60 / 16 =
  // 15360, or 60 x 256.
  shot_set_velocity(shell, d, Weapon_get_slot_range(P, 10), 16);
  s.accel[0] = 0, s.accel[1] = 0x200, s.accel[2] = 0;
  s.launch_dir[0] = c_s16(d.vx), s.launch_dir[1] = c_s16(d.vy), s.launch_dir[2] = c_s16(d.vz);

  const i32 level = slot_level(10, 0);
  s.sprite_word = ps1_r32(at_level(kShellSprites, level, 4));
  s.sprite_colour = kShotColour;
  ps1_w16(shell + 0x96, 0);
  s.radius = ps1_r16(at_level(kShellRadii, level, 2));
  shot_positions_from_fx(shell);
  sprite_at(s, 0);
  // Previous equals current before the contact call below, so the first sweep covers just the
  // launch point.
  shot_save_previous(shell);
  s.hit_result = 0;
  s.count_0b = 0;
  s.count_09 = 0;
  s.mode = c_u8(s.mode + 1);
  Shl_update_shell_contact(shell);
  func_8001A050(kShellSound, shell + 0x14);
  return 0;
}
PC_R4_OVL(shl_0a, Shl_initialize_ballistic_shell, PLACEHOLDER)

i32 Shl_update_ballistic_shell(Ps1Address shell) {
  ShotRecord& s = shot_at(shell);
  if (shot_hit_ended(shell, 64)) {
    Shl_spawn_shell_burst(shell);
    func_8001A050(kShellBurstSound, shell + 0x14);
    shot_free(shell);
    return 0;
  }
  // Holds the fixed position from before the move, because shot_move changes pos_fx and
  // prev_pos_fx is written only afterwards.
  i32 old_fx[3];
  for (u32 a = 0; a < 3; ++a) {
    s.prev_pos[a] = s.pos[a];
    old_fx[a] = s.pos_fx[a];
  }
  // MENDED: the falling speed wrapped past the halfword after a long fall and
  // flung the shell upward; it saturates instead.
  const i32 vy = s.vel[1] + s.accel[1];
  s.vel[1] = static_cast<i16>(vy > 0x7FFF ? 0x7FFF : vy < -0x8000 ? -0x8000 : vy);
  shot_move(shell);
  sprite_at(s, 0);
  s.count_0b = c_u8(s.count_0b + 1);
  for (u32 a = 0; a < 3; ++a) s.prev_pos_fx[a] = old_fx[a];
  // The counter runs freely and wraps at 256, a multiple of the eight frames, so the animation
  // shows no jump there.
  const Ps1Address pair = kShellFrameCells + 2 * (s.count_0b & 7u);
  s.sprite_cell[0] = ps1_r8(pair);
  s.sprite_cell[1] = ps1_r8(pair + 1);
  Shl_update_shell_contact(shell);
  return 0;
}
PC_R4_OVL(shl_0a, Shl_update_ballistic_shell, PLACEHOLDER)

i32 Shl_spawn_shell_burst(Ps1Address shell) {
  const ShotRecord& s = shot_at(shell);
  const i32 x = s.pos[0], y = s.pos[1], z = s.pos[2];
  const bool big = slot_level(10, 0) >= 1;
  impact_at(x, y, z, big ? 2 : 1);
  const i32 pieces = big ? 8 : 4, radius = big ? 250 : 150;
  for (i32 i = 0; i < pieces; ++i) {
    // Spreads the pieces evenly over a 4096 turn: 4 pieces are 1024 apart at radius 150, 8 are 512
    // apart at 250. Piece 1 of 4 has cosine 0 and sine 4096, so it lands 150 units along z. With
    // the centre a burst asks for 5 or 9 effect slots, and pieces that get none are left out.
    const i32 a = i * (4096 / pieces);
    impact_at(c_add(x, c_div(c_mul(rcos(a), radius), 4096)), y, c_add(z, c_div(c_mul(rsin(a), radius), 4096)),
              big ? 1 : 0);
  }
  return 0;
}
PC_R4_OVL(shl_0a, Shl_spawn_shell_burst, PLACEHOLDER)

i32 Shl_update_shell_contact(Ps1Address shell) {
  const ShotRecord& s = shot_at(shell);
  // The shell strikes with the arm weapon's hit value.
  shot_register_sweep(shell, s.radius, static_cast<u32>(Weapon_get_slot_hit_value(P, 1)) | kShotValueProjectile);
  return 0;
}
PC_R4_OVL(shl_0a, Shl_update_shell_contact, PLACEHOLDER)

}  // namespace shl_0a

// ---- overlay 0B: the thrown mine ----

namespace shl_0b {

namespace {

constexpr i32 kGroundFrames = 240, kBlinkFrames = 60;

u32 level_colour(Ps1Address mine) { return ps1_r32(mine + kMineLevel) == 0 ? 0x808080u : 0x8080C0u; }

void end_mine(Ps1Address mine) {
  Shl_spawn_ending_effect(mine);
  shot_free(mine);
}

// On the ground: the trigger under the mine, the map move, the floor height.
void settle(Ps1Address mine) {
  ShotRecord& s = shot_at(mine);
  shot_save_previous(mine);
  Stage_trigger_test(mine);
  func_8004B414(mine);
  // The floor is looked up after the map move, at the place the mine then has. Both forms of the
  // height are written so that they agree.
  const i32 y = func_80048E6C(mine);
  s.pos[1] = c_s16(y);
  s.pos_fx[1] = c_sll(y, 16);
  model_at(s);
}

}  // namespace

i32 Shl_initialize_timed_effect(Ps1Address mine) {
  ShotRecord& s = shot_at(mine);
  shot_release_marker(mine);
  s.probe = kMineProbe;
  s.flags |= 6;
  s.enable |= 0x20;
  s.airborne = 1;
  std::memset(ps1_to_host(mine + 0xBC), 0, 16);
  ps1_w32(mine + kMineTimer, kGroundFrames);
  // Level and hit value are taken at the throw and kept in the record, so a later change to the
  // player's slot leaves this mine's strength, colour and ending effect as they were.
  ps1_w32(mine + kMineLevel, static_cast<u32>(slot_level(11, 0)));
  ps1_w32(mine + kMineHitValue, static_cast<u32>(Weapon_get_slot_hit_value(P, 11)));

  GteMatrix& m = ps1_rec<GteMatrix>(mine + kShotMatrix);
  const GteVectorLong d = shot_direction(0, s.yaw, &m);
  GteVectorLong unit{0x1000, 0x1000, 0x1000, 0};
  ScaleMatrix(&m, &unit);
  shot_set_velocity(mine, d, 5, 2);  // a level throw at 40 units a frame
  s.accel[0] = 0, s.accel[1] = 0x200, s.accel[2] = 0;

  shot_positions_from_fx(mine);
  model_at(s);
  // One frame back along the throw.
  for (u32 a = 0; a < 3; ++a) {
    s.prev_pos_fx[a] = c_sub(s.pos_fx[a], c_mul(s.vel[a], 256));
    s.prev_pos[a] = c_s16(c_sra(s.prev_pos_fx[a], 16));
  }
  s.hit_result = 0;

  // Scales are in 4096ths, so the model shrinks to an eighth in x and z and three sixteenths in y.
  // ScaleMatrix works in place: another call would shrink it further.
  GteVectorLong shape{0x200, 0x300, 0x200, 0};
  ScaleMatrix(&m, &shape);
  s.model_colour = level_colour(mine);

  func_8002F9C4(mine, 0);
  Shl_update_effect_contact(mine, 0x4000);
  func_8001A050(kMineSound, mine + 0x14);
  shot_at(mine).mode = 1;
  return 0;
}
PC_R4_OVL(shl_0b, Shl_initialize_timed_effect, PLACEHOLDER)

i32 Shl_update_airborne_effect(Ps1Address mine) {
  ShotRecord& s = shot_at(mine);
  // Three things end the flight: a probe answer of 0x7FFF, a recorded hit, or a map cell with tile
  // 0. The probe stands first so that it runs on each call.
  if (Contact_probe_and_damage(mine, 0) == 0x7FFF || s.hit_result != 0 || Map_cell_tile(mine + 0x14) == 0) {
    end_mine(mine);
    return 0;
  }
  shot_save_previous(mine);
  s.vel[1] = c_s16(s.vel[1] + s.accel[1]);
  shot_move(mine);
  model_at(s);
  const u32 r = func_8004B414(mine);
  // A result with the top bit set grounds the mine with its speed untouched. Otherwise the floor
  // bit grounds it, and the speed is reflected whether or not that bit was set.
  if (static_cast<i32>(r) < 0) {
    s.airborne = 0;
    s.mode = 2;
  } else {
    if (r & 0x1000) {
      s.airborne = 0;
      s.mode = 2;
    }
    Contact_reflect_speed(mine + 0x44, r);
  }
  Shl_update_effect_contact(mine, 0x4000);
  return 0;
}
PC_R4_OVL(shl_0b, Shl_update_airborne_effect, PLACEHOLDER)

i32 Shl_update_grounded_effect(Ps1Address mine) {
  if (Contact_probe_and_damage(mine, 0) == 0x7FFF) {
    end_mine(mine);
    return 0;
  }
  settle(mine);
  const i32 t = static_cast<i32>(ps1_r32(mine + kMineTimer));
  // Counting 240 down to 1 takes 239 calls, and the 240th reloads the timer with 60 and moves to
  // the blinking mode.
  if (t == 1) {
    ps1_w32(mine + kMineTimer, kBlinkFrames);
    shot_at(mine).mode = 3;
  } else {
    ps1_w32(mine + kMineTimer, static_cast<u32>(c_sub(t, 1)));
  }
  Shl_update_effect_contact(mine, 0x6000);
  return 0;
}
PC_R4_OVL(shl_0b, Shl_update_grounded_effect, PLACEHOLDER)

i32 Shl_update_timed_effect(Ps1Address mine) {
  if (Contact_probe_and_damage(mine, 0) == 0x7FFF) {
    end_mine(mine);
    return 0;
  }
  settle(mine);
  const u16 frame = frame_counter();
  // Bit 1 of the frame counter gives two bright frames and two plain ones; the sound plays when
  // both low bits are set, one frame in four.
  if (frame & 2) {
    shot_at(mine).model_colour = 0xE0E0E0;
    if (frame & 1) func_8001A050(kMineBlinkSound, mine + 0x14);
  } else {
    shot_at(mine).model_colour = level_colour(mine);
  }
  const i32 t = static_cast<i32>(ps1_r32(mine + kMineTimer));
  ps1_w32(mine + kMineTimer, static_cast<u32>(c_sub(t, 1)));
  // Tests the value from before the decrement, so the mine ends on the 60th call and returns
  // before a sphere is registered for it.
  if (t == 1) {
    end_mine(mine);
    return 0;
  }
  Shl_update_effect_contact(mine, 0x6000);
  return 0;
}
PC_R4_OVL(shl_0b, Shl_update_timed_effect, PLACEHOLDER)

i32 Shl_update_effect_contact(Ps1Address mine, i32 cls) {
  const ShotRecord& s = shot_at(mine);
  ps1_store<i16>(kMineCentre, s.pos[0]);
  // The sphere's centre sits 40 units above the mine. With a radius of 48 it reaches 8 units below
  // the mine's own point.
  ps1_store<i16>(kMineCentre + 2, c_s16(s.pos[1] - 40));
  ps1_store<i16>(kMineCentre + 4, s.pos[2]);
  ps1_store<i16>(kMineCentre + 6, 0);
  const u32 value = ps1_r32(mine + kMineHitValue) | 0x08000000u;
  func_800341BC(kMineCentre, 48, 0, static_cast<u32>(cls), s.id, mine + 0xC4, value, 0, 0x80);
  // Clears 0xBC to 0xCB, which takes in the 0xC4 field passed above. The timer, level and hit
  // value follow from 0xCC, so a longer clear would wipe them.
  std::memset(ps1_to_host(mine + 0xBC), 0, 16);
  return 0;
}
PC_R4_OVL(shl_0b, Shl_update_effect_contact, PLACEHOLDER)

Ps1Address Shl_spawn_ending_effect(Ps1Address mine) {
  const ShotRecord& s = shot_at(mine);
  const u8 size = ps1_r8(at_level(kMineEndSizes, static_cast<i32>(ps1_r32(mine + kMineLevel)), 1));
  return impact_at(s.pos[0], s.pos[1], s.pos[2], size, 1);
}
PC_R4_OVL(shl_0b, Shl_spawn_ending_effect, PLACEHOLDER)

}  // namespace shl_0b

// The aim and energy steps the arm and held weapons share.
#pragma once
#include "game/actors/records.h"
#include "game/actors/shots.h"
#include "game/actors/weapons.h"
#include "game/render/camera.h"

// The held weapons go on while their slot has energy: one spent a frame
// (none at the endless value); false, nothing spent, once it is empty.
inline bool shot_held_energy_left(Ps1Address player, i32 weapon) {
  if (ps1_load<i16>(player + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + 6) == 0) return false;
  shot_spend_held_energy(player, weapon);
  return true;
}

// The player's aim: the camera's shot pitch, the player's yaw and `roll`,
// into the rotation part of `m`; its translation words are left as they are.
inline void shot_player_aim(GteMatrix& m, i32 roll = 0) {
  const GteVectorShort angles{c_s16(Camera_get_shot_pitch()),
                              c_s16(ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1] & 0xFFF), c_s16(roll), 0};
  RotMatrixYXZ(&angles, &m);
}
inline void shot_scale(GteMatrix& m, i32 x, i32 y, i32 z) {
  const GteVectorLong s{x, y, z, 0};
  ScaleMatrix(&m, &s);
}
// The matrix applied to (0, 0, -4096).
inline void shot_ahead(const GteMatrix& m, i32 out[3]) {
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorLong d;
  ApplyMatrix(&m, &ahead, &d);
  out[0] = d.vx, out[1] = d.vy, out[2] = d.vz;
}

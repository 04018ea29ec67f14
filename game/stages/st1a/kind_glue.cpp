// Stage overlay 0x1A: the frame routines that pick a kind's routine by mode
// or subtype from this overlay's tables, the release routines, the marker
// spark and the player's cell-box test.
#include "game/actors/actors.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {

// The first field of a Pick names the record byte that supplies the index, kRecMode or
// kRecSubtype, and the address is the overlay table that Stg_dispatch_state looks up with it. The
// tables lie close together: from 0x801396BC to the next one at 0x801396C4 there is room for two
// 32-bit entries. A kind that gains a mode therefore needs a longer table, or the index runs into
// its neighbour.
inline constexpr stg::Pick kAnimationModes{kRecMode, {0x801396BC, 1}};
// Indexed by mode, although its name speaks of a subtype. The similarly named kSubtypesI is the
// one indexed by subtype, and the two tables sit only 8 bytes apart, so mixing them up still reads
// plausible entries.
inline constexpr stg::Pick kSubtypeIModes{kRecMode, {0x801396C4, 1}};
inline constexpr stg::Pick kCameraOffsetSpriteModes{kRecMode, {0x80138DB0, 1}};
inline constexpr stg::Pick kCarriedShotModes{kRecMode, {0x80133134, 1}};
inline constexpr stg::Pick kTextureFrameModes{kRecMode, {0x80138F3C, 1}};
inline constexpr stg::Pick kEnemyShotModes{kRecMode, {0x80133090, 1}};
inline constexpr stg::Pick kIndexedNearEffectModes{kRecMode, {0x80138EE8, 1}};
inline constexpr stg::Pick kOffsetSpriteModes{kRecMode, {0x80138D88, 1}};
inline constexpr stg::Pick kOwnerAimedMoverModes{kRecMode, {0x801330DC, 1}};
inline constexpr stg::Pick kOwnerOrbitSpriteModes{kRecMode, {0x80138DBC, 1}};
inline constexpr stg::Pick kOwnerSpriteModes{kRecMode, {0x80138DA4, 1}};
inline constexpr stg::Pick kSparkEmitterModes{kRecMode, {0x80133084, 1}};
inline constexpr stg::Pick kSparksModes{kRecMode, {0x80138D18, 1}};
inline constexpr stg::Pick kSpriteFxModes{kRecMode, {0x80138CC8, 1}};
inline constexpr stg::Pick kTimedPanelModes{kRecMode, {0x80138D94, 1}};
inline constexpr stg::Pick kVelocityTrailModes{kRecMode, {0x8013310C, 1}};
inline constexpr stg::Pick kWanderingSparkModes{kRecMode, {0x80138CFC, 1}};
inline constexpr stg::Pick kWatchModes{kRecMode, {0x801331A8, 1}};
// From here on the index is the record's subtype, which tells variants of one kind apart, and not
// the mode, which moves on as a record runs.
inline constexpr stg::Pick kSubtypesE{kRecSubtype, {0x80133678, 0}};
inline constexpr stg::Pick kSubtypesF{kRecSubtype, {0x80133690, 0}};
inline constexpr stg::Pick kSubtypesG{kRecSubtype, {0x80138CF8, 0}};
inline constexpr stg::Pick kSubtypesH{kRecSubtype, {0x80138D74, 0}};
inline constexpr stg::Pick kSubtypesI{kRecSubtype, {0x801396CC, 0}};

// ---- Releases: the record is freed at the frame's end ----

i32 St1a_defer_class40_free_78F0(Ps1Address r) {
  // The free is deferred, so the record's memory can still be read for the rest of the frame. The
  // release routines differ only in the pool they hand the record to; the call has to match the
  // pool the record was taken from.
  Pool_defer_class40_free(r);
  return 0;
}
// The name's suffix is the low half of the bound address, here 0x801178F0. Routines with the same
// body stay separate because each one answers for its own address in the overlay.
PC_R4_OVL(st1a, St1a_defer_class40_free_78F0, 0x801178F0)
i32 St1a_defer_classE0_free_7380(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_classE0_free_7380, 0x80127380)
i32 St1a_defer_classE0_free_7F1C(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_classE0_free_7F1C, 0x80127F1C)
i32 St1a_defer_record_10C_free_0E50(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_10C_free_0E50, 0x80120E50)
i32 St1a_defer_record_24_free_B95C(Ps1Address r) {
  func_800319F4(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_24_free_B95C, 0x8012B95C)
i32 St1a_defer_record_3C0_free_057C(Ps1Address r) {
  // Records of 0x3C0 bytes, 960 in decimal, share this call in three routines bound to three
  // addresses.
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_3C0_free_057C, 0x8011057C)
i32 St1a_defer_record_3C0_free_7930(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_3C0_free_7930, 0x80107930)
i32 St1a_defer_record_3C0_free_D448(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_3C0_free_D448, 0x8010D448)
i32 St1a_defer_record_48_free_928C(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_48_free_928C, 0x8012928C)
i32 St1a_defer_record_48_free_95A0(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_48_free_95A0, 0x801295A0)
i32 St1a_defer_record_48_free_96F4(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_48_free_96F4, 0x801296F4)
i32 St1a_defer_record_48_free_9A04(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_48_free_9A04, 0x80129A04)
i32 St1a_defer_record_48_free_A6D4(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_48_free_A6D4, 0x8012A6D4)
i32 St1a_defer_record_48_free_A964(Ps1Address r) {
  func_80031988(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_48_free_A964, 0x8012A964)

// ---- Small spawners and tests ----

namespace {
// Takes an effect slot and sets it up at the position of record r. With no slot free it returns 0
// and has written nothing, so a spark is simply dropped when the pool is full.
Ps1Address marker_spark_at(Ps1Address r) {
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& e = ps1_rec<ObjectHeader>(s);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 2;
  // Copies x, y and z as raw halfwords, from +0x14, +0x16 and +0x18 of the source to +0x38, +0x3A
  // and +0x3C of the effect. Signs survive because the bits are moved unchanged.
  for (u32 a = 0; a < 6; a += 2) ps1_w16(s + 0x38 + a, ps1_r16(r + 0x14 + a));
  return s;
}
}  // namespace

// The result is the effect's address as a signed number. PS1 main memory addresses such as
// 0x80100000 turn negative here, so test the result against 0 and not with a greater-than.
i32 St1a_fx_spawn_kind5_f3_2_at_pos(Ps1Address r) { return static_cast<i32>(marker_spark_at(r)); }
PC_R4_OVL(st1a, St1a_fx_spawn_kind5_f3_2_at_pos, 0x80122064)
i32 St1a_fx_spawn_kind5_f3_2_at_pos_b(Ps1Address r) { return static_cast<i32>(marker_spark_at(r)); }
PC_R4_OVL(st1a, St1a_fx_spawn_kind5_f3_2_at_pos_b, 0x80122C5C)

// Row: s8 x0, s8 z0, u8 width, u8 depth in 512-unit cells; the differences
// are taken as unsigned 16-bit, so a cell left of the origin is outside.
i32 Stg_player_in_box(Ps1Address box) {
  // Only x and z are compared; height plays no part, so the box is a column of unlimited height.
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // The arithmetic shift rounds down, so x = -1 falls in cell -1 and not in cell 0. With x0 = 1, a
  // player at x = 1300 is in cell 2 and dx is 1. At x = 300 the cell is 0, dx is -1 and wraps to
  // 65535, which no 8-bit width can exceed.
  const u16 dx = c_u16(c_sub(c_sra(p.pos[0], 9), c_s8(ps1_r8(box))));
  const u16 dz = c_u16(c_sub(c_sra(p.pos[2], 9), c_s8(ps1_r8(box + 1))));
  // The far edge is excluded: x0 = 1 with width 2 covers cells 1 and 2. A width or depth of 0
  // makes the box empty.
  return dx < ps1_r8(box + 2) && dz < ps1_r8(box + 3) ? 1 : 0;
}
PC_R4_OVL(st1a, Stg_player_in_box, 0x8012C1C0)

}  // namespace st1a

// These rows bind one shared routine, Stg_dispatch_state, to many overlay addresses, and the last
// argument gives each row its table. To change which routine a kind runs, look at the Pick
// constant and its table, not at code in this namespace.
PC_R4_OVL_REC(st1a, St1a_dispatch_animation, 0x8012B4FC, stg::Stg_dispatch_state, st1a::kAnimationModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_subtype_i, 0x8012B8E4, stg::Stg_dispatch_state, st1a::kSubtypeIModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_camera_offset_sprite, 0x80129A24, stg::Stg_dispatch_state,
              st1a::kCameraOffsetSpriteModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_carried_shot_effect, 0x8012222C, stg::Stg_dispatch_state, st1a::kCarriedShotModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_effect_texture_frame, 0x8012A6F4, stg::Stg_dispatch_state,
              st1a::kTextureFrameModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_enemy_shot, 0x8011FCA4, stg::Stg_dispatch_state, st1a::kEnemyShotModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_indexed_near_effect, 0x8012A0DC, stg::Stg_dispatch_state,
              st1a::kIndexedNearEffectModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_offset_sprite, 0x801293E0, stg::Stg_dispatch_state, st1a::kOffsetSpriteModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_owner_aimed_mover, 0x80120FEC, stg::Stg_dispatch_state,
              st1a::kOwnerAimedMoverModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_owner_orbit_sprite, 0x80129D28, stg::Stg_dispatch_state,
              st1a::kOwnerOrbitSpriteModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_owner_sprite, 0x80129810, stg::Stg_dispatch_state, st1a::kOwnerSpriteModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_spark_emitter, 0x8011FA80, stg::Stg_dispatch_state, st1a::kSparkEmitterModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_sparks, 0x80128DE0, stg::Stg_dispatch_state, st1a::kSparksModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_sprite_fx, 0x801284A4, stg::Stg_dispatch_state, st1a::kSpriteFxModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_timed_panel_effect, 0x801295C0, stg::Stg_dispatch_state, st1a::kTimedPanelModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_velocity_trail, 0x8012192C, stg::Stg_dispatch_state, st1a::kVelocityTrailModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_wandering_spark, 0x801289B8, stg::Stg_dispatch_state,
              st1a::kWanderingSparkModes)
PC_R4_OVL_REC(st1a, St1a_dispatch_watch, 0x80124024, stg::Stg_dispatch_state, st1a::kWatchModes)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_e, 0x80127814, stg::Stg_dispatch_state, st1a::kSubtypesE)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_f, 0x80127AA8, stg::Stg_dispatch_state, st1a::kSubtypesF)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_g, 0x8012897C, stg::Stg_dispatch_state, st1a::kSubtypesG)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_h, 0x801293A4, stg::Stg_dispatch_state, st1a::kSubtypesH)
PC_R4_OVL_REC(st1a, Stg_dispatch_subtype_i, 0x8012B920, stg::Stg_dispatch_state, st1a::kSubtypesI)

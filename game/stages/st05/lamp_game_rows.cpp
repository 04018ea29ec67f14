// Stage overlay 0x05: the lamp game (lamps that show the lamp master's index
// and the button that is kicked away) and the player double that stands in
// for the hidden player.
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// Runs the lamp game's records and the player double, each through a routine table indexed by its
// mode byte. Lamps and button share a mode routine that finds the lamp master by id: lamps read
// its index to choose their colour, and a kicked button writes its countdown. The kick sends the
// button to a second table, where one state sets the launch speed and the next tumbles it until it
// touches something. The double copies the player's position and angles each frame and draws them
// on its own model.
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr Ps1Address kLampModes = 0x801322A8, kLaunchStates = 0x801322A0, kDoubleModes = 0x801322B8;
constexpr u32 kMode = 0x08, kState = 0x09, kMasterIndex = 0x0C, kCountdown = 0x0D, kMasterId = 0x0E, kNumber = 0x0F;
constexpr u32 kMatrix = 0x8C, kPosCopy = 0xAC, kColour = 0xB4, kHitWord = 0xBC;
constexpr u32 kKicked = 0x22000000, kKnockBack = 0x20000000;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }

void copy_position(Ps1Address r) { ps1_store<u64>(r + kPosCopy, ps1_load<u64>(r + 0x14)); }
void fx_from_i16(Ps1Address r, u32 to) {
  for (u32 i = 0; i < 3; ++i) ps1_store<i32>(r + to + 4 * i, c_sll(h(r, 0x14 + 2 * i), 16));
}
void clear_motion(Ps1Address r) {
  ps1_w32(r + 0x58, 0);
  ps1_w32(r + 0x44, 0);
  ps1_w32(r + 0x48, 0);
  set_h(r, 0x64, 0);
  ps1_w32(r + 0x70, 0);
  ps1_w32(r + 0x74, 0);
  ps1_w32(r + kHitWord, 0);
}

// The lamp showing the master's current index: a grey pulse of 32 frames,
// rising from 0x80 to 0xF8 and falling from 0xF0 to 0x78.
u32 pulse_colour() {
  const u32 f = frame_counter();
  // In the falling half the subtraction wraps and the mask keeps the low byte: step 0 gives -16,
  // or 0xF0, and step 15 gives -136, or 0x78.
  const u32 g = (f & 0x10) ? (((f & 15) * 8) | 0x80) : ((0u - (f & 15) - 2) * 8) & 0xFF;
  // Copies the grey level into three colour bytes, so 0x80 becomes 0x808080.
  return g * 0x010101;
}

}  // namespace

// 4096 is full size, so 512 is an eighth and 256 a sixteenth. The rotation is rebuilt before
// scaling; scaling the old matrix again would shrink it further on each call.
i32 St05_build_scaled_rotation_matrix(Ps1Address r, i32 s) {
  GteMatrix& m = ps1_rec<GteMatrix>(r + kMatrix);
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  const GteVectorLong scale{s, s, s, 0};
  ScaleMatrix(&m, &scale);
  return 0;
}

i32 St05_dispatch_slot_actor_state(Ps1Address r) {
  return stg::call({kLampModes, 1}, b(r, kMode), r, "lamp game mode table");
}

i32 St05_init_actor_at_floor(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 6);
  // The fixed-point copies are taken before the floor height is written, so they keep the placed
  // y; the button's flight later starts from them.
  fx_from_i16(r, 0x1C);
  fx_from_i16(r, 0x34);
  set_h(r, 0x16, func_80048E6C(r));
  clear_motion(r);
  ps1_store<u64>(r + 0x2C, ps1_load<u64>(r + 0x14));
  copy_position(r);
  ps1_store<u64>(r + 0x54, 0);
  ps1_store<u64>(r + 0x5C, 0);
  St05_build_scaled_rotation_matrix(r, 512);
  func_8002F9C4(r, r + 3);
  set_b(r, kMode, 1);
  ps1_w32(r + kColour, 0x808080);
  return 0;
}

i32 St05_step_slot_brightness_or_volume(Ps1Address r) {
  const Ps1Address master = func_80036294(b(r, kMasterId));
  // Kinds 0 to 3 are lamps. A lamp is dim while the master's index is below its number, pulses
  // when they are equal and stays lit once the index has passed it. Higher kinds go on to the
  // button's part.
  if (b(r, 3) < 4) {
    const i32 index = c_s8(b(master, kMasterIndex)), number = c_s8(b(r, kNumber));
    ps1_w32(r + kColour, index < number ? 0x404040 : index > number ? 0x808080 : pulse_colour());
    func_80051B68(r, 1, -1, 0);
    return 0;
  }
  // Returns without clearing the hit word, because the launch still reads the knock-back bit from
  // it.
  if (ps1_r32(r + kHitWord) & kKicked) {
    func_8001A050(360, kPlayer + 0x14);
    set_b(master, kCountdown, 30);
    set_b(r, kMode, 2);
    set_b(r, kState, 0);
    return 0;
  }
  for (u32 i = 0; i < 3; ++i) ps1_w16(kLocalSavedMove + 2 * i, ps1_r16(r + 0x14 + 2 * i));
  set_h(kLocalSavedMove, 2, h(r, 0x16) - 50);
  func_800341BC(kLocalSavedMove, 50, 0, 0x8000, b(r, 1), r + kHitWord, 0x8800000, 0, 128);
  ps1_w32(r + kHitWord, 0);
  return 0;
}

i32 St05_dispatch_slot_actor_launch_phase(Ps1Address r) {
  return stg::call({kLaunchStates, 1}, b(r, kState), r, "button flight state table");
}

// Sends the button along the player's heading at 1536, or 3072 after a knock-back or when the
// player's speed is above 600. Upward speed starts at -1600 and 0x4C adds 128 a frame.
i32 St05_step_slot_actor_launch(Ps1Address r) {
  const i32 w = h(kPlayer, 0x56);
  i32 vz = c_sra(c_mul(c_mul(-3, rcos(w)), 512), 12);
  i32 vx = c_sra(c_mul(c_mul(-3, rsin(w)), 512), 12);
  if ((ps1_r32(r + kHitWord) & kKnockBack) || h(kPlayer, 0x44) > 600) {
    vx = c_mul(vx, 2);
    vz = c_mul(vz, 2);
  }
  set_h(r, 0x44, vx);
  set_h(r, 0x46, -1600);
  set_h(r, 0x48, vz);
  set_h(r, 0x4C, 128);
  set_b(r, kState, 1);
  return 0;
}

i32 St05_step_slot_actor_tumble(Ps1Address r) {
  stg::save_previous_pose(r);
  set_h(r, 0x54, h(r, 0x54) + 512);
  set_h(r, 0x56, h(r, 0x56) + 256);
  St05_build_scaled_rotation_matrix(r, 512);
  set_h(r, 0x46, h(r, 0x46) + h(r, 0x4C));
  for (u32 i = 0; i < 3; ++i)
    ps1_store<i32>(r + 0x1C + 4 * i, c_add(ps1_load<i32>(r + 0x1C + 4 * i), c_sll(h(r, 0x44 + 2 * i), 12)));
  func_80030150(r + 0x1C, r + 0x14);
  copy_position(r);
  if (func_8004B414(r) != 0) {
    // Contact moves the record to the next mode and stops the motion, so the flight states no
    // longer run.
    set_b(r, kMode, b(r, kMode) + 1u);
    for (u32 off : {0x44u, 0x48u, 0x4Cu, 0x50u}) ps1_w32(r + off, 0);
  }
  return 0;
}

i32 St05_defer_record_10C_free_5390(Ps1Address r) {
  func_800318D8(r);
  return 0;
}

i32 St05_dispatch_player_following_actor(Ps1Address r) {
  return stg::call({kDoubleModes, 1}, b(r, kMode), r, "player double mode table");
}

i32 St05_init_actor_at_player_position(Ps1Address r) {
  // Clears the player's flag bit 2, the same bit this routine sets on the double.
  ps1_w8(kPlayer, ps1_r8(kPlayer) & ~2);
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x14 + 2 * i, ps1_r16(kPlayer + 0x14 + 2 * i));
  copy_position(r);
  ps1_w8(r, ps1_r8(r) | 6);
  ps1_store<u64>(r + 0x54, 0);
  fx_from_i16(r, 0x1C);
  clear_motion(r);
  St05_build_scaled_rotation_matrix(r, 256);
  // Byte 2 holds 4 just during the func_8002F9C4 call and 0x1F from then on, so these three lines
  // must stay in order.
  set_b(r, 2, 4);
  func_8002F9C4(r, r + 3);
  set_b(r, 2, 0x1F);
  set_b(r, kMode, 1);
  ps1_w32(r + kColour, 0x808080);
  return 0;
}

i32 St05_step_actor_follow_player_pose(Ps1Address r) {
  ps1_store<u64>(r + 0x54, ps1_load<u64>(kPlayer + 0x54));
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x14 + 2 * i, ps1_r16(kPlayer + 0x14 + 2 * i));
  St05_build_scaled_rotation_matrix(r, 256);
  // Refreshes the fixed-point position from the new whole units, so both forms agree before the
  // last call.
  fx_from_i16(r, 0x1C);
  copy_position(r);
  func_8002C8CC(r, 48, 512, 0);
  return 0;
}

}  // namespace st05

PC_R4_OVL(st05, St05_build_scaled_rotation_matrix, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_slot_actor_state, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_actor_at_floor, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_slot_brightness_or_volume, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_slot_actor_launch_phase, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_slot_actor_launch, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_slot_actor_tumble, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_5390, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_player_following_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_actor_at_player_position, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_follow_player_pose, PLACEHOLDER)

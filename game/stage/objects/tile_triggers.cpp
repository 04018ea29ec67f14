#include "game/stage/objects/tile_triggers.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stage/objects/tile_props.h"

namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;

// The glow sprite's fixed words from +8 on.
constexpr u32 kGlowWords[8] = {0xFDEA4F80, 0x3EC0E0E0, 0x00002BF0, 0x0025E0FF,
                               0x00000020, 0x0000FFE0, 0x00000000, 0x0000FFFF};

TilePropRecord& gate_rec(Ps1Address gate) { return ps1_rec<TilePropRecord>(gate); }
i32 gate_number(const TilePropRecord& r) { return static_cast<i8>(r.spawn[1]); }
i32 facing_angle(const TilePropRecord& r) { return c_mul(static_cast<i8>(r.spawn[0]), 1024); }
bool player_on_tile(const TilePropRecord& r) { return r.tile == Map_cell_tile(kPlayerPos); }

// The key of the gate's alternative header: its tile's part id without bit 12.
u32 gate_key(u32 header) { return tile_part_id(header) & ~kTileGateAltKeyClear; }

void gate_swap_open(Ps1Address gate) {
  const auto& r = gate_rec(gate);
  tile_prop_swap(r.tile, r.alt_header);
}

// The gate stands between the camera and the player: its side point lies
// 256 units along its facing, to the side its subtype names.
bool gate_in_view_of_player(const TilePropRecord& r) {
  return tile_prop_between_camera_and_player(r, 256, c_add(c_mul(r.subtype + 1, 2048), facing_angle(r)));
}

// Gate 4's glow: a sprite of the frame's effect queue in the colour of the
// glow counter's entry.
void queue_glow(TilePropRecord& r, const stg::TileGate& b) {
  const u8 colour = ps1_r8(b.glow + r.state);
  r.state = static_cast<u8>((r.state + 1) % 16);
  // MENDED: the console appended the sprite without a look at the queue's
  // count; past the queue's 256 entries the sprite is dropped.
  const Ps1Address s = Effect_take_sprite_primitive();
  if (s == 0) return;
  ps1_w32(s + 4, colour | 0x2E000000u);
  for (u32 i = 0; i < 8; ++i) ps1_w32(s + 8 + 4 * i, kGlowWords[i]);
}

void start_close(Ps1Address gate) {
  auto& r = gate_rec(gate);
  r.mode = c_u8(r.mode + 1);
  r.sub_step = kTileGateFrames;
  tile_prop_matrix(gate, 0, 4096, 4096, facing_angle(r));
  r.flags |= 2;
  func_8001DA8C(kFlagTileGateMoving);
  func_8001A050(kSoundTileGateClose, gate + 0x38);
}

}  // namespace

bool tile_gate_narrow_frame(Ps1Address prop) {
  auto& r = gate_rec(prop);
  tile_prop_matrix(prop, c_mul(r.sub_step, 256), 4096, 4096, facing_angle(r));
  r.sub_step = c_u8(r.sub_step - 1);
  if (r.sub_step != 0) return false;
  r.mode = c_u8(r.mode + 1);
  r.flags &= static_cast<u8>(~2u);
  Sound_queue_command(kSoundTileGateOpened, 0, 0);
  Sce_flag_clear(kFlagTileGateMoving);
  return true;
}

namespace stg {

i32 Stg_tile_trigger_update(Ps1Address gate, const TileGate& b) {
  call({b.states, 1}, gate_rec(gate).mode, gate, "tile gate state table");
  auto& r = gate_rec(gate);
  const i32 n = gate_number(r);
  // QUIRK: gate 10 stays open whatever its states do, after state 5 as well.
  if (n == kTileGateOpen) {
    r.flags &= static_cast<u8>(~2u);
    gate_swap_open(gate);
  }
  if (n == kTileGateHideable && Sce_flag_test(kFlagTileGateHidden)) r.flags &= static_cast<u8>(~2u);
  if (Sce_flag_test(kFlagDoorChangesStage)) {
    r.colour = kTileGateLit;
    return 0;
  }
  r.colour = gate_in_view_of_player(r) ? kTileGateDimmed : kTileGateLit;
  return 0;
}

i32 Stg_tile_trigger_init(Ps1Address gate) {
  auto& r = gate_rec(gate);
  r.flags |= 6;
  func_8002F9C4(gate, gate + kRecSubtype);
  tile_prop_matrix(gate, 4096, 4096, 4096, facing_angle(r));
  r.tile = Map_cell_tile(gate + 0x38);
  r.mode = c_u8(r.mode + 1);
  r.saved_header = tile_prop_tile(r.tile).part_list;
  // A key missing from the table leaves 0 here; only a swap refuses it.
  r.alt_header = func_8003AC24(gate_key(r.saved_header));
  return 0;
}

i32 Stg_tile_trigger_wait(Ps1Address gate, const TileGate& b) {
  auto& r = gate_rec(gate);
  const i32 n = gate_number(r);
  // The lock flag is read only when opening would start (a gate number above
  // 31 names a flag past the flag set, which the flag routines refuse).
  if (Sce_flag_test(kFlagDoorPassage) && player_on_tile(r) &&
      !Sce_flag_test(static_cast<u32>(c_add(static_cast<i32>(kFlagTileGateLockBase), n)))) {
    r.mode = 2;
    r.sub_step = kTileGateFrames;
    func_8001DA8C(kFlagTileGateMoving);
    func_8001A050(kSoundTileGateOpen, gate + 0x38);
  }
  if (n == kTileGateGlowing && r.subtype != 0 && Sce_flag_test(kFlagTileGateGlow)) queue_glow(r, b);
  return 0;
}

i32 Stg_tile_trigger_open(Ps1Address gate) {
  if (tile_gate_narrow_frame(gate)) gate_swap_open(gate);
  return 0;
}

i32 Stg_tile_trigger_start_close(Ps1Address gate) {
  const auto& r = gate_rec(gate);
  if (!Sce_flag_test(kFlagDoorChangesStage)) {
    if (player_on_tile(r)) return 0;
    Sce_flag_clear(kFlagDoorPassage);
    start_close(gate);
    return 0;
  }
  // The door scene clears the passage flag itself.
  if (!Sce_flag_test(kFlagDoorPassage)) start_close(gate);
  return 0;
}

i32 Stg_tile_trigger_close(Ps1Address gate) {
  auto& r = gate_rec(gate);
  tile_prop_matrix(gate, c_mul(c_sub(static_cast<i32>(kTileGateFrames), r.sub_step), 256), 4096, 4096,
                   facing_angle(r));
  r.sub_step = c_u8(r.sub_step - 1);
  if (r.sub_step != 0) return 0;
  r.mode = c_u8(r.mode + 1);
  Sound_queue_command(kSoundTileGateClosed, 0, 0);
  Sce_flag_clear(kFlagTileGateMoving);
  return 0;
}

}  // namespace stg

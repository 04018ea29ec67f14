// Stage overlay 0x09: the junk-shop ruin's moving parts: spinning hazards
// that pace back and forth along their heading, three floor tiles that rise
// and sink in turn once the player steps on the first, and the see-through
// test of the kind-0x21 door leaves (a leaf between the camera and the player
// is drawn dark and semi-transparent).
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/tile_props.h"
#include "game/stage/objects/tile_triggers.h"
#include "game/stages/st09/st09.h"

namespace st09 {
namespace {

using namespace stg::foe;

// The pacing hazard's stage tables and words.
constexpr Ps1Address kHazardModes = 0x8011E304, kHazardStates = 0x8011E310;
constexpr u32 kHazardDrawPos = 0xAC, kHazardMatrix = 0x8C, kHazardColour = 0xB4, kHazardResult = 0xBC,
              kHazardRand = 0xCE, kHazardDelay = 0xD0, kHazardLeft = 0xD2, kHazardPause = 0xD4, kHazardSpeed = 0xD6,
              kHazardSpin = 0xD8, kHazardHeading = 0xDA;
constexpr u32 kHazardColourWord = 0x808080, kHazardHitValue = 0x29000000;

i32 spin_rate(Ps1Address r) { return b(r, kRecSubtype) & 0x7F; }

// The draw matrix from the angles, scaled by 512 on every axis.
void hazard_matrix(Ps1Address r) {
  auto& m = ps1_rec<GteMatrix>(r + kHazardMatrix);
  RotMatrix(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
}

// The rising tiles' points and the y origin of a map tile.
constexpr Ps1Address kTilePoints = 0x8011E3C8;
Ps1Address tile_y(Ps1Address tiles, u32 i) {
  return kTileIndexAddr + 12 * static_cast<u32>(ps1_load<i16>(tiles + 0x0C + 2 * i)) + 2;
}

}  // namespace

// ---- pacing hazard ----

i32 St09_step_mode_handler(Ps1Address r) {
  stg::call({kHazardModes, 1}, b(r, kRecMode), r, "pacing hazard mode table");
  set_w(r, kHazardResult, 0);
  return 0;
}
PC_R4_OVL(st09, St09_step_mode_handler, 0x80115898)

i32 St09_init_pacing_object(Ps1Address r) {
  or_b(r, 0, 6);
  std::memcpy(ps1_to_host(r + kHazardDrawPos), ps1_to_host(r + 0x14), 8);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  std::memset(ps1_to_host(r + 0x70), 0, 8);
  func_8002F9C4(r, 0);
  set_h(r, 0xCC, 0);
  set_h(r, 0x6E, 1024);
  set_h(r, kHazardSpin, 0);
  set_w(r, kHazardColour, kHazardColourWord);
  set_w(r, 0x78, 0);
  set_b(r, kRecMode, 1);
  set_b(r, kRecState, 0);
  set_b(r, kRecStep, 0);
  set_b(r, kRecSubStep, 0);
  set_w(r, kHazardResult, 0);
  for (u32 i = 0; i < 4; ++i) set_h(r, kHazardDelay + 2 * i, c_s8(b(r, 0x0C + i)));
  set_h(r, kHazardHeading, yaw(r));
  hazard_matrix(r);
  return St09_update_pacing_object(r);
}
PC_R4_OVL(st09, St09_init_pacing_object, 0x801158E4)

i32 St09_update_pacing_object(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8);
  set_w(r, kHazardColour, kHazardColourWord);
  set_h(r, kHazardRand, psyq_rand());
  // Weapons only ring on it.
  if (w(r, kHazardResult) & 0x39000000) func_8001A050(163, r + 0x14);
  stg::call({kHazardStates, 1}, state(r), r, "pacing hazard state table");
  std::memcpy(ps1_to_host(r + kHazardDrawPos), ps1_to_host(r + 0x14), 8);
  hazard_matrix(r);
  if (drawn(r)) func_8002C8CC(r, 80, 512, 0);
  if (b(r, 0) & 1)
    func_800341BC(r + 0x14, 80, 0, 0xE000, b(r, 1), r + kHazardResult,
                  kHazardHitValue | static_cast<u32>(spin_rate(r) * 2), 0, 128);
  return 0;
}
PC_R4_OVL(st09, St09_update_pacing_object, 0x80115A0C)

i32 Stg_step_pacing_object(Ps1Address r) {
  set_h(r, 0x56, h(r, kHazardHeading));
  auto reverse = [r] { set_h(r, kHazardSpeed, c_neg(h(r, kHazardSpeed))); };
  auto lower = [r](u32 off) {
    set_h(r, off, h(r, off) - 1);
    return h(r, off);
  };
  switch (step(r)) {
    case 0:
      if (lower(kHazardDelay) >= 0) break;
      set_step(r, 1);
      [[fallthrough]];
    case 1:
      if (w(r, kHazardResult) & 0x04000000) {
        // Pushed back: the frames already walked in this leg, the other way.
        reverse();
        const i32 walked = c_sub(h(r, kHazardLeft), c_s8(b(r, 0x0D)));
        set_h(r, kHazardLeft, walked < 0 ? c_neg(walked) : walked);
      }
      if (lower(kHazardLeft) >= 0) {
        func_8002FEA4(r, c_mul(h(r, kHazardSpeed), 16), 0, 0);
        break;
      }
      set_step(r, 2);
      [[fallthrough]];
    case 2:
      if (lower(kHazardPause) >= 0) break;
      reverse();
      set_step(r, 1);
      set_h(r, kHazardLeft, c_s8(b(r, 0x0D)));
      set_h(r, kHazardPause, c_s8(b(r, 0x0E)));
      break;
    default: break;
  }
  set_h(r, 0x56, h(r, kHazardSpin));
  set_h(r, kHazardSpin, c_add(h(r, kHazardSpin), c_mul(16, spin_rate(r))) & 0xFFF);
  return 0;
}
PC_R4_OVL(st09, Stg_step_pacing_object, 0x80115BF0)

// ---- rising tiles ----

i32 St09_init_three_tile_offsets(Ps1Address t) {
  for (u32 i = 0; i < 3; ++i) {
    set_h(t, 0x0C + 2 * i, Map_cell_tile(kTilePoints + 8 * i));
    set_h(t, 0x14 + 2 * i, 128);
    set_b(t, 0x05 + i, 64 * i);
    ps1_store<i16>(tile_y(t, i), -384);
  }
  set_b(t, 0x04, b(t, 0x04) + 1);
  std::memset(ps1_to_host(t + 0x08), 0, 4);
  return 0;
}
PC_R4_OVL(st09, St09_init_three_tile_offsets, 0x80117248)

i32 St09_wait_player_on_trigger_tile(Ps1Address t) {
  if (Map_cell_tile(kPlayerPos) == h(t, 0x0C)) set_b(t, 0x04, b(t, 0x04) + 1);
  return 0;
}
PC_R4_OVL(st09, St09_wait_player_on_trigger_tile, 0x80117300)

i32 St09_step_three_tile_offsets(Ps1Address t) {
  for (u32 i = 0; i < 3; ++i) {
    if (b(t, 0x05 + i) != 0) {
      set_b(t, 0x05 + i, b(t, 0x05 + i) - 1);
      continue;
    }
    const Ps1Address y = tile_y(t, i);
    if (b(t, 0x08 + i) == 0) {
      ps1_store<i16>(y, c_s16(ps1_load<i16>(y) - 3));
      if (ps1_load<i16>(y) < -767) set_b(t, 0x08 + i, 1);
    } else {
      ps1_store<i16>(y, c_s16(ps1_load<i16>(y) + 3));
      if (ps1_load<i16>(y) >= -384) set_b(t, 0x08 + i, 0);
    }
  }
  return 0;
}
PC_R4_OVL(st09, St09_step_three_tile_offsets, 0x80117354)

// ---- kind-0x21 door leaves ----

i32 St09_obj_squash_run_E5CC(Ps1Address p) {
  if (ps1_rec<TilePropRecord>(p).subtype == 0xFF) {
    Stg_spawn_pass_class21();
    Pool_defer_classE0_free(p);
    return 0;
  }
  stg::call({0x8011E5CC, 1}, ps1_rec<TilePropRecord>(p).mode, p, "door leaf mode table");
  auto& r = ps1_rec<TilePropRecord>(p);
  if (Sce_flag_test(kFlagDoorChangesStage)) {
    r.colour = 0x808080;
    return 0;
  }
  // The leaf's far end lies 256 units from its hinge; the two leaves of a
  // pair reach to opposite sides.
  const i32 angle = c_add(c_mul(c_add(r.subtype, 1), 2048), c_mul(c_s8(r.spawn[0]), 1024));
  r.colour = tile_prop_between_camera_and_player(r, 256, angle) ? 0x02404040 : 0x808080;
  return 0;
}
PC_R4_OVL(st09, St09_obj_squash_run_E5CC, 0x80119074)

}  // namespace st09

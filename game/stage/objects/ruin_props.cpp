#include "game/stage/objects/ruin_props.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/binding.h"

namespace stg {
namespace {

constexpr u32 kAngles = 0x30, kPos = 0x38, kMatrix = 0x18, kColour = 0x40, kSpawn0 = 0x0C;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

i16 h(Ps1Address a) { return ps1_load<i16>(a); }
void sh(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }
u8 b(Ps1Address a) { return ps1_r8(a); }
void sb(Ps1Address a, i32 v) { ps1_w8(a, c_u8(v)); }

void point(Ps1Address at, i32 x, i32 y, i32 z) {
  sh(at, x);
  sh(at + 2, y);
  sh(at + 4, z);
}

// The rotation part of a record's matrix (its translation words hold other fields).
void store_rotation(Ps1Address r, const GteMatrix& m) { std::memcpy(ps1_to_host(r + kMatrix), m.m, sizeof m.m); }
void store_matrix(Ps1Address r, const GteMatrix& m) { std::memcpy(ps1_to_host(r + kMatrix), &m, sizeof m); }
GteMatrix identity() {
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  return m;
}

void control_set(u8 bits) { sb(kPlayer + 0xBD, b(kPlayer + 0xBD) | bits); }
void control_clear(u8 bits) { sb(kPlayer + 0xBD, b(kPlayer + 0xBD) & ~bits); }

// The tile spot of spawn parameter 0 takes its fallen part list.
void swap_to_fallen(Ps1Address r) {
  const bool first = b(r + kSpawn0) == 0;
  if (first)
    point(kLocalTileSpot, -2304, -299, -8960);
  else
    point(kLocalTileSpot, -5888, -683, -8960);
  const i32 tile = Map_tile_in_stage_rect(TipOver::kTileRow, kLocalTileSpot);
  // MENDED: the spot's lookup answers 0 outside the rectangle and a negative
  // number on a terrain cell; swapping either changed tile 0 or wrote past the
  // tiles. Only a tile number is swapped.
  if (tile < 1) return;
  Stage_idx_swap_node(tile, first ? TipOver::kFallenKey0 : TipOver::kFallenKey1);
}

}  // namespace

i32 Stg_player_contact_frame_update(Ps1Address r, const TipOverProp& k) {
  call({k.modes, 1}, b(r + kRecMode), r, "tip-over prop mode table");
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + kAngles)), &m);
  store_rotation(r, m);
  return 0;
}

i32 Stg_player_contact_state_run(Ps1Address r, const TipOverProp& k) {
  return call({k.states, 1}, b(r + kRecState), r, "tip-over prop state table");
}

i32 Stg_player_contact(Ps1Address r) {
  if (func_800302E4(kPlayer + 0x14, r + kPos) >= TipOver::kReach) return 0;
  for (u32 a = 0; a < 3; ++a) ps1_store<i32>(kLocalPropFixed + 4 * a, c_sll(h(r + kPos + 2 * a), 16));
  // The player's side window spans the whole turn: any facing will do.
  if (!Bearing_in_opposed_windows_vec(kLocalPropFixed, c_add(h(r + kAngles + 2), 1024), TipOver::kWindow,
                                      kPlayer + 0x1C, h(kPlayer + 0x56), 2048))
    return 0;
  sb(r + kRecState, TipOver::kFalling);
  swap_to_fallen(r);
  func_8001A050(TipOver::kSound, r + kPos);
  return 0;
}

i32 Stg_player_contact_tip_over(Ps1Address r) {
  const i32 a = c_sub(h(r + kAngles + 4), TipOver::kFallStep) & 0xFFF;
  if (a > TipOver::kFallenZ) {
    sh(r + kAngles + 4, a);
  } else {
    sh(r + kAngles + 4, TipOver::kFallenZ);
    sb(r + kRecState, TipOver::kFallen);
  }
  return 0;
}

i32 Stg_player_contact_idle_after_tip_over(Ps1Address) { return 0; }

i32 Stg_player_contact_release(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}

i32 Stg_spin_object_init(Ps1Address r, const SpinProp& k) {
  sb(r, b(r) | 6);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + kColour, Spinner::kColour);
  ps1_w32(r + Spinner::kAngle, 0);
  if (b(r + kRecSubtype) == 0) {
    // QUIRK: the table is the stage's, not the prop's: a second subtype-0
    // prop takes seven more slots and overwrites the first one's entries.
    for (u32 i = 0; i < Spinner::kEffects; ++i) {
      const Ps1Address s = func_80031618();
      ps1_w32(k.effects + 4 * i, s);
      if (s == 0) continue;
      sb(s, 1);
      sb(s + 2, Spinner::kEffectKind);
      sb(s + 3, 0);
      sb(s + 0x0C, b(r + 1));
    }
  }
  const Ps1Address c = Pool_take_classE0_object();
  if (c != 0) {
    sb(c, b(r));
    sb(c + 2, b(r + 2));
    sb(c + kRecSubtype, 1);
    ps1_w32(c + kSpawn0, 0);
    for (u32 a = 0; a < 3; ++a) sh(c + kPos + 2 * a, h(r + kPos + 2 * a));
    func_8002F9C4(c, c + kRecSubtype);
    sb(c + kRecMode, 1);
    ps1_w32(c + kColour, Spinner::kCompanionColour);
    ps1_w32(c + Spinner::kAngle, 0);
    sb(r + Spinner::kCompanionCount, b(r + Spinner::kCompanionCount) + 1);
    ps1_w32(r + Spinner::kCompanion, c);
  }
  sb(r + kRecMode, b(r + kRecMode) + 1);
  return 0;
}

i32 Stg_spin_object_turn_step(Ps1Address r, const SpinProp& k) {
  const i32 angle = c_add(static_cast<i32>(ps1_r32(r + Spinner::kAngle)), Spinner::kTurnStep);
  ps1_w32(r + Spinner::kAngle, static_cast<u32>(angle));
  GteMatrix m = identity();
  RotMatrixY(angle, &m);
  const GteVectorLong scale{ps1_load<i32>(k.scale), ps1_load<i32>(k.scale + 4), ps1_load<i32>(k.scale + 8), 0};
  ScaleMatrix(&m, &scale);
  store_matrix(r, m);
  return 0;
}

i32 Stg_spin_object_release(Ps1Address r, const SpinProp& k) {
  Pool_defer_classE0_free(r);
  if (b(r + Spinner::kCompanionCount) != 0) Pool_defer_classE0_free(ps1_r32(r + Spinner::kCompanion));
  // A companion released alone frees them as well: the table is the stage's.
  for (u32 i = 0; i < Spinner::kEffects; ++i) {
    const Ps1Address s = ps1_r32(k.effects + 4 * i);
    if (s == 0) continue;
    func_80031988(s);
    ps1_w32(k.effects + 4 * i, 0);
  }
  return 0;
}

i32 Stg_turn_offset_by_heading(Ps1Address out, i32 angle, i32 z, i32 y, i32 x) {
  GteMatrix m = identity();
  GteVectorShort v{};
  if (z < 0) {
    // The mirrored vector about the opposite heading: the same result, z kept.
    RotMatrixY(c_add(angle, 2048), &m);
    v = GteVectorShort{c_s16(c_sub(0, x)), c_s16(y), c_s16(z), 0};
  } else {
    RotMatrixY(angle, &m);
    v = GteVectorShort{c_s16(x), c_s16(y), c_s16(c_sub(0, z)), 0};
  }
  GteVectorShort o{};
  ApplyMatrixSV(&m, &v, &o);
  point(out, o.vx, o.vy, o.vz);
  return static_cast<i32>(out);
}

i32 Stg_switch_gate_frame_update(Ps1Address r, const SwitchGate& k) {
  call({k.modes, 1}, b(r + kRecMode), r, "switch gate mode table");
  GteMatrix m{};
  const GteVectorShort quarter{0, 1024, 0, 0};
  RotMatrixYXZ(&quarter, &m);
  const GteVectorLong scale{4096, ps1_load<i32>(r + RuinGate::kHeight), 4096, 0};
  ScaleMatrix(&m, &scale);
  store_rotation(r, m);
  return 0;
}

namespace {
struct GateFlags {
  u32 wait, ask, done;
  i32 clear;  // the waiting flag a refusal clears, or -1
};
GateFlags gate_flags() {
  switch (game_block().stage) {
    case 0x0E: return {1544, 1547, 30, 1544};
    case 0x14: return {1541, 1544, 39, 1541};
    default: return {1541, 1544, 39, -1};
  }
}
}  // namespace

i32 Stg_scene_flag_wait_and_shrink(Ps1Address r) {
  point(kLocalGateCentre, h(r + kPos), c_sub(h(r + kPos + 2), 150), h(r + kPos + 4));
  func_800341BC(kLocalGateCentre, 150, 0, 0x8000, b(r + 1), r + RuinGate::kHitWord, 0x04000001, 0, 0x80);
  const GateFlags f = gate_flags();
  if (b(r + kRecStep) == 0) {
    if (!Sce_flag_test(f.wait)) return 0;
    Moji_work_stop_all();
    func_80053A08(0, RuinGate::kQuestion);
    sb(r + kRecStep, 1);
    control_set(PlayerControl::kNoInput);
    return 0;
  }
  if (b(r + kRecStep) != 1) return 0;
  const u32 text = ps1_r32(kTextStatusWord);
  if (text & TextStatus::kAnyOpen) return 0;
  if (!Sce_flag_test(f.ask) || (text & TextStatus::kAnswer) != 0) {
    // QUIRK: in stage 13 the waiting flag stays set, so the question comes back at once.
    control_clear(PlayerControl::kNoInput);
    sb(r + kRecStep, 0);
    if (f.clear >= 0) Sce_flag_clear(static_cast<u32>(f.clear));
    return 0;
  }
  if (b(r + kRecSubStep) == 0) {
    func_8001A050(RuinGate::kSoundShrink, r + kPos);
    sb(r + kRecSubStep, 1);
  }
  const i32 height = ps1_load<i32>(r + RuinGate::kHeight);
  if (height != 0) {
    ps1_store<i32>(r + RuinGate::kHeight, c_sub(height, RuinGate::kShrinkStep));
    return 0;
  }
  sb(r + kRecMode, 2);
  control_clear(PlayerControl::kNoInput);
  func_8001DA8C(f.done);
  // MENDED: a gate whose set-up found no companion holds link 0, which the
  // console's low translation took for RAM byte 8; the opening touches no
  // other record then.
  const Ps1Address link = ps1_r32(r + RuinGate::kLink);
  if (link != 0) static_cast<u8*>(ps1_to_host_low(link))[kRecMode] = 2;
  Fade_start_task(RuinGate::kFadeOpen);
  return 0;
}

i32 Stg_set_camera_by_stage(Ps1Address r) {
  StageChangeRequest& q = stage_change_request();
  q.mode = 1;
  func_8001A050(RuinGate::kSoundLift, r + kPos);
  struct Way {
    u8 stage, area;
    i16 x, y, z, heading;
  };
  Way w{};
  switch (game_block().stage) {
    case 0x0E: w = {0x0C, 0, 3052, -1, 5117, 0}; break;
    case 0x14: w = {0x0B, 2, -512, -257, -625, 0}; break;
    default:
      w = b(RuinGate::kLiftBranchByte) == 0 ? Way{0x0A, 0, -6656, -1537, 6112, 0} : Way{0x13, 12, 0, -1, -448, 0x800};
      break;
  }
  q.target_stage = w.stage;
  q.target_area = w.area;
  q.x = w.x;
  q.y = w.y;
  q.z = w.z;
  q.heading = w.heading;
  q.place_flag = 0;
  q.fade_in = 2;
  q.fade_out = 0xFF;
  sb(r + kRecState, b(r + kRecState) + 1);
  return 0;
}

}  // namespace stg

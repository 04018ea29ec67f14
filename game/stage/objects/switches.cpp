#include "game/stage/objects/switches.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

ScaledPropRecord& prop(Ps1Address r) { return ps1_rec<ScaledPropRecord>(r); }

// The rotation of `angles`, scaled vertically by the record's +0x2C, into its
// matrix (the translation words are the record's own fields).
void scaled_matrix(Ps1Address r, i16 ay) {
  const GteVectorShort angles{0, ay, 0, 0};
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong scale{4096, prop(r).scale, 4096};
  ScaleMatrix(&m, &scale);
  std::memcpy(prop(r).matrix, m.m, sizeof m.m);
}

// Identity rotation, +0x2C..+0x37 zero.
void identity(Ps1Address r) {
  auto& p = prop(r);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) p.matrix[i][j] = i == j ? 4096 : 0;
  std::memset(ps1_to_host(r + 0x2C), 0, 12);
}

// The switch's story flag by its number, or 0 for a number past the three.
u32 switch_flag(const ScaledPropRecord& p) { return p.unk_05 < 3 ? kFlagHitSwitch[p.unk_05] : 0; }

}  // namespace

namespace stg {

i32 Stg_hit_switch_frame_update(Ps1Address sw, const HitSwitch& k) {
  call({k.modes, 1}, prop(sw).mode, sw, "hit switch mode table");
  scaled_matrix(sw, 0);
  return 0;
}

i32 Stg_hit_switch_init(Ps1Address sw) {
  auto& p = prop(sw);
  p.flags |= 6;
  identity(sw);
  func_8002F9C4(sw, sw + kRecSubtype);
  auto& q = prop(sw);
  q.step = 0;
  ps1_w16(sw + 0x08, 1);  // mode 1, state 0
  q.colour = kHitSwitchColour;
  q.scale = kHitSwitchUp;
  return 0;
}

i32 Stg_hit_switch_step(Ps1Address sw, const HitSwitch& k) {
  if (prop(sw).word_48 != 0) prop(sw).state = 1;
  const auto& p = prop(sw);
  const i16 centre[4] = {p.pos[0], c_s16(p.pos[1] - 40), c_s16(p.pos[2] - 128), 0};
  std::memcpy(ps1_to_host(kLocalHitSwitchCentre), centre, 8);
  func_800341BC(kLocalHitSwitchCentre, 60, 0, 0xC000, p.id, sw + offsetof(ScaledPropRecord, word_48), 0x04000000u,
                0, 0);
  call({k.states, 1}, prop(sw).state, sw, "hit switch state table");
  prop(sw).word_48 = 0;
  return 0;
}

i32 Stg_hit_switch_idle_unpressed(Ps1Address) { return 0; }

i32 Stg_hit_switch_press(Ps1Address sw) {
  // A press during the hold comes here again: the flag is already set, so no
  // sound, and the hold starts over.
  if (const u32 f = switch_flag(prop(sw)); f != 0) {
    if (!Sce_flag_test(f)) func_8001A050(kSoundHitSwitchPress, sw + 0x38);
    func_8001DA8C(f);
  }
  auto& p = prop(sw);
  p.scale = kHitSwitchPressed;
  p.state = 2;
  p.sub_step = kHitSwitchHoldFrames;
  return 0;
}

i32 Stg_hit_switch_hold_release(Ps1Address sw) {
  auto& p = prop(sw);
  if (p.sub_step != 0) {
    p.sub_step = c_u8(p.sub_step - 1);
    return 0;
  }
  p.scale = kHitSwitchUp;
  p.state = 0;
  if (const u32 f = switch_flag(p); f != 0) Sce_flag_clear(f);
  return 0;
}

i32 Stg_obj_init_child(Ps1Address gate, const HitSwitch& k) {
  prop(gate).flags |= 6;
  identity(gate);
  func_8002F9C4(gate, gate + k.gate_variant_at);
  auto& g = prop(gate);
  g.colour = kSwitchGateColour;
  ps1_w16(gate + 0x08, 1);  // mode 1, state 0
  g.step = 0;
  g.scale = 4096;
  const Ps1Address c = Pool_take_classE0_object();
  if (c != 0) {
    auto& r = prop(c);
    r.flags = 1;
    r.kind = kKindGateCompanion;
    r.subtype = 0;
    r.mode = r.state = r.step = 0;
    std::memset(r.spawn, 0, sizeof r.spawn);
    for (u32 a = 0; a < 3; ++a) r.pos[a] = k.companion[a];
  }
  // No free record: the gate goes on alone (its opening checks for 0).
  prop(gate).word_48 = c;
  k.gate_wait(gate);
  return 0;
}

i32 Stg_obj_child_release(Ps1Address gate) {
  Pool_defer_classE0_free(gate);
  return 0;
}

}  // namespace stg

// The hit switch and the gate of the ruin stages. A hit presses the switch
// flat and holds its story flag for 128 frames; the gate watches those flags,
// asks the player, and shrinks away, letting its companion record go.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u32 kFlagHitSwitch[3] = {0x605, 0x606, 0x604};  // by switch number
inline constexpr i32 kSoundHitSwitchPress = 286;
inline constexpr u8 kHitSwitchHoldFrames = 128;
inline constexpr i32 kHitSwitchUp = 4096, kHitSwitchPressed = 16;
inline constexpr u32 kHitSwitchColour = 0x2C808080;
inline constexpr u32 kSwitchGateColour = 0x2E808080;  // drawn semi-transparent
inline constexpr u8 kKindGateCompanion = 0x16;
inline constexpr Ps1Address kLocalHitSwitchCentre = kGameLocalsAddr + 0x740;  // 8 bytes: the sphere's centre

// A prop drawn through its matrix and a vertical scale (class 0xE0): the hit
// switch and the gate.
struct ScaledPropRecord {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ u32 model;
  /* 0x18 */ i16 matrix[3][3];
  /* 0x2A */ u8 pad_2a[2];
  /* 0x2C */ i32 scale;     // 4096 = 1.0; the matrix's first translation word
  /* 0x30 */ u32 word_30;   // the gate's hit word
  /* 0x34 */ u8 pad_34[4];
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u32 colour;
  /* 0x44 */ u8 pad_44[4];
  /* 0x48 */ u32 word_48;   // the switch's hit word; the gate's companion
  /* 0x4C */ u8 pad_4c[4];
};
QOR_AT(ScaledPropRecord, model, 0x14);
QOR_AT(ScaledPropRecord, matrix, 0x18);
QOR_AT(ScaledPropRecord, scale, 0x2C);
QOR_AT(ScaledPropRecord, word_30, 0x30);
QOR_AT(ScaledPropRecord, pos, 0x38);
QOR_AT(ScaledPropRecord, colour, 0x40);
QOR_AT(ScaledPropRecord, word_48, 0x48);
QOR_SIZE(ScaledPropRecord, 80);

namespace stg {

// The overlay's switch mode and state tables, where its gate's companion
// stands, which byte chooses the gate's model variant, and the gate's wait
// step, which the set-up runs at once.
struct HitSwitch {
  Ps1Address modes, states;
  i16 companion[3];
  u32 gate_variant_at;
  i32 (*gate_wait)(Ps1Address gate);
};

i32 Stg_hit_switch_frame_update(Ps1Address sw, const HitSwitch& k);
i32 Stg_hit_switch_init(Ps1Address sw);
i32 Stg_hit_switch_step(Ps1Address sw, const HitSwitch& k);
i32 Stg_hit_switch_idle_unpressed(Ps1Address sw);
i32 Stg_hit_switch_press(Ps1Address sw);
i32 Stg_hit_switch_hold_release(Ps1Address sw);
i32 Stg_obj_init_child(Ps1Address gate, const HitSwitch& k);
i32 Stg_obj_child_release(Ps1Address gate);

}  // namespace stg

// The gunner of the late field overlays: a heavy walker that patrols, turns
// back at walls and, once it sees the player, walks at him and fires single
// aimed shots, bursts or volleys of lobbed shots, paced by the marks of its
// animation frames; heavy hits knock it back and its defeat is nine bursts.
#pragma once
#include "game/stage/framework/binding.h"

// Family flags (+0x3B4).
inline constexpr u8 kGunnerKnocked = 0x04;
inline constexpr u8 kGunnerActive = 0x08;
inline constexpr u8 kGunnerSees = 0x10;
inline constexpr u8 kGunnerAwake = 0x20;

inline constexpr i32 kSoundGunnerStep = 445;
inline constexpr i32 kSoundGunnerShot = 446;
inline constexpr i32 kSoundGunnerVolley = 450;

namespace stg {

// The overlay's family data block: mode routines +0, state routines +0x0C,
// attack picks by subtype +0x24, defeat bursts (joint, size) +0x30, volley
// angles +0x40, the collision probe record +0x60.
struct Gunner {
  Ps1Address block;
};

i32 Stg_gunner_run(Ps1Address r, const Gunner& g);
i32 Stg_init_actor_record(Ps1Address r, const Gunner& g);
i32 Stg_gunner_update(Ps1Address r, const Gunner& g);
i32 Stg_gunner_wander(Ps1Address r);
i32 Stg_gunner_turn_home(Ps1Address r);
i32 Stg_gunner_attack_step(Ps1Address r, const Gunner& g);
i32 Stg_gunner_face_player(Ps1Address r);
i32 Stg_gunner_recover_to_attack(Ps1Address r);
i32 Stg_gunner_defeat_bursts(Ps1Address r, const Gunner& g);
i32 Stg_gunner_pick_attack(Ps1Address r);
i32 Stg_gunner_pick_attack_no_volley(Ps1Address r);
i32 Stg_gunner_pick_attack_mostly_single(Ps1Address r);
// `kind`: 0 single, 1 burst, 2 volley.
i32 Stg_gunner_fire_shot(Ps1Address r, i32 kind, const Gunner& g);

}  // namespace stg

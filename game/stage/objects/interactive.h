// Interactive objects of the ruin stages, two class-0x20 kinds on one set-up:
// - the chest: examined from the front, it holds the player and freezes every
//   other pool, opens (clip 1), hands its content over in the award encoding
//   of the containers (ContainerFlags), closes (clip 2) once the message has
//   closed, and lets the player and the world go; emptied, it rests in its
//   empty pose and skips both clips;
// - the launcher: dormant until examined from the front (a fixed text in
//   window 4), then it watches for the player with its sight probe, launches
//   three class-0x60 objects whenever it sees him, rests, takes weapon
//   damage and, out of hit points, breaks with an effect and its drop.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

inline constexpr Ps1Address kLauncherTextWord = 0x8008CE74;  // the launcher's fixed text (a text address)
inline constexpr Ps1Address kLocalFacingWindow = kGameLocalsAddr + 0x6A8;  // 6 bytes: three i16
inline constexpr Ps1Address kLocalFacingOut = kGameLocalsAddr + 0x6B0;     // 16 bytes: a vector
inline constexpr Ps1Address kLocalSphereOffset = kGameLocalsAddr + 0x6C0;  // 8 bytes: three i16

// Fields of the family (ActorRecord offsets).
namespace Interactive {
inline constexpr u32 kHitPoints = 0x6E, kHitPointsMax = 0xB0, kHitPointsBefore = 0xB2;
inline constexpr u32 kClip = 0xAC, kClipAtStart = 0xAD, kClipControl = 0xA7;
inline constexpr u32 kTint = 0x15E;
inline constexpr u32 kFamilyFlags = 0x308;  // bit 0 the sight probe sees the player, bit 1 the empty pose
inline constexpr u32 kFlash = 0x30A, kSphereValue = 0x30C, kSphereCentre = 0x310, kSphereOffset = 0x318;
inline constexpr u32 kSphereRadius = 0x31E, kHitWord = 0x320, kSightProbe = 0x328;
inline constexpr u16 kSeesPlayer = 1, kEmptyPose = 2;
inline constexpr u16 kTintNormal = 0x4210, kTintHit = 0x7FFF;
inline constexpr u32 kValueDormant = 0x08880000, kValueAwake = 0x048C0002;
inline constexpr i32 kSoundOpen = 259, kSoundClose = 260, kSoundLaunch = 178;
inline constexpr u8 kItemMessage = 12;  // chests 0x40 and 0x42 request it instead of the item message
}  // namespace Interactive

namespace stg {

// An overlay's block: the launcher's mode table (5 routines), its ReachBox
// at +0x14 and its collision probe record at +0x20, shared by both kinds.
struct InteractiveBlock {
  Ps1Address block;
  constexpr Ps1Address modes() const { return block; }
  constexpr Ps1Address reach() const { return block + 0x14; }
  constexpr Ps1Address probe() const { return block + 0x20; }
};

i32 Stg_interactive_object_setup(Ps1Address r, const InteractiveBlock& k);
i32 Stg_interactive_object_state(Ps1Address r, const InteractiveBlock& k);
i32 Stg_interactive_object_run(Ps1Address r, const InteractiveBlock& k);
i32 Stg_interactive_object_talk(Ps1Address r, const InteractiveBlock& k);
i32 Stg_interactive_object_countdown(Ps1Address r);
i32 Stg_interactive_object_spawn_three(Ps1Address r);
i32 Stg_interactive_object_spawn_ahead(Ps1Address r);
i32 Stg_interactive_object_destroy(Ps1Address r);
i32 Stg_interactive_object_take_damage(Ps1Address r);
i32 Stg_interactive_object_facing_test(Ps1Address r);
i32 Stg_interactive_object_available(Ps1Address r);

}  // namespace stg

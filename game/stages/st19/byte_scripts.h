// Stage overlay 0x19: the field actors whose behaviour is a byte script in
// the overlay's data: the script and sound-row formats, the subtype rows and
// the record fields the interpreter and its states share.
#pragma once
#include "game/core/gamecode.h"

namespace st19 {

// ActorByteScript: a byte stream of commands. 0x00-0x7F set the state byte
// (0x01-0x09 with operands); the control bytes below act on the cursor and
// the actor's flags; a byte with bit 6 set after a command ends the group.
enum ActorByteScript : u8 {
  kScriptStand = 0x01,     // clip, n: stand n x 16 frames
  kScriptSounds = 0x02,    // clip, s: play the clip with sound rows from s
  kScriptWalkHome = 0x03,  // clip, speed, dx, dz: walk to home + (dx, dz) x 16
  kScriptWalkTimed = 0x04, // clip, speed, n: walk straight n x 8 frames
  kScriptJumpBack = 0x05,
  kScriptLeap = 0x06,
  kScriptTurn = 0x07,      // clip, limit: turn to the player
  kScriptChase = 0x08,     // clip, speed, r, s: chase the player
  kScriptWalkPlayer = 0x09,// clip, speed, dx, dz: walk to the player + (dx, dz) x 16
  kScriptJump = 0x90,      // d: cursor := operand's address + d
  kScriptRandomJump = 0x91,
  kScriptNoContact = 0x92,
  kScriptNoContactB = 0x93,
  kScriptContact = 0x94,
  kScriptAboutTurn = 0x95,
  kScriptGroupEnd = 0x40,  // the bit that ends a group
};

// ActorSoundScript: rows of {sound id, frames to the next row}; an id of
// 0xFFFF sends the cursor `delay` rows back from the marker, an id of 0 is silent.
struct ActorSoundScript {
  /* 0x00 */ u16 sound;
  /* 0x02 */ u16 delay;
};
QOR_AT(ActorSoundScript, delay, 0x02);
QOR_SIZE(ActorSoundScript, 4);

// ProximityActorRow: per subtype, its random-jump tables (four script
// addresses each) and the half-widths of its home and near boxes.
struct ProximityActorRow {
  /* 0x00 */ u32 idle[4];
  /* 0x10 */ u32 near[4];
  /* 0x20 */ u32 hit[4];
  /* 0x30 */ i16 home_x;
  /* 0x32 */ i16 home_z;
  /* 0x34 */ i16 near_x;
  /* 0x36 */ i16 near_z;
};
QOR_AT(ProximityActorRow, near, 0x10);
QOR_AT(ProximityActorRow, hit, 0x20);
QOR_AT(ProximityActorRow, home_x, 0x30);
QOR_AT(ProximityActorRow, near_z, 0x36);
QOR_SIZE(ProximityActorRow, 56);

// The overlay's script data.
inline constexpr Ps1Address kScriptStartAddr = 0x80117BF6;
inline constexpr Ps1Address kScriptPlayerNearAddr = 0x80117C54;
inline constexpr Ps1Address kScriptBackHomeAddr = 0x80117C64;
inline constexpr Ps1Address kScriptHitAddr = 0x80117C74;
inline constexpr Ps1Address kProximityActorRows = 0x80117C94;
inline constexpr Ps1Address kActorSoundRows = 0x80117E8C;
inline constexpr Ps1Address kProximityProbe = 0x80117EB0;
inline constexpr Ps1Address kProximityModes = 0x80117EBC;
inline constexpr Ps1Address kProximityStates = 0x80117ECC;
inline constexpr Ps1Address kObstacleCentreX = 0x80117EF0, kObstacleCentreZ = 0x80117EF4;
inline constexpr Ps1Address kObstacleFlag = 0x8011F494;

// Fields of the scripted actor (ActorRecord).
inline constexpr u32 kActSpeed = 0x44, kActWantedClip = 0xAC, kActRunningClip = 0xAD;
inline constexpr u32 kActHome = 0x348, kActHomeYaw = 0x350, kActRandomTable = 0x354, kActCursor = 0x358,
                     kActFlags = 0x35C, kActReactions = 0x35D, kActTimer = 0x35E, kActBlocked = 0x360,
                     kActTargetX = 0x364, kActTargetZ = 0x366, kActChaseZ = 0x368,
                     kActStopRadius = 0x364, kActChaseX = 0x366, kActSoundCursor = 0x374,
                     kActSoundDelay = 0x378, kActSphereValue = 0x37C, kActSphereCentre = 0x380,
                     kActHitWord = 0x388;
inline constexpr u8 kActNear = 0x01, kActNoContact = 0x02;

// One call of the reader reads at most this many commands.
inline constexpr u32 kScriptCommandBound = 256;

}  // namespace st19

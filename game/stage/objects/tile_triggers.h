// Tile gates: props bound to the map tile they stand on. While the player
// passes a door of that tile a gate narrows to nothing and swaps the tile to
// its alternative part list; once the passage is over it widens again and the
// tile's own list returns. Gates may be locked by story flags, one is always
// open, one vanishes after a story flag, one glows; a gate between the camera
// and the player is dimmed.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u32 kFlagDoorChangesStage = 1968;  // the door scene owns the passage flag
inline constexpr u32 kFlagTileGateMoving = 1970;
inline constexpr u32 kFlagTileGateHidden = 1542;   // hides gate 23
inline constexpr u32 kFlagTileGateGlow = 2017;     // gate 4 glows
inline constexpr u32 kFlagTileGateLockBase = 2016; // + gate number: the gate stays shut
inline constexpr i32 kTileGateOpen = 10;           // always open
inline constexpr i32 kTileGateHideable = 23;
inline constexpr i32 kTileGateGlowing = 4;
inline constexpr u32 kTileGateFrames = 16;
inline constexpr u32 kTileGateLit = 0x808080;
inline constexpr u32 kTileGateDimmed = 0x02404040;
inline constexpr i32 kSoundTileGateOpen = 261, kSoundTileGateClose = 262;
inline constexpr i32 kSoundTileGateOpened = 389, kSoundTileGateClosed = 390;
inline constexpr u32 kTileGateAltKeyClear = 0x1000;  // cleared from the part id to make the key

// One frame of a gate's (or door panel's) narrowing: the width shown is the
// counter x 256 (4096 first, 256 last), then the counter goes down; at 0 the
// prop moves to its next mode hidden, with its sound, and the moving flag is
// cleared. True in that last frame, when the caller opens the tile.
bool tile_gate_narrow_frame(Ps1Address prop);

namespace stg {

// The overlay's state table (by mode) and 16-byte glow colour table.
struct TileGate {
  Ps1Address states;
  Ps1Address glow;
};

i32 Stg_tile_trigger_update(Ps1Address gate, const TileGate& b);
i32 Stg_tile_trigger_init(Ps1Address gate);
i32 Stg_tile_trigger_wait(Ps1Address gate, const TileGate& b);
i32 Stg_tile_trigger_open(Ps1Address gate);
i32 Stg_tile_trigger_start_close(Ps1Address gate);
i32 Stg_tile_trigger_close(Ps1Address gate);

}  // namespace stg

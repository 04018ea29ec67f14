// The watcher of stages 04 and 10: stands facing its spot; picked by the
// player it starts the stage's cut scene, faces the player and gestures now
// and then while the scene runs, then turns back and can be picked again.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// Where the watcher's init moves a copy of its fixed-point position.
inline constexpr Ps1Address kLocalWatcherPosition = kGameLocalsAddr + 0x490;  // 16 bytes: GteVectorLong

// The watcher's own fields of its ActorRecord.
struct WatcherWork {
  /* 0x348 */ u16 flags;  // kWatcherSceneOver, kWatcherSelectable
  /* 0x34A */ u16 rand;   // a fresh draw every frame
  /* 0x34C */ i16 countdown;
  /* 0x34E */ u8 pad_34e[6];
  /* 0x354 */ i16 facing[4];  // the point it faces at home; [3] the position's fourth halfword
};
inline constexpr u32 kWatcherWorkAt = 0x348;
QOR_AT(WatcherWork, rand, 0x34A - kWatcherWorkAt);
QOR_AT(WatcherWork, countdown, 0x34C - kWatcherWorkAt);
QOR_AT(WatcherWork, facing, 0x354 - kWatcherWorkAt);
QOR_SIZE(WatcherWork, 20);
inline WatcherWork& watcher_work(Ps1Address r) { return ps1_rec<WatcherWork>(r + kWatcherWorkAt); }
inline constexpr u16 kWatcherSceneOver = 0x0001;
inline constexpr u16 kWatcherSelectable = 0x0002;

namespace stg {

// An overlay's binding: its state table and ReachBox.
struct Watcher {
  Ps1Address states;
  Ps1Address reach;
};

i32 Stg_watcher_init(Ps1Address r, const Watcher& k);
i32 Stg_watcher_frame_update(Ps1Address r, const Watcher& k);
// Always 1.
i32 Stg_watcher_clear_player_selection(Ps1Address r);
i32 Stg_watch_turn_to_home_facing(Ps1Address r);
i32 Stg_watch_player_fidget(Ps1Address r);

// The scene the watcher starts: its scripts and where the player stands.
struct MessageScene {
  Ps1Address camera, cues;
  i32 x, y, z, yaw;
};
i32 Stg_step_player_message_scene(Ps1Address w, const MessageScene& k);

}  // namespace stg

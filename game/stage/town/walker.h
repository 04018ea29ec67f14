// The walker: a townsperson that wanders about its spawn point with a
// wavering heading, runs when the player comes close, stops while he stands
// in its way, turns for home when it strays too far, slides along the
// player's heading when knocked and talks when picked. One variant rests
// until the player comes near, another stays hidden until a scene puts it at
// the player and sends it off while a message shows. One body per routine;
// each overlay's rows bind it to that overlay's mode table, ReachBox, probe
// vector, scale table and camera point.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// Where the walker hands its in-the-way window and the direction it gets back.
inline constexpr Ps1Address kLocalWalkerWindow = kGameLocalsAddr + 0x4A0;  // 8 bytes: three i16
inline constexpr Ps1Address kLocalWalkerWay = kGameLocalsAddr + 0x4A8;     // 12 bytes: three s32

// The walker's own fields of its ActorRecord (+0x348 on).
struct WalkerFields {
  /* 0x348 */ u16 blocked;     // frames the map stopped it, never reset by free frames
  /* 0x34A */ i16 target_yaw;  // of a turn-away
  /* 0x34C */ i16 countdown;   // of the current state
  /* 0x34E */ u8 pad_34e[2];
  /* 0x350 */ i32 distance;    // to the player; 0x7FFFFFFF after init
  /* 0x354 */ u32 hit;         // top byte: kWalkerKnocked, kWalkerHold; cleared every frame
  /* 0x358 */ u32 unk_358;
  /* 0x35C */ i16 marker[4];   // mode 1: the position 30 higher
  /* 0x364 */ i16 decay;       // of the knock-back's speed, per frame
  /* 0x366 */ u8 pad_366[2];
  /* 0x368 */ i16 unk_368;
  /* 0x36A */ u8 pad_36a[2];
  /* 0x36C */ i16 home[4];     // the 8 bytes of the position at init or where it appeared
};
inline constexpr u32 kWalkerFieldsAt = 0x348;
QOR_AT(WalkerFields, target_yaw, 0x34A - kWalkerFieldsAt);
QOR_AT(WalkerFields, countdown, 0x34C - kWalkerFieldsAt);
QOR_AT(WalkerFields, distance, 0x350 - kWalkerFieldsAt);
QOR_AT(WalkerFields, hit, 0x354 - kWalkerFieldsAt);
QOR_AT(WalkerFields, unk_358, 0x358 - kWalkerFieldsAt);
QOR_AT(WalkerFields, marker, 0x35C - kWalkerFieldsAt);
QOR_AT(WalkerFields, decay, 0x364 - kWalkerFieldsAt);
QOR_AT(WalkerFields, unk_368, 0x368 - kWalkerFieldsAt);
QOR_AT(WalkerFields, home, 0x36C - kWalkerFieldsAt);
QOR_SIZE(WalkerFields, 44);
inline WalkerFields& walker_fields(Ps1Address record) { return ps1_rec<WalkerFields>(record + kWalkerFieldsAt); }
// Bits of the hit word's top byte.
inline constexpr u8 kWalkerKnocked = 0x20;
inline constexpr u8 kWalkerHold = 0x02;
// Modes (rows of the mode table).
enum : u8 {
  kWalkerInit = 0, kWalkerWalk = 1, kWalkerRelease = 2, kWalkerWake = 3, kWalkerTalk = 4, kWalkerEnter = 5,
  kWalkerSlide = 6, kWalkerAppear = 7,
};

namespace stg {

// An overlay's binding: the stage data block (the mode table's 8 routine
// words, the ReachBox, the probe vector and the u16 scale table) and the
// camera point the selection writes.
struct TownWalker {
  Ps1Address modes;
  Ps1Address reach;
  Ps1Address probe;
  Ps1Address scales;
  Ps1Address camera;
};

i32 Stg_walker_run(Ps1Address r, const TownWalker& k);
i32 Stg_walker_init(Ps1Address r, const TownWalker& k);
i32 Stg_walker_step(Ps1Address r, const TownWalker& k);
i32 Stg_walker_wake_when_near(Ps1Address r);
i32 Stg_intro_step(Ps1Address r);
i32 Stg_walker_enter_step(Ps1Address r);
i32 Stg_walker_slide_on_player_heading(Ps1Address r);
i32 Stg_walker_appear_at_player(Ps1Address r);
// 1 when the walker has taken the player's selection and started the talk
// camera at `camera`, else 0.
i32 Stg_walker_wait_select(Ps1Address r, Ps1Address camera);
// Non-zero when the walker may move this frame; 0 while the player stands
// close in front of it.
i32 Stg_walker_check_player_behind(Ps1Address r);
i32 Stg_walker_pick_turn_rate(Ps1Address r, i32 flags);
// The ground height while still falling, 0 once on the ground.
i32 Stg_walker_fall_to_ground(Ps1Address r, i32 flags);
i32 Stg_walker_turn_back_after_hits(Ps1Address r, i32 flags);

}  // namespace stg

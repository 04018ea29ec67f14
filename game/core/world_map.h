// The island map screen that Select opens from free play: one map page at a
// time from the disc, a blinking marker where the player is, pages flipped
// with the shoulder and direction buttons.
#pragma once
#include "game/core/gamecode.h"

struct IslandMapWork {
  /* 0x00 */ u8 step;  // 0 showing, 1 load the page's pack, 2 wait for the disc queue
  /* 0x01 */ u8 pad_01[3];
  /* 0x04 */ u8 late_map;  // 1: the later chapters' three pages
  /* 0x05 */ u8 page;
  /* 0x06 */ u8 spare;
  /* 0x07 */ u8 pad_07;
};
QOR_AT(IslandMapWork, step, 0x00);
QOR_AT(IslandMapWork, late_map, 0x04);
QOR_AT(IslandMapWork, page, 0x05);
QOR_AT(IslandMapWork, spare, 0x06);
QOR_SIZE(IslandMapWork, 8);

inline constexpr Ps1Address kIslandMapWorkAddr = 0x800987F0;
// Boot executable data: i16 page packs (0-1 early map, 2-4 late map) and the
// marker positions (x low half, y high half) by marker index.
inline constexpr Ps1Address kIslandMapPagePacks = 0x8008DB28;
inline constexpr Ps1Address kIslandMapMarkerPositions = 0x8008DB34;
inline constexpr i32 kIslandMapPack = 33, kIslandMapLatePack = 35, kPlayPack = 21;
inline constexpr u32 kIslandMapLateSubArea = 8;  // above this the late map shows

void Island_map_screen_state(Ps1Address block);
void Island_map_reset();
i32 Island_map_step();
void Island_map_draw();
void Island_map_marker_draw();

// The world draw of a frame and the state every world renderer reads: the
// stage environment (depth cue, far colour, fog, flags, primitive mode), the
// view presets, the lights baked into the stage's meshes, and the background
// layers behind or in front of the world.
#pragma once
#include "game/render/render_work.h"

// One palette offset byte per depth band of 512 screen-depth units.
struct DepthCueTable {
  /* 0x00 */ u8 band[32];
};
QOR_SIZE(DepthCueTable, 32);

struct StageEnvironment {
  /* 0x00 */ DepthCueTable depth_cue;
  /* 0x20 */ u8 far_color[3];
  /* 0x23 */ u8 flags;  // bit 0 ground terrain far, bit 2 second depth limits, bit 3 far jointed meshes
  /* 0x24 */ u16 fog_near;
  /* 0x26 */ u16 prim_mode;
};
QOR_AT(StageEnvironment, far_color, 0x20);
QOR_AT(StageEnvironment, flags, 0x23);
QOR_AT(StageEnvironment, fog_near, 0x24);
QOR_AT(StageEnvironment, prim_mode, 0x26);
QOR_SIZE(StageEnvironment, 40);
inline constexpr Ps1Address kStageEnvironmentAddr = 0x800BC7F8;    // what the area set
inline constexpr Ps1Address kCurrentEnvironmentAddr = 0x8009A350;  // what is in force
inline constexpr Ps1Address kLiveEnvironmentAddr = 0x800C0DC0;     // its depth cue is what renderers index

// 32 entries of two texture words that terrain cell words select.
struct TileTextureTable {
  /* 0x00 */ u32 entry[32][2];
};
QOR_SIZE(TileTextureTable, 256);
inline constexpr Ps1Address kTileTextureTableAddr = 0x800BADB0;

// The lights: three groups of the boot executable's data.
struct LightColor {
  /* 0x00 */ u8 r, g, b, pad;
};
QOR_SIZE(LightColor, 4);
struct LightDirection {
  /* 0x00 */ i16 x, y, z, pad;
};
QOR_SIZE(LightDirection, 8);
struct LightSettings {
  static constexpr Ps1Address kColors = 0x80098858;      // 3 x LightColor
  static constexpr Ps1Address kDirections = 0x80098870;  // 3 x LightDirection, 4096 = 1.0
  static constexpr Ps1Address kBackColor = 0x80098900;   // i32 red, green, blue
};
inline constexpr Ps1Address kStageModelTableAddr = 0x8013A000;  // 8-byte rows: id, model; 0 model ends
inline constexpr Ps1Address kFixedModelMeshesAddr = 0x801F6048;  // six mesh addresses (support overlay)

struct BackdropLayer {
  /* 0x00 */ u8 flags;  // bit 0 scroll this frame, bit 1 draw
  /* 0x01 */ u8 kind;   // non-zero fixed speed, zero camera parallax
  /* 0x02 */ u8 pad_02[2];
  /* 0x04 */ i32 scroll_x;  // 16.16 pixels
  /* 0x08 */ i32 scroll_y;
  /* 0x0C */ i16 int_x;
  /* 0x0E */ i16 int_y;
  /* 0x10 */ i32 prev_scroll_x;
  /* 0x14 */ i32 prev_scroll_y;
  /* 0x18 */ u32 prev_int;
  /* 0x1C */ i16 base_x;
  /* 0x1E */ i16 base_y;
  /* 0x20 */ i16 speed_x;
  /* 0x22 */ i16 speed_y;
  /* 0x24 */ i16 width;   // 32-pixel cells
  /* 0x26 */ i16 height;
  /* 0x28 */ u16 palette;
  /* 0x2A */ u16 tpage;
  /* 0x2C */ u8 color[3];
  /* 0x2F */ u8 priority;  // slot of the display buffer's 8-entry table
  /* 0x30 */ u8 semi_trans;
  /* 0x31 */ u8 semi_mode;
  /* 0x32 */ u8 pad_32[2];
  /* 0x34 */ u32 tile_map;
};
QOR_AT(BackdropLayer, kind, 0x01);
QOR_AT(BackdropLayer, scroll_x, 0x04);
QOR_AT(BackdropLayer, scroll_y, 0x08);
QOR_AT(BackdropLayer, int_x, 0x0C);
QOR_AT(BackdropLayer, int_y, 0x0E);
QOR_AT(BackdropLayer, prev_scroll_x, 0x10);
QOR_AT(BackdropLayer, prev_int, 0x18);
QOR_AT(BackdropLayer, base_x, 0x1C);
QOR_AT(BackdropLayer, speed_x, 0x20);
QOR_AT(BackdropLayer, speed_y, 0x22);
QOR_AT(BackdropLayer, width, 0x24);
QOR_AT(BackdropLayer, palette, 0x28);
QOR_AT(BackdropLayer, tpage, 0x2A);
QOR_AT(BackdropLayer, color, 0x2C);
QOR_AT(BackdropLayer, priority, 0x2F);
QOR_AT(BackdropLayer, semi_trans, 0x30);
QOR_AT(BackdropLayer, semi_mode, 0x31);
QOR_AT(BackdropLayer, tile_map, 0x34);
QOR_SIZE(BackdropLayer, 56);
inline constexpr Ps1Address kBackdropLayersAddr = 0x800BBA90;
inline constexpr u32 kBackdropLayerCount = 11;

// A layer in the stage data: eleven halfwords, ten spare bytes, then the tile map.
struct BackdropLayerSource {
  /* 0x00 */ u8 flags, kind;
  /* 0x02 */ u16 width, height, tpage, palette;
  /* 0x0A */ i16 speed_x, base_x, base_y;
  /* 0x10 */ u8 red, green, blue, priority;
  /* 0x14 */ u8 semi_trans, semi_mode;
  /* 0x16 */ u8 unk_16[10];
};
QOR_AT(BackdropLayerSource, width, 0x02);
QOR_AT(BackdropLayerSource, speed_x, 0x0A);
QOR_AT(BackdropLayerSource, red, 0x10);
QOR_AT(BackdropLayerSource, semi_trans, 0x14);
QOR_SIZE(BackdropLayerSource, 32);

inline constexpr Ps1Address kBackdropFrameCountAddr = 0x80098970;
inline constexpr Ps1Address kBackdropLateralAddr = 0x80098A78;

// Frame words the world draw writes. The line counts come from VSync mode 1,
// so they follow the CPU-time model, not the picture: RAM-hash comparisons
// mask them.
inline constexpr Ps1Address kWorldFrameWordA = 0x80098A08;
inline constexpr Ps1Address kWorldFrameWordB = 0x800989AC;
inline constexpr Ps1Address kBackdropLinesAddr = 0x800D9BD8;
inline constexpr Ps1Address kTerrainLinesStartAddr = 0x800D9BE4;
inline constexpr Ps1Address kTerrainLinesAddr = 0x800D9BE8;
inline constexpr Ps1Address kModelLinesAddr = 0x800D9BEC;

void Scene_draw_step();
void Scene_apply_environment(Ps1Address texture_table, Ps1Address environment);
void Fog_first_setup();
void Fog_second_setup();
void Fog_third_setup();
void Fog_restore_stage();
void Fog_set_depth_limit(i32 limit);
void Fog_set_far_color_and_near(i32 red, i32 green, i32 blue, i32 fog_near);
void Fog_get_far_color_and_near(Ps1Address out);
void Light_reset_defaults();
void Light_stage_models();
void Light_fixed_models();
void Light_bake_item_faces(Ps1Address entry);
void Backdrop_load_layers(Ps1Address list);
void Backdrop_draw_layers();

// Map triggers and the stage-change request. The map cell under a record may
// carry a trigger; its opcode moves the player within the stage, exits to
// another area or stage through a passage or door, posts a message or sets an
// event bit or story flag. Moves and exits are only written into the one
// StageChangeRequest, which the play state serves.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kStageChangeRequestAddr = 0x800C3558;
inline constexpr Ps1Address kScratchExitTable = 0x1F800050;  // the current area's exit rows

// Request modes.
inline constexpr u8 kRequestNone = 0;
inline constexpr u8 kRequestChange = 2;    // another area or stage
inline constexpr u8 kRequestMove = 0xFF;   // another place of the same stage

struct StageChangeRequest {
  /* 0x00 */ i16 key_x;  // the trigger point and facing of a key door: the door scene walks from here
  /* 0x02 */ i16 key_y;
  /* 0x04 */ i16 key_z;
  /* 0x06 */ i16 key_facing;
  /* 0x08 */ i16 x;  // destination
  /* 0x0A */ i16 y;
  /* 0x0C */ i16 z;
  /* 0x0E */ i16 dest_heading;  // copied with the destination
  /* 0x10 */ i16 door_heading;  // the row's facing (key doors)
  /* 0x12 */ i16 heading;       // heading at the destination
  /* 0x14 */ u8 mode;
  /* 0x15 */ u8 place_flag;  // non-zero: the player is not placed from the request
  /* 0x16 */ u8 target_stage;
  /* 0x17 */ u8 target_area;
  /* 0x18 */ u8 fade_in;
  /* 0x19 */ u8 fade_out;
};
QOR_AT(StageChangeRequest, key_x, 0x00);
QOR_AT(StageChangeRequest, key_y, 0x02);
QOR_AT(StageChangeRequest, key_z, 0x04);
QOR_AT(StageChangeRequest, key_facing, 0x06);
QOR_AT(StageChangeRequest, x, 0x08);
QOR_AT(StageChangeRequest, y, 0x0A);
QOR_AT(StageChangeRequest, z, 0x0C);
QOR_AT(StageChangeRequest, dest_heading, 0x0E);
QOR_AT(StageChangeRequest, door_heading, 0x10);
QOR_AT(StageChangeRequest, heading, 0x12);
QOR_AT(StageChangeRequest, mode, 0x14);
QOR_AT(StageChangeRequest, place_flag, 0x15);
QOR_AT(StageChangeRequest, target_stage, 0x16);
QOR_AT(StageChangeRequest, target_area, 0x17);
QOR_AT(StageChangeRequest, fade_in, 0x18);
QOR_AT(StageChangeRequest, fade_out, 0x19);
QOR_SIZE(StageChangeRequest, 0x1A);

inline StageChangeRequest& stage_change_request() { return ps1_rec<StageChangeRequest>(kStageChangeRequestAddr); }

// One exit row of an area (stage data); a row whose lock word is -1 ends the table.
struct AreaExitRecord {
  /* 0x00 */ i16 lock;     // negative: a key door; low byte: the lock number
  /* 0x02 */ i16 scene;    // 1, 2, 3: the row may start a scene
  /* 0x04 */ i16 message;  // shown while locked
  /* 0x06 */ u8 target_stage;
  /* 0x07 */ u8 target_area;
  /* 0x08 */ i16 x;  // the trigger point the row belongs to
  /* 0x0A */ i16 y;
  /* 0x0C */ i16 z;
  /* 0x0E */ i16 facing;
  /* 0x10 */ i16 dest_x;
  /* 0x12 */ i16 dest_y;
  /* 0x14 */ i16 dest_z;
  /* 0x16 */ i16 dest_heading;
};
QOR_AT(AreaExitRecord, lock, 0x00);
QOR_AT(AreaExitRecord, scene, 0x02);
QOR_AT(AreaExitRecord, message, 0x04);
QOR_AT(AreaExitRecord, target_stage, 0x06);
QOR_AT(AreaExitRecord, target_area, 0x07);
QOR_AT(AreaExitRecord, x, 0x08);
QOR_AT(AreaExitRecord, y, 0x0A);
QOR_AT(AreaExitRecord, z, 0x0C);
QOR_AT(AreaExitRecord, facing, 0x0E);
QOR_AT(AreaExitRecord, dest_x, 0x10);
QOR_AT(AreaExitRecord, dest_y, 0x12);
QOR_AT(AreaExitRecord, dest_z, 0x14);
QOR_AT(AreaExitRecord, dest_heading, 0x16);
QOR_SIZE(AreaExitRecord, 24);

// A trigger as the map lookup returns it.
struct MapTrigger {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 y;
  /* 0x04 */ i16 z;
  /* 0x06 */ i16 facing;
  /* 0x08 */ u16 opcode;
  /* 0x0A */ u16 parameter;
};
QOR_AT(MapTrigger, x, 0x00);
QOR_AT(MapTrigger, y, 0x02);
QOR_AT(MapTrigger, z, 0x04);
QOR_AT(MapTrigger, facing, 0x06);
QOR_AT(MapTrigger, opcode, 0x08);
QOR_AT(MapTrigger, parameter, 0x0A);
QOR_SIZE(MapTrigger, 12);

inline constexpr Ps1Address kTriggerMessageTable = 0x8008AA58;  // player message by opcode
inline constexpr Ps1Address kTriggerBitWordAddr = 0x800C1C84;   // the game block's trigger bits

i32 Stage_trigger_test(Ps1Address record);
i32 Stage_trigger_actor_can_use(Ps1Address record);
i32 Stage_trigger_check_locked(Ps1Address row);
i32 Stage_trigger_request_scene(Ps1Address row);

// The camera's work record: what the view building leaves for the renderers.
#pragma once
#include "game/core/gamecode.h"

struct CameraRecord {
  /* 0x00 */ u8 reset;
  /* 0x01 */ u8 sub_mode;
  /* 0x02 */ u8 blend_weight;
  /* 0x03 */ u8 blend_base;
  /* 0x04 */ u8 mode;
  /* 0x05 */ u8 variant;
  /* 0x06 */ u8 zoom_stage;
  /* 0x07 */ u8 shake;
  /* 0x08 */ u8 view_kind;
  /* 0x09 */ i8 move_step;
  /* 0x0A */ i8 move_count;
  /* 0x0B */ u8 pad_0B;
  /* 0x0C */ i32 distance, yaw, pitch;
  /* 0x18 */ i32 unk_18;
  /* 0x1C */ i32 yaw_offset, pitch_offset;
  /* 0x24 */ i32 move_start[3];
  /* 0x30 */ i32 blend_origin[3];
  /* 0x3C */ i32 move_dest[3];
  /* 0x48 */ i32 look_at[4];
  /* 0x58 */ i32 unk_58[4];
  /* 0x68 */ i32 move_start_point[4];
  /* 0x78 */ i32 blend_origin_point[4];
  /* 0x88 */ i32 move_dest_point[4];
  /* 0x98 */ i32 eye[4];
  /* 0xA8 */ i32 eye_before[4];
  /* 0xB8 */ i16 view_angles[3];  // x = -pitch, y = yaw, z = 0 (12 bits each)
  /* 0xBE */ u8 pad_BE[34];
};
QOR_AT(CameraRecord, distance, 0x0C);
QOR_AT(CameraRecord, look_at, 0x48);
QOR_AT(CameraRecord, eye, 0x98);
QOR_AT(CameraRecord, eye_before, 0xA8);
QOR_AT(CameraRecord, view_angles, 0xB8);
QOR_SIZE(CameraRecord, 224);
inline constexpr Ps1Address kCameraRecordAddr = 0x800A3958;

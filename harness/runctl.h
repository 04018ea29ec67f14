// The run-control input observer, at the top of every pass: saves onto a new
// card 1 at moments, a forced game state, a support request, the scripted
// presses and the state-trace lines, in that order.
#pragma once
#include <cstddef>

#include "console/memory/types.h"
#include "harness/moment.h"

struct PcPassInfo;

inline constexpr int PC_SAVE_AT_MAX = 5;
// The game's records the observer reads and writes: the GameStateBlock, the
// player's PlayerRecord, the SceneWork active byte, the card screen work, the
// save files' name table and the SaveImage.
inline constexpr u32 PC_GAME_STATE_BLOCK = 0x800C1B10;
inline constexpr u32 PC_PLAYER_RECORD = 0x800B51B0;
inline constexpr u32 PC_SCENE_WORK = 0x800C4C48;
inline constexpr u32 PC_CARD_SCREEN_WORK = 0x80098910;
inline constexpr u32 PC_CARD_SCREEN_WORK_BYTES = 20;
inline constexpr u32 PC_SAVE_NAME_TABLE = 0x800980AC;
inline constexpr u32 PC_SAVE_IMAGE = 0x800B5DB0;
inline constexpr u32 PC_SAVE_IMAGE_BYTES = 7936;
inline constexpr u32 PC_STORY_FLAGS = 0x800BE378;
inline constexpr u32 PC_STAGE_WINDOW_WORD = 0x80100000;

// GameStateBlock offsets.
inline constexpr u32 GSB_STATE = 0x00, GSB_SUB = 0x01, GSB_STAGE = 0x50, GSB_AREA = 0x51, GSB_CAR_PARKED = 0x78,
                     GSB_CAR_STAGE = 0x79, GSB_CAR_AREA = 0x7A, GSB_RESULT_REQUEST = 0x81;
inline constexpr u8 PC_STATE_PLAY = 3, PC_STATE_SAVE_SCREEN = 6;

struct PcSaveAt {
  PcMoment moment;
  i32 index;  // save file 0..4
  i32 stage;  // -1: the game's own
  i32 entry;
  i32 has_position;
  i16 x, y, z, angle;
  i32 car_stage;  // -1: as the game has it
  i32 car_area;
};

struct PcStateAt {
  PcMoment moment;
  u8 state;
  u8 sub;
};

void on_input_pass(PcPassInfo info);
void print_state(const char* text, const PcPassInfo& info);

int pc_state_at_parse(const char* moment, const char* state, const char* sub, PcStateAt* out, char* err,
                      std::size_t errsz);
int parse_byte(const char* text, const char* name, u8* out, char* err, std::size_t errsz);
int pc_state_at_apply(const PcStateAt& s, u8* game_state, u8* card_work);
int pc_support_at_parse(const char* moment, PcMoment* out, char* err, std::size_t errsz);
int pc_support_at_apply(u8* game_state, char* err, std::size_t errsz);

// What main hands over after parsing.
int pc_runctl_add_save(const PcSaveAt& s, char* err, std::size_t errsz);
void pc_runctl_set_state_at(const PcStateAt& s);
void pc_runctl_set_support_at(const PcMoment& m, const char* text);
void pc_runctl_set_trace_state(int on);
// The --support-at text when it was given and has not fired, else null (the
// frame-limit handler's report).
const char* pc_runctl_support_missed();
// Ends the run; a success becomes 1 when a WAV or snapshot output failed.
[[noreturn]] void pc_runctl_exit(int code);
void pc_runctl_reset();


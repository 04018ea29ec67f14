// The player's settings: one record, the INI-style file it lives in, the
// player's folders and the check that a chosen disc is the game's.
// Every call returns 0 or -1 with the message in the caller's buffer.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "console/memory/types.h"

inline constexpr std::size_t PC_USER_PATH = 4096;
inline constexpr std::size_t PC_USER_BINDING = 64;
inline constexpr std::size_t PC_USER_RENDERER = 32;
inline constexpr int PC_USER_BUTTONS = 16;
inline constexpr int PC_USER_RECENT = 8;

struct PcUserConfig {
  char disc[PC_USER_PATH];  // empty: none
  i32 scale;                // 1..8
  i32 fullscreen;
  i32 audio_latency;  // ms; 0 = the audio back end's default
  char keyboard[PC_USER_BUTTONS][PC_USER_BINDING];  // pad-mask bit order; empty = default
  char gamepad[PC_USER_BUTTONS][PC_USER_BINDING];
  i32 monitor;  // 0 = primary display
  i32 filter;   // 0 nearest, 1 linear
  i32 fit;      // 0 "4:3", 1 "integer", 2 "stretch"
  char renderer[PC_USER_RENDERER];
  i32 volume;  // percent
  i32 mute;
  char card1[PC_USER_PATH];  // empty: the player's default card 1 file
  i32 card2;
  char card2_path[PC_USER_PATH];
  i32 skip;  // skip the launcher
  char recent[PC_USER_RECENT][PC_USER_PATH];  // most recent first; ends at the first empty
  // The file's line of each binding that was read (0: none), for the start's
  // warning about a binding the input side refuses.
  u32 keyboard_line[PC_USER_BUTTONS];
  u32 gamepad_line[PC_USER_BUTTONS];
};

struct PcUserPaths {
  char settings[PC_USER_PATH];
  char data[PC_USER_PATH];
  char card1[PC_USER_PATH];
  char card2[PC_USER_PATH];
};

int pc_user_paths(PcUserPaths* paths, char* msg, std::size_t size);
// Text for the terminal: control bytes (and their UTF-8 forms) as \xNN.
std::string pc_user_printable(const char* text);
void pc_user_config_init(PcUserConfig* rec);
// Defaults, then the file's values. A missing file is created from the
// default text when created is given (*created set to 1).
int pc_user_config_load(const char* path, PcUserConfig* rec, int* created, char* msg, std::size_t size);
// Reads an open file's values into rec (not reset first), warning on stderr.
int pc_user_config_parse(std::FILE* f, const char* path, PcUserConfig* rec);
// Makes the file say what rec says, keeping every line it need not change.
int pc_user_config_save(const char* path, const PcUserConfig* rec, char* msg, std::size_t size);
int pc_user_ensure_parent(const char* path, char* msg, std::size_t size);
// Absolute form of a non-empty path into out (PC_USER_PATH bytes).
int pc_user_resolve_path(const char* path, char* out);
// A settings value as a path: absolute kept, relative put beside the file.
int pc_user_disc_path(const char* settings_path, const char* value, char* out, std::size_t out_size);
// 0 when the file is a readable image of the supported disc (msg emptied), or,
// in a build without the supported disc's digest, a readable image with a boot
// executable (msg says that its digest was not checked).
int pc_user_disc_check(const char* disc_path, char* msg, std::size_t size);
int pc_user_config_add_recent(PcUserConfig* rec, const char* disc_path);
const char* pc_user_button_name(int index);
int pc_user_renderer_available(const char* name);

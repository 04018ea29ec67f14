// Start-up: the command line of pc_game turned into a run, and the set-up
// steps that lead into the game's frame loop.
#pragma once
#include <cstddef>
#include <cstdio>

#include "console/memory/types.h"
#include "harness/moment.h"
#include "harness/out_files.h"
#include "harness/runctl.h"
#include "harness/vrel.h"
#include "host/settings/settings.h"
#include "host/video/frontend.h"

inline constexpr int PC_SAVES_MAX = 5;
inline constexpr std::size_t PC_DISC_PATH_MAX = 259;
inline constexpr u32 PC_ZERO_DATA_START = 0x80098158;  // the bss when the header names none
inline constexpr u32 PC_ZERO_DATA_END = 0x800C5688;
inline constexpr u32 PC_FRAME_LOOP_ADDR = 0x80011C90;

inline constexpr int PC_LAUNCHER_UNSET = 0, PC_LAUNCHER_OPEN = 1, PC_LAUNCHER_NEVER = 2;

struct PcCardOptions {
  const char* path;  // null: none given
  int disabled;
  int scratch;
};

struct PcSaveRequest {
  PcMoment moment;
  u32 index;  // 0..4
  i32 stage;  // -1: the game's own
  i32 entry;
  u32 pos_given;
  i16 pos[4];  // x, y, z, angle
  i32 car_stage;
  i32 car_area;
};

struct PcStartupOptions {
  int play;
  int launcher;  // PC_LAUNCHER_*
  int headless;
  int window;
  const char* disc;  // --cue or --chd
  const char* exe_sha1;
  u32 frames;
  const char* ramhash;
  const char* ramlines;
  const char* rammask;
  const char* ramowned;
  u32 checkpoints;  // 0
  u32 margin;       // 1
  int counts_given;
  // Picture side: the front end's options, and which were given.
  PcFrontendOptions fe;
  int scale_given;
  int frame_dumps;
  int moment_dumps;
  int gpu_dumps;
  int gpu_lead_given;
  // Sound.
  int latency_given;
  u32 latency_frames;  // MS x 441 / 10
  float gain;
  const char* audio_wav;
  int no_audio;
  const char* spu_snaps_list;
  const char* spu_snaps_dir;
  // Input and traces.
  int presses;
  const char* pad_phase_trace;
  int trace_state;
  int trace_sound;
  int vrel_any;  // any tracing-link option
  int vrel_record;
  PcVrelOptions vrel;
  // Cards and saves.
  PcCardOptions card[2];
  PcSaveRequest saves[PC_SAVES_MAX];
  int save_count;
  const char* save_card;
  const char* save_card_from;
  i32 save_stage[PC_SAVES_MAX];
  int save_stage_count;
  i32 save_entry[PC_SAVES_MAX];
  int save_entry_count;
  i16 save_pos[PC_SAVES_MAX][4];
  int save_pos_count;
  i32 save_car[PC_SAVES_MAX][2];
  int save_car_count;
  int state_at_given;
  PcStateAt state_at;
  const char* support_at;
  PcMoment support_moment;
};

// Writes the usage error and the usage text to standard error; returns 2.
int usage(const char* message);
// Writes "pc_game: setup error: WHAT: MESSAGE"; returns 2.
int setup_error(const char* what, const char* message);
// A whole decimal count 0..1,023.
int parse_count(const char* text, u32* out);

// The defaults before parsing.
void pc_startup_options_init(PcStartupOptions* o);
// Parses argv[1..] (skipping --data-root DIR) and runs the cross-checks that
// need no player settings; 0, or -1 with the usage message in msg.
int pc_startup_parse(int argc, char** argv, PcStartupOptions* o, char* msg, std::size_t size);
// The window rules (player mode has a window unless headless); 0 or -1.
int pc_startup_check_window(const PcStartupOptions* o, char* msg, std::size_t size);

int plan_card(u32 slot, const PcCardOptions* card, int default_allowed, char* msg, std::size_t size);

// The Linux application-menu entry and its icon, under the player's data
// folder ($XDG_DATA_HOME, else ~/.local/share); 0 or -1 with msg.
// The usage lines of this host: where the data root is, and the desktop entry.
void pc_usage_host_lines(std::FILE* f);
int pc_desktop_install(const char* exe_path, char* msg, std::size_t size);
int pc_desktop_uninstall(char* msg, std::size_t size);

// The whole start-up; returns only with an exit code.
int pc_startup_main(int argc, char** argv);

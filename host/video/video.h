// The game window: SDL3 window and renderer from the player's display
// settings, RGB pictures through a streaming texture at a 60 Hz wall-clock
// pace (vertical sync off), and the window's events.
#pragma once
#include <SDL3/SDL.h>

#include <cstddef>

#include "console/memory/types.h"

struct PcUserConfig;

inline constexpr u64 PC_VIDEO_FRAME_NS = 16666666;
inline constexpr u64 PC_VIDEO_LATE_NS = 2 * PC_VIDEO_FRAME_NS;  // later than this re-anchors
inline constexpr u64 PC_VIDEO_FLOOR_NS = 15000000;              // shortest gap between presents
inline constexpr int PC_VIDEO_HISTORY = 8;

struct PcVideoTiming {
  u64 end_ns;  // the last present's end
  u64 work_ns;
  u64 wait_ns;
  u32 reanchors;
};

struct PcVideo {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  SDL_ScaleMode scale_mode;
  SDL_RendererLogicalPresentation logical;
  u32 tex_width, tex_height;
  u8* last;
  u32 last_width, last_height;
  int pace;
  int closed;
  int pad_started;
  u64 deadline;
  u64 history[1 + PC_VIDEO_HISTORY];  // end of the last present, then present durations
  u32 presents;
  u32 reanchors;
  u64 late_ns;
  int measuring;
  PcVideoTiming timing;
};

PcVideo* pc_video_open_player(int scale, int pace, const PcUserConfig* settings, int fullscreen, char* err,
                              std::size_t size);
PcVideo* pc_video_open(int scale, int pace, char* err, std::size_t size);
int pc_video_present(PcVideo* v, const u8* rgb, u32 width, u32 height, char* err, std::size_t size);
int pc_video_pump(PcVideo* v);
int pc_video_set_fullscreen(PcVideo* v, int on, char* err, std::size_t size);
void pc_video_set_late(PcVideo* v, u64 ns);
void pc_video_timing(PcVideoTiming* out, const PcVideo* v);
void pc_video_measure(PcVideo* v);
const u8* pc_video_last(const PcVideo* v, u32* width, u32* height);
u32 pc_video_presented(const PcVideo* v);
int pc_video_bind(int kind, u16 mask, const char* name);
// What to do when SDL finds no video device: said after its own error.
inline constexpr const char* PC_VIDEO_NO_DISPLAY_HINT =
    "no display was found (is DISPLAY or WAYLAND_DISPLAY set?): start pc_game from a desktop session, or run it "
    "without a window: pc_game --play --headless --cue FILE (or --chd FILE)";
void pc_video_close(PcVideo* v);

// The presenter's wall clock; tests put their own in.
struct PcVideoClock {
  u64 (*now)();
  void (*sleep)(u64 ns);
};
void pc_video_set_clock(const PcVideoClock* clock);  // null: SDL's clock
// Tests: called before each start-up attempt at the window with the display
// the attempt will use; returning 0 fails that attempt. Null: none.
using PcVideoAttemptHook = int (*)(int attempt, u32 display);
void pc_video_set_attempt_hook(PcVideoAttemptHook hook);
u64 pc_video_now();

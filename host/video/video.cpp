#include "host/video/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/settings/settings.h"
#include "host/video/icon.h"
#include "host/video/pad_sdl.h"

namespace {

u64 sdl_now() { return SDL_GetTicksNS(); }
void sdl_sleep(u64 ns) { SDL_DelayPrecise(ns); }

PcVideoClock g_clock = {sdl_now, sdl_sleep};
PcVideoAttemptHook g_attempt_hook;

void sleep_until(u64 target) {
  const u64 now = g_clock.now();
  if (target > now) g_clock.sleep(target - now);
}

void fail(char* err, std::size_t size, const char* fmt, const char* arg) {
  if (err && size) std::snprintf(err, size, fmt, arg);
}

SDL_DisplayID find_display(int monitor, bool* missing) {
  *missing = false;
  if (monitor <= 0) return 0;
  int count = 0;
  SDL_DisplayID* ids = SDL_GetDisplays(&count);
  SDL_DisplayID id = 0;
  if (ids && monitor <= count) id = ids[monitor - 1];
  SDL_free(ids);
  *missing = id == 0;
  return id;
}

// One attempt at window and renderer; on failure everything is undone and
// SDL's message is left for the caller.
bool create_window(PcVideo* v, int scale, SDL_DisplayID display) {
  SDL_PropertiesID props = SDL_CreateProperties();
  SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING, "Orvanta (PC port)");
  SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, 320 * scale);
  SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, 240 * scale);
  SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN, true);
  if (display) {
    SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_HIDDEN_BOOLEAN, true);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_X_NUMBER, SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_Y_NUMBER, SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  v->window = SDL_CreateWindowWithProperties(props);
  SDL_DestroyProperties(props);
  if (!v->window) return false;
  v->renderer = SDL_CreateRenderer(v->window, nullptr);
  if (!v->renderer) {
    SDL_DestroyWindow(v->window);
    v->window = nullptr;
    return false;
  }
  if (display) SDL_ShowWindow(v->window);
  return true;
}

void destroy(PcVideo* v) {
  if (v->pad_started) pc_pad_sdl_quit();
  if (v->texture) SDL_DestroyTexture(v->texture);
  if (v->renderer) SDL_DestroyRenderer(v->renderer);
  if (v->window) SDL_DestroyWindow(v->window);
  SDL_Quit();
  std::free(v->last);
  std::free(v);
}

}  // namespace

u64 pc_video_now() { return g_clock.now(); }

void pc_video_set_clock(const PcVideoClock* clock) { g_clock = clock ? *clock : PcVideoClock{sdl_now, sdl_sleep}; }
void pc_video_set_attempt_hook(PcVideoAttemptHook hook) { g_attempt_hook = hook; }

PcVideo* pc_video_open_player(int scale, int pace, const PcUserConfig* settings, int fullscreen, char* err,
                              std::size_t size) {
  if (err && size) err[0] = 0;
  if (scale < 1 || scale > 8) {
    if (err && size) std::snprintf(err, size, "the window scale %d is not in 1..8", scale);
    return nullptr;
  }
  PcVideo* v = static_cast<PcVideo*>(std::calloc(1, sizeof(PcVideo)));
  if (!v) {
    fail(err, size, "%s", "out of memory");
    return nullptr;
  }
  v->scale_mode = SDL_SCALEMODE_NEAREST;
  v->logical = SDL_LOGICAL_PRESENTATION_LETTERBOX;
  if (settings) {
    if (settings->filter == 1) v->scale_mode = SDL_SCALEMODE_LINEAR;
    if (settings->fit == 1) v->logical = SDL_LOGICAL_PRESENTATION_INTEGER_SCALE;
    else if (settings->fit == 2) v->logical = SDL_LOGICAL_PRESENTATION_STRETCH;
    if (settings->renderer[0] && std::strcmp(settings->renderer, "auto") != 0)
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, settings->renderer);
  }
  pc_app_identity_init();
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
    if (err && size) std::snprintf(err, size, "SDL_Init: %s; %s", SDL_GetError(), PC_VIDEO_NO_DISPLAY_HINT);
    std::free(v);
    return nullptr;
  }
  const int monitor = settings ? settings->monitor : 0;
  bool missing = false;
  SDL_DisplayID display = find_display(monitor, &missing);
  if (missing) std::fprintf(stderr, "pc_game: display %d is unavailable; using the primary display\n", monitor);

  static const char* const startups[] = {"default", "EGL", "software/EGL"};
  int attempt = 0;
  for (; attempt < 3; ++attempt) {
    if (attempt == 1) {
      SDL_SetHint(SDL_HINT_VIDEO_FORCE_EGL, "1");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) continue;
      // The restart numbers the displays anew.
      display = find_display(monitor, &missing);
    }
    if (attempt == 2) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (g_attempt_hook && !g_attempt_hook(attempt, display)) continue;
    if (create_window(v, scale, display)) break;
  }
  if (attempt == 3) {
    fail(err, size, "cannot create the window: %s", SDL_GetError());
    destroy(v);
    return nullptr;
  }
  std::fprintf(stderr, "pc_game: video=%s renderer=%s startup=%s\n", SDL_GetCurrentVideoDriver(),
               SDL_GetRendererName(v->renderer), startups[attempt]);
  pc_app_icon_set(v->window);
  SDL_SetRenderVSync(v->renderer, 0);
  if (pc_pad_sdl_init() != 0) {
    fail(err, size, "the pad input could not start: %s", SDL_GetError());
    destroy(v);
    return nullptr;
  }
  v->pad_started = 1;
  v->pace = pace;
  v->deadline = g_clock.now();
  if (fullscreen) {
    if (display) SDL_SetWindowPosition(v->window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    char msg[256];
    if (pc_video_set_fullscreen(v, 1, msg, sizeof msg) != 0)
      std::fprintf(stderr, "pc_game: fullscreen unavailable: %s; staying windowed\n", msg);
  }
  return v;
}

PcVideo* pc_video_open(int scale, int pace, char* err, std::size_t size) {
  return pc_video_open_player(scale, pace, nullptr, 0, err, size);
}

int pc_video_set_fullscreen(PcVideo* v, int on, char* err, std::size_t size) {
  if (!SDL_SetWindowFullscreen(v->window, on != 0)) {
    fail(err, size, "cannot change fullscreen: %s", SDL_GetError());
    return -1;
  }
  return 0;
}

int pc_video_present(PcVideo* v, const u8* rgb, u32 w, u32 h, char* err, std::size_t size) {
  const u64 start = g_clock.now();
  if (w == 0 || h == 0) {
    fail(err, size, "%s", "an empty picture");
    return -1;
  }
  if (!v->texture || v->tex_width != w || v->tex_height != h) {
    if (v->texture) SDL_DestroyTexture(v->texture);
    v->texture = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, static_cast<int>(w),
                                   static_cast<int>(h));
    if (!v->texture) {
      v->tex_width = v->tex_height = 0;
      if (err && size) std::snprintf(err, size, "cannot create the %ux%u texture: %s", w, h, SDL_GetError());
      return -1;
    }
    SDL_SetTextureScaleMode(v->texture, v->scale_mode);
    SDL_SetRenderLogicalPresentation(v->renderer, static_cast<int>(w), static_cast<int>(h), v->logical);
    v->tex_width = w, v->tex_height = h;
  }
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
  if (v->last_width != w || v->last_height != h) {
    u8* copy = static_cast<u8*>(std::realloc(v->last, bytes));
    if (!copy) {
      fail(err, size, "%s", "out of memory");
      return -1;
    }
    v->last = copy, v->last_width = w, v->last_height = h;
  }
  std::memcpy(v->last, rgb, bytes);
  SDL_UpdateTexture(v->texture, nullptr, rgb, static_cast<int>(w * 3));
  SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
  SDL_RenderClear(v->renderer);
  if (!SDL_RenderTexture(v->renderer, v->texture, nullptr, nullptr)) {
    fail(err, size, "drawing the picture: %s", SDL_GetError());
    return -1;
  }

  u64 wait_start = g_clock.now(), wait_end = wait_start;
  if (v->pace) {
    u64 target = v->deadline;
    const u32 recorded = v->presents < PC_VIDEO_HISTORY ? v->presents : PC_VIDEO_HISTORY;
    if (recorded) {
      u64 shortest = PC_VIDEO_FLOOR_NS;
      for (u32 i = 1; i <= recorded; ++i)
        if (v->history[i] < shortest) shortest = v->history[i];
      const u64 floor = v->history[0] + PC_VIDEO_FLOOR_NS - shortest;
      if (target < floor) target = floor;
    }
    sleep_until(target);
    if (v->late_ns) g_clock.sleep(v->late_ns);
    wait_end = g_clock.now();
  }
  if (!SDL_RenderPresent(v->renderer)) {
    fail(err, size, "presenting the picture: %s", SDL_GetError());
    return -1;
  }
  const u64 end = g_clock.now();
  v->history[0] = end;
  if (v->pace) v->history[(v->presents % PC_VIDEO_HISTORY) + 1] = end - wait_end;
  if (v->presents == 0) {
    v->deadline = end + PC_VIDEO_FRAME_NS;
  } else if (v->late_ns || end > v->deadline + PC_VIDEO_LATE_NS) {
    // Late: start a new pace from here rather than rushing to catch up.
    v->deadline = end + PC_VIDEO_FRAME_NS;
    ++v->reanchors;
  } else {
    v->deadline += PC_VIDEO_FRAME_NS;
  }
  ++v->presents;
  v->late_ns = 0;
  if (v->measuring) {
    const u64 wait = wait_end - wait_start;
    v->timing = {end, end - start - wait, wait, v->reanchors};
  }
  return 0;
}

int pc_video_pump(PcVideo* v) {
  SDL_UpdateGamepads();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
      v->closed = 1;
    } else if (e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_ESCAPE) {
      v->closed = 1;
    } else if ((e.type == SDL_EVENT_KEY_DOWN || e.type == SDL_EVENT_KEY_UP) && e.key.scancode == SDL_SCANCODE_F11) {
      if (e.type == SDL_EVENT_KEY_DOWN && !e.key.repeat) {
        const bool full = (SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN) != 0;
        char msg[256];
        if (pc_video_set_fullscreen(v, !full, msg, sizeof msg) != 0) std::fprintf(stderr, "pc_game: %s\n", msg);
      }
    } else {
      pc_pad_sdl_handle_event(&e);
    }
  }
  return v->closed;
}

void pc_video_set_late(PcVideo* v, u64 ns) { v->late_ns = ns; }
void pc_video_timing(PcVideoTiming* out, const PcVideo* v) { *out = v->timing; }

void pc_video_measure(PcVideo* v) {
  v->measuring = 1;
  std::fprintf(stderr, "pc_game: perf video=%s renderer=%s vsync=0 target=60Hz\n", SDL_GetCurrentVideoDriver(),
               SDL_GetRendererName(v->renderer));
}

const u8* pc_video_last(const PcVideo* v, u32* width, u32* height) {
  if (!v->last) return nullptr;
  *width = v->last_width, *height = v->last_height;
  return v->last;
}

u32 pc_video_presented(const PcVideo* v) { return v->presents; }
int pc_video_bind(int kind, u16 mask, const char* name) { return pc_pad_sdl_bind(kind, mask, name); }

void pc_video_close(PcVideo* v) {
  if (v) destroy(v);
}

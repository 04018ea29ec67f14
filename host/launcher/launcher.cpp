// The launcher's window and frame loop.
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/files/termsig.h"
#include "host/launcher/launcher_internal.h"
#include "host/video/icon.h"
#include "host/video/video.h"

namespace {

int fail(char* msg, std::size_t size, const char* text) {
  if (msg && size) std::snprintf(msg, size, "%s", text);
  return -1;
}

// "step: SDL's error", or the step alone when SDL has none.
int fail_sdl(char* msg, std::size_t size, const char* step) {
  const char* err = SDL_GetError();
  const bool has = err && err[0];
  if (msg && size) std::snprintf(msg, size, "%s%s%s", step, has ? ": " : "", has ? err : "");
  return -1;
}

void apply_style(float scale) {
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  style.FontSizeBase = 17.0f;
  style._NextFrameFontSizeBase = 17.0f;
  style.WindowPadding = ImVec2(18, 14);
  style.ChildRounding = 6;
  style.FramePadding = ImVec2(10, 5);
  style.FrameRounding = 5;
  style.ItemSpacing = ImVec2(10, 7);
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.065f, 0.08f, 0.115f, 1.0f);
  style.Colors[ImGuiCol_ChildBg] = ImVec4(0.10f, 0.12f, 0.16f, 1.0f);
  style.ScaleAllSizes(scale);
  style.FontScaleDpi = scale;
  ImGui::GetStyle() = style;
}

float interface_scale(SDL_Window* window) {
  float scale = SDL_GetWindowDisplayScale(window);
  const float density = SDL_GetWindowPixelDensity(window);
  if (density > 1) scale /= density;
  return scale < 1 ? 1 : scale;
}

// Everything one run opens, released in the reverse order.
struct Session {
  bool sdl = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* banner = nullptr;
  ImGuiContext* previous = nullptr;
  ImGuiContext* context = nullptr;
  bool platform = false, render = false;
  ~Session() {
    if (banner) SDL_DestroyTexture(banner);
    if (render) ImGui_ImplSDLRenderer3_Shutdown();
    if (platform) ImGui_ImplSDL3_Shutdown();
    if (context) {
      ImGui::DestroyContext(context);
      ImGui::SetCurrentContext(previous);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD);
    pc_term_exit_on_signal(false);
  }
};

// Frames drawn after an event before the launcher waits for the next one:
// enough for a click's press and release and for the navigation highlight.
constexpr int kSettleFrames = 4;

// A held key or button sends no events, but the interface repeats it (a held
// d-pad walks the list): frames go on while one is down.
bool input_held() {
  for (int k = ImGuiKey_NamedKey_BEGIN; k < ImGuiKey_NamedKey_END; ++k)
    if (ImGui::IsKeyDown(static_cast<ImGuiKey>(k))) return true;
  return false;
}

SDL_Texture* load_banner(SDL_Renderer* renderer, int* w, int* h) {
  SDL_Surface* s = pc_launcher_image_decode(pc_launcher_banner_jpg, pc_launcher_banner_jpg_size);
  SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer, s) : nullptr;
  if (s) {
    *w = s->w;
    *h = s->h;
    SDL_DestroySurface(s);
  }
  if (!t) std::fprintf(stderr, "pc_game: launcher banner: %s; showing the text heading\n", SDL_GetError());
  return t;
}

}  // namespace

int launcher_run(PcUserConfig* settings, const char* settings_path, std::vector<u32> steps, DiscCheckFn check,
                 char* msg, std::size_t size) {
  if (!settings) return fail(msg, size, "Launcher needs a configuration");
  Session s;
  pc_app_identity_init();
  // SIGINT, SIGTERM and SIGHUP end the launcher like any other run: with
  // 128 + the signal (SDL would turn the first two into a quiet Quit).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  pc_term_exit_on_signal(true);
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
    fail_sdl(msg, size, "SDL_Init");
    const std::size_t n = msg && size ? std::strlen(msg) : 0;
    if (n < size) std::snprintf(msg + n, size - n, "; %s", PC_VIDEO_NO_DISPLAY_HINT);
    return -1;
  }
  s.sdl = true;
  s.window = SDL_CreateWindow("Orvanta", 800, 660, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
  if (!s.window) return fail_sdl(msg, size, "Create launcher window");
  pc_app_icon_set(s.window);
  SDL_SetWindowMinimumSize(s.window, 560, 390);
  s.renderer = SDL_CreateRenderer(s.window, nullptr);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, "software");
  if (!s.renderer) return fail_sdl(msg, size, "Create launcher renderer");
  const bool vsync = SDL_SetRenderVSync(s.renderer, 1);
  int banner_w = 0, banner_h = 0;
  s.banner = load_banner(s.renderer, &banner_w, &banner_h);

  // The check is against the headers this build was compiled with.
  if (!IMGUI_CHECKVERSION()) return fail(msg, size, "ImGui version or data layout mismatch");
  s.previous = ImGui::GetCurrentContext();
  s.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (!ImGui_ImplSDL3_InitForSDLRenderer(s.window, s.renderer))
    return fail_sdl(msg, size, "Initialize ImGui SDL platform backend");
  s.platform = true;
  if (!ImGui_ImplSDLRenderer3_Init(s.renderer)) return fail_sdl(msg, size, "Initialize ImGui SDL renderer backend");
  s.render = true;

  Script script(std::move(steps));
  if (script.open_pad(msg, size) != 0) return -1;
  Shell shell(settings, settings_path, check ? check : pc_user_disc_check);
  shell.banner = s.banner;
  shell.banner_w = banner_w;
  shell.banner_h = banner_h;
  const SDL_WindowID window_id = SDL_GetWindowID(s.window);

  float scale_in_use = 0;
  int quiet_frames = 0;  // frames drawn since the last event
  for (;;) {
    SDL_Event e;
    bool have = false;
    // MENDED: the launcher redrew the same picture 60 times a second while
    // nothing happened. Once the interface has settled after the last event, sleep until the
    // next one instead of redrawing the same picture; while the system dialog
    // is open or a text field has the cursor, wake now and then to see the
    // dialog's answer and to blink the cursor.
    if (!script.has_steps() && quiet_frames >= kSettleFrames && !input_held()) {
      if (shell.dialog_pending() || ImGui::GetIO().WantTextInput)
        have = SDL_WaitEventTimeout(&e, 100);
      else
        have = SDL_WaitEvent(&e);
    }
    for (; have || SDL_PollEvent(&e); have = false) {
      quiet_frames = 0;
      if (shell.capture_row >= 0 && shell.capture_event(e)) continue;
      ImGui_ImplSDL3_ProcessEvent(&e);
      if (e.type == SDL_EVENT_QUIT) return 0;
      if (e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED && e.window.windowID == window_id && !shell.dialog_pending())
        return 0;
    }
    const float scale = interface_scale(s.window);
    if (std::fabs(scale - scale_in_use) > 0.01f) {
      apply_style(scale);
      scale_in_use = scale;
    }
    ImGui_ImplSDLRenderer3_NewFrame();
    const bool scripted = script.has_steps();
    if (scripted) {
      ++script.frames;
      if (script.run(&shell, s.window, msg, size) != 0) return -1;
    }
    if (script.pad_open()) SDL_UpdateJoysticks();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    const int result = shell.draw(s.window, script.has_steps() ? &script : nullptr);
    ImGui::Render();
    if (!SDL_SetRenderDrawColor(s.renderer, 17, 20, 29, 255) || !SDL_RenderClear(s.renderer))
      return fail_sdl(msg, size, "Clear launcher view");
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), s.renderer);
    if (!SDL_RenderPresent(s.renderer)) return fail_sdl(msg, size, "Present launcher view");
    if (result == 0 || result == 1) return result;
    if (script.frames > 239) return fail(msg, size, "Launcher test script reached its frame limit");
    if (!vsync && !scripted) SDL_Delay(16);
    ++quiet_frames;
  }
}

int pc_launcher_run(PcUserConfig* settings, const char* settings_path, char* msg, std::size_t size) {
  return launcher_run(settings, settings_path, {}, nullptr, msg, size);
}

int pc_launcher_should_open(int option, int disc_known, int skip, int shift_held) {
  if (option == 1) return 1;
  if (option != 0) return 0;
  if (shift_held) return 1;
  return !disc_known && !skip;
}

int pc_launcher_shift_held() {
  if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) return 0;
  SDL_PumpEvents();
  const bool held = (SDL_GetModState() & SDL_KMOD_SHIFT) != 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return held ? 1 : 0;
}

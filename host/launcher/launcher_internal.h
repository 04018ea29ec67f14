// The launcher's own classes: the interface, its folder browser, the dialog
// hand-off and the test-input driver. They live for one launcher run.
#pragma once
#include <SDL3/SDL.h>
#include <imgui.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/launcher/launcher.h"

// Outcome words of a DialogRequest.
inline constexpr int DIALOG_PENDING = 0;
inline constexpr int DIALOG_CANCELLED = 1;
inline constexpr int DIALOG_CHOSEN = 2;
inline constexpr int DIALOG_FAILED = 3;
inline constexpr int DIALOG_TOO_LONG = 4;

// Shared by the launcher and the system dialog's callback, which may run on
// another thread and after the launcher has closed; whichever lets go last
// frees it. The callback writes path before it stores the outcome (release).
struct DialogRequest {
  std::string folder;
  char path[PC_USER_PATH] = {};
  std::atomic<int> outcome{DIALOG_PENDING};
  DialogRequest();
  ~DialogRequest();
  DialogRequest(const DialogRequest&) = delete;
  DialogRequest& operator=(const DialogRequest&) = delete;
};
// Requests not yet freed (the late-callback tests watch it).
int dialog_requests_alive();

// The system dialog's callback; holder is a new std::shared_ptr<DialogRequest>.
void SDLCALL receive_dialog(void* holder, const char* const* files, int filter);
// The folder where browsing starts.
std::string browse_directory(const PcUserConfig* settings, const char* settings_path);
// The path names a disc image by its extension (.chd or .cue, any case).
bool is_disc(const char* path);
// The last component of a path: a browser row's text.
std::string file_name(const std::string& path);

class Browser {
 public:
  struct Entry {
    std::string path;
    bool folder;
  };
  void open(const std::string& folder);
  bool is_open = false;
  std::string folder;
  std::vector<Entry> entries;
  std::string message;  // the last listing error
};

// Controls the test script can aim at.
enum ScriptTargetId {
  T_PAGE0 = 0,  // .. T_PAGE0 + 5
  T_BROWSE = 6,
  T_BROWSER_LAST_DISC = 7,
  T_SCALE_PLUS = 8,
  T_FULLSCREEN = 9,
  T_LINEAR = 10,
  T_INTEGER = 11,
  T_MONITOR_PLUS = 12,
  T_LATENCY_PLUS = 13,
  T_VOLUME_PLUS = 14,
  T_MUTE = 15,
  T_BIND_KEY = 16,
  T_BIND_PAD = 17,
  T_BIND_KEY_RESET = 18,
  T_RESET_ALL = 19,
  T_CARD1 = 20,
  T_CARD2_ENABLE = 21,
  T_CARD2 = 22,
  T_RENDERER = 23,
  T_RENDERER_SOFTWARE = 24,
  T_SKIP = 25,
  T_START = 26,
  T_QUIT = 27,
  SCRIPT_TARGETS = 28,
};

// Step codes beyond the targets.
inline constexpr u32 STEP_ESCAPE = 28;
inline constexpr u32 STEP_CLOSE = 29;
inline constexpr u32 STEP_QUIT_IF_DIALOG = 30;
inline constexpr u32 STEP_CANCEL_DIALOG = 31;
inline constexpr u32 STEP_KEY_K = 32;
inline constexpr u32 STEP_PAD_NORTH = 33;
// A step aims with the mouse, or in key mode with the key in its upper half:
// an ImGuiKey, or SCRIPT_PAD with a virtual gamepad button.
inline constexpr u32 SCRIPT_PAD = 0x8000;
constexpr u32 script_step(u32 code, u32 mode = 0) { return code | mode << 16; }

struct ScriptTarget {
  ImVec2 centre;
  bool visible;
  bool focused;
};

class Shell;

// The disc check the launcher uses (pc_user_disc_check unless a test gives its own).
using DiscCheckFn = int (*)(const char* disc_path, char* msg, std::size_t size);

class Script {
 public:
  explicit Script(std::vector<u32> steps);
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  bool has_steps() const { return index < steps.size(); }
  // Opens the virtual gamepad when a step aims with one; 0 or -1 with the message.
  int open_pad(char* msg, std::size_t size);
  // One step's work for this frame; 0, or -1 with the message.
  int run(Shell* shell, SDL_Window* window, char* msg, std::size_t size);
  // Called after each control the script can aim at.
  void mark(int target);
  bool pad_open() const { return pad != nullptr; }
  int frames = 0;

 private:
  void next();
  int press_pad(int button, bool down, char* msg, std::size_t size);
  std::vector<u32> steps;
  std::size_t index = 0;
  int click = 0;  // 0 idle, 1 press next, 2 release next
  u32 mode = 0;
  u32 held = 0;  // the key pressed last frame, still to be released
  bool reached = false;
  ScriptTarget targets[SCRIPT_TARGETS] = {};
  SDL_JoystickID pad_id = 0;
  SDL_Joystick* pad = nullptr;
};

class Shell {
 public:
  Shell(PcUserConfig* settings, const char* settings_path, DiscCheckFn check = pc_user_disc_check);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  // One frame; 0 quit, 1 start, 2 go on.
  int draw(SDL_Window* window, Script* script);
  void binding(int button, int device, Script* script);
  void check_disc();
  void set_disc(const char* path);
  // The frame loop's part of a capture: true when the event was taken.
  bool capture_event(const SDL_Event& e);
  bool dialog_pending() const { return dialog != nullptr; }
  // The test script's cancel: outcome 1 unless the callback answered first.
  void cancel_dialog();
  // Start pressed: 1 when the disc is verified and the settings saved, else 2.
  int start();

  PcUserConfig* settings;
  std::string settings_path;  // empty: none
  bool has_path;
  int page = 0;
  Browser browser;
  std::string selection, status, bottom;
  bool verified = false;
  int capture_row = -1;
  int capture_device = 0;
  Uint64 capture_since = 0;  // events older than the capture are not its input
  std::shared_ptr<DialogRequest> dialog;
  DiscCheckFn disc_check;
  SDL_Texture* banner = nullptr;
  int banner_w = 0, banner_h = 0;

 private:
  SDL_Window* window_ = nullptr;
  void draw_disc(Script* script);
  void draw_display(Script* script);
  void draw_audio(Script* script);
  void draw_controls(Script* script);
  void draw_cards(Script* script);
  void draw_advanced(Script* script);
  void draw_browser(Script* script);
  void browse(SDL_Window* window);
  void start_capture(int row, int device);
};

// The launcher with a test script (empty for the player).
int launcher_run(PcUserConfig* settings, const char* settings_path, std::vector<u32> steps, DiscCheckFn check,
                 char* msg, std::size_t size);

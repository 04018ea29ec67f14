// The launcher's interface: the heading, the page list, the six pages and
// Start and Quit. Every control writes the live settings at once.
#include <algorithm>
#include <cstring>
#include <memory>

#include "host/launcher/launcher_internal.h"
#include "host/video/pad_sdl.h"

namespace {

constexpr const char* k_pages[] = {"Disc", "Display", "Audio", "Controls", "Memory cards", "Advanced"};
constexpr int k_page_disc = 0;
constexpr int k_page_cards = 4;

bool checkbox(const char* label, i32* value) {
  bool b = *value != 0;
  const bool changed = ImGui::Checkbox(label, &b);
  if (changed) *value = b ? 1 : 0;
  return changed;
}

// "-", the value's text and "+" on one line.
void stepper(const char* id, bool can_lower, bool can_raise, bool* lower, bool* raise, Script* script, int plus_target) {
  ImGui::PushID(id);
  ImGui::BeginDisabled(!can_lower);
  *lower = ImGui::Button("-");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!can_raise);
  *raise = ImGui::Button("+");
  ImGui::EndDisabled();
  if (script && plus_target >= 0) script->mark(plus_target);
  ImGui::PopID();
}

void wrapped(const std::string& text) {
  if (!text.empty()) ImGui::TextWrapped("%s", text.c_str());
}

}  // namespace

const char* pc_launcher_binding_label(const PcUserConfig* settings, int button, int gamepad) {
  if (!settings || button < 0 || button >= PC_USER_BUTTONS) return "None";
  const char* stored = gamepad ? settings->gamepad[button] : settings->keyboard[button];
  if (stored[0]) return stored;
  const char* def =
      pc_pad_sdl_default_name(gamepad ? PC_PAD_GAMEPAD : PC_PAD_KEYBOARD, static_cast<u16>(1u << button));
  return def && def[0] ? def : "None";
}

Shell::Shell(PcUserConfig* cfg, const char* path, DiscCheckFn check)
    : settings(cfg), settings_path(path ? path : ""), has_path(path != nullptr), disc_check(check) {
  check_disc();
}

Shell::~Shell() {
  // The callback may still hold its share of the request; ours goes here.
  dialog.reset();
  browser.entries.clear();
}

void Shell::check_disc() {
  verified = false;
  if (!settings->disc[0]) {
    status = "Select a CHD or CUE image.";
    return;
  }
  char msg[512];
  msg[0] = 0;
  if (disc_check(settings->disc, msg, sizeof msg) == 0) {
    // A message beside success says what could not be checked.
    status = msg[0] ? msg : "Orvanta (USA) disc verified.";
    verified = true;
  } else {
    status = msg;
  }
}

void Shell::start_capture(int row, int device) {
  capture_row = row;
  capture_device = device;
  capture_since = SDL_GetTicksNS();
}

bool Shell::capture_event(const SDL_Event& e) {
  if (capture_row < 0) return false;
  if (e.type == SDL_EVENT_KEY_DOWN && e.key.scancode == SDL_SCANCODE_ESCAPE) {
    capture_row = -1;
    return true;
  }
  // An input that was on its way before the capture began is not its answer
  // (the press that started it, for one).
  if (e.common.timestamp < capture_since) return false;
  const char* name = nullptr;
  if (capture_device == PC_PAD_KEYBOARD) {
    if (e.type == SDL_EVENT_KEY_DOWN && !e.key.repeat) {
      name = SDL_GetScancodeName(e.key.scancode);
      // The window keeps F11, and a name that does not lead back to its key
      // would be refused at every start.
      if (e.key.scancode == SDL_SCANCODE_F11 || !name || SDL_GetScancodeFromName(name) != e.key.scancode)
        name = nullptr;
    }
  } else if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
    name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(e.gbutton.button));
  } else if (e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION && e.gaxis.value >= 16384) {
    if (e.gaxis.axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER) name = "left_trigger";
    if (e.gaxis.axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) name = "right_trigger";
  }
  const std::size_t len = name ? std::strlen(name) : 0;
  if (len == 0 || len >= PC_USER_BINDING) return false;
  char* slot = capture_device == PC_PAD_KEYBOARD ? settings->keyboard[capture_row] : settings->gamepad[capture_row];
  std::memcpy(slot, name, len + 1);
  capture_row = -1;
  return true;
}

int Shell::draw(SDL_Window* window, Script* script) {
  window_ = window;
  if (dialog) {
    const int outcome = dialog->outcome.load(std::memory_order_acquire);
    if (outcome == DIALOG_CHOSEN) {
      set_disc(dialog->path);
    } else if (outcome == DIALOG_FAILED) {
      browser.open(browse_directory(settings, has_path ? settings_path.c_str() : nullptr));
    } else if (outcome == DIALOG_TOO_LONG) {
      selection = "The selected path is too long.";
    }
    if (outcome != DIALOG_PENDING) dialog.reset();
  }

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::Begin("Launcher", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float fs = ImGui::GetFontSize();

  if (banner && banner_w > 0) {
    const ImVec2 at = ImGui::GetWindowPos();
    const float w = ImGui::GetWindowWidth();
    const float h = w * static_cast<float>(banner_h) / static_cast<float>(banner_w);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(at, ImVec2(at.x + w, at.y + h), false);
    dl->AddImage(ImTextureRef(reinterpret_cast<ImTextureID>(banner)), at, ImVec2(at.x + w, at.y + h));
    dl->PopClipRect();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, at.y + h + style.ItemSpacing.y));
    ImGui::Dummy(ImVec2(0, 0));
  } else {
    ImGui::PushFont(nullptr, 22.0f);
    ImGui::TextUnformatted("Orvanta");
    ImGui::PopFont();
  }
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();

  const int spacings = bottom.empty() ? 2 : 5;
  const float height =
      std::max(fs, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeight() - spacings * style.ItemSpacing.y);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.FramePadding.x, style.FramePadding.x));
  const bool pages_open = ImGui::BeginChild("Pages", ImVec2(10 * fs, height),
                                            ImGuiChildFlags_NavFlattened | ImGuiChildFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
  if (pages_open) {
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
    for (int i = 0; i < 6; ++i) {
      if (ImGui::Selectable(k_pages[i], page == i, ImGuiSelectableFlags_None, ImVec2(0, 1.65f * fs))) {
        page = i;
        capture_row = -1;
      }
      if (script) script->mark(T_PAGE0 + i);
    }
    ImGui::PopStyleVar();
  }
  ImGui::EndChild();
  ImGui::SameLine();
  if (ImGui::BeginChild("Settings", ImVec2(0, height), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened)) {
    switch (page) {
      case 0: draw_disc(script); break;
      case 1: draw_display(script); break;
      case 2: draw_audio(script); break;
      case 3: draw_controls(script); break;
      case 4: draw_cards(script); break;
      default: draw_advanced(script); break;
    }
  }
  ImGui::EndChild();

  ImGui::Separator();
  wrapped(bottom);
  const float bw = 5 * fs;
  const float right = ImGui::GetContentRegionAvail().x - (2 * bw + style.ItemSpacing.x);
  if (right > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + right);
  ImGui::BeginDisabled(dialog_pending() || capture_row >= 0 || !verified);
  const bool start_pressed = ImGui::Button("Start", ImVec2(bw, 0));
  ImGui::EndDisabled();
  if (script) script->mark(T_START);
  ImGui::SameLine();
  ImGui::BeginDisabled(dialog_pending());
  const bool quit_pressed = ImGui::Button("Quit", ImVec2(bw, 0));
  ImGui::EndDisabled();
  if (script) script->mark(T_QUIT);
  ImGui::End();

  if (quit_pressed) return 0;
  if (!dialog_pending() && capture_row < 0 && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) return 0;
  if (!start_pressed) return 2;
  return start();
}

int Shell::start() {
  check_disc();
  if (!verified) {
    bottom = status;
    page = k_page_disc;
    return 2;
  }
  auto copy = std::make_unique<PcUserConfig>(*settings);
  pc_user_config_add_recent(copy.get(), copy->disc);
  if (!has_path) {
    *settings = *copy;
    return 1;
  }
  // MENDED: card paths were saved as typed; each is resolved once, beside the
  // settings file, and the resolved path is what is saved and used: a
  // relative text would name another file for the run than for the next load.
  char* cards[2] = {copy->card1, copy->card2_path};
  for (char* card : cards) {
    char out[PC_USER_PATH];
    if (!card[0]) continue;
    if (pc_user_disc_path(settings_path.c_str(), card, out, sizeof out) != 0) {
      bottom = "A memory card path is too long or cannot be resolved.";
      page = k_page_cards;
      return 2;
    }
    std::memcpy(card, out, sizeof out);
  }
  char msg[1024];
  if (pc_user_config_save(settings_path.c_str(), copy.get(), msg, sizeof msg) != 0) {
    bottom = msg;
    return 2;
  }
  *settings = *copy;
  return 1;
}

void Shell::draw_disc(Script* script) {
  ImGui::TextUnformatted("Disc image");
  ImGui::TextWrapped("%s", settings->disc);
  ImGui::TextWrapped("%s", status.c_str());
  ImGui::BeginDisabled(dialog_pending());
  if (ImGui::Button("Browse")) browse(window_);
  if (script) script->mark(T_BROWSE);
  if (!browser.is_open && settings->recent[0][0]) {
    if (ImGui::BeginCombo("Recent discs", "Choose a recent image")) {
      for (int i = 0; i < PC_USER_RECENT && settings->recent[i][0]; ++i) {
        ImGui::PushID(i);
        if (ImGui::Selectable(settings->recent[i])) set_disc(settings->recent[i]);
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
  }
  ImGui::EndDisabled();
  if (dialog_pending()) ImGui::TextUnformatted("Waiting for the system file picker...");
  wrapped(selection);
  if (browser.is_open) draw_browser(script);
}

void Shell::draw_display(Script* script) {
  bool lower, raise;
  ImGui::TextUnformatted("Window scale");
  ImGui::PushID("scale");
  ImGui::BeginDisabled(settings->scale < 2);
  lower = ImGui::Button("-");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::Text("%dx", settings->scale);
  ImGui::SameLine();
  ImGui::BeginDisabled(settings->scale > 7);
  raise = ImGui::Button("+");
  ImGui::EndDisabled();
  if (script) script->mark(T_SCALE_PLUS);
  ImGui::PopID();
  if (lower && settings->scale >= 2) --settings->scale;
  if (raise && settings->scale <= 7) ++settings->scale;

  checkbox("Fullscreen", &settings->fullscreen);
  if (script) script->mark(T_FULLSCREEN);
  if (ImGui::RadioButton("Nearest", settings->filter == 0)) settings->filter = 0;
  ImGui::SameLine();
  if (ImGui::RadioButton("Linear", settings->filter == 1)) settings->filter = 1;
  if (script) script->mark(T_LINEAR);
  if (ImGui::RadioButton("Fit 4:3", settings->fit == 0)) settings->fit = 0;
  ImGui::SameLine();
  if (ImGui::RadioButton("Integer scale", settings->fit == 1)) settings->fit = 1;
  if (script) script->mark(T_INTEGER);
  ImGui::SameLine();
  if (ImGui::RadioButton("Stretch", settings->fit == 2)) settings->fit = 2;

  int displays = 0;
  SDL_free(SDL_GetDisplays(&displays));
  ImGui::AlignTextToFramePadding();
  ImGui::Text("%s: %d", "Monitor", settings->monitor);
  ImGui::SameLine();
  stepper("monitor", settings->monitor > 0, settings->monitor < displays, &lower, &raise, script, T_MONITOR_PLUS);
  if (lower && settings->monitor > 0) --settings->monitor;
  if (raise && settings->monitor < displays) ++settings->monitor;
  ImGui::TextUnformatted("0 uses the primary monitor.");
}

void Shell::draw_audio(Script* script) {
  bool lower, raise;
  ImGui::TextWrapped("Leave latency at 0 to use the audio backend default.");
  i32& latency = settings->audio_latency;
  ImGui::AlignTextToFramePadding();
  ImGui::Text("%s: %d", "Latency (ms)", latency);
  ImGui::SameLine();
  stepper("latency", latency > 0, latency < 180, &lower, &raise, script, T_LATENCY_PLUS);
  if (lower) latency = latency == 20 ? 0 : latency > 0 ? latency - 1 : latency;
  if (raise) latency = latency == 0 ? 20 : latency < 180 ? latency + 1 : latency;
  i32& volume = settings->volume;
  ImGui::AlignTextToFramePadding();
  ImGui::Text("%s: %d", "Volume (%)", volume);
  ImGui::SameLine();
  stepper("volume", volume > 0, volume < 100, &lower, &raise, script, T_VOLUME_PLUS);
  if (lower && volume > 0) --volume;
  if (raise && volume < 100) ++volume;
  checkbox("Mute", &settings->mute);
  if (script) script->mark(T_MUTE);
}

void Shell::binding(int button, int device, Script* script) {
  const bool captured = capture_row == button && capture_device == device;
  const char* label = captured ? "Press input..." : pc_launcher_binding_label(settings, button, device);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushID(button * 2 + device);
  const float reset_w = ImGui::CalcTextSize("Reset").x + 2 * style.FramePadding.x;
  const float w = std::max(2 * ImGui::GetFontSize(), ImGui::GetContentRegionAvail().x - reset_w - style.ItemSpacing.x);
  char id[96];
  std::snprintf(id, sizeof id, "%s###bind", label);
  if (ImGui::Button(id, ImVec2(w, 0))) start_capture(button, device);
  if (script && button == 0) script->mark(device == PC_PAD_KEYBOARD ? T_BIND_KEY : T_BIND_PAD);
  ImGui::SameLine();
  if (ImGui::Button("Reset")) (device == PC_PAD_KEYBOARD ? settings->keyboard : settings->gamepad)[button][0] = 0;
  if (script && button == 0 && device == PC_PAD_KEYBOARD) script->mark(T_BIND_KEY_RESET);
  ImGui::PopID();
}

void Shell::draw_controls(Script* script) {
  ImGui::TextUnformatted(capture_row >= 0 ? "Press a new input or Esc to cancel."
                                          : "Select a binding to capture an input.");
  if (ImGui::Button("Reset all bindings")) {
    for (int i = 0; i < PC_USER_BUTTONS; ++i) settings->keyboard[i][0] = settings->gamepad[i][0] = 0;
    capture_row = -1;
  }
  if (script) script->mark(T_RESET_ALL);
  const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH;
  if (ImGui::BeginTable("Bindings", 3, flags, ImVec2(0, ImGui::GetContentRegionAvail().y))) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Button", ImGuiTableColumnFlags_WidthFixed, 6 * ImGui::GetFontSize());
    ImGui::TableSetupColumn("Keyboard");
    ImGui::TableSetupColumn("Gamepad");
    ImGui::TableHeadersRow();
    for (int b = 0; b < PC_USER_BUTTONS; ++b) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(pc_user_button_name(b));
      ImGui::TableSetColumnIndex(1);
      binding(b, PC_PAD_KEYBOARD, script);
      ImGui::TableSetColumnIndex(2);
      binding(b, PC_PAD_GAMEPAD, script);
    }
    ImGui::EndTable();
  }
}

void Shell::draw_cards(Script* script) {
  ImGui::InputTextWithHint("Card 1", "Default player card", settings->card1, PC_USER_PATH);
  if (script) script->mark(T_CARD1);
  checkbox("Enable card 2", &settings->card2);
  if (script) script->mark(T_CARD2_ENABLE);
  ImGui::BeginDisabled(!settings->card2);
  ImGui::InputTextWithHint("Card 2", "Default player card", settings->card2_path, PC_USER_PATH);
  ImGui::EndDisabled();
  if (script) script->mark(T_CARD2);
}

void Shell::draw_advanced(Script* script) {
  const bool open = ImGui::BeginCombo("Renderer", settings->renderer);
  if (!open && script) script->mark(T_RENDERER);
  if (open) {
    auto choose = [&](const char* name) {
      if (ImGui::Selectable(name, std::strcmp(settings->renderer, name) == 0))
        std::snprintf(settings->renderer, sizeof settings->renderer, "%s", name);
    };
    choose("auto");
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetRenderDriver(i);
      if (!name || std::strlen(name) > 31 || !pc_user_renderer_available(name)) continue;
      choose(name);
      if (script && std::strcmp(name, "software") == 0) script->mark(T_RENDERER_SOFTWARE);
    }
    ImGui::EndCombo();
  }
  checkbox("Skip launcher on startup", &settings->skip);
  if (script) script->mark(T_SKIP);
}

// Choosing the disc: the system's open-file dialog, the in-window folder
// browser and the recent list.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/launcher/launcher_internal.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_requests_alive{0};

const SDL_DialogFileFilter k_filters[] = {
    {"Disc images", "chd;cue"},
    {"CHD", "chd"},
    {"CUE", "cue"},
};

// The absolute, lexically normal form of an existing folder, or "".
std::string existing_folder(const fs::path& p) {
  std::error_code ec;
  if (p.empty() || !fs::is_directory(p, ec)) return {};
  fs::path a = fs::absolute(p, ec);
  if (ec) return {};
  std::string s = a.lexically_normal().string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Windows paths separate with either slash; elsewhere '\\' is a name's own.
#ifdef _WIN32
constexpr const char* k_separators = "/\\";
#else
constexpr const char* k_separators = "/";
#endif

}  // namespace

std::string file_name(const std::string& path) {
  std::size_t slash = path.find_last_of(k_separators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

DialogRequest::DialogRequest() { g_requests_alive.fetch_add(1); }
DialogRequest::~DialogRequest() { g_requests_alive.fetch_sub(1); }
int dialog_requests_alive() { return g_requests_alive.load(); }

void SDLCALL receive_dialog(void* holder, const char* const* files, int) {
  auto* share = static_cast<std::shared_ptr<DialogRequest>*>(holder);
  DialogRequest& req = **share;
  int outcome;
  // zenity reports a cancel as one empty path, not as an empty list.
  if (!files) {
    outcome = DIALOG_FAILED;
  } else if (!files[0] || !files[0][0]) {
    outcome = DIALOG_CANCELLED;
  } else if (std::strlen(files[0]) < sizeof req.path) {
    std::memcpy(req.path, files[0], std::strlen(files[0]) + 1);
    outcome = DIALOG_CHOSEN;
  } else {
    outcome = DIALOG_TOO_LONG;
  }
  req.outcome.store(outcome, std::memory_order_release);
  delete share;
}

bool is_disc(const char* path) {
  if (!path) return false;
  const std::size_t len = std::strlen(path);
  const char* name = path + len;
  while (name > path && !std::strchr(k_separators, name[-1])) --name;
  const char* dot = std::strrchr(name, '.');
  if (!dot || dot == name || std::strlen(dot) != 4) return false;
  char ext[5];
  for (int i = 0; i < 4; ++i) ext[i] = static_cast<char>(dot[i] >= 'A' && dot[i] <= 'Z' ? dot[i] + 32 : dot[i]);
  ext[4] = 0;
  return std::strcmp(ext, ".chd") == 0 || std::strcmp(ext, ".cue") == 0;
}

std::string browse_directory(const PcUserConfig* settings, const char* settings_path) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) cwd.clear();
  fs::path base = cwd;
  if (settings_path && settings_path[0]) {
    fs::path parent = fs::path(settings_path).parent_path();
    if (!parent.empty()) base = parent;
  }
  if (settings && settings->disc[0]) {
    std::string folder = existing_folder((base / settings->disc).parent_path());
    if (!folder.empty()) return folder;
  }
  std::string folder = existing_folder(base);
  if (!folder.empty()) return folder;
  return cwd.empty() ? std::string("/") : cwd.string();
}

void Browser::open(const std::string& where) {
  is_open = true;
  folder = where;
  entries.clear();
  message.clear();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& item = *it;
    std::error_code tec;
    fs::file_status st = item.symlink_status(tec);
    if (tec || st.type() == fs::file_type::symlink || st.type() == fs::file_type::unknown) st = item.status(tec);
    if (tec) continue;  // a broken link
    const std::string path = item.path().string();
    if (st.type() == fs::file_type::directory) {
      entries.push_back({path, true});
    } else if (is_disc(path.c_str())) {
      std::error_code rec;
      if (fs::is_regular_file(item.path(), rec)) entries.push_back({path, false});
    }
  }
  if (ec) message = ec.message();
  // Folders first, then by name in code-value order (no locale).
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return file_name(a.path) < file_name(b.path);
  });
}

void Shell::set_disc(const char* path) {
  if (std::strlen(path) >= PC_USER_PATH) {
    selection = "The selected path is too long.";
    return;
  }
  if (!is_disc(path)) {
    selection = "Select a CHD or CUE file.";
    return;
  }
  std::memmove(settings->disc, path, std::strlen(path) + 1);
  check_disc();
  bottom.clear();
  selection.clear();
  browser.is_open = false;
}

void Shell::browse(SDL_Window* window) {
  selection.clear();
  auto req = std::make_shared<DialogRequest>();
  req->folder = browse_directory(settings, has_path ? settings_path.c_str() : nullptr);
  dialog = req;  // a request still held from before is let go here
  auto* holder = new std::shared_ptr<DialogRequest>(req);
  // The callback may run inside this call (no dialog available) or later on
  // another thread; either way it only touches the request.
  SDL_ShowOpenFileDialog(receive_dialog, holder, window, k_filters, SDL_arraysize(k_filters), req->folder.c_str(),
                         false);
}

void Shell::cancel_dialog() {
  if (!dialog) return;
  int expected = DIALOG_PENDING;
  dialog->outcome.compare_exchange_strong(expected, DIALOG_CANCELLED, std::memory_order_acq_rel);
}

void Shell::draw_browser(Script* script) {
  ImGui::Separator();
  ImGui::TextWrapped("%s", browser.folder.c_str());
  const fs::path here(browser.folder);
  const bool root = !here.has_parent_path() || here.parent_path() == here;
  ImGui::BeginDisabled(root);
  const bool up = ImGui::Button("Up");
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Close")) {
    browser.is_open = false;
    return;
  }
  if (!browser.message.empty())
    ImGui::TextWrapped("%s", browser.message.c_str());
  else if (browser.entries.empty())
    ImGui::TextUnformatted("No folders or disc images here.");
  const Browser::Entry* chosen = nullptr;
  if (ImGui::BeginChild("Files", ImVec2(0, 0), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened)) {
    for (std::size_t i = 0; i < browser.entries.size(); ++i) {
      const Browser::Entry& e = browser.entries[i];
      std::string label = file_name(e.path) + (e.folder ? "/" : "");
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(label.c_str(), false, ImGuiSelectableFlags_None, ImVec2(0, 0))) chosen = &e;
      ImGui::PopID();
      if (script && !e.folder && ImGui::IsItemVisible()) script->mark(T_BROWSER_LAST_DISC);
    }
  }
  ImGui::EndChild();
  if (up && !root) {
    browser.open(here.parent_path().string());
  } else if (chosen) {
    const Browser::Entry e = *chosen;
    if (e.folder)
      browser.open(e.path);
    else
      set_disc(e.path.c_str());
  }
}

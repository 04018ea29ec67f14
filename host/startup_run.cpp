// The start-up steps, in their order: data root, options, player settings,
// disc and boot executable, cards, harness outputs, observers, function
// tables, kernel and clock, the first checkpoint, then the frame loop.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/card/card.h"
#include "console/card/cardhost.h"
#include "console/cd/boot_exe.h"
#include "console/cd/cd_drive.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/kernel/kernel.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"
#include "console/sound/sound_clock.h"
#include "harness/padphase.h"
#include "harness/ramhash.h"
#include "harness/runctl.h"
#include "harness/soundtrace.h"
#include "harness/spusnap.h"
#include "harness/vrel.h"
#include "harness/wav.h"
#include "harness/out_files.h"
#include "host/audio/audio.h"
#include "host/files/files.h"
#include "host/launcher/launcher.h"
#include "host/startup.h"
#include "host/video/pad_sdl.h"
#include "host/video/video.h"

namespace {

// A binding the input side refuses. The place is the settings file, with
// its line when the binding came from one.
void warn_binding(const char* settings, u32 line, bool keyboard, int button) {
  std::string place = pc_user_printable(settings);
  if (line) place += ":" + std::to_string(line);
  std::fprintf(stderr,
               keyboard ? "pc_game: config %s: invalid keyboard.%s; using default\n"
                        : "pc_game: config %s: invalid gamepad.%s; using default\n",
               place.c_str(), pc_user_button_name(button));
}

// Reserved names: at most two RAM-hash files, a WAV, the snapshot files, then
// three per card.
constexpr int kOutputsMax = 3 + 1 + PC_SNAP_MAX + 6;

struct Run {
  PcStartupOptions opts;
  const char* root;
  char disc[PC_USER_PATH];
  PcUserPaths paths;
  PcUserConfig settings;
  int have_settings;
  PcCardOptions card[2];
  PcOutName outputs[kOutputsMax];
  int output_count;
  int ramhash_outputs;
  int snap_outputs;  // after the WAV
  PcBootExe exe;
  PcRamHash* ramhash;
  PcFrontend* frontend;
  PcAudioOut* audio;
};

Run g_run;

// A regular file that opens for reading (a FIFO is never opened for real).
bool readable(const char* path) {
  std::FILE* f = nullptr;
  if (pc_win_fopen_regular(path, &f) != 0) return false;
  std::fclose(f);
  return true;
}

// Opens for reading when it can; 1 opened, 0 missing, -1 there but refused.
int probe(const char* path) {
  std::FILE* f = nullptr;
  int kind = pc_win_fopen_regular(path, &f);
  if (kind == 0) {
    std::fclose(f);
    return 1;
  }
  return kind < 0 && errno == ENOENT ? 0 : -1;
}

void default_disc(const char* root, const char* form, char* out) {
  std::snprintf(out, PC_USER_PATH, form, root);
}

// The card files reserved so far, after the run's own outputs.
int check_outputs(Run* r, char* msg, std::size_t size) {
  PcCardReservedName cards[6];
  u32 n = pc_cardhost_reserved(cards, 6);
  int wav = r->opts.audio_wav ? 1 : 0;
  int own = r->ramhash_outputs + wav + r->snap_outputs;
  int count = own;
  for (u32 k = 0; k < n && count < kOutputsMax; ++k, ++count) {
    static_assert(sizeof cards[k].name == sizeof r->outputs[count].path);
    std::memcpy(r->outputs[count].path, cards[k].name, sizeof cards[k].name);
    std::memcpy(r->outputs[count].real, cards[k].short_name, sizeof cards[k].short_name);
  }
  for (int k = 0; k < own; ++k) {
    const PcOutName& o = r->outputs[k];
    if (pc_out_name_listed(o.path, o.real, r->outputs + own, count - own)) {
      std::snprintf(msg, size, "%s",
                    k < r->ramhash_outputs         ? "--ramhash/--ramlines"
                    : k < r->ramhash_outputs + wav ? "--audio-wav"
                                                   : "--spu-snaps");
      return -1;
    }
  }
  r->output_count = count;
  if (pc_frontend_check(&r->opts.fe, r->root, r->outputs, count, msg, size) != 0) return -2;
  return count;
}

// The performance log and the tracing-link log side by side: both confined
// outputs, and not one file.
int check_perf_and_link_logs(const Run* r, char* msg, std::size_t size) {
  PcOutTarget perf, link;
  char err[512];
  if (check_one(&perf, r->root, r->opts.fe.perf_log, err, sizeof err) != 0) {
    std::snprintf(msg, size, "--perf-log: %s", err);
    return -1;
  }
  if (check_one(&link, r->root, r->opts.vrel.log, err, sizeof err) != 0) {
    std::snprintf(msg, size, "--vrel-log: %s", err);
    return -1;
  }
  PcOutName a{}, b{};
  std::memcpy(a.path, perf.path, sizeof perf.path);
  std::memcpy(a.real, perf.real, sizeof perf.real);
  std::memcpy(b.path, link.path, sizeof link.path);
  std::memcpy(b.real, link.real, sizeof link.real);
  if (pc_out_name_same(&a, &b)) {
    std::snprintf(msg, size, "the performance log and the tracing-link log are one file: %s", perf.path);
    return -1;
  }
  return 0;
}

// MENDED: the window rules, the sound-snapshot sink, the two logs and the
// tracing link were checked after the settings file was created and the
// launcher had run; refusals that follow from the command line alone come
// before the launcher runs or any file (settings, cards, logs) is written.
int refuse_before_files(Run* r) {
  char msg[PC_USER_PATH + 512];
  const PcStartupOptions* o = &r->opts;
  if (pc_startup_check_window(o, msg, sizeof msg) != 0) return usage(msg);
  int window = o->fe.window || (o->play && !o->headless);
  if (o->spu_snaps_list && !o->audio_wav && !o->no_audio && !window)
    return setup_error("--spu-snaps", "needs a sound sink (--audio-wav FILE, --no-audio, or --window with a device)");
  if (o->fe.perf_log && o->vrel.log && check_perf_and_link_logs(r, msg, sizeof msg) != 0)
    return setup_error("--perf-log/--vrel-log", msg);
  // This build has no tracing link: its start always refuses.
  if (o->vrel_any && pc_vrel_start(&o->vrel, r->root, msg, sizeof msg) != 0) return setup_error("--vrel-log", msg);
  return 0;
}

// Player mode: the player's settings, the launcher, the disc and the cards they name.
int player_mode(Run* r, int* quit) {
  char msg[PC_USER_PATH + 256];
  PcStartupOptions* o = &r->opts;
  if (pc_user_paths(&r->paths, msg, sizeof msg) != 0) return setup_error("player settings", msg);
  int created = 0;
  int may_create = o->headless || o->launcher == PC_LAUNCHER_NEVER;
  if (pc_user_config_load(r->paths.settings, &r->settings, may_create ? &created : nullptr, msg, sizeof msg) != 0)
    return setup_error("player settings", msg);
  r->have_settings = 1;
  std::fprintf(stderr, "pc_game: player config: %s\n", r->paths.settings);

  if (!o->disc) {
    char path[PC_USER_PATH];
    default_disc(r->root, "%s/disks/us/QOR.cue", path);
    if (!readable(path)) default_disc(r->root, "%s/disks/us/ORVANTA.chd", path);
    if (readable(path)) std::snprintf(r->disc, sizeof r->disc, "%s", path);
  } else {
    std::snprintf(r->disc, sizeof r->disc, "%s", o->disc);
  }

  if (!o->headless) {
    int option = o->launcher == PC_LAUNCHER_OPEN ? 1 : o->launcher == PC_LAUNCHER_NEVER ? 2 : 0;
    int disc_known = r->disc[0] != 0;
    // Shift is asked only when the launcher would otherwise stay closed.
    int shift = option == 0 && (disc_known || r->settings.skip) ? pc_launcher_shift_held() : 0;
    if (pc_launcher_should_open(option, disc_known, r->settings.skip, shift)) {
      if (disc_known) {
        char full[PC_USER_PATH];
        if (pc_user_resolve_path(r->disc, full) != 0) {
          std::snprintf(msg, sizeof msg, "cannot resolve %s: %s", r->disc, std::strerror(errno));
          return setup_error("launcher disc path", msg);
        }
        std::snprintf(r->settings.disc, sizeof r->settings.disc, "%s", full);
      }
      int rc = pc_launcher_run(&r->settings, r->paths.settings, msg, sizeof msg);
      if (rc < 0) return setup_error("launcher", msg);
      if (rc == 0) {
        *quit = 1;  // the player closed it
        return 0;
      }
      std::snprintf(r->disc, sizeof r->disc, "%s", r->settings.disc);
    } else {
      // Without a settings file one is made now.
      PcStat st{};
      if (!created && pc_win_stat(r->paths.settings, &st) != 0 &&
          pc_user_config_load(r->paths.settings, &r->settings, &created, msg, sizeof msg) != 0)
        return setup_error("player settings", msg);
    }
  }

  if (!o->headless) {
    PcFrontendOptions* fe = &o->fe;
    fe->window = 1;
    fe->settings = &r->settings;
    if (!o->scale_given) fe->scale = r->settings.scale;
    if (r->settings.fullscreen) fe->fullscreen = 1;
    if (!o->latency_given && !o->no_audio)
      o->latency_frames = static_cast<u32>(r->settings.audio_latency * 441 / 10);
    o->gain = r->settings.mute ? 0.0f : static_cast<float>(r->settings.volume) / 100.0f;
  }

  for (int b = 0; b < PC_USER_BUTTONS; ++b) {
    u16 mask = static_cast<u16>(1u << b);
    if (r->settings.keyboard[b][0] && pc_video_bind(PC_PAD_KEYBOARD, mask, r->settings.keyboard[b]) != 0)
      warn_binding(r->paths.settings, r->settings.keyboard_line[b], true, b);
    if (r->settings.gamepad[b][0] && pc_video_bind(PC_PAD_GAMEPAD, mask, r->settings.gamepad[b]) != 0)
      warn_binding(r->paths.settings, r->settings.gamepad_line[b], false, b);
  }

  if (!r->disc[0]) std::snprintf(r->disc, sizeof r->disc, "%s", r->settings.disc);
  if (!r->disc[0]) {
    std::fprintf(stderr,
                 "pc_game: %s %s. Choose your own disc there with disc=/absolute/path/to/disc.chd (or disc.cue), or run pc_game --play --chd FILE or --play --cue FILE. See %s.\n",
                 created ? "created player settings" : "no disc is set in", r->paths.settings, "docs/playing.md");
    return 2;
  }

  if (!o->card[0].disabled && o->save_count == 0 && !o->card[0].path)
    r->card[0].path = r->settings.card1[0] ? r->settings.card1 : r->paths.card1;
  if (r->settings.card2 && !o->card[1].disabled && !o->card[1].path)
    r->card[1].path = r->settings.card2_path[0] ? r->settings.card2_path : r->paths.card2;
  if (o->card[1].scratch && !r->card[1].path)
    return usage("--card2-scratch needs --card2 PATH or an enabled player card 2");
  return 0;
}

}  // namespace

int plan_card(u32 slot, const PcCardOptions* card, int default_allowed, char* msg, std::size_t size) {
  if (card->disabled) return 0;
  const char* path = card->path;
  char fallback[PC_CARD_PATH_MAX + 1];
  if (!path) {
    if (!default_allowed) return 0;
    // MENDED: the card host's default path, not the player paths, which also
    // need a settings folder a scripted run never reads.
    if (pc_cardhost_default_path(fallback, sizeof fallback, msg, size) != 0) {
      if (!card->scratch) return -1;
      return pc_cardhost_plan(slot, nullptr, true, msg, size);
    }
    path = fallback;
  }
  return pc_cardhost_plan(slot, path, card->scratch != 0, msg, size);
}

namespace {

using Msg = char[PC_USER_PATH + 512];

// --install-desktop or --uninstall-desktop as the only argument.
bool desktop_request(int argc, char** argv) {
  return argc == 2 &&
         (std::strcmp(argv[1], "--install-desktop") == 0 || std::strcmp(argv[1], "--uninstall-desktop") == 0);
}

int desktop_entry(const char* option) {
  Msg msg;
  const char* root = pc_win_data_root();
  char exe[PC_USER_PATH];
  int rc = -1;
  if (!root) {
    std::snprintf(msg, sizeof msg, "cannot resolve the executable's directory");
  } else if (option[2] == 'i') {
    std::snprintf(exe, sizeof exe, "%s/pc_game", root);
    rc = pc_desktop_install(exe, msg, sizeof msg);
  } else {
    rc = pc_desktop_uninstall(msg, sizeof msg);
  }
  return rc != 0 ? setup_error(option, msg) : 0;
}

// --data-root is taken before any other option: the outputs' names depend on it.
int find_data_root(Run* r, int argc, char** argv) {
  const char* root_arg = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-root") != 0) continue;
    PcStat st{};
    if (root_arg || i + 1 >= argc || pc_win_stat(argv[i + 1], &st) != 0 || !pc_s_isdir(st.mode))
      return usage("--data-root needs one existing directory");
    root_arg = argv[++i];
  }
  if (root_arg && pc_win_set_data_root(root_arg) != 0) return usage("--data-root needs one existing directory");
  r->root = pc_win_data_root();
  char probe_path[PC_USER_PATH];
  if (!r->root || std::snprintf(probe_path, sizeof probe_path, "%s/disks/us/ORVANTA.chd", r->root) >
                      static_cast<int>(PC_DISC_PATH_MAX))
    return setup_error("data root", "cannot resolve the executable's directory");
  std::fprintf(stderr, "pc_game: data root: %s\n", r->root);
  return 0;
}

// Every option with its cross-checks, then what the run control does at its
// moments and where the sound snapshots go.
int take_options(Run* r, int argc, char** argv) {
  Msg msg;
  // The defaults: CPU-time charges on, the Seek bit hidden, set-up charges on.
  pc_cpu_time_enable(1);
  pc_cd_set_seek_bit(0);
  pc_cpu_setup_charge_enable(1);
  PcStartupOptions* o = &r->opts;
  pc_startup_options_init(o);
  if (pc_startup_parse(argc, argv, o, msg, sizeof msg) != 0) return usage(msg);
  r->card[0] = o->card[0];
  r->card[1] = o->card[1];
  for (int k = 0; k < o->save_count; ++k) {
    const PcSaveRequest& q = o->saves[k];
    PcSaveAt save{q.moment, static_cast<i32>(q.index), q.stage, q.entry, static_cast<i32>(q.pos_given),
                  q.pos[0],  q.pos[1],                  q.pos[2], q.pos[3], q.car_stage,
                  q.car_area};
    if (pc_runctl_add_save(save, msg, sizeof msg) != 0) return usage(msg);
  }
  if (o->state_at_given) pc_runctl_set_state_at(o->state_at);
  if (o->support_at) {
    pc_runctl_set_support_at(o->support_moment, o->support_at);
    pc_frontend_set_support(o->support_at, [] { return pc_runctl_support_missed() ? 0 : 1; });
  }
  if (o->trace_state) pc_runctl_set_trace_state(1);
  if (o->spu_snaps_dir && pc_spu_snap_dir(r->root, o->spu_snaps_dir, msg, sizeof msg) != 0)
    return setup_error("--spu-snaps", msg);
  return 0;
}

// The disc: the player's (player mode) or the one given; a scripted run
// without one takes the default image under the data root. Then the pad
// phase trace is loaded.
int choose_disc(Run* r, int* quit) {
  Msg msg;
  const PcStartupOptions* o = &r->opts;
  if (o->play) {
    int rc = player_mode(r, quit);
    if (rc != 0 || *quit) return rc;
  } else if (o->disc) {
    std::snprintf(r->disc, sizeof r->disc, "%s", o->disc);
  }
  if (o->pad_phase_trace) {
    if (pc_pad_phase_load(o->pad_phase_trace, msg, sizeof msg) != 0) return usage(msg);
    std::fprintf(stderr, "pc_game: pad phase trace: %s (%d samples)\n", o->pad_phase_trace,
                 static_cast<int>(pc_pad_phase_count()));
  }
  if (r->disc[0]) return 0;
  char cue[PC_USER_PATH], chd[PC_USER_PATH];
  default_disc(r->root, "%s/disks/us/QOR.cue", cue);
  default_disc(r->root, "%s/disks/us/ORVANTA.chd", chd);
  if (probe(cue) != 0)
    std::snprintf(r->disc, sizeof r->disc, "%s", cue);
  else if (probe(chd) != 0)
    std::snprintf(r->disc, sizeof r->disc, "%s", chd);
  else
    return setup_error("the disc image", "no disc under the data root's disks/us; give --data-root, --cue or --chd");
  return 0;
}

// The disc image and the boot executable, loaded into the RAM block.
int load_disc(Run* r) {
  Msg msg;
  if (pc_cd_open_image(r->disc, msg, sizeof msg) != 0) return setup_error("the disc image", msg);
  // MENDED: the built-in digest is the launcher's disc check; a run here
  // checks the boot executable only against a digest it was given.
  if (pc_exe_boot_load("QUENDRAL.EXE", r->opts.exe_sha1, PC_ZERO_DATA_START, PC_ZERO_DATA_END, &r->exe, msg, sizeof msg) != 0)
    return setup_error("QUENDRAL.EXE", msg);
  return 0;
}

// The names of the RAM-hash files, the WAV and the snapshots, none twice.
int name_outputs(Run* r) {
  Msg msg;
  const PcStartupOptions* o = &r->opts;
  if (o->ramhash) {
    int n = 0;
    if (pc_ramhash_names(r->root, o->ramhash, o->ramlines, r->outputs, &n, msg, sizeof msg) != 0)
      return setup_error("--ramhash/--ramlines", msg);
    r->ramhash_outputs = n;
  }
  if (o->audio_wav) {
    PcOutName* wav = &r->outputs[r->ramhash_outputs];
    if (pc_wav_resolve(r->root, o->audio_wav, wav, msg, sizeof msg) != 0) return setup_error("--audio-wav", msg);
    if (pc_out_name_listed(wav->path, wav->real, r->outputs, r->ramhash_outputs))
      return setup_error("--audio-wav", "the WAV is a file of --ramhash/--ramlines");
  }
  int named = r->ramhash_outputs + (o->audio_wav ? 1 : 0);
  int snaps = pc_spu_snap_names(r->outputs, named, kOutputsMax - 6, msg, sizeof msg);
  if (snaps < 0) return setup_error("--spu-snaps", msg);
  r->snap_outputs = snaps - named;
  return 0;
}

// A card's name in a set-up error: the option that gave it, or for a card of
// the player's settings or the default one "card N" and its path.
std::string card_label(const Run* r, int slot) {
  if (r->opts.card[slot].path) return slot == 0 ? "--card1" : "--card2";
  std::string label = slot == 0 ? "card 1" : "card 2";
  if (r->card[slot].path) label += std::string(" (") + pc_user_printable(r->card[slot].path) + ")";
  return label;
}

// The card plan (with saves a new card 1 under build/pc/cards), no output
// one of its files, then the plan committed and the card host installed.
int set_up_cards(Run* r) {
  Msg msg;
  const PcStartupOptions* o = &r->opts;
  pc_card_reset();
  if (o->save_count > 0) {
    if (pc_cardhost_plan_new(0, r->root, "build/pc/cards", o->save_card, msg, sizeof msg) != 0)
      return setup_error("--save-card", msg);
    if (o->save_card_from && pc_cardhost_seed_new(0, o->save_card_from, msg, sizeof msg) != 0)
      return setup_error("--save-card-from", msg);
  } else if (plan_card(0, &r->card[0], 1, msg, sizeof msg) != 0) {
    return setup_error(card_label(r, 0).c_str(), msg);
  }
  if (plan_card(1, &r->card[1], 0, msg, sizeof msg) != 0) return setup_error(card_label(r, 1).c_str(), msg);
  const char* an_output_is_a_card =
      "an output of the run is a file of a memory card (its image, temporary file or lock)";
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && pc_cardhost_commit(msg, sizeof msg) != 0) return setup_error("the memory cards", msg);
    int n = check_outputs(r, msg, sizeof msg);
    if (n == -1) return setup_error(msg, an_output_is_a_card);
    if (n == -2) return setup_error("the picture", msg);
  }
  pc_cardhost_install();
  return 0;
}

// The RAM-hash run with its mask and ownership record, and the picture side.
int open_outputs(Run* r) {
  Msg msg;
  const PcStartupOptions* o = &r->opts;
  if (o->ramhash) {
    r->ramhash = pc_ramhash_open(r->root, o->ramhash, o->ramlines, static_cast<int>(o->checkpoints),
                                 static_cast<int>(o->margin), r->exe.sha1, msg, sizeof msg);
    if (!r->ramhash) return setup_error("--ramhash/--ramlines", msg);
    if (o->rammask && pc_ramhash_set_mask(r->ramhash, o->rammask, msg, sizeof msg) != 0)
      return setup_error("--rammask", msg);
    if (o->ramowned && pc_ramhash_set_owned(r->ramhash, o->ramowned, msg, sizeof msg) != 0)
      return setup_error("--ramowned", msg);
    pc_hooks_set_checkpoint(on_cd_finish);
  }
  if (pc_frontend_wanted(&r->opts.fe)) {
    r->frontend = pc_frontend_start(&r->opts.fe, r->root, r->outputs, r->output_count, msg, sizeof msg);
    if (!r->frontend) return setup_error("the picture", msg);
  }
  return 0;
}

// The run control, the pad phase trace, the sound traces and the frame
// limit; then the function tables.
void install_observers(const Run* r) {
  const PcStartupOptions* o = &r->opts;
  if (o->trace_state || o->save_count || o->state_at_given || o->support_at || o->vrel_any || o->presses)
    pc_hooks_set_input_observer(on_input_pass);
  if (pc_pad_phase_active()) pc_hooks_set_pads_update(pc_pad_phase_before_sample);
  if (o->trace_sound) pc_sound_trace_install();
  if (o->frames) pc_hooks_set_frame_limit(o->frames, on_frames_reached);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_r4_install_twins(pc_fn_twins, pc_r4_twin_count);
}

// The sound output: a WAV, the device of a window, or a null output.
int open_sound(Run* r) {
  Msg msg;
  const PcStartupOptions* o = &r->opts;
  int device = o->fe.window && !o->no_audio;
  msg[0] = 0;
  if (o->audio_wav) {
    PcWavWriter* wav = pc_wav_open(r->root, o->audio_wav, msg, sizeof msg);
    if (!wav) return setup_error("--audio-wav", msg);
    if (pc_wav_arm_signal(wav) != 0)
      std::fprintf(stderr, "pc_game: audio: %s: no signal finalizer slot: its sizes are kept on exit only\n",
                   pc_wav_path(wav));
    r->audio = pc_audio_open_with_gain(device, static_cast<int>(o->latency_frames), wav, o->gain, msg, sizeof msg);
    if (!r->audio) return setup_error("--audio-wav", msg);
  } else if (o->no_audio) {
    r->audio = pc_audio_open_null();
    if (!r->audio) return setup_error("--no-audio", "out of memory");
  } else if (device) {
    r->audio = pc_audio_open_with_gain(1, static_cast<int>(o->latency_frames), nullptr, o->gain, msg, sizeof msg);
  }
  if (device && msg[0] && (!r->audio || !r->audio->device_open || !r->audio->device_started))
    std::fprintf(stderr, "pc_game: audio: %s: the run goes on without the device\n", msg);
  if (r->audio) {
    audio = r->audio;
    pc_win_atexit(close_audio);
  }
  return 0;
}

// The kernel and the clock; the output becomes the sound and XA sink, with
// the sound-RAM snapshots, which need one.
int start_console(Run* r) {
  Msg msg;
  if (r->frontend) pc_frontend_audio(r->frontend, r->audio);
  pc_kernel_init();
  pc_clock_reset();
  if (r->audio) {
    pc_sound_clock_reset();
    pc_audio_install(r->audio);
    pc_audio_install_xa(r->audio);
    if (pc_spu_snap_wanted()) {
      if (pc_spu_snap_install(msg, sizeof msg) != 0) return setup_error("--spu-snaps", msg);
      pc_win_atexit(report_spu_snaps);
    }
  } else if (r->opts.spu_snaps_list) {
    return setup_error("--spu-snaps", "needs a sound sink (--audio-wav FILE, --no-audio, or --window with a device)");
  }
  return 0;
}

// The first RAM checkpoint; the run may end right there.
int first_checkpoint(Run* r) {
  Msg msg;
  if (!r->ramhash) return 0;
  u32 window = ps1_r32(PC_RAMHASH_WINDOW_ADDR);
  i32 stage = static_cast<i8>(ps1_r8(PC_RAMHASH_STAGE_ADDR));
  if (pc_ramhash_checkpoint(r->ramhash, PC_RAMHASH_MAIN, pc_clock_vblanks(), window, stage, msg, sizeof msg) != 0)
    return setup_error("--ramhash", msg);
  if (pc_ramhash_done(r->ramhash)) exit_if_done();
  return 0;
}

}  // namespace

int pc_startup_main(int argc, char** argv) {
  Run* r = &g_run;
  if (desktop_request(argc, argv)) return desktop_entry(argv[1]);
  int quit = 0;
  int rc = find_data_root(r, argc, argv);
  if (rc == 0) rc = take_options(r, argc, argv);
  if (rc == 0) rc = refuse_before_files(r);
  if (rc == 0) rc = choose_disc(r, &quit);
  if (rc != 0 || quit) return rc;
  if ((rc = load_disc(r)) != 0 || (rc = name_outputs(r)) != 0 || (rc = set_up_cards(r)) != 0 ||
      (rc = open_outputs(r)) != 0)
    return rc;
  install_observers(r);
  if ((rc = open_sound(r)) != 0 || (rc = start_console(r)) != 0 || (rc = first_checkpoint(r)) != 0) return rc;
  // The game's frame loop, through the main table; it never returns.
  pc_ps1_fn_typed<void()>(PC_FRAME_LOOP_ADDR)();
  return 0;
}

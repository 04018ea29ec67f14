#include "harness/runctl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/card/card_image.h"
#include "console/card/cardhost.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"
#include "console/pad/pad.h"
#include "console/sound/seq.h"
#include "harness/out_files.h"
#include "harness/padphase.h"
#include "harness/press.h"
#include "harness/spusnap.h"
#include "harness/vrel.h"
#include "harness/wav.h"
#include "host/files/files.h"

namespace {

// The game's save routines, reached as the card screens reach them: through
// the function tables, at whatever address their rows give them.
using SaveStepFn = void();
using CardFileFn = i32(i32 port, Ps1Address name, Ps1Address buffer, i32 bytes);
using BusyFn = i32();

template <class F>
PcR4Callable<F> game_routine(const char* name) {
  u32 address = pc_r4_address_of(name);
  if (address == 0) ps1_fatal("--save-at: the game routine %s is not built yet (no function table row)", name);
  return pc_ps1_fn_typed<F>(address);
}

PcSaveAt saves[PC_SAVE_AT_MAX];
int nsaves;
int saves_done;
int save_due[PC_SAVE_AT_MAX];  // the moment was met; written in order once the disc is idle
PcStateAt state_at;
int have_state_at, state_at_done;
PcMoment support_at;
int have_support_at, support_at_done;
const char* support_at_text;
int trace_state;

i32 last_stage = 127;
i64 last_window = -1;
i32 last_area = -1, last_play = -1, last_input = -1, last_main = -1, last_step = -1, last_playing = -1, last = -1;

u8 save_image[PC_SAVE_IMAGE_BYTES];

u8* gsb() { return ps1_ptr<u8>(PC_GAME_STATE_BLOCK); }
i32 stage_byte() { return static_cast<i8>(ps1_r8(PC_GAME_STATE_BLOCK + GSB_STAGE)); }
u32 window_word() { return ps1_r32(PC_STAGE_WINDOW_WORD); }

int flag(u32 n) { return ps1_r8(PC_STORY_FLAGS + n / 8) & (0x80u >> (n & 7)) ? 1 : 0; }

// The save file's name: a console text of at most a card name's length that
// ends inside the RAM block.
void save_name(i32 index, char out[PC_CARD_NAME_MAX + 1]) {
  u32 addr = ps1_r32(PC_SAVE_NAME_TABLE + 4 * static_cast<u32>(index));
  const u8* p = static_cast<const u8*>(ps1_to_host(addr));
  if (!p || p < ps1ram || p >= ps1ram + PS1_RAM_SIZE)
    ps1_fatal("--save-at: the name of save file %d (0x%08x) is not in the RAM block", index, addr);
  u32 room = static_cast<u32>(ps1ram + PS1_RAM_SIZE - p);
  for (u32 i = 0; i <= PC_CARD_NAME_MAX && i < room; i++) {
    out[i] = static_cast<char>(p[i]);
    if (!p[i]) return;
  }
  ps1_fatal("--save-at: the name of save file %d at 0x%08x is not a text of at most %u characters", index, addr,
            PC_CARD_NAME_MAX);
}

void save(const PcSaveAt& s, const PcPassInfo& info) {
  char name[PC_CARD_NAME_MAX + 1];
  save_name(s.index, name);
  u8* g = gsb();
  u32 player = PC_PLAYER_RECORD;
  u8 stage = g[GSB_STAGE], area = g[GSB_AREA];
  u8 car[3] = {g[GSB_CAR_PARKED], g[GSB_CAR_STAGE], g[GSB_CAR_AREA]};
  u8 pos[8];
  std::memcpy(pos, ps1_ptr<u8>(player + 0x14), sizeof pos);
  u16 yaw = ps1_r16(player + 0x56);

  if (s.stage != -1) g[GSB_STAGE] = static_cast<u8>(s.stage);
  if (s.entry != -1) g[GSB_AREA] = static_cast<u8>(s.entry);
  if (s.has_position) {
    ps1_w16(player + 0x14, static_cast<u16>(s.x));
    ps1_w16(player + 0x16, static_cast<u16>(s.y));
    ps1_w16(player + 0x18, static_cast<u16>(s.z));
    ps1_w16(player + 0x56, static_cast<u16>(s.angle));
  }
  if (s.car_stage != -1) {
    g[GSB_CAR_PARKED] = 1;
    g[GSB_CAR_STAGE] = static_cast<u8>(s.car_stage);
    g[GSB_CAR_AREA] = static_cast<u8>(s.car_area);
  }

  game_routine<SaveStepFn>("Save_image_build")();
  game_routine<SaveStepFn>("Save_image_seal")();
  std::memcpy(save_image, ps1_ptr<u8>(PC_SAVE_IMAGE), sizeof save_image);
  const Ps1Address name_addr = ps1_r32(PC_SAVE_NAME_TABLE + 4 * static_cast<u32>(s.index));
  auto card_file = [](const char* routine) { return game_routine<CardFileFn>(routine); };
  int result = card_file("Card_file_write")(0, name_addr, PC_SAVE_IMAGE, PC_SAVE_IMAGE_BYTES);
  // The image memory is the disc request ring's: read the file back and
  // compare it with the sealed copy before calling it written.
  if (result == 0 && (card_file("Card_file_read")(0, name_addr, PC_SAVE_IMAGE, PC_SAVE_IMAGE_BYTES) != 0 ||
                      std::memcmp(ps1_ptr<u8>(PC_SAVE_IMAGE), save_image, sizeof save_image) != 0)) {
    std::fprintf(stderr, "pc_game: --save-at: %s on card 1 does not read back as written\n", name);
    result = -1;
  }

  std::printf("pc_game: saved %s on card 1 at pass=%u cd=%u since=%u vblank=%u stage=%d window=0x%08x: result %d\n",
              name, info.pass, info.checkpoints, info.since_checkpoint, pc_clock_vblanks(), stage_byte(),
              window_word(), result);
  std::fflush(stdout);
  saves_done++;
  bool last_save = saves_done == nsaves;
  if (result != 0 || last_save) {
    if (result != 0) pc_runctl_exit(1);
    // Written means on disk: whatever the card host still holds goes now.
    pc_cardhost_flush();
    if (!pc_cardhost_is_open(0) || pc_cardhost_is_dirty(0)) {
      std::fprintf(stderr, "pc_game: --save-at: card 1 is not saved on disk (%s)\n", pc_cardhost_path(0));
      pc_runctl_exit(1);
    }
    pc_runctl_exit(0);
  }

  g[GSB_STAGE] = stage;
  g[GSB_AREA] = area;
  g[GSB_CAR_PARKED] = car[0];
  g[GSB_CAR_STAGE] = car[1];
  g[GSB_CAR_AREA] = car[2];
  std::memcpy(ps1_ptr<u8>(player + 0x14), pos, sizeof pos);
  ps1_w16(player + 0x56, yaw);
}

void trace(const PcPassInfo& info, u16 mask) {
  const u8* g = gsb();
  u32 window = window_word();
  i32 playing = pc_snd_seq_playing(0, 0);
  i32 area = static_cast<i8>(g[GSB_AREA]);
  i32 stage = stage_byte();
  u32 player = PC_PLAYER_RECORD;
  i32 play = g[GSB_STATE] == PC_STATE_PLAY && ps1_r8(PC_SCENE_WORK) == 0 && (ps1_r8(player + 0x00) & 1) &&
                     (ps1_r8(player + 0x06) & 1) && static_cast<i16>(ps1_r16(player + 0x6E)) > 0
                 ? 1
                 : 0;
  i32 input = play && mask > 15 ? 1 : 0;
  if (static_cast<u8>(stage) != static_cast<u8>(last_stage) || static_cast<i64>(window) != last_window ||
      area != last_area || play != last_play || input != last_input) {
    std::printf("pc_game: stage visit pass=%u stage=%d win=%u area=%d play=%d input=%d\n", info.pass, stage, window,
                area, play, input);
    std::fflush(stdout);
    last_area = area;
    last_play = play;
    last_input = input;
    if (static_cast<u8>(stage) != static_cast<u8>(last_stage) || static_cast<i64>(window) != last_window) {
      last_stage = stage;
      last_window = window;
      print_state("state", info);
    }
  }
  if (g[GSB_STATE] != last_main || g[GSB_SUB] != last_step) {
    last_main = g[GSB_STATE];
    last_step = g[GSB_SUB];
    char text[64];
    std::snprintf(text, sizeof text, "main state %d step %d", last_main, last_step);
    print_state(text, info);
  }
  if (playing != last_playing) {
    last_playing = playing;
    char text[64];
    std::snprintf(text, sizeof text, "seq 0/0 playing %d", playing);
    print_state(text, info);
  }
  int f54 = flag(54), f55 = flag(55), f1353 = flag(1353), f2020 = flag(2020);
  i32 bits = f54 | f55 << 1 | f1353 << 2 | f2020 << 3;
  if (bits != last) {
    std::printf("pc_game: museum flags pass=%u flag36=%d flag37=%d flag549=%d flag7e4=%d\n", info.pass, f54, f55,
                f1353, f2020);
    std::fflush(stdout);
    last = bits;
  }
}

}  // namespace

void print_state(const char* text, const PcPassInfo& info) {
  std::printf("pc_game: %s at pass=%u cd=%u since=%u vblank=%u stage=%d window=0x%08x\n", text, info.pass,
              info.checkpoints, info.since_checkpoint, pc_clock_vblanks(), stage_byte(), window_word());
  std::fflush(stdout);
}

int parse_byte(const char* text, const char* name, u8* out, char* err, std::size_t errsz) {
  u32 v = 0;
  const char* p = text ? text : "";
  bool ok = *p != 0;
  for (; *p && ok; p++) {
    ok = *p >= '0' && *p <= '9';
    v = v * 10 + static_cast<u32>(*p - '0');
    ok = ok && v <= 255;
  }
  if (!ok) {
    set_err(err, errsz, "--state-at: %s is not 0..255: %s", name, text && *text ? text : "(empty)");
    return -1;
  }
  *out = static_cast<u8>(v);
  return 0;
}

int pc_state_at_parse(const char* moment, const char* state, const char* sub, PcStateAt* out, char* err,
                      std::size_t errsz) {
  PcStateAt s{};
  char merr[200];
  if (pc_moment_parse(moment, &s.moment, merr, sizeof merr) != 0) {
    set_err(err, errsz, "--state-at: %s", merr);
    return -1;
  }
  if (parse_byte(state, "STATE", &s.state, err, errsz) != 0 || parse_byte(sub, "SUB", &s.sub, err, errsz) != 0)
    return -1;
  *out = s;
  return 0;
}

int pc_state_at_apply(const PcStateAt& s, u8* game_state, u8* card_work) {
  game_state[GSB_STATE] = s.state;
  game_state[GSB_SUB] = s.sub;
  if (s.state != PC_STATE_SAVE_SCREEN) return 0;
  std::memset(card_work, 0, PC_CARD_SCREEN_WORK_BYTES);
  return 1;
}

int pc_support_at_parse(const char* moment, PcMoment* out, char* err, std::size_t errsz) {
  char merr[200];
  if (pc_moment_parse(moment, out, merr, sizeof merr) != 0) {
    set_err(err, errsz, "--support-at: %s", merr);
    return -1;
  }
  return 0;
}

int pc_support_at_apply(u8* game_state, char* err, std::size_t errsz) {
  if (game_state[GSB_STATE] != PC_STATE_PLAY) {
    set_err(err, errsz, "--support-at: the game is in state %u (sub %u), not in state %d (in a stage): nothing written",
            game_state[GSB_STATE], game_state[GSB_SUB], PC_STATE_PLAY);
    return -1;
  }
  game_state[GSB_RESULT_REQUEST] = 1;
  return 0;
}

void on_input_pass(PcPassInfo info) {
  // A met moment waits for the disc queue to be idle: the image shares its
  // memory with the ring. Every later save's moment is watched meanwhile, so
  // none passes unseen.
  for (int i = saves_done; i < nsaves; ++i)
    if (pc_moment_met(saves[i].moment, info)) save_due[i] = 1;
  while (saves_done < nsaves && save_due[saves_done] && game_routine<BusyFn>("Cd_is_busy")() == 0)
    save(saves[saves_done], info);

  if (have_state_at && !state_at_done && pc_moment_met(state_at.moment, info)) {
    int zeroed = pc_state_at_apply(state_at, gsb(), ps1_ptr<u8>(PC_CARD_SCREEN_WORK));
    state_at_done = 1;
    std::printf("pc_game: state-at state %u sub %u%s at pass=%u cd=%u since=%u vblank=%u stage=%d window=0x%08x\n",
                state_at.state, state_at.sub, zeroed ? " (screen record zeroed)" : "", info.pass, info.checkpoints,
                info.since_checkpoint, pc_clock_vblanks(), stage_byte(), window_word());
    std::fflush(stdout);
  }

  if (have_support_at && !support_at_done && pc_moment_met(support_at, info)) {
    support_at_done = 1;
    char msg[200];
    u8* g = gsb();
    if (pc_support_at_apply(g, msg, sizeof msg) != 0) {
      std::fprintf(stderr, "pc_game: setup error: %s at pass=%u cd=%u since=%u vblank=%u stage=%d window=0x%08x\n", msg,
                   info.pass, info.checkpoints, info.since_checkpoint, pc_clock_vblanks(), stage_byte(),
                   window_word());
      std::fflush(stdout);
      pc_exit_with(2);
    }
    std::printf("pc_game: support-at request %u (state %u sub %u) at pass=%u cd=%u since=%u vblank=%u stage=%d window=0x%08x\n",
                g[GSB_RESULT_REQUEST], g[GSB_STATE], g[GSB_SUB], info.pass, info.checkpoints, info.since_checkpoint,
                pc_clock_vblanks(), stage_byte(), window_word());
    std::fflush(stdout);
  }

  pc_vrel_top(info);

  u16 mask = 0;
  if (pc_pad_script_count() > 0) {
    int changed = 0;
    mask = pc_pad_script_step(info, &changed);
    for (u32 i = 0; i < pc_pad_script_event_count(); i++) {
      const PcPadEvent* e = pc_pad_script_event(i);
      char text[200];
      std::snprintf(text, sizeof text, "press %d %s %s %s", static_cast<int>(e->number), e->moment, e->buttons,
                    e->kind == PC_PAD_EVENT_DOWN ? "down" : "up");
      print_state(text, info);
    }
    if (pc_vrel_recording()) pc_vrel_script_mask(mask);
    if (pc_pad_phase_active())
      pc_pad_phase_step(info.pass, mask);
    else if (changed)
      pc_pad_set_mask(mask);
    if (changed) {
      char text[64];
      std::snprintf(text, sizeof text, "pad mask 0x%04x (%s)", mask, mask ? "press" : "release");
      print_state(text, info);
    }
  }

  if (trace_state) trace(info, mask);
}

int pc_runctl_add_save(const PcSaveAt& s, char* err, std::size_t errsz) {
  if (nsaves >= PC_SAVE_AT_MAX) {
    set_err(err, errsz, "--save-at at most 5 times (one per save file)");
    return -1;
  }
  if (s.index < 0 || s.index > 4) {
    set_err(err, errsz, "--save-at INDEX is not 0..4");
    return -1;
  }
  saves[nsaves++] = s;
  return 0;
}

void pc_runctl_set_state_at(const PcStateAt& s) {
  state_at = s;
  have_state_at = 1;
  state_at_done = 0;
}

void pc_runctl_set_support_at(const PcMoment& m, const char* text) {
  support_at = m;
  support_at_text = text;
  have_support_at = 1;
  support_at_done = 0;
}

void pc_runctl_set_trace_state(int on) { trace_state = on; }

const char* pc_runctl_support_missed() {
  return have_support_at && !support_at_done ? (support_at_text ? support_at_text : "") : nullptr;
}

void pc_runctl_exit(int code) {
  std::fflush(stdout);
  if (code == 0 && (pc_wav_any_failed() || pc_spu_snap_failed())) {
    std::fprintf(stderr, "pc_game: an output of the run failed (see above): exit code 1\n");
    code = 1;
  }
  pc_exit_with(code);
}

void pc_runctl_reset() {
  nsaves = saves_done = 0;
  for (int& d : save_due) d = 0;
  have_state_at = state_at_done = 0;
  have_support_at = support_at_done = 0;
  support_at_text = nullptr;
  trace_state = 0;
  last_stage = 127;
  last_window = -1;
  last_area = last_play = last_input = last_main = last_step = last_playing = last = -1;
}

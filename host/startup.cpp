// The command line: the usage text, every option with its checks, and the
// cross-checks between options.
#include "host/startup.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/cd/cd_drive.h"
#include "console/kernel/clock.h"
#include "console/kernel/hooks.h"
#include "console/memory/ascii.h"
#include "harness/press.h"
#include "harness/spusnap.h"
#include "host/files/decimal.h"

namespace {

// A player's options first (the window's scale, full screen and latency
// belong to player mode's window as well as to --window), then the
// harness's and the tracing link's.
// In this order: the front end and RAM checks, the window and dumps,
// presses, the replay log, cards, saves, sound and timing. --dump-vram-at is
// the harness's own addition, listed last.
const char* const usage_lines[] = {
    "usage: pc_game [--play [--headless]] [--launcher | --no-launcher] [--cue FILE | --chd FILE] [--exe-sha1 HEX] [--frames N] [--ramhash FILE [--ramlines FILE] [--rammask FILE [--ramowned FILE]] [--checkpoints N] [--margin N]]",
    "                [--window [--scale N] [--fullscreen] [--audio-latency MS] [--test-late FIRST:COUNT:US]...] [--dump-frame N FILE]... [--dump-at MOMENT FILE]...",
    "                [--dump-gpu-at MOMENT FILE [--gpu-lead N]] [--exit-after-dumps] [--perf-log FILE]",
    "                [--press MOMENT BUTTON[+BUTTON...][,HOLD]]... [--press-file FILE]... [--pad-phase-trace FILE] [--trace-state] [--trace-sound]",
    "                [--vrel-log FILE [--vrel-from N] [--vrel-step K] [--vrel-end-pass N] [--vrel-live STATE_FIFO ACTION_FIFO [--vrel-wait S]]",
    "                           [--vrel-foe] [--vrel-foe-sel SEL[,SEL...]] [--vrel-recs] [--vrel-ramdump LIST] [--vrel-wrec G:R[,G:R...]] [--vrel-record [--vrel-synth \"PASS|BUTTON[+BUTTON]|HOLD;...\"]]]",
    "                [--card1 PATH | --no-card1] [--card1-scratch] [--card2 PATH | --no-card2] [--card2-scratch]",
    "                [--save-pos X,Y,Z,ANG ...] (with --save-at: the saved player point and angle)",
    "                [--save-car STAGE,AREA ...] (with --save-at: where the saved support car is parked)",
    "                [--save-at MOMENT INDEX [--save-at ...] --save-card NAME [--save-card-from CARD] [--save-stage N ...] [--save-entry N ...]] [--state-at MOMENT STATE SUB]",
    "                [--support-at MOMENT] [--audio-wav FILE] [--no-audio] [--spu-snaps LIST DIR] [--cd-timing off|cpu] [--stage-setup-charge | --no-stage-setup-charge]",
    "                [--dump-vram-at MOMENT FILE]... (all of video memory)",
};

// The attribute has the compiler check the values against fmt, here argument 3, with the values
// starting at argument 4. It sits on a separate declaration because GCC does not take it there on
// a definition.
int fail(char* msg, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Writes at most size bytes, cutting a long message and ending it with a NUL, and returns -1 so
// that a caller can write the message and leave in one statement.
int fail(char* msg, std::size_t size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, size, fmt, ap);
  va_end(ap);
  return -1;
}

// A whole decimal number (an optional minus sign, then digits) within lo..hi.
bool parse_int(const char* s, long lo, long hi, long* out) {
  const char* p = s;
  if (*p == '-') ++p;
  // strtol alone would let through leading blanks, a plus sign and an empty string. Asking for a
  // digit right after the optional minus stops these, and also a lone "-".
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  // errno catches a number too big for long, and *end catches trailing text such as "12x". On
  // failure *out keeps its old value.
  if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// count integers lo..hi separated by commas, nothing else.
bool parse_list(const char* s, int count, long lo, long hi, long* out) {
  // The copy is needed because the commas are overwritten below and argv must stay whole. The
  // longest text that fits is 127 characters.
  char buf[128];
  if (std::strlen(s) >= sizeof buf) return false;
  std::strcpy(buf, s);
  char* p = buf;
  for (int i = 0; i < count; ++i) {
    char* comma = std::strchr(p, ',');
    // A comma must follow each value but the last. With count 4, "1,2,3" fails at i = 2 for want
    // of a comma, and "1,2,3,4,5" fails at i = 3 because one is left over.
    if ((comma != nullptr) != (i + 1 < count)) return false;
    if (comma) *comma = 0;
    // An empty field, as in "1,,3", fails here. Values before the bad one have already been
    // stored, so out is meaningful only when the whole call succeeds.
    if (!parse_int(p, lo, hi, &out[i])) return false;
    p = comma ? comma + 1 : p;
  }
  return true;
}

// The length is checked first, so the loop can read 40 characters without meeting the end. Both
// letter cases pass and the text is not normalised, so whoever compares digests has to allow for
// case.
bool is_hex40(const char* s) {
  if (std::strlen(s) != 40) return false;
  for (int i = 0; i < 40; ++i) {
    char c = s[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The k-th value of a per-save option, or its only one.
template <class T>
const T& per_save(const T* values, int count, int k) {
  // With one value given, every k maps to values[0]; otherwise k indexes directly. That is in
  // range only after check_saves has matched count to the number of saves. A count of 0 has no
  // value to return, so callers test for it first.
  return values[count == 1 ? 0 : k];
}

}  // namespace

int usage(const char* message) {
  std::fprintf(stderr, "pc_game: setup error: %s\n", message);
  pc_usage_host_lines(stderr);
  for (const char* line : usage_lines) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
  }
  return 2;
}

int setup_error(const char* what, const char* message) {
  std::fprintf(stderr, "pc_game: setup error: %s: %s\n", what, message);
  return 2;
}

// Turns pc_decimal's true on success into 0 or -1, and refuses a null text before pc_decimal is
// called.
int parse_count(const char* text, u32* out) { return text && pc_decimal(text, 1023, out) ? 0 : -1; }

void pc_startup_options_init(PcStartupOptions* o) {
  // The clearing comes first because it would wipe the defaults set below. It leaves the pointers
  // null, the counts 0 and launcher at PC_LAUNCHER_UNSET, which is what the "given twice" tests
  // and the cross-checks rely on.
  std::memset(static_cast<void*>(o), 0, sizeof *o);
  o->margin = 1;
  o->gain = 1.0f;
  pc_frontend_options_init(&o->fe);
}

namespace {

// One argument being taken: its text and how many words follow it.
struct Arg {
  // For "pc_game --dump-frame 10 a.png" at i = 1, left is 2, at(1) is "10" and at(2) is "a.png".
  // need(n) has to hold before at(n) is read, or the index may run past the arguments.
  char** argv;
  int i;
  int left;
  const char* a;
  bool is(const char* name) const { return std::strcmp(a, name) == 0; }
  bool need(int n) const { return left >= n; }
  const char* at(int n) const { return argv[i + n]; }
};

// What the cross-checks need to know of the options seen so far.
struct ParseState {
  // Counts both spellings together, so that --launcher followed by --no-launcher is refused as
  // well as a plain repeat.
  int launcher_given = 0;
  // Index 0 is card 1. The conflict with a path or a scratch card is judged after the whole line
  // is read, so the order of the options does not matter.
  int no_card_given[2] = {0, 0};
};

// Each take_*_option takes one option of its group: it returns the words it
// took (the option and its values), 0 when the option is another group's, or
// -1 with the message.

// The run: mode, launcher, disc, digest and frame limit.
int take_run_option(const Arg& g, PcStartupOptions* o, ParseState* st, char* msg, std::size_t size) {
  if (g.is("--data-root")) {
    return 2;  // taken in the first pass
  }
  if (g.is("--play")) {
    o->play = 1;
    return 1;
  }
  if (g.is("--launcher") || g.is("--no-launcher")) {
    // The post-increment lets the first use see 0 and pass; a second use of either spelling sees 1
    // and fails.
    if (st->launcher_given++) return fail(msg, size, "give only one --launcher or --no-launcher");
    o->launcher = g.is("--launcher") ? PC_LAUNCHER_OPEN : PC_LAUNCHER_NEVER;
    return 1;
  }
  if (g.is("--headless")) {
    o->headless = 1;
    return 1;
  }
  // When the value is missing, need(1) fails and the function ends with 0. The other groups do not
  // know the option either, so pc_startup_parse reports it as unknown or incomplete. Options with
  // values in the other groups work the same way.
  if ((g.is("--cue") || g.is("--chd")) && g.need(1)) {
    // Both disc options share one field, so a --cue and a --chd together are refused too. The
    // field keeps the argv pointer, not a copy, so argv must outlive the options.
    if (o->disc) return fail(msg, size, "give only one --cue or --chd");
    o->disc = g.at(1);
    return 2;
  }
  if (g.is("--exe-sha1") && g.need(1)) {
    if (!is_hex40(g.at(1))) return fail(msg, size, "--exe-sha1 is not 40 hex digits");
    o->exe_sha1 = g.at(1);
    return 2;
  }
  if (g.is("--frames") && g.need(1)) {
    // The parser answers 0 for success, so a count of zero that parsed well needs its own test.
    if (pc_hooks_parse_frames(g.at(1), &o->frames) != 0 || o->frames == 0)
      return fail(msg, size, "--frames is not a count of at least 1");
    return 2;
  }
  return 0;
}

// RAM hashes.
int take_ramhash_option(const Arg& g, PcStartupOptions* o, ParseState*, char* msg, std::size_t size) {
  if ((g.is("--ramhash") || g.is("--ramlines") || g.is("--rammask") || g.is("--ramowned")) && g.need(1)) {
    // Picks the field to fill from the option's name. There is no test for a repeat: the last file
    // given for an option counts.
    const char** slot = g.is("--ramhash") ? &o->ramhash : g.is("--ramlines") ? &o->ramlines
                                                    : g.is("--rammask")    ? &o->rammask
                                                                         : &o->ramowned;
    *slot = g.at(1);
    return 2;
  }
  if ((g.is("--checkpoints") || g.is("--margin")) && g.need(1)) {
    bool cp = g.is("--checkpoints");
    if (parse_count(g.at(1), cp ? &o->checkpoints : &o->margin) != 0)
      return fail(msg, size, cp ? "--checkpoints is not a count" : "--margin is not a count");
    // The values cannot show that an option was given, since "--margin 1" and "--checkpoints 0"
    // equal the defaults. This flag lets check_dependencies demand --ramhash even then.
    o->counts_given = 1;
    return 2;
  }
  return 0;
}

// The window and the picture side: scale, dumps, captures, the performance log.
int take_picture_option(const Arg& g, PcStartupOptions* o, ParseState*, char* msg, std::size_t size) {
  if (g.is("--window")) {
    // The two fields have different readers: check_dependencies tests o->window against
    // --headless, while pc_startup_check_window starts from fe.window.
    o->window = 1;
    o->fe.window = 1;
    return 1;
  }
  if (g.is("--scale") && g.need(1)) {
    o->scale_given = 1;
    // The front end's parser is handed msg and size for its own message, so -1 is passed on
    // without calling fail. The other calls below that take msg and size do the same.
    if (pc_frontend_set_scale(&o->fe, g.at(1), msg, size) != 0) return -1;
    return 2;
  }
  if (g.is("--fullscreen")) {
    o->fe.fullscreen = 1;
    return 1;
  }
  if (g.is("--audio-latency") && g.need(1)) {
    u32 ms;
    // pc_decimal enforces the upper bound and the second test the lower one. The order matters: ms
    // has no value until pc_decimal succeeds.
    if (!pc_decimal(g.at(1), 180, &ms) || ms < 20)
      return fail(msg, size, "--audio-latency is not a count of ms in 20..180");
    o->latency_given = 1;
    // This is 44.1 frames per millisecond in whole numbers: 20 ms gives 882 and 180 ms gives
    // 7,938. Multiplying before dividing keeps the fraction until the end, so 25 ms gives 1,102
    // rather than 1,100.
    o->latency_frames = static_cast<u32>(ms * 441 / 10);
    return 2;
  }
  if (g.is("--test-late") && g.need(1)) {
    if (pc_frontend_add_late(&o->fe, g.at(1), msg, size) != 0) return -1;
    return 2;
  }
  if ((g.is("--dump-frame") || g.is("--dump-at") || g.is("--dump-vram-at") || g.is("--dump-gpu-at")) && g.need(2)) {
    int rc;
    if (g.is("--dump-frame")) {
      // The counters record which kinds of dump were asked for, and the later checks read them.
      // Counting before parsing does no harm, because a bad value ends the whole parse.
      ++o->frame_dumps;
      rc = pc_frontend_add_dump(&o->fe, g.at(1), g.at(2), msg, size);
    } else if (g.is("--dump-at")) {
      ++o->moment_dumps;
      rc = pc_frontend_add_moment(&o->fe, g.at(1), g.at(2), msg, size);
    } else if (g.is("--dump-vram-at")) {
      // Video memory dumps count as moment dumps, so one of them is enough for --exit-after-dumps.
      // GPU dumps have a separate counter, which that rule does not read.
      ++o->moment_dumps;
      rc = pc_frontend_add_vram_moment(&o->fe, g.at(1), g.at(2), msg, size);
    } else {
      ++o->gpu_dumps;
      rc = pc_frontend_add_gpu_moment(&o->fe, g.at(1), g.at(2), msg, size);
    }
    if (rc != 0) return -1;
    return 3;
  }
  if (g.is("--gpu-lead") && g.need(1)) {
    // Noted here and judged in check_dependencies, so --gpu-lead may stand before or after its
    // --dump-gpu-at.
    o->gpu_lead_given = 1;
    if (pc_frontend_set_gpu_lead(&o->fe, g.at(1), msg, size) != 0) return -1;
    return 2;
  }
  if (g.is("--exit-after-dumps")) {
    o->fe.exit_after_dumps = 1;
    return 1;
  }
  if (g.is("--perf-log") && g.need(1)) {
    if (o->fe.perf_log) return fail(msg, size, "--perf-log given twice");
    o->fe.perf_log = g.at(1);
    return 2;
  }
  return 0;
}

// Scripted and traced input, trace lines and the tracing link.
int take_input_option(const Arg& g, PcStartupOptions* o, ParseState*, char* msg, std::size_t size) {
  if (g.is("--press") && g.need(2)) {
    // Counts uses of --press and --press-file together, not single button presses.
    // pc_startup_check_window needs to know just whether there were any.
    ++o->presses;
    if (pc_pad_script_add(g.at(1), g.at(2), msg, size) != 0) return -1;
    return 3;
  }
  if (g.is("--press-file") && g.need(1)) {
    ++o->presses;
    // Here a negative result means failure and other results are accepted, unlike --press above,
    // where anything but 0 fails.
    if (pc_pad_script_add_file(g.at(1), msg, size) < 0) return -1;
    return 2;
  }
  if (g.is("--pad-phase-trace") && g.need(1)) {
    if (o->pad_phase_trace) return fail(msg, size, "--pad-phase-trace given twice");
    o->pad_phase_trace = g.at(1);
    return 2;
  }
  if (g.is("--trace-state")) {
    o->trace_state = 1;
    return 1;
  }
  if (g.is("--trace-sound")) {
    o->trace_sound = 1;
    return 1;
  }
  return 0;
}

// Sound outputs and the CD timing.
int take_sound_option(const Arg& g, PcStartupOptions* o, ParseState*, char* msg, std::size_t size) {
  if (g.is("--spu-snaps") && g.need(2)) {
    if (pc_spu_snap_parse(g.at(1), msg, size) != 0) return -1;
    o->spu_snaps_list = g.at(1);  // the lists add up; the last directory counts
    o->spu_snaps_dir = g.at(2);
    return 3;
  }
  if (g.is("--audio-wav") && g.need(1)) {
    o->audio_wav = g.at(1);
    return 2;
  }
  if (g.is("--no-audio")) {
    o->no_audio = 1;
    return 1;
  }
  if (g.is("--cd-timing") && g.need(1)) {
    if (std::strcmp(g.at(1), "off") == 0) {
      // The timing options act at once instead of being stored in o. When --cd-timing is repeated
      // the last one stands, and a later error on the command line does not undo it. The two
      // switches are set as a pair, with opposite values for off and cpu.
      pc_cpu_time_enable(0);
      pc_cd_set_seek_bit(1);
      std::fputs(
          "pc_game: cd timing: off (no CPU-time charges, Seek bit shown; the pre-2026-11-11 default, m7-cdflip1)\n",
          stderr);
    } else if (std::strcmp(g.at(1), "cpu") == 0) {
      pc_cpu_time_enable(1);
      pc_cd_set_seek_bit(0);
    } else {
      return fail(msg, size, "--cd-timing is not off or cpu");
    }
    return 2;
  }
  if (g.is("--stage-setup-charge")) {
    // Takes effect during parsing too, so of this option and its --no- form the later one wins.
    pc_cpu_setup_charge_enable(1);
    return 1;
  }
  if (g.is("--no-stage-setup-charge")) {
    pc_cpu_setup_charge_enable(0);
    std::fputs("pc_game: stage set-up charge: off (the pre-2026-12-01 default, m7-cdcharge5)\n", stderr);
    return 1;
  }
  return 0;
}

// The tracing link's options.
int take_link_option(const Arg& g, PcStartupOptions* o, ParseState*, char* msg, std::size_t size) {
  // The whole group is recognised by its seven-character prefix, so a new --vrel- option needs no
  // change here unless a cross-check has to know of it.
  if (std::strncmp(g.a, "--vrel-", 7) == 0) {
    // The words are passed from the option itself onward, hence left + 1: with argc 6 and i = 3,
    // left is 2 and three words are handed over. The result follows the same convention as the
    // take functions.
    int took = pc_vrel_option(&o->vrel, &o->vrel_any, g.argv + g.i, g.left + 1, msg, size);
    if (took < 0) return -1;
    // Kept apart from vrel_any because recording is the one use of the link that the window rules
    // allow beside a window.
    if (g.is("--vrel-record")) o->vrel_record = 1;
    return took;
  }
  return 0;
}

// Memory cards.
int take_card_option(const Arg& g, PcStartupOptions* o, ParseState* st, char*, std::size_t) {
  if ((g.is("--card1") || g.is("--card2")) && g.need(1)) {
    // Character 6 of "--card1" is the card's digit, so '1' gives index 0 and '2' gives index 1.
    // The exact name tests above ensure that it can be nothing else.
    o->card[g.a[6] - '1'].path = g.at(1);
    return 2;
  }
  if (g.is("--no-card1") || g.is("--no-card2")) {
    // The longer "--no-" prefix moves the digit to character 9.
    int s = g.a[9] - '1';
    o->card[s].disabled = 1;
    st->no_card_given[s] = 1;
    return 1;
  }
  if (g.is("--card1-scratch") || g.is("--card2-scratch")) {
    o->card[g.a[6] - '1'].scratch = 1;
    return 1;
  }
  return 0;
}

// Saves, forced states and the support screen at moments.
int take_save_option(const Arg& g, PcStartupOptions* o, ParseState*, char* msg, std::size_t size) {
  if (g.is("--save-at") && g.need(2)) {
    // Tested before the slot is taken, since saves has room for PC_SAVES_MAX entries.
    if (o->save_count >= PC_SAVES_MAX) return fail(msg, size, "--save-at at most 5 times (one per save file)");
    // The slot is filled in place but joins the list only when save_count goes up at the end. The
    // search for duplicates therefore compares with earlier requests and not with this one.
    PcSaveRequest* r = &o->saves[o->save_count];
    char err[256];
    // The moment parser writes into a buffer of its own so that its text can be put after the
    // option's name in msg.
    if (pc_moment_parse(g.at(1), &r->moment, err, sizeof err) != 0) return fail(msg, size, "--save-at: %s", err);
    const char* ix = g.at(2);
    // Exactly one digit is accepted, so "04" and "3x" are refused.
    if (!(ix[0] >= '0' && ix[0] <= '4' && ix[1] == 0)) return fail(msg, size, "--save-at INDEX is not 0..4");
    r->index = static_cast<u32>(ix[0] - '0');
    for (int k = 0; k < o->save_count; ++k)
      if (o->saves[k].index == r->index) return fail(msg, size, "--save-at INDEX twice: each save is its own file");
    ++o->save_count;
    return 3;
  }
  if (g.is("--save-card") && g.need(1)) {
    o->save_card = g.at(1);
    return 2;
  }
  if (g.is("--save-card-from") && g.need(1)) {
    o->save_card_from = g.at(1);
    return 2;
  }
  if ((g.is("--save-stage") || g.is("--save-entry")) && g.need(1)) {
    bool stage = g.is("--save-stage");
    i32* values = stage ? o->save_stage : o->save_entry;
    int* count = stage ? &o->save_stage_count : &o->save_entry_count;
    u32 v;
    // The range starts at 0, which leaves -1 free to mean "not given" when check_saves fills the
    // requests.
    if (!pc_decimal(g.at(1), 127, &v))
      return fail(msg, size, stage ? "--save-stage is not 0..127" : "--save-entry is not 0..127");
    if (*count >= PC_SAVES_MAX) return fail(msg, size, "%s at most 5 times", g.a);
    values[(*count)++] = static_cast<i32>(v);
    return 2;
  }
  if (g.is("--save-pos") && g.need(1)) {
    long v[4];
    // The bounds are those of i16, so the narrowing below cannot change a value.
    if (!parse_list(g.at(1), 4, -32768, 32767, v))
      return fail(msg, size, "--save-pos is not X,Y,Z,ANG (four integers -32768..32767)");
    if (o->save_pos_count >= PC_SAVES_MAX) return fail(msg, size, "--save-pos at most 5 times");
    // The k-th use of the option fills row k. Rows are matched to saves later, so --save-pos may
    // come before its --save-at.
    for (int k = 0; k < 4; ++k) o->save_pos[o->save_pos_count][k] = static_cast<i16>(v[k]);
    ++o->save_pos_count;
    return 2;
  }
  if (g.is("--save-car") && g.need(1)) {
    long v[2];
    if (!parse_list(g.at(1), 2, 0, 127, v))
      return fail(msg, size, "--save-car is not STAGE,AREA (two integers 0..127)");
    if (o->save_car_count >= PC_SAVES_MAX) return fail(msg, size, "--save-car at most 5 times");
    o->save_car[o->save_car_count][0] = static_cast<i32>(v[0]);
    o->save_car[o->save_car_count][1] = static_cast<i32>(v[1]);
    ++o->save_car_count;
    return 2;
  }
  if (g.is("--state-at") && g.need(3)) {
    if (o->state_at_given) return fail(msg, size, "--state-at once");
    if (pc_state_at_parse(g.at(1), g.at(2), g.at(3), &o->state_at, msg, size) != 0) return -1;
    o->state_at_given = 1;
    return 4;
  }
  if (g.is("--support-at") && g.need(1)) {
    // The stored text doubles as the "given" flag, and it is set after the moment has parsed.
    if (o->support_at) return fail(msg, size, "--support-at once");
    if (pc_support_at_parse(g.at(1), &o->support_moment, msg, size) != 0) return -1;
    o->support_at = g.at(1);
    return 2;
  }
  return 0;
}
using TakeOption = int(const Arg&, PcStartupOptions*, ParseState*, char*, std::size_t);
// pc_startup_parse tries these in order and stops at the first result that is not 0. A new group
// must be listed here, or its options end as unknown arguments.
TakeOption* const kTakeOption[] = {take_run_option,   take_ramhash_option, take_picture_option, take_input_option,
                                   take_sound_option, take_link_option,    take_card_option,    take_save_option};

// The per-save values taken by each save request, the order of the pass
// moments and the save card.
int check_saves(PcStartupOptions* o, char* msg, std::size_t size) {
  struct PerSave {
    int count;
    const char* needs;
    const char* once;
  } per[] = {
      {o->save_stage_count, "--save-stage needs --save-at",
       "--save-stage once (for every save) or once per --save-at (the k-th for the k-th)"},
      {o->save_entry_count, "--save-entry needs --save-at",
       "--save-entry once (for every save) or once per --save-at (the k-th for the k-th)"},
      {o->save_pos_count, "--save-pos needs --save-at",
       "--save-pos once (for every save) or once per --save-at (the k-th for the k-th)"},
      {o->save_car_count, "--save-car needs --save-at",
       "--save-car once (for every save) or once per --save-at (the k-th for the k-th)"},
  };
  // An option left out is skipped. With three --save-at, one --save-stage or three of them pass,
  // but two fail because the third save would have no value.
  for (const PerSave& p : per) {
    if (p.count == 0) continue;
    if (o->save_count == 0) return fail(msg, size, "%s", p.needs);
    if (p.count != 1 && p.count != o->save_count) return fail(msg, size, "%s", p.once);
  }
  for (int k = 0; k < o->save_count; ++k) {
    PcSaveRequest* r = &o->saves[k];
    // After the counts are checked, each request gets its own copy of the values. Options not
    // given become -1 here, or pos_given 0 for the position, so a request can be read without the
    // option arrays.
    r->stage = o->save_stage_count ? per_save(o->save_stage, o->save_stage_count, k) : -1;
    r->entry = o->save_entry_count ? per_save(o->save_entry, o->save_entry_count, k) : -1;
    r->pos_given = o->save_pos_count ? 1 : 0;
    // The same choice as per_save, written out because a whole row is copied. Without --save-pos,
    // pos keeps its zeroes and pos_given tells the reader to ignore it.
    if (r->pos_given) std::memcpy(r->pos, o->save_pos[o->save_pos_count == 1 ? 0 : k], sizeof r->pos);
    r->car_stage = o->save_car_count ? per_save(o->save_car, o->save_car_count, k)[0] : -1;
    r->car_area = o->save_car_count ? per_save(o->save_car, o->save_car_count, k)[1] : -1;
  }
  const PcSaveRequest* last_pass = nullptr;
  for (int k = 0; k < o->save_count; ++k) {
    const PcSaveRequest* r = &o->saves[k];
    // Moments of other kinds are skipped and do not reset the comparison: pass 300, another kind,
    // then pass 200 still fails. Equal passes fail too.
    if (r->moment.kind != PC_MOMENT_PASS) continue;
    if (last_pass && r->moment.pass <= last_pass->moment.pass)
      return fail(msg, size, "--save-at pass moments must be in increasing order");
    last_pass = r;
  }
  if (o->save_card && o->save_count == 0) return fail(msg, size, "--save-card needs --save-at");
  if (o->save_card_from && !o->save_card) return fail(msg, size, "--save-card-from needs --save-card");
  if (o->save_count > 0) {
    if (!o->save_card)
      return fail(msg, size, "--save-at needs --save-card NAME, the new card file it writes (in build/pc/cards/)");
    // Index 0 is card 1, which the save card replaces for the run. A player's choice for that slot
    // would conflict with it, so the two are refused together.
    if (o->card[0].path || o->card[0].disabled || o->card[0].scratch)
      return fail(msg, size, "--save-at takes card 1 from --save-card: no --card1, --no-card1 or --card1-scratch with it");
  }
  return 0;
}

// Matches "DISC.BIN" as well as "disc.bin". The length test keeps the pointer inside the string
// and leaves out a bare ".bin".
bool ends_in_bin(const char* arg) {
  std::size_t n = std::strlen(arg);
  return n > 4 && ascii_iequal(arg + n - 4, ".bin");
}

// Options that need another one, and the headless rules.
int check_dependencies(const PcStartupOptions* o, char* msg, std::size_t size) {
  // Applies outside player mode; with --play, a scratch card 2 without a path passes this check.
  if (!o->play && o->card[1].scratch && !o->card[1].path)
    return fail(msg, size, "--card2-scratch needs --card2 PATH (card 2 is empty by default)");
  if (o->ramowned && !o->rammask) return fail(msg, size, "--ramowned needs --rammask");
  if (o->counts_given && !o->ramhash) return fail(msg, size, "--checkpoints and --margin need --ramhash");
  if (o->rammask && !o->ramhash) return fail(msg, size, "--rammask needs --ramhash");
  if (o->ramlines && !o->ramhash) return fail(msg, size, "--ramlines needs --ramhash");
  if (o->gpu_lead_given && o->gpu_dumps == 0) return fail(msg, size, "--gpu-lead needs --dump-gpu-at");
  if (o->headless && (!o->play || o->window)) return fail(msg, size, "--headless needs --play and excludes --window");
  // --launcher has already set play by now, so "--launcher --headless" passes the test above and
  // is caught here. --no-launcher is allowed with --headless.
  if (o->headless && o->launcher == PC_LAUNCHER_OPEN) return fail(msg, size, "--launcher needs a window");
  return 0;
}

}  // namespace

// Expects o to come from pc_startup_options_init, since the repeat tests and counters build on its
// zeroes. When it returns -1, o may be partly filled and should not be used.
int pc_startup_parse(int argc, char** argv, PcStartupOptions* o, char* msg, std::size_t size) {
  ParseState st;
  for (int i = 1; i < argc; ++i) {
    const Arg g{argv, i, argc - 1 - i, argv[i]};
    int took = 0;
    for (TakeOption* take : kTakeOption) {
      took = take(g, o, &st, msg, size);
      // Stops on -1 as well as on success, so a later group cannot replace the message of the one
      // that failed.
      if (took != 0) break;
    }
    if (took < 0) return -1;
    // A disc's BIN track given as a bare word gets a hint in place of the plain message. The
    // general case comes second because it would match this one too.
    if (took == 0 && ends_in_bin(argv[i]))
      return fail(msg, size, "unknown or incomplete argument: %s (a BIN track opens through its cue sheet: give "
                  "--cue with the .cue file that names it)", argv[i]);
    if (took == 0) return fail(msg, size, "unknown or incomplete argument: %s", argv[i]);
    // The loop's own ++i accounts for one word, so an option with two values returns 3 and moves i
    // by 2 here.
    i += took - 1;
  }

  // --launcher, or --no-launcher alone, means player mode.
  if (o->launcher == PC_LAUNCHER_OPEN || (o->launcher == PC_LAUNCHER_NEVER && argc == 2)) o->play = 1;

  const char* const no_card_message[2] = {"--no-card1 excludes --card1 and --card1-scratch",
                                          "--no-card2 excludes --card2 and --card2-scratch"};
  // Runs after the loop, when both cards' options are complete, so "--card1 X --no-card1" and the
  // reverse order fail alike.
  for (int s = 0; s < 2; ++s)
    if (st.no_card_given[s] && (o->card[s].path || o->card[s].scratch)) return fail(msg, size, "%s", no_card_message[s]);

  // Goes before the dependency checks and does more than check: it also writes the per-save values
  // into o->saves.
  if (check_saves(o, msg, size) != 0) return -1;
  return check_dependencies(o, msg, size);
}

int pc_startup_check_window(const PcStartupOptions* o, char* msg, std::size_t size) {
  // Player mode has a window unless headless.
  int window = o->fe.window || (o->play && !o->headless);
  if (o->fe.fullscreen && !window) return fail(msg, size, "--fullscreen needs a window");
  if (o->scale_given && !window) return fail(msg, size, "--scale needs --window");
  if (o->fe.late_count && !window) return fail(msg, size, "--test-late needs --window");
  // The latency belongs to the audio device, so --no-audio rules it out even when there is a
  // window.
  if (o->latency_given && (!window || o->no_audio))
    return fail(msg, size, "--audio-latency needs --window with its audio device");
  // A window's input and a scripted pad would both drive the pad mask. Recording is let through,
  // here and for the presses below.
  if (o->vrel_any && window && !o->vrel_record)
    return fail(msg, size,
                "--vrel-* needs a headless run (the SDL input of --window owns the pad mask), except --vrel-record");
  if (o->presses && window && !o->vrel_record)
    return fail(msg, size,
                "--press and --press-file need a headless run (the SDL input of --window owns the pad mask), or "
                "--vrel-record");
  if (o->pad_phase_trace && window) return fail(msg, size, "--pad-phase-trace needs a headless run");
  if (o->pad_phase_trace && o->vrel_record) return fail(msg, size, "--pad-phase-trace cannot be used with --vrel-record");
  // The two counters are added, so either kind of dump is enough. The window and --ramhash exclude
  // the option whatever the dumps are.
  if (o->fe.exit_after_dumps && (o->frame_dumps + o->moment_dumps == 0 || window || o->ramhash))
    return fail(msg, size, "--exit-after-dumps needs --dump-frame or --dump-at, and neither --window nor --ramhash");
  return 0;
}

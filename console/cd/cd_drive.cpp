#include "console/cd/cd_drive.h"

#include <cstring>

#include "console/memory/fatal.h"
#include "console/memory/memory.h"

namespace {

constexpr u32 kMaxCallbackDepth = 16;
constexpr u32 kWaitLimitTicks = 270000;  // 30 seconds of model time
constexpr u32 kMaxBusyPolls = 1000000;
constexpr u32 kSeekFarTicks = 480;
constexpr i32 kSeekNearSectors = 16;
constexpr u32 kInitTicks = 1090;
constexpr u32 kAfterSeekPeriods = 30;
constexpr u64 kNever = ~u64{0};

struct PcCdDrive {
  PcCdImage* image;
  u64 now;
  u32 callback_depth;
  u32 poll_count;
  u32 initialised;
  u8 mode;
  u8 filter_file, filter_channel;
  i32 setloc_target;
  u32 setloc_pending;
  i32 current_lba;
  u32 position_valid;
  i32 next_lba;
  u32 reading;
  u32 seek_phase;
  u32 seek_bit;
  u32 after_seek;
  u64 read_due;
  u32 busy;
  u8 command;
  u32 stage;
  u64 response_due;
  u8 params[3];
  u32 position_given;
  u8* result;
  u32 first_handled;
  int sync_status;
  u8 response[8];
  u32 response_len;
  PcCdCallback sync_cb;
  PcCdCallback ready_cb;
  CdSector sector;
  u8 data[CD_SECTOR_SIZE];
  u32 data_valid;
  u32 data_base;  // 24, or 12 with the whole-sector mode
  u32 data_size;  // 2,048 or 2,340
  u32 data_offset;
  u8 ready_status[8];
  u8 mix[4];
  PcCdXaSink xa_fn;
  void* xa_ctx;
  PcCdStats stats;
  int show_seek;
  PcCdTimeHook time_hook;
};

PcCdDrive d;

bool cmd_modelled(u8 c) {
  switch (c) {
    case CdlGetstat: case CdlSetloc: case CdlReadN: case CdlPause: case CdlSetfilter:
    case CdlSetmode: case CdlGetlocP: case CdlSeekP: case CdlReadS:
      return true;
    default:
      return false;
  }
}

u32 param_count(u8 c) {
  switch (c) {
    case CdlSetloc: return 3;
    case CdlSetfilter: return 2;
    case CdlSetmode: return 1;
    default: return 0;
  }
}

u32 sector_period() { return (d.mode & PC_CD_MODE_SPEED) ? PC_CD_TICKS_PER_SECTOR / 2 : PC_CD_TICKS_PER_SECTOR; }

u8 status() {
  u8 s = d.initialised ? PC_CD_STAT_MOTOR : 0;
  if (!d.show_seek) return d.reading ? u8(s | PC_CD_STAT_READ) : s;
  if (d.reading && !d.seek_phase) s |= PC_CD_STAT_READ;
  if ((d.reading && d.seek_phase) || d.seek_bit) s |= PC_CD_STAT_SEEK;
  return s;
}

void let_time_pass(u32 ticks) {
  if (d.time_hook)
    d.time_hook(ticks);
  else
    pc_cd_advance(ticks);
}

void call_back(PcCdCallback fn, u8 code, u8* bytes) {
  if (d.callback_depth >= kMaxCallbackDepth)
    ps1_fatal("CD callbacks nested %u deep: a callback keeps starting what calls the next one", d.callback_depth + 1);
  ++d.callback_depth;
  fn(code, bytes);
  --d.callback_depth;
}

void fill_result(const u8* bytes, u32 n) {
  if (!d.result) return;
  std::memcpy(d.result, bytes, n);
  d.result = nullptr;
}

// A response that ends the command.
void complete(int sync, const u8* bytes, u32 n) {
  fill_result(bytes, n);
  d.busy = 0;
  d.sync_status = sync;
  std::memset(d.response, 0, sizeof d.response);
  std::memcpy(d.response, bytes, n);
  d.response_len = n;
  if (d.sync_cb) call_back(d.sync_cb, static_cast<u8>(sync), d.response);
}

void acknowledge() {
  const u8 s = status();
  complete(PC_CD_SYNC_COMPLETE, &s, 1);
}

void position_error() {
  const u8 bytes[2] = {static_cast<u8>(status() | PC_CD_STAT_ERROR), 0x10};
  complete(PC_CD_SYNC_ERROR, bytes, 2);
}

// The first response of a two-stage command only fills the result.
void first_of_two(u64 second_due) {
  const u8 s = status();
  fill_result(&s, 1);
  d.stage = 2;
  d.response_due = second_due;
}

bool position_valid(const u8* p) {
  return pc_cd_bcd_valid(p[0]) && pc_cd_bcd_valid(p[1]) && pc_cd_bcd_valid(p[2]) && pc_cd_from_bcd(p[1]) < 60 &&
         pc_cd_from_bcd(p[2]) < 75;
}

i32 position_lba(const u8* p) {
  return pc_cd_msf_to_lba(pc_cd_from_bcd(p[0]), pc_cd_from_bcd(p[1]), pc_cd_from_bcd(p[2]));
}

void seek_and_read(i32 target) {
  d.current_lba = d.next_lba = target;
  d.position_valid = 1;
  d.setloc_pending = 0;
  d.reading = 1;
  d.seek_phase = 1;
  d.after_seek = 1;
  d.read_due = d.now + 2 * sector_period();
}

void put_msf(u8* out, i32 lba) {
  u8 m = 0, s = 0, f = 0;
  if (lba >= 0) {
    m = static_cast<u8>(lba / 4500 % 100);
    s = static_cast<u8>(lba / 75 % 60);
    f = static_cast<u8>(lba % 75);
  }
  out[0] = pc_cd_to_bcd(m);
  out[1] = pc_cd_to_bcd(s);
  out[2] = pc_cd_to_bcd(f);
}

void stage_one() {
  d.first_handled = 1;
  switch (d.command) {
    case CdlGetstat:
      acknowledge();
      return;
    case CdlSetloc:
      if (!position_valid(d.params)) return position_error();
      d.setloc_target = position_lba(d.params);
      d.setloc_pending = 1;
      acknowledge();
      return;
    case CdlReadN:
    case CdlReadS:
      if (d.position_given) {
        if (!position_valid(d.params)) return position_error();
        seek_and_read(position_lba(d.params));
      } else if (d.setloc_pending) {
        seek_and_read(d.setloc_target);
      } else if (!d.reading) {
        // Resume: the last sector read comes once more.
        d.next_lba = d.current_lba;
        d.reading = 1;
        d.seek_phase = 0;
        d.read_due = d.now + 2 * sector_period();
      }
      acknowledge();
      return;
    case CdlPause:
      first_of_two(d.now + 2);
      d.reading = 0;
      d.seek_phase = 0;
      return;
    case CdlInit:
      first_of_two(d.now + kInitTicks);
      return;
    case CdlSetfilter:
      d.filter_file = d.params[0];
      d.filter_channel = d.params[1];
      acknowledge();
      return;
    case CdlSetmode:
      d.mode = d.params[0];
      acknowledge();
      return;
    case CdlGetlocP: {
      u8 bytes[8] = {};
      if (d.position_valid) {
        bytes[0] = 0x01;
        bytes[1] = 0x01;
        put_msf(bytes + 2, d.current_lba);
        put_msf(bytes + 5, d.current_lba + 150);
      }
      complete(PC_CD_SYNC_COMPLETE, bytes, 8);
      return;
    }
    case CdlSeekP: {
      d.reading = 0;
      d.seek_phase = 0;
      bool have_target = false;
      i32 target = 0;
      if (d.position_given) {
        if (!position_valid(d.params)) return position_error();
        target = position_lba(d.params);
        have_target = true;
      } else if (d.setloc_pending) {
        target = d.setloc_target;
        have_target = true;
      }
      i64 distance = 0;
      if (have_target) {
        distance = i64{target} - d.current_lba;
        if (distance < 0) distance = -distance;
        d.current_lba = d.next_lba = target;
        d.position_valid = 1;
        d.setloc_pending = 0;
      }
      d.seek_bit = 1;
      d.after_seek = 1;
      first_of_two(have_target && distance > kSeekNearSectors ? d.now + kSeekFarTicks : d.now);
      return;
    }
    default:
      ps1_fatal("CD drive: command 0x%02X reached delivery without being modelled", d.command);
  }
}

void stage_two() {
  if (d.command == CdlSeekP) d.seek_bit = 0;
  const u8 s = status();
  complete(PC_CD_SYNC_COMPLETE, &s, 1);
}

void respond() {
  if (d.stage == 1)
    stage_one();
  else
    stage_two();
}

bool is_xa_audio(const CdSector& sec) {
  const u8 submode = sec.subheader[2];
  return sec.mode == 2 && (submode & CD_SUBMODE_AUDIO) && (submode & CD_SUBMODE_REALTIME) &&
         (d.mode & (PC_CD_MODE_XA | PC_CD_MODE_FILTER));
}

void read_sector() {
  const i32 lba = d.next_lba;
  char err[256] = "no image";
  if (!d.image || pc_cd_image_read(d.image, lba, &d.sector, err, sizeof err) != 0)
    ps1_fatal("CD read: %s", err);
  d.current_lba = lba;
  d.next_lba = lba + 1;
  d.position_valid = 1;
  d.seek_phase = 0;
  d.read_due = d.now + (d.after_seek ? kAfterSeekPeriods : 1) * sector_period();
  d.after_seek = 0;
  ++d.stats.sectors_read;
  const u8* sh = d.sector.subheader;
  if (is_xa_audio(d.sector)) {
    if ((d.mode & PC_CD_MODE_FILTER) &&
        (!(d.mode & PC_CD_MODE_XA) || sh[0] != d.filter_file || sh[1] != d.filter_channel)) {
      ++d.stats.xa_filtered;
      return;
    }
    ++d.stats.xa_passed;
    if (!d.xa_fn) {
      ++d.stats.xa_no_sink;
      return;
    }
    const PcCdXaSector xa{static_cast<u32>(lba), u32{sh[0]} | u32{sh[1]} << 8 | u32{sh[2]} << 16 | u32{sh[3]} << 24,
                          &d.sector};
    d.xa_fn(d.xa_ctx, &xa);
    return;
  }
  std::memcpy(d.data, &d.sector, sizeof d.data);
  d.data_valid = 1;
  d.data_offset = 0;
  const bool whole = (d.mode & PC_CD_MODE_WHOLE) != 0;
  d.data_base = whole ? 12 : 24;
  d.data_size = whole ? 2340 : 2048;
  ++d.stats.data_delivered;
  d.ready_status[0] = status();
  if (d.ready_cb) call_back(d.ready_cb, CdlDataReady, d.ready_status);
}

// Lets time pass until done() holds.
template <class Done>
void wait_until(const char* who, Done done) {
  const u64 start = d.now;
  while (!done()) {
    if (!d.busy && !d.reading) ps1_fatal("%s: nothing is pending that could complete it", who);
    if (d.now - start > kWaitLimitTicks)
      ps1_fatal("%s: not complete after %u ticks of model time", who, static_cast<u32>(d.now - start));
    const u64 resp = d.busy ? d.response_due : kNever;
    const u64 read = d.reading ? d.read_due : kNever;
    const u64 due = resp < read ? resp : read;
    let_time_pass(due > d.now ? static_cast<u32>(due - d.now) : 0);
  }
}

void clear_motion() {
  d.setloc_target = 0;
  d.setloc_pending = 0;
  d.current_lba = 0;
  d.position_valid = 0;
  d.next_lba = 0;
  d.reading = d.seek_phase = d.seek_bit = d.after_seek = 0;
  d.read_due = 0;
}

void clear_command() {
  d.busy = 0;
  d.command = 0;
  d.stage = 0;
  d.result = nullptr;
  d.first_handled = 0;
  d.position_given = 0;
  std::memset(d.params, 0, sizeof d.params);
  d.sync_status = PC_CD_SYNC_COMPLETE;
  std::memset(d.response, 0, sizeof d.response);
  d.response_len = 1;
  d.data_valid = 0;
  d.data_offset = 0;
}

void init_sequence(const char* who) {
  if (!d.image) {
    if (std::strcmp(who, "CdReset") == 0)
      ps1_fatal("CdReset: no disc image is open (the host calls pc_cd_open_image first)");
    ps1_fatal("CdInit: no disc image is open (the host calls pc_cd_open_image first)");
  }
  // MENDED: the depth is kept, not cleared: it is 0 here unless a callback
  // resets the drive, and then it counts the callbacks around this call, which
  // end after it (cleared, their ends would wrap it below 0).
  d.poll_count = 0;
  clear_motion();
  clear_command();
  d.mode = PC_CD_MODE_WHOLE;
  d.initialised = 1;
  d.sync_cb = d.ready_cb = nullptr;
  let_time_pass(1);
  d.busy = 1;
  d.command = CdlInit;
  d.stage = 1;
  d.first_handled = 0;
  d.response_due = d.now + 1;
  wait_until(who, [] { return !d.busy; });
  let_time_pass(1);
}

void full_init(const char* who) {
  d.stats = PcCdStats{};
  init_sequence(who);
  const u8 unity[4] = {0x80, 0, 0x80, 0};
  std::memcpy(d.mix, unity, 4);
}

}  // namespace

int pc_cd_drive_command(u8 command, const u8* params, u8* result, int wait_complete) {
  const char* who = wait_complete ? "CdControlB" : "CdControl";
  if (!cmd_modelled(command))
    ps1_fatal("CdControl: command 0x%02X is not modelled (the game uses 01 02 06 09 0D 0E 11 16 1B)", command);
  if (!d.initialised) ps1_fatal("%s: the drive is not initialised (CdInit first)", who);
  const u32 need = param_count(command);
  if (need && !params)
    ps1_fatal("%s: command 0x%02X takes %u parameter byte(s), the parameter pointer is NULL", who, command, need);
  if (command == CdlSetmode) {
    constexpr u8 kUnmodelled = PC_CD_MODE_CDDA | PC_CD_MODE_AUTOPAUSE | PC_CD_MODE_REPORT | PC_CD_MODE_IGNORE;
    if (params[0] & kUnmodelled)
      ps1_fatal("%s: Setmode 0x%02X: bits 0x%02X (CDDA, AutoPause, Report, Ignore) are not modelled", who, params[0],
                params[0] & kUnmodelled);
  }
  if (d.busy) wait_until(who, [] { return !d.busy; });
  std::memset(d.params, 0, sizeof d.params);
  d.position_given = 0;
  const bool takes_position = command == CdlReadN || command == CdlSeekP || command == CdlReadS;
  if (takes_position && params) {
    std::memcpy(d.params, params, 3);
    d.position_given = 1;
  } else if (need) {
    std::memcpy(d.params, params, need);
  }
  d.response_due = d.now + (d.position_given ? 2 : 1);
  d.busy = 1;
  d.command = command;
  d.stage = 1;
  d.result = result;
  d.first_handled = 0;
  d.poll_count = 0;
  if (wait_complete) {
    wait_until(who, [] { return !d.busy; });
  } else {
    wait_until(who, [] { return d.first_handled != 0; });
    let_time_pass(0);  // whatever else is due at this same tick
  }
  return 1;
}

int pc_cd_drive_sync(int mode, u8* result) {
  if (!d.initialised) ps1_fatal("%s: the drive is not initialised (CdInit first)", "CdSync");
  if (mode == 0) {
    wait_until("CdSync(0)", [] { return !d.busy; });
  } else if (mode == 1) {
    if (d.busy) {
      if (++d.poll_count > kMaxBusyPolls)
        ps1_fatal("%s: the drive stayed busy for %u polls in a row (model time %llu ticks)", "CdSync(1)",
                  d.poll_count, static_cast<unsigned long long>(d.now));
      let_time_pass(1);
      if (d.busy) return PC_CD_SYNC_BUSY;
    }
  } else {
    ps1_fatal("CdSync: mode %d (the game uses 1; 0 waits, 1 polls)", mode);
  }
  d.poll_count = 0;
  if (result) std::memcpy(result, d.response, d.response_len);
  return d.sync_status;
}

int pc_cd_drive_get_sector(void* dst, int words) {
  if (words < 0 || words > 65536) ps1_fatal("CdGetSector: %d words", words);
  if (!d.data_valid) ps1_fatal("CdGetSector: no sector in the data buffer (no INT1 has delivered one)");
  const u32 bytes = static_cast<u32>(words) * 4;
  if (d.data_offset + bytes > d.data_size)
    ps1_fatal("CdGetSector: %d words at offset %u run past the %u-byte data buffer", words, d.data_offset,
              d.data_size);
  ps1_check_span("CdGetSector", dst, bytes);
  std::memcpy(dst, d.data + d.data_base + d.data_offset, bytes);
  d.data_offset += bytes;
  return 1;
}

int pc_cd_drive_init() {
  full_init("CdInit");
  return 1;
}

int pc_cd_drive_reset(int mode) {
  if (mode == 0)
    init_sequence("CdReset");
  else
    full_init("CdInit");
  return 1;
}

int pc_cd_drive_set_mix(const u8* volumes) {
  if (!volumes) ps1_fatal("CdMix: NULL volume block");
  std::memcpy(d.mix, volumes, 4);
  return 1;
}

PcCdCallback pc_cd_drive_set_ready_cb(PcCdCallback fn) {
  PcCdCallback old = d.ready_cb;
  d.ready_cb = fn;
  return old;
}

PcCdCallback pc_cd_drive_set_sync_cb(PcCdCallback fn) {
  PcCdCallback old = d.sync_cb;
  d.sync_cb = fn;
  return old;
}

void pc_cd_advance(u32 ticks) {
  const u64 target = d.now + ticks;
  for (;;) {
    const bool resp = d.busy && d.response_due <= target;
    const bool read = d.reading && d.read_due <= target;
    if (!resp && !read) break;
    // On a tie the response goes first.
    if (resp && (!read || d.response_due <= d.read_due)) {
      if (d.response_due > d.now) d.now = d.response_due;
      respond();
    } else {
      if (d.read_due > d.now) d.now = d.read_due;
      read_sector();
    }
  }
  // A callback's own wait may already have moved time past the target.
  if (d.now < target) d.now = target;
}

u64 pc_cd_now() { return d.now; }

PcCdTimeHook pc_cd_set_time_hook(PcCdTimeHook fn) {
  PcCdTimeHook old = d.time_hook;
  d.time_hook = fn;
  return old;
}

int pc_cd_set_seek_bit(int show) {
  const int old = d.show_seek;
  d.show_seek = show ? 1 : 0;
  return old;
}

PcCdXaSink pc_cd_set_xa_sink(PcCdXaSink fn, void* context) {
  PcCdXaSink old = d.xa_fn;
  d.xa_fn = fn;
  d.xa_ctx = context;
  return old;
}

void pc_cd_get_xa_sink(PcCdXaSink* fn, void** context) {
  if (fn) *fn = d.xa_fn;
  if (context) *context = d.xa_ctx;
}

void pc_cd_get_mix(u8 out[4]) { std::memcpy(out, d.mix, 4); }
void pc_cd_get_stats(PcCdStats* out) { *out = d.stats; }

void pc_cd_attach_image(PcCdImage* image) {
  if (d.image && d.image != image) pc_cd_image_close(d.image);
  d.image = image;
  d.initialised = 0;
  clear_motion();
  clear_command();
  d.mode = PC_CD_MODE_WHOLE;
  d.filter_file = d.filter_channel = 0;
  d.sync_cb = d.ready_cb = nullptr;
}

int pc_cd_open_image(const char* path, char* err, std::size_t size) {
  PcCdImage* image = pc_cd_image_open(path, err, size);
  if (!image) return -1;
  pc_cd_attach_image(image);
  return 0;
}

PcCdImage* pc_cd_image() { return d.image; }

bool pc_cd_bcd_valid(u8 b) { return (b >> 4) < 10 && (b & 0xF) < 10; }
u8 pc_cd_from_bcd(u8 b) { return static_cast<u8>((b >> 4) * 10 + (b & 0xF)); }
u8 pc_cd_to_bcd(u8 v) { return static_cast<u8>((v / 10) << 4 | v % 10); }

int pc_cd_lba_to_msf(i32 lba, u8* minute, u8* second, u8* sector) {
  const i64 a = i64{lba} + 150;
  if (a < 0 || a > 449999) return -1;
  *minute = static_cast<u8>(a / 4500);
  *second = static_cast<u8>(a / 75 % 60);
  *sector = static_cast<u8>(a % 75);
  return 0;
}

i32 pc_cd_msf_to_lba(u32 minute, u32 second, u32 sector) {
  return static_cast<i32>((minute * 60 + second) * 75 + sector) - 150;
}

#include "console/card/cardhost.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/card/card.h"
#include "console/card/cardhost_internal.h"
#include "console/memory/fatal.h"
#include "host/files/dirfd.h"
#include "host/files/termsig.h"

namespace {

constexpr const char* kLockUnsafe = "%s: lock is unsafe or card is already in use";
constexpr std::size_t kPlanPathMax = 261;  // leaves room for ".lock"
constexpr u32 kHalf = PC_CARD_IMAGE_SIZE / 2;

PcCardHostSlot g_slots[2];
PcCardHostSlot g_seed;  // the source of a seeded card while it is read
PcCardPointHook g_point;
PcCardStepHook g_step;
u32 g_guard_depth;  // nested guarded sections
u32 g_in_progress;  // card calls under way
bool g_finalized;
bool g_installed_once;
bool g_sigint_ignored;
std::atomic<bool> g_in_handler;

// Holds the card lock for a scope.
struct CardLockHold {
  CardLockHold() { card_lock_take(); }
  ~CardLockHold() { card_lock_release(); }
  CardLockHold(const CardLockHold&) = delete;
  CardLockHold& operator=(const CardLockHold&) = delete;
};

void point(const char* name) {
  if (g_point) g_point(name);
}
void step(int n) {
  if (g_step) g_step(n);
}

const char* base_name(const char* path) { return std::strrchr(path, '/') + 1; }

bool write_all(int fd, const u8* p, std::size_t n) {
  while (n) {
    pc_ssize w = pc_win_write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, u8* p, std::size_t n) {
  while (n) {
    pc_ssize r = pc_win_read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Reads the card file into the image. Without a file the image becomes a fresh
// card (unless seeded); a recheck requires the file recorded at planning.
int load(PcCardHostSlot* s, bool recheck, char* err, std::size_t size) {
  int dir = card_dir(s);
  int fd = dir < 0 ? -1 : pc_file_open_at(dir, card_name(s), s->scratch ? PC_O_RDONLY : PC_O_RDWR, 0);
  if (dir < 0 || (fd < 0 && errno == ENOENT)) {
    if (recheck && s->identity_known) return error(err, size, kCardNotPlain, s->path);
    s->identity_known = false;
    if (!s->seeded) mcd_make_fresh(&s->image);
    return 0;
  }
  if (fd < 0) {
    if (errno == ELOOP || errno == EISDIR) return error(err, size, kCardNotPlain, s->path);
    return error_errno(err, size, s->path, errno);
  }
  PcStat st{};
  bool ok = pc_win_fstat(fd, &st) == 0 && pc_s_isreg(st.mode) && (s->scratch || st.nlink == 1) &&
            st.size >= 0 && mcd_size_ok(static_cast<u64>(st.size)) && !s->is_new &&
            (!recheck || (s->identity_known && st.dev == s->identity.dev && st.ino == s->identity.ino));
  ok = ok && read_all(fd, s->image.bytes, PC_CARD_IMAGE_SIZE);
  pc_win_close(fd);
  if (!ok) return error(err, size, kCardNotPlain, s->path);
  s->identity = st;
  s->identity_known = true;
  return 0;
}

int check_tmp_name(const PcCardHostSlot* s, char* err, std::size_t size) {
  int dir = card_dir(s);
  PcStat st{};
  if (dir >= 0 && pc_stat_at(dir, base_name(s->tmp_path), &st) == 0 && pc_s_isdir(st.mode))
    return error(err, size, "%s: temporary name is a directory", s->tmp_path);
  return 0;
}

// A lock file fit to hold the card's lock: one plain file, locked here.
bool lock_fits(int fd) {
  PcStat st{};
  return pc_win_fstat(fd, &st) == 0 && pc_s_isreg(st.mode) && st.nlink == 1 && pc_lock_first_byte(fd) == 0;
}

int lock_open(PcCardHostSlot* s, char* err, std::size_t size) {
  int fd = pc_file_open_at(card_dir(s), base_name(s->lock_path), PC_O_RDWR | PC_O_CREAT, 0666);
  if (fd < 0) return error_errno(err, size, s->lock_path, errno);
  if (!lock_fits(fd)) {
    pc_win_close(fd);
    return error(err, size, kLockUnsafe, s->path);
  }
  s->lock_fd = fd;
  s->lock_held = true;
  return 0;
}

// An existing lock file must be lockable now; it is let go again.
int lock_probe(const PcCardHostSlot* s, char* err, std::size_t size) {
  int dir = card_dir(s);
  if (dir < 0) return 0;
  int fd = pc_file_open_at(dir, base_name(s->lock_path), PC_O_RDWR, 0);
  if (fd < 0) return errno == ENOENT ? 0 : error_errno(err, size, s->lock_path, errno);
  bool ok = lock_fits(fd);
  pc_win_close(fd);
  return ok ? 0 : error(err, size, kLockUnsafe, s->path);
}

// Writes the image beside the card and renames it into place. On failure the
// card file is the previous complete version (only when the last flush of
// the directory fails is it the new one) and errno tells why.
int publish(PcCardHostSlot* s, bool creating) {
  int dir = card_dir(s);
  if (dir < 0) {
    errno = ENOENT;
    return -1;
  }
  const char* tmp = base_name(s->tmp_path);
  if (pc_unlink_at(dir, tmp) != 0 && errno != ENOENT) return -1;
  // The new file takes the permissions of the card it replaces, so a save
  // never undoes what the player set on the card file.
  PcStat old{};
  const bool keep_mode = !creating && pc_stat_at(dir, card_name(s), &old) == 0 && pc_s_isreg(old.mode);
  int fd = pc_file_open_at(dir, tmp, PC_O_WRONLY | PC_O_CREAT | PC_O_EXCL, 0666);
  if (fd < 0) return -1;
  step(0);
  bool ok = !keep_mode || pc_file_set_mode(fd, old.mode & 07777) == 0;
  ok = ok && write_all(fd, s->image.bytes, kHalf);
  if (ok) step(1);
  ok = ok && write_all(fd, s->image.bytes + kHalf, kHalf);
  if (ok) step(2);
  ok = ok && pc_win_fsync(fd) == 0;
  if (ok) step(3);
  int e = errno;
  if (pc_win_close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok && pc_rename_at(dir, tmp, card_name(s), !creating) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    pc_unlink_at(dir, tmp);
    errno = e;
    return -1;
  }
  step(4);
  // The rename itself on the disk: until then the save may still be lost,
  // so a failure here is a failed save (the file in place is the new one).
  const bool flushed = pc_win_fsync(dir) == 0;
  e = errno;
  PcStat st{};
  if (pc_stat_at(dir, card_name(s), &st) == 0) {
    s->identity = st;
    s->identity_known = true;
  }
  if (!flushed) {
    errno = e;
    return -1;
  }
  step(5);
  return 0;
}

void guard_begin() {
  card_lock_take();
  ++g_guard_depth;
}

void guard_finish() {
  if (--g_guard_depth == 0) {
    if (int sig = pc_term_take()) {
      card_lock_release();
      pc_cardhost_finalize();
      pc_runtime_signal_finalize();
      std::fflush(stderr);
      std::_Exit(pc_term_status(sig));
    }
  }
  card_lock_release();
}

void poll() {
  const PcCardModel* m = pc_card_model();
  for (u32 i = 0; i < 2; ++i) {
    PcCardHostSlot& s = g_slots[i];
    if (!s.open || m->slot[i].writes == s.writes_seen) continue;
    point("poll-generation");
    s.writes_seen = m->slot[i].writes;
    if (s.scratch)
      ++s.discarded;
    else
      s.dirty = true;
  }
}

void save_dirty() {
  for (u32 i = 0; i < 2; ++i) {
    PcCardHostSlot& s = g_slots[i];
    if (!s.open || !s.dirty || s.scratch) continue;
    if (publish(&s, false) == 0) {
      ++s.saves;
      s.dirty = false;
      s.failure_reported = false;
    } else if (!s.failure_reported) {
      if (!g_in_handler.load()) report_not_saved(i + 1, errno);
      s.failure_reported = true;
    }
  }
}

void on_begin() {
  guard_begin();
  ++g_in_progress;
}

void on_end() {
  point("call-end");
  poll();
  point("polled");
  save_dirty();
  --g_in_progress;
  guard_finish();
}

// A request to end the process, seen by the watcher thread: once the card
// call under way (if any) has ended, save, finalize and end.
void on_term_request() {
  card_lock_take();
  int sig = pc_term_take();
  if (!sig) {  // the end of a card call has already acted on it
    card_lock_release();
    return;
  }
#ifdef _WIN32
  // A console-control event: the console may be going away with the process.
  g_in_handler.exchange(true);
#endif
  // MENDED: a signal's watcher is an ordinary thread and prints the exit
  // reports; marking it the console-control handler dropped the NOT SAVED lines.
  pc_cardhost_finalize();
  pc_runtime_signal_finalize();
  std::fflush(stderr);
  std::_Exit(pc_term_status(sig));
}

PcCardHostSlot* checked_slot(u32 slot) { return slot < 2 ? &g_slots[slot] : nullptr; }

// path fits: plans keep card paths below kPlanPathMax.
void with_suffix(char* out, const char* path, const char* suffix) {
  std::size_t n = std::strlen(path);
  std::memcpy(out, path, n);
  std::memcpy(out + n, suffix, std::strlen(suffix) + 1);
}

bool foreign_extension(const char* path) {
  const char* dot = std::strrchr(base_name(path), '.');
  if (!dot) return false;
  char ext[5] = {};
  for (int i = 0; i < 4 && dot[i]; ++i) ext[i] = static_cast<char>(dot[i] >= 'A' && dot[i] <= 'Z' ? dot[i] + 32 : dot[i]);
  if (std::strlen(dot) != 4) return false;
  return !std::strcmp(ext, ".gme") || !std::strcmp(ext, ".vmp") || !std::strcmp(ext, ".psv");
}

int plan_locked(u32 slot, const char* path, bool scratch, char* err, std::size_t size) {
  PcCardHostSlot* s = checked_slot(slot);
  if (!s || s->planned || s->open) return error(err, size, "card slot is invalid or already planned");
  pc_cardhost_clear(s);
  s->scratch = scratch;
  if (scratch && !path) {
    mcd_make_fresh(&s->image);
    s->planned = true;
    return 0;
  }
  char full[PC_CARD_PATH_MAX + 1];
  int r = -1;
  if (!path || !*path)
    error(err, size, "empty or overlong card path");
  else if (normalize(path, full, err, size) != 0)
    ;
  else if (foreign_extension(full))
    error(err, size, "foreign card format: use a raw .mcd image");
  else if (std::strlen(full) > kPlanPathMax)
    error(err, size, "card path is too long");
  else {
    std::memcpy(s->path, full, std::strlen(full) + 1);
    if (pin_dirs(s, false, err, size) == 0 && canonical_parent(s, err, size) == 0) {
      if (std::strlen(s->path) > kPlanPathMax) {
        error(err, size, "canonical card path is too long");
      } else {
        with_suffix(s->tmp_path, s->path, ".tmp");
        with_suffix(s->lock_path, s->path, ".lock");
        if (load(s, false, err, size) == 0 && overlap(s, err, size) == 0 &&
            (scratch || (check_tmp_name(s, err, size) == 0 && lock_probe(s, err, size) == 0)))
          r = 0;
      }
    }
  }
  if (r != 0) {
    pc_cardhost_clear(s);
    return -1;
  }
  s->planned = true;
  return 0;
}

bool plain_name(const char* name) {
  return name && *name && std::strcmp(name, ".") && std::strcmp(name, "..") && !std::strpbrk(name, "/\\:");
}

bool plain_subdir(const char* dir) { return dir && dir[0] != '/' && !std::strchr(dir, ':') && !std::strstr(dir, ".."); }

}  // namespace

int error(char* err, std::size_t size, const char* format, ...) {
  if (err && size) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(err, size, format, ap);
    va_end(ap);
  }
  return -1;
}

PcCardHostSlot* pc_cardhost_slot(u32 slot) { return &g_slots[slot]; }

void pc_cardhost_clear(PcCardHostSlot* s) {
  unpin(s);
  if (s->lock_held) pc_win_close(s->lock_fd);
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

int pc_cardhost_plan(u32 slot, const char* path, bool scratch, char* err, std::size_t err_size) {
  CardLockHold hold;
  return plan_locked(slot, path, scratch, err, err_size);
}

int pc_cardhost_plan_new(u32 slot, const char* root, const char* dir, const char* name, char* err,
                         std::size_t err_size) {
  CardLockHold hold;
  if (!root || !plain_name(name) || !plain_subdir(dir))
    return error(err, err_size, "new card needs a plain name and relative subdirectory");
  char path[PC_CARD_PATH_MAX + 2];
  int n = *dir ? std::snprintf(path, sizeof path, "%s/%s/%s", root, dir, name)
               : std::snprintf(path, sizeof path, "%s/%s", root, name);
  if (n < 0 || static_cast<std::size_t>(n) > PC_CARD_PATH_MAX) return error(err, err_size, "new card path is too long");
  if (plan_locked(slot, path, false, err, err_size) != 0) return -1;
  PcCardHostSlot* s = &g_slots[slot];
  if (s->identity_known) {
    pc_cardhost_clear(s);
    return error(err, err_size, "new card already exists");
  }
  s->is_new = true;
  return 0;
}

int pc_cardhost_seed_new(u32 slot, const char* source, char* err, std::size_t err_size) {
  CardLockHold hold;
  PcCardHostSlot* s = checked_slot(slot);
  if (!s || !s->planned || !s->is_new || s->open) return error(err, err_size, "seed needs a planned new card");
  pc_cardhost_clear(&g_seed);
  g_seed.scratch = true;
  int r = normalize(source, g_seed.path, err, err_size);
  if (r == 0) r = pin_dirs(&g_seed, false, err, err_size);
  if (r == 0) r = load(&g_seed, false, err, err_size);
  if (r == 0 && !g_seed.identity_known) r = error(err, err_size, "seed must be an existing raw card");
  if (r == 0) {
    s->image = g_seed.image;
    s->seeded = true;
  }
  pc_cardhost_clear(&g_seed);
  return r;
}

int pc_cardhost_commit(char* err, std::size_t err_size) {
  CardLockHold hold;
  point("commit-start");
  point("revalidated");
  auto pending = [](const PcCardHostSlot& s) { return s.planned && !s.open && !s.scratch; };
  int r = 0;
  for (PcCardHostSlot& s : g_slots) {
    if (r != 0 || !pending(s)) continue;
    r = pin_dirs(&s, true, err, err_size);
    if (r == 0) point("dirs-made");
    if (r == 0) r = lock_open(&s, err, err_size);
  }
  if (r == 0) point("locked");
  for (PcCardHostSlot& s : g_slots) {
    if (r != 0 || !pending(s)) continue;
    r = load(&s, true, err, err_size);
    if (r == 0) r = check_tmp_name(&s, err, err_size);
    if (r == 0) r = overlap(&s, err, err_size);
  }
  if (r == 0) point("creating");
  for (PcCardHostSlot& s : g_slots) {
    if (r != 0 || !pending(s) || s.identity_known) continue;
    if (publish(&s, true) != 0) r = error_errno(err, err_size, s.path, errno);
  }
  if (r != 0) {
    for (PcCardHostSlot& s : g_slots)
      if (!s.open) pc_cardhost_clear(&s);
    return -1;
  }
  for (u32 i = 0; i < 2; ++i) {
    PcCardHostSlot& s = g_slots[i];
    if (!s.planned || s.open) continue;
    pc_card_attach(i, &s.image);
    s.open = true;
    s.writes_seen = pc_card_model()->slot[i].writes;
  }
  return 0;
}

int pc_cardhost_open(u32 slot, const char* path, bool scratch, char* err, std::size_t err_size) {
  if (pc_cardhost_plan(slot, path, scratch, err, err_size) != 0) return -1;
  return pc_cardhost_commit(err, err_size);
}

void pc_cardhost_install() {
  CardLockHold hold;
  pc_card_set_call_hooks(on_begin, on_end);
  pc_runtime_set_finalizer(pc_cardhost_finalize);
  g_finalized = false;
  if (g_installed_once) return;
  g_installed_once = true;
  std::atexit(pc_cardhost_finalize);
  if (pc_term_install(on_term_request, &g_sigint_ignored) != 0) report_install_failure(errno);
}

void pc_cardhost_flush() {
  guard_begin();
  poll();
  point("flush");
  save_dirty();
  guard_finish();
}

void pc_cardhost_finalize() {
  CardLockHold hold;
  if (g_finalized) return;
  g_finalized = true;
  if (g_in_progress == 0) pc_cardhost_flush();
  if (g_in_handler.load()) return;
  for (u32 i = 0; i < 2; ++i) {
    const PcCardHostSlot& s = g_slots[i];
    if (!s.open) continue;
    if (s.scratch && s.discarded)
      std::fprintf(stderr,
                   "pc_game: card %u was a scratch card: %u card call(s) changed it and the changes were NOT saved\n",
                   i + 1, s.discarded);
    else if (s.dirty)
      std::fprintf(stderr, "pc_game: card %u: the last changes are NOT saved (%s)\n", i + 1, s.path);
  }
}

void pc_cardhost_close_all() {
  CardLockHold hold;
  pc_card_set_call_hooks(nullptr, nullptr);
  pc_runtime_set_finalizer(nullptr);
  for (u32 i = 0; i < 2; ++i) {
    if (g_slots[i].open) pc_card_attach(i, nullptr);
    pc_cardhost_clear(&g_slots[i]);
  }
  g_in_progress = 0;
  g_finalized = false;
  pc_term_take();
}

bool pc_cardhost_is_open(u32 slot) { return slot < 2 && g_slots[slot].open; }
bool pc_cardhost_is_scratch(u32 slot) { return slot < 2 && g_slots[slot].scratch; }
bool pc_cardhost_is_dirty(u32 slot) { return slot < 2 && g_slots[slot].dirty; }
const char* pc_cardhost_path(u32 slot) { return slot < 2 ? g_slots[slot].path : ""; }
CardImage* pc_cardhost_image(u32 slot) { return slot < 2 && g_slots[slot].open ? &g_slots[slot].image : nullptr; }
u32 pc_cardhost_writes(u32 slot) { return slot < 2 ? g_slots[slot].saves : 0; }
u32 pc_cardhost_discarded(u32 slot) { return slot < 2 ? g_slots[slot].discarded : 0; }
bool pc_cardhost_in_signal_handler() { return g_in_handler.load(); }

void pc_cardhost_set_point_hook(PcCardPointHook hook) { g_point = hook; }
void pc_cardhost_set_step_hook(PcCardStepHook hook) { g_step = hook; }

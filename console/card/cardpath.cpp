// Card paths: checks before anything touches the disk, the directory chain
// held open from the root down, the canonical form and the two cards kept apart.
#include <cerrno>
#include <cstring>

#include "console/card/cardhost_internal.h"
#include "console/memory/ascii.h"
#include "host/files/dirfd.h"

namespace {

bool alias_end(const char* c, std::size_t n) { return n > 0 && (c[n - 1] == '.' || c[n - 1] == ' '); }

bool is_dot_or_dotdot(const char* c, std::size_t n) {
  return (n == 1 && c[0] == '.') || (n == 2 && c[0] == '.' && c[1] == '.');
}

bool reserved_char(char ch) {
  return static_cast<unsigned char>(ch) < 32 || std::strchr("<>\"|?*:~", ch) != nullptr;
}


// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with any extension.
bool dos_device(const char* c, std::size_t n) {
  std::size_t stem = 0;
  while (stem < n && c[stem] != '.') ++stem;
  char u[5] = {};
  if (stem < 3 || stem > 4) return false;
  for (std::size_t i = 0; i < stem; ++i) u[i] = ascii_upper(c[i]);
  if (stem == 3)
    return !std::strcmp(u, "CON") || !std::strcmp(u, "PRN") || !std::strcmp(u, "AUX") || !std::strcmp(u, "NUL");
  return (!std::strncmp(u, "COM", 3) || !std::strncmp(u, "LPT", 3)) && u[3] >= '1' && u[3] <= '9';
}

bool same_text(const char* a, const char* b) { return ascii_iequal(a, b); }

// a is b, or a directory above b ("a/" begins b), without case.
bool covers(const char* a, const char* b) {
  std::size_t na = std::strlen(a), nb = std::strlen(b);
  if (na > nb) return false;
  return ascii_iequal_n(a, b, na) && (na == nb || b[na] == '/');
}

u32 reserved_names(const PcCardHostSlot* s, const char* out[3]) {
  u32 n = 0;
  if (!s->path[0]) return 0;
  out[n++] = s->path;
  if (!s->scratch) {
    out[n++] = s->tmp_path;
    out[n++] = s->lock_path;
  }
  return n;
}

int push_pin(PcCardHostSlot* s, int fd, const char* dir_path, char* err, std::size_t size) {
  if (s->pinned_count >= PC_CARD_PINS_MAX) {
    pc_win_close(fd);
    return error(err, size, kCardDirNotPlain, dir_path);
  }
  s->pinned[s->pinned_count++] = fd;
  return 0;
}

}  // namespace

int normalize(const char* path, char* out, char* err, std::size_t size) {
  std::size_t n = path ? std::strlen(path) : 0;
  if (n == 0 || n > PC_CARD_PATH_MAX) return error(err, size, "empty or overlong card path");
  char p[PC_CARD_PATH_MAX + 1];
  std::memcpy(p, path, n + 1);
  // MENDED: by characters, as a double-byte code page's second byte may be 0x5C.
  pc_path_slashes(p);
  if (std::strstr(p, "//") || std::strchr(p + card_drive_length(p), ':'))
    return error(err, size, "card paths must be ordinary local drive paths (no UNC, device or stream names)");
  for (const char* c = p; *c;) {
    const char* e = std::strchr(c, '/');
    std::size_t len = e ? static_cast<std::size_t>(e - c) : std::strlen(c);
    if (!is_dot_or_dotdot(c, len) && alias_end(c, len)) return error(err, size, "card path has a trailing dot/space alias");
    // Before the full path: the system turns a device name into its device.
    if (dos_device(c, len)) return error(err, size, "card path has a DOS device name");
    c += len + (e ? 1 : 0);
  }
  char full[PC_CARD_PATH_MAX + 1];
  if (pc_win_fullpath(p, full, sizeof full) != 0) {
    if (errno == ENAMETOOLONG) return error(err, size, "empty or overlong card path");
    return error(err, size, "card path needs a local drive");
  }
  const std::size_t root = card_root_length(full);
  if (root == 0) return error(err, size, "card path needs a local drive");
  for (const char* c = full + root; *c;) {
    const char* e = std::strchr(c, '/');
    std::size_t len = e ? static_cast<std::size_t>(e - c) : std::strlen(c);
    if (len == 0 || alias_end(c, len)) return error(err, size, "card path has a trailing dot/space or empty component");
    for (std::size_t i = 0; i < len; ++i)
      if (reserved_char(c[i])) return error(err, size, "card path has a reserved character");
    if (dos_device(c, len)) return error(err, size, "card path has a DOS device name");
    c += len + (e ? 1 : 0);
  }
  std::memcpy(out, full, std::strlen(full) + 1);
  return 0;
}

void unpin(PcCardHostSlot* s) {
  for (u32 i = 0; i < s->pinned_count; ++i) pc_win_close(s->pinned[i]);
  s->pinned_count = 0;
  s->pinned_prefix = 0;
  s->dir_pinned = false;
}

int card_dir(const PcCardHostSlot* s) { return s->dir_pinned ? s->pinned[s->pinned_count - 1] : -1; }

const char* card_name(const PcCardHostSlot* s) { return std::strrchr(s->path, '/') + 1; }

int pin_one(PcCardHostSlot* s, int parent, const char* name, const char* dir_path, bool last, bool* missing,
            char* err, std::size_t size) {
  *missing = false;
  int fd = pc_dir_open_at(parent, name, last);
  if (fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
      return -1;
    }
    if (errno == ELOOP || errno == ENOTDIR) return error(err, size, kCardDirNotPlain, dir_path);
    return error_errno(err, size, dir_path, errno);
  }
  if (push_pin(s, fd, dir_path, err, size) != 0) return -1;
  // Files are added to the card's own directory, unless the card is scratch.
  if (last && !s->scratch && pc_dir_writable(fd) != 0)
    return error_errno(err, size, dir_path, errno);
  return 0;
}

int pin_dirs(PcCardHostSlot* s, bool create, char* err, std::size_t size) {
  unpin(s);
  const char* slash = std::strrchr(s->path, '/');
  const std::size_t root_len = card_root_length(s->path);
  if (root_len == 0 || !slash || slash[1] == 0) return error(err, size, "invalid card directory");
  std::size_t parent_len = static_cast<std::size_t>(slash - s->path);
  char root_path[4] = {};
  std::memcpy(root_path, s->path, root_len);
  int root = pc_dir_open_root(s->path);
  if (root < 0) return error_errno(err, size, root_path, errno);
  if (push_pin(s, root, root_path, err, size) != 0) return -1;
  s->pinned_prefix = static_cast<u32>(root_len);
  if (parent_len < root_len) {
    s->dir_pinned = true;
    if (!s->scratch && pc_dir_writable(root) != 0)
      return error_errno(err, size, root_path, errno);
  }
  bool stopped = false;
  std::size_t start = root_len;
  while (start < parent_len && !stopped) {
    std::size_t end = start;
    while (end < parent_len && s->path[end] != '/') ++end;
    char name[PC_CARD_PATH_MAX + 1];
    char dir_path[PC_CARD_PATH_MAX + 1];
    std::memcpy(name, s->path + start, end - start);
    name[end - start] = 0;
    std::memcpy(dir_path, s->path, end);
    dir_path[end] = 0;
    bool last = end == parent_len;
    int parent = s->pinned[s->pinned_count - 1];
    bool missing = false;
    if (pin_one(s, parent, name, dir_path, last, &missing, err, size) != 0) {
      if (!missing) return -1;
      if (!create) {
        stopped = true;
        break;
      }
      if (pc_dir_make_at(parent, name) != 0 && errno != EEXIST)
        return error_errno(err, size, dir_path, errno);
      if (pin_one(s, parent, name, dir_path, last, &missing, err, size) != 0) {
        if (missing) return error_errno(err, size, dir_path, ENOENT);
        return -1;
      }
    }
    s->pinned_prefix = static_cast<u32>(end);
    if (last) s->dir_pinned = true;
    start = end + 1;
  }
  int deepest = s->pinned[s->pinned_count - 1];
  if (pc_dir_is_network(deepest) == 1) return error(err, size, "network drives are not supported for cards");
  if (stopped && !s->scratch) {
    // Held once more, for adding the missing subdirectories at commit.
    char dir_path[PC_CARD_PATH_MAX + 1];
    std::memcpy(dir_path, s->path, s->pinned_prefix);
    dir_path[s->pinned_prefix] = 0;
    bool missing = false;
    if (pin_one(s, deepest, ".", dir_path, true, &missing, err, size) != 0)
      return missing ? error_errno(err, size, dir_path, ENOENT) : -1;
  }
  return 0;
}

int canonical_parent(PcCardHostSlot* s, char* err, std::size_t size) {
  constexpr std::size_t kFinalMax = 271;
  char final_path[kFinalMax + 2];
  if (s->pinned_count == 0 || pc_dir_final_path(s->pinned[s->pinned_count - 1], final_path, sizeof final_path) != 0 ||
      card_root_length(final_path) == 0 || std::strlen(final_path) > kFinalMax)
    return error(err, size, "cannot resolve the pinned card directory to a local drive path");
  const char* rest = s->path + s->pinned_prefix;
  std::size_t fn = std::strlen(final_path);
  bool sep = !(final_path[fn - 1] == '/' || rest[0] == 0 || rest[0] == '/');
  std::size_t total = fn + (sep ? 1 : 0) + std::strlen(rest);
  if (total > PC_CARD_PATH_MAX) return error(err, size, "canonical card path too long");
  char out[PC_CARD_PATH_MAX + 1];
  std::memcpy(out, final_path, fn);
  std::size_t at = fn;
  if (sep) out[at++] = '/';
  std::memcpy(out + at, rest, std::strlen(rest) + 1);
  std::memcpy(s->path, out, total + 1);
  s->pinned_prefix = static_cast<u32>(fn);
  return 0;
}

int overlap(const PcCardHostSlot* s, char* err, std::size_t size) {
  const PcCardHostSlot* other = pc_cardhost_slot(s == pc_cardhost_slot(0) ? 1 : 0);
  if (!other->planned && !other->open) return 0;
  if (s->identity_known && other->identity_known && s->identity.dev == other->identity.dev &&
      s->identity.ino == other->identity.ino)
    return error(err, size, "the two cards are the same file");
  const char* mine[3];
  const char* theirs[3];
  u32 nm = reserved_names(s, mine), nt = reserved_names(other, theirs);
  for (u32 i = 0; i < nm; ++i)
    for (u32 j = 0; j < nt; ++j)
      if (same_text(mine[i], theirs[j]) || covers(mine[i], theirs[j]) || covers(theirs[j], mine[i]))
        return error(err, size, "the two cards have overlapping reserved names");
  return 0;
}

u32 pc_cardhost_reserved(PcCardReservedName* out, u32 capacity) {
  u32 n = 0;
  for (u32 slot = 0; slot < 2; ++slot) {
    const PcCardHostSlot* s = pc_cardhost_slot(slot);
    if (!s->planned && !s->open) continue;
    const char* names[3];
    u32 k = reserved_names(s, names);
    for (u32 i = 0; i < k && n < capacity; ++i, ++n) {
      std::size_t len = strnlen(names[i], sizeof out[n].name - 1);
      std::memcpy(out[n].name, names[i], len);
      out[n].name[len] = 0;
      card_short_name(out[n].name, out[n].short_name, sizeof out[n].short_name);
    }
  }
  return n;
}

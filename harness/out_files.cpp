#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "console/memory/ascii.h"
#include "harness/out_files_internal.h"
#include "host/files/confined.h"
#include "host/files/files.h"

namespace {

constexpr std::size_t kPathMax = PC_OUT_PATH - 1;

bool prefix_nocase(const char* s, const char* prefix) { return ascii_iequal_n(s, prefix, std::strlen(prefix)); }

// s begins with dir, byte for byte (the file system tells case apart), and
// continues with "/" or ends.
bool under(const char* s, const char* dir) {
  std::size_t n = std::strlen(dir);
  return std::strncmp(s, dir, n) == 0 && (s[n] == '/' || s[n] == 0);
}

bool copy_text(char* out, std::size_t size, const char* s) {
  std::size_t n = std::strlen(s);
  if (n >= size) return false;
  std::memcpy(out, s, n + 1);
  return true;
}

// Parent directory and last component of an absolute path.
bool split_path(const char* path, char* parent, std::size_t psize, const char** name) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return false;
  std::size_t n = static_cast<std::size_t>(slash - path);
  if (n == 0) n = 1;
  if (n >= psize) return false;
  std::memcpy(parent, path, n);
  parent[n] = 0;
  *name = slash + 1;
  return true;
}

// The confinement of one directory; real_out (may be null) gets its real path.
int confine(const char* root, const char* dir, char* out, std::size_t size, char* real_out, char* err,
            std::size_t errsz) {
  char root_abs[PC_OUT_PATH], root_real[PC_OUT_PATH];
  bool root_ok;
  // A drive root needs no working folder, which may be too long or unnamable.
  if (root && out_path_absolute(root)) {
    root_ok = normalise(root, root, root_abs, sizeof root_abs) == 0;
  } else {
    char cwd[PC_OUT_PATH];
    root_ok = root && pc_confined_cwd(cwd, sizeof cwd) == 0 && normalise(cwd, root, root_abs, sizeof root_abs) == 0;
  }
  if (!root_ok || pc_confined_realpath(root_abs, root_real, sizeof root_real) != 0) {
    set_err(err, errsz, "cannot resolve the data root: %s", root ? root : "");
    return -1;
  }
  if (normalise(root_abs, dir, out, size) != 0) {
    set_err(err, errsz, "path too long: %s", dir);
    return -1;
  }
  const char* bases[2] = {root_abs, root_real};
  for (const char* base : bases) {
    char build[PC_OUT_PATH];
    if (join3(build, sizeof build, base, "/", "build") != 0) {
      set_err(err, errsz, "path too long: %s", out);
      return -1;
    }
    if (!under(out, build)) continue;
    PcFileStatus st;
    int missing = pc_confined_status_path(build, &st) != 0 ? errno == ENOENT : -1;
    if (missing != -1 || st.type != PC_FILE_DIRECTORY) {
      if (missing == 1)
        set_err(err, errsz, "the data root's build/ directory does not exist (for %s)", out);
      else
        set_err(err, errsz, "build/ is not a plain directory (for %s)", out);
      return -1;
    }
    // Each component below build/ in turn: a directory, never a link.
    char walked[PC_OUT_PATH];
    std::strcpy(walked, build);
    std::size_t wlen = std::strlen(walked);
    const char* p = out + std::strlen(build);
    while (*p) {
      while (*p == '/') p++;
      if (!*p) break;
      const char* e = p;
      while (*e && *e != '/') e++;
      std::size_t n = static_cast<std::size_t>(e - p);
      if (wlen + 1 + n > kPathMax) {
        set_err(err, errsz, "path too long: %s", out);
        return -1;
      }
      walked[wlen++] = '/';
      std::memcpy(walked + wlen, p, n);
      wlen += n;
      walked[wlen] = 0;
      missing = pc_confined_status_path(walked, &st) != 0 ? errno == ENOENT : -1;
      if (missing != -1 || st.type != PC_FILE_DIRECTORY) {
        if (missing == 1)
          set_err(err, errsz, "does not exist: %s (in %s)", walked, out);
        else
          set_err(err, errsz, "not an existing plain directory (no symbolic link allowed): %s (in %s)", walked, out);
        return -1;
      }
      p = e;
    }
    char real[PC_OUT_PATH], real_build[PC_OUT_PATH];
    if (join3(real_build, sizeof real_build, root_real, "/", "build") != 0 ||
        pc_confined_realpath(out, real, sizeof real) != 0 || !under(real, real_build)) {
      set_err(err, errsz, "does not resolve to a place under the data root's build/ directory: %s (data root %s)", out, root);
      return -1;
    }
    if (real_out) std::strcpy(real_out, real);
    return 0;
  }
  set_err(err, errsz, "not under the data root's build/ directory: %s (data root %s)", out, root);
  return -1;
}

int final_state_at(int dir, const char* name, const char* path, PcOutState* out, char* err, std::size_t errsz) {
  PcFileStatus st;
  if (pc_confined_status_at(dir, name, &st) != 0) {
    if (errno == ENOENT) {
      *out = PcOutState{0, 0, 0};
      return 0;
    }
    set_err(err, errsz, "cannot examine (%s): %s", std::strerror(errno), path);
    return -1;
  }
  if (st.type == PC_FILE_REGULAR && st.links == 1) {
    PcOutState s{1, 0, 0};
    if (pc_confined_identity_at(dir, name, &s.volume, &s.index) != 0) {
      set_err(err, errsz, "cannot identify output: %s", path);
      return -1;
    }
    *out = s;
    return 0;
  }
  if (st.type == PC_FILE_REGULAR)
    set_err(err, errsz, "not a plain file with a single link: %s", path);
  else
    set_err(err, errsz, "exists and is not a plain file: %s", path);
  return -1;
}

bool same_state(const PcOutState& a, const PcOutState& b) {
  return a.exists == b.exists && a.volume == b.volume && a.index == b.index;
}

int unchanged_at(int dir, const char* name, const char* path, const PcOutState* recorded, char* err,
                 std::size_t errsz) {
  PcOutState now;
  if (final_state_at(dir, name, path, &now, err, errsz) != 0) return -1;
  if (!same_state(now, *recorded)) {
    set_err(err, errsz, "changed since the start of the run: %s", path);
    return -1;
  }
  return 0;
}

// A new ".pcout-" file in an open directory; out gets dir + "/" + its name.
int tmp_create_at(int dfd, const char* dir, char* out, std::size_t size, char* err, std::size_t errsz) {
  if (join3(out, size < PC_OUT_PATH ? size : PC_OUT_PATH, dir, "/", ".pcout-XXXXXX") != 0) {
    set_err(err, errsz, "path too long: %s", dir);
    return -1;
  }
  char* x = out + std::strlen(out) - 6;
  const char* name = out + std::strlen(dir) + 1;
  for (int attempt = 0; attempt < 100; attempt++) {
    pc_confined_random_chars(x, 6);
    int fd = pc_confined_create_at(dfd, name, 0600);
    if (fd >= 0) {
      PcFileStatus st;
      if (pc_confined_fd_status(fd, &st) == 0 && st.type == PC_FILE_REGULAR && st.links == 1) return fd;
      int e = errno;
      pc_confined_fd_close(fd);
      pc_confined_unlink_at(dfd, name);
      set_err(err, errsz, "cannot create a temporary file (%s) in: %s", std::strerror(e ? e : EACCES), dir);
      return -1;
    }
    if (errno != EEXIST) break;
  }
  set_err(err, errsz, "cannot create a temporary file (%s) in: %s", std::strerror(errno), dir);
  return -1;
}

int probe(const char* dir, char* err, std::size_t errsz) {
  int dfd = pc_confined_dir_open(dir);
  if (dfd < 0) {
    set_err(err, errsz, "cannot create a temporary file (%s) in: %s", std::strerror(errno), dir);
    return -1;
  }
  char tmp[PC_OUT_PATH];
  int fd = tmp_create_at(dfd, dir, tmp, sizeof tmp, err, errsz);
  int r = 0;
  if (fd < 0) {
    r = -1;
  } else {
    pc_confined_fd_close(fd);
    if (pc_confined_unlink_at(dfd, tmp + std::strlen(dir) + 1) != 0) {
      set_err(err, errsz, "cannot remove the probe file (%s): %s", std::strerror(errno), tmp);
      r = -1;
    }
  }
  pc_confined_fd_close(dfd);
  return r;
}

enum class Flavour { kTarget, kNamed };

// Resolving an output name: file name, directory, confinement, paths, state.
int resolve(Flavour fl, const char* root, const char* name, char* path, std::size_t path_size, char* real,
            std::size_t real_size, char* dir, std::size_t dir_size, PcOutState* state, char* err,
            std::size_t errsz) {
  if (!name) name = "";
  const char* slash = std::strrchr(name, '/');
  const char* file = slash ? slash + 1 : name;
  std::size_t flen = std::strlen(file);
  if (flen == 0 || std::strcmp(file, ".") == 0 || std::strcmp(file, "..") == 0) {
    set_err(err, errsz, "not a file name: %s", name);
    return -1;
  }
  if (flen > PC_OUT_NAME_MAX) {
    if (fl == Flavour::kTarget)
      set_err(err, errsz, "the file name is too long: %s", name);
    else
      set_err(err, errsz, "the file name is %u characters: too long (the file system's limit is %d): %s",
              static_cast<unsigned>(flen), static_cast<int>(PC_OUT_NAME_MAX), name);
    return -1;
  }
  if (pc_out_name_reserved(file)) {
    set_err(err, errsz, "names starting with \"%s\" are the temporary files' (pick another name): %s", PC_OUT_TMP_PREFIX,
            name);
    return -1;
  }
  char dirtext[PC_OUT_PATH];
  if (!slash) {
    std::strcpy(dirtext, ".");
  } else if (slash == name) {
    std::strcpy(dirtext, "/");
  } else {
    std::size_t n = static_cast<std::size_t>(slash - name);
    if (n > kPathMax) {
      set_err(err, errsz, "path too long: %s", name);
      return -1;
    }
    std::memcpy(dirtext, name, n);
    dirtext[n] = 0;
  }
  char confined[PC_OUT_PATH], real_dir[PC_OUT_PATH];
  if (confine(root, dirtext, confined, sizeof confined, real_dir, err, errsz) != 0) return -1;
  std::size_t room = path_size < PC_OUT_PATH ? path_size : PC_OUT_PATH;
  if ((fl == Flavour::kTarget && std::strlen(root) > kPathMax) || pc_out_join(path, room, confined, file) != 0) {
    set_err(err, errsz, "path too long: %s", name);
    return -1;
  }
  room = real_size < PC_OUT_PATH ? real_size : PC_OUT_PATH;
  if (pc_out_join(real, room, real_dir, file) != 0) {
    set_err(err, errsz, "cannot resolve the directory: %s", name);
    return -1;
  }
  if (!copy_text(dir, dir_size, confined)) {
    set_err(err, errsz, "path too long: %s", name);
    return -1;
  }
  return pc_out_final_state(path, state, err, errsz);
}

}  // namespace

void set_err(char* err, std::size_t errsz, const char* fmt, ...) {
  if (!err || errsz == 0) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(err, errsz, fmt, ap);
  va_end(ap);
}

bool pc_out_equal_nocase(const char* a, const char* b) { return ascii_iequal(a, b); }

int normalise(const char* base, const char* path, char* out, std::size_t size) {
  std::size_t room = size < PC_OUT_PATH ? size : PC_OUT_PATH;
  int r = out_path_absolute(path) ? join3(out, room, path, "", "") : join3(out, room, base, "/", path);
  if (r != 0) return -1;
  // MENDED: by characters, as a double-byte code page's second byte may be 0x5C.
  pc_path_slashes(out);
  return 0;
}

bool out_path_absolute(const char* path) {
  return path[0] == '/' || path[0] == '\\' || (std::strlen(path) > 2 && path[1] == ':');
}

int join3(char* out, std::size_t size, const char* a, const char* b, const char* c) {
  std::size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
  if (la + lb + lc >= size) return -1;
  if (a != out) std::memmove(out, a, la);
  std::memcpy(out + la, b, lb);
  std::memcpy(out + la + lb, c, lc);
  out[la + lb + lc] = 0;
  return 0;
}

int pc_out_join(char* out, std::size_t size, const char* dir, const char* name) {
  // MENDED: '\\' looked for by characters, not bytes (double-byte code pages).
  if (pc_path_find(name, '\\') || std::strchr(name, ':')) return -1;
  return join3(out, size, dir, "/", name);
}

int pc_out_name_reserved(const char* name) { return prefix_nocase(name, PC_OUT_TMP_PREFIX) ? 1 : 0; }

int pc_out_name_same(const PcOutName* a, const PcOutName* b) {
  return pc_out_equal_nocase(a->path, b->path) || pc_out_equal_nocase(a->real, b->real) ? 1 : 0;
}

int pc_out_name_listed(const char* path, const char* real, const PcOutName* list, int count) {
  for (int i = 0; i < count; i++)
    if (pc_out_equal_nocase(path, list[i].path) || pc_out_equal_nocase(real, list[i].real)) return 1;
  return 0;
}

int pc_out_confine_dir(const char* root, const char* dir, char* out, std::size_t size, char* err, std::size_t errsz) {
  return confine(root, dir, out, size, nullptr, err, errsz);
}

int pc_out_final_state(const char* path, PcOutState* out, char* err, std::size_t errsz) {
  char parent[PC_OUT_PATH];
  const char* name;
  if (!split_path(path, parent, sizeof parent, &name)) {
    set_err(err, errsz, "cannot examine (%s): %s", std::strerror(EINVAL), path);
    return -1;
  }
  int dfd = pc_confined_dir_open(parent);
  if (dfd < 0) {
    set_err(err, errsz, "cannot examine (%s): %s", std::strerror(errno), path);
    return -1;
  }
  int r = final_state_at(dfd, name, path, out, err, errsz);
  pc_confined_fd_close(dfd);
  return r;
}

int pc_out_final_unchanged(const char* path, const PcOutState* recorded, char* err, std::size_t errsz) {
  PcOutState now;
  if (pc_out_final_state(path, &now, err, errsz) != 0) return -1;
  if (!same_state(now, *recorded)) {
    set_err(err, errsz, "changed since the start of the run: %s", path);
    return -1;
  }
  return 0;
}

int pc_out_tmp_create(const char* dir, char* out, std::size_t size, char* err, std::size_t errsz) {
  int dfd = pc_confined_dir_open(dir);
  if (dfd < 0) {
    set_err(err, errsz, "cannot create a temporary file (%s) in: %s", std::strerror(errno), dir);
    return -1;
  }
  int fd = tmp_create_at(dfd, dir, out, size, err, errsz);
  pc_confined_fd_close(dfd);
  return fd;
}

int check_one(PcOutTarget* t, const char* root, const char* name, char* err, std::size_t errsz) {
  *t = PcOutTarget{};
  if (resolve(Flavour::kTarget, root, name, t->path, sizeof t->path, t->real, sizeof t->real, t->dir, sizeof t->dir,
              &t->state, err, errsz) != 0)
    return -1;
  std::strcpy(t->root, root);
  return 0;
}

int resolve_output(PcRamHashOutput* o, const char* root, const char* name, char* err, std::size_t errsz) {
  *o = PcRamHashOutput{};
  return resolve(Flavour::kNamed, root, name, o->path, sizeof o->path, o->real, sizeof o->real, o->dir, sizeof o->dir,
                 &o->state, err, errsz);
}

int probe_dir(const PcOutTarget* t, char* err, std::size_t errsz) { return probe(t->dir, err, errsz); }

int probe_output(const PcRamHashOutput* o, char* err, std::size_t errsz) { return probe(o->dir, err, errsz); }

int publish_core(const char* root, const char* dir, const char* path, PcOutState* state, const char* kind,
                 PcOutFill fill, void* obj, char* err, std::size_t errsz) {
  char confined[PC_OUT_PATH], real_dir[PC_OUT_PATH];
  if (confine(root, dir, confined, sizeof confined, real_dir, err, errsz) != 0) return -1;
  const char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  // Everything below happens relative to this descriptor: a link swapped in
  // on the way after the check cannot move the write elsewhere.
  int dfd = pc_confined_dir_open(real_dir);
  if (dfd < 0) {
    set_err(err, errsz, "cannot examine (%s): %s", std::strerror(errno), dir);
    return -1;
  }
  char tmp[PC_OUT_PATH];
  const char* tmp_name = nullptr;
  std::FILE* f = nullptr;
  PcFileStatus st{};
  int r = -1;
  if (unchanged_at(dfd, name, path, state, err, errsz) != 0) goto done;
  {
    int fd = tmp_create_at(dfd, dir, tmp, sizeof tmp, err, errsz);
    if (fd < 0) goto done;
    tmp_name = tmp + std::strlen(dir) + 1;
    f = pc_confined_fd_stream(fd, "wb");
    if (!f) {
      set_err(err, errsz, "cannot write (%s): %s", std::strerror(errno), tmp);
      pc_confined_fd_close(fd);
      goto drop_tmp;
    }
  }
  if (err && errsz) err[0] = 0;
  {
    bool ok = fill(f, obj, err, errsz) == 0;
    ok = ok && std::fflush(f) == 0 && !std::ferror(f);
    int fd = pc_confined_stream_fd(f);
    ok = ok && pc_confined_fd_sync(fd) == 0 && pc_confined_fd_status(fd, &st) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      if (kind)
        set_err(err, errsz, "writing the temporary %sfile failed: %s", kind, tmp);
      else if (!err || !errsz || !err[0])
        set_err(err, errsz, "writing the temporary file failed: %s", tmp);
      goto drop_tmp;
    }
  }
  // Someone may have made or replaced the destination while it was written.
  if (unchanged_at(dfd, name, path, state, err, errsz) != 0) goto drop_tmp;
  if (pc_confined_rename_at(dfd, tmp_name, name) != 0) {
    if (kind)
      set_err(err, errsz, "cannot rename the temporary %sfile to its result (%s): %s -> %s", kind,
              std::strerror(errno), tmp, path);
    else
      set_err(err, errsz, "cannot rename the temporary file to its destination (%s): %s -> %s", std::strerror(errno),
              tmp, path);
    goto drop_tmp;
  }
  *state = PcOutState{1, st.volume, st.index};
  r = 0;
  goto done;
drop_tmp:
  pc_confined_unlink_at(dfd, tmp_name);
done:
  pc_confined_fd_close(dfd);
  return r;
}

int publish(PcOutTarget* t, PcOutFill fill, void* obj, char* err, std::size_t errsz) {
  return publish_core(t->root, t->dir, t->path, &t->state, nullptr, fill, obj, err, errsz);
}

namespace {
std::FILE* open_in_place(const char* path, bool truncate, char* err, std::size_t errsz) {
  char parent[PC_OUT_PATH];
  const char* name;
  if (!split_path(path, parent, sizeof parent, &name)) {
    set_err(err, errsz, "cannot write (%s): %s", std::strerror(EINVAL), path);
    return nullptr;
  }
  int dfd = pc_confined_dir_open(parent);
  int fd = dfd < 0 ? -1 : pc_confined_open_write_at(dfd, name, 0644);
  int e = errno;
  if (dfd >= 0) pc_confined_fd_close(dfd);
  if (fd < 0) {
    set_err(err, errsz, "cannot write (%s): %s", std::strerror(e), path);
    return nullptr;
  }
  PcFileStatus st;
  if (pc_confined_fd_status(fd, &st) != 0 || st.type != PC_FILE_REGULAR || st.links != 1) {
    set_err(err, errsz, "not a plain file with a single link: %s", path);
    pc_confined_fd_close(fd);
    return nullptr;
  }
  std::FILE* f = pc_confined_fd_stream(fd, "wb");
  if (!f) {
    set_err(err, errsz, "cannot write (%s): %s", std::strerror(errno), path);
    pc_confined_fd_close(fd);
    return nullptr;
  }
  if (truncate && pc_confined_fd_truncate(fd, 0) != 0) {
    set_err(err, errsz, "cannot truncate (%s): %s", std::strerror(errno), path);
    std::fclose(f);
    return nullptr;
  }
  return f;
}
}  // namespace

std::FILE* pc_out_open(const char* path, char* err, std::size_t errsz) { return open_in_place(path, true, err, errsz); }

std::FILE* pc_out_open_keep(const char* path, char* err, std::size_t errsz) {
  return open_in_place(path, false, err, errsz);
}

int pc_frametargets_check(PcOutTarget* targets, int count, const char* root, const char* const* names,
                          const PcOutName* reserved, int nreserved, int* failing, char* err, std::size_t errsz) {
  for (int i = 0; i < count; i++) {
    if (failing) *failing = i;
    PcOutTarget& t = targets[i];
    if (check_one(&t, root, names[i], err, errsz) != 0) return -1;
    if (pc_out_name_listed(t.path, t.real, reserved, nreserved)) {
      set_err(err, errsz, "the destination is one of the files the RAM hash output writes (a result or its temporary file), or a memory card's file (image, temporary file or lock): %s", t.path);
      return -1;
    }
    for (int j = 0; j < i; j++) {
      if (std::strcmp(targets[j].path, t.path) == 0 || std::strcmp(targets[j].real, t.real) == 0) {
        set_err(err, errsz, "the destination is the one of dump %d as well: %s", j + 1, t.path);
        return -1;
      }
    }
  }
  return 0;
}

int pc_frametargets_open(PcOutTarget* targets, int count, const char* root, const char* const* names,
                         const PcOutName* reserved, int nreserved, int* failing, char* err, std::size_t errsz) {
  if (pc_frametargets_check(targets, count, root, names, reserved, nreserved, failing, err, errsz) != 0) return -1;
  for (int i = 0; i < count; i++) {
    if (failing) *failing = i;
    if (probe_dir(&targets[i], err, errsz) != 0) return -1;
  }
  return 0;
}

int pc_frametarget_open(PcOutTarget* t, const char* root, const char* name, char* err, std::size_t errsz) {
  if (check_one(t, root, name, err, errsz) != 0) return -1;
  return probe_dir(t, err, errsz);
}

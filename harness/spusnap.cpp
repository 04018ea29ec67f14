#include "harness/spusnap.h"

#include <cstdio>
#include <cstring>

#include "console/kernel/clock.h"
#include "console/sound/reverb.h"
#include "console/sound/sound_clock.h"
#include "console/sound/spu.h"
#include "host/files/files.h"
#include "host/files/decimal.h"

namespace {

u32 wanted[PC_SNAP_MAX];
int nwanted;
char out_dir[PC_OUT_PATH];
char dir_text[PC_OUT_PATH];
char dir_root[PC_OUT_PATH];
int have_dir;
int failed;
int written;
alignas(64) u8 area[PC_SPU_RAM_SIZE];

// Decimal digits for a vblank number (below the served marker); p moves past them.
bool number(const char*& p, u32* out) { return pc_digits(p, PC_SNAP_SERVED - 1u, out); }

bool snap_path(const char* name, char* path, std::size_t size) {
  return pc_out_join(path, size, out_dir, name) == 0;
}

std::FILE* open_out(const char* name, bool keep, char* err, std::size_t errsz) {
  char path[PC_OUT_PATH];
  if (!snap_path(name, path, sizeof path)) {
    set_err(err, errsz, "--spu-snaps: the path of %s is too long", name);
    return nullptr;
  }
  return keep ? pc_out_open_keep(path, err, errsz) : pc_out_open(path, err, errsz);
}

// A failed snapshot is a failed output: however the run ends, it ends with 1.
void complain(const char* name, const char* msg) {
  std::fprintf(stderr, "pc_game: --spu-snaps: %s: %s\n", name, msg);
  std::fflush(stderr);
  failed = 1;
  pc_exit_fail_at_end();
}

}  // namespace

int pc_spu_snap_parse(const char* list, char* err, std::size_t errsz) {
  if (!list) list = "";
  int before = nwanted;
  const char* p = list;
  while (*p) {
    u32 first, last;
    if (!number(p, &first)) {
      set_err(err, errsz, "--spu-snaps: '%s' is not a list of vblanks (A,B-C)", list);
      nwanted = before;
      return -1;
    }
    last = first;
    if (*p == '-') {
      p++;
      if (!number(p, &last) || last < first) {
        set_err(err, errsz, "--spu-snaps: bad range in '%s'", list);
        nwanted = before;
        return -1;
      }
    }
    if (static_cast<u64>(nwanted) + (last - first) + 1 > PC_SNAP_MAX) {
      set_err(err, errsz, "--spu-snaps: more than %d vblanks", PC_SNAP_MAX);
      nwanted = before;
      return -1;
    }
    for (u64 v = first; v <= last; v++) wanted[nwanted++] = static_cast<u32>(v);
    if (*p == 0) break;
    if (*p != ',') {
      set_err(err, errsz, "--spu-snaps: '%s' is not a list of vblanks (A,B-C)", list);
      nwanted = before;
      return -1;
    }
    p++;
    if (*p == 0) {
      set_err(err, errsz, "--spu-snaps: '%s' is not a list of vblanks (A,B-C)", list);
      nwanted = before;
      return -1;
    }
  }
  return 0;
}

int pc_spu_snap_dir(const char* root, const char* dir, char* err, std::size_t errsz) {
  char confined[PC_OUT_PATH];
  if (!root || !dir || std::strlen(root) >= sizeof dir_root || std::strlen(dir) >= sizeof dir_text) {
    set_err(err, errsz, "path too long: %s", dir ? dir : "");
    return -1;
  }
  if (pc_out_confine_dir(root, dir, confined, sizeof confined, err, errsz) != 0) return -1;
  std::memcpy(out_dir, confined, sizeof out_dir);
  std::strcpy(dir_text, dir);
  std::strcpy(dir_root, root);
  have_dir = 1;
  return 0;
}

int pc_spu_snap_names(PcOutName* list, int count, int room, char* err, std::size_t errsz) {
  if (nwanted == 0 || !have_dir) return count;
  int base = count;
  for (int i = -1; i < nwanted; i++) {
    char file[32], name[PC_OUT_PATH + 32];
    if (i < 0)
      std::snprintf(file, sizeof file, "snaps.txt");
    else
      std::snprintf(file, sizeof file, "spuram-%u.bin", wanted[i]);
    if (std::snprintf(name, sizeof name, "%s/%s", dir_text, file) >= static_cast<int>(sizeof name)) {
      set_err(err, errsz, "--spu-snaps: the path of %s is too long", file);
      return -1;
    }
    PcRamHashOutput o;
    if (resolve_output(&o, dir_root, name, err, errsz) != 0) return -1;
    if (pc_out_name_listed(o.path, o.real, list + base, count - base)) continue;  // a vblank listed twice
    if (pc_out_name_listed(o.path, o.real, list, base)) {
      set_err(err, errsz,
              "%s is also another output of the run (a RAM-hash result, the WAV or a memory card's file)", o.path);
      return -1;
    }
    if (count >= room) {
      set_err(err, errsz, "more output files than the run's list holds (%d)", room);
      return -1;
    }
    std::memcpy(list[count].path, o.path, sizeof list[count].path);
    std::memcpy(list[count].real, o.real, sizeof list[count].real);
    count++;
  }
  return count;
}

int pc_spu_snap_install(char* err, std::size_t errsz) {
  if (nwanted == 0) return 0;
  if (!have_dir) {
    set_err(err, errsz, "--spu-snaps needs its directory");
    return -1;
  }
  std::FILE* f = open_out("snaps.txt", false, err, errsz);
  if (!f) return -1;
  if (std::fclose(f) != 0) {
    set_err(err, errsz, "cannot write: %s/snaps.txt", out_dir);
    return -1;
  }
  pc_sound_set_tick_observer(snap);
  return 0;
}

void snap() {
  if (failed) return;
  u32 vb = pc_clock_vblanks();
  bool hit = false;
  for (int i = 0; i < nwanted; i++)
    if (wanted[i] == vb) {
      wanted[i] = PC_SNAP_SERVED;
      hit = true;
    }
  if (!hit) return;
  u32 base = 0, cur = 0, frame = 0;
  pc_spu_reverb_position(&base, &cur, &frame);
  char name[32], msg[PC_OUT_PATH + 128];
  std::snprintf(name, sizeof name, "spuram-%u.bin", vb);
  std::FILE* f = open_out(name, false, msg, sizeof msg);
  if (!f) {
    complain(name, msg);
    return;
  }
  u32 len = base < PC_SPU_RAM_SIZE ? PC_SPU_RAM_SIZE - base : 0;
  if (pc_spu_read(base, area, len) != 0 || std::fwrite(area, 1, len, f) != len) complain(name, "short read or write");
  if (std::fclose(f) != 0 && !failed) complain(name, "closing failed");
  if (failed) return;
  std::FILE* t = open_out("snaps.txt", true, msg, sizeof msg);
  if (!t || std::fseek(t, 0, SEEK_END) != 0) {
    // Not silent: a list that misses a line is a failed output.
    complain("snaps.txt", t ? "cannot move to its end" : msg);
    if (t) std::fclose(t);
    return;
  }
  PcReverbSummary s;
  pc_spu_reverb_get(&s);
  std::fprintf(t, "snap %u base=0x%05x cur=0x%05x frame=%u vlout=0x%04x vrout=0x%04x eon=0x%06x spucnt=0x%04x mbase=0x%04x\n",
               vb, base, cur, frame, pc_spu_reverb_reg_read(0x184), pc_spu_reverb_reg_read(0x186),
               s.voice_mask & 0xFFFFFF, pc_spu_reverb_reg_read(0x1AA), pc_spu_reverb_reg_read(0x1A2));
  bool bad = std::ferror(t) != 0;
  if (std::fclose(t) != 0 || bad) {
    complain("snaps.txt", "writing the line failed");
    return;
  }
  written++;
}

void report_spu_snaps() {
  std::fprintf(stderr, "pc_game: --spu-snaps: %d written%s\n", written, failed ? ", stopped by a write error" : "");
  std::fflush(stderr);
}

int pc_spu_snap_wanted() { return nwanted > 0 ? 1 : 0; }
int pc_spu_snap_written() { return written; }
int pc_spu_snap_failed() { return failed; }

void pc_spu_snap_reset() {
  nwanted = 0;
  have_dir = 0;
  failed = 0;
  written = 0;
  out_dir[0] = dir_text[0] = dir_root[0] = 0;
  pc_sound_set_tick_observer(nullptr);
}

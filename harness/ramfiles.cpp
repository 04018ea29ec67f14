// The mask and ownership files of a RAM-hash run, and the mask's use at a
// checkpoint. Both files carry a SHA-1 of their body, so an edited file is
// refused rather than silently hashing something else.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/memory/memory.h"
#include "harness/ramhash_internal.h"
#include "host/files/confined.h"
#include "host/files/sha1.h"
#include "host/files/decimal.h"

namespace {

constexpr u32 kMaxFileBytes = 8u << 20;
constexpr u32 kMaxRuns = 100000;
constexpr u32 kRamWords = PS1_RAM_SIZE / 4;
constexpr u64 kRamEnd = u64{PS1_KSEG0} + PS1_RAM_SIZE;

// The messages of one kind of input file.
struct TextKind {
  const char* not_plain;
  const char* cannot_open;
  const char* cannot_read;
  const char* not_text;
};
constexpr TextKind kMaskFile = {
    "the mask file is not a plain file of 1 byte to 8 MiB: %s",
    "cannot read the mask file (%s): %s",
    "cannot read the mask file: %s",
    "the mask file is not text ending in a newline: %s",
};
constexpr TextKind kOwnedFile = {
    "the ownership file is not a plain file of 1 byte to 8 MiB: %s",
    "cannot read the ownership file (%s): %s",
    "cannot read the ownership file: %s",
    "the ownership file is not text ending in a newline: %s",
};

struct Text {
  char* data = nullptr;
  std::size_t size = 0;
  ~Text() { std::free(data); }
};

// The whole of a plain text file.
int read_text(const char* given, const TextKind& what, Text* t, char* err, std::size_t errsz) {
  // A relative name is taken from the working directory, as the shell gave it.
  char path[PC_OUT_PATH];
  char cwd[PC_OUT_PATH];
#ifdef _WIN32
  const bool whole = given && out_path_absolute(given);
#else
  const bool whole = given && given[0] == '/';
#endif
  bool named = given && (whole ? normalise("/", given, path, sizeof path) == 0
                                         : pc_confined_cwd(cwd, sizeof cwd) == 0 &&
                                               normalise(cwd, given, path, sizeof path) == 0);
  PcFileStatus st;
  if (!named || pc_confined_status_path(path, &st) != 0 || st.type != PC_FILE_REGULAR || st.size < 1 ||
      st.size > kMaxFileBytes) {
    set_err(err, errsz, what.not_plain, given ? given : "");
    return -1;
  }
  int fd = pc_confined_open_read(path);
  if (fd < 0) {
    set_err(err, errsz, what.cannot_open, std::strerror(errno), path);
    return -1;
  }
  t->data = static_cast<char*>(std::malloc(kMaxFileBytes + 1));
  bool ok = t->data != nullptr;
  while (ok) {
    long r = pc_confined_fd_read(fd, t->data + t->size, kMaxFileBytes + 1 - t->size);
    if (r < 0) ok = false;
    if (r <= 0) break;
    t->size += static_cast<std::size_t>(r);
    if (t->size > kMaxFileBytes) ok = false;
  }
  pc_confined_fd_close(fd);
  if (!ok || t->size == 0) {
    set_err(err, errsz, what.cannot_read, path);
    return -1;
  }
  if (std::memchr(t->data, 0, t->size) || t->data[t->size - 1] != '\n') {
    set_err(err, errsz, what.not_text, path);
    return -1;
  }
  return 0;
}

struct Line {
  const char* p;
  std::size_t n;  // without the newline
};

// The next line in [pos, end); false at end.
bool next_line(const char* data, std::size_t& pos, std::size_t end, Line* out) {
  if (pos >= end) return false;
  const char* s = data + pos;
  const char* nl = static_cast<const char*>(std::memchr(s, '\n', end - pos));
  std::size_t n = nl ? static_cast<std::size_t>(nl - s) : end - pos;
  *out = Line{s, n};
  pos += n + (nl ? 1 : 0);
  return true;
}

bool line_is(const Line& l, const char* s) { return l.n == std::strlen(s) && std::memcmp(l.p, s, l.n) == 0; }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "<key> " and 40 lowercase hex digits, nothing more.
bool digest_line(const Line& l, const char* key, char out[41]) {
  std::size_t k = std::strlen(key);
  if (l.n != k + 1 + 40 || std::memcmp(l.p, key, k) != 0 || l.p[k] != ' ') return false;
  for (std::size_t i = 0; i < 40; i++) {
    char c = l.p[k + 1 + i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::memcpy(out, l.p + k + 1, 40);
  out[40] = 0;
  return true;
}

struct Token {
  const char* p;
  std::size_t n;
};

// Splits a line at blanks; false when it holds other than max tokens.
bool tokens(const Line& l, Token* out, int max) {
  int count = 0;
  std::size_t i = 0;
  while (i < l.n) {
    while (i < l.n && (l.p[i] == ' ' || l.p[i] == '\t')) i++;
    if (i == l.n) break;
    std::size_t s = i;
    while (i < l.n && l.p[i] != ' ' && l.p[i] != '\t') i++;
    if (count == max) return false;
    out[count++] = Token{l.p + s, i - s};
  }
  return count == max;
}

bool tok_is(const Token& t, const char* s) { return t.n == std::strlen(s) && std::memcmp(t.p, s, t.n) == 0; }

bool dec_value(const char* p, std::size_t n, u32* out) { return pc_decimal_n(p, n, 0xFFFFFFFFu, out); }

// "0x" and one or more hex digits whose value fits 32 bits.
bool hex_value(const char* p, std::size_t n, u32* out) {
  if (n < 3 || p[0] != '0' || p[1] != 'x') return false;
  u64 v = 0;
  for (std::size_t i = 2; i < n; i++) {
    char c = p[i];
    if (!is_hex(c)) return false;
    u32 d = c <= '9' ? static_cast<u32>(c - '0') : static_cast<u32>((c | 0x20) - 'a' + 10);
    v = v * 16 + d;
    if (v > 0xFFFFFFFFu) return false;
  }
  *out = static_cast<u32>(v);
  return true;
}

// A line cut to a printable length for a message.
void cut(const Line& l, std::size_t max, char* out) {
  std::size_t n = l.n < max ? l.n : max;
  std::memcpy(out, l.p, n);
  out[n] = 0;
}

bool parse_run(const Line& l, PcRamMaskRun* r) {
  Token t[6];
  if (!tokens(l, t, 6) || !tok_is(t[0], "run")) return false;
  u32 g;
  if (!hex_value(t[1].p, t[1].n, &r->address) || !dec_value(t[2].p, t[2].n, &r->words) ||
      !hex_value(t[3].p, t[3].n, &r->keep) || !dec_value(t[5].p, t[5].n, &g) || g > 1)
    return false;
  r->guarded = g;
  if (tok_is(t[4], "*")) {
    r->has_window = 0;
    r->window = 0;
  } else {
    if (t[4].n > 31 || !hex_value(t[4].p, t[4].n, &r->window)) return false;
    r->has_window = 1;
  }
  return true;
}

}  // namespace

void pc_ramhash_free_mask(PcRamHash* h) {
  std::free(h->mask_runs);
  std::free(h->masked_copy);
  h->mask_runs = nullptr;
  h->masked_copy = nullptr;
  h->mask_run_count = 0;
  h->mask_words = 0;
  h->mask_sha1[0] = 0;
  h->guarded = 0;
}

void pc_ramhash_free_owned(PcRamHash* h) {
  if (h->owned_runs)
    for (u32 i = 0; i < h->owned_checkpoints; i++) std::free(h->owned_runs[i]);
  std::free(h->owned_runs);
  std::free(h->owned_counts);
  std::free(h->owned_bitmap);
  h->owned_runs = nullptr;
  h->owned_counts = nullptr;
  h->owned_bitmap = nullptr;
  h->owned_checkpoints = 0;
  h->owned_sha1[0] = 0;
}

int pc_ramhash_set_mask(PcRamHash* h, const char* path, char* err, std::size_t errsz) {
  if (h->count > 0 || h->mask_runs) {
    set_err(err, errsz, "the mask is set before the first checkpoint, once");
    return -1;
  }
  Text t;
  if (read_text(path, kMaskFile, &t, err, errsz) != 0) return -1;
  std::size_t pos = 0;
  Line l{};
  next_line(t.data, pos, t.size, &l);
  if (!line_is(l, "rammask 1")) {
    set_err(err, errsz, "not a `rammask 1` file: %s", path);
    return -1;
  }
  char header_sha1[41];
  if (!next_line(t.data, pos, t.size, &l)) {
    set_err(err, errsz, "the mask file ends inside its header: %s", path);
    return -1;
  }
  if (!digest_line(l, "sha1", header_sha1)) {
    set_err(err, errsz, "the mask file's sha1 line is malformed: %s", path);
    return -1;
  }
  if (!next_line(t.data, pos, t.size, &l)) {
    set_err(err, errsz, "the mask file ends inside its header: %s", path);
    return -1;
  }
  Token tk[4];
  u32 nruns = 0, nwords = 0;
  if (!tokens(l, tk, 4) || !tok_is(tk[0], "runs") || !dec_value(tk[1].p, tk[1].n, &nruns) ||
      !tok_is(tk[2], "words") || !dec_value(tk[3].p, tk[3].n, &nwords) || nruns > kMaxRuns) {
    set_err(err, errsz, "the mask file's runs line is malformed (or more than %d runs): %s", 100000, path);
    return -1;
  }
  // Never null once loaded, even without runs: null means no mask.
  auto* runs = static_cast<PcRamMaskRun*>(std::malloc(sizeof(PcRamMaskRun) * (nruns ? nruns : 1)));
  if (!runs) {
    set_err(err, errsz, "out of memory");
    return -1;
  }
  const std::size_t body = pos;
  int r = -1;
  u64 sum = 0;
  i32 guarded = 0;
  char sha1[41];
  for (u32 i = 0; i < nruns; i++) {
    if (!next_line(t.data, pos, t.size, &l)) {
      set_err(err, errsz, "the mask file ends before its %u runs: %s", nruns, path);
      goto fail;
    }
    if (!parse_run(l, &runs[i])) {
      char shown[61];
      cut(l, 60, shown);
      set_err(err, errsz, "malformed run line %u of the mask file: %.60s", i + 1, shown);
      goto fail;
    }
  }
  {
    const std::size_t body_end = pos;
    if (!next_line(t.data, pos, t.size, &l) || !line_is(l, "end") || pos != t.size) {
      set_err(err, errsz, "the mask file does not end with `end` after its %u runs: %s", nruns, path);
      goto fail;
    }
    for (u32 i = 0; i < nruns; i++) {
      const PcRamMaskRun& run = runs[i];
      u64 end = u64{run.address} + 4ull * run.words;
      if (run.address < PS1_KSEG0 || (run.address & 3) || run.words < 1 || run.words > kRamWords || end > kRamEnd) {
        set_err(err, errsz, "mask run %u (0x%08x, %u words) is outside the RAM or misaligned", i + 1, run.address,
                run.words);
        goto fail;
      }
      if (i > 0 && run.address < u64{runs[i - 1].address} + 4ull * runs[i - 1].words) {
        set_err(err, errsz, "mask run %u (0x%08x) is not after the end of run %u (runs are sorted and disjoint)", i + 1,
                run.address, i);
        goto fail;
      }
      if (run.guarded) guarded = 1;
      sum += run.words;
    }
    if (sum != nwords) {
      set_err(err, errsz, "the mask file's header says %u words, its runs hold %u", nwords, static_cast<u32>(sum));
      goto fail;
    }
    pc_sha1_hex_of(t.data + body, body_end - body, sha1);
    if (std::strcmp(sha1, header_sha1) != 0) {
      set_err(err, errsz, "the SHA-1 of the mask file's runs is %s, its header says %s (an edited file)", sha1,
              header_sha1);
      goto fail;
    }
  }
  h->masked_copy = static_cast<u8*>(std::malloc(PS1_RAM_SIZE));
  if (!h->masked_copy) {
    set_err(err, errsz, "out of memory");
    goto fail;
  }
  h->mask_runs = runs;
  h->mask_run_count = nruns;
  h->mask_words = nwords;
  std::memcpy(h->mask_sha1, sha1, sizeof sha1);
  h->guarded = guarded;
  return 0;
fail:
  std::free(runs);
  h->guarded = 0;
  return r;
}

namespace {

// One cp line's ranges after "cp i ": "-" or a comma-separated list.
int parse_owned(const Line& rest, u32 i, PcOwnedRange** out, u32* count, char* err, std::size_t errsz) {
  *out = nullptr;
  *count = 0;
  if (line_is(rest, "-")) return 0;
  u32 cap = 8, n = 0;
  auto* ranges = static_cast<PcOwnedRange*>(std::malloc(sizeof(PcOwnedRange) * cap));
  if (!ranges) {
    set_err(err, errsz, "out of memory");
    return -1;
  }
  std::size_t at = 0;
  u64 prev_end = 0;
  for (;;) {
    std::size_t s = at;
    while (at < rest.n && rest.p[at] != ',') at++;
    Line item{rest.p + s, at - s};
    char shown[41];
    cut(item, 40, shown);
    u32 addr = 0, words = 0;
    bool ok = item.n > 11 && item.p[10] == ':' && hex_value(item.p, 10, &addr) &&
              dec_value(item.p + 11, item.n - 11, &words);
    if (!ok) {
      set_err(err, errsz, "ownership line %u: malformed run %.40s", i, shown);
      std::free(ranges);
      return -1;
    }
    u64 end = u64{addr} + 4ull * words;
    if (words == 0 || addr < PS1_KSEG0 || (addr & 3) || end > kRamEnd || (n > 0 && addr <= prev_end)) {
      set_err(err, errsz,
              "ownership line %u: run %.40s is out of order, adjacent to the one before, misaligned or outside the RAM",
              i, shown);
      std::free(ranges);
      return -1;
    }
    if (n == cap) {
      cap *= 2;
      auto* grown = static_cast<PcOwnedRange*>(std::realloc(ranges, sizeof(PcOwnedRange) * cap));
      if (!grown) {
        set_err(err, errsz, "out of memory");
        std::free(ranges);
        return -1;
      }
      ranges = grown;
    }
    ranges[n++] = PcOwnedRange{addr, words};
    prev_end = end;
    if (at == rest.n) break;
    at++;  // past the comma: another range must follow
  }
  *out = ranges;
  *count = n;
  return 0;
}

}  // namespace

int pc_ramhash_set_owned(PcRamHash* h, const char* path, char* err, std::size_t errsz) {
  if (!h->mask_runs || h->count > 0 || h->owned_runs) {
    set_err(err, errsz, "the ownership record is set after the mask and before the first checkpoint, once");
    return -1;
  }
  Text t;
  if (read_text(path, kOwnedFile, &t, err, errsz) != 0) return -1;
  std::size_t pos = 0;
  Line l{};
  next_line(t.data, pos, t.size, &l);
  if (!line_is(l, "ramowned 1")) {
    set_err(err, errsz, "not a `ramowned 1` file: %s", path);
    return -1;
  }
  char mask_sha1[41], header_sha1[41];
  if (!next_line(t.data, pos, t.size, &l)) {
    set_err(err, errsz, "the ownership file ends inside its header: %s", path);
    return -1;
  }
  if (!digest_line(l, "mask", mask_sha1)) {
    set_err(err, errsz, "the ownership file's mask line is malformed: %s", path);
    return -1;
  }
  if (!next_line(t.data, pos, t.size, &l)) {
    set_err(err, errsz, "the ownership file ends inside its header: %s", path);
    return -1;
  }
  if (!digest_line(l, "sha1", header_sha1)) {
    set_err(err, errsz, "the ownership file's sha1 line is malformed: %s", path);
    return -1;
  }
  if (!next_line(t.data, pos, t.size, &l)) {
    set_err(err, errsz, "the ownership file ends inside its header: %s", path);
    return -1;
  }
  u32 ncp = 0;
  if (l.n < 13 || std::memcmp(l.p, "checkpoints ", 12) != 0 || !dec_value(l.p + 12, l.n - 12, &ncp) || ncp < 1 ||
      ncp > PC_RAMHASH_MAX_CHECKPOINTS) {
    set_err(err, errsz, "the ownership file's checkpoints line is malformed: %s", path);
    return -1;
  }
  if (std::strcmp(mask_sha1, h->mask_sha1) != 0) {
    set_err(err, errsz, "the ownership file belongs to mask %s, the mask in use is %s", mask_sha1, h->mask_sha1);
    return -1;
  }
  const std::size_t body = pos;
  const std::size_t end_at = t.size - 4;
  if (t.size < 4 || t.size - 4 < body || std::memcmp(t.data + end_at, "end\n", 4) != 0 ||
      (end_at > body && t.data[end_at - 1] != '\n')) {
    set_err(err, errsz, "the ownership file does not end with `end` after its checkpoints: %s", path);
    return -1;
  }
  char sha1[41];
  pc_sha1_hex_of(t.data + body, end_at - body, sha1);
  if (std::strcmp(sha1, header_sha1) != 0) {
    set_err(err, errsz, "the SHA-1 of the ownership file's cp lines is %s, its header says %s (an edited file)", sha1,
            header_sha1);
    return -1;
  }
  h->owned_runs = static_cast<PcOwnedRange**>(std::calloc(ncp, sizeof(PcOwnedRange*)));
  h->owned_counts = static_cast<u32*>(std::calloc(ncp, sizeof(u32)));
  h->owned_checkpoints = ncp;
  if (!h->owned_runs || !h->owned_counts) {
    set_err(err, errsz, "out of memory");
    pc_ramhash_free_owned(h);
    return -1;
  }
  for (u32 i = 0; i < ncp; i++) {
    if (!next_line(t.data, pos, end_at, &l)) {
      set_err(err, errsz, "the ownership file ends before its %u checkpoints: %s", ncp, path);
      pc_ramhash_free_owned(h);
      return -1;
    }
    char head[24];
    int hn = std::snprintf(head, sizeof head, "cp %u ", i);
    if (l.n < static_cast<std::size_t>(hn) + 1 || std::memcmp(l.p, head, static_cast<std::size_t>(hn)) != 0) {
      set_err(err, errsz, "ownership line %u is not `cp %u <runs>`", i, i);
      pc_ramhash_free_owned(h);
      return -1;
    }
    Line rest{l.p + hn, l.n - static_cast<std::size_t>(hn)};
    if (parse_owned(rest, i, &h->owned_runs[i], &h->owned_counts[i], err, errsz) != 0) {
      pc_ramhash_free_owned(h);
      return -1;
    }
  }
  if (pos < end_at) {
    set_err(err, errsz, "the ownership file has more lines than its %u checkpoints: %s", ncp, path);
    pc_ramhash_free_owned(h);
    return -1;
  }
  h->owned_bitmap = static_cast<u8*>(std::malloc(kRamWords));
  if (!h->owned_bitmap) {
    set_err(err, errsz, "out of memory");
    pc_ramhash_free_owned(h);
    return -1;
  }
  std::memcpy(h->owned_sha1, header_sha1, sizeof header_sha1);
  return 0;
}

int pc_ramhash_apply_mask(PcRamHash* h, int n, PcRamHashCheckpoint* cp, char* err, std::size_t errsz) {
  if (h->guarded && !h->owned_runs) {
    set_err(err, errsz,
            "the mask has guarded (loader-leftover) runs: the ownership record (--ramowned) is required");
    return -1;
  }
  if (h->owned_runs && h->owned_checkpoints <= static_cast<u32>(n)) {
    set_err(err, errsz,
            "checkpoint %d is past the ownership record's %u checkpoints (the reference run stopped earlier than "
            "this one)",
            n, h->owned_checkpoints);
    return -1;
  }
  std::memcpy(h->masked_copy, ps1ram, PS1_RAM_SIZE);
  cp->masked = cp->guard_violations = cp->owned_words = 0;
  if (h->owned_runs) {
    std::memset(h->owned_bitmap, 0, kRamWords);
    for (u32 k = 0; k < h->owned_counts[n]; k++) {
      const PcOwnedRange& o = h->owned_runs[n][k];
      std::memset(h->owned_bitmap + (o.address - PS1_KSEG0) / 4, 1, o.words);
    }
  }
  for (u32 r = 0; r < h->mask_run_count; r++) {
    const PcRamMaskRun& run = h->mask_runs[r];
    if (run.has_window && run.window != cp->window) continue;
    const u32 first = (run.address - PS1_KSEG0) / 4;
    u8* words = h->masked_copy + first * 4;
    for (u32 k = 0; k < run.words; k++) {
      u32 w;
      std::memcpy(&w, words + 4 * k, 4);
      if (run.guarded) {
        if (h->owned_bitmap[first + k]) {
          cp->owned_words++;
          continue;
        }
        if (w & ~run.keep) cp->guard_violations++;
      }
      w &= run.keep;
      std::memcpy(words + 4 * k, &w, 4);
      cp->masked++;
    }
  }
  return 0;
}

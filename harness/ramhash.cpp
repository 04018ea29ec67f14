#include "harness/ramhash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/kernel/clock.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "harness/out_files_internal.h"
#include "harness/ramhash_internal.h"

namespace {

constexpr u32 kFnvOffset = 0x811C9DC5u;
constexpr u32 kFnvPrime = 0x01000193u;
constexpr u32 kWordsPerLine = PC_RAMHASH_LINE_BYTES / 4;
constexpr u32 kLinesPerPage = PC_RAMHASH_PAGE_BYTES / PC_RAMHASH_LINE_BYTES;
static_assert(PC_RAMHASH_PAGES * PC_RAMHASH_PAGE_BYTES == PS1_RAM_SIZE);
static_assert(PC_RAMHASH_PAGES * kLinesPerPage == PC_RAMHASH_LINES);

const char pc_ramhash_definition[] = "fnv1a32-words: h = 0x811C9DC5; per 32-bit little-endian word w of the page: h = ((h ^ w) * 0x01000193) mod 2^32; 512 pages of 4096 bytes from 0x80000000";
const char pc_ramhash_lines_definition[] = "fnv1a32-words: h = 0x811C9DC5; per 32-bit little-endian word w of the line: h = ((h ^ w) * 0x01000193) mod 2^32; 512 pages of 4096 bytes from 0x80000000, 64 lines of 64 bytes per page, 16 words per line";

// The run whose checkpoints the disc-read observer takes.
PcRamHash* ramhash = nullptr;

inline u32 word_at(const u8* p) {
  u32 w;
  std::memcpy(&w, p, 4);
  return w;
}

// Page hashes, and line hashes when lines is not null, in one pass.
void hash_block(const u8* block, u32* pages, u32* lines) {
  for (u32 i = 0; i < PC_RAMHASH_PAGES; i++) {
    const u8* page = block + i * PC_RAMHASH_PAGE_BYTES;
    if (!lines) {
      pages[i] = fnv_words(page, PC_RAMHASH_PAGE_BYTES);
      continue;
    }
    u32 hp = kFnvOffset;
    for (u32 j = 0; j < kLinesPerPage; j++) {
      const u8* line = page + j * PC_RAMHASH_LINE_BYTES;
      u32 hl = kFnvOffset;
      for (u32 k = 0; k < kWordsPerLine; k++) {
        u32 w = word_at(line + 4 * k);
        hl = (hl ^ w) * kFnvPrime;
        hp = (hp ^ w) * kFnvPrime;
      }
      lines[i * kLinesPerPage + j] = hl;
    }
    pages[i] = hp;
  }
}

// Eight lowercase hex digits.
void hex8(char* out, u32 v) {
  static const char kHex[] = "0123456789abcdef";
  for (int i = 7; i >= 0; i--) {
    out[i] = kHex[v & 15];
    v >>= 4;
  }
}

const char* kind_name(u32 kind) { return kind == PC_RAMHASH_MAIN ? "main" : "cd_finish"; }

void write_mask_field(const PcRamHash* h, std::FILE* f) {
  if (h->mask_runs)
    std::fprintf(f, " \"mask\": {\"sha1\": \"%s\", \"runs\": %u, \"words\": %u},\n", h->mask_sha1, h->mask_run_count,
                 h->mask_words);
  else
    std::fputs(" \"mask\": null,\n", f);
  if (h->owned_runs)
    std::fprintf(f, " \"owned\": {\"sha1\": \"%s\"},\n", h->owned_sha1);
  else
    std::fputs(" \"owned\": null,\n", f);
}

void write_json(const PcRamHash* h, std::FILE* f) {
  std::fputs("{\n \"schema\": 1,\n \"side\": \"pc\",\n", f);
  std::fprintf(f, " \"hash\": {\"algorithm\": \"fnv1a32-words\", \"offset\": \"0x%08x\", \"prime\": \"0x%08x\", \"page_size\": %u, \"pages\": %u, \"ram_base\": \"0x%08x\", \"definition\": \"%s\"},\n",
               kFnvOffset, kFnvPrime, PC_RAMHASH_PAGE_BYTES, PC_RAMHASH_PAGES, PS1_KSEG0, pc_ramhash_definition);
  std::fprintf(f, " \"pc\": {\"exe_sha1\": \"%s\", \"complete\": %s},\n", h->exe_sha1,
               pc_ramhash_done(h) ? "true" : "false");
  write_mask_field(h, f);
  if (h->max_checkpoints > 0)
    std::fprintf(f, " \"selection\": {\"max_checkpoints\": %d, \"margin\": %d},\n", h->max_checkpoints, h->margin);
  else
    std::fprintf(f, " \"selection\": {\"max_checkpoints\": null, \"margin\": %d},\n", h->margin);
  std::fputs(" \"checkpoints\": [\n", f);
  // One page list: 512 quoted hashes with ", " between them.
  char list[PC_RAMHASH_PAGES * 12];
  for (int n = 0; n < h->count; n++) {
    const PcRamHashCheckpoint& cp = h->cps[n];
    std::fprintf(f, "  {\"n\": %d, \"kind\": \"%s\", \"frame\": %u, \"state\": \"PC\", \"window\": \"0x%08x\", \"stage\": %d, \"masked\": %u, \"guard_violations\": %u, \"owned_words\": %u, \"pages\": [",
                 n, kind_name(cp.kind), cp.vblank, cp.window, cp.stage, cp.masked, cp.guard_violations,
                 cp.owned_words);
    char* p = list;
    for (u32 i = 0; i < PC_RAMHASH_PAGES; i++) {
      if (i) {
        *p++ = ',';
        *p++ = ' ';
      }
      *p++ = '"';
      hex8(p, cp.pages[i]);
      p += 8;
      *p++ = '"';
    }
    std::fwrite(list, 1, static_cast<std::size_t>(p - list), f);
    std::fprintf(f, "]}%s\n", n + 1 < h->count ? "," : "");
  }
  std::fputs(" ]\n}\n", f);
}

void write_lines_json(const PcRamHash* h, std::FILE* f) {
  std::fputs("{\n \"schema\": 1,\n \"kind\": \"lines\",\n \"side\": \"pc\",\n", f);
  std::fprintf(f, " \"hash\": {\"algorithm\": \"fnv1a32-words\", \"line_size\": %u, \"lines_per_page\": %u, \"pages\": %u, \"ram_base\": \"0x%08x\", \"definition\": \"%s\"},\n",
               PC_RAMHASH_LINE_BYTES, kLinesPerPage, PC_RAMHASH_PAGES, PS1_KSEG0, pc_ramhash_lines_definition);
  write_mask_field(h, f);
  std::fputs(" \"checkpoints\": [\n", f);
  char row[3 + 1 + kLinesPerPage * 8 + 3];
  for (int n = 0; n < h->count; n++) {
    const PcRamHashCheckpoint& cp = h->cps[n];
    std::fprintf(f, "  {\"n\": %d, \"masked\": %u, \"guard_violations\": %u, \"owned_words\": %u, \"pages\": [\n", n,
                 cp.masked, cp.guard_violations, cp.owned_words);
    for (u32 i = 0; i < PC_RAMHASH_PAGES; i++) {
      char* p = row;
      *p++ = ' ';
      *p++ = ' ';
      *p++ = ' ';
      *p++ = '"';
      for (u32 j = 0; j < kLinesPerPage; j++, p += 8) hex8(p, cp.lines[i * kLinesPerPage + j]);
      *p++ = '"';
      if (i + 1 < PC_RAMHASH_PAGES) *p++ = ',';
      *p++ = '\n';
      std::fwrite(row, 1, static_cast<std::size_t>(p - row), f);
    }
    std::fprintf(f, "  ]}%s\n", n + 1 < h->count ? "," : "");
  }
  std::fputs(" ]\n}\n", f);
}

using RamHashWriter = void (*)(const PcRamHash*, std::FILE*);

struct WriterCall {
  const PcRamHash* h;
  RamHashWriter writer;
};

int fill_writer(std::FILE* f, void* obj, char*, std::size_t) {
  auto* c = static_cast<WriterCall*>(obj);
  c->writer(c->h, f);
  return 0;
}

// The RAM-hash copy of publish: root from the run, the rest from the output.
int publish(PcRamHash* h, PcRamHashOutput* o, RamHashWriter writer, const char* kind, char* err, std::size_t errsz) {
  WriterCall call{h, writer};
  return publish_core(h->root, o->dir, o->path, &o->state, kind, fill_writer, &call, err, errsz);
}

void to_name(const PcRamHashOutput& o, PcOutName* n) {
  std::memcpy(n->path, o.path, sizeof n->path);
  std::memcpy(n->real, o.real, sizeof n->real);
}

int resolve_outputs(PcRamHash* h, const char* root, const char* pages, const char* lines, char* err,
                    std::size_t errsz) {
  if (std::strlen(root) >= PC_OUT_PATH) {
    set_err(err, errsz, "path too long: %s", root);
    return -1;
  }
  std::strcpy(h->root, root);
  if (resolve_output(&h->pages_out, root, pages, err, errsz) != 0) return -1;
  if (!lines) return 0;
  if (resolve_output(&h->lines_out, root, lines, err, errsz) != 0) return -1;
  PcOutName a, b;
  to_name(h->pages_out, &a);
  to_name(h->lines_out, &b);
  if (pc_out_name_same(&a, &b)) {
    set_err(err, errsz, "the lines file is the page-hash file: %s", h->pages_out.path);
    return -1;
  }
  h->lines_wanted = 1;
  return 0;
}

const PcRamHashCheckpoint* at(const PcRamHash* h, int index) {
  return h && index >= 0 && index < h->count ? &h->cps[index] : nullptr;
}

}  // namespace

u32 fnv_words(const void* p, std::size_t bytes) {
  const u8* b = static_cast<const u8*>(p);
  u32 h = kFnvOffset;
  for (std::size_t i = 0; i + 4 <= bytes; i += 4) h = (h ^ word_at(b + i)) * kFnvPrime;
  return h;
}

u32 pc_ramhash_page(const void* page) { return fnv_words(page, PC_RAMHASH_PAGE_BYTES); }

u32 pc_ramhash_line(const void* line) { return fnv_words(line, PC_RAMHASH_LINE_BYTES); }

void pc_ramhash_ram(u32 out[PC_RAMHASH_PAGES]) { hash_block(ps1ram, out, nullptr); }

void pc_ramhash_ram_lines(u32 out[PC_RAMHASH_LINES]) {
  static u32 pages[PC_RAMHASH_PAGES];
  hash_block(ps1ram, pages, out);
}

int pc_ramhash_names(const char* root, const char* pages, const char* lines, PcOutName out[2], int* count, char* err,
                     std::size_t errsz) {
  auto* h = static_cast<PcRamHash*>(std::calloc(1, sizeof(PcRamHash)));
  if (!h) {
    set_err(err, errsz, "out of memory");
    return -1;
  }
  int r = resolve_outputs(h, root, pages, lines, err, errsz);
  if (r == 0) {
    to_name(h->pages_out, &out[0]);
    *count = 1;
    if (h->lines_wanted) {
      to_name(h->lines_out, &out[1]);
      *count = 2;
    }
  }
  std::free(h);
  return r;
}

PcRamHash* pc_ramhash_open(const char* root, const char* pages, const char* lines, int max_checkpoints, int margin,
                           const char* exe_sha1, char* err, std::size_t errsz) {
  if (max_checkpoints < 0 || margin < 0 || max_checkpoints >= 1024 || margin >= 1024) {
    set_err(err, errsz, "--checkpoints and --margin must be in 0..%d", 1023);
    return nullptr;
  }
  auto* h = static_cast<PcRamHash*>(std::calloc(1, sizeof(PcRamHash)));
  if (!h) {
    set_err(err, errsz, "out of memory");
    return nullptr;
  }
  if (resolve_outputs(h, root, pages, lines, err, errsz) != 0 || probe_output(&h->pages_out, err, errsz) != 0 ||
      (h->lines_wanted && probe_output(&h->lines_out, err, errsz) != 0)) {
    std::free(h);
    return nullptr;
  }
  h->max_checkpoints = max_checkpoints;
  h->margin = margin;
  if (exe_sha1) std::snprintf(h->exe_sha1, sizeof h->exe_sha1, "%.40s", exe_sha1);
  ramhash = h;
  return h;
}

int pc_ramhash_checkpoint(PcRamHash* h, u32 kind, u32 vblank, u32 window, i32 stage, char* err, std::size_t errsz) {
  const u32 want = h->count == 0 ? PC_RAMHASH_MAIN : PC_RAMHASH_CD_FINISH;
  if (kind != want) {
    set_err(err, errsz, "checkpoint %d: kind %s is out of order (main first, then cd_finish only)", h->count,
            kind_name(kind));
    return -1;
  }
  if (h->count >= static_cast<i32>(PC_RAMHASH_MAX_CHECKPOINTS)) {
    set_err(err, errsz, "more than %d checkpoints without the stop rule being met", 1024);
    return -1;
  }
  if (h->count == h->capacity) {
    i32 cap = h->capacity ? h->capacity * 2 : 8;
    auto* grown = static_cast<PcRamHashCheckpoint*>(std::realloc(h->cps, sizeof(PcRamHashCheckpoint) * cap));
    if (!grown) {
      set_err(err, errsz, "out of memory");
      return -1;
    }
    h->cps = grown;
    h->capacity = cap;
  }
  PcRamHashCheckpoint& cp = h->cps[h->count];
  cp = PcRamHashCheckpoint{};
  cp.kind = kind;
  cp.vblank = vblank;
  cp.window = window;
  cp.stage = stage;
  const u8* block = ps1ram;
  if (h->mask_runs) {
    if (pc_ramhash_apply_mask(h, h->count, &cp, err, errsz) != 0) return -1;
    block = h->masked_copy;
  }
  if (h->lines_wanted) {
    cp.lines = static_cast<u32*>(std::malloc(sizeof(u32) * PC_RAMHASH_LINES));
    if (!cp.lines) {
      set_err(err, errsz, "out of memory");
      return -1;
    }
  }
  hash_block(block, cp.pages, cp.lines);
  h->count++;
  if (kind == PC_RAMHASH_CD_FINISH) {
    h->cd_checkpoints++;
    if (window == PC_RAMHASH_TITLE_WINDOW && h->title_checkpoint == 0) h->title_checkpoint = h->cd_checkpoints;
  }
  // Lines first: the page file is the one that says "complete", so it must
  // never be ahead of a lines file that failed.
  if (h->lines_wanted && publish(h, &h->lines_out, write_lines_json, "lines ", err, errsz) != 0) return -1;
  if (publish(h, &h->pages_out, write_json, "", err, errsz) != 0) return -1;
  return 0;
}

int pc_ramhash_done(const PcRamHash* h) {
  if (!h || h->count == 0) return 0;
  if (h->max_checkpoints > 0) return h->count >= h->max_checkpoints + 1 ? 1 : 0;
  return h->title_checkpoint != 0 && h->cd_checkpoints >= h->title_checkpoint + h->margin ? 1 : 0;
}

void pc_ramhash_close(PcRamHash* h) {
  if (!h) return;
  if (ramhash == h) ramhash = nullptr;
  for (int i = 0; i < h->count; i++) std::free(h->cps[i].lines);
  std::free(h->cps);
  pc_ramhash_free_owned(h);
  pc_ramhash_free_mask(h);
  std::free(h);
}

int pc_ramhash_count(const PcRamHash* h) { return h ? h->count : 0; }

const char* pc_ramhash_path(const PcRamHash* h) { return h ? h->pages_out.path : ""; }

u32 pc_ramhash_checkpoint_masked(const PcRamHash* h, int index) {
  const PcRamHashCheckpoint* cp = at(h, index);
  return cp ? cp->masked : 0;
}

u32 pc_ramhash_checkpoint_owned(const PcRamHash* h, int index) {
  const PcRamHashCheckpoint* cp = at(h, index);
  return cp ? cp->owned_words : 0;
}

u32 pc_ramhash_checkpoint_violations(const PcRamHash* h, int index) {
  const PcRamHashCheckpoint* cp = at(h, index);
  return cp ? cp->guard_violations : 0;
}

const char* pc_ramhash_mask_sha1(const PcRamHash* h) { return h && h->mask_runs ? h->mask_sha1 : nullptr; }

const char* pc_ramhash_owned_sha1(const PcRamHash* h) { return h && h->owned_runs ? h->owned_sha1 : nullptr; }

u32 pc_ramhash_mask_words(const PcRamHash* h) { return h && h->mask_runs ? h->mask_words : 0; }

void on_cd_finish() {
  if (!ramhash) return;
  char err[160];
  const u32 window = ps1_r32(PC_RAMHASH_WINDOW_ADDR);
  const i32 stage = static_cast<i8>(ps1_r8(PC_RAMHASH_STAGE_ADDR));
  if (pc_ramhash_checkpoint(ramhash, PC_RAMHASH_CD_FINISH, pc_clock_vblanks(), window, stage, err, sizeof err) != 0)
    ps1_fatal("ramhash: %s", err);
  if (pc_ramhash_done(ramhash)) exit_if_done();
}

void exit_if_done() {
  std::printf("pc_game: ramhash: %d checkpoints written to %s\n", pc_ramhash_count(ramhash), pc_ramhash_path(ramhash));
  std::fflush(stdout);
  std::exit(0);
}

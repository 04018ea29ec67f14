// The graphics library entry points: the GP0 and GP1 words the console
// library sends, and the CPU time it costs (charged before the GPU work).
#include "console/gpu/libgpu.h"

#include <cstring>
#include <initializer_list>

#include "console/kernel/clock.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"

namespace {

inline i32 clampi(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

inline VramRect read_rect(const VramRect* r) {
  VramRect v;
  std::memcpy(&v, r, sizeof v);
  return v;
}

inline u32 xy_word(i32 x, i32 y) { return (static_cast<u32>(x) & 0xFFFF) | static_cast<u32>(y) << 16; }

inline void gp0_words(std::initializer_list<u32> w) { gpu_soft_gp0(w.begin(), static_cast<u32>(w.size())); }

// Draw-area corner words: x clamped to 0..1023, y to 0..511.
inline u32 area_word(u32 cmd, i32 x, i32 y) {
  return cmd | static_cast<u32>(clampi(y, 0, 511)) << 10 | static_cast<u32>(clampi(x, 0, 1023));
}

inline void set_len(void* prim, u8 len) { static_cast<u8*>(prim)[PC_PRIM_LEN_BYTE] = len; }
inline void set_word(void* prim, int i, u32 v) { rec_store<u32>(prim, 4 * i, v); }

}  // namespace

u32 AddPrim(u32* ot_entry, void* prim) {
  ps1_check_span("AddPrim", ot_entry, 4);
  ps1_check_span("AddPrim", prim, sizeof(u32));
  const u32 entry = rec_load<u32>(ot_entry, 0);
  const u32 tag = rec_load<u32>(prim, offsetof(PrimitivePacket, tag));
  rec_store<u32>(prim, offsetof(PrimitivePacket, tag), (tag & 0xFF000000u) | (entry & 0xFFFFFF));
  const u32 out = (entry & 0xFF000000u) | ps1_arena_off(prim);
  rec_store<u32>(ot_entry, 0, out);
  return out;
}
PC_R4_FN(AddPrim, PLACEHOLDER)

u32* ClearOTag(u32* ot, i32 n) {
  const u32 base = ot_offset("ClearOTag", ot, n);
  for (i32 i = 0; i + 1 < n; ++i) ot[i] = (base + 4 * (i + 1)) & 0xFFFFFF;
  ot[n - 1] = 0x00FFFFFF;
  return ot + (n - 1);
}
PC_R4_FN(ClearOTag, PLACEHOLDER)

u32* ClearOTagR(u32* ot, i32 n) {
  const u32 base = ot_offset("ClearOTagR", ot, n);
  pc_cpu_time_charge(10 * static_cast<u32>(n) + 2380);
  ot[0] = 0x00FFFFFF;
  for (i32 i = 1; i < n; ++i) ot[i] = (base + 4 * (i - 1)) & 0xFFFFFF;
  return ot;
}
PC_R4_FN(ClearOTagR, PLACEHOLDER)

i32 DrawOTag(const u32* first_tag) {
  pc_cpu_time_charge(4240);
  gpu_soft_gp1(0x04000002);
  return static_cast<i32>(gpu_walk_ot(first_tag));
}
PC_R4_FN(DrawOTag, PLACEHOLDER)

// Drawing has always finished: only the time the wait costs is charged.
i32 DrawSync(i32 mode) {
  if (mode == 0) pc_cpu_time_charge(2310);
  else if (mode == 1) pc_cpu_time_charge(1310);
  return 0;
}
PC_R4_FN(DrawSync, PLACEHOLDER)

i32 LoadImage(const VramRect* rect, const void* data) {
  if (!image_rect_ok("LoadImage", rect)) return 0;
  if (!data) ps1_fatal("LoadImage: NULL data pointer");
  const VramRect r = read_rect(rect);
  const u32 n = static_cast<u32>(r.w) * static_cast<u32>(r.h) * 2;
  ps1_check_span("LoadImage", data, n);
  gpu_soft_gp1(0x04000000);
  gp0_words({0x01000000});
  gp0_words({0xA0000000, xy_word(r.x, r.y), xy_word(r.w, r.h)});
  if (n + 3 > 63) gpu_soft_gp1(0x04000002);
  const u8* src = static_cast<const u8*>(data);
  u32 chunk[256];
  for (u32 done = 0; done < n;) {
    const u32 len = n - done < 1024 ? n - done : 1024;
    std::memcpy(chunk, src + done, len);
    // An odd pixel count ends in half a word: its high half goes as 0.
    if (len & 3) std::memset(reinterpret_cast<u8*>(chunk) + len, 0, 4 - (len & 3));
    gpu_soft_gp0(chunk, (len + 3) / 4);
    done += len;
  }
  return 0;
}
PC_R4_FN(LoadImage, PLACEHOLDER)

i32 StoreImage(const VramRect* rect, void* data) {
  if (!image_rect_ok("StoreImage", rect)) return 0;
  if (!data) ps1_fatal("StoreImage: NULL data pointer");
  const VramRect r = read_rect(rect);
  const u32 n = static_cast<u32>(r.w) * static_cast<u32>(r.h) * 2;
  ps1_check_span("StoreImage", data, n);
  gp0_words({0xC0000000, xy_word(r.x, r.y), xy_word(r.w, r.h)});
  u8* dst = static_cast<u8*>(data);
  for (u32 done = 0; done < n; done += 4) {
    const u32 w = gpu_soft_gpuread();
    std::memcpy(dst + done, &w, n - done < 4 ? n - done : 4);
  }
  return 0;
}
PC_R4_FN(StoreImage, PLACEHOLDER)

i32 MoveImage(const VramRect* rect, i32 x, i32 y) {
  if (!image_rect_ok("MoveImage", rect)) return 0;
  const VramRect r = read_rect(rect);
  gp0_words({0x80000000, xy_word(r.x, r.y), xy_word(x, y), xy_word(r.w, r.h)});
  return 0;
}
PC_R4_FN(MoveImage, PLACEHOLDER)

i32 ClearImage(const VramRect* rect, u8 r, u8 g, u8 b) {
  if (!image_rect_ok("ClearImage", rect)) return 0;
  const VramRect v = read_rect(rect);
  gp0_words({0x02000000u | static_cast<u32>(b) << 16 | static_cast<u32>(g) << 8 | r, xy_word(v.x, v.y),
             xy_word(v.w, v.h)});
  return 0;
}
PC_R4_FN(ClearImage, PLACEHOLDER)

DisplayEnvRecord* PutDispEnv(DisplayEnvRecord* env) {
  if (!env) ps1_fatal("PutDispEnv: NULL environment");
  ps1_check_span("PutDispEnv", env, sizeof *env);
  pc_cpu_time_charge(7010);
  DisplayEnvRecord e;
  std::memcpy(&e, env, sizeof e);
  const i32 dx = e.disp.x, dy = e.disp.y, dw = e.disp.w, dh = e.disp.h;
  const i32 sx = e.screen.x, sy = e.screen.y, sw = e.screen.w, sh = e.screen.h;
  i32 x1 = sx < 269 ? sx * 10 + 608 : 3290;
  if (x1 < 500) x1 = 500;
  i32 x2 = (sw ? sw * 10 : 2560) + sx * 10 + 608;
  if (x2 < x1 + 80) x2 = x1 + 80;
  if (x2 > 3290) x2 = 3290;
  i32 y1 = sy < 241 ? sy + 16 : 256;
  if (y1 < 16) y1 = 16;
  i32 y2 = (sh ? sh : 240) + sy + 16;
  if (y2 < y1 + 2) y2 = y1 + 2;
  if (y2 > 258) y2 = 258;
  u32 mode;
  if (dw < 281) mode = 0;
  else if (dw < 353) mode = 1;
  else if (dw < 401) mode = 0x40;  // the 368-pixel mode
  else mode = dw > 560 ? 3 : 2;
  if (dh > 256) mode |= 4;
  if (e.rgb24) mode |= 0x10;
  if (dh > 256 || e.interlace) mode |= 0x20;
  gpu_soft_gp1(0x05000000u | ((static_cast<u32>(dy) << 10) & 0xFFC00) | (static_cast<u32>(dx) & 0x3FF));
  gpu_soft_gp1(0x06000000u | (static_cast<u32>(x1) & 0xFFF) | (static_cast<u32>(x2) & 0xFFF) << 12);
  gpu_soft_gp1(0x07000000u | (static_cast<u32>(y1) & 0x3FF) | (static_cast<u32>(y2) & 0x3FF) << 10);
  gpu_soft_gp1(0x08000000u | mode);
  return env;
}
PC_R4_FN(PutDispEnv, PLACEHOLDER)

DrawEnvRecord* PutDrawEnv(DrawEnvRecord* env) {
  if (!env) ps1_fatal("PutDrawEnv: NULL environment");
  ps1_check_span("PutDrawEnv", env, sizeof *env);
  pc_cpu_time_charge(12480);
  DrawEnvRecord e;
  std::memcpy(&e, env, sizeof e);
  u32 w[9];
  u32 n = 0;
  w[n++] = area_word(0xE3000000u, e.clip.x, e.clip.y);
  w[n++] = area_word(0xE4000000u, static_cast<i16>(e.clip.x + e.clip.w - 1), static_cast<i16>(e.clip.y + e.clip.h - 1));
  w[n++] = 0xE5000000u | (static_cast<u32>(e.offset_y) & 0x7FF) << 11 | (static_cast<u32>(e.offset_x) & 0x7FF);
  w[n++] = 0xE1000000u | (e.tpage & 0x9FFu) | (e.dither ? 1u : 0u) << 9 | (e.draw_to_display ? 1u : 0u) << 10;
  w[n++] = tex_window_word(e.tex_window.x, e.tex_window.y, e.tex_window.w, e.tex_window.h);
  w[n++] = 0xE6000000u;
  if (e.clear_bg) {
    const u32 colour = static_cast<u32>(e.clear_b) << 16 | static_cast<u32>(e.clear_g) << 8 | e.clear_r;
    const i32 cw = clampi(e.clip.w, 0, 1023), ch = clampi(e.clip.h, 0, 511);
    const u32 size = static_cast<u32>(cw) | static_cast<u32>(ch) << 16;
    // A fill works in 16-pixel columns and ignores the draw offset; the
    // library sends one only for clips on 64-pixel columns.
    if ((e.clip.x & 63) || (cw & 63)) {
      w[n++] = 0x60000000u | colour;
      w[n++] = xy_word(e.clip.x - e.offset_x, e.clip.y - e.offset_y);
    } else {
      w[n++] = 0x02000000u | colour;
      w[n++] = xy_word(e.clip.x, e.clip.y);
    }
    w[n++] = size;
  }
  e.tag = n << 24 | 0xFFFFFF;
  std::memcpy(e.packet, w, n * 4);
  std::memcpy(env, &e, sizeof e);
  gpu_soft_gp1(0x04000002);
  gpu_soft_gp0(w, n);
  return env;
}
PC_R4_FN(PutDrawEnv, PLACEHOLDER)

i32 ResetGraph(i32 mode) {
  if (mode == 1) {
    pc_cpu_time_charge(2310);
    gpu_soft_gp1(0x02000000);
    gpu_soft_gp1(0x01000000);
  } else if ((mode & 7) == 0) {
    gpu_soft_gp1(0x00000000);
    gpu_soft_gp1(0x10000007);
    if (gpu_soft_gpuread() == 2) gp0_words({0xE1003000});
  } else if ((mode & 7) == 5) {
    gpu_soft_gp1(0x00000000);
  } else {
    gpu_soft_gp1(0x02000000);
    gpu_soft_gp1(0x01000000);
  }
  return 0;
}
PC_R4_FN(ResetGraph, PLACEHOLDER)

void SetDispMask(i32 on) { gpu_soft_gp1(0x03000000u | (on == 0 ? 1u : 0u)); }
PC_R4_FN(SetDispMask, PLACEHOLDER)

DisplayEnvRecord* SetDefDispEnv(DisplayEnvRecord* env, i32 x, i32 y, i32 w, i32 h) {
  ps1_check_span("SetDefDispEnv", env, sizeof *env);
  DisplayEnvRecord e{};
  e.disp = VramRect{static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(w), static_cast<i16>(h)};
  std::memcpy(env, &e, sizeof e);
  return env;
}
PC_R4_FN(SetDefDispEnv, PLACEHOLDER)

DrawEnvRecord* SetDefDrawEnv(DrawEnvRecord* env, i32 x, i32 y, i32 w, i32 h) {
  ps1_check_span("SetDefDrawEnv", env, sizeof *env);
  DrawEnvRecord e;
  std::memcpy(&e, env, sizeof e);
  e.clip = VramRect{static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(w), static_cast<i16>(h)};
  e.offset_x = static_cast<i16>(x);
  e.offset_y = static_cast<i16>(y);
  e.tex_window = VramRect{0, 0, 0, 0};
  e.tpage = 10;
  e.dither = 1;
  e.draw_to_display = h <= 256 ? 1 : 0;
  e.clear_bg = 0;
  std::memcpy(env, &e, sizeof e);
  return env;
}
PC_R4_FN(SetDefDrawEnv, PLACEHOLDER)

void SetDrawArea(void* prim, const VramRect* rect) {
  ps1_check_span("SetDrawArea", prim, 3 * 4);
  ps1_check_span("SetDrawArea", rect, sizeof *rect);
  const VramRect r = read_rect(rect);
  set_len(prim, 2);
  set_word(prim, 1, area_word(0xE3000000u, r.x, r.y));
  set_word(prim, 2, area_word(0xE4000000u, r.x + r.w - 1, r.y + r.h - 1));
}
PC_R4_FN(SetDrawArea, PLACEHOLDER)

void SetDrawMode(void* prim, i32 draw_to_display, i32 dither, i32 tpage, const VramRect* window) {
  ps1_check_span("SetDrawMode", prim, 3 * 4);
  if (window) ps1_check_span("SetDrawMode", window, sizeof *window);
  set_len(prim, 2);
  set_word(prim, 1,
           0xE1000000u | (static_cast<u32>(tpage) & 0x9FF) | (dither ? 1u : 0u) << 9 |
               (draw_to_display ? 1u : 0u) << 10);
  u32 win = 0;
  if (window) {
    const VramRect t = read_rect(window);
    win = tex_window_word(t.x, t.y, t.w, t.h);
  }
  set_word(prim, 2, win);
}
PC_R4_FN(SetDrawMode, PLACEHOLDER)

void SetDrawMove(void* prim, const VramRect* rect, i32 x, i32 y) {
  ps1_check_span("SetDrawMove", prim, 6 * 4);
  ps1_check_span("SetDrawMove", rect, sizeof *rect);
  const VramRect r = read_rect(rect);
  set_len(prim, (r.w == 0 || r.h == 0) ? 0 : 5);
  set_word(prim, 1, 0x01000000);
  set_word(prim, 2, 0x80000000);
  set_word(prim, 3, xy_word(r.x, r.y));
  set_word(prim, 4, xy_word(x, y));
  set_word(prim, 5, xy_word(r.w, r.h));
}
PC_R4_FN(SetDrawMove, PLACEHOLDER)

void SetSemiTrans(void* prim, i32 on) {
  ps1_check_span("SetSemiTrans", prim, PC_PRIM_CODE_BYTE + 1);
  u8* code = static_cast<u8*>(prim) + PC_PRIM_CODE_BYTE;
  *code = on ? (*code | 2) : (*code & ~2);
}
PC_R4_FN(SetSemiTrans, PLACEHOLDER)

void SetTile(void* prim) {
  ps1_check_span("SetTile", prim, PC_PRIM_CODE_BYTE + 1);
  set_len(prim, 3);
  static_cast<u8*>(prim)[PC_PRIM_CODE_BYTE] = 0x60;
}
PC_R4_FN(SetTile, PLACEHOLDER)

u16 GetClut(i32 x, i32 y) { return static_cast<u16>(((x >> 4) & 0x3F) | y << 6); }
PC_R4_FN(GetClut, PLACEHOLDER)

u16 GetTPage(i32 depth, i32 rate, i32 x, i32 y) {
  return static_cast<u16>(depth << 7 | (rate & 3) << 5 | ((x >> 6) & 0xF) | ((y >> 8) & 1) << 4 | ((y >> 9) & 1) << 11);
}
PC_R4_FN(GetTPage, PLACEHOLDER)

void pc_display_area(PcDisplayArea* out) {
  PcGpuDisplay d;
  gpu_soft_display(&d);
  static constexpr u16 kWidths[4] = {256, 320, 512, 640};
  out->x = d.start_x;
  out->y = d.start_y;
  out->width = (d.mode & 0x40) ? 368 : kWidths[d.mode & 3];
  out->height = ((d.mode & 0x04) && (d.mode & 0x20)) ? 480 : 240;
  out->rgb24 = (d.mode >> 4) & 1;
  out->display_off = d.display_off;
}

std::size_t pc_display_rgb(const u16* vr, const PcDisplayArea* a, u8* buf, std::size_t len) {
  const std::size_t need = static_cast<std::size_t>(a->width) * a->height * 3;
  if (len < need) return 0;
  if (a->display_off) {
    std::memset(buf, 0, need);
    return need;
  }
  u8* out = buf;
  for (u32 i = 0; i < a->height; ++i) {
    const u16* row = vr + ((a->y + i) & 0x1FF) * PC_VRAM_WIDTH;
    if (a->rgb24) {
      // 24-bit pictures lie in video memory as packed bytes.
      for (u32 j = 0; j < 3u * a->width; ++j) {
        const u16 p = row[(a->x + j / 2) & 0x3FF];
        *out++ = static_cast<u8>((j & 1) ? p >> 8 : p);
      }
    } else {
      for (u32 j = 0; j < a->width; ++j) {
        const u16 p = row[(a->x + j) & 0x3FF];
        for (int s = 0; s <= 10; s += 5) {
          const u32 k = (p >> s) & 31;
          *out++ = static_cast<u8>(k << 3 | k >> 2);
        }
      }
    }
  }
  return need;
}

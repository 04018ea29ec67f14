// Primitives of the menu and title screens: built at the frame's next free
// primitive address and linked at the head of an ordering-table entry.
#pragma once
#include "console/gpu/libgpu.h"
#include "game/core/frame_loop.h"
#include "game/render/render_work.h"

namespace menu_prims {

inline constexpr u32 kGrey = 0x808080;

// The console address of entry n of the current display buffer's table.
inline Ps1Address buffer_entry(u32 n) { return frame_current_buffer() + 0x70 + 4 * n; }

inline u32 uv(i32 u, i32 v) { return static_cast<u32>(c_u8(u)) | static_cast<u32>(c_u8(v)) << 8; }
inline u32 size_word(i32 w, i32 h) { return static_cast<u32>(c_u16(w)) | static_cast<u32>(c_u16(h)) << 16; }

inline Ps1Address take(u32 words) {
  const Ps1Address p = prim_take(4 * (words + 1));
  prim_words(p)[0] = words << 24;
  return p;
}
// A draw-mode packet (texture page, semi-transparency mode in the page word).
inline Ps1Address draw_mode(i32 tpage) {
  const Ps1Address p = prim_take(12);
  SetDrawMode(ps1_to_host(p), 0, 0, tpage, nullptr);
  return p;
}
// A textured sprite (GP0 0x64) from a packed texture word (CLUT << 16 | v << 8 | u).
inline Ps1Address sprite(i32 x, i32 y, u32 texture, u32 size) {
  const Ps1Address p = take(4);
  u32* w = prim_words(p);
  w[1] = 0x64000000u | kGrey;
  w[2] = xy_word(x, y);
  w[3] = texture;
  w[4] = size;
  return p;
}
inline Ps1Address sprite(i32 x, i32 y, i32 w, i32 h, i32 u, i32 v, u32 clut) {
  return sprite(x, y, clut << 16 | uv(u, v), size_word(w, h));
}
// An opaque textured quad (GP0 0x2C) over a screen rectangle; the texture
// runs from (u0, v0) to (u1, v1), so u1 < u0 mirrors it.
inline Ps1Address textured_quad(i32 x0, i32 y0, i32 x1, i32 y1, i32 u0, i32 v0, i32 u1, i32 v1, u32 clut, u32 tpage) {
  const Ps1Address p = take(9);
  u32* w = prim_words(p);
  w[1] = 0x2C000000u | kGrey;
  w[2] = xy_word(x0, y0);
  w[3] = clut << 16 | uv(u0, v0);
  w[4] = xy_word(x1, y0);
  w[5] = tpage << 16 | uv(u1, v0);
  w[6] = xy_word(x0, y1);
  w[7] = uv(u0, v1);
  w[8] = xy_word(x1, y1);
  w[9] = uv(u1, v1);
  return p;
}
// A gouraud quad whose top edge has one colour and bottom edge another.
inline Ps1Address shaded_quad(u32 code, i32 x0, i32 y0, i32 x1, i32 y1, u32 top, u32 bottom) {
  const Ps1Address p = take(8);
  u32* w = prim_words(p);
  w[1] = code << 24 | top;
  w[2] = xy_word(x0, y0);
  w[3] = top;
  w[4] = xy_word(x1, y0);
  w[5] = bottom;
  w[6] = xy_word(x0, y1);
  w[7] = bottom;
  w[8] = xy_word(x1, y1);
  return p;
}
// A flat quad (GP0 0x28, or 0x2A semi-transparent).
inline Ps1Address flat_quad(u32 code, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
  const Ps1Address p = take(5);
  u32* w = prim_words(p);
  w[1] = code << 24 | colour;
  w[2] = xy_word(x0, y0);
  w[3] = xy_word(x1, y0);
  w[4] = xy_word(x0, y1);
  w[5] = xy_word(x1, y1);
  return p;
}

// Puts `p` at the head of the entry: it is drawn before what the entry held.
inline void link(Ps1Address entry, Ps1Address p) { ot_link_after(entry, p); }

// Primitives linked in order at one entry: the first added is drawn first.
class Chain {
 public:
  explicit Chain(Ps1Address entry) : entry_(entry) {}
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  void add(Ps1Address p) {
    if (last_ == 0) {
      ot_link_after(entry_, p);
    } else {
      ot_link_after(last_, p);
    }
    last_ = p;
  }

 private:
  Ps1Address entry_;
  Ps1Address last_ = 0;
};

}  // namespace menu_prims

#include "game/stage/objects/vram_scrolls.h"

#include "console/gpu/libgpu.h"
#include "game/core/frame_loop.h"
#include "game/core/story_flags.h"

namespace {

// A move of the rectangle (x, y, w, h) to (dx, dy), taken from the frame's
// primitive area and linked at the head of entry 6 of the display buffer's table.
void link_move(i32 x, i32 y, i32 w, i32 h, i32 dx, i32 dy) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + kMovePrimBytes);
  const VramRect rect{c_s16(x), c_s16(y), c_s16(w), c_s16(h)};
  SetDrawMove(ps1_to_host(p), &rect, dx, dy);
  AddPrim(ps1_ptr<u32>(frame_current_buffer() + kDisplayBufferOtEntry6), ps1_to_host(p));
}

// Source rows y .. y + h - 1 shown rotated by o at the rows ending at y: the
// rows from y + o first, then (when `wrap`) the o rows from y after them.
void wrapped_copy(i32 x, i32 y, i32 w, i32 h, i32 o, bool wrap) {
  link_move(x, c_add(y, o), w, c_sub(h, o), x, c_sub(y, h));
  if (wrap) link_move(x, y, w, o, x, c_sub(y, o));
}

// Stage 0b's strips: x, source y, width, height, step and the value an
// offset of 0 goes to.
struct FixedStrip {
  i32 x, y, w, h, step, wrap;
};
constexpr FixedStrip kStage0bStrips[4] = {
    {720, 320, 16, 64, 2, 62}, {712, 288, 8, 32, 1, 31}, {880, 320, 16, 64, 2, 62}, {872, 352, 8, 32, 1, 31}};

i32 row_byte(const stg::SpriteList& k, i32 row, u32 b) {
  return ps1_r8(static_cast<Ps1Address>(c_add(static_cast<i32>(k.rows), c_mul(4, row))) + b);
}

// A new row enters, unless the newest one still holds the next back for its pauses.
void enter_row(SpriteListRecord& r, const stg::SpriteList& k) {
  const i32 pause = row_byte(k, r.row, 3);
  if (pause != 0) {
    r.pauses = c_s16(r.pauses + 1);
    if (r.pauses != pause + 1) return;
  }
  r.row = c_s16(r.row + 1);
  r.pauses = 0;
}

void count_frame(SpriteListRecord& r, const stg::SpriteList& k) {
  r.count = c_add(r.count, 1);
  if (c_rem(r.count, kSpriteListLine) == 0) enter_row(r, k);
}

}  // namespace

namespace stg {

i32 Stg_vram_strip_scroll_init(Ps1Address record) {
  StripScrollRecord& r = ps1_rec<StripScrollRecord>(record);
  r.mode = c_u8(r.mode + 1);
  r.state = 0;
  r.offset[0] = 0;
  r.offset[kStripDirection] = 0;
  return 0;
}

i32 Stg_vram_strip_scroll(Ps1Address record, const StripScroll& k) {
  StripScrollRecord& r = ps1_rec<StripScrollRecord>(record);
  const StripDescriptor& d = ps1_rec<StripDescriptor>(k.strips + sizeof(StripDescriptor) * r.strip);
  if (Sce_flag_test(d.flag) == 0) return 0;  // the offset keeps its value
  const i32 o = r.offset[0];
  const u8 choice = r.offset[kStripChoice];
  if (choice != kStripOnlyCompanion) wrapped_copy(d.x, d.y, kStripWidth, kStripHeight, o, o != 0);
  // The companion turns at half the rate: its second copy only from offset 2 on.
  if (choice != kStripOnlyMain)
    wrapped_copy(d.companion_x, d.companion_y, kCompanionWidth, kCompanionHeight, o >> 1, o > 1);
  r.offset[0] = c_u8((r.offset[kStripDirection] != 0 ? o + d.step : o - d.step) & 63);
  return 0;
}

i32 Stg_scroll_vram_strips(Ps1Address record) {
  StripScrollRecord& r = ps1_rec<StripScrollRecord>(record);
  for (u32 i = 0; i < 4; ++i) {
    const FixedStrip& s = kStage0bStrips[i];
    const i32 o = r.offset[i];
    wrapped_copy(s.x, s.y, s.w, s.h, o, o != 0);
    r.offset[i] = c_u8(o == 0 ? s.wrap : o - s.step);
  }
  return 0;
}

i32 Stg_scroll_sprite_list(Ps1Address record, const SpriteList& k) {
  SpriteListRecord& r = ps1_rec<SpriteListRecord>(record);
  if (r.row < 0) {
    count_frame(r, k);
  } else {
    i32 i = r.row;
    i32 y = kSpriteListEntry - c_rem(r.count, kSpriteListLine) - kSpriteListLine * r.pauses;
    for (;;) {
      for (u32 c = 0; c < 3; ++c) {
        const i32 sprite = row_byte(k, i, c);
        if (sprite != 0) k.draw(static_cast<i32>(c), sprite, y);
      }
      if (i <= 0 || y - kSpriteListLine < kSpriteListTop) break;
      i -= 1;
      y = y - kSpriteListLine - kSpriteListLine * row_byte(k, i, 3);
    }
    count_frame(r, k);
  }
  if (r.row > kSpriteListLastRow) r.mode = 2;
  return 0;
}

}  // namespace stg

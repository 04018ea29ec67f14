// The flight scenes' glow chain and rising bursts.
#include "game/stage/objects/flight_fx.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/overlay_draw.h"

namespace {

// The rows the glow's set-up writes: cell, k, half size, colour.
struct GlowRow {
  // The cell picks a 64-pixel square of the texture page, and k is the place along the line
  // through the screen centre, in hundredths.
  u8 cell;
  i16 k;
  u8 half;
  u8 rgb[3];
};
constexpr GlowRow kGlowRows[kGlowRowsSet] = {
    {2, 80, 40, {64, 32, 32}},   {1, 30, 8, {56, 40, 40}},     {1, -20, 4, {16, 16, 16}},
    {2, -30, 8, {56, 56, 56}},   {1, -50, 10, {64, 64, 64}},   {2, -100, 18, {48, 32, 32}},
    {1, -130, 26, {16, 16, 16}}, {2, -150, 36, {40, 40, 40}},
};

GlowElement& element(const stg::FlightFx& k, u32 i) { return ps1_rec<GlowElement>(k.glow + sizeof(GlowElement) * i); }

}  // namespace

namespace stg {

// Nothing happens while the second spawn byte is 0. The first call after that only sets the chain
// up; drawing starts with the next one.
i32 Stg_glow_update(Ps1Address record, const FlightFx& k) {
  const auto& h = ps1_rec<ObjectHeader>(record);
  if (h.spawn[1] == 0) return 0;
  if (h.mode == 0) return Stg_glow_init(record, k);
  return Stg_glow_draw(record, k);
}

i32 Stg_glow_init(Ps1Address record, const FlightFx& k) {
  // All elements are switched off first, so those beyond the rows set here stay out of the drawing
  // loop.
  for (u32 i = 0; i < kGlowElements; ++i) element(k, i).active = 0;
  for (u32 i = 0; i < kGlowRowsSet; ++i) {
    GlowElement& e = element(k, i);
    e.active = 1;
    e.cell = kGlowRows[i].cell;
    e.k = kGlowRows[i].k;
    e.half = kGlowRows[i].half;
    for (u32 c = 0; c < 3; ++c) e.rgb[c] = kGlowRows[i].rgb[c];
  }
  auto& h = ps1_rec<ObjectHeader>(record);
  h.mode = c_u8(h.mode + 1);
  return 0;
}

i32 Stg_glow_draw(Ps1Address record, const FlightFx& k) {
  if (ps1_rec<ObjectHeader>(record).spawn[1] == 0) return 0;
  const i32 sx = ps1_load<i16>(record + 0x1C), sy = ps1_load<i16>(record + 0x1E);
  for (u32 i = 0; i < kGlowElements; ++i) {
    const GlowElement& e = element(k, i);
    if (e.active == 0) continue;
    // The elements lie on the line from the record's screen point through the centre: k = 100
    // would be the point itself, 0 the centre, and negative values the far side. With the point 50
    // right of the centre, k = -20 gives dx = -10, and a half size of 4 puts the left edge 14 left
    // of the centre.
    const i32 dx = c_div(c_mul(sx - kScreenCentreX, e.k), 100);
    const i32 dy = c_div(c_mul(sy - kScreenCentreY, e.k), 100);
    const i32 left = kScreenCentreX - e.half + dx, top = kScreenCentreY - e.half + dy;
    // Cell 1 starts at u = 128 and cell 2 at 192, whose last column is 255, the most a byte can
    // hold.
    const u8 u = c_u8(e.cell * 64 + 64);
    screen_quad_link(ScreenQuad{.left = left,
                                .top = top,
                                .right = left + 2 * e.half,
                                .bottom = top + 2 * e.half,
                                .colour = kFlightPacketCommand << 24 | static_cast<u32>(e.rgb[2]) << 16 |
                                          static_cast<u32>(e.rgb[1]) << 8 | e.rgb[0],
                                .u0 = u,
                                .u1 = c_u8(u + 63),
                                .v0 = 192,
                                .v1 = 255,
                                .clut = kGlowChainClut,
                                .page = kGlowChainPage},
                     kDisplayBufferOtEntry2);
  }
  return 0;
}

void Stg_burst_spawn(i32 x, i32 y, i32 z) {
  const Ps1Address s = func_80031618();
  // With no free slot the burst is simply left out.
  if (s == 0) return;
  auto& h = ps1_rec<ObjectHeader>(s);
  h.flags = 1;
  h.kind = kBurstKindFlight;
  h.subtype = kBurstSubtype;
  h.spawn[0] = 7;
  ps1_store<i16>(s + 0x1C, c_s16(x));
  ps1_store<i16>(s + 0x1E, c_s16(y));
  ps1_store<i16>(s + 0x26, c_s16(z));
}

i32 Stg_burst_step(Ps1Address record, const FlightFx& k) {
  // The burst rises one pixel per call and ends at the top of the screen: from y = 150 it is drawn
  // 149 times, at 149 down to 1, and the next call ends it without drawing.
  const i16 y = c_s16(ps1_load<i16>(record + 0x1E) - 1);
  ps1_store<i16>(record + 0x1E, y);
  if (y <= 0) {
    func_80031988(record);
    return 0;
  }
  const i32 x = ps1_load<i16>(record + 0x1C);
  auto& out = ps1_rec<BurstSprite>(kLocalBurstSprite);
  for (u32 i = 0; i < kBurstSprites; ++i) {
    const auto& row = ps1_rec<BurstSprite>(k.burst_rows + sizeof(BurstSprite) * i);
    // The row holds offsets from the burst's point. The sum goes into a scratch sprite, so the
    // shared table stays unchanged; the scratch is reused for each row and must be drawn before
    // the next is built.
    out.cell = row.cell;
    out.x = c_s16(row.x + x);
    out.y = c_s16(row.y + y);
    out.height = row.height;
    out.width = row.width;
    Stg_burst_draw(kLocalBurstSprite);
  }
  return 0;
}

i32 Stg_burst_draw(Ps1Address sprite) {
  const auto& b = ps1_rec<BurstSprite>(sprite);
  // The sprite is centred on its point. An odd size leans right and down: a width of 15 runs from
  // x - 7 to x + 8.
  const i32 left = b.x - (b.width >> 1), top = b.y - (b.height >> 1);
  // Cell 0 starts at u = 32; cell 7 would give 256, which wraps to 0 in the byte.
  const u8 u = c_u8(b.cell * 32 + 32);
  screen_quad_link(ScreenQuad{.left = left,
                              .top = top,
                              .right = left + b.width,
                              .bottom = top + b.height,
                              .colour = kFlightBurstColour,
                              .u0 = u,
                              .u1 = c_u8(u + 31),
                              .v0 = 0,
                              .v1 = 31,
                              .clut = kBurstClut,
                              .page = kBurstPage},
                   kDisplayBufferOtEntry2);
  return 0;
}

}  // namespace stg

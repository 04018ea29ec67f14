// Writes data packs as the disc holds them: typed chunks of 2,048-byte
// sectors, a header sector each, ended by a header of type -1. Put the bytes
// on a test disc with tools/mkdisc.py --file.
#pragma once
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "console/memory/types.h"

namespace kit {

class PackBuilder {
 public:
  static constexpr u32 kSector = 2048;

  // Type 0: bytes to dest; `sectors` overrides the header's count (header
  // included), which is otherwise what the bytes need.
  PackBuilder& raw(u32 dest, const std::vector<u8>& bytes, u32 sectors = 0) {
    const u32 need = 1 + (static_cast<u32>(bytes.size()) + kSector - 1) / kSector;
    header(0, static_cast<u32>(bytes.size()), sectors ? sectors : (need < 2 ? 2 : need), {dest});
    payload(bytes, (sectors ? sectors : (need < 2 ? 2 : need)) - 1);
    return *this;
  }

  // Type 1: a palette in the header (x -1: none) and an image of w x h pixels
  // in 32 x 32 tiles, left to right, then top to bottom.
  PackBuilder& tiled_with_palette(i32 px, i32 py, i32 pw, i32 ph, const std::vector<u16>& palette, i32 x, i32 y,
                                  i32 w, i32 h, const std::vector<u16>& pixels) {
    header(1, 0, 1 + static_cast<u32>(w / 32 * (h / 32)),
           {static_cast<u32>(px), static_cast<u32>(py), static_cast<u32>(pw), static_cast<u32>(ph),
            static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(w), static_cast<u32>(h)});
    header_pixels(palette);
    tiles(w / 32, h / 32, w, pixels);
    return *this;
  }

  // Type 3: columns x rows tiles of the w = 32 x columns image.
  PackBuilder& tiled(i32 x, i32 y, i32 columns, i32 rows, const std::vector<u16>& pixels) {
    header(3, 0, 1 + static_cast<u32>(columns * rows),
           {static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(columns), static_cast<u32>(rows)});
    tiles(columns, rows, 32 * columns, pixels);
    return *this;
  }

  // Types 4, 9, 10: a small image in the header alone.
  PackBuilder& image(i32 type, i32 x, i32 y, i32 w, i32 h, const std::vector<u16>& pixels) {
    header(type, 0, 1, {static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(w), static_cast<u32>(h)});
    header_pixels(pixels);
    return *this;
  }

  // Type 5: a VAB file whose first header_bytes are its header.
  PackBuilder& bank(u32 slot, u32 bank_id, u32 sound_address, const std::vector<u8>& vab, u32 header_bytes) {
    const u32 head_sectors = (header_bytes + kSector - 1) / kSector;
    const u32 body = static_cast<u32>(vab.size()) - header_bytes;
    const u32 body_sectors = (body + kSector - 1) / kSector;
    header(5, 0, 1 + head_sectors + body_sectors, {slot, bank_id, sound_address, header_bytes});
    payload(std::vector<u8>(vab.begin(), vab.begin() + header_bytes), head_sectors);
    payload(std::vector<u8>(vab.begin() + header_bytes, vab.end()), body_sectors);
    return *this;
  }

  // Types 7 and 8: sequence data at an offset from the sequence data base.
  PackBuilder& seq(u32 slot, u32 data_id, u32 offset, const std::vector<u8>& bytes) {
    header(7, static_cast<u32>(bytes.size()), 0, {slot, data_id, offset});
    payload(bytes, static_cast<u32>(bytes.size()) / kSector + 1);
    return *this;
  }
  PackBuilder& sep(u32 slot, u32 data_id, u32 count, u32 offset, const std::vector<u8>& bytes) {
    header(8, static_cast<u32>(bytes.size()), 0, {slot, data_id, count, offset});
    payload(bytes, static_cast<u32>(bytes.size()) / kSector + 1);
    return *this;
  }

  // A header sector of any content, for malformed chunks.
  PackBuilder& header(i32 type, u32 bytes, u32 sectors, std::initializer_list<u32> fields) {
    std::vector<u8> s(kSector, 0);
    put(s, 0, static_cast<u32>(type));
    put(s, 4, bytes);
    put(s, 8, sectors);
    u32 at = 0x0C;
    for (u32 f : fields) {
      put(s, at, f);
      at += 4;
    }
    out_.insert(out_.end(), s.begin(), s.end());
    last_header_ = out_.size() - kSector;
    return *this;
  }
  // Sectors of payload: the bytes, then zero padding to `sectors` sectors.
  PackBuilder& payload(const std::vector<u8>& bytes, u32 sectors) {
    std::vector<u8> s(static_cast<std::size_t>(sectors) * kSector, 0);
    std::copy_n(bytes.begin(), bytes.size() < s.size() ? bytes.size() : s.size(), s.begin());
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }

  // The pack with its end header.
  std::vector<u8> end() {
    header(-1, 0, 1, {});
    return out_;
  }
  u32 sectors() const { return static_cast<u32>(out_.size() / kSector); }

 private:
  static void put(std::vector<u8>& s, std::size_t at, u32 v) { std::memcpy(&s[at], &v, 4); }
  void header_pixels(const std::vector<u16>& px) {
    if (!px.empty()) std::memcpy(&out_[last_header_ + 0x100], px.data(), px.size() * 2 < 1792 ? px.size() * 2 : 1792);
  }
  void tiles(i32 columns, i32 rows, i32 w, const std::vector<u16>& pixels) {
    for (i32 r = 0; r < rows; ++r)
      for (i32 c = 0; c < columns; ++c) {
        std::vector<u8> s(kSector, 0);
        for (i32 y = 0; y < 32; ++y)
          std::memcpy(&s[static_cast<std::size_t>(y) * 64], &pixels[static_cast<std::size_t>(r * 32 + y) * w + c * 32], 64);
        out_.insert(out_.end(), s.begin(), s.end());
      }
  }
  std::vector<u8> out_;
  std::size_t last_header_ = 0;
};

}  // namespace kit

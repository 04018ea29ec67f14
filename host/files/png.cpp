#include "host/files/png.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u32 kMaxSide = 16384;
constexpr u32 kStoredMax = 65535;  // bytes in one stored deflate block

// The reflected CRC-32 table of polynomial 0xEDB88320.
constexpr std::array<u32, 256> kCrcTable = [] {
  std::array<u32, 256> t{};
  for (u32 n = 0; n < 256; ++n) {
    u32 c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}();

void put_be32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}

// One chunk: length, type, data, CRC of type and data.
int chunk(std::FILE* f, const char* type, const u8* data, u32 length) {
  u8 head[8];
  put_be32(head, length);
  std::memcpy(head + 4, type, 4);
  u32 crc = pc_png_crc32(0, head + 4, 4);
  if (length) crc = pc_png_crc32(crc, data, length);
  u8 tail[4];
  put_be32(tail, crc);
  if (std::fwrite(head, 1, 8, f) != 8) return -1;
  if (length && std::fwrite(data, 1, length, f) != length) return -1;
  if (std::fwrite(tail, 1, 4, f) != 4) return -1;
  return 0;
}

}  // namespace

u32 pc_png_crc32(u32 crc, const void* bytes, std::size_t count) {
  const u8* p = static_cast<const u8*>(bytes);
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

u32 pc_png_adler32(u32 adler, const void* bytes, std::size_t count) {
  const u8* p = static_cast<const u8*>(bytes);
  u32 a = adler & 0xFFFF, b = adler >> 16;
  while (count) {
    // 5,552 bytes is the longest run whose sums cannot overflow 32 bits.
    std::size_t n = count < 5552 ? count : 5552;
    count -= n;
    while (n--) {
      a += *p++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

namespace {

// RGB (3 bytes a pixel) or RGBA (4).
int write_png(std::FILE* f, const u8* pixels, u32 width, u32 height, u32 channels) {
  if (!f || !pixels || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return -1;
  const u64 row = 1 + u64{width} * channels;
  const u64 raw = row * height;
  const u64 blocks = (raw + kStoredMax - 1) / kStoredMax;
  const u64 zlen = 2 + raw + 5 * blocks + 4;
  if (zlen > 0xFFFFFFFFull) return -1;
  u8* z = static_cast<u8*>(std::malloc(static_cast<std::size_t>(zlen)));
  if (!z) return -1;

  // The raw rows (filter byte 0, then RGB) cut into stored blocks.
  u8* o = z;
  *o++ = 0x78;
  *o++ = 0x01;
  u64 left = raw;
  u32 adler = 1;
  u64 y = 0, x = 0;  // position inside the raw rows: row y, byte x of the row
  while (left) {
    u32 n = left < kStoredMax ? static_cast<u32>(left) : kStoredMax;
    left -= n;
    *o++ = left == 0 ? 1 : 0;
    *o++ = static_cast<u8>(n);
    *o++ = static_cast<u8>(n >> 8);
    *o++ = static_cast<u8>(~n);
    *o++ = static_cast<u8>((~n) >> 8);
    u8* start = o;
    while (n) {
      if (x == 0) {
        *o++ = 0;
        --n;
        x = 1;
        continue;
      }
      u64 take = row - x < n ? row - x : n;
      std::memcpy(o, pixels + y * (row - 1) + (x - 1), static_cast<std::size_t>(take));
      o += take;
      n -= static_cast<u32>(take);
      x += take;
      if (x == row) {
        x = 0;
        ++y;
      }
    }
    adler = pc_png_adler32(adler, start, static_cast<std::size_t>(o - start));
  }
  put_be32(o, adler);

  static constexpr u8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  u8 ihdr[13];
  put_be32(ihdr, width);
  put_be32(ihdr + 4, height);
  ihdr[8] = 8;   // bit depth
  ihdr[9] = channels == 4 ? 6 : 2;  // RGBA or RGB
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering (every row uses filter 0)
  ihdr[12] = 0;  // no interlace
  int rc = -1;
  if (std::fwrite(kSignature, 1, 8, f) == 8 && chunk(f, "IHDR", ihdr, 13) == 0 &&
      chunk(f, "IDAT", z, static_cast<u32>(zlen)) == 0 && chunk(f, "IEND", nullptr, 0) == 0)
    rc = 0;
  std::free(z);
  return rc;
}

}  // namespace

int pc_png_write_rgb(std::FILE* f, const u8* pixels, u32 width, u32 height) {
  return write_png(f, pixels, width, height, 3);
}

int pc_png_write_rgba(std::FILE* f, const u8* pixels, u32 width, u32 height) {
  return write_png(f, pixels, width, height, 4);
}

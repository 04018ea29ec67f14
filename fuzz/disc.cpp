// Disc images: cue sheets, CHD files, the ISO 9660 root directory and the
// PS-X EXE header.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/cd/boot_exe.h"
#include "console/cd/cd_image.h"
#include "console/cd/iso.h"
#include "console/memory/memory.h"
#include "fuzz/entries.h"
#include "fuzz/scratch.h"

namespace {

constexpr u32 kReadsMax = 64;
constexpr u32 kLinkedStart = 0x80100000u;
constexpr u32 kLinkedEnd = 0x80108000u;

// Reads of an opened image: every sector up to a bound, then the last ones,
// each as a raw read and as a Form 1 span.
void read_some(PcCdImage* image) {
  char err[512];
  CdSector sector;
  std::vector<u8> data(CD_DATA_SIZE);
  const u32 count = pc_cd_image_sector_count(image);
  for (u32 i = 0; i < count && i < kReadsMax; ++i) {
    const u32 lba = count <= kReadsMax || i < kReadsMax / 2 ? i : count - (kReadsMax - i);
    pc_cd_image_read(image, static_cast<i32>(lba), &sector, err, sizeof err);
    image_span(image, "fuzz", static_cast<i32>(lba), 1, data.data(), err, sizeof err);
  }
  pc_cd_image_read(image, static_cast<i32>(count), &sector, err, sizeof err);
  for (u32 t = 0; t < pc_cd_image_track_count(image); ++t) {
    u32 first = 0, length = 0;
    if (pc_cd_image_track(image, t, &first, &length) == 0 && length)
      pc_cd_image_read(image, static_cast<i32>(first + length - 1), &sector, err, sizeof err);
  }
}

int open_and_read(const std::string& path) {
  char err[1024];
  PcCdImage* image = pc_cd_image_open(path.c_str(), err, sizeof err);
  if (!image) return -1;
  read_some(image);
  pc_cd_image_close(image);
  return 0;
}

void put_bcd_position(u8 header[3], u32 lba) {
  const u32 a = lba + 150;
  const u32 f[3] = {a / 4500, a / 75 % 60, a % 75};
  for (int i = 0; i < 3; ++i) header[i] = static_cast<u8>((f[i] / 10) << 4 | f[i] % 10);
}

// Masters the bytes as the user data of consecutive Mode 2 Form 1 sectors.
std::vector<u8> master(const std::uint8_t* data, std::size_t size) {
  const std::size_t count = size / CD_DATA_SIZE + 1;
  std::vector<u8> bin(count * CD_SECTOR_SIZE);
  for (std::size_t i = 0; i < count; ++i) {
    CdSector s{};
    s.sync[0] = 0;
    std::memset(s.sync + 1, 0xFF, 10);
    put_bcd_position(s.header, static_cast<u32>(i));
    s.mode = 2;
    s.subheader[2] = s.subheader[6] = 0x08;
    const std::size_t at = i * CD_DATA_SIZE;
    if (at < size) std::memcpy(s.data, data + at, size - at < CD_DATA_SIZE ? size - at : CD_DATA_SIZE);
    std::memcpy(bin.data() + i * CD_SECTOR_SIZE, &s, sizeof s);
  }
  return bin;
}

}  // namespace

int fuzz_cue(const std::uint8_t* data, std::size_t size) {
  static const std::string bin = [] {
    std::vector<u8> raw = master(nullptr, 0);
    return fuzz_scratch_write("track.bin", raw.data(), raw.size());
  }();
  (void)bin;
  return open_and_read(fuzz_scratch_write("sheet.cue", data, size));
}

int fuzz_chd(const std::uint8_t* data, std::size_t size) {
  return open_and_read(fuzz_scratch_write("image.chd", data, size));
}

int fuzz_exe(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return -1;
  char err[512];
  PcExeHeader header;
  if (pc_exe_parse(data, static_cast<u32>(size), &header, err, sizeof err) != 0) return -1;
  PcExeBss bss;
  if (pc_exe_choose_bss(&header, kLinkedStart, kLinkedEnd, &bss, err, sizeof err) != 0) return -1;
  pc_exe_load(data, &header, &bss);
  u32 at = 0;
  if (pc_exe_verify(data, &header, &bss, &at) != 0) std::abort();  // the load must hold what it copied
  return 0;
}

int fuzz_iso(const std::uint8_t* data, std::size_t size) {
  static const std::string cue = [] {
    const char text[] = "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
    return fuzz_scratch_write("disc.cue", text, sizeof text - 1);
  }();
  const std::vector<u8> bin = master(data, size);
  fuzz_scratch_write("disc.bin", bin.data(), bin.size());
  char err[1024];
  PcCdImage* image = pc_cd_image_open(cue.c_str(), err, sizeof err);
  // The mastered image is always whole sectors; only a volume that declares
  // more sectors than it holds is refused.
  if (!image) {
    if (std::strstr(err, kCdImageCutShort)) return -1;
    std::abort();
  }
  PcBootExe exe{};
  int status = 0;
  u8* bytes = read_exe(image, "QUENDRAL.EXE", nullptr, &exe, &status, err, sizeof err);
  pc_cd_image_close(image);
  if (!bytes) return -1;
  int r = pc_exe_choose_bss(&exe.header, kLinkedStart, kLinkedEnd, &exe.bss, err, sizeof err);
  if (r == 0) {
    pc_exe_load(bytes, &exe.header, &exe.bss);
    u32 at = 0;
    if (pc_exe_verify(bytes, &exe.header, &exe.bss, &at) != 0) std::abort();
  }
  std::free(bytes);
  return r;
}

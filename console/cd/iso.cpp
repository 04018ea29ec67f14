// The root directory lookup and file reads of the disc's ISO 9660 file system.
#include "console/cd/iso.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/cd/cd_drive.h"
#include "console/memory/ascii.h"
#include "host/files/sha1.h"

namespace {

constexpr u32 kRootMax = 1u << 20;
constexpr u32 kExeMin = PS_EXE_HEADER_SIZE + 4;
constexpr u32 kExeMax = 4u << 20;

void fail_msg(char* err, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void fail_msg(char* err, std::size_t size, const char* fmt, ...) {
  if (!err || size == 0) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(err, size, fmt, ap);
  va_end(ap);
}

u32 le32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

u32 sectors_for(u32 bytes) { return bytes / CD_DATA_SIZE + (bytes % CD_DATA_SIZE != 0); }

// The record's name without its ";1" version suffix must be the wanted name.
bool name_matches(const u8* rec, const char* want) {
  const u8 len = rec[32];
  const char* name = reinterpret_cast<const char*>(rec + 33);
  const void* semi = std::memchr(name, ';', len);
  const std::size_t base = semi ? static_cast<std::size_t>(static_cast<const char*>(semi) - name) : len;
  return base == std::strlen(want) && ascii_iequal_n(name, want, base);
}

}  // namespace

int read_span(PcCdImage* image, const char* label, i32 first, u32 count, u8* out, char* err,
              std::size_t err_size) {
  if (image) return image_span(image, label, first, count, out, err, err_size);
  // Check the range and readability on the image first: a read in the drive
  // that fails is fatal.
  if (image_span(pc_cd_image(), label, first, count, nullptr, err, err_size) != 0) return -1;
  if (count == 0) return 0;
  return pc_cd_hle_read(first, count, out, err, err_size) == 0 ? 0 : -1;
}

int find_file(PcCdImage* image, const char* name, PcBootExe* out, char* err, std::size_t err_size) {
  u8 pvd[CD_DATA_SIZE];
  int r = read_span(image, "the primary volume descriptor", 16, 1, pvd, err, err_size);
  if (r != 0) return r;
  if (pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0 || pvd[6] != 1) {
    fail_msg(err, err_size, "sector 16 is not an ISO 9660 primary volume descriptor");
    return -1;
  }
  const u32 extent = le32(pvd + 158);
  const u32 length = le32(pvd + 166);
  if (length == 0 || length > kRootMax || extent > 0x7FFFFFFEu) {
    fail_msg(err, err_size, "the root directory (extent %u, %u bytes) is not plausible", extent, length);
    return -1;
  }
  const u32 nsec = sectors_for(length);
  const u32 total = nsec * CD_DATA_SIZE;
  u8* dir = static_cast<u8*>(std::malloc(total));
  if (!dir) {
    fail_msg(err, err_size, "out of memory");
    return -1;
  }
  r = read_span(image, "the root directory", static_cast<i32>(extent), nsec, dir, err, err_size);
  if (r != 0) {
    std::free(dir);
    return r;
  }
  for (u32 off = 0; off < total;) {
    const u32 len = dir[off];
    if (len == 0) {  // the rest of this sector is unused
      off = (off / CD_DATA_SIZE + 1) * CD_DATA_SIZE;
      continue;
    }
    if (len < 34 || off + len > total || len < 33u + dir[off + 32]) {
      fail_msg(err, err_size, "malformed directory record at +%u", off);
      std::free(dir);
      return -1;
    }
    const u8* rec = dir + off;
    if (!(rec[25] & 0x02) && name_matches(rec, name)) {
      out->lba = static_cast<i32>(le32(rec + 2));
      out->size = le32(rec + 10);
      std::free(dir);
      return 0;
    }
    off += len;
  }
  std::free(dir);
  fail_msg(err, err_size, "\"%s\" is not in the root directory", name);
  return -1;
}

int pc_cd_iso_find(const char* name, PcBootExe* out, char* err, std::size_t err_size) {
  return find_file(nullptr, name, out, err, err_size);
}

int pc_cd_iso_read_image_file(PcCdImage* image, const char* name, u32 min_size, u32 max_size, PcBootExe* out,
                              u8** bytes, char* err, std::size_t err_size) {
  *bytes = nullptr;
  int r = find_file(image, name, out, err, err_size);
  if (r != 0) return r;
  if (out->size < min_size || out->size > max_size) {
    fail_msg(err, err_size, "%s: implausible size %u (expected %u to %u)", name, out->size, min_size, max_size);
    return -1;
  }
  const u32 nsec = sectors_for(out->size);
  u8* buf = static_cast<u8*>(std::malloc((static_cast<std::size_t>(nsec) + 1) * CD_DATA_SIZE));
  if (!buf) {
    fail_msg(err, err_size, "out of memory");
    return -1;
  }
  r = read_span(image, name, out->lba, nsec, buf, err, err_size);
  if (r != 0) {
    std::free(buf);
    return r;
  }
  *bytes = buf;
  return 0;
}

int pc_cd_iso_read_file(const char* name, u32 min_size, u32 max_size, PcBootExe* out, u8** bytes, char* err,
                        std::size_t err_size) {
  return pc_cd_iso_read_image_file(nullptr, name, min_size, max_size, out, bytes, err, err_size) == 0 ? 0 : -1;
}

u8* read_exe(PcCdImage* image, const char* name, const char* expected_sha1, PcBootExe* out, int* status, char* err,
             std::size_t err_size) {
  u8* bytes = nullptr;
  int r = pc_cd_iso_read_image_file(image, name, kExeMin, kExeMax, out, &bytes, err, err_size);
  if (status) *status = r;
  if (r != 0) return nullptr;
  pc_sha1_hex_of(bytes, out->size, out->sha1);
  if (expected_sha1 && !(std::strlen(expected_sha1) == 40 && ascii_iequal_n(expected_sha1, out->sha1, 40))) {
    fail_msg(err, err_size,
             "%s at LBA %d has another SHA-1 than expected (this is not the disc image the build was made for)", name,
             out->lba);
    std::free(bytes);
    return nullptr;
  }
  if (pc_exe_parse(bytes, out->size, &out->header, err, err_size) != 0) {
    std::free(bytes);
    return nullptr;
  }
  return bytes;
}

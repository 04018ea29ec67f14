// Opening an image by its kind, the BIN behind a cue sheet, and sector reads.
#include "console/cd/cd_image.h"

#include <libchdr/chd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console/cd/cd_image_internal.h"
#include "console/memory/ascii.h"
#include "host/files/files.h"

const char* const kCdImageCutShort = "is cut short: only ";

namespace {

constexpr std::size_t kCueMax = 65536;
constexpr std::size_t kPathMax = 1023;

void fail_msg(char* err, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void fail_msg(char* err, std::size_t size, const char* fmt, ...) {
  if (!err || size == 0) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(err, size, fmt, ap);
  va_end(ap);
}

// The path ends in the four-character extension, compared without case.
bool has_suffix(const char* path, const char* ext) {
  std::size_t n = std::strlen(path);
  return n > 3 && ascii_iequal(path + n - 4, ext);
}

bool has_chd_suffix(const char* path) { return has_suffix(path, ".chd"); }

PcCdImage* new_image(char* err, std::size_t err_size) {
  PcCdImage* image = static_cast<PcCdImage*>(std::calloc(1, sizeof(PcCdImage)));
  if (!image) {
    fail_msg(err, err_size, "out of memory");
    return nullptr;
  }
  image->cached_hunk = ~0u;
  return image;
}

PcCdImage* open_chd(const char* path, char* err, std::size_t err_size) {
  // libchdr opens by name; make sure first that the name is a regular file.
  std::FILE* probe = nullptr;
  if (int r = pc_win_fopen_regular(path, &probe); r != 0) {
    fail_msg(err, err_size, "CHD: %s: %s", path, r > 0 ? "not a regular file" : std::strerror(errno));
    return nullptr;
  }
  std::fclose(probe);
  PcCdImage* image = new_image(err, err_size);
  if (!image) return nullptr;
  if (chd_image_open(image, path, err, err_size) != 0) {
    pc_cd_image_close(image);
    return nullptr;
  }
  return image;
}

// The BIN a cue sheet names, beside the cue unless its name is absolute.
PcCdImage* open_bin(const char* cue_path, const char* name, char* err, std::size_t err_size) {
  char path[kPathMax + 1];
  const char* slash = std::strrchr(cue_path, '/');
#ifdef _WIN32
  // MENDED: the cue's folder ended only at a '/', so a cue path written with
  // '\\' separators looked for its BIN in the working directory.
  if (const char* back = std::strrchr(cue_path, '\\'); back && (!slash || back > slash)) slash = back;
#endif
  std::size_t need;
  bool absolute = name[0] == '/';
#ifdef _WIN32
  // MENDED: a FILE name with a drive or a leading '\\' was joined to the cue's folder.
  absolute = absolute || name[0] == '\\' || (name[0] && name[1] == ':');
#endif
  if (absolute || !slash) {
    need = std::strlen(name);
    if (need <= kPathMax) std::memcpy(path, name, need + 1);
  } else {
    std::size_t dir = static_cast<std::size_t>(slash - cue_path);
    need = dir + 1 + std::strlen(name);
    if (need <= kPathMax) {
      std::memcpy(path, cue_path, dir);
      path[dir] = '/';
      std::memcpy(path + dir + 1, name, std::strlen(name) + 1);
    }
  }
  if (need > kPathMax) {
    fail_msg(err, err_size, "the FILE path of \"%s\" is too long", cue_path);
    return nullptr;
  }
  std::FILE* f = nullptr;
  if (int r = pc_win_fopen_regular(path, &f); r != 0) {
    fail_msg(err, err_size, "cannot open the image \"%s\" named by \"%s\": %s", path, cue_path,
             r > 0 ? "not a regular file" : std::strerror(errno));
    return nullptr;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size > 0x7FFFFFFFL) {
    int e = size < 0 ? errno : EFBIG;
    fail_msg(err, err_size, "cannot get the size of \"%s\": %s", path, std::strerror(e));
    std::fclose(f);
    return nullptr;
  }
  if (size < static_cast<long>(CD_SECTOR_SIZE) || size % CD_SECTOR_SIZE != 0) {
    fail_msg(err, err_size, "\"%s\" is %lld bytes: not a whole number (at least one) of %d-byte sectors", path,
             static_cast<long long>(size), static_cast<int>(CD_SECTOR_SIZE));
    std::fclose(f);
    return nullptr;
  }
  PcCdImage* image = new_image(err, err_size);
  if (!image) {
    std::fclose(f);
    return nullptr;
  }
  image->file = f;
  image->sector_count = static_cast<u32>(size / CD_SECTOR_SIZE);
  image->track_count = 1;
  image->tracks[0] = PcCdTrack{0, image->sector_count, 0, 0, 0, 0};
  return image;
}

PcCdImage* open_cue(const char* path, std::FILE* f, char* err, std::size_t err_size) {
  char* text = static_cast<char*>(std::malloc(kCueMax + 1));
  if (!text) {
    fail_msg(err, err_size, "out of memory");
    std::fclose(f);
    return nullptr;
  }
  std::size_t n = std::fread(text, 1, kCueMax + 1, f);
  bool bad_read = std::ferror(f) != 0;
  std::fclose(f);
  PcCdImage* image = nullptr;
  char name[CD_CUE_NAME_SIZE];
  if (bad_read)
    fail_msg(err, err_size, "cue \"%s\": %s", path, "read error");
  else if (has_suffix(path, ".bin") && (n > kCueMax || std::memchr(text, 0, n)))
    fail_msg(err, err_size, "\"%s\" is a BIN track, not a cue sheet: give the .cue file that names it", path);
  else if (n > kCueMax)
    fail_msg(err, err_size, "cue \"%s\": %s", path, "larger than 64 KiB, not a cue sheet");
  else if (std::memchr(text, 0, n))
    fail_msg(err, err_size, "cue \"%s\": contains a NUL byte, not a text file", path);
  else {
    text[n] = 0;
    if (pc_cd_cue_parse(text, name, err, err_size) == 0) image = open_bin(path, name, err, err_size);
  }
  std::free(text);
  return image;
}

bool bcd_matches(const u8 header[3], i32 lba) {
  const i32 a = lba + 150;
  const i32 f[3] = {a / 4500, a / 75 % 60, a % 75};
  for (int i = 0; i < 3; ++i)
    if (header[i] != ((f[i] / 10) << 4 | f[i] % 10)) return false;
  return true;
}

PcCdImage* open_any(const char* path, char* err, std::size_t err_size) {
  if (has_chd_suffix(path)) return open_chd(path, err, err_size);
  std::FILE* f = nullptr;
  if (int r = pc_win_fopen_regular(path, &f); r != 0) {
    // Only a name ending in .cue says that a cue sheet was meant: what does
    // not open cannot say it by its contents.
    fail_msg(err, err_size, "cannot open %s \"%s\": %s", has_suffix(path, ".cue") ? "cue" : "the disc image", path,
             r > 0 ? "not a regular file" : std::strerror(errno));
    return nullptr;
  }
  char magic[8];
  if (std::fread(magic, 1, 8, f) == 8 && std::memcmp(magic, "MComprHD", 8) == 0) {
    std::fclose(f);
    return open_chd(path, err, err_size);
  }
  std::rewind(f);
  return open_cue(path, f, err, err_size);
}

u32 le32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

// MENDED: an image cut short on a sector boundary used to open, pass every
// check and stop in play on the first read past its end. The ISO 9660 volume
// says how many sectors it spans; the data track must hold them all. An
// image without a volume descriptor at sector 16 is left to the file lookups.
PcCdImage* whole_volume(PcCdImage* image, const char* path, char* err, std::size_t err_size) {
  if (!image) return nullptr;
  CdSector s;
  if (pc_cd_image_read(image, 16, &s, nullptr, 0) != 0 || s.mode != 2 || (s.subheader[2] & CD_SUBMODE_FORM2) ||
      s.data[0] != 1 || std::memcmp(s.data + 1, "CD001", 5) != 0)
    return image;
  const u32 declared = le32(s.data + 80);
  const PcCdTrack& data = image->tracks[0];
  const u32 held = data.first + data.length;
  if (declared <= held) return image;
  fail_msg(err, err_size, "\"%s\" %s%u sectors of the %u its volume declares are in the image", path,
           kCdImageCutShort, held, declared);
  pc_cd_image_close(image);
  return nullptr;
}

}  // namespace

PcCdImage* pc_cd_image_open(const char* path, char* err, std::size_t err_size) {
  if (!path) path = "";
  return whole_volume(open_any(path, err, err_size), path, err, err_size);
}

void pc_cd_image_close(PcCdImage* image) {
  if (!image) return;
  if (image->file) std::fclose(image->file);
  if (image->chd) chd_close(image->chd);
  std::free(image->hunk);
  std::free(image);
}

u32 pc_cd_image_sector_count(const PcCdImage* image) { return image ? image->sector_count : 0; }
u32 pc_cd_image_track_count(const PcCdImage* image) { return image ? image->track_count : 0; }

int pc_cd_image_track(const PcCdImage* image, u32 index, u32* first, u32* length) {
  if (!image || index >= image->track_count) return -1;
  if (first) *first = image->tracks[index].first;
  if (length) *length = image->tracks[index].length;
  return 0;
}

int pc_cd_image_read(PcCdImage* image, i32 lba, CdSector* out, char* err, std::size_t err_size) {
  if (!image) {
    fail_msg(err, err_size, "no disc image is open");
    return -1;
  }
  if (lba < 0) {
    fail_msg(err, err_size, "sector %d is in the pregap, which the image does not hold", lba);
    return -1;
  }
  if (static_cast<u32>(lba) >= image->sector_count) {
    fail_msg(err, err_size, "sector %d is past the end of the image (%u sectors)", lba, image->sector_count);
    return -1;
  }
  if (image->chd) return chd_image_read(image, lba, out, err, err_size);
  errno = 0;
  if (std::fseek(image->file, static_cast<long>(lba) * static_cast<long>(CD_SECTOR_SIZE), SEEK_SET) != 0) {
    fail_msg(err, err_size, "reading sector %d of the image failed: %s", lba, std::strerror(errno));
    return -1;
  }
  std::size_t n = std::fread(out, 1, CD_SECTOR_SIZE, image->file);
  if (n != CD_SECTOR_SIZE) {
    bool io = std::ferror(image->file) != 0;
    std::clearerr(image->file);
    fail_msg(err, err_size, "reading sector %d of the image failed: %s", lba,
             io && errno ? std::strerror(errno) : "short read");
    return -1;
  }
  return 0;
}

int image_span(PcCdImage* image, const char* label, i32 first, u32 count, u8* out, char* err,
               std::size_t err_size) {
  if (!image) {
    fail_msg(err, err_size, "no disc image is open");
    return -1;
  }
  const u32 total = image->sector_count;
  if (first < 0 || count > total || static_cast<u64>(first) + count > total) {
    fail_msg(err, err_size, "%s: sectors %d..%lld lie outside the image (%u sectors)", label, first,
             static_cast<long long>(first) + count - 1, total);
    return -1;
  }
  CdSector sector;
  char why[256];
  for (u32 i = 0; i < count; ++i) {
    const i32 lba = first + static_cast<i32>(i);
    if (pc_cd_image_read(image, lba, &sector, why, sizeof why) != 0) {
      fail_msg(err, err_size, "%s: %s", label, why);
      return -2;
    }
    if (!out) continue;
    if (!bcd_matches(sector.header, lba) || sector.mode != 2 || (sector.subheader[2] & CD_SUBMODE_FORM2)) {
      fail_msg(err, err_size, "%s: sector %d is not the expected Mode 2 Form 1 sector", label, lba);
      return -1;
    }
    std::memcpy(out + static_cast<std::size_t>(i) * CD_DATA_SIZE, sector.data, CD_DATA_SIZE);
  }
  return 0;
}

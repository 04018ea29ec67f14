// Disc images: a cue sheet with one raw BIN track, or a CHD of raw CD tracks.
// Answers one question: which raw 2,352-byte sector lies at a logical block
// address (LBA 0 is the sector whose header says 00:02:00).
#pragma once
#include <cstddef>
#include <cstdio>

#include "console/memory/types.h"

inline constexpr u32 CD_SECTOR_SIZE = 2352;
inline constexpr u32 CD_DATA_SIZE = 2048;
inline constexpr u32 CD_MAX_TRACKS = 99;

// One raw CD-ROM XA sector as an image stores it.
struct CdSector {
  u8 sync[12];
  u8 header[3];  // BCD minute, second, sector
  u8 mode;
  u8 subheader[8];  // file, channel, submode, coding; twice
  u8 data[2048];    // Form 1 user data
  u8 edc_ecc[280];
};
static_assert(sizeof(CdSector) == 2352);
static_assert(offsetof(CdSector, header) == 12 && offsetof(CdSector, mode) == 15);
static_assert(offsetof(CdSector, subheader) == 16 && offsetof(CdSector, data) == 24);
static_assert(offsetof(CdSector, edc_ecc) == 2072);

// Subheader submode bits.
inline constexpr u8 CD_SUBMODE_AUDIO = 0x04;
inline constexpr u8 CD_SUBMODE_FORM2 = 0x20;
inline constexpr u8 CD_SUBMODE_REALTIME = 0x40;

struct PcCdTrack {
  u32 first;         // LBA of the track's first sector
  u32 length;        // sectors in LBA space: unstored pregap + stored frames + postgap
  u32 frame_offset;  // the track's first stored frame among the CHD's frames
  u32 pregap;        // leading sectors the CHD does not store (read as zeros)
  u32 postgap;       // trailing sectors the CHD does not store (read as zeros)
  u32 audio;         // 1: samples are byte-swapped on read
};
static_assert(sizeof(PcCdTrack) == 24);

typedef struct _chd_file chd_file;

struct PcCdImage {
  std::FILE* file;  // the BIN; null for a CHD
  u32 sector_count;
  chd_file* chd;  // null for a BIN
  u8* hunk;       // the last CHD hunk read
  u32 hunk_size;
  u32 cached_hunk;  // all ones when the buffer holds none
  u32 track_count;
  PcCdTrack tracks[CD_MAX_TRACKS];
};

// An image shorter than the ISO 9660 volume it declares is refused; its
// message holds kCdImageCutShort.
PcCdImage* pc_cd_image_open(const char* path, char* err, std::size_t err_size);
extern const char* const kCdImageCutShort;
void pc_cd_image_close(PcCdImage* image);
int pc_cd_image_read(PcCdImage* image, i32 lba, CdSector* out, char* err, std::size_t err_size);
u32 pc_cd_image_sector_count(const PcCdImage* image);
u32 pc_cd_image_track_count(const PcCdImage* image);
int pc_cd_image_track(const PcCdImage* image, u32 index, u32* first, u32* length);

// Reads count sectors from first; with out, each must be the Mode 2 Form 1
// sector of its own position and its 2,048 data bytes are appended to out.
// 0, -1 (range or sector check) or -2 (a read failed).
int image_span(PcCdImage* image, const char* label, i32 first, u32 count, u8* out, char* err,
               std::size_t err_size);

// The cue sheet subset: FILE "name" BINARY, TRACK 01 MODE2/2352, INDEX 01 00:00:00, REM.
inline constexpr std::size_t CD_CUE_NAME_SIZE = 512;
int pc_cd_cue_parse(const char* text, char name[CD_CUE_NAME_SIZE], char* err, std::size_t err_size);

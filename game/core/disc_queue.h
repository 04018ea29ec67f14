// The disc request queue and the drive supervisor. Game code anywhere appends
// 16-byte requests; the supervisor, once a frame, serves the request at the
// head through the disc-control library, strictly in order and one at a time.
#pragma once
#include "console/cd/cd_lib.h"
#include "game/core/gamecode.h"

// Request types (word 0). Type 0 ends the queue; nothing queues 3 or 5.
inline constexpr u32 kDiscEnd = 0, kDiscFileRead = 1, kDiscControl = 2, kDiscXaStream = 4, kDiscDataPack = 6,
                     kDiscSeek = 7;

// One request. Word use by type:
//   1 file read:  file number, destination address
//   2 control:    -, sub-operation (0-3), value
//   4 XA stream:  file number, start offset | channel << 24, end offset | repeat << 30
//   6 data pack:  file number of the pack
//   7 seek:       -, absolute sector
struct DiscRequest {
  /* 0x00 */ u32 type;
  /* 0x04 */ u32 word1;
  /* 0x08 */ u32 word2;
  /* 0x0C */ u32 word3;
};
QOR_AT(DiscRequest, type, 0x00);
QOR_AT(DiscRequest, word1, 0x04);
QOR_AT(DiscRequest, word2, 0x08);
QOR_AT(DiscRequest, word3, 0x0C);
QOR_SIZE(DiscRequest, 16);

// The queue: the slot after the last request always has type 0, so it holds
// at most 15 requests. The head (slot 0) is the request in progress.
inline constexpr u32 kDiscQueueSlots = 16;
struct DiscRequestQueue {
  /* 0x00 */ DiscRequest slot[kDiscQueueSlots];
};
QOR_SIZE(DiscRequestQueue, 256);

inline constexpr Ps1Address kDiscQueueAddr = 0x800A3A40;
inline constexpr Ps1Address kDiscQueueWritePtr = 0x800989A4;  // u32: first free slot
inline constexpr Ps1Address kDiscQueueHeadPtr = 0x80098A84;   // u32: always the first slot

// One file of the disc as the boot executable's table lists it.
struct DiscFileEntry {
  /* 0x00 */ u32 first_sector;  // absolute sector (LBA)
  /* 0x04 */ u32 size;          // bytes
  /* 0x08 */ u32 check_word;    // the first 32-bit word the file holds
};
QOR_AT(DiscFileEntry, first_sector, 0x00);
QOR_AT(DiscFileEntry, size, 0x04);
QOR_AT(DiscFileEntry, check_word, 0x08);
QOR_SIZE(DiscFileEntry, 12);

// The disc's file table in the boot executable's data, indexed by file number.
struct DiscFileTable {
  static constexpr Ps1Address kAddr = 0x80082CD0;
  static DiscFileEntry& file(u32 number);  // whole inside RAM, else a fatal error
};

// XA stream tables (boot executable data), one word per group: the group's
// array of file numbers, and its array of pair lists {start word, end word}.
inline constexpr Ps1Address kXaGroupFileTable = 0x80088F9C;
inline constexpr Ps1Address kXaGroupEntryTable = 0x80088EF8;

// Dispatch tables (boot executable data): handler by request type, and by the
// sub-operation of a control request.
inline constexpr Ps1Address kDiscTypeTable = 0x80087680;     // 8 entries
inline constexpr Ps1Address kDiscControlTable = 0x80087670;  // 4 entries

// Drive work words.
inline constexpr Ps1Address kCdStep = 0x800989C4;          // u32: step of the head request
inline constexpr Ps1Address kCdState2 = 0x800989C8;        // u32: chunk state, or file read's check done
inline constexpr Ps1Address kCdIdle = 0x80098964;          // u8: last non-blocking command completed
inline constexpr Ps1Address kCdReadStatus = 0x800988C0;    // u8: 0 done, 1 running, 0x80 failed
inline constexpr Ps1Address kCdErrorBits = 0x8009896C;     // u8
inline constexpr Ps1Address kCdDriveState = 0x800988D0;    // u8: 0 idle/data, 1 paused, 2 XA stream
inline constexpr Ps1Address kCdLastOp = 0x80098B42;        // u8: 7 data read, 0 stream, 1/2 paused by control
inline constexpr Ps1Address kCdModeByte = 0x800988EC;      // u8: parameter of the last Setmode
inline constexpr Ps1Address kCdWaitCounter = 0x80098828;   // u32
inline constexpr Ps1Address kCdExpectedSector = 0x80098A7C;  // u32
inline constexpr Ps1Address kCdBytesLeft = 0x8009881C;     // i32
inline constexpr Ps1Address kCdDestination = 0x800987A4;   // u32
inline constexpr Ps1Address kCdStartPos = 0x80098814;      // CdPosition
inline constexpr Ps1Address kCdResult = 0x80098A98;        // 8 bytes
inline constexpr Ps1Address kCdStatusByte = 0x80098AB8;    // u8: from the last status poll
inline constexpr Ps1Address kCdStreamEnd = 0x800989B0;     // u32: end sector of the playing stream
inline constexpr Ps1Address kCdStreamId = 0x800989B8;      // u32
inline constexpr Ps1Address kCdStreamEndWord = 0x800989C0;  // u32: bit 30 repeat
inline constexpr Ps1Address kCdLevelSaved = 0x800988DC;    // u8
inline constexpr Ps1Address kCdSavedLevel = 0x80098994;    // u16
// u32: restarts of the head request since it began (no console home: the
// console restarted without a count).
inline constexpr Ps1Address kCdRestartCount = kGameKeptAddr + 0x2120;
static_assert(kCdRestartCount + 4 <= kGameKeptEnd);

// Error bits.
inline constexpr u8 kCdErrRingFull = 0x01, kCdErrNoProgress = 0x02, kCdErrDrive = 0x04, kCdErrCommand = 0x08,
                    kCdErrStreamStart = 0x10, kCdErrCheckWord = 0x20, kCdErrSequence = 0x40;

// Drive modes: data (double speed, whole sectors so the header can be
// checked) and XA streams (double speed, real-time ADPCM, channel filter).
inline constexpr u8 kCdModeData = 0xA0, kCdModeXa = 0xC8;

// Frames without progress before a request is given up and restarted.
inline constexpr u32 kCdNoProgressFrames = 150;

// Queue side.
void Cd_enqueue_1(u32 file, Ps1Address destination);
void Cd_enqueue_2(u32 a, u32 sub, u32 value);
void Cd_enqueue_4(u32 file, u32 start_word);
void Cd_enqueue_4_id(u32 stream_id);
void Cd_enqueue_6(u32 pack);
void Cd_enqueue_7(u32 sector);
void Cd_enqueue_7_file(u32 file);
void Cd_enqueue_7_id(u32 stream_id);
i32 Cd_is_busy();
i32 Cd_is_reading();
void Cd_wait_idle();
void Cd_yield_until_idle();
void Cd_request_finish();

// Supervisor side.
void Cd_loader_init();
void Cd_supervise();
// Library commands are issued after the drive has gone idle and repeated until
// the library accepts them. Parameter and result are the SDK's byte buffers.
i32 Cd_control_retry(u8 command, const u8* param, u8* result);
i32 Cd_control_b_retry(u8 command, const u8* param, u8* result);
void Cd_set_mode(u8 mode);
void Cd_set_mix_volume(i32 v);
void Cd_pause_drive();
void Cd_pause_plain();
void Cd_sync_cb(u8 status, u8* result);
void Cd_sync_cb_advance(u8 status, u8* result);

// Handlers by request type (the type table) and by control sub-operation.
void Cd_state_nop();
void Cd_state_read_buffer();
void Cd_state_dispatch();
void Cd_state_read_range();
void Cd_state_seek();
void Cd_dispatch_nop();
void Cd_fade_pause_for_reseek();
void Cd_fade_pause_without_reseek();
void Cd_toggle_saved_audio_level();

// File reads.
void Cd_read_buffer_start(u32 file, Ps1Address destination);
void Cd_ready_cb_buffer(u8 status, u8* result);

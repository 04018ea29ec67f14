// The card host's slot record, shared by the card files and the card paths.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "console/card/cardhost.h"
#include "host/files/files.h"

inline constexpr u32 PC_CARD_PINS_MAX = 128;

struct PcCardHostSlot {
  bool planned, open;
  bool scratch;         // changes are not written back; read-only
  bool identity_known;  // the card file existed when last read or written
  bool is_new;          // planned as a new file that must not exist yet
  bool seeded;          // filled from another card
  bool dirty;           // changed since the last successful save
  bool failure_reported;
  int pinned[PC_CARD_PINS_MAX];  // the directory chain from the root down
  u32 pinned_count;
  u32 pinned_prefix;  // characters of path the deepest pinned directory covers
  bool dir_pinned;    // the deepest pinned directory is the card's own
  int lock_fd;
  bool lock_held;  // lock_fd is open and holds the lock
  PcStat identity;
  char path[PC_CARD_PATH_MAX + 1];
  char tmp_path[PC_CARD_PATH_MAX + 8];
  char lock_path[PC_CARD_PATH_MAX + 8];
  CardImage image;
  u32 writes_seen;
  u32 saves;
  u32 discarded;
};

// The two slots.
PcCardHostSlot* pc_cardhost_slot(u32 slot);
// Closes a record's descriptors and clears it.
void pc_cardhost_clear(PcCardHostSlot* s);
// Formats into the caller's buffer (when there is one) and returns -1.
int error(char* err, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// "PATH: the system's error text (errno N)" and the hint of the scratch options; -1.
int error_errno(char* err, std::size_t size, const char* path, int e);

// What differs by host (cardhost_posix.cpp, cardhost_win32.cpp): the texts
// that name the host's links and error numbers, and the form of its paths.
extern const char* const kCardNotPlain;     // "%s" the card path
extern const char* const kCardDirNotPlain;  // "%s" the directory
// Characters of a leading drive ("X:") a path may carry; 0 where paths have none.
std::size_t card_drive_length(const char* path);
// Characters of the root ("/" or "X:/") an absolute path begins with; 0 when none.
std::size_t card_root_length(const char* path);
// The name as the start-up's output check also compares it: without its drive
// when that is the current directory's drive.
void card_short_name(const char* name, char* out, std::size_t size);
// The card lock: recursive, made once, never destroyed (the console's
// control handler and the exit handler may take it while static objects go away).
void card_lock_take();
void card_lock_release();
// The warning of a failed save (once per failure) and of a failed install.
void report_not_saved(u32 card, int e);
void report_install_failure(int e);

int normalize(const char* path, char* out, char* err, std::size_t size);
int pin_dirs(PcCardHostSlot* s, bool create, char* err, std::size_t size);
// Opens and holds one directory below parent (the card's own when last);
// a missing one sets *missing and fails without a message.
int pin_one(PcCardHostSlot* s, int parent, const char* name, const char* dir_path, bool last, bool* missing,
            char* err, std::size_t size);
int canonical_parent(PcCardHostSlot* s, char* err, std::size_t size);
int overlap(const PcCardHostSlot* s, char* err, std::size_t size);
// The directory holding the card file, when it is pinned; else -1.
int card_dir(const PcCardHostSlot* s);
// The card file's name within its directory.
const char* card_name(const PcCardHostSlot* s);
void unpin(PcCardHostSlot* s);

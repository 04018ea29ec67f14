// The harness's output files. Every one lies in or below the data root's
// "build" directory, reached through plain directories only; results are
// written whole into a temporary ".pcout-" file and renamed over their
// destination, and a destination must not change behind the run's back.
#pragma once
#include <cstddef>
#include <cstdio>

#include "console/memory/types.h"

inline constexpr std::size_t PC_OUT_PATH = 260;  // holds at most 259 characters
inline constexpr std::size_t PC_OUT_NAME_MAX = 255;
inline constexpr const char* PC_OUT_TMP_PREFIX = ".pcout-";

struct PcOutState {
  u32 exists;  // 0: no such path; 1: a plain file with exactly one link
  u64 volume;
  u64 index;
};

struct PcOutTarget {
  char path[PC_OUT_PATH];  // confined directory + "/" + file name
  char dir[PC_OUT_PATH];   // the confined directory (absolute)
  char root[PC_OUT_PATH];
  char real[PC_OUT_PATH];  // link-free real directory + "/" + file name
  PcOutState state;        // as resolved, then as left by the last publish
};
static_assert(sizeof(PcOutTarget) == 1064);

struct PcOutName {
  char path[268];
  char real[268];
};

struct PcRamHashOutput {
  char path[268];
  char real[268];
  char dir[264];
  PcOutState state;
};

// Formats the message into the caller's buffer (nothing for a null buffer or size 0).
void set_err(char* err, std::size_t errsz, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

int normalise(const char* base, const char* path, char* out, std::size_t size);
// normalise's test: a path it takes as it stands, never from a base.
bool out_path_absolute(const char* path);
int join3(char* out, std::size_t size, const char* a, const char* b, const char* c);
int pc_out_join(char* out, std::size_t size, const char* dir, const char* name);
int pc_out_name_reserved(const char* name);
int pc_out_name_same(const PcOutName* a, const PcOutName* b);
int pc_out_name_listed(const char* path, const char* real, const PcOutName* list, int count);

int pc_out_confine_dir(const char* root, const char* dir, char* out, std::size_t size, char* err, std::size_t errsz);
int pc_out_final_state(const char* path, PcOutState* out, char* err, std::size_t errsz);
int pc_out_final_unchanged(const char* path, const PcOutState* recorded, char* err, std::size_t errsz);
int pc_out_tmp_create(const char* dir, char* out, std::size_t size, char* err, std::size_t errsz);

int check_one(PcOutTarget* t, const char* root, const char* name, char* err, std::size_t errsz);
int resolve_output(PcRamHashOutput* o, const char* root, const char* name, char* err, std::size_t errsz);
int probe_dir(const PcOutTarget* t, char* err, std::size_t errsz);
int probe_output(const PcRamHashOutput* o, char* err, std::size_t errsz);

// Writes the result into the open temporary stream; 0, or -1 (a message of its own optional).
using PcOutFill = int (*)(std::FILE* f, void* obj, char* err, std::size_t errsz);
int publish(PcOutTarget* t, PcOutFill fill, void* obj, char* err, std::size_t errsz);

// In place: the file created when absent; _keep leaves its contents.
std::FILE* pc_out_open(const char* path, char* err, std::size_t errsz);
std::FILE* pc_out_open_keep(const char* path, char* err, std::size_t errsz);

int pc_frametargets_check(PcOutTarget* targets, int count, const char* root, const char* const* names,
                          const PcOutName* reserved, int nreserved, int* failing, char* err, std::size_t errsz);
int pc_frametargets_open(PcOutTarget* targets, int count, const char* root, const char* const* names,
                         const PcOutName* reserved, int nreserved, int* failing, char* err, std::size_t errsz);
int pc_frametarget_open(PcOutTarget* t, const char* root, const char* name, char* err, std::size_t errsz);

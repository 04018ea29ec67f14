// Function tables: console function addresses as game data stores them
// (handler tables, kind routine tables, thread entries, callbacks) resolved to
// the host functions that stand for them.
//
// A function joins a table with one row next to its definition, at file scope:
//   PC_R4_FN(Name, 0x8001A050)              main table, row named "Name"
//   PC_R4_FN(Name, PLACEHOLDER)             main table, placeholder address
//   PC_R4_FN_NAMED(Name, "Sdk", 0x...)      main table, row named "Sdk"
//   PC_R4_OVL(st04, Name, 0x8010...)        overlay st04, function st04::Name,
//                                           row named "st04:Name"
//   PC_R4_OVL(st04, Name, PLACEHOLDER)
//   PC_R4_TWIN(Base, kind, Twin)            twin row of a main-table function
//   PC_R4_OVL_TWIN(st09, Base, kind, Twin)  twin row of st09::Base (twin st09::Twin)
//   PC_R4_SDK_MISSING(0x80068000, "name")   an SDK function without a host version
// tools/r4gen.py gathers the rows at build time, gives placeholders their
// fixed addresses and writes the sorted tables; `tools/r4gen.py --placeholders`
// lists the placeholder rows per table.
#pragma once
#include <type_traits>
#include <utility>

#include "console/memory/types.h"

using PcHostFn = void (*)();

// How a table call reaches a function: every call goes through the adapter of
// the function's own type, which casts the host entry back to that type and
// passes it the caller's argument words (the console's registers a0-a3), so no
// function is ever called through a type other than its definition's.
struct PcR4Cell;
using PcR4Call = u32 (*)(const PcR4Cell& cell, u32 a0, u32 a1, u32 a2, u32 a3);

// A function's registration cell, written once by its row.
struct PcR4Cell {
  PcHostFn fn;       // the host entry, as the definition's type cast to PcHostFn
  PcR4Call call;     // null: its arguments are not console words (not table-callable)
  u8 arity;          // the argument words the definition reads
  const void* type;  // the definition's function type (pc_r4_type<F>)
};

struct PcR4Row {
  u32 address;
  const PcR4Cell* cell;
  PcHostFn host() const { return cell->fn; }
};

struct PcR4Missing {
  u32 address;
  const char* name;
};

struct PcR4Table {
  const PcR4Row* rows;
  const char* const* names;
  u32 count;
  const PcR4Missing* missing;  // main table only: SDK functions without a host version
  u32 missing_count;
};

struct PcR4Overlay {
  const char* name;
  u32 id;
  PcR4Table table;
};

struct PcR4Window {
  u32 start;
  u32 end;  // exclusive
  const PcR4Overlay* overlays;
  u32 count;
};

struct PcR4OverlaySet {
  const PcR4Window* windows;
  u32 count;
};

struct PcFnTwin {
  const PcR4Cell* fn;
  u32 kind;
  const PcR4Cell* twin;
};

// The window bounds: shot overlays, stage overlays, the support overlay.
inline constexpr u32 PC_R4_SHOT_WINDOW = 0x800D8800;
inline constexpr u32 PC_R4_STAGE_WINDOW = 0x80100000;
inline constexpr u32 PC_R4_SUPPORT_WINDOW = 0x801D8000;
inline constexpr u32 PC_R4_WINDOWS_END = 0x80200000;

PcHostFn pc_ps1_fn(u32 address);
PcHostFn pc_ps1_fn_as(u32 address, u32 call_kind);
// The routine at address in the main table or the loaded overlay's, or null:
// for callers that name their table before the miss is reported.
PcHostFn pc_ps1_fn_find(u32 address);
// The twin of a resolved routine for a call form (the routine itself if none).
PcHostFn pc_ps1_fn_twin(PcHostFn fn, u32 call_kind);
// The same lookups giving the row's cell.
const PcR4Cell& pc_ps1_cell(u32 address);
const PcR4Cell& pc_ps1_cell_as(u32 address, u32 call_kind);
const PcR4Cell* pc_ps1_cell_find(u32 address);
const PcR4Cell& pc_ps1_cell_twin(const PcR4Cell& cell, u32 call_kind);
u32 pc_ps1_fn_addr(PcHostFn fn);
const char* pc_r4_name(u32 address);
// The console address of the main table's routine of that name (whatever
// address its row has, a placeholder too); 0 when there is none.
u32 pc_r4_address_of(const char* name);
const char* pc_r4_host_name(const void* code, u32* offset);

void pc_r4_install(const PcR4Table* table);
void pc_r4_install_overlays(const PcR4OverlaySet* set);
void pc_r4_install_twins(const PcFnTwin* rows, u32 count);

// The tables the build gathered (generated code).
extern const PcR4Table pc_r4_main_table;
extern const PcR4OverlaySet pc_r4_overlay_set;
extern const PcFnTwin pc_fn_twins[];
extern const u32 pc_r4_twin_count;

// A function type's identity, for the cells and the checked calls.
template <class F>
inline constexpr char pc_r4_type_tag = 0;
template <class F>
inline constexpr const void* pc_r4_type = &pc_r4_type_tag<F>;

// Table calls pass console words: up to four integer arguments, an integer
// result or none.
template <class T>
consteval bool pc_r4_word_of() {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return sizeof(T) <= 4;
  else
    return false;
}
template <class T>
inline constexpr bool pc_r4_word = pc_r4_word_of<T>();
template <class F>
struct PcR4Sig;
template <class R, class... A>
struct PcR4Sig<R(A...)> {
  static constexpr bool words = sizeof...(A) <= 4 && (pc_r4_word<A> && ...) && (std::is_void_v<R> || pc_r4_word<R>);
  static constexpr u8 arity = sizeof...(A);
};
template <class R, class... A>
struct PcR4Sig<R(A...) noexcept> : PcR4Sig<R(A...)> {};
template <class R, class... A>
struct PcR4Sig<R(A..., ...)> {
  static constexpr bool words = false;
  static constexpr u8 arity = sizeof...(A);
};

template <class R, class... A, std::size_t... I>
inline u32 pc_r4_invoke(R (*f)(A...), const u32 (&w)[4], std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    f(static_cast<A>(w[I])...);
    // QUIRK: a routine without a result called for one answers 0 (the
    // console's result register held whatever the routine left there).
    return 0;
  } else {
    return static_cast<u32>(f(static_cast<A>(w[I])...));
  }
}
// The adapter of function type F.
template <class F>
u32 pc_r4_call(const PcR4Cell& c, u32 a0, u32 a1, u32 a2, u32 a3) {
  const u32 w[4] = {a0, a1, a2, a3};
  return pc_r4_invoke(reinterpret_cast<F*>(c.fn), w, std::make_index_sequence<PcR4Sig<F>::arity>{});
}
template <class F>
inline PcR4Cell pc_r4_cell_of(F* fn) {
  if constexpr (PcR4Sig<F>::words)
    return {reinterpret_cast<PcHostFn>(fn), &pc_r4_call<F>, PcR4Sig<F>::arity, pc_r4_type<F>};
  else
    return {reinterpret_cast<PcHostFn>(fn), nullptr, PcR4Sig<F>::arity, pc_r4_type<F>};
}

// A call through a table, as the caller's type F: checked against the row's
// own arity (a routine that reads more arguments than the caller passes stops
// in the table-call trap) and made through the row's adapter.
[[noreturn]] void pc_r4_call_fault(const PcR4Cell& c, u32 passed, const char* why);
template <class F>
class PcR4Callable;
template <class R, class... A>
class PcR4Callable<R(A...)> {
  static_assert(PcR4Sig<R(A...)>::words, "a table call passes up to four console words");

 public:
  explicit PcR4Callable(const PcR4Cell& c) : c_(&c) {}
  R operator()(A... a) const {
    if (!c_->call)
      pc_r4_call_fault(*c_, sizeof...(A),
                       c_->arity > 4 ? "it takes more than four arguments" : "its arguments are not console words");
    if (c_->arity > sizeof...(A)) pc_r4_call_fault(*c_, sizeof...(A), "it reads more arguments than the call passes");
    const u32 w[4] = {static_cast<u32>(a)...};
    const u32 r = c_->call(*c_, w[0], w[1], w[2], w[3]);
    if constexpr (!std::is_void_v<R>) return static_cast<R>(r);
  }
  const PcR4Cell& cell() const { return *c_; }

 private:
  const PcR4Cell* c_;
};

// Typed calls through the tables.
template <class F>
inline PcR4Callable<F> pc_ps1_fn_typed(u32 address, u32 call_kind = 0) {
  return PcR4Callable<F>(pc_ps1_cell_as(address, call_kind));
}
// The host entry itself, for a caller that keeps the pointer (a thread entry):
// the row must be defined with exactly that type.
[[noreturn]] void pc_r4_type_fault(const PcR4Cell& c, u32 address);
template <class F>
inline F* pc_ps1_fn_exact(u32 address) {
  const PcR4Cell& c = pc_ps1_cell(address);
  if (c.type != pc_r4_type<F>) pc_r4_type_fault(c, address);
  return reinterpret_cast<F*>(c.fn);
}
template <class F>
inline u32 pc_ps1_addr_of(F* fn) {
  return pc_ps1_fn_addr(reinterpret_cast<PcHostFn>(fn));
}

#define PC_R4_CELL_(key, fn) \
  extern "C" { extern const PcR4Cell pc_r4_cell_##key; const PcR4Cell pc_r4_cell_##key = pc_r4_cell_of(&fn); }

#define PC_R4_FN(Name, addr) PC_R4_CELL_(main__##Name, Name)
#define PC_R4_FN_NAMED(Name, row_name, addr) PC_R4_CELL_(main__##Name, Name)
// Overlay routines are all table-called: their type must be console words.
template <class F>
consteval bool pc_r4_table_callable(F*) {
  return PcR4Sig<F>::words;
}
// A spawner the console called only directly may take more than four words
// (the rest on its stack): its row has no adapter, and a table call of it
// stops in the table-call trap.
template <class R, class... A>
consteval bool pc_r4_table_callable(R (*)(A...)) {
  return (pc_r4_word<A> && ...) && (std::is_void_v<R> || pc_r4_word<R>);
}
#define PC_R4_OVL(ovl, Name, addr)                                                                     \
  static_assert(pc_r4_table_callable(&ovl::Name), #ovl ":" #Name " takes or returns more than console words"); \
  PC_R4_CELL_(ovl##__##Name, ovl::Name)
#define PC_R4_TWIN(Base, kind, Twin) PC_R4_CELL_(twin__##Twin, Twin)
#define PC_R4_OVL_TWIN(ovl, Base, kind, Twin) PC_R4_CELL_(ovl##__twin__##Twin, ovl::Twin)
#define PC_R4_SDK_MISSING(addr, name) static_assert(true)

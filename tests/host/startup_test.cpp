// pc_game as a subprocess: exit codes and the exact lines on standard error.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include "support/fifo.h"
#endif
#include "tools/disc_fixture.h"

// The tracing link is refused on every platform; the message names the build.
#ifdef _WIN32
#define QOR_VREL_BUILD "Windows"
#else
// Has to remain a string literal, because the expected messages join it to the literals beside it
// at compile time.
#define QOR_VREL_BUILD "Linux"
#endif

namespace {

using namespace qor_test;

#ifdef _WIN32
const char* const kGame = QOR_BINARY_DIR "/pc_game.exe";
#else
// The desktop entry test also expects exactly this path in the entry's Exec line.
const char* const kGame = QOR_BINARY_DIR "/pc_game";
#endif

// What one finished run left behind. The code stays -1 when the process was killed or never
// started; the signal is filled in by the POSIX runner alone, so on Windows an abort shows up as
// an exit code.
struct Result {
  int code = -1;    // exit code, or -1 when killed
  int signal = 0;   // the signal that ended it
  std::string out;  // standard output
  std::vector<std::string> err;  // standard error, by line
};

// Empty lines are kept and a last line without a newline still counts: "a\r\n\nb" gives "a", ""
// and "b". Empty input gives no lines at all, which is why callers check before they use back().
std::vector<std::string> lines_of(const std::vector<unsigned char>& bytes) {
  std::vector<std::string> v;
  std::string cur;
  for (unsigned char c : bytes) {
    if (c == '\r') continue;  // a Windows program's line ends
    if (c == '\n') {
      v.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(c);
    }
  }
  if (!cur.empty()) v.push_back(cur);
  return v;
}

// Runs pc_game with args; env entries "K=V" set a variable, "K" removes it.
#ifdef _WIN32
std::wstring wide(const std::string& s) {
  // One unit more than there are bytes, so the buffer is large enough and never empty. The
  // conversion gets explicit lengths, adds no terminator, and the resize below cuts the string to
  // what was written; a failed conversion leaves it empty.
  std::wstring w(s.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()));
  w.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return w;
}

// One argument as the C runtime's command-line reader takes it back.
std::wstring quoted(const std::wstring& a) {
  // An empty argument must be quoted as well, or it would vanish from the command line.
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only in front of a quote. There each one is doubled and one more
    // escapes the quote, so one backslash and a quote become three backslashes and a quote. In
    // front of any other character they stay as they are.
    q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  // The closing quote follows, so trailing backslashes are doubled; a folder ending in one
  // backslash would otherwise turn that quote into part of the argument.
  q.append(2 * slashes, L'\\');
  return q + L"\"";
}

Result run(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  // The environment block: this one's, changed as asked, sorted by name.
  std::map<std::wstring, std::wstring> vars;
  // Windows ignores case in variable names. Keys in capitals make "Path" and "PATH" one entry, and
  // the map then keeps the block in the sorted order Windows expects.
  auto upper = [](std::wstring k) {
    for (wchar_t& c : k) c = static_cast<wchar_t>(towupper(c));
    return k;
  };
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a row of NUL-terminated strings that ends with an empty one, so each step skips a
  // string and its terminator.
  for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) {
    const std::wstring kv = e;
    // The search starts at 1 because Windows keeps hidden entries such as "=C:=C:\dir", whose
    // names begin with the equals sign. Here the name is "=C:".
    const std::size_t eq = kv.find(L'=', 1);
    if (eq != std::wstring::npos) vars[upper(kv.substr(0, eq))] = kv;
  }
  FreeEnvironmentStringsW(block);
  for (const std::string& e : env) {
    const std::size_t eq = e.find('=');
    if (eq == std::string::npos)
      vars.erase(upper(wide(e)));
    else
      vars[upper(wide(e.substr(0, eq)))] = wide(e);
  }
  std::wstring envblock;
  for (const auto& [k, kv] : vars) envblock += kv + L'\0';
  // The extra NUL is the empty string that ends the block.
  envblock += L'\0';
  // The program comes first on the command line. No separate application name is passed below, so
  // Windows takes the program to start from here.
  std::wstring cmd = quoted(wide(kGame));
  for (const std::string& a : args) cmd += L" " + quoted(wide(a));
  // Files of their own: a child's handles may outlive its end for a moment.
  static int runs = 0;
  ++runs;
  const fs::path out = dir / ("stdout-" + std::to_string(runs) + ".txt");
  const fs::path err = dir / ("stderr-" + std::to_string(runs) + ".txt");
  // The TRUE makes the three handles inheritable. Without it the child could not use them as its
  // standard streams, even though their values are passed to it.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE o = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  HANDLE e = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  // Standard input is the null device, so a child that reads it meets the end of input at once
  // instead of waiting for a console.
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = o;
  si.hStdError = e;
  PROCESS_INFORMATION pi{};
  Result r;
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // literal. The environment flag is needed because the block holds wide characters.
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                     envblock.data(), nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    r.code = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    // The result keeps its code of -1, so the caller's own check fails too, after this message has
    // given the reason.
    ADD_FAILURE() << "cannot start " << kGame << ": Windows error " << GetLastError();
  }
  CloseHandle(o);
  CloseHandle(e);
  CloseHandle(in);
  std::vector<unsigned char> bytes = read_file(out);
  r.out.assign(bytes.begin(), bytes.end());
  // Dropping the carriage returns lets one expected text with plain newlines serve on both
  // platforms.
  r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
  r.err = lines_of(read_file(err));
  return r;
}
#else
Result run(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  // The names are the same for each run and the files are emptied when the next one starts, so a
  // result is read into memory before run returns.
  fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    // This happens in the child, after the fork, so the test's own environment stays untouched for
    // the next run.
    for (const std::string& e : env) {
      std::size_t eq = e.find('=');
      if (eq == std::string::npos)
        ::unsetenv(e.c_str());
      else
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // _exit leaves without running the test program's exit handlers or flushing its copied buffers
    // a second time. The 127 shows the caller that pc_game never ran.
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
    // The pointers borrow from kGame and args, which live until execv replaces the process. execv
    // does not change the strings, although its type asks for non-const ones.
    std::vector<char*> argv{const_cast<char*>(kGame)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(kGame, argv.data());
    ::_exit(127);
  }
  Result r;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A process either exits or is killed, so just one of these two fields is filled and the other
  // keeps its starting value.
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  std::vector<unsigned char> o = read_file(out);
  r.out.assign(o.begin(), o.end());
  r.err = lines_of(read_file(err));
  return r;
}

#endif

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The fixture disc's boot executable: text bytes behind a PS-X EXE header.
struct Fixture {
  // Declared first, so the folder exists before the other members are filled from it and is
  // destroyed after them.
  TempDir t;
  fs::path root, home, disc;
  std::string sha1;
  Fixture() {
    root = t / "root";
    home = t / "home";
    // Created up front because the runs may write their outputs only below the data root's build
    // folder.
    fs::create_directories(root / "build");
    fs::create_directories(home);
    std::vector<unsigned char> text(4096);
    // A fixed pattern, taken modulo 256, gives the same executable each time. Entry 36 is 255 and
    // entry 37 wraps to 6.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>(i * 7 + 3);
    write_file(t / "text.bin", text);
    disc = t / "disc.cue";
    // The 200 sectors are also what the disc's volume declares, a number the cut-short image below
    // is measured against.
    auto files = make_disc(disc, {"--exe", "QUENDRAL.EXE=" + (t / "text.bin").generic_string(), "--sectors", "200"});
    // The executable's bytes as the disc holds them, for sha1sum.
    std::vector<unsigned char> bin = read_file(t / "disc.bin"), exe;
    const DiscFile& f = files["QUENDRAL.EXE"];
    // Each raw sector has 2352 bytes, of which the file's 2048 start after 24 bytes of sync,
    // header and subheader. A file of 6144 bytes is thus gathered from three sectors in a row.
    for (unsigned at = 0; at < f.size; at += 2048) {
      std::size_t sector = static_cast<std::size_t>(f.lba) + at / 2048;
      auto first = bin.begin() + static_cast<std::ptrdiff_t>(sector * 2352 + 24);
      // The last sector may be partly filled, and min stops at the file's size. Padding taken
      // along would change the digest.
      exe.insert(exe.end(), first, first + std::min<unsigned>(2048, f.size - at));
    }
    write_file(t / "exe.bin", exe);
    int status = 0;
    // sha1sum prints the digest and then the file name, so the first 40 characters are the digest
    // in hex.
    sha1 = shell("sha1sum " + quote((t / "exe.bin").generic_string()), &status).substr(0, 40);
    EXPECT_EQ(status, 0);
  }
  // A player's environment under the fixture's HOME, no XDG folders.
  std::vector<std::string> env() const {
    // A name without an equals sign tells run to remove that variable, so XDG folders set on the
    // test machine do not leak into the child.
    return {"HOME=" + home.generic_string(), "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  }
};

TEST(Startup, UsageErrorsPrintTheMessageAndTheUsageText) {
  TempDir t;
  // Only the name is formed and no file is written, so options that read it report that it cannot
  // be read.
  const std::string file = (t / "f").generic_string();
  // Many rows sit just past a limit: 39 or 41 digits where 40 are needed, latency 19 and 181
  // around 20..180. Some also fix the order of the checks. The sixth --save-at repeats index 0,
  // yet the message is about the number of saves, so the count has to be tested before duplicates.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unknown or incomplete argument: --bogus"},
      {{"--help"}, "unknown or incomplete argument: --help"},
      {{"--play", "disc.BIN"},
       "unknown or incomplete argument: disc.BIN (a BIN track opens through its cue sheet: give --cue with the .cue "
       "file that names it)"},
      {{"--cue"}, "unknown or incomplete argument: --cue"},
      {{"--dump-at", "pass:3"}, "unknown or incomplete argument: --dump-at"},
      {{"--vrel-frob"}, "unknown or incomplete argument: --vrel-frob"},
      {{"--data-root"}, "--data-root needs one existing directory"},
      {{"--data-root", file}, "--data-root needs one existing directory"},
      {{"--data-root", t.path.generic_string(), "--data-root", t.path.generic_string()}, "--data-root needs one existing directory"},
      {{"--launcher", "--no-launcher"}, "give only one --launcher or --no-launcher"},
      {{"--no-launcher", "--no-launcher"}, "give only one --launcher or --no-launcher"},
      {{"--cue", "a.cue", "--chd", "b.chd"}, "give only one --cue or --chd"},
      {{"--exe-sha1", "abc"}, "--exe-sha1 is not 40 hex digits"},
      {{"--exe-sha1", std::string(39, 'a') + "g"}, "--exe-sha1 is not 40 hex digits"},
      {{"--exe-sha1", std::string(41, 'a')}, "--exe-sha1 is not 40 hex digits"},
      {{"--frames", "0"}, "--frames is not a count of at least 1"},
      {{"--frames", "x"}, "--frames is not a count of at least 1"},
      {{"--checkpoints", "1024"}, "--checkpoints is not a count"},
      {{"--checkpoints", "-1"}, "--checkpoints is not a count"},
      {{"--margin", "1x"}, "--margin is not a count"},
      {{"--audio-latency", "19"}, "--audio-latency is not a count of ms in 20..180"},
      {{"--audio-latency", "181"}, "--audio-latency is not a count of ms in 20..180"},
      {{"--perf-log", "a", "--perf-log", "b"}, "--perf-log given twice"},
      {{"--pad-phase-trace", "a", "--pad-phase-trace", "b"}, "--pad-phase-trace given twice"},
      {{"--cd-timing", "fast"}, "--cd-timing is not off or cpu"},
      {{"--no-card1", "--card1", "x.mcd"}, "--no-card1 excludes --card1 and --card1-scratch"},
      {{"--card2-scratch", "--no-card2"}, "--no-card2 excludes --card2 and --card2-scratch"},
      {{"--save-at", "pass:1", "5"}, "--save-at INDEX is not 0..4"},
      {{"--save-at", "pass:1", "01"}, "--save-at INDEX is not 0..4"},
      {{"--save-at", "pass:1", "0", "--save-at", "pass:2", "0"}, "--save-at INDEX twice: each save is its own file"},
      {{"--save-at", "pass:1", "0", "--save-at", "pass:2", "1", "--save-at", "pass:3", "2", "--save-at", "pass:4",
        "3", "--save-at", "pass:5", "4", "--save-at", "pass:6", "0"},
       "--save-at at most 5 times (one per save file)"},
      {{"--save-stage", "128"}, "--save-stage is not 0..127"},
      {{"--save-entry", "-1"}, "--save-entry is not 0..127"},
      {{"--save-pos", "1,2,3"}, "--save-pos is not X,Y,Z,ANG (four integers -32768..32767)"},
      {{"--save-pos", "1,2,3,32768"}, "--save-pos is not X,Y,Z,ANG (four integers -32768..32767)"},
      {{"--save-car", "1,128"}, "--save-car is not STAGE,AREA (two integers 0..127)"},
      {{"--save-stage", "3"}, "--save-stage needs --save-at"},
      {{"--save-entry", "3"}, "--save-entry needs --save-at"},
      {{"--save-pos", "1,2,3,4"}, "--save-pos needs --save-at"},
      {{"--save-car", "1,2"}, "--save-car needs --save-at"},
      {{"--save-at", "pass:1", "0", "--save-at", "pass:2", "1", "--save-card", "n.mcd", "--save-stage", "1",
        "--save-stage", "2", "--save-stage", "3"},
       "--save-stage once (for every save) or once per --save-at (the k-th for the k-th)"},
      {{"--save-at", "pass:1", "0", "--save-at", "pass:2", "1", "--save-card", "n.mcd", "--save-entry", "1",
        "--save-entry", "2", "--save-entry", "3"},
       "--save-entry once (for every save) or once per --save-at (the k-th for the k-th)"},
      {{"--save-at", "pass:1", "0", "--save-at", "pass:2", "1", "--save-pos", "1,1,1,1", "--save-pos", "2,2,2,2",
        "--save-pos", "3,3,3,3"},
       "--save-pos once (for every save) or once per --save-at (the k-th for the k-th)"},
      {{"--save-at", "pass:1", "0", "--save-at", "pass:2", "1", "--save-car", "1,1", "--save-car", "2,2",
        "--save-car", "3,3"},
       "--save-car once (for every save) or once per --save-at (the k-th for the k-th)"},
      {{"--save-stage", "1", "--save-stage", "2", "--save-stage", "3", "--save-stage", "4", "--save-stage", "5",
        "--save-stage", "6"},
       "--save-stage at most 5 times"},
      {{"--save-entry", "1", "--save-entry", "2", "--save-entry", "3", "--save-entry", "4", "--save-entry", "5",
        "--save-entry", "6"},
       "--save-entry at most 5 times"},
      {{"--save-pos", "1,1,1,1", "--save-pos", "2,2,2,2", "--save-pos", "3,3,3,3", "--save-pos", "4,4,4,4",
        "--save-pos", "5,5,5,5", "--save-pos", "6,6,6,6"},
       "--save-pos at most 5 times"},
      {{"--save-car", "1,1", "--save-car", "2,2", "--save-car", "3,3", "--save-car", "4,4", "--save-car", "5,5",
        "--save-car", "6,6"},
       "--save-car at most 5 times"},
      {{"--save-at", "pass:5", "0", "--save-at", "pass:5", "1", "--save-card", "n.mcd"},
       "--save-at pass moments must be in increasing order"},
      {{"--save-card", "n.mcd"}, "--save-card needs --save-at"},
      {{"--save-card-from", "old.mcd"}, "--save-card-from needs --save-card"},
      {{"--save-at", "pass:1", "0"}, "--save-at needs --save-card NAME, the new card file it writes (in build/pc/cards/)"},
      {{"--save-at", "pass:1", "0", "--save-card", "n.mcd", "--card1-scratch"},
       "--save-at takes card 1 from --save-card: no --card1, --no-card1 or --card1-scratch with it"},
      {{"--save-at", "pass:1", "0", "--save-card", "n.mcd", "--no-card1"},
       "--save-at takes card 1 from --save-card: no --card1, --no-card1 or --card1-scratch with it"},
      {{"--card2-scratch"}, "--card2-scratch needs --card2 PATH (card 2 is empty by default)"},
      {{"--ramhash", "build/h", "--ramowned", "o"}, "--ramowned needs --rammask"},
      {{"--checkpoints", "3"}, "--checkpoints and --margin need --ramhash"},
      {{"--rammask", "m"}, "--rammask needs --ramhash"},
      {{"--ramlines", "l"}, "--ramlines needs --ramhash"},
      {{"--gpu-lead", "2"}, "--gpu-lead needs --dump-gpu-at"},
      {{"--headless"}, "--headless needs --play and excludes --window"},
      {{"--play", "--headless", "--window"}, "--headless needs --play and excludes --window"},
      {{"--play", "--headless", "--launcher"}, "--launcher needs a window"},
      {{"--state-at", "pass:1", "2", "3", "--state-at", "pass:2", "2", "3"}, "--state-at once"},
      {{"--support-at", "pass:1", "--support-at", "pass:2"}, "--support-at once"},
      // The harness's own parsers say what is wrong.
      {{"--press", "pass:3", "NOPE"},
       "--press: not a button name (SELECT START UP RIGHT DOWN LEFT L1 L2 R1 R2 TRIANGLE CIRCLE CROSS SQUARE): NOPE"},
      {{"--press-file", file}, "--press-file: cannot read " + file},
      {{"--spu-snaps", "x", "build"}, "--spu-snaps: 'x' is not a list of vblanks (A,B-C)"},
      {{"--pad-phase-trace", file}, "--pad-phase-trace: cannot read " + file},
      {{"--state-at", "pass:1", "300", "0"}, "--state-at: STATE is not 0..255: 300"},
      {{"--support-at", "zz"},
       "--support-at: the moment is not pass:P or cd:N+K with counts of at least 1: zz"},
      {{"--vrel-from", "x"}, "--vrel-from/-step/-end-pass/-wait is not a count (digits, at most 2147483647)"},
      {{"--save-at", "pass:0", "0"}, "--save-at: the moment is not pass:P or cd:N+K with counts of at least 1: pass:0"},
      // The window rules, checked before the player settings are read.
      {{"--fullscreen"}, "--fullscreen needs a window"},
      {{"--scale", "3"}, "--scale needs --window"},
      {{"--test-late", "1:1:1"}, "--test-late needs --window"},
      {{"--audio-latency", "40"}, "--audio-latency needs --window with its audio device"},
      {{"--window", "--no-audio", "--audio-latency", "40"}, "--audio-latency needs --window with its audio device"},
      {{"--window", "--vrel-foe"},
       "--vrel-* needs a headless run (the SDL input of --window owns the pad mask), except --vrel-record"},
      {{"--window", "--press", "pass:3", "CROSS"},
       "--press and --press-file need a headless run (the SDL input of --window owns the pad mask), or --vrel-record"},
      {{"--window", "--pad-phase-trace", "p.txt"}, "--pad-phase-trace needs a headless run"},
      {{"--pad-phase-trace", "p.txt", "--vrel-record"}, "--pad-phase-trace cannot be used with --vrel-record"},
      {{"--exit-after-dumps"}, "--exit-after-dumps needs --dump-frame or --dump-at, and neither --window nor --ramhash"},
      {{"--exit-after-dumps", "--dump-at", "pass:3", "a.png", "--window"},
       "--exit-after-dumps needs --dump-frame or --dump-at, and neither --window nor --ramhash"},
  };
  // The usage text that follows every usage message, line by line.
  const std::string pad(16, ' ');
  // Twelve lines. With the error, the platform line and the desktop line they make the 15 lines
  // that each check below counts back from the end.
  const std::vector<std::string> usage_lines = {
      "usage: pc_game [--play [--headless]] [--launcher | --no-launcher] [--cue FILE | --chd FILE] [--exe-sha1 HEX] "
      "[--frames N] [--ramhash FILE [--ramlines FILE] [--rammask FILE [--ramowned FILE]] [--checkpoints N] [--margin N]]",
      pad + "[--window [--scale N] [--fullscreen] [--audio-latency MS] [--test-late FIRST:COUNT:US]...] "
            "[--dump-frame N FILE]... [--dump-at MOMENT FILE]...",
      pad + "[--dump-gpu-at MOMENT FILE [--gpu-lead N]] [--exit-after-dumps] [--perf-log FILE]",
      pad + "[--press MOMENT BUTTON[+BUTTON...][,HOLD]]... [--press-file FILE]... [--pad-phase-trace FILE] "
            "[--trace-state] [--trace-sound]",
      pad + "[--vrel-log FILE [--vrel-from N] [--vrel-step K] [--vrel-end-pass N] [--vrel-live STATE_FIFO ACTION_FIFO "
            "[--vrel-wait S]]",
      std::string(27, ' ') + "[--vrel-foe] [--vrel-foe-sel SEL[,SEL...]] [--vrel-recs] [--vrel-ramdump LIST] "
                             "[--vrel-wrec G:R[,G:R...]] [--vrel-record [--vrel-synth \"PASS|BUTTON[+BUTTON]|HOLD;...\"]]]",
      pad + "[--card1 PATH | --no-card1] [--card1-scratch] [--card2 PATH | --no-card2] [--card2-scratch]",
      pad + "[--save-pos X,Y,Z,ANG ...] (with --save-at: the saved player point and angle)",
      pad + "[--save-car STAGE,AREA ...] (with --save-at: where the saved support car is parked)",
      pad + "[--save-at MOMENT INDEX [--save-at ...] --save-card NAME [--save-card-from CARD] [--save-stage N ...] "
            "[--save-entry N ...]] [--state-at MOMENT STATE SUB]",
      pad + "[--support-at MOMENT] [--audio-wav FILE] [--no-audio] [--spu-snaps LIST DIR] [--cd-timing off|cpu] "
            "[--stage-setup-charge | --no-stage-setup-charge]",
      pad + "[--dump-vram-at MOMENT FILE]... (all of video memory)",
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Each command gets an existing data root, so that its own mistake is the one reported. Rows
    // that begin with --data-root test that option itself and are left alone.
    if (args[0] != "--data-root") args.insert(args.begin(), {"--data-root", t.path.generic_string()});
    Result r = run(t.path, args);
    std::string what = joined(c.args);
    EXPECT_EQ(r.code, 2) << what;
    // This has to be fatal: with fewer than 15 lines the unsigned subtraction below would wrap
    // round to a huge index.
    ASSERT_GE(r.err.size(), 15u) << what << joined(r.err);
    std::size_t at = r.err.size() - 15;  // informational lines may come first
    EXPECT_EQ(r.err[at], std::string("pc_game: setup error: ") + c.message) << what;
#ifdef _WIN32
    EXPECT_EQ(r.err[at + 1], "Windows: [--data-root DIR] (default: beside pc_game.exe)") << what;
#else
    EXPECT_EQ(r.err[at + 1], "Linux: [--data-root DIR] (default: the folder that holds pc_game)") << what;
#endif
    EXPECT_EQ(r.err[at + 2], "usage: pc_game --install-desktop | --uninstall-desktop (alone: the Linux app menu entry)");
    // The indexes run from at + 3 to at + 14, the last line, so nothing may be printed after the
    // usage text.
    for (std::size_t k = 0; k < usage_lines.size(); ++k)
      EXPECT_EQ(r.err[at + 3 + k], usage_lines[k]) << what << ": usage line " << k;
  }
}

TEST(Startup, ChargeOptionsSayWhatTheyTurnOff) {
  TempDir t;
  // Both options are valid, so the run gets past the command line, reports what is switched off,
  // and then stops because the empty data root holds no disc.
  Result r = run(t.path, {"--data-root", t.path.generic_string(), "--cd-timing", "off", "--no-stage-setup-charge"});
  EXPECT_EQ(r.code, 2);
  // Four lines exactly: a set-up error of this kind is not followed by the usage text.
  ASSERT_EQ(r.err.size(), 4u) << joined(r.err);
  EXPECT_EQ(r.err[0], "pc_game: data root: " + t.path.generic_string());
  EXPECT_EQ(r.err[1],
            "pc_game: cd timing: off (no CPU-time charges, Seek bit shown; the pre-2026-11-11 default, m7-cdflip1)");
  EXPECT_EQ(r.err[2], "pc_game: stage set-up charge: off (the pre-2026-12-01 default, m7-cdcharge5)");
  EXPECT_EQ(r.err[3], "pc_game: setup error: the disc image: no disc under the data root's disks/us; give "
                      "--data-root, --cue or --chd");
}

// Set-up errors: one line "pc_game: setup error: WHAT: MESSAGE" and code 2.
TEST(Startup, SetupErrorsNameTheirSubject) {
  Fixture f;
  const std::string root = f.root.generic_string(), disc = f.disc.generic_string();
  write_text(f.t / "disc-nobin.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  // A data root so deep that the default disc paths do not fit.
  fs::path deep = f.t.path;
  while (deep.generic_string().size() < 240) deep /= std::string(10, 'd');
  // Each step of the loop adds 11 bytes, so a short temporary path ends up between 240 and 250.
  // The folders have to exist, or the run would stop earlier with the usage error for --data-root.
  fs::create_directories(deep);
  // The fixture disc cut on a sector boundary, past the boot executable.
  std::vector<unsigned char> cut = read_file(f.t / "disc.bin");
  // Keeps 120 whole sectors. The executable starts at sector 23 and is still complete, so the cut
  // is noticed only by comparing with the 200 sectors the volume declares.
  cut.resize(120 * 2352);
  write_file(f.t / "cut.bin", cut);
  write_text(f.t / "cut.cue", "FILE \"cut.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
  struct Case {
    // Checks run in order, so the rows on later steps supply a good disc and the right digest to
    // get that far. The digest of forty letters is well formed: it passes the command-line check
    // and fails only against the disc.
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--data-root", deep.generic_string()}, "data root: cannot resolve the executable's directory"},
      {{"--data-root", root}, "the disc image: no disc under the data root's disks/us; give --data-root, --cue or --chd"},
      {{"--data-root", root, "--cue", (f.t / "none.cue").generic_string()},
       "the disc image: cannot open cue \"" + (f.t / "none.cue").generic_string() + "\": No such file or directory"},
      {{"--data-root", root, "--cue", (f.t / "disc.bin").generic_string()},
       "the disc image: \"" + (f.t / "disc.bin").generic_string() +
           "\" is a BIN track, not a cue sheet: give the .cue file that names it"},
      {{"--data-root", root, "--cue", (f.t / "cut.cue").generic_string(), "--exe-sha1", f.sha1},
       "the disc image: \"" + (f.t / "cut.cue").generic_string() +
           "\" is cut short: only 120 sectors of the 200 its volume declares are in the image"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", std::string(40, 'a')},
       "QUENDRAL.EXE: QUENDRAL.EXE at LBA 23 has another SHA-1 than expected (this is not the disc image the build "
       "was made for)"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--ramhash", "elsewhere/h.json"},
       "--ramhash/--ramlines: not under the data root's build/ directory: " + root + "/elsewhere (data root " +
           root + ")"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--card1", (f.root / "build/a.gme").generic_string()},
       "--card1: foreign card format: use a raw .mcd image"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--card2", (f.root / "build/b.vmp").generic_string()},
       "--card2: foreign card format: use a raw .mcd image"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--save-at", "pass:3", "0", "--save-card", "a/b.mcd"},
       "--save-card: new card needs a plain name and relative subdirectory"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--save-at", "pass:3", "0", "--save-card", "b.mcd",
        "--save-card-from", (f.t / "none.mcd").generic_string()},
       "--save-card-from: seed must be an existing raw card"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--ramhash", "build/c.mcd", "--card1",
        (f.root / "build/c.mcd").generic_string()},
       "--ramhash/--ramlines: an output of the run is a file of a memory card (its image, temporary file or lock)"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--audio-wav", "build/c.mcd.lock", "--card1",
        (f.root / "build/c.mcd").generic_string()},
       "--audio-wav: an output of the run is a file of a memory card (its image, temporary file or lock)"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--audio-wav", "build/h.json", "--ramhash",
        "build/h.json"},
       "--audio-wav: the WAV is a file of --ramhash/--ramlines"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--ramhash", "build/h.json", "--rammask",
        (f.t / "none.mask").generic_string()},
       "--rammask: the mask file is not a plain file of 1 byte to 8 MiB: " + (f.t / "none.mask").generic_string()},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--dump-at", "pass:1", "pic.png"},
       "the picture: --dump-at pass:1: not under the data root's build/ directory: " + root + "/. (data root " +
           root + ")"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--vrel-log", "build/v.log"},
       "--vrel-log: the Vrel link is not supported in the " QOR_VREL_BUILD " build yet (M11: named pipes)"},
      {{"--data-root", root, "--cue", disc, "--exe-sha1", f.sha1, "--spu-snaps", "1,2", "build"},
       "--spu-snaps: needs a sound sink (--audio-wav FILE, --no-audio, or --window with a device)"},
  };
  for (const Case& c : cases) {
    Result r = run(f.t.path, c.args, f.env());
    std::string what = joined(c.args);
    EXPECT_EQ(r.code, 2) << what << joined(r.err);
    ASSERT_FALSE(r.err.empty()) << what;
    // Progress lines may come before it, so only the last line is compared. It must be the error
    // itself, with no usage text behind it.
    EXPECT_EQ(r.err.back(), "pc_game: setup error: " + c.line) << what << joined(r.err);
  }
  // A card of the player's settings is named as the card, with its path: the
  // player gave no --card1.
  const fs::path cfg = f.t / "cfg", card = f.root / "build/mine.gme";
  fs::create_directories(cfg / "qor-pc");
  // The disc is set here too. The command below gives neither a disc nor a card, so both come from
  // the settings.
  write_text(cfg / "qor-pc/config.ini", "[game]\ndisc=" + disc + "\n[cards]\ncard1=" + card.generic_string() + "\n");
  Result mine = run(f.t.path, {"--data-root", root, "--play", "--headless", "--exe-sha1", f.sha1},
                    {"HOME=" + f.home.generic_string(), "XDG_CONFIG_HOME=" + cfg.generic_string(), "XDG_DATA_HOME=" + (f.t / "data").generic_string()});
  EXPECT_EQ(mine.code, 2) << joined(mine.err);
  ASSERT_FALSE(mine.err.empty());
  EXPECT_EQ(mine.err.back(), "pc_game: setup error: card 1 (" + card.generic_string() + "): foreign card format: use a raw .mcd image");
  // Player mode has to find its settings folder, and a relative HOME without XDG folders gives it
  // none. The scripted runs further down manage with a relative HOME when XDG_DATA_HOME is set.
  Result r = run(f.t.path, {"--data-root", root, "--play", "--headless"},
                 {"HOME=relative/home", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
  EXPECT_EQ(r.code, 2);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.back(),
            "pc_game: setup error: player settings: player paths need absolute HOME or XDG_CONFIG_HOME/XDG_DATA_HOME, "
            "and paths shorter than 4096 bytes");
}

// A refusal that follows from the command line alone leaves every file as it
// was: no card made, no log cut short, no settings written.
TEST(Startup, RefusalsComeBeforeAnyFileIsTouched) {
  Fixture f;
  const std::string root = f.root.generic_string(), disc = f.disc.generic_string();
  // The log is put there before each run; the settings file must not exist at any time in this
  // test.
  const fs::path log = f.root / "build/log.csv", config = f.home / ".config/qor-pc/config.ini";
  struct Case {
    // Several rows pair the refused option with valid ones that write files, such as --perf-log
    // and --save-card. If those files were opened before the refusal, the log would be emptied or
    // a card would appear.
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--cue", disc, "--exe-sha1", f.sha1, "--perf-log", "build/log.csv", "--vrel-log", "build/v.log", "--save-at",
        "pass:5", "0", "--save-card", "new.mcd"},
       "pc_game: setup error: --vrel-log: the Vrel link is not supported in the " QOR_VREL_BUILD
       " build yet (M11: named pipes)"},
      {{"--cue", disc, "--exe-sha1", f.sha1, "--perf-log", "build/log.csv", "--spu-snaps", "1", "build"},
       "pc_game: setup error: --spu-snaps: needs a sound sink (--audio-wav FILE, --no-audio, or --window with a device)"},
      {{"--cue", disc, "--exe-sha1", f.sha1, "--perf-log", "build/log.csv", "--vrel-log", "build/log.csv"},
       "pc_game: setup error: --perf-log/--vrel-log: the performance log and the tracing-link log are one file: " +
           log.generic_string()},
      {{"--cue", disc, "--exe-sha1", f.sha1, "--perf-log", "build/log.csv", "--vrel-log", "elsewhere/v.log"},
       "pc_game: setup error: --perf-log/--vrel-log: --vrel-log: not under the data root's build/ directory: " + root +
           "/elsewhere (data root " + root + ")"},
      {{"--launcher", "--cue", disc, "--press", "pass:3", "CROSS"},
       "pc_game: setup error: --press and --press-file need a headless run (the SDL input of --window owns the pad "
       "mask), or --vrel-record"},
      {{"--play", "--headless", "--cue", disc, "--spu-snaps", "1", "build"},
       "pc_game: setup error: --spu-snaps: needs a sound sink (--audio-wav FILE, --no-audio, or --window with a device)"},
  };
  for (const Case& c : cases) {
    // Written anew for each row, so damage done by one run is not carried over to the next.
    write_text(log, "old log\n");
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--data-root", root});
    // No video device: a launcher that opened would end with its own error.
    std::vector<std::string> env = f.env();
    env.push_back("SDL_VIDEO_DRIVER=none-such");
    Result r = run(f.t.path, args, env);
    std::string what = joined(c.args);
    EXPECT_EQ(r.code, 2) << what << joined(r.err);
    // Looks through all the lines, because the place of the message does not matter here.
    EXPECT_NE(std::find(r.err.begin(), r.err.end(), c.line), r.err.end()) << what << joined(r.err);
    std::vector<unsigned char> kept = read_file(log);
    // Compares the contents and not just existence: a log opened for writing would still be there,
    // but empty.
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old log\n") << what;
    // The cards that --save-card makes belong in build/pc/cards, so the whole folder must be
    // absent.
    EXPECT_FALSE(fs::exists(f.root / "build/pc")) << what;
    EXPECT_FALSE(fs::exists(config)) << what;
    EXPECT_FALSE(fs::exists(f.home / ".local/share/qor-pc/card1.mcd")) << what;
  }
}

#ifndef _WIN32  // the X11 and Wayland hint, POSIX signals, a FIFO as the disc
// Without any display the launcher and the game window keep SDL's error and
// say what to do.
TEST(Startup, NoDisplaySaysHowToRunWithoutAWindow) {
  Fixture f;
  const std::string hint =
      "; no display was found (is DISPLAY or WAYLAND_DISPLAY set?): start pc_game from a desktop session, or run it "
      "without a window: pc_game --play --headless --cue FILE (or --chd FILE)";
  std::vector<std::string> env = f.env();
  // Bare names remove the variables from the child, so neither the desktop nor a video driver
  // chosen for the tests can supply a display.
  for (const char* v : {"SDL_VIDEO_DRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) env.push_back(v);
  struct Case {
    std::vector<std::string> args;
    // Only the beginning and the end of the message are fixed. SDL's own error text stands between
    // them and may differ, so it is not compared.
    std::string start;
  } cases[] = {
      {{"--launcher"}, "pc_game: setup error: launcher: SDL_Init: "},
      {{"--play", "--no-launcher", "--cue", f.disc.generic_string(), "--no-audio", "--no-card1"},
       "pc_game: setup error: the picture: --window: SDL_Init: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--data-root", f.root.generic_string()});
    Result r = run(f.t.path, args, env);
    EXPECT_EQ(r.code, 2) << joined(r.err);
    ASSERT_FALSE(r.err.empty());
    const std::string& last = r.err.back();
    EXPECT_EQ(last.rfind(c.start, 0), 0u) << last;
    // Fatal, because the subtraction below would wrap if the line were shorter than the hint.
    ASSERT_GE(last.size(), hint.size());
    EXPECT_EQ(last.substr(last.size() - hint.size()), hint) << last;
  }
}

// Whether the process catches sig (its SigCgt mask in /proc).
bool catches(pid_t pid, int sig) {
  std::vector<unsigned char> status = read_file("/proc/" + std::to_string(pid) + "/status");
  std::string text(status.begin(), status.end());
  std::size_t at = text.find("SigCgt:\t");
  if (at == std::string::npos) return false;
  // The eight characters skipped are "SigCgt:" and its tab. The mask behind them is hexadecimal.
  unsigned long long mask = std::strtoull(text.c_str() + at + 8, nullptr, 16);
  // Signal n is bit n - 1: SIGHUP, number 1, is the lowest bit and SIGTERM, number 15, is bit 14.
  return (mask >> (sig - 1)) & 1;
}

// The open launcher ends on SIGINT, SIGTERM and SIGHUP like every run: with
// 128 + the signal.
TEST(Startup, SignalsEndTheLauncherWith128PlusTheSignal) {
  Fixture f;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // The test forks by itself because run waits for the child to end, while here the child has to
    // be still running when the signal is sent.
    pid_t pid = ::fork();
    if (pid == 0) {
      for (const std::string& e : f.env()) {
        std::size_t eq = e.find('=');
        if (eq == std::string::npos) ::unsetenv(e.c_str()); else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(127);
      ::execl(kGame, kGame, "--data-root", f.root.c_str(), "--launcher", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // The launcher's handlers are in place once SIGHUP is caught (nothing
    // before the launcher catches it); give up after a generous while.
    for (int i = 0; i < 3000 && !catches(pid, SIGHUP); ++i) ::usleep(10000);
    // The loop gives up after 3,000 waits of 10 ms, about 30 seconds. This check is not fatal, so
    // that the child is still signalled and collected below and does not stay behind.
    EXPECT_TRUE(catches(pid, SIGHUP)) << "the launcher did not come up";
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The handler has to lead to a normal exit. A process ended by the signal's default action
    // would report the signal here instead of an exit code.
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) {
      // The codes are 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << sig;
    }
  }
}

TEST(Startup, PlayerModeWithoutADiscPointsToTheSettings) {
  Fixture f;
  fs::path config = f.t / "cfg/qor-pc/config.ini";
  std::vector<std::string> env = {"HOME=" + f.home.generic_string(), "XDG_CONFIG_HOME=" + (f.t / "cfg").generic_string(),
                                  "XDG_DATA_HOME=" + (f.t / "data").generic_string()};
  const std::string tail = ". Choose your own disc there with disc=/absolute/path/to/disc.chd (or disc.cue), or run "
                           "pc_game --play --chd FILE or --play --cue FILE. See docs/playing.md.";
  struct Case {
    // The order matters: the first run finds no settings file and makes it, and the second finds
    // that file with no disc chosen in it.
    const char* first_word;
  } cases[] = {{"created player settings "}, {"no disc is set in "}};
  for (const Case& c : cases) {
    Result r = run(f.t.path, {"--data-root", f.root.generic_string(), "--play", "--headless"}, env);
    EXPECT_EQ(r.code, 2) << joined(r.err);
    // The lines are the data root, the settings path and the advice.
    ASSERT_EQ(r.err.size(), 3u) << joined(r.err);
    EXPECT_EQ(r.err[1], "pc_game: player config: " + config.generic_string());
    EXPECT_EQ(r.err[2], "pc_game: " + std::string(c.first_word) + config.generic_string() + tail);
  }
  EXPECT_TRUE(fs::is_regular_file(config));

  // --no-launcher alone is player mode, and may make the settings file.
  fs::remove(config);
  Result r = run(f.t.path, {"--no-launcher"}, env);
  EXPECT_EQ(r.code, 2) << joined(r.err);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.back(), "pc_game: created player settings " + config.generic_string() + tail);

  // A FIFO in the default disc's place is no disc: it is not waited on.
  fs::create_directories(f.root / "disks/us");
  // Stands where the default disc is looked for. Opening it to read would wait for a writer, and
  // run would then wait for the child without end.
  qor_test::Fifo fifo((f.root / "disks/us/QOR.cue").generic_string());
  ASSERT_TRUE(fifo.ok());
  r = run(f.t.path, {"--data-root", f.root.generic_string(), "--play", "--headless"}, env);
  EXPECT_EQ(r.code, 2) << joined(r.err);
  ASSERT_FALSE(r.err.empty());
  // The settings file exists again from the run before, so this is the wording for a file without
  // a disc.
  EXPECT_EQ(r.err.back(), "pc_game: no disc is set in " + config.generic_string() + tail);
}
#endif

// Up to the frame loop: the disc, the executable, the cards, the first RAM
// checkpoint; the frame loop then stops at the boot task's table, which this
// executable leaves empty.
TEST(Startup, RunsUpToTheFrameLoop) {
  Fixture f;
  const std::string stop = "ps1: boot task handler table: entry 0 of the table at 0x80080894 is 0";
  fs::path data = f.t / "data", cfg = f.t / "cfg";
  fs::create_directories(cfg / "qor-pc");
  // The folder that receives the sound snapshots is made beforehand, as the second case names it
  // as the target of --spu-snaps.
  fs::create_directories(f.root / "build/snaps");
  write_text(cfg / "qor-pc/config.ini", "[game]\ndisc=" + f.disc.generic_string() + "\n[keyboard]\ncross=NoSuchKey\n");
  // A scripted run's card 1 is the card host's default: on Windows in the
  // local application data, whatever HOME and XDG say.
#ifdef _WIN32
  const fs::path local = f.t / "local";
  // Returns the environment to run with and the card file to expect, so the table below reads the
  // same on both platforms.
  auto scripted = [&](std::vector<std::string> env, const fs::path&) {
    env.push_back("LOCALAPPDATA=" + local.generic_string());
    return std::make_pair(env, local / "qor-port/cards/card1.mcd");
  };
#else
  // Elsewhere the environment already decides where the card goes, so both values pass through
  // unchanged.
  auto scripted = [](std::vector<std::string> env, const fs::path& card) { return std::make_pair(env, card); };
#endif
  const auto plain = scripted(f.env(), f.home / ".local/share/qor-pc/card1.mcd");
  const auto relative_home =
      scripted({"HOME=relative/home", "XDG_CONFIG_HOME", "XDG_DATA_HOME=" + (f.t / "xdg").generic_string()},
               f.t / "xdg/qor-pc/card1.mcd");
  // The first two cases share one card: the first run makes it and the second finds it there. The
  // last case takes its disc from the settings and also meets the binding that is no key.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    fs::path card;          // created by the run
    std::string extra_line;  // a line of standard error, "" for none
    std::vector<fs::path> outputs;
  } cases[] = {
      {{"--data-root", f.root.generic_string(), "--cue", f.disc.generic_string(), "--exe-sha1", f.sha1, "--ramhash", "build/h.json"},
       plain.first,
       plain.second,
       "",
       {}},
      {{"--data-root", f.root.generic_string(), "--cue", f.disc.generic_string(), "--exe-sha1", f.sha1, "--ramhash", "build/h.json",
        "--audio-wav", "build/run.wav", "--spu-snaps", "1-2", "build/snaps", "--trace-sound"},
       plain.first,
       plain.second,
       "",
       {f.root / "build/run.wav", f.root / "build/snaps/snaps.txt"}},
      // Card 1 by the card host's own rule, which needs no absolute HOME; no
      // digest given, none checked.
      {{"--data-root", f.root.generic_string(), "--cue", f.disc.generic_string(), "--ramhash", "build/h.json"},
       relative_home.first,
       relative_home.second,
       "",
       {}},
      {{"--data-root", f.root.generic_string(), "--play", "--headless", "--exe-sha1", f.sha1, "--ramhash", "build/h.json",
        "--frames", "5"},
       {"HOME=" + f.home.generic_string(), "XDG_CONFIG_HOME=" + cfg.generic_string(), "XDG_DATA_HOME=" + data.generic_string()},
       data / "qor-pc/card1.mcd",
       "pc_game: config " + (cfg / "qor-pc/config.ini").generic_string() + ":4: invalid keyboard.cross; using default",
       {}},
  };
  for (const Case& c : cases) {
    // An old file would let the checks below pass on an earlier run's checkpoint.
    fs::remove(f.root / "build/h.json");
    Result r = run(f.t.path, c.args, c.env);
    std::string what = joined(c.args);
#ifdef _WIN32
    EXPECT_EQ(r.code, 3) << "abort's exit code" << what << joined(r.err);
#else
    // The program aborts itself at the empty table. On POSIX that is a death by signal, so the
    // exit code is not looked at.
    EXPECT_EQ(r.signal, SIGABRT) << what << joined(r.err);
#endif
    ASSERT_FALSE(r.err.empty()) << what;
    // Shows that the run got as far as the frame loop and did not abort somewhere earlier.
    EXPECT_NE(std::find(r.err.begin(), r.err.end(), stop), r.err.end()) << what << joined(r.err);
    EXPECT_EQ(r.err[0], "pc_game: data root: " + f.root.generic_string());
    if (!c.extra_line.empty()) {
      EXPECT_NE(std::find(r.err.begin(), r.err.end(), c.extra_line), r.err.end()) << joined(r.err);
    }
    // 128 KiB is the size of a raw card image, 16 blocks of 8 KiB, so the card was written in full
    // before the stop.
    EXPECT_EQ(fs::file_size(c.card), 131072u) << c.card;
    for (const fs::path& p : c.outputs) EXPECT_TRUE(fs::is_regular_file(p)) << p;
    std::vector<unsigned char> h = read_file(f.root / "build/h.json");
    std::string hash(h.begin(), h.end());
    // The digest is there even in the case that gives no --exe-sha1, so it is computed from the
    // disc and not copied from the command line.
    EXPECT_NE(hash.find("\"exe_sha1\": \"" + f.sha1 + "\""), std::string::npos) << hash.substr(0, 400);
    // abort need not flush open streams, so checkpoint 0 must already have been written out when
    // the frame loop stops.
    EXPECT_NE(hash.find("{\"n\": 0, \"kind\": \"main\""), std::string::npos) << hash.substr(0, 800);
  }
}

#ifndef _WIN32  // the Linux app menu entry
TEST(Startup, DesktopEntryInstallsAndUninstalls) {
  TempDir t;
  fs::path data = t / "data";
  // XDG_DATA_HOME decides where both files go, which keeps the test out of the real user's menu.
  std::vector<std::string> env = {"HOME=" + (t / "home").generic_string(), "XDG_DATA_HOME=" + data.generic_string()};
  fs::path entry = data / "applications/org.qor1.Orvanta.desktop";
  fs::path icon = data / "icons/hicolor/256x256/apps/org.qor1.Orvanta.png";
  Result r = run(t.path, {"--install-desktop"}, env);
  ASSERT_EQ(r.code, 0) << joined(r.err);
  // Compares the whole output, so these two lines are all that an installation prints on standard
  // output.
  EXPECT_EQ(r.out, "pc_game: app menu entry: " + entry.generic_string() + "\npc_game: icon: " + icon.generic_string() + "\n");
  std::vector<unsigned char> e = read_file(entry);
  std::string text(e.begin(), e.end());
  // The program path stands in quotes, so a folder with spaces stays one argument. The newlines on
  // both sides make the match cover a complete line.
  EXPECT_NE(text.find("\nExec=\"" + std::string(kGame) + "\" --play\n"), std::string::npos) << text;
  // The icon is named without folder or extension. Desktops look it up in the icon theme folders,
  // so it has to equal the file name of the icon installed above.
  EXPECT_NE(text.find("\nIcon=org.qor1.Orvanta\n"), std::string::npos) << text;
  int status = 0;
  // Relies on an outside checker being installed; without it the status is not 0 and the message
  // says where to get it.
  std::string out = shell("desktop-file-validate " + quote(entry.generic_string()), &status);
  EXPECT_EQ(status, 0) << "desktop-file-validate (desktop-file-utils; tools/deps.sh installs it): " << out;
  out = shell("pngcheck " + quote(icon.generic_string()), &status);
  EXPECT_EQ(status, 0) << out;
  // Both the size and the alpha channel are checked, since the icon is filed under 256x256.
  EXPECT_NE(out.find("(256x256, 32-bit RGB+alpha"), std::string::npos) << out;
  // The entry must be the only file in its folder, so a temporary file from writing it would be
  // noticed.
  for (const auto& x : fs::directory_iterator(entry.parent_path()))
    EXPECT_EQ(x.path(), entry) << "left behind";

  r = run(t.path, {"--uninstall-desktop"}, env);
  EXPECT_EQ(r.code, 0) << joined(r.err);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(icon));
  // Run a second time with both files gone: removal has to succeed without anything to remove, and
  // print nothing.
  r = run(t.path, {"--uninstall-desktop"}, env);
  EXPECT_EQ(r.code, 0) << "nothing to remove is fine";
  EXPECT_EQ(r.out, "");
  // Only alone.
  r = run(t.path, {"--install-desktop", "--play"}, env);
  // Together with another option it counts as a command-line error, which has the same exit code
  // as the other usage errors.
  EXPECT_EQ(r.code, 2);
}

#endif
}  // namespace

// Requests to end the process (SIGINT, SIGTERM, SIGHUP). The signal handler
// only records the signal; a watcher thread of its own then calls back in an
// ordinary thread context, where files can be written.
#pragma once

using PcTermWatch = void (*)();

// Installs the handlers, keeping "ignore" for a signal that was ignored
// before, and starts the watcher that calls watch after every request.
// *sigint_ignored tells whether SIGINT was ignored. 0 or -1 (errno) when the
// watcher cannot be started; the handlers are installed either way.
int pc_term_install(PcTermWatch watch, bool* sigint_ignored);
// The recorded signal number, cleared; 0 when none is recorded.
int pc_term_take();
// The recorded signal number, left in place.
int pc_term_pending();
// The exit status of a process ended by a recorded request: 128 + the
// signal (or console event) number.
int pc_term_status(int request);
// Before anything is open that a request must save (the launcher): on, each
// of the three signals that is not ignored ends the process at once with
// 128 + the signal; off puts back what was there.
void pc_term_exit_on_signal(bool on);

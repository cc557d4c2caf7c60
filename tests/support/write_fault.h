// Write-failure shim for tests and figures: a shared library that stands in
// front of the C library's calls that put data into files (write, pwrite,
// writev, pwritev, fsync, fdatasync, fallocate, copy_file_range, sendfile)
// and fails one of them on purpose. Linked into a program (or loaded with
// LD_PRELOAD) it only counts until armed; it counts and fails only calls on
// regular files below one folder, so the test's own output is never touched.
// With LD_PRELOAD, ORVEL_WRITE_FAULT_DIR, _AT (n) and _ERRNO (a number,
// ENOSPC by default) arm it at start.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// From now on the n-th such call (from 1) on a file below folder fails with
// error (every later one succeeds); n 0 only counts; a negative n makes the
// disk full from the -n-th call on: every later call that would take its file
// past its present end fails (overwriting what is there still works).
void WriteFaultArm(const char* folder, long n, int error);
// Counting and failing stop.
void WriteFaultDisarm(void);
// Calls counted since the last arming.
long WriteFaultCalls(void);
// Whether the armed failure has happened.
int WriteFaultFired(void);

#ifdef __cplusplus
}
#endif

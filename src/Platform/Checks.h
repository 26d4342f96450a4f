#ifndef GPUSIM_PLATFORM_CHECKS_H
#define GPUSIM_PLATFORM_CHECKS_H

// The two kinds of internal check. Both are always on: they do not depend on
// NDEBUG, and a failed check never returns.
//
// VARNEX_CHECK(cond, file, line): the framework's own form,
//   "!! Assertion failed in file <file>, line <line>" on standard error, then abort.
// STD_ASSERT(cond, expr, file, line): the standard-assertion form,
//   "Assertion failed: <expr>, file <file>, line <line>" on standard error, then abort.
// The file names and line numbers are the ones the system reports, given
// explicitly so that they do not move with this source.

[[noreturn]] void VarnexCheckFailed(const char* file, int line);
[[noreturn]] void StdAssertFailed(const char* expr, const char* file, int line);

#define VARNEX_CHECK(cond, file, line)                 \
  do {                                                 \
    if (!(cond)) VarnexCheckFailed((file), (line));    \
  } while (0)

#define STD_ASSERT(cond, expr, file, line)                  \
  do {                                                      \
    if (!(cond)) StdAssertFailed((expr), (file), (line));   \
  } while (0)

#endif

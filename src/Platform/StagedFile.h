#ifndef GPUSIM_PLATFORM_STAGEDFILE_H
#define GPUSIM_PLATFORM_STAGEDFILE_H

#include <string>

// An output file that costs an existing file of its name nothing until the
// program commits to it. A regular file (or a name not there yet, also the
// target of a dangling link) is written under a temporary name in its own
// directory and renamed over its name by Publish, so the old contents stay
// until then and are replaced whole. Anything else is written on the name
// itself and opened last, once every staged file has its header:
//   - a device, a pipe or another non-regular file ("late": truncating it
//     loses nothing, opening a pipe waits for its reader);
//   - a regular file that a rename would change in another way than its
//     contents ("in place": one with other hard links, one owned by another
//     user, one in a directory where no temporary file can be made); it is
//     truncated only after every other output is ready.
// A temporary file not yet published is removed when the process exits
// (std::exit, a return from main) and by DiscardStagedFiles.
class StagedFile {
 public:
  enum Way { Unprepared, Staged, Late, InPlace };

  StagedFile() = default;
  ~StagedFile();  // discards an unpublished temporary file
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Decides how the file for `name` is written and, for a staged one, makes
  // its temporary file (empty, with the permissions the final file gets).
  // Returns 0, or the reason (an errno value) the file cannot be made or
  // written (an existing file the process may not write is refused too).
  int Prepare(const char* name);

  Way GetWay() const { return _way; }
  // Where the stream is opened: the temporary file, or the name's target.
  const char* OpenPath() const { return _openPath.c_str(); }
  // Renames the temporary file over its name; nothing for the other ways.
  // Returns 0, or the reason it failed (the temporary file is then removed).
  int Publish();
  // Removes an unpublished temporary file.
  void Discard();

 private:
  Way _way = Unprepared;
  std::string _target;    // the name with its links followed
  std::string _openPath;  // temporary file or target
  int _slot = -1;         // entry in the exit-time list of temporary files
};

// Removes every temporary file not yet published; only async-signal-safe
// calls, so a signal handler may use it before the process ends.
void DiscardStagedFiles();

#endif

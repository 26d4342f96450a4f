/*
 * Runs the real gpusim from tests and inspects what it leaves behind. StartGpusim forks a child
 * that redirects its standard streams, changes to the run folder, optionally sets or unsets one
 * environment variable, arms an alarm and execs the program. RunGpusim calls it, waits for the
 * child, then reads and deletes dir/.stdout and dir/.stderr. ProcessState reads the state letter
 * from /proc, and StopProcess polls it after sending SIGSTOP. The other helpers list a folder,
 * read a whole file and count a result CSV's lines.
 */
#include "Simulator/GpusimProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef GPUSIM_EXE
#error "GPUSIM_EXE must name the gpusim executable"
#endif

std::vector<std::string> NamesIn(const std::string& dir, bool hiddenToo) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  // readdir is reached only when opendir succeeded, so a folder that cannot be opened gives an
  // empty list.
  while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || (!hiddenToo && name[0] == '.')) continue;
    names.push_back(name);
  }
  if (d != nullptr) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CsvCounts CountCsv(const std::string& csv) {
  CsvCounts c;
  std::size_t at = 0;
  while (at < csv.size()) {
    std::size_t end = csv.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = csv.substr(at, end - at);
    // The count is taken only when this line is the file's last; 19 is the length of
    // "#META_DATA,BATCHES=". Text after the final newline is never counted, because of the break
    // above.
    if (line.rfind("#META_DATA,BATCHES=", 0) == 0 && end + 1 == csv.size()) {
      c.batches = std::stoll(line.substr(19));
      c.closed = true;
    } else if (!line.empty() && line[0] != '#') {
      c.observations++;
    }
    at = end + 1;
  }
  return c;
}

char ProcessState(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // pid (name) state ...: the name may hold anything, so look after its end.
  std::size_t end = stat.rfind(')');
  // For "12 (a) b) S 1" rfind finds the last ')', and the state letter 'S' sits two characters
  // after it.
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '\0';
}

bool StopProcess(pid_t pid) {
  if (kill(pid, SIGSTOP) != 0) return false;
  // 30000 polls one millisecond apart give the 30 s limit.
  for (int i = 0; i < 30000; i++) {
    if (ProcessState(pid) == 'T') return true;
    usleep(1000);
  }
  return false;
}

pid_t StartGpusim(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& env, int timeoutSeconds, int* stdoutPipe) {
  std::string outPath = dir + "/.stdout";
  std::string errPath = dir + "/.stderr";
  std::vector<char*> argv;
  std::string exe = GPUSIM_EXE;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Split before the fork: the child does as little as it can before exec.
  std::string::size_type eq = env.find('=');
  std::string envName = env.substr(0, eq);
  std::string envValue = eq == std::string::npos ? "" : env.substr(eq + 1);

  int pipeFds[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of the executed program; only the copy made by dup2 onto
  // descriptor 1 survives exec.
  if (stdoutPipe != nullptr && pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = stdoutPipe != nullptr ? pipeFds[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Status 127 marks a setup failure in the child, before exec.
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!env.empty()) {
      if (eq == std::string::npos)
        unsetenv(envName.c_str());
      else
        setenv(envName.c_str(), envValue.c_str(), 1);
    }
    // With SIGALRM's default action the run ends by a signal, so RunGpusim reports status -1.
    alarm(static_cast<unsigned>(timeoutSeconds));  // survives exec: a hung run is ended
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (stdoutPipe != nullptr) {
    // The parent's write end must close, or the reader never sees end-of-file after the child
    // exits.
    close(pipeFds[1]);
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    *stdoutPipe = pipeFds[0];
  }
  return pid;
}

GpusimResult RunGpusim(const std::vector<std::string>& args, const std::string& dir,
                       const std::string& env, int timeoutSeconds) {
  std::string outPath = dir + "/.stdout";
  std::string errPath = dir + "/.stderr";
  pid_t pid = StartGpusim(args, dir, env, timeoutSeconds);
  int wstatus = 0;
  // Retried on EINTR so a signal to the test process does not lose the child's status.
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  GpusimResult r;
  if (WIFEXITED(wstatus)) {
    r.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    r.signal = WTERMSIG(wstatus);
  }
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return r;
}

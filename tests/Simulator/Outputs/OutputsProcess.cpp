/*
 * Runs the gpusim program as a child process under the shell-like conditions a Launch describes,
 * and returns its exit status or signal and its output. Start forks; the child redirects its
 * descriptors, resets and blocks signals, sets limits and an alarm, then execs. The parent may
 * read a stdout pipe and, through SendSignals, send signals once signalWhen holds. It then reaps
 * the child and reads the captured files. Ended only peeks at the child without reaping it, so
 * Start's waitpid still gets the status.
 */
#include "Simulator/Outputs/OutputsProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Simulator/GpusimProcess.h"

#ifndef GPUSIM_PROGRAM
#error "GPUSIM_PROGRAM must name the gpusim executable"
#endif

namespace {

// True while signal sig waits to be delivered to process pid.
bool Pending(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // SigPnd holds signals pending for the thread and ShdPnd those pending for the whole process;
    // either counts. Both prefixes are 7 characters, so substr(7) is the hex mask.
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    // Signal numbers count from 1, so SIGTERM (15) is bit 14.
    if (mask & (1ull << (sig - 1))) return true;
  }
  return false;
}

// True once process pid has ended (it is not reaped here).
bool Ended(pid_t pid) {
  siginfo_t info;
  info.si_pid = 0;
  // WNOWAIT leaves the child waitable for Start. A failing waitid also counts as ended. si_pid is
  // zeroed first because it stays 0 when the child is still running.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// Sends launch.signals once launch.signalWhen() holds, while pid runs.
void SendSignals(const Launch& launch, pid_t pid) {
  for (;;) {
    if (Ended(pid)) return;
    if (launch.signalWhen()) break;
    usleep(2000);
  }
  for (int sig : launch.signals) {
    kill(pid, sig);
    // Two alike signals sent before the first is delivered would be one.
    for (int tries = 0; tries < 2000 && !Ended(pid) && Pending(pid, sig); tries++) usleep(1000);
    usleep(20000);
  }
}

}  // namespace

Outcome Start(const Launch& launch) {
  // Only this default file is removed after the run; a path the test chose is kept.
  std::string outPath = launch.stdoutPath.empty() ? launch.dir + "/.stdout" : launch.stdoutPath;
  std::string errPath = launch.dir + "/.stderr";
  int pipeFds[2] = {-1, -1};
  if (launch.stdoutPipe && pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    std::string exe = GPUSIM_PROGRAM;
    std::vector<std::string> args = launch.args;
    std::vector<char*> argv{&exe[0]};
    for (std::string& a : args) {
      std::string::size_type at = a.find("<pid>");
      // Only the first "<pid>" is replaced. The child's pid is also the program's pid after exec.
      if (at != std::string::npos) a.replace(at, 5, std::to_string(getpid()));  // exec keeps it
      argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    int in = open("/dev/null", O_RDONLY);
    int out = pipeFds[1];
    if (!launch.stdoutPipe) {
      int flags = O_WRONLY | O_CREAT | (launch.appendStdout ? O_APPEND : O_TRUNC);
      out = open(outPath.c_str(), flags, 0644);
    }
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Any setup failure ends the child with status 127 before exec.
    if (in < 0 || out < 0 || err < 0 || chdir(launch.dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Keeping the read end open here would stop the program's writes from failing once the test
    // closes its own read end.
    if (launch.stdoutPipe) {
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    // These run after dup2, so the descriptor is really missing at exec.
    if (launch.closeStdin) close(0);
    if (launch.closeStdout) close(1);
    if (launch.closeStderr) close(2);
    // With the default SIGPIPE, writing to a closed pipe kills the program, as it would under a
    // shell.
    signal(SIGPIPE, SIG_DFL);
    // The stop signals a test sends reach the program also when the tests
    // run as a background job, which starts with SIGINT ignored.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (launch.fileSizeLimit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(launch.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a killed process
    }
    for (int sig : launch.ignoredSignals) signal(sig, SIG_IGN);
    if (!launch.blockedSignals.empty()) {
      sigset_t blocked;
      sigemptyset(&blocked);
      for (int sig : launch.blockedSignals) sigaddset(&blocked, sig);
      // The blocked mask survives exec, so the raised signals stay pending into the new program.
      pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
      if (launch.pendingAtExec)
        for (int sig : launch.blockedSignals) raise(sig);
    }
    alarm(static_cast<unsigned>(launch.timeoutSeconds));  // survives exec: a hung run is ended
    execv(argv[0], argv.data());
    _exit(127);
  }

  if (launch.startedPid != nullptr) *launch.startedPid = pid;
  Outcome r;
  if (launch.stdoutPipe) {
    // Without this close, read would never see end of file once the child is done.
    close(pipeFds[1]);
    char buffer[4096];
    bool open = true;
    while (open) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      r.out.append(buffer, static_cast<std::size_t>(n));
      // Leaving the loop closes the read end, so the program's later writes hit a closed pipe.
      if (!launch.closePipeAfter.empty() && r.out.find(launch.closePipeAfter) != std::string::npos)
        open = false;
    }
    close(pipeFds[0]);
  }
  if (launch.signalWhen) SendSignals(launch, pid);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  // status stays -1 when the program was ended by a signal.
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  if (!launch.stdoutPipe) r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  if (launch.stdoutPath.empty()) unlink(outPath.c_str());
  unlink(errPath.c_str());
  return r;
}

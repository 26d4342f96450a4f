#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Simulator/GpusimProcess.h"
#include "Simulator/Outputs/OutputsProcess.h"

namespace {




bool Present(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

// A result file that is the program's own standard output would get the
// status lines mixed into the results: refused at start-up, like two
// outputs naming one file, whatever name reaches it.
TEST(ResultFileOnStandardOutput, IsRefusedBeforeAnyReplication) {
  struct Case {
    std::vector<std::string> args;
    std::string stdoutName;  // in the run's directory; empty: a pipe
    bool append;
    std::string err;
  };
  const std::string tail = "\" and standard output are one file; each output needs a file of its own\n";
  const std::vector<Case> cases = {
      {{"-a", "/dev/stdout"}, "out.txt", false, "ERROR: The CSV result file (-a) \"/dev/stdout" + tail},
      {{"-b", "/dev/stdout"}, "out.txt", false, "ERROR: The binary result file (-b) \"/dev/stdout" + tail},
      {{"-a", "out.txt"}, "out.txt", true, "ERROR: The CSV result file (-a) \"out.txt" + tail},
      {{"-a", "r.csv", "-b", "/proc/self/fd/1"}, "", false,
       "ERROR: The binary result file (-b) \"/proc/self/fd/1" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " > " + c.stdoutName);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-N", "2"};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.dir = dir;
    launch.stdoutPipe = c.stdoutName.empty();
    if (!launch.stdoutPipe) launch.stdoutPath = dir + "/" + c.stdoutName;
    launch.appendStdout = c.append;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // Only the option echoes reached standard output.
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("#VARNEX"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("VARNEX_SIM_BIN_FILE"), std::string::npos) << r.out;
    EXPECT_FALSE(Present(dir + "/r.csv"));
  }
  // The null device is no file of anyone's: accepted as both.
  std::string dir = MakeTempDir();
  Launch quiet;
  quiet.args = {"-N", "2", "-a", "/dev/null"};
  quiet.dir = dir;
  quiet.stdoutPath = "/dev/null";
  Outcome r = Start(quiet);
  EXPECT_EQ(r.status, 0) << r.err;

}

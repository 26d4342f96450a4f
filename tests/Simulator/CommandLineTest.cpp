// The command line as a user meets it: the real gpusim, its standard output,
// standard error and exit status.
//
// Accepted options are checked through their echo lines: a row ends with an
// option the parser rejects, so the program stops right after parsing and
// what it printed is exactly the parser's work.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "Simulator/GpusimProcess.h"

namespace {

// The exact text the program prints on standard error after every rejection. It is compared byte
// for byte, so the trailing spaces after "trace" and the final blank line count.
const char* const Usage =
    "Valid Options\n"
    "-a <name>: write ASCII output to file <name>\n"
    "-b <name>: write binary output to file <name>\n"
    "-c <num>: Client identification number (default=0)\n"
    "-e <num>: Experiment to run, 'Experiment 1' is num=0 (default = 0)\n"
    "-f <name>: Trace file name (default=<stdout>)\n"
    "-m: Enable Varnex trace \n"
    "-l <num>: Trace Level (1, 2,3,4 [default=1])\n"
    "-x: Enable XML trace \n"
    "-n <num>: Num observations sent in 1 update to SimMgr. (default=1000)\n"
    "-N <num>: Maximum number of batches to run (default=infinite)\n"
    "-p <num>: Communication port of network server (default=10000)\n"
    "-r <num>: Random Number Generator (0 = Lagged Fibonacci[default], 1 = Tausworthe, 2 = "
    "Mersenne Twister\n"
    "-s <num>: Random Number Seed (31415[default])\n"
    "-t <num>: Simulation Type (1 = Terminating[default] 0 = Steady State)\n"
    "-w: Simulator will wait to send output until socket connection is established.\n"
    "\n";

// The last line on standard error after Usage, whichever option was rejected.
const char* const ParseError = "ERROR: Parsing command line options\n";

// One refused command line: what names the row in the trace, args follow the program name, out is
// the whole standard output, and parserLine comes before Usage and ParseError on standard error.
struct Rejected {
  const char* what;
  std::vector<std::string> args;
  std::string out;         // echoes of the options accepted before the rejection
  std::string parserLine;  // the parser's own line on standard error (may be empty)
};

// Builds the long arguments of the length rows: "-a" followed by Repeat('q', 127) is 129
// characters, one over the limit.
std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// The line for "-z", which most rows end with so that the program stops right after parsing.
const std::string Unrecognized = "ERROR: Unrecognized Command Line option: -z\n";

// Rows with numbers traced: "-e-1" echoes 4294967295 and "-s-5" echoes 4294967291 (2^32 minus 5).
// The port keeps 16 signed bits, so 40000 gives 40000-65536 = -25536 and 70000 gives 70000-65536 =
// 4464. A separate "-1" after "-p" starts with a dash and is not taken, which ends that row.
// Report sizes are accepted only from 1 to 22369619.
std::vector<Rejected> RejectedRows() {
  // "-a" followed by 126 characters is exactly 128 characters, the longest glued argument
  // accepted.
  std::string name126 = Repeat('n', 126);
  // Longer than the limit, but the rows pass it as a separate parameter, where the length rule is
  // not applied.
  std::string name129 = Repeat('p', 129);
  return {
      {"no argument", {}, "", "ERROR: No command line options specified\n"},
      {"argument of 129 characters", {"-a" + Repeat('q', 127)}, "",
       "ERROR: Command Line Argument Too Long, Limited to 128 Characters\n"},
      {"129 characters after 128 accepted ones", {"-a" + name126, "-N" + Repeat('1', 127)},
       "ASCIIFilename: " + name126 + "\n",
       "ERROR: Command Line Argument Too Long, Limited to 128 Characters\n"},
      {"argument of exactly 128 characters", {"-a" + name126, "-z"},
       "ASCIIFilename: " + name126 + "\n", Unrecognized},
      {"separate parameter escapes the length rule", {"-a", name129, "-z"},
       "ASCIIFilename: " + name129 + "\n", Unrecognized},
      {"every echo, separate and glued parameters",
       {"-a", "out.csv", "-bout.bin", "-c", "7", "-e3", "-f", "tr", "-l", "3", "-m", "-x", "-n50",
        "-N", "4", "-p", "12345", "-r", "1", "-s", "99", "-t", "0", "-w", "-O", "f:x:1.5", "-z"},
       "ASCIIFilename: out.csv\nBinFilename: out.bin\nClientID: 7\nExperiment: 3\n"
       "TraceFile: tr\nTraceLevel: 3\nReportSize: 50\nMax Number of Batches: 4\n"
       "Port: 12345\nRandom Number Generator: Tausworthe\nRandom Number Seed: 99\n"
       "Is Terminating Simulation: 0\nWait For Socket Enabled\nOverrideString is f:x:1.5\n",
       Unrecognized},
      {"later occurrences replace earlier ones",
       {"-a", "one", "-a", "two", "-O", "s:a:1", "-O", "s:b:2", "-r2", "-r", "0", "-z"},
       "ASCIIFilename: one\nASCIIFilename: two\nOverrideString is s:a:1\n"
       "OverrideString is s:b:2\nRandom Number Generator: Mersenne Twister\n"
       "Random Number Generator: Lagged Fibonacci\n",
       Unrecognized},
      {"numbers read as atoi reads them",
       {"-c", "  +12abc", "-r", "abc", "-t", "x", "-N-4", "-N", "0", "-l", "-", "-z"},
       "ClientID: 12\nRandom Number Generator: Lagged Fibonacci\nIs Terminating Simulation: 0\n"
       "Max Number of Batches: -4\nMax Number of Batches: 0\n",
       "Expect a parameter after '-l'\n"},
      {"unsigned 32-bit experiment and seed", {"-e-1", "-s-5", "-s", "4294967295", "-z"},
       "Experiment: 4294967295\nRandom Number Seed: 4294967291\nRandom Number Seed: 4294967295\n",
       Unrecognized},
      {"long digit strings keep their low 32 bits",
       {"-s", "99999999999999999999999", "-c", "4294967296", "-e", "4294967297",
        "-N-99999999999999999999", "-z"},
       "Random Number Seed: 4135583743\nClientID: 0\nExperiment: 1\n"
       "Max Number of Batches: -1661992959\n",
       Unrecognized},
      {"port cut to 16 bits", {"-p", "40000", "-p70000", "-p", "65535", "-p", "-1", "-z"},
       "Port: -25536\nPort: 4464\nPort: -1\n", "Expect a parameter after '-p'\n"},
      {"non-options are skipped", {"alpha", "-N", "2", "beta", "gamma", "-z"},
       "Max Number of Batches: 2\n", Unrecognized},
      {"lone dash", {"-N", "1", "-"}, "Max Number of Batches: 1\n",
       "ERROR: Unrecognized Command Line option: -\n"},
      {"unknown letter with a parameter", {"-q", "5"}, "",
       "ERROR: Unrecognized Command Line option: -q\n"},
      {"unknown glued option printed whole", {"-zeta"}, "",
       "ERROR: Unrecognized Command Line option: -zeta\n"},
      {"letters are case sensitive", {"-A", "x"}, "",
       "ERROR: Unrecognized Command Line option: -A\n"},
      {"required parameter missing at the end", {"-a"}, "", "Expect a parameter after '-a'\n"},
      {"separate parameter starting with a dash is not taken", {"-s", "-5"}, "",
       "Expect a parameter after '-s'\n"},
      {"-w takes no parameter", {"-w", "5"}, "", "Did not expect a parameter after '-w'\n"},
      {"-m takes no parameter", {"-m", "trace.txt"}, "", "Did not expect a parameter after '-m'\n"},
      {"-x glued parameter", {"-xyz"}, "", "Did not expect a parameter after '-x'\n"},
      {"-r above the range", {"-r", "3"}, "", ""},
      {"-r below the range", {"-N", "1", "-r-1"}, "Max Number of Batches: 1\n", ""},
      {"-O without parameter counts as absent", {"-O", "-z"}, "", Unrecognized},
      {"-O without parameter keeps an earlier text", {"-O", "s:a:1", "-O", "-z"},
       "OverrideString is s:a:1\n", Unrecognized},
      {"-O glued", {"-Os:b:2", "-z"}, "OverrideString is s:b:2\n", Unrecognized},
      {"report size 0 refused", {"-n0"}, "",
       "ERROR: Report size (-n) must be between 1 and 22369619, not 0\n"},
      {"negative report size refused", {"-n-5"}, "",
       "ERROR: Report size (-n) must be between 1 and 22369619, not -5\n"},
      {"report size above the message limit refused", {"-n", "22369620"}, "",
       "ERROR: Report size (-n) must be between 1 and 22369619, not 22369620\n"},
      {"report size at both limits accepted", {"-n", "1", "-n", "22369619", "-z"},
       "ReportSize: 1\nReportSize: 22369619\n", Unrecognized},
  };
}

// Relative output names given to RunGpusim are checked under dir, so each test reads and writes
// only its own folder.
class CommandLine : public ::testing::Test {
 protected:
  // SetUp runs before each TEST_F, so every test gets a new folder. The rows inside one test share
  // it.
  void SetUp() override { dir = MakeTempDir(); }
  std::string dir;
};

// Each row must exit with 1, print only its echoes on standard output, and print its own line (if
// any), the usage text and the parse error on standard error.
TEST_F(CommandLine, RejectedArgumentsPrintTheirLineThenUsageAndExitWithOne) {
  for (const Rejected& row : RejectedRows()) {
    SCOPED_TRACE(row.what);
    GpusimResult r = RunGpusim(row.args, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.parserLine + Usage + ParseError);
  }
}

// The rejected "-n0" comes after -a and -b. Neither file may exist afterwards, so parsing must end
// before any output is opened.
TEST_F(CommandLine, RejectedOptionsCreateNoFile) {
  GpusimResult r = RunGpusim({"-a", "run.csv", "-b", "run.bin", "-n0"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(access((dir + "/run.csv").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/run.bin").c_str(), F_OK), 0);
}

// An accepted command line runs to its normal end. What the start-up and the
// run print in between depends on the model; the frame does not.
TEST_F(CommandLine, AcceptedCommandLineRunsToTheGoodExit) {
  // args is the command line; echoes is the exact start of standard output that the parser prints
  // for it.
  struct Accepted {
    std::vector<std::string> args;
    std::string echoes;
  };
  // The second row holds a skipped non-option and a trailing "-O" that counts as absent, so the
  // line is still accepted.
  std::vector<Accepted> rows = {
      {{"-N", "1"}, "Max Number of Batches: 1\n"},
      {{"ignored", "-N1", "-n", "1", "-O"}, "Max Number of Batches: 1\nReportSize: 1\n"},
      // Devices are no files that two outputs could spoil.
      {{"-N", "1", "-a", "/dev/null", "-b", "/dev/null"},
       "Max Number of Batches: 1\nASCIIFilename: /dev/null\nBinFilename: /dev/null\n"},
      {{"-N", "1", "-a", "x.csv", "-b", "x.bin", "-f", "x", "-l", "0"},
       "Max Number of Batches: 1\nASCIIFilename: x.csv\nBinFilename: x.bin\nTraceFile: x\n"
       "TraceLevel: 0\n"},
  };
  // (.*\n)* lets the model print any lines before "Actions fired"; $ requires the good-exit line
  // to end the output.
  const std::regex closing(
      "SIMULATOR::Preparing to run\\(\\)\n(.*\n)*Actions fired: [0-9]+\n"
      "CPU time \\(s\\): [-+.e0-9]+\nSIMULATOR::MAIN\\(\\)-GOOD EXIT\n$");
  // The rows run in order, but ASSERT_EQ ends the whole test at the first row whose echoes differ.
  for (const Accepted& row : rows) {
    SCOPED_TRACE(row.args[0]);
    GpusimResult r = RunGpusim(row.args, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n");
    // Compares only the first echoes.size() characters, so the echoes must open standard output.
    ASSERT_EQ(r.out.compare(0, row.echoes.size(), row.echoes), 0) << r.out;
    // regex_search rather than regex_match, because start-up lines may come between the echoes and
    // "Preparing to run()".
    EXPECT_TRUE(std::regex_search(r.out.substr(row.echoes.size()), closing)) << r.out;
  }
}

// Standard output of a whole run, line by line: the echoes, the override
// line, the affects-list builder that SIMTEST chooses (none for a number
// other than 0, 1 and 2; an empty value reads as 0) and its time, which is
// printed whatever was built, then the lines of main and Run. <t> stands for
// a number of seconds.
TEST_F(CommandLine, StartUpAndRunLinesInOrder) {
  // env is passed as RunGpusim's third argument. Both "SIMTEST" and "SIMTEST=" rows occur, and the
  // expected outputs differ between them.
  struct Row {
    std::string env;
    std::vector<std::string> args;
    std::string out;
  };
  const std::string builder = "GenerateConnectivityList()\n";
  const std::string oldBuilder = "GenerateConnectivityListOld()\n";
  const std::string time = "GenerateConnectivityList() Time=<t>\n";
  // Actions fired is exactly 112 for the builders; the SIMTEST=7 row, which builds nothing,
  // expects 2.
  const std::string closing =
      "SIMULATOR::Preparing to run()\nActions fired: 112\nCPU time (s): <t>\n"
      "SIMULATOR::MAIN()-GOOD EXIT\n";
  const std::string batches = "Max Number of Batches: 2\n";
  const std::vector<Row> rows = {
      {"SIMTEST", {"-N", "2"}, batches + builder + time + closing},
      {"SIMTEST=2", {"-N", "2"}, batches + builder + time + closing},
      {"SIMTEST=1", {"-N", "2"}, batches + oldBuilder + time + closing},
      {"SIMTEST=0", {"-N", "2"}, batches + oldBuilder + time + closing},
      {"SIMTEST=", {"-N", "2"}, batches + oldBuilder + time + closing},
      {"SIMTEST= 2", {"-N", "2"}, batches + builder + time + closing},
      // Only the two initially scheduled dispatches fire.
      {"SIMTEST=7", {"-N", "2"},
       batches + time + "SIMULATOR::Preparing to run()\nActions fired: 2\nCPU time (s): <t>\n"
                        "SIMULATOR::MAIN()-GOOD EXIT\n"},
      {"SIMTEST", {"-N", "2", "-O", "s:size:13"},
       batches + "OverrideString is s:size:13\nOverriding global variables in simulator\n" +
           builder + time + closing},
      {"SIMTEST", {"-s", "0", "-r", "2", "-N2"},
       "Random Number Seed: 0\nRandom Number Generator: Mersenne Twister\n" + batches + builder +
           time + closing},
  };
  // Needs a leading digit, then digits, signs, dots or 'e', so both "0.004" and "1e-05" match.
  const std::string seconds = "[0-9][-+.e0-9]*";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.env);
    GpusimResult r = RunGpusim(row.args, dir, row.env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n");
    // The expected text as a pattern: literal, with <t> for the seconds.
    std::string pattern;
    // Turns the expected text into a regex. "<t>" becomes the seconds pattern; for example
    // "Time=<t>\n" becomes "Time=" + seconds + "\n".
    for (std::size_t at = 0; at < row.out.size();) {
      // Near the end of the text, compare looks at fewer than 3 characters, which never equal
      // "<t>", so no read goes past the end.
      if (row.out.compare(at, 3, "<t>") == 0) {
        pattern += seconds;
        at += 3;
        continue;
      }
      char c = row.out[at++];
      // Escapes each regex metacharacter, so "run()" becomes "run\(\)" and matches literally.
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
      pattern += c;
    }
    // regex_match needs the whole output to fit, so an extra or missing line fails the row.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(pattern))) << r.out;
  }
}

// Output files that cannot hold the run are refused before any replication:
// two outputs naming one file (in any spelling, through a link) are refused
// before a file is made or truncated; a file whose header cannot be written
// is refused as soon as it is made.
TEST_F(CommandLine, OutputFilesThatCannotHoldTheRunAreRefused) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  // The shared ending of every error for two outputs that name one file.
  const std::string sameTail = " are one file; each output needs a file of its own\n";
  // In each expected error the CSV file is named before the binary file, whatever their order on
  // the command line. The trace file (-f) is named with ".txt" added, so "-f kept" collides with
  // "kept.txt".
  const std::vector<Row> rows = {
      {{"-a", "kept", "-b", "kept"},
       "ERROR: The CSV result file (-a) \"kept\" and the binary result file (-b) \"kept\"" +
           sameTail},
      {{"-a", "kept", "-b", "./kept"},
       "ERROR: The CSV result file (-a) \"kept\" and the binary result file (-b) \"./kept\"" +
           sameTail},
      {{"-b", "alias", "-a", "kept"},
       "ERROR: The CSV result file (-a) \"kept\" and the binary result file (-b) \"alias\"" +
           sameTail},
      {{"-a", "new", "-b", "../" + dir.substr(dir.rfind('/') + 1) + "/new"},
       "ERROR: The CSV result file (-a) \"new\" and the binary result file (-b) \"../" +
           dir.substr(dir.rfind('/') + 1) + "/new\"" + sameTail},
      {{"-a", "kept.txt", "-f", "kept"},
       "ERROR: The CSV result file (-a) \"kept.txt\" and the text trace file (-f) \"kept.txt\"" +
           sameTail},
      {{"-m", "-f", "new", "-b", "new.txt"},
       "ERROR: The binary result file (-b) \"new.txt\" and the text trace file (-f) \"new.txt\"" +
           sameTail},
      {{"-a", "/dev/full"},
       "ERROR: Writing the CSV result file /dev/full failed; the file is incomplete\n"},
      {{"-b", "/dev/full", "-a", "new"},
       "ERROR: Writing the binary result file /dev/full failed; the file is incomplete\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.err);
    // Each row rewrites both files with the same text, so the checks below show that this row left
    // them untouched.
    for (const char* name : {"kept", "kept.txt"}) {
      FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs("an earlier run\n", f);
      std::fclose(f);
    }
    // symlink fails if the name exists, so the previous row's link is removed first; alias always
    // points to kept.
    unlink((dir + "/alias").c_str());
    ASSERT_EQ(symlink("kept", (dir + "/alias").c_str()), 0);
    // "-N 2" goes first, so every row would be a short, accepted run if the output check let it
    // through.
    std::vector<std::string> args = {"-N", "2"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    GpusimResult r = RunGpusim(args, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, row.err);
    // No "Preparing to run" shows that the refusal came before the run started.
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir + "/kept"), "an earlier run\n");
    EXPECT_EQ(ReadFile(dir + "/kept.txt"), "an earlier run\n");
    // Only the one-file rows must leave no new or new.txt behind; a /dev/full row can make "new"
    // before it fails.
    if (row.err.find("one file") != std::string::npos) {
      EXPECT_NE(access((dir + "/new").c_str(), F_OK), 0);
      EXPECT_NE(access((dir + "/new.txt").c_str(), F_OK), 0);
    }
    // Removes "new", which a /dev/full row may have made, so that a later row's absence check
    // starts from an empty name.
    unlink((dir + "/new").c_str());
  }
}

}  // namespace

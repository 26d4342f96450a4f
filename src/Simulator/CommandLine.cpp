/*
 * Turns argv into SimulatorClass settings, echoing each accepted value to stdout. It returns 1 at
 * the first malformed, unknown, over-long or out-of-range argument, with a message on stderr for
 * each case except a bad -r, and 0 otherwise. Numbers go through ReadNumber, which never has
 * undefined behaviour. ReadCommandLineInt makes ReadInt available outside this file.
 */
#include <cstdint>
#include <cstring>
#include <iostream>

#include "BaseClasses/Utility.h"
#include "Simulator/SimulatorClass.h"

namespace {

// The length check runs before the '-' test, so even an over-long non-option argument fails the
// whole parse.
const std::size_t MaxArgumentLength = 128;

// Reads a number the way atoi does (leading blanks, an optional sign, decimal
// digits up to the first other character, 0 when there are none), but
// without undefined behaviour on long digit strings: the value is
// accumulated modulo 2^64 and its low 32 bits are kept.
std::uint32_t ReadNumber(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') p++;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    p++;
  }
  // The unsigned 64-bit accumulator wraps on overflow instead of invoking undefined behaviour.
  std::uint64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10u + static_cast<std::uint64_t>(*p - '0');
    p++;
  }
  // Negation modulo 2^64. For example, "-5" becomes 2^64-5, whose low 32 bits 0xFFFFFFFB the cast
  // in ReadInt turns back into -5.
  if (negative) value = ~value + 1u;
  // Keeps only the low 32 bits, so "4294967297" reads as 1.
  return static_cast<std::uint32_t>(value);
}

int ReadInt(const char* text) { return static_cast<int>(ReadNumber(text)); }

}  // namespace

int ReadCommandLineInt(const char* text) { return ReadInt(text); }

short SimulatorClass::ParseCommandLineOptions(int argc, char** argv) {
  // Cleared first, so a -N from an earlier call does not carry over.
  MaxNumOfBatches = 0;
  bool traceFileOrLevelGiven = false;

  if (argc <= 1) {
    std::cerr << "ERROR: No command line options specified" << std::endl;
    return 1;
  }

  // The bare-option branch can advance i to consume the next argument as a parameter.
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    std::size_t length = std::strlen(arg);
    if (length > MaxArgumentLength) {
      std::cerr << "ERROR: Command Line Argument Too Long, Limited to " << MaxArgumentLength
                << " Characters\n";
      std::cerr.flush();
      return 1;
    }
    // An empty argument also lands here, because its first character is the terminator.
    if (arg[0] != '-') continue;  // not an option: skipped silently

    char letter = arg[1];
    const char* param = nullptr;
    // "-a name" takes the next argument unless it starts with '-', while "-aname" uses the rest of
    // its own text. A lone "-" gets letter '\0' and no parameter, so it is reported as
    // unrecognized.
    if (length == 2) {
      if (i + 1 < argc && argv[i + 1][0] != '-') param = argv[++i];
    } else if (length > 2) {
      param = arg + 2;
    }

    // Options that take no parameter.
    if (letter == 'm' || letter == 'x' || letter == 'w') {
      // Because a bare flag swallows a following non-option argument, "-m foo" fails here.
      if (param != nullptr) {
        std::cerr << "Did not expect a parameter after '-" << letter << "'\n";
        std::cerr.flush();
        return 1;
      }
      if (letter == 'm') {
        EnableVarnexTrace = true;
      } else if (letter == 'x') {
        EnableXMLTrace = true;
      } else {
        WaitForSocket = true;
        std::cout << "Wait For Socket Enabled" << std::endl;
      }
      continue;
    }

    // -O: the parameter is optional; without one the option counts as absent.
    if (letter == 'O') {
      if (param != nullptr) {
        ReplaceName(OverrideString, param);
        std::cout << "OverrideString is " << OverrideString << std::endl;
      }
      continue;
    }

    // The letter is checked before the parameter, so an unknown option gets the unrecognized
    // message even when nothing follows it.
    switch (letter) {
      case 'a': case 'b': case 'c': case 'e': case 'f': case 'l':
      case 'n': case 'N': case 'p': case 'r': case 's': case 't':
        break;
      default:
        std::cerr << "ERROR: Unrecognized Command Line option: " << arg << "\n";
        std::cerr.flush();
        return 1;
    }
    if (param == nullptr) {
      std::cerr << "Expect a parameter after '-" << letter << "'\n";
      std::cerr.flush();
      return 1;
    }

    switch (letter) {
      case 'a':
        ReplaceName(ASCIIFilename, param);
        std::cout << "ASCIIFilename: " << ASCIIFilename << std::endl;
        break;
      case 'b':
        ReplaceName(BinFilename, param);
        std::cout << "BinFilename: " << BinFilename << std::endl;
        break;
      case 'c':
        MyClientID = ReadInt(param);
        std::cout << "ClientID: " << MyClientID << std::endl;
        break;
      case 'e':
        TheExperimentNumber = ReadNumber(param);
        std::cout << "Experiment: " << TheExperimentNumber << std::endl;
        break;
      case 'f':
        ReplaceName(TraceFilename, param);
        traceFileOrLevelGiven = true;
        std::cout << "TraceFile: " << TraceFilename << std::endl;
        break;
      case 'l':
        TraceLevel = ReadInt(param);
        traceFileOrLevelGiven = true;
        std::cout << "TraceLevel: " << TraceLevel << std::endl;
        break;
      case 'n': {
        // A report holds ReportSize observations per variable: below 1 the
        // report would never be complete, and above the limit its message
        // length no longer fits in 32 bits.
        vlong size = ReadInt(param);
        if (size < 1 || size > MAX_REPORT_SIZE) {
          std::cerr << "ERROR: Report size (-n) must be between 1 and " << MAX_REPORT_SIZE
                    << ", not " << size << "\n";
          std::cerr.flush();
          return 1;
        }
        ReportSize = size;
        std::cout << "ReportSize: " << ReportSize << std::endl;
        break;
      }
      case 'N':
        MaxNumOfBatches = ReadInt(param);
        std::cout << "Max Number of Batches: " << MaxNumOfBatches << std::endl;
        break;
      case 'p':
        // Only the low 16 bits are kept, so "70000" gives 70000 & 0xFFFF = 4464.
        SocketPort = static_cast<short>(ReadNumber(param) & 0xFFFFu);
        std::cout << "Port: " << SocketPort << std::endl;
        break;
      case 'r': {
        int kind = ReadInt(param);
        // An out-of-range generator number fails the parse with no message printed.
        if (kind < LAGGED_FIBONACCI || kind >= MAX_NUM_GENERATORS) return 1;
        RandomNumberGenerator = static_cast<RandomNumberGeneratorType>(kind);
        std::cout << "Random Number Generator: " << to_string(RandomNumberGenerator) << std::endl;
        break;
      }
      case 's':
        RandomNumberSeed = ReadNumber(param);
        std::cout << "Random Number Seed: " << RandomNumberSeed << std::endl;
        break;
      case 't':
        isTerminatingSimulation = ReadInt(param);
        std::cout << "Is Terminating Simulation: " << isTerminatingSimulation << std::endl;
        break;
    }
  }

  // A trace file or level alone asks for the text trace.
  if (traceFileOrLevelGiven && !EnableVarnexTrace && !EnableXMLTrace) EnableVarnexTrace = true;
  return 0;
}

void SimulatorClass::PrintUsage() {
  std::cerr << "Valid Options\n"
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
               "-r <num>: Random Number Generator (0 = Lagged Fibonacci[default], 1 = Tausworthe, "
               "2 = Mersenne Twister\n"
               "-s <num>: Random Number Seed (31415[default])\n"
               "-t <num>: Simulation Type (1 = Terminating[default] 0 = Steady State)\n"
               "-w: Simulator will wait to send output until socket connection is established.\n"
            << std::endl;
}

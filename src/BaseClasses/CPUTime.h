#ifndef CPUTIME_H
#define CPUTIME_H

// Processor-time stopwatch of a run.
class CPUTime {
 public:
  CPUTime() : _initialCPUClock(0.0), _initialSYSClock(0.0) {}

  void Start();
  // Processor seconds of this process since Start.
  double GetTime() const;

 private:
  double _initialCPUClock;  // processor seconds at Start
  double _initialSYSClock;  // kept at 0
};

#endif

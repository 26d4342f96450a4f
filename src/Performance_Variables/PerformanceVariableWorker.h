#ifndef PERFORMANCEVARIABLEWORKER_H
#define PERFORMANCEVARIABLEWORKER_H

class BaseModelClass;

// Rate-reward worker: earns reward over time for one tuple of submodel
// instances of its variable. Concrete workers come from generated code.
class PerformanceVariableWorker {
 public:
  // Entry m: address of the concrete worker's own pointer for the m-th
  // submodel name of its variable; the variable writes the instance there.
  BaseModelClass*** TheModelPtr;
  int NumModels;
  int lastQualification;
  char* Name;  // new[] copy; released by the generated node with the worker
  int Trace;
  int Number;  // position in the variable's worker list
  int id;      // the owning variable's id
  double Reward;
  double RewardSqr;
  double RewardFraction;
  double Start;
  double Stop;

  PerformanceVariableWorker();
  virtual ~PerformanceVariableWorker();
  virtual double Reward_Function() = 0;
  virtual void Accumulate(double new_time, double last_event_time) = 0;
  virtual void CurrentReward();
  virtual void Reset();

  void DefineName(const char* TheName, int TheNumber);

  PerformanceVariableWorker(const PerformanceVariableWorker&) = delete;
  PerformanceVariableWorker& operator=(const PerformanceVariableWorker&) = delete;
};

#endif

#ifndef IMPULSENODECLASS_H
#define IMPULSENODECLASS_H

class BaseModelClass;

// Impulse-reward worker: earns a value each time its action fires in its
// ContainingModel. A generated impulse class is held by its variable as a
// prototype; only the fresh workers it makes accumulate.
class ImpulseNodeClass {
 public:
  // NumberOfModelDependencies entries; entry j is the address of the
  // concrete impulse's own typed pointer for its j-th submodel name (the
  // action's submodel first). Set up and freed by the concrete class.
  BaseModelClass*** TheModelPtr;
  BaseModelClass* ContainingModel;
  char* Name;  // owned
  int Trace;
  int WorkerNumber;
  int ImpulseNumber;
  int NumberOfModelDependencies;
  int id;
  double Impulse;
  double ImpulseSqr;
  double ImpulseFraction;
  double Start;
  double Stop;

  ImpulseNodeClass();
  virtual ~ImpulseNodeClass();
  virtual void completeAccumulation(double doneTime) = 0;
  virtual double Impulse_Function(double FiringTime) = 0;
  virtual void Accumulate(double new_time, double last_event_time) = 0;
  virtual void CurrentImpulse() = 0;
  virtual void Reset() = 0;
  // A new array of that many fresh worker objects of the concrete class.
  virtual ImpulseNodeClass** CreateImpulseWorkerList(int NumberOfWorkers) = 0;

  double min(double a, double b);
  double max(double a, double b);
  void DefineName(const char* TheName, int TheImpulseNumber, int TheWorkerNumber);

  ImpulseNodeClass(const ImpulseNodeClass&) = delete;
  ImpulseNodeClass& operator=(const ImpulseNodeClass&) = delete;
};

#endif

#ifndef INTERVALOFTIMEIMPULSE_H
#define INTERVALOFTIMEIMPULSE_H

#include "BaseClasses/VarnexEnums.h"
#include "Performance_Variables/ImpulseNodeClass.h"

// Impulse reward over the time window [Start, Stop], both ends included.
// Generated impulse classes supply Impulse_Function and
// CreateImpulseWorkerList.
class IntervalOfTimeImpulse : public ImpulseNodeClass {
 public:
  AccumulationState Accumulating;
  bool TimeAveraged;

  IntervalOfTimeImpulse();
  explicit IntervalOfTimeImpulse(bool TheTimeAveraged);

  void completeAccumulation(double doneTime) override;
  // Books one firing at last_event_time; new_time is not used.
  void Accumulate(double new_time, double last_event_time) override;
  void CurrentImpulse() override;
  void Reset() override;
};

#endif

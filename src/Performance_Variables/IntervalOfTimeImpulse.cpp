#include "Performance_Variables/IntervalOfTimeImpulse.h"

IntervalOfTimeImpulse::IntervalOfTimeImpulse() : Accumulating(acc_later), TimeAveraged(false) {}

IntervalOfTimeImpulse::IntervalOfTimeImpulse(bool TheTimeAveraged)
    : Accumulating(acc_later), TimeAveraged(TheTimeAveraged) {}

void IntervalOfTimeImpulse::completeAccumulation(double doneTime) {
  if (!TimeAveraged) return;
  // A window closed at or before its start has no length to average over:
  // the total stays rather than become infinite, NaN or change sign.
  double span = min(doneTime, Stop) - Start;
  if (span > 0.0) Impulse = Impulse / span;
}

void IntervalOfTimeImpulse::Accumulate(double, double last_event_time) {
  if (Start <= last_event_time && last_event_time <= Stop) Impulse += Impulse_Function(last_event_time);
}

void IntervalOfTimeImpulse::CurrentImpulse() { Impulse = Impulse_Function(0.0); }

void IntervalOfTimeImpulse::Reset() {
  Impulse = 0.0;
  Accumulating = acc_later;
}

#ifndef EVENT_H
#define EVENT_H

class BaseActionClass;

// One scheduled firing: when the group fires, when it was scheduled, and the
// group itself (not owned). Plain data; the event list copies it by value.
class Event {
 public:
  double exec_time;
  double start_time;
  BaseActionClass* action_ptr;

  Event() : exec_time(-1.0), start_time(0.0), action_ptr(nullptr) {}
  Event(double exec, double start, BaseActionClass* action)
      : exec_time(exec), start_time(start), action_ptr(action) {}
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;
  ~Event() {}
};

#endif

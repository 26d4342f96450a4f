#ifndef VARNEXQUEUE_H
#define VARNEXQUEUE_H

#include "BaseClasses/VarnexMutex.h"

// A fixed-capacity ring guarded by its own lock. With equal front and end
// indices the ring is full when the end index has wrapped and the front has
// not yet followed, else empty. A push onto a full queue is dropped; a pop
// from an empty queue gives a default (null) item. Items are never deleted
// by the queue.
template <class T>
class VarnexQueue {
 public:
  explicit VarnexQueue(int capacity)
      : _data(nullptr),
        _queueMaxSize(capacity > 0 ? capacity : 0),
        _queueFront(0),
        _queueEnd(0),
        _endWrap(false),
        _mutex(new VarnexMutex()) {
    if (_queueMaxSize > 0) _data = new T[_queueMaxSize]();
  }

  ~VarnexQueue() {
    delete _mutex;
    delete[] _data;
  }

  VarnexQueue(const VarnexQueue&) = delete;
  VarnexQueue& operator=(const VarnexQueue&) = delete;

  void Push(T item) {
    VarnexMutexHold hold(*_mutex);
    if (_queueMaxSize == 0 || (_queueEnd == _queueFront && _endWrap)) return;
    _data[_queueEnd] = item;
    if (++_queueEnd == _queueMaxSize) {
      _queueEnd = 0;
      _endWrap = true;
    }
  }

  T Pop() {
    VarnexMutexHold hold(*_mutex);
    if (_queueEnd == _queueFront && !_endWrap) return T();
    T item = _data[_queueFront];
    if (++_queueFront == _queueMaxSize) {
      _queueFront = 0;
      _endWrap = false;
    }
    return item;
  }

  int GetCount() {
    VarnexMutexHold hold(*_mutex);
    int count = _queueEnd - _queueFront;
    if (_queueEnd < _queueFront || _endWrap) count += _queueMaxSize;
    return count;
  }

  int GetCapacity() const { return _queueMaxSize; }

 private:
  T* _data;
  int _queueMaxSize;
  int _queueFront;
  int _queueEnd;
  bool _endWrap;
  VarnexMutex* _mutex;
};

#endif

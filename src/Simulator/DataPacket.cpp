#include "Simulator/DataPacket.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "BaseClasses/StandardErrors.h"

DataPacket::DataPacket(int clientId, int experimentNumber, int numPV, int maxNumReports,
                       bool keepObservations)
    : _clientId(clientId),
      _experimentNumber(experimentNumber),
      _numPV(numPV > 0 ? numPV : 0),
      _maxNumReports(maxNumReports > 0 ? maxNumReports : 0),
      _numObs(nullptr),
      _observations(nullptr) {
  _numObs = new (std::nothrow) int[_numPV > 0 ? _numPV : 1]();
  if (_numObs == nullptr) MemoryAllocationError();
  if (keepObservations) KeepObservations();
}

void DataPacket::KeepObservations() {
  if (_observations != nullptr) return;
  // The product is taken in size_t: a large report size times the variable
  // count may not fit an int.
  std::size_t slots = static_cast<std::size_t>(_numPV) * static_cast<std::size_t>(_maxNumReports);
  // calloc gives zeroed observations without touching the pages of a large
  // report until they are written (the allocator maps fresh zero pages).
  _observations = static_cast<double*>(std::calloc(slots > 0 ? slots : 1, sizeof(double)));
  if (_observations == nullptr) MemoryAllocationError();
}

void DataPacket::DropObservations() {
  std::free(_observations);
  _observations = nullptr;
}

DataPacket::~DataPacket() {
  delete[] _numObs;
  std::free(_observations);
}

void DataPacket::Grow(int maxNumReports) {
  if (maxNumReports <= _maxNumReports) return;
  // A packet that keeps no observations (a report's squares) has nothing to
  // move: it only takes the new size, should it keep observations later.
  if (_observations == nullptr) {
    _maxNumReports = maxNumReports;
    return;
  }
  std::size_t slots = static_cast<std::size_t>(_numPV) * static_cast<std::size_t>(maxNumReports);
  double* grown = static_cast<double*>(std::calloc(slots > 0 ? slots : 1, sizeof(double)));
  if (grown == nullptr) MemoryAllocationError();
  for (int pv = 0; pv < _numPV; pv++) {
    std::memcpy(grown + static_cast<std::size_t>(pv) * static_cast<std::size_t>(maxNumReports),
                GetObsArray(pv), static_cast<std::size_t>(_maxNumReports) * sizeof(double));
  }
  std::free(_observations);
  _observations = grown;
  _maxNumReports = maxNumReports;
}

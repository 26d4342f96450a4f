#ifndef DATAPACKET_H
#define DATAPACKET_H

#include <cstddef>
#include <cstdint>

// One report: up to _maxNumReports observations for each of _numPV
// performance variables. Observation r of variable pv sits at
// r + pv * _maxNumReports, so each variable's observations are contiguous.
// Indices are not checked: callers keep pv below the variable count and the
// slot below the report size.
class DataPacket {
 public:
  // keepObservations false makes a packet that keeps none from the start
  // (see DropObservations), so it never asks for room it would give back.
  DataPacket(int clientId, int experimentNumber, int numPV, int maxNumReports,
             bool keepObservations = true);
  ~DataPacket();
  DataPacket(const DataPacket&) = delete;
  DataPacket& operator=(const DataPacket&) = delete;

  void SetClientId(int id) { _clientId = id; }
  void SetExperimentNum(int num) { _experimentNumber = num; }
  void SetObs(int pv, int reportNum, double value) {
    if (_observations != nullptr) _observations[Slot(pv) + static_cast<std::size_t>(reportNum)] = value;
  }
  // A packet whose observations nothing reads (a report's squares) keeps
  // none: SetObs stores nothing and GetObsArray gives null. The counts stay.
  void DropObservations();
  // Gives a packet that dropped its observations room for them again, zeroed.
  void KeepObservations();
  bool KeepsObservations() const { return _observations != nullptr; }
  void SetNumObs(int pv, int num) { _numObs[pv] = num; }
  // The run's replication (or batch) count once this report was made: what
  // a result file's header may show once the report is written in full.
  void SetBatches(std::int64_t batches) { _batches = batches; }
  std::int64_t GetBatches() const { return _batches; }
  // Makes room for maxNumReports observations per variable, keeping every
  // observation and count; a smaller size changes nothing.
  void Grow(int maxNumReports);

  int GetNumObs(int pv) const { return _numObs[pv]; }
  double* GetObsArray(int pv) { return _observations != nullptr ? _observations + Slot(pv) : nullptr; }
  const double* GetObsArray(int pv) const {
    return _observations != nullptr ? _observations + Slot(pv) : nullptr;
  }

  int GetClientId() const { return _clientId; }
  int GetExperimentNum() const { return _experimentNumber; }
  int GetNumPV() const { return _numPV; }
  int GetMaxNumReports() const { return _maxNumReports; }

 private:
  std::size_t Slot(int pv) const {
    return static_cast<std::size_t>(pv) * static_cast<std::size_t>(_maxNumReports);
  }

  int _clientId;
  int _experimentNumber;
  int _numPV;
  int _maxNumReports;
  int* _numObs;
  double* _observations;
  std::int64_t _batches = 0;
};

#endif

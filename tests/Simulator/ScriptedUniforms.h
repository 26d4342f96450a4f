#ifndef TESTS_SIMULATOR_SCRIPTEDUNIFORMS_H
#define TESTS_SIMULATOR_SCRIPTEDUNIFORMS_H

// The samplers on a scripted stream of uniforms, for tests that check a
// sampler's result, its number of draws and what it refuses.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Simulator/Distributions.h"
#include "Simulator/RandomNumberGenerator.h"

// Hands out a scripted list of uniforms and counts the draws; running past
// the end of the script is a test failure.
struct Scripted : RandomNumberGenerator {
  std::vector<double> values;
  std::size_t drawn = 0;
  double rnd() override {
    if (drawn >= values.size()) {
      ADD_FAILURE() << "sampler drew more uniforms than scripted";
      return 0.5;
    }
    return values[drawn++];
  }
};

// A distributions object on a scripted stream, with its scratch values readable.
struct Probe : Distributions {
  Scripted* src;
  explicit Probe(std::vector<double> script = {}) {
    delete RNG;
    src = new Scripted;
    src->values = std::move(script);
    RNG = src;
  }
  std::size_t drawn() const { return src->drawn; }
  double v1() const { return V1; }
  double v2() const { return V2; }
};

// The text `f` threw, or "(nothing thrown)".
inline std::string thrownText(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::string& text) {
    return text;
  }
  return "(nothing thrown)";
}

#endif

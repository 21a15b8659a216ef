// SPDX-License-Identifier: MIT
#pragma once
/// Stateless helpers of the missile spawner: a weighted random choice over a
/// list, with the weights asked for lazily by index.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/runtime.h"

namespace contrail {

class MathHelpers {
 public:
  /// One element of `objects` chosen by a draw r in 0 … 1 against the running
  /// total of the weights `probProvider(i)`: the first element whose running
  /// total reaches r. Weights are not normalised: a total that never reaches r
  /// gives the default value of T, as does a missing or empty list. A single
  /// element is returned without drawing or asking for its weight. Weights are
  /// asked for in index order only until the choice is made; a negative one
  /// met on the way throws "Probability can't be negative!".
  template <class T, class ProbProvider>
  static T SelectRandomObjectBasedOnProvidedProbabilities(const std::vector<T>* objects,
                                                          ProbProvider&& probProvider) {
    return SelectRandomObjectBasedOnProvidedProbabilities(
        objects, std::forward<ProbProvider>(probProvider),
        [] { return engine::Runtime::Get().GetRandom().Value(); });
  }

  template <class T, class ProbProvider>
  static T SelectRandomObjectBasedOnProvidedProbabilities(const std::vector<T>& objects,
                                                          ProbProvider&& probProvider) {
    return SelectRandomObjectBasedOnProvidedProbabilities(&objects, std::forward<ProbProvider>(probProvider));
  }

  /// As above, with the draw taken from `draw()` (a float in 0 … 1).
  template <class T, class ProbProvider, class Draw>
  static T SelectRandomObjectBasedOnProvidedProbabilities(const std::vector<T>* objects,
                                                          ProbProvider&& probProvider, Draw&& draw) {
    if (objects == nullptr || objects->empty()) return T{};
    if (objects->size() == 1) return (*objects)[0];
    const float r = draw();
    float total = 0.0f;
    const int32_t count = static_cast<int32_t>(objects->size());
    for (int32_t i = 0; i < count; ++i) {
      const float w = probProvider(i);
      if (w < 0.0f) ThrowNegativeProbability();
      total += w;
      if (r <= total) return (*objects)[static_cast<size_t>(i)];
    }
    return T{};
  }

 private:
  [[noreturn]] static void ThrowNegativeProbability();
};

}  // namespace contrail

// SPDX-License-Identifier: MIT
#include "missiles/math_helpers.h"

#include <stdexcept>

namespace contrail {

// Defined outside the templates, so the header needs no exception include.
void MathHelpers::ThrowNegativeProbability() {
  throw std::invalid_argument("Probability can't be negative!");
}

}  // namespace contrail

// SPDX-License-Identifier: MIT
#pragma once
/// A store of settings: values of type `T2` kept under parameter keys of type `T`.

namespace contrail {

template <class T, class T2>
class Settings {
 public:
  virtual ~Settings() = default;
  virtual void SaveParameter(T param, T2 value) = 0;
  virtual T2 LoadParameter(T param) = 0;
};

}  // namespace contrail

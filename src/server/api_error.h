// SPDX-License-Identifier: MIT
#pragma once
/// An answer of the contract's error form: {"error": CODE, "message": TEXT}.

#include <stdexcept>
#include <string>

namespace contrail::server {

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, const std::string& message, int retryAfter = 0)
      : std::runtime_error(message), status_(status), code_(std::move(code)), retryAfter_(retryAfter) {}
  int Status() const { return status_; }
  const std::string& Code() const { return code_; }
  /// Seconds for Retry-After (429 and 503), 0 for none.
  int RetryAfter() const { return retryAfter_; }

 private:
  int status_;
  std::string code_;
  int retryAfter_;
};

}  // namespace contrail::server

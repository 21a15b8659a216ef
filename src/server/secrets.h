// SPDX-License-Identifier: MIT
#pragma once
/// Randomness, hashes and comparisons for tokens and tickets (libcrypto):
/// secrets come from the system's random source, are stored only as SHA-256
/// hashes, and are compared in constant time.

#include <cstdint>
#include <string>
#include <string_view>

namespace contrail::server {

/// `count` bytes from the system's random source; throws when it fails.
std::string RandomBytes(size_t count);
/// A random 64-bit number (a ticket's seed).
std::uint64_t RandomSeed();
/// URL-safe base64 without padding: only [A-Za-z0-9_-].
std::string Base64Url(std::string_view bytes);
/// A new identifier or secret: `bytes` random bytes as Base64Url.
std::string RandomId(size_t bytes);
/// The 32 bytes of SHA-256.
std::string Sha256(std::string_view data);
/// Equal lengths and bytes, in a time that does not depend on where they differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

/// A credential of the form ID.SECRET: the ID finds the row, the secret is
/// checked against the row's hash.
struct Credential {
  std::string id;
  std::string secret;
};
/// Splits ID.SECRET; false when the text has no such form.
bool SplitCredential(std::string_view text, Credential& out);
/// True for 1-64 characters of [A-Za-z0-9_-], as every identifier is.
bool IsIdentifier(std::string_view text);

}  // namespace contrail::server

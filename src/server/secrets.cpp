// SPDX-License-Identifier: MIT
#include "server/secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>
#include <stdexcept>

namespace contrail::server {

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  // Anything but 1 means failure; throwing keeps the zero-filled string from being used as a
  // secret.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("the system's random source failed");
  return out;
}

std::uint64_t RandomSeed() {
  const std::string bytes = RandomBytes(8);
  std::uint64_t v = 0;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

std::string Base64Url(std::string_view bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // The exact length, rounded up: 1, 2 and 3 bytes give 2, 3 and 4 characters.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  // Written as i + 2 because size() - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the casts, a byte from 0x80 up could be sign-extended where char is signed and spill
    // into its neighbours' bits.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over. The missing bits count as zero and no padding is added: the
  // single byte 0xFF becomes "_w".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (i + 1 < bytes.size()) out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string RandomId(size_t bytes) { return Base64Url(RandomBytes(bytes)); }

std::string Sha256(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  // The length is passed because a digest may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // The lengths are public (every hash is 32 bytes); only the contents are secret.
  if (a.size() != b.size()) return false;
  // Unlike memcmp, this does not stop at the first difference.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool IsIdentifier(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// Splits at the first dot. A second dot stays in the secret, where IsIdentifier refuses it, so
// "a.b.c" fails, as do "a." and ".b" for their empty half. `out` changes only when both halves
// pass.
bool SplitCredential(std::string_view text, Credential& out) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view id = text.substr(0, dot);
  const std::string_view secret = text.substr(dot + 1);
  if (!IsIdentifier(id) || !IsIdentifier(secret)) return false;
  out.id = std::string(id);
  out.secret = std::string(secret);
  return true;
}

}  // namespace contrail::server

// The traditional encryption of ZIP entries: three 32-bit keys seeded from the password, a
// keystream byte derived from the third key, and the keys stirred with every plain byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace archive {

// Length of the encryption header that precedes an encrypted entry's data.
inline constexpr size_t kEncryptionHeaderSize = 12;

class ZipCrypto {
 public:
  // Keys in their initial state, before any password byte.
  ZipCrypto();

  // Resets the keys and stirs in every byte of `password`.
  void Init(std::string_view password);

  // Decrypts `size` bytes in place, advancing the keys.
  void Decrypt(uint8_t* data, size_t size);

 private:
  uint8_t KeystreamByte() const;
  void UpdateKeys(uint8_t plain);

  uint32_t key0_;
  uint32_t key1_;
  uint32_t key2_;
};

// Decrypts a 12-byte encryption header in place with keys seeded from `password` and tells
// whether its last byte equals `check_byte`; `keys` are left in their post-header state.
bool TryPassword(ZipCrypto& keys, std::string_view password, uint8_t* header, uint8_t check_byte);

}  // namespace archive

/*
 * Implements the traditional ZIP decryption. Init resets the keys and seeds them from the
 * password. Decrypt takes a keystream byte from key2 for each byte and then stirs the keys with
 * the recovered plain byte. TryPassword decrypts the header and checks its last byte.
 */
#include "archive/decode/zip_crypto.h"

#include "archive/decode/crc32.h"

namespace archive {

ZipCrypto::ZipCrypto() : key0_(0x12345678), key1_(0x23456789), key2_(0x34567890) {}

void ZipCrypto::Init(std::string_view password) {
  *this = ZipCrypto();
  for (char c : password)
    UpdateKeys(static_cast<uint8_t>(c));
}

uint8_t ZipCrypto::KeystreamByte() const {
  uint32_t temp = (key2_ | 2) & 0xFFFF;
  return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

void ZipCrypto::UpdateKeys(uint8_t plain) {
  key0_ = CrcByte(key0_, plain);
  key1_ = (key1_ + (key0_ & 0xFF)) * 134775813 + 1;
  key2_ = CrcByte(key2_, static_cast<uint8_t>(key1_ >> 24));
}

void ZipCrypto::Decrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= KeystreamByte();
    // The keys take the decrypted byte, not the cipher byte, so each keystream byte depends on all
    // plain bytes before it and data must be decrypted in stream order.
    UpdateKeys(data[i]);
  }
}

bool TryPassword(ZipCrypto& keys, std::string_view password, uint8_t* header, uint8_t check_byte) {
  keys.Init(password);
  keys.Decrypt(header, kEncryptionHeaderSize);
  return header[kEncryptionHeaderSize - 1] == check_byte;
}

}  // namespace archive

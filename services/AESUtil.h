#pragma once
// AES-256-CBC with PKCS#7 padding and standard Base64, for the credentials inside a login body.
// The key is the setting "web.aes_key" (32 ASCII characters, shared with the web service); the IV
// is 16 zero bytes, so the same text always encrypts to the same Base64.
//
// Failures (no usable key, text that is not Base64, cipher text that is not whole blocks, padding
// that does not check out) give the empty string and, when asked for, a short reason. A failed
// decryption never hands back part of the text. Neither the key nor any text is ever logged.
#include <array>
#include <string>
#include <string_view>

class AESUtil {
 public:
  AESUtil() = delete;

  static constexpr size_t KeyLength = 32;
  static constexpr size_t BlockSize = 16;

  // The key text from the settings; empty when it is not set.
  static std::string keyStr();
  static const std::array<unsigned char, BlockSize>& ivBytes();

  // Empty input gives the empty string without touching the cipher.
  static std::string Encrypt(std::string_view _inputText, std::string* error = nullptr);
  static std::string Decrypt(std::string_view encryptedText, std::string* error = nullptr);

  // Standard Base64 with padding, no line breaks.
  static std::string ToBase64(std::string_view bytes);
  // Strict decoding: white space is skipped; any other character outside the alphabet, a length
  // that is not a multiple of four or '=' anywhere but the last one or two places is refused.
  static bool FromBase64(std::string_view text, std::string& out, std::string* error = nullptr);
};

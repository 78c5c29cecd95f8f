/*
 * Encrypts text to Base64 and back, with a key read from the settings on each call that reaches
 * the cipher. Encrypt loads the key, runs the cipher and encodes the result; Decrypt decodes and
 * checks the block length before it asks for the key. Both use RunCipher, which picks the OpenSSL
 * functions by direction. Reasons for failure travel through an optional string that both clear
 * first, so one left from an earlier call does not linger.
 */
#include "services/AESUtil.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/Settings.h"

namespace {

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// Lets every early return in RunCipher free the context.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Plain bytes that are wiped when they go.
struct SecretBuffer {
  // The destructor wipes just the storage held at that moment; growing a filled buffer would leave
  // its old block unwiped. RunCipher therefore sizes it once, before writing.
  std::vector<unsigned char> bytes;
  explicit SecretBuffer(size_t n) : bytes(n) {}
  ~SecretBuffer() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// The key from the settings, or false when it is missing or of the wrong length.
bool LoadKey(std::string& key, std::string* error) {
  key = AESUtil::keyStr();
  if (key.size() != AESUtil::KeyLength) {
    // Wiped before clear(), which resets the length but leaves the characters in memory. On
    // success the caller has to wipe the key.
    OPENSSL_cleanse(key.data(), key.size());
    key.clear();
    SetError(error, "the setting web.aes_key must hold 32 characters");
    return false;
  }
  return true;
}

// Runs the cipher over `in`; false with the reason when OpenSSL refuses (bad padding on decrypt).
bool RunCipher(bool encrypt, const std::string& key, const unsigned char* in, size_t inLen, SecretBuffer& out,
               size_t& outLen, std::string* error) {
  // OpenSSL takes and reports lengths as int, and the output can be one block longer than the
  // input, so both must fit.
  if (inLen > static_cast<size_t>(std::numeric_limits<int>::max()) - AESUtil::BlockSize) {
    SetError(error, "text too long for the cipher");
    return false;
  }
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx) {
    SetError(error, "cipher context could not be made");
    return false;
  }
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const unsigned char* iv = AESUtil::ivBytes().data();
  int ok = encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, iv)
                   : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, iv);
  if (ok != 1) {
    SetError(error, "cipher could not be set up");
    return false;
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);  // PKCS#7
  // Padding adds 1 to 16 bytes: 20 bytes of text get a 36-byte buffer, of which Update fills 16
  // and Final another 16, giving outLen 32.
  out.bytes.assign(inLen + AESUtil::BlockSize, 0);
  int n1 = 0, n2 = 0;
  ok = encrypt ? EVP_EncryptUpdate(ctx.get(), out.bytes.data(), &n1, in, static_cast<int>(inLen))
               : EVP_DecryptUpdate(ctx.get(), out.bytes.data(), &n1, in, static_cast<int>(inLen));
  if (ok != 1) {
    SetError(error, encrypt ? "encryption failed" : "decryption failed");
    return false;
  }
  // Continues where Update stopped. When decrypting, the last block is held back until here, where
  // its padding is checked; on failure out may already hold earlier blocks, so callers must not
  // use it.
  ok = encrypt ? EVP_EncryptFinal_ex(ctx.get(), out.bytes.data() + n1, &n2)
               : EVP_DecryptFinal_ex(ctx.get(), out.bytes.data() + n1, &n2);
  if (ok != 1) {
    SetError(error, encrypt ? "encryption failed" : "bad padding after decryption");
    return false;
  }
  outLen = static_cast<size_t>(n1) + static_cast<size_t>(n2);
  return true;
}

bool IsBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string AESUtil::keyStr() { return eng::Settings::GetString("web.aes_key", ""); }

const std::array<unsigned char, AESUtil::BlockSize>& AESUtil::ivBytes() {
  static const std::array<unsigned char, BlockSize> iv{};
  return iv;
}

std::string AESUtil::ToBase64(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  // Four characters for each started group of three bytes: 32 bytes make 11 groups and 44
  // characters. The zero that EVP_EncodeBlock appends falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// The result is built aside, so out stays empty on every failure.
bool AESUtil::FromBase64(std::string_view text, std::string& out, std::string* error) {
  out.clear();
  std::string clean;
  clean.reserve(text.size());
  for (char ch : text) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
    clean.push_back(ch);
  }
  if (clean.size() % 4 != 0) {
    SetError(error, "not Base64: the length is not a multiple of 4");
    return false;
  }
  size_t pad = 0;
  while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  if (pad > 2) {
    SetError(error, "not Base64: too much padding");
    return false;
  }
  // The trailing padding is left out of this check, so any '=' met here is misplaced: "Q=Q=" has
  // pad 1 and fails at index 1.
  for (size_t i = 0; i + pad < clean.size(); ++i) {
    if (!IsBase64Char(static_cast<unsigned char>(clean[i]))) {
      SetError(error, clean[i] == '=' ? "not Base64: padding before the end" : "not Base64: a character outside the alphabet");
      return false;
    }
  }
  // Text of nothing but white space decodes to nothing and succeeds; Decrypt then refuses it
  // through its block check.
  if (clean.empty()) return true;
  // For "QUI=" this is 3 bytes; the decoder also reports 3, and taking off the one padding place
  // leaves 2.
  std::string bytes(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) {
    SetError(error, "not Base64");
    return false;
  }
  // EVP_DecodeBlock counts the padding as zero bytes.
  bytes.resize(static_cast<size_t>(n) - pad);
  out = std::move(bytes);
  return true;
}

std::string AESUtil::Encrypt(std::string_view _inputText, std::string* error) {
  if (error) error->clear();
  if (_inputText.empty()) return std::string();
  std::string key;
  if (!LoadKey(key, error)) return std::string();
  SecretBuffer cipher(0);
  size_t len = 0;
  bool ok = RunCipher(true, key, reinterpret_cast<const unsigned char*>(_inputText.data()), _inputText.size(),
                      cipher, len, error);
  // Wiped before ok is looked at, so that success and failure both pass through it.
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) return std::string();
  return ToBase64(std::string_view(reinterpret_cast<const char*>(cipher.bytes.data()), len));
}

std::string AESUtil::Decrypt(std::string_view encryptedText, std::string* error) {
  if (error) error->clear();
  if (encryptedText.empty()) return std::string();
  std::string cipher;
  if (!FromBase64(encryptedText, cipher, error)) return std::string();
  // Padded cipher text has at least one block, even for the shortest input, so an empty result is
  // refused too.
  if (cipher.empty() || cipher.size() % BlockSize != 0) {
    SetError(error, "cipher text is not a whole number of 16-byte blocks");
    return std::string();
  }
  std::string key;
  if (!LoadKey(key, error)) return std::string();
  SecretBuffer plain(0);
  size_t len = 0;
  bool ok = RunCipher(false, key, reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(), plain, len,
                      error);
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) return std::string();
  // The caller gets its own copy of the text; plain is wiped as the function returns.
  return std::string(reinterpret_cast<const char*>(plain.bytes.data()), len);
}

// Feeds arbitrary bytes to the login's cipher as Base64 cipher text, and to the Base64 reader
// itself. A failed decryption gives nothing and a reason; one that succeeded gives the text that
// encrypts to the same bytes; bytes written as Base64 read back as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "services/AESUtil.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetStderr(false);
  fuzz::LoadGameSettings();
  FUZZ_CHECK(AESUtil::keyStr().size() == AESUtil::KeyLength);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string bytes;
  std::string error;
  const bool isBase64 = AESUtil::FromBase64(text, bytes, &error);
  if (isBase64) {
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(bytes.size() * 4 <= text.size() * 3);
    std::string again;
    FUZZ_CHECK(AESUtil::FromBase64(AESUtil::ToBase64(bytes), again) && again == bytes);
  } else {
    FUZZ_CHECK(!error.empty());
  }
  // Any bytes survive the way there and back.
  std::string back;
  FUZZ_CHECK(AESUtil::FromBase64(AESUtil::ToBase64(text), back) && back == text);

  error.clear();
  const std::string plain = AESUtil::Decrypt(text, &error);
  if (plain.empty()) {
    // Only an empty cipher text, or one block that is all padding, decrypts to nothing without a
    // reason.
    if (error.empty()) FUZZ_CHECK(isBase64 && (bytes.empty() || bytes.size() == AESUtil::BlockSize));
    else FUZZ_CHECK(error.find('\n') == std::string::npos);
  } else {
    FUZZ_CHECK(error.empty() && isBase64);
    FUZZ_CHECK(bytes.size() % AESUtil::BlockSize == 0);
    std::string cipher;
    FUZZ_CHECK(AESUtil::FromBase64(AESUtil::Encrypt(plain), cipher) && cipher == bytes);
  }
  return 0;
}

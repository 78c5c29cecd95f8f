#pragma once
// OpenSSL's wiping of secrets and its constant-time comparison, for the WebAssembly build.
#include <cstddef>

extern "C" {
void OPENSSL_cleanse(void* ptr, size_t len);
int CRYPTO_memcmp(const void* a, const void* b, size_t len);
}

#pragma once
// The byte work under OpenSSL's calls in the WebAssembly programs (platform/web/WebCrypto.cpp);
// each program implements these four in its own JavaScript.
extern "C" {
// SHA-1 of `len` bytes at `data` into the 20 bytes at `out`; the digest's length.
int ringsip_web_sha1(const void* data, int len, void* out);
// AES-256-CBC with PKCS#7 padding over `len` bytes at `text` with the 32-byte `key` and 16-byte
// `iv`; the output's length at `out` (at most len + 16), or -1 when the cipher refuses (bad
// padding or a length that is not whole blocks on decryption).
int ringsip_web_aes256cbc(int encrypt, const void* key, const void* iv, const void* text, int len, void* out);
// Base64 of `len` bytes at `bytes`, NUL-terminated at `out`; the text's length.
int ringsip_web_base64_encode(const void* bytes, int len, void* out);
// The bytes of `len` characters of checked Base64 at `text`; how many were written.
int ringsip_web_base64_decode(const void* text, int len, void* out);
}

// OpenSSL's digest, cipher and Base64 calls that the game makes, for both WebAssembly programs. The
// bytes are worked by four calls that each program brings on its own JavaScript (WebCryptoCalls.h):
// Node's crypto module in the Node program, the @noble libraries in the page.
#include <cstring>
#include <new>
#include <vector>

#include "openssl/evp.h"
#include "platform/web/WebCryptoCalls.h"

// The checks below compare addresses with kSha1 and kAes256Cbc; the id is not read.
struct evp_md_st {
  int id;
};
struct evp_cipher_st {
  int id;
};
struct evp_cipher_ctx_st {
  bool encrypt = true;
  bool ready = false;
  unsigned char key[32] = {};
  unsigned char iv[16] = {};
  // Input gathered by Update until Final, because the JavaScript call takes the whole message at
  // once.
  std::vector<unsigned char> text;
};

namespace {

const evp_md_st kSha1{1};
const evp_cipher_st kAes256Cbc{1};

// The volatile writes keep the compiler from dropping the clearing of memory that is about to be
// freed.
void Wipe(void* p, size_t n) {
  volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
  while (n--) *b++ = 0;
}

}  // namespace

extern "C" {

void OPENSSL_cleanse(void* ptr, size_t len) { Wipe(ptr, len); }

// Gathers the differences of all bytes with no early exit, so the time does not tell where the
// first mismatch lies. 0 means equal; 0x41 against 0x43 leaves 0x02, which says nothing about
// order.
int CRYPTO_memcmp(const void* a, const void* b, size_t len) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  unsigned char diff = 0;
  for (size_t i = 0; i < len; ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
  return diff;
}

const EVP_MD* EVP_sha1(void) { return &kSha1; }

int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               ENGINE* impl) {
  // The JavaScript call takes an int length, so a larger count is refused before the cast.
  if (type != &kSha1 || impl || count > 0x7fffffff) return 0;
  const int n = ringsip_web_sha1(data, static_cast<int>(count), md);
  if (size) *size = static_cast<unsigned int>(n);
  return n == 20 ? 1 : 0;
}

const EVP_CIPHER* EVP_aes_256_cbc(void) { return &kAes256Cbc; }

EVP_CIPHER_CTX* EVP_CIPHER_CTX_new(void) { return new (std::nothrow) evp_cipher_ctx_st(); }

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX* ctx) {
  if (!ctx) return;
  Wipe(ctx->key, sizeof ctx->key);
  if (!ctx->text.empty()) Wipe(ctx->text.data(), ctx->text.size());
  delete ctx;
}

// Only PKCS#7 padding is spoken.
int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX* ctx, int pad) { return ctx && pad == 1 ? 1 : 0; }

namespace {

// Starts a message and drops the input of an unfinished one, so a context can be reused. The key
// must have 32 readable bytes, and the iv, when given, 16.
int Init(EVP_CIPHER_CTX* ctx, bool encrypt, const EVP_CIPHER* type, ENGINE* impl, const unsigned char* key,
         const unsigned char* iv) {
  if (!ctx || type != &kAes256Cbc || impl || !key) return 0;
  ctx->encrypt = encrypt;
  std::memcpy(ctx->key, key, sizeof ctx->key);
  // Without an iv the field is zeroed, so the previous message's iv does not carry over.
  if (iv) std::memcpy(ctx->iv, iv, sizeof ctx->iv);
  else std::memset(ctx->iv, 0, sizeof ctx->iv);
  ctx->text.clear();
  ctx->ready = true;
  return 1;
}

// Refuses a context that is not started or was started for the other direction.
int Update(EVP_CIPHER_CTX* ctx, bool encrypt, int* outl, const unsigned char* in, int inl) {
  if (!ctx || !ctx->ready || ctx->encrypt != encrypt || inl < 0) return 0;
  ctx->text.insert(ctx->text.end(), in, in + inl);
  // No output comes before Final; reporting 0 keeps a caller's running offset at the start of its
  // buffer.
  if (outl) *outl = 0;
  return 1;
}

// Runs the cipher over all gathered input and writes the whole result at out. Encrypting 20 bytes
// gives 32, and 16 also gives 32, since padding adds a full block.
int Final(EVP_CIPHER_CTX* ctx, bool encrypt, unsigned char* out, int* outl) {
  if (!ctx || !ctx->ready || ctx->encrypt != encrypt) return 0;
  // Cleared before the outcome is known: even after a failure, the context needs a new Init.
  ctx->ready = false;
  const int n = ringsip_web_aes256cbc(encrypt ? 1 : 0, ctx->key, ctx->iv, ctx->text.data(),
                                       static_cast<int>(ctx->text.size()), out);
  if (!ctx->text.empty()) Wipe(ctx->text.data(), ctx->text.size());
  ctx->text.clear();
  if (n < 0) return 0;
  if (outl) *outl = n;
  return 1;
}

}  // namespace

int EVP_EncryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* type, ENGINE* impl, const unsigned char* key,
                       const unsigned char* iv) {
  return Init(ctx, true, type, impl, key, iv);
}
int EVP_DecryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* type, ENGINE* impl, const unsigned char* key,
                       const unsigned char* iv) {
  return Init(ctx, false, type, impl, key, iv);
}
int EVP_EncryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char*, int* outl, const unsigned char* in, int inl) {
  return Update(ctx, true, outl, in, inl);
}
int EVP_DecryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char*, int* outl, const unsigned char* in, int inl) {
  return Update(ctx, false, outl, in, inl);
}
int EVP_EncryptFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl) { return Final(ctx, true, out, outl); }
int EVP_DecryptFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl) { return Final(ctx, false, out, outl); }

// Four characters for each started group of three bytes, plus the NUL: 5 bytes give 8 characters
// and need room for 9.
int EVP_EncodeBlock(unsigned char* t, const unsigned char* f, int n) {
  if (n < 0) return 0;
  return ringsip_web_base64_encode(f, n, t);
}

// Returns the padded size, not the true one: "TQ==" decodes to one byte, two zeros follow, and the
// result is 3. The caller must take off the padding itself.
int EVP_DecodeBlock(unsigned char* t, const unsigned char* f, int n) {
  // OpenSSL's own checks: whole groups of four, the alphabet, padding only at the end.
  if (n < 0 || n % 4 != 0) return -1;
  int pad = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = f[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=' && i >= n - 2) {
      ++pad;
      continue;
    }
    // Once padding has begun only more padding may follow: "AB=C" fails at the C, and "A===" at
    // its first =, which comes too early.
    if (!letter || pad) return -1;
  }
  const int bytes = ringsip_web_base64_decode(f, n, t);
  // The padding counts as zero bytes.
  for (int i = bytes; i < n / 4 * 3; ++i) t[i] = 0;
  return n / 4 * 3;
}

}  // extern "C"

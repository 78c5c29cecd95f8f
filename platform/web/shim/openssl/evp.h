#pragma once
// The few OpenSSL calls the game makes (SHA-1 for the hashed store's check values, AES-256-CBC and
// Base64 for the web client's login body), for the WebAssembly programs (platform/web/WebCrypto.cpp):
// under Node on its crypto module, which is OpenSSL too; in the page on the @noble libraries. Either
// way every digest and cipher text is the native one.
#include <cstddef>

#include "openssl/crypto.h"

extern "C" {

#define EVP_MAX_MD_SIZE 64

struct evp_md_st;
typedef struct evp_md_st EVP_MD;
struct evp_cipher_st;
typedef struct evp_cipher_st EVP_CIPHER;
struct evp_cipher_ctx_st;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
struct engine_st;
typedef struct engine_st ENGINE;

const EVP_MD* EVP_sha1(void);
// Only SHA-1 is known; `impl` must be null.
int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               ENGINE* impl);

const EVP_CIPHER* EVP_aes_256_cbc(void);
EVP_CIPHER_CTX* EVP_CIPHER_CTX_new(void);
void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX* ctx);
int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX* ctx, int pad);
int EVP_EncryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* type, ENGINE* impl, const unsigned char* key,
                       const unsigned char* iv);
int EVP_DecryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* type, ENGINE* impl, const unsigned char* key,
                       const unsigned char* iv);
// The text is gathered by the updates (which write nothing) and ciphered whole by the final call,
// which writes all of the output where the updates would have started.
int EVP_EncryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl);
int EVP_DecryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl);
int EVP_EncryptFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl);
int EVP_DecryptFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl);

// As OpenSSL's: the encoding's length; the decoded length counting padding as zero bytes, or -1.
int EVP_EncodeBlock(unsigned char* t, const unsigned char* f, int n);
int EVP_DecodeBlock(unsigned char* t, const unsigned char* f, int n);
}

// The byte work under the OpenSSL calls of WebCrypto.cpp, on Node's crypto module and Buffer
// (Node's crypto is OpenSSL: the same digests and cipher texts as the desktop build).
#include <emscripten.h>

#include "platform/web/WebCryptoCalls.h"

// SHA-1 of `len` bytes at `data` into the 20 bytes at `out`.
EM_JS(int, ringsip_web_sha1, (const void* data, int len, void* out), {
  const digest = require('crypto').createHash('sha1').update(HEAPU8.subarray(data, data + len)).digest();
  HEAPU8.set(digest, out);
  return digest.length;
});

// AES-256-CBC with PKCS#7 padding over `len` bytes at `in`; the output's length at `out`, or -1
// when the cipher refuses (bad padding on decryption).
EM_JS(int, ringsip_web_aes256cbc, (int encrypt, const void* key, const void* iv, const void* text, int len, void* out), {
  const crypto = require('crypto');
  const k = Buffer.from(HEAPU8.subarray(key, key + 32));
  const v = Buffer.from(HEAPU8.subarray(iv, iv + 16));
  try {
    const c = encrypt ? crypto.createCipheriv('aes-256-cbc', k, v) : crypto.createDecipheriv('aes-256-cbc', k, v);
    c.setAutoPadding(true);
    const result = Buffer.concat([c.update(HEAPU8.subarray(text, text + len)), c.final()]);
    HEAPU8.set(result, out);
    k.fill(0);
    result.fill(0);
    return result.length;
  } catch (e) {
    k.fill(0);
    return -1;
  }
});

EM_JS(int, ringsip_web_base64_encode, (const void* bytes, int len, void* out), {
  const text = Buffer.from(HEAPU8.subarray(bytes, bytes + len)).toString('base64');
  for (let i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i);
  HEAPU8[out + text.length] = 0;
  return text.length;
});

EM_JS(int, ringsip_web_base64_decode, (const void* text, int len, void* out), {
  const bytes = Buffer.from(Buffer.from(HEAPU8.subarray(text, text + len)).toString('latin1'), 'base64');
  HEAPU8.set(bytes, out);
  return bytes.length;
});


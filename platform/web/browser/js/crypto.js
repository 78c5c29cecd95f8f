// The byte work under OpenSSL's calls in the page (platform/web/WebCryptoCalls.h): SHA-1 from
// @noble/hashes, AES-256-CBC with PKCS#7 padding from @noble/ciphers, Base64 on the browser's own
// btoa and atob. page/ringsip-crypto.js loads the two libraries (ES modules beside the page) and
// the game does not start before they are there, so every call answers at once.
mergeInto(LibraryManager.library, {
  $ringsipNoble: {},
  $ringsipNoble__postset:
    'addRunDependency("ringsip-crypto");' +
    '(globalThis.ringsipCryptoReady || Promise.reject(new Error("ringsip-crypto.js is not in the page")))' +
    '.then(function (lib) { ringsipNoble.sha1 = lib.sha1; ringsipNoble.cbc = lib.cbc; removeRunDependency("ringsip-crypto"); },' +
    ' function (e) { abort("the cryptography libraries did not load: " + e); });',

  ringsip_web_sha1__deps: ['$ringsipNoble'],
  ringsip_web_sha1: function (data, len, out) {
    var digest = ringsipNoble.sha1(HEAPU8.subarray(data, data + len));
    HEAPU8.set(digest, out);
    return digest.length;
  },

  ringsip_web_aes256cbc__deps: ['$ringsipNoble'],
  ringsip_web_aes256cbc: function (encrypt, key, iv, text, len, out) {
    var k = HEAPU8.slice(key, key + 32);
    var v = HEAPU8.slice(iv, iv + 16);
    var input = HEAPU8.slice(text, text + len);
    var result = null;
    try {
      var cipher = ringsipNoble.cbc(k, v);
      result = encrypt ? cipher.encrypt(input) : cipher.decrypt(input);
      HEAPU8.set(result, out);
      return result.length;
    } catch (e) {
      return -1;  // the padding or the length does not check out
    } finally {
      k.fill(0);
      input.fill(0);
      if (result) result.fill(0);
    }
  },

  ringsip_web_base64_encode: function (bytes, len, out) {
    var s = '';
    for (var i = 0; i < len; i += 0x8000)
      s += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(len, i + 0x8000)));
    var text = btoa(s);
    for (var j = 0; j < text.length; ++j) HEAPU8[out + j] = text.charCodeAt(j);
    HEAPU8[out + text.length] = 0;
    return text.length;
  },

  ringsip_web_base64_decode: function (text, len, out) {
    var s = '';
    for (var i = 0; i < len; ++i) s += String.fromCharCode(HEAPU8[text + i]);
    var bytes = atob(s);
    for (var j = 0; j < bytes.length; ++j) HEAPU8[out + j] = bytes.charCodeAt(j);
    return bytes.length;
  },
});

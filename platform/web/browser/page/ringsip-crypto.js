// SHA-1 and AES for the game, from @noble/hashes and @noble/ciphers (ES modules copied beside the
// page under noble/). Load this before the game's script: the game waits for the promise.
globalThis.ringsipCryptoReady = Promise.all([import('./noble/hashes/legacy.js'), import('./noble/ciphers/aes.js')])
  .then(function (m) { return { sha1: m[0].sha1, cbc: m[1].cbc }; });

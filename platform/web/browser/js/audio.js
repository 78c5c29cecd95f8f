// The page's sound on Web Audio: the voices that platform/web/browser/WebAudio.cpp drives.
//
// Browsers keep a page silent until the player touches, clicks or presses a key on it: the
// AudioContext is made (or resumed) in the first such event, and until it runs every start is
// dropped, so nothing saved up plays in one burst at the first touch. A hidden page suspends the
// context (the frame loop stops with it, and a looping sip would go on sounding), a page shown
// again resumes it.
var RingsipAudioLib = {
  $RingsipAudio: {
    ctx: null,
    everRan: false,
    sounds: [],  // {rate, data: Float32Array, buffer: AudioBuffer once there is a context}
    voices: [],  // {node: GainNode|null, src: AudioBufferSourceNode|null, gain, sounding}
    gestures: ['pointerdown', 'mousedown', 'touchend', 'keydown'],

    contextClass: function() {
      return typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext) || null;
    },

    unlock: function() {
      var A = RingsipAudio;
      if (!A.ctx) {
        var C = A.contextClass();
        if (!C) return;
        try {
          A.ctx = new C();
        } catch (e) {
          console.warn('ringsip: no sound (' + e.message + ')');
          A.forget();
          return;
        }
        A.ctx.onstatechange = A.noteState;
      }
      if (A.ctx.state !== 'running' && !document.hidden) A.ctx.resume().catch(function() {});
      // Older mobile browsers only unlock once something plays inside the gesture itself.
      var blank = A.ctx.createBufferSource();
      blank.buffer = A.ctx.createBuffer(1, 1, 22050);
      blank.connect(A.ctx.destination);
      blank.start(0);
      A.noteState();
    },

    noteState: function() {
      var A = RingsipAudio;
      if (A.ctx && A.ctx.state === 'running' && !A.everRan) {
        A.everRan = true;
        A.forget();
      }
    },

    forget: function() {
      var A = RingsipAudio;
      A.gestures.forEach(function(type) { window.removeEventListener(type, A.unlock, true); });
    },

    visibility: function() {
      var A = RingsipAudio;
      if (!A.ctx || !A.everRan) return;
      (document.hidden ? A.ctx.suspend() : A.ctx.resume()).catch(function() {});
    },

    voice: function(i) {
      var A = RingsipAudio;
      while (A.voices.length <= i) A.voices.push({node: null, src: null, gain: 1, sounding: false});
      var v = A.voices[i];
      if (!v.node && A.ctx) {
        v.node = A.ctx.createGain();
        v.node.gain.value = v.gain;
        v.node.connect(A.ctx.destination);
      }
      return v;
    },

    halt: function(v) {
      if (!v.src) return;
      v.src.onended = null;
      try { v.src.stop(); } catch (e) {}
      v.src.disconnect();
      v.src = null;
      v.sounding = false;
    },
  },

  // 1 when the browser has Web Audio (the context itself waits for the first gesture).
  ringsip_audio_open__deps: ['$RingsipAudio'],
  ringsip_audio_open: function() {
    var A = RingsipAudio;
    if (!A.contextClass()) return 0;
    A.gestures.forEach(function(type) { window.addEventListener(type, A.unlock, {capture: true, passive: true}); });
    document.addEventListener('visibilitychange', A.visibility);
    Module['ringsipAudio'] = A;  // for the page's tests: the context's state, the voices
    return 1;
  },

  ringsip_audio_close: function() {
    var A = RingsipAudio;
    A.voices.forEach(A.halt);
    A.forget();
    document.removeEventListener('visibilitychange', A.visibility);
    if (A.ctx) A.ctx.close().catch(function() {});
    A.ctx = null;
    A.everRan = false;
    A.sounds = [];
    A.voices = [];
  },

  // 1 once the context has run (the player has touched the page).
  ringsip_audio_unlocked: function() { return RingsipAudio.everRan ? 1 : 0; },

  // A copy of `count` mono samples at `rate` (a float array in the module's memory); its id.
  ringsip_audio_make: function(samples, count, rate) {
    var A = RingsipAudio;
    A.sounds.push({rate: rate, data: HEAPF32.slice(samples >> 2, (samples >> 2) + count), buffer: null});
    return A.sounds.length - 1;
  },

  ringsip_audio_start: function(voice, sound, loop) {
    var A = RingsipAudio;
    var v = A.voice(voice);
    A.halt(v);
    if (!A.everRan || !A.ctx) return;  // locked: dropped, not saved up
    var s = A.sounds[sound];
    if (!s.buffer) {
      s.buffer = A.ctx.createBuffer(1, s.data.length, s.rate);
      s.buffer.getChannelData(0).set(s.data);
    }
    var src = A.ctx.createBufferSource();
    src.buffer = s.buffer;
    src.loop = !!loop;
    src.connect(v.node);
    src.onended = function() {
      if (v.src === src) {
        v.src = null;
        v.sounding = false;
      }
    };
    src.start();
    v.src = src;
    v.sounding = true;
  },

  ringsip_audio_halt: function(voice) {
    var A = RingsipAudio;
    if (voice < A.voices.length) A.halt(A.voices[voice]);
  },

  ringsip_audio_gain: function(voice, gain) {
    var v = RingsipAudio.voice(voice);
    if (v.gain === gain) return;
    v.gain = gain;
    if (v.node) v.node.gain.value = gain;
  },

  ringsip_audio_sounding: function(voice) {
    var A = RingsipAudio;
    return voice < A.voices.length && A.voices[voice].sounding ? 1 : 0;
  },
};

autoAddDeps(RingsipAudioLib, '$RingsipAudio');
mergeInto(LibraryManager.library, RingsipAudioLib);

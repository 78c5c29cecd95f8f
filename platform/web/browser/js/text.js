// The browser's canvas text for platform/web/browser/CanvasText.cpp: a line measured, and a line
// drawn in white on a transparent canvas, whose alpha is its coverage.
//
// The faces are the desktop's own fonts, served beside the page as subsets of what the game
// writes (fonts/ringsip-text.ttf from WenQuanYi Micro Hei, fonts/ringsip-digits.ttf from DejaVu
// Sans), so a label is as wide in the page as in the window. Behind them stand fonts a phone or
// a desktop has for Latin, Cyrillic, CJK and Hangul, for a text the subset lacks or a font that
// did not arrive. The game starts once the two have loaded (or failed, or taken too long), so
// that no label is fitted by a stand-in font.
var RingsipTextLib = {
  $RingsipText__postset: 'RingsipText.loadFonts();',
  $RingsipText: {
    ctx: null,
    canvas: null,
    fallback: '"Noto Sans", "Noto Sans CJK KR", "Noto Sans CJK SC", "Noto Sans CJK JP", "Apple SD Gothic Neo", ' +
        '"Hiragino Sans", "PingFang SC", "Microsoft YaHei", "Malgun Gothic", "Yu Gothic", "Segoe UI", ' +
        'Roboto, "Droid Sans Fallback", sans-serif',
    families: null,
    loaded: {},   // family -> true once its file is in
    fontWait: 3000,  // ms the start waits for the files at most

    family: function(face) {
      var T = RingsipText;
      if (!T.families) {
        var text = '"Ringsip Text", "WenQuanYi Micro Hei", ' + T.fallback;
        T.families = [text, '"Ringsip Digits", "DejaVu Sans", ' + text];
      }
      return T.families[face] || T.families[0];
    },

    loadFonts: function() {
      var T = RingsipText;
      if (typeof document === 'undefined' || !document.fonts || typeof FontFace !== 'function') return;
      var files = [['Ringsip Text', 'fonts/ringsip-text.ttf'], ['Ringsip Digits', 'fonts/ringsip-digits.ttf']];
      addRunDependency('ringsip-fonts');
      var done = false;
      var finish = function() {
        if (done) return;
        done = true;
        removeRunDependency('ringsip-fonts');
      };
      setTimeout(function() {
        if (!done) console.warn('ringsip: the game\'s fonts are slow to arrive; it starts with the browser\'s own');
        finish();
      }, T.fontWait);
      // The page may have started loading them already (page/page.js); else they are asked for here.
      var faces = globalThis.ringsipFontFaces || files.map(function(f) {
        var face = new FontFace(f[0], 'url(' + f[1] + ')');
        document.fonts.add(face);
        return {family: f[0], file: f[1], loaded: face.load()};
      });
      Promise.all(faces.map(function(f) {
        return f.loaded.then(function() { T.loaded[f.family] = true; }, function() {
          console.warn('ringsip: ' + f.file + ' did not load; text is drawn in the browser\'s own fonts');
        });
      })).then(finish, finish);
    },

    context: function(w, h) {
      var T = RingsipText;
      if (!T.canvas) {
        T.canvas = document.createElement('canvas');
        T.canvas.width = 64;
        T.canvas.height = 64;
        T.ctx = T.canvas.getContext('2d', {willReadFrequently: true});
      }
      if (w > T.canvas.width || h > T.canvas.height) {
        // Growing the canvas resets its state.
        T.canvas.width = Math.max(w, T.canvas.width);
        T.canvas.height = Math.max(h, T.canvas.height);
      }
      return T.ctx;
    },

    setFont: function(ctx, face, px) {
      ctx.font = px + 'px ' + RingsipText.family(face);
      ctx.textBaseline = 'alphabetic';
      ctx.textAlign = 'left';
    },
  },

  // 1 when the page can draw canvas text.
  ringsip_text_open__deps: ['$RingsipText'],
  ringsip_text_open: function() {
    try {
      return RingsipText.context(1, 1) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // The face's ascent and descent at `px` (floats into out[0], out[1]); 0 without metrics.
  ringsip_text_metrics: function(face, px, out) {
    var T = RingsipText;
    var ctx = T.context(1, 1);
    T.setFont(ctx, face, px);
    var m = ctx.measureText('Hg\u56fd');
    var a = m.fontBoundingBoxAscent, d = m.fontBoundingBoxDescent;
    if (!(a > 0)) {
      // Browsers without the font's own box: the letters' box, as tall as the font's nearly.
      a = Math.max(m.actualBoundingBoxAscent || 0, px * 0.9);
      d = Math.max(m.actualBoundingBoxDescent || 0, px * 0.22);
    }
    HEAPF32[out >> 2] = a;
    HEAPF32[(out >> 2) + 1] = d;
    return 1;
  },

  ringsip_text_width: function(face, px, text, len) {
    var T = RingsipText;
    var ctx = T.context(1, 1);
    T.setFont(ctx, face, px);
    return ctx.measureText(UTF8ToString(text, len)).width;
  },

  // The line in white at (0, baseline) of a w x h box; its alpha into `out` (w * h bytes). 1 when
  // any pixel is covered.
  ringsip_text_cover: function(face, px, text, len, w, h, baseline, out) {
    var T = RingsipText;
    var ctx = T.context(w, h);
    ctx.clearRect(0, 0, w, h);
    T.setFont(ctx, face, px);
    ctx.fillStyle = '#fff';
    ctx.fillText(UTF8ToString(text, len), 0, baseline);
    var rgba = ctx.getImageData(0, 0, w, h).data;
    var any = 0;
    for (var i = 0, n = w * h; i < n; i++) {
      var a = rgba[i * 4 + 3];
      HEAPU8[out + i] = a;
      any |= a;
    }
    return any ? 1 : 0;
  },
};

autoAddDeps(RingsipTextLib, '$RingsipText');
mergeInto(LibraryManager.library, RingsipTextLib);

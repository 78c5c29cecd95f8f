// The page's canvas for the game's frames (platform/web/browser/WebPlatform.cpp): its size, the
// bars around the game, the part of each frame drawn again, and the loading picture taken away
// once the first frame is on it.
mergeInto(LibraryManager.library, {
  $ringsipCanvas: {
    canvas: null,
    context: null,
    image: null,      // ImageData over the frame's bytes in the program's memory
    imageKey: '',     // the buffer, place and size it was made for
    get: function () {
      if (!this.canvas) {
        this.canvas = Module['canvas'] || document.getElementById('canvas');
        this.context = this.canvas.getContext('2d', { alpha: false });
        this.context.imageSmoothingEnabled = false;
      }
      return this.context;
    },
  },

  ringsip_page_size__deps: ['$ringsipCanvas'],
  ringsip_page_size: function (cssW, cssH, ratio) {
    var el = document.documentElement;
    HEAPF64[cssW >> 3] = el.clientWidth || window.innerWidth || 1;
    HEAPF64[cssH >> 3] = el.clientHeight || window.innerHeight || 1;
    HEAPF64[ratio >> 3] = window.devicePixelRatio || 1;
  },

  ringsip_canvas_size__deps: ['$ringsipCanvas'],
  ringsip_canvas_size: function (width, height, cssW, cssH, viewX, viewY, viewW, viewH, barsRgb) {
    var ctx = ringsipCanvas.get();
    var canvas = ringsipCanvas.canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    ctx.imageSmoothingEnabled = false;
    var bars = '#' + (0x1000000 + barsRgb).toString(16).slice(1);
    document.documentElement.style.background = bars;
    ctx.fillStyle = bars;
    ctx.fillRect(0, 0, width, height);
    ringsipCanvas.imageKey = '';
  },

  ringsip_canvas_put__deps: ['$ringsipCanvas'],
  ringsip_canvas_put: function (rgba, viewX, viewY, viewW, viewH, x0, y0, x1, y1) {
    var ctx = ringsipCanvas.get();
    var key = rgba + ':' + viewW + 'x' + viewH;
    // The memory may have grown since (a new buffer): the image is made again over it.
    if (ringsipCanvas.imageKey !== key || ringsipCanvas.image.data.buffer !== HEAPU8.buffer) {
      ringsipCanvas.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, viewW * viewH * 4), viewW, viewH);
      ringsipCanvas.imageKey = key;
    }
    // Only the box of pixels that was drawn again.
    ctx.putImageData(ringsipCanvas.image, viewX, viewY, x0, y0, x1 - x0, y1 - y0);
  },

  ringsip_page_shown: function () {
    if (typeof Module['onFirstFrame'] === 'function') Module['onFirstFrame']();
  },
});

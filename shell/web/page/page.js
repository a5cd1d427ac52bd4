// The page around the aquarium (the WebAssembly module): sizes the canvas in device
// pixels, hands the module a view of it (canvas_view.js), drives the module from the
// animation clock, stops while the page is hidden, and offers full screen, a pointer
// that hides, and a small settings panel.
'use strict';

(() => {
  const font = window.brinewhistleFont;
  const family = 'brinewhistle mono';
  const canvas = document.getElementById('aquarium');
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  // Ticks come three times further apart when the visitor asks for less motion.
  const reducedSlowdown = 3;
  const storageKey = 'brinewhistle.settings';

  const view = new CanvasView(canvas, font, family);
  let module = null;
  let cssWidth = 0;
  let cssHeight = 0;
  let frameRequest = 0;
  let frameTimer = 0;

  // A tick comes every 100 ms: between ticks the page sleeps on a timer, then asks for an
  // animation frame, whose time steps the aquarium (a frame late is no matter: the next
  // tick is due from when this one was due, not from when it came).
  function loop(now) {
    frameRequest = 0;
    module._bw_frame(now);
    const wait = module._bw_wait(performance.now());
    if (wait < 0) return;
    if (wait > 0) {
      // A frame's time is when its frame began, up to a frame before its callback runs:
      // a frame asked for a frame's length after the tick is due surely reaches it.
      frameTimer = setTimeout(() => {
        frameTimer = 0;
        frameRequest = requestAnimationFrame(loop);
      }, wait + 16);
    } else {
      frameRequest = requestAnimationFrame(loop);
    }
  }

  function startLoop() {
    if (frameRequest || frameTimer || !module || module._bw_still() || document.hidden) return;
    frameRequest = requestAnimationFrame(loop);
  }

  function stopLoop() {
    cancelAnimationFrame(frameRequest);
    clearTimeout(frameTimer);
    frameRequest = 0;
    frameTimer = 0;
  }

  // The canvas's size: CSS pixels for the grid, device pixels for its backing store.
  function resized(width, height, deviceWidth, deviceHeight) {
    if (!module || width <= 0 || height <= 0 || deviceWidth <= 0 || deviceHeight <= 0) return;
    const backingChanged = canvas.width !== deviceWidth || canvas.height !== deviceHeight;
    if (backingChanged) {
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
    }
    const scaleChanged = view.scaleX !== deviceWidth / width || view.scaleY !== deviceHeight / height;
    view.setScale(deviceWidth / width, deviceHeight / height);
    const columnsWidth = Math.floor(width);
    const rowsHeight = Math.floor(height);
    if (columnsWidth !== cssWidth || rowsHeight !== cssHeight) {
      cssWidth = columnsWidth;
      cssHeight = rowsHeight;
      module._bw_start(cssWidth, cssHeight, performance.now());
    } else if (backingChanged || scaleChanged) {
      module._bw_redraw(performance.now());
    }
  }

  // The backing store's size in device pixels: the observer's device-pixel box where it
  // agrees with the ratio (it is exact, where rounding CSS x ratio can be a pixel off),
  // else the CSS size times the ratio (no such box in the browser, or one in unscaled
  // pixels, as under Chromium's device emulation).
  let deviceBox = null;
  function devicePixels(width, height) {
    const guess = [Math.round(width * devicePixelRatio), Math.round(height * devicePixelRatio)];
    if (deviceBox && Math.abs(deviceBox[0] - guess[0]) <= 2 && Math.abs(deviceBox[1] - guess[1]) <= 2) return deviceBox;
    return guess;
  }

  function measure() {
    const box = canvas.getBoundingClientRect();
    resized(box.width, box.height, ...devicePixels(box.width, box.height));
  }

  function watchSize() {
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      deviceBox = device ? [device.inlineSize, device.blockSize] : null;
      resized(entry.contentRect.width, entry.contentRect.height, ...devicePixels(entry.contentRect.width, entry.contentRect.height));
    });
    try {
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch (error) {
      observer.observe(canvas);
    }
    // A move to a screen of another pixel ratio changes no CSS size, and the observer
    // need not say so: the ratio's media query does.
    const watchRatio = () => {
      matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener(
        'change',
        () => {
          measure();
          watchRatio();
        },
        { once: true },
      );
    };
    watchRatio();
  }

  function visibilityChanged() {
    if (!module) return;
    if (document.hidden) {
      stopLoop();
      module._bw_pause();
    } else {
      module._bw_resume(performance.now());
      startLoop();
    }
  }

  // Why there is no aquarium, in the page: a visitor does not read the console.
  function tell(message) {
    const notice = document.getElementById('notice');
    notice.textContent = message;
    notice.hidden = false;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch((error) => console.warn(`brinewhistle: no full screen: ${error.message}`));
    }
  }

  // The pointer hides after two seconds without moving.
  let idleTimer = 0;
  function pointerMoved() {
    document.body.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => document.body.classList.add('idle'), 2000);
  }

  // ---- Settings kept in localStorage; the address's parameters override them.
  function storedSettings() {
    try {
      const stored = JSON.parse(localStorage.getItem(storageKey) || '{}');
      return stored && typeof stored === 'object' ? stored : {};
    } catch (error) {
      return {};
    }
  }

  function storedQuery() {
    const stored = storedSettings();
    const parts = [];
    if (Number.isInteger(stored.fish)) parts.push(`fish=${stored.fish}`);
    if (stored.noWater === true) parts.push('no-water');
    return parts.join('&');
  }

  function setUpPanel() {
    const panel = document.getElementById('settings');
    const button = document.getElementById('settings-button');
    const fish = document.getElementById('setting-fish');
    const noWater = document.getElementById('setting-no-water');
    if (!panel || !button || !fish || !noWater) return;
    const stored = storedSettings();
    fish.value = Number.isInteger(stored.fish) ? stored.fish : 6;
    noWater.checked = stored.noWater === true;
    // Opened, the panel puts the focus in its field, but not when a finger opened it: on
    // a touch screen that brings up a keyboard over the panel before anything is asked.
    let byFinger = false;
    const show = (open) => {
      panel.hidden = !open;
      button.setAttribute('aria-expanded', String(open));
      if (open && !byFinger) fish.focus();
      byFinger = false;
    };
    button.addEventListener('pointerdown', (event) => {
      byFinger = event.pointerType !== 'mouse';
    });
    button.addEventListener('click', () => show(panel.hidden));
    panel.addEventListener('submit', (event) => {
      event.preventDefault();
      const count = Number.parseInt(fish.value, 10);
      const settings = { noWater: noWater.checked };
      if (Number.isInteger(count)) settings.fish = count;
      try {
        localStorage.setItem(storageKey, JSON.stringify(settings));
      } catch (error) {
        console.warn(`brinewhistle: the settings cannot be kept: ${error.message}`);
      }
      location.reload();
    });
    document.getElementById('settings-close').addEventListener('click', () => show(false));
    // Where the page cannot be full screen (a frame that does not allow it, a phone's
    // browser without it), the panel does not offer it.
    if (!document.fullscreenEnabled) panel.querySelector('.full-screen').hidden = true;
    addEventListener('keydown', (event) => {
      if (event.key === 's' && panel.hidden && !event.ctrlKey && !event.metaKey && !event.altKey) {
        // The key's own typing comes after its keydown, into what has the focus by then
        // (Firefox types it into the fish field): it opens the panel and types nothing.
        event.preventDefault();
        byFinger = false;
        show(true);
      } else if (event.key === 'Escape' && !panel.hidden) {
        show(false);
      }
    });
  }

  async function loadFont() {
    try {
      const bytes = Uint8Array.from(atob(font.data), (c) => c.charCodeAt(0));
      const face = new FontFace(family, bytes.buffer);
      await face.load();
      document.fonts.add(face);
    } catch (error) {
      console.warn(`brinewhistle: the bundled font did not load (${error.message}); using the system's monospace`);
    }
  }

  async function start() {
    await loadFont();
    module = await window.createBrinewhistle({ bwCanvas: view });
    const query = [storedQuery(), location.search.replace(/^\?/, '')].filter((part) => part).join('&');
    const warnings = module.ccall('bw_configure', 'number', ['string'], [query]);
    for (let i = 0; i < warnings; ++i) console.warn(module.UTF8ToString(module._bw_warning(i)));
    view.fullRedraw = module._bw_full_redraw() === 1;
    const motion = () => module._bw_set_slowdown(reducedMotion.matches ? reducedSlowdown : 1);
    motion();
    reducedMotion.addEventListener('change', motion);
    document.addEventListener('visibilitychange', visibilityChanged);
    watchSize();
    measure();
    startLoop();
  }

  // Read-only, for tests and curious visitors: the ticks so far, the grid's size, and the
  // grid as `brinewhistle --print` prints it.
  window.brinewhistle = Object.freeze({
    get ready() {
      return module !== null && cssWidth > 0;
    },
    get ticks() {
      return module ? module._bw_ticks() : 0;
    },
    get columns() {
      return module ? module._bw_columns() : 0;
    },
    get rows() {
      return module ? module._bw_rows() : 0;
    },
    get cell() {
      return { width: view.cellW, height: view.cellH };
    },
    gridText() {
      return module ? module.UTF8ToString(module._bw_grid_text()) : '';
    },
  });

  // A double tap toggles full screen as a double click does: not every browser makes a
  // dblclick of two taps. Two taps close in time and place are one; the dblclick a
  // browser may make of them is not taken again.
  const doubleTapMs = 400;
  const doubleTapPx = 40;
  let lastTap = null;
  let byTouch = false;
  canvas.addEventListener('pointerdown', (event) => {
    byTouch = event.pointerType !== 'mouse';
  });
  canvas.addEventListener('pointercancel', () => {
    lastTap = null;
  });
  canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse' || !event.isPrimary) return;
    const tap = { time: event.timeStamp, x: event.clientX, y: event.clientY };
    const near = lastTap && tap.time - lastTap.time <= doubleTapMs && Math.hypot(tap.x - lastTap.x, tap.y - lastTap.y) <= doubleTapPx;
    lastTap = near ? null : tap;
    if (near) toggleFullScreen();
  });
  canvas.addEventListener('dblclick', () => {
    if (!byTouch) toggleFullScreen();
  });
  addEventListener('keydown', (event) => {
    if (event.key === 'f' && !event.ctrlKey && !event.metaKey && !event.altKey && event.target === document.body) toggleFullScreen();
  });
  addEventListener('pointermove', pointerMoved);
  pointerMoved();
  setUpPanel();
  if (typeof WebAssembly !== 'object') {
    // Turned off by a setting (Edge's enhanced security, Firefox's javascript.options.wasm,
    // a browser without its JIT) or never there: the page says so, where it is seen.
    tell(
      'brinewhistle needs WebAssembly to draw its aquarium, and this browser has it turned off ' +
        '(some security settings turn it off) or does not have it.',
    );
  } else {
    start().catch((error) => {
      console.error(`brinewhistle: ${error.message || error}`);
      tell(`brinewhistle could not start in this browser: ${error.message || error}`);
    });
  }
})();

// The page around the desktop's canvas: its size, the loading indicator, what went wrong when
// the program cannot load or stops, and the status object the tests read (globalThis.desk16).
// It runs before the program's own script (desk16.js), which picks up `Module` from here, and
// gives the program `desk16Page`, the few things it calls on the page.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const loading = document.getElementById('loading');

  // What the page is doing, for tests and for anyone embedding it: state is "loading",
  // "running", "ended" or "failed".
  const status = globalThis.desk16 = {
    state: 'loading', frames: 0, firstFrameMs: null, frameTimes: [], endStatus: null,
    failure: null,
  };

  // The program's last lines on its console (its error report's line among them), kept to be
  // shown with a failure.
  const consoleLines = [];
  function keepLine(line) {
    consoleLines.push(line);
    if (consoleLines.length > 8) consoleLines.shift();
  }

  // Shows on the page, in place of the desktop, what failed; the first failure is the one that
  // counts. The same line goes to the console, after the browser's own.
  function fail(what, error) {
    if (status.state === 'failed') return;
    const detail = error === undefined ? '' : String(error && error.message ? error.message : error);
    status.state = 'failed';
    status.failure = what + (detail ? ': ' + detail : '');
    console.error('desk16: ' + status.failure);
    canvas.hidden = true;
    loading.hidden = true;
    document.getElementById('ended').hidden = true;
    document.getElementById('failed-what').textContent = 'Desk16 ' + what + '.';
    const lines = consoleLines.slice();
    if (detail && !lines.includes(detail)) lines.push(detail);
    document.getElementById('failed-detail').textContent = lines.join('\n');
    document.getElementById('failed').hidden = false;
  }

  // The screen at the largest whole number of device pixels per pixel that fits the window, so
  // that every pixel stays a sharp square; in a frame too small even for one device pixel a
  // pixel, as large as fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const fits = Math.min(window.innerWidth * ratio / canvas.width,
                          window.innerHeight * ratio / canvas.height);
    const factor = fits >= 1 ? Math.floor(fits) : fits;
    canvas.style.width = canvas.width * factor / ratio + 'px';
    canvas.style.height = canvas.height * factor / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  globalThis.desk16Page = {
    canvas,
    status,
    fail,
    // A script of the page that did not arrive.
    loadFailed(file) {
      fail('could not start: ' + file + ' could not be loaded');
    },
    // Each frame put on the canvas; the first ends the loading.
    framePresented() {
      const now = performance.now();
      if (status.firstFrameMs === null) {
        status.firstFrameMs = now;
        loading.hidden = true;
      }
      status.frames++;
      status.frameTimes.push(now);
      if (status.frameTimes.length > 256) status.frameTimes.shift();
    },
    ended(endStatus) {
      status.state = 'ended';
      status.endStatus = endStatus;
    },
    running() {
      status.state = 'running';
    },
  };

  // The program, fetched by hand so that a missing or damaged one says what is wrong with it.
  // A page built as one file carries the program inside its script instead.
  function instantiateWasm(imports, receive) {
    fetch('desk16.wasm', { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) {
          throw new Error(`desk16.wasm: HTTP ${response.status} ${response.statusText}`.trim());
        }
        return response.arrayBuffer();
      }, (error) => {
        throw new Error('desk16.wasm could not be fetched (' + error.message + ')');
      })
      .then((bytes) => WebAssembly.instantiate(bytes, imports).catch((error) => {
        throw new Error('desk16.wasm is damaged (' + error.message + ')');
      }))
      .then((result) => receive(result.instance, result.module))
      .catch((error) => fail('could not start', error));
    return {};
  }

  globalThis.Module = {
    canvas,
    print(text) {
      keepLine(text);
      console.log(text);
    },
    printErr(text) {
      keepLine(text);
      console.error(text);
    },
    onAbort(what) {
      fail('stopped', what);
    },
  };
  if (!globalThis.desk16SingleFile) Module.instantiateWasm = instantiateWasm;

  // Whatever escapes the program (a trap, an exception nobody caught) stops the page with a
  // message, not a frozen canvas.
  window.addEventListener('error', (event) => {
    if (status.state === 'loading' && /desk16\.js$/.test(event.filename || '')) {
      fail('could not start: desk16.js is damaged', event.message);
    } else {
      fail('stopped', event.error || event.message);
    }
  });
  window.addEventListener('unhandledrejection', (event) => fail('stopped', event.reason));
})();

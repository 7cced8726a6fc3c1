// The page around the desktop's canvas: its size, the loading indicator, what went wrong when
// the program cannot load or stops, the pointer (mouse, pen and touch), the keyboard's focus, a
// phone's keyboard and pasting, and the status object the tests read (globalThis.desk16).
// It loads the program's own script (desk16.js, or desk16-play.js for ?play=), which picks up
// `Module` from here, and gives the program `desk16Page`, the few things it calls on the page.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const said = document.getElementById('said');
  const taskbar = document.getElementById('taskbar');

  // What the page is doing, for tests and for anyone embedding it: state is "loading",
  // "running", "ended" or "failed".
  const status = globalThis.desk16 = {
    state: 'loading', frames: 0, firstFrameMs: null, frameTimes: [], endStatus: null,
    failure: null, keysWanted: false, showing: false,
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

  // A note above the desktop, in words, of what the page did not do (a script it did not show),
  // until its button closes it. The desktop is fitted below it.
  const bar = document.getElementById('bar');
  const noteText = document.getElementById('note-text');
  const endShow = document.getElementById('end-show');
  function showBar() {
    bar.hidden = noteText.parentNode.hidden && endShow.hidden;
    fit();
  }
  function note(text) {
    noteText.textContent = text;
    noteText.parentNode.hidden = false;
    endShow.hidden = true;
    showBar();
  }
  document.getElementById('note-close').addEventListener('click', () => {
    noteText.parentNode.hidden = true;
    showBar();
  });

  // The page's URL parameters, for pages that embed it. Each is read here, and a value that
  // makes no sense is ignored with one console line, as is every value after the first of a
  // parameter given more than once:
  //   scale=N                    each desktop pixel N CSS pixels wide (1 to 8), whatever the
  //                              frame's size; without it, the largest whole scale that fits
  //   clock=HH:MM:SS.hh+MM-DD-YYYY the clock starts there and runs (checked by the program, which
  //                              gets it as --clock); YYYY-MM-DDTHH:MM[:SS] is taken too
  //   programs=URL               the programs table of the page's own site (below)
  // A parameter that needs the program gets its value through programArguments.
  const parameters = new URLSearchParams(location.search);
  for (const name of new Set(parameters.keys())) {
    const later = parameters.getAll(name).slice(1);
    if (later.length > 0) {
      console.warn(`desk16: ignoring ${later.map((v) => name + '=' + v).join(' ')}: ` +
                   `${name} is given more than once, and the first counts`);
    }
  }
  const programArguments = [];
  // A parameter's whole number from 1 to 8; null without it or for a value that is not one.
  function scaleParameter(name) {
    if (!parameters.has(name)) return null;
    const value = parameters.get(name);
    if (/^[1-8]$/.test(value)) return Number(value);
    console.warn(`desk16: ignoring ${name}=${value}: expected a whole number from 1 to 8`);
    return null;
  }
  const fixedScale = scaleParameter('scale');
  //   shot-scale=N               the Screenshot button and PrintScreen save each pixel as an
  //                              NxN block (1 to 8)
  const shotScale = scaleParameter('shot-scale') ?? 1;
  //   fill                       the largest size that fits, the shape kept, even where that is
  //                              no whole scale (ignored with scale=N)
  // The program draws on a canvas of the screen's size of its own; each frame is copied onto the
  // shown canvas at the largest whole factor k that fits, pixel by pixel, and the shown canvas is
  // scaled smoothly from there to the final size: each pixel a sharp block with at most one
  // blended line of device pixels at its edges. Only what is shown: shots are the program's.
  let fill = parameters.has('fill');
  if (fill && fixedScale !== null) {
    console.warn(`desk16: ignoring fill: scale=${fixedScale} gives the desktop its size`);
    fill = false;
  }
  const picture = fill ? document.createElement('canvas') : canvas;
  if (fill) {
    [picture.width, picture.height] = [canvas.width, canvas.height];
    canvas.style.imageRendering = 'auto';
  }
  function showPicture() {
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, canvas.width, canvas.height);
  }
  function enlarge(k) {
    if (canvas.width === k * picture.width) return;
    [canvas.width, canvas.height] = [k * picture.width, k * picture.height];
    showPicture();
  }
  if (parameters.has('clock')) programArguments.push('--clock', parameters.get('clock'));
  // kiosk: Shutdown and the error report's key start the desktop afresh instead of ending it,
  // and the first press asks for full screen (a page may not take it before a gesture).
  const kiosk = parameters.has('kiosk');
  if (kiosk) programArguments.push('--kiosk');
  // play=URL: the script at URL is shown at its pace before the desktop goes on live (fetched
  // and checked by the program, which gets it as --play). Only a script of the page's own site
  // (a relative path, or a URL of the page's origin) is shown: a link from anywhere could
  // otherwise hold a visitor's desktop with a stranger's script. Anything else, and a script
  // that cannot be had, is said in a note, and the desktop starts as without it. Only
  // desk16-play.js, the program with the script runner, shows scripts; desk16.js, without it,
  // is what the first frame of every other visit waits for.
  const played = parameters.has('play') ? playedScript(parameters.get('play')) : null;
  // The note, and then the show's button in its place, keep the desktop where it is.
  if (played) {
    programArguments.push('--play', played);
    note('Fetching the script to show…');
  }
  const programName = played ? 'desk16-play' : 'desk16';
  function playedScript(value) {
    let url = null;
    try {
      url = new URL(value, location.href);
    } catch {}
    const why = value === '' ? 'play= names no script' :
      !url || url.origin === 'null' || url.origin !== location.origin ?
        `${value} is not on this page's site, and the page shows only its own scripts` : null;
    if (why === null) return url.href;
    console.warn(`desk16: ignoring play=${value}: ${why}`);
    note(`No script was shown: ${why}.`);
    return null;
  }
  //   keyboard-pointer           F2, F3, F4 and F8 work the pointer (they do anyway once the
  //                              canvas has been reached by the keyboard, as a screen reader
  //                              reaches it, rather than by a click or a tap)
  let keyboardPointer = parameters.has('keyboard-pointer');

  // The screen at the largest whole number of device pixels per pixel that fits what the page
  // shows (its layout viewport: on a phone, the screen's width, not a width widened to an
  // overflowing canvas), so that every pixel stays a sharp square; where even one device pixel a
  // pixel is too large, the largest number of eighths that fits (an eighth of the 8-pixel
  // background tile a device pixel). With scale=N, N CSS pixels a pixel, made whole device
  // pixels. Centred on a whole device pixel. Placed and sized by a transform: the browser lays
  // out lengths in 64ths of a CSS pixel, and a canvas 1280 device pixels wide at 1.75 device
  // pixels a CSS pixel, laid out a hair narrower, draws a column here and there one device
  // pixel narrow. Fixed to the page's frame unless scale=N makes it scroll: a canvas of the
  // last size that overflows the page for a moment as a phone turns would zoom the page out.
  if (fixedScale !== null) canvas.style.position = 'absolute';
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const root = document.documentElement;
    const top = bar.hidden ? 0 : Math.ceil(bar.offsetHeight * ratio);
    const roomX = Math.floor(root.clientWidth * ratio);
    const roomY = Math.floor(root.clientHeight * ratio) - top;
    let factor;
    if (fixedScale !== null) {
      factor = Math.max(1, Math.round(fixedScale * ratio));
    } else {
      const fits = Math.min(roomX / picture.width, roomY / picture.height);
      factor = fill ? fits : fits >= 1 ? Math.floor(fits) : Math.max(1, Math.floor(fits * 8)) / 8;
      if (fill) enlarge(Math.max(1, Math.floor(fits)));
    }
    const margin = (room, size) => Math.max(0, Math.floor((room - size * factor) / 2));
    canvas.style.transform = `translate(${margin(roomX, picture.width) / ratio}px, ` +
                             `${(top + margin(roomY, picture.height)) / ratio}px) scale(${factor / ratio})`;
  }
  window.addEventListener('resize', fit);
  fit();

  // The pointer and the keyboard. The program is called only once it is there.
  const keys = document.getElementById('keys');
  const program = (name) => (typeof Module[name] === 'function' ? Module[name] : () => {});
  const sendPointer = (x, y, buttons) => program('_desk16_pointer')(x, y, buttons);
  const typeKey = (code) => program('_desk16_key')(code, 0);
  // Printable characters only; the rest are dropped.
  function typeText(text) {
    for (const character of text || '') {
      const code = character.codePointAt(0);
      if (code >= 32 && code <= 126) typeKey(code);
    }
  }

  // The screen pixel under a point of the page.
  function screenPoint(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * picture.width / box.width),
            Math.floor((event.clientY - box.top) * picture.height / box.height)];
  }

  // The keyboard goes to the desktop only after a click or a tap on the canvas; a click anywhere
  // else gives it back. While the desktop waits for a key and the last pointer was a finger or
  // a pen, the hidden field has the focus, which brings up a phone's keyboard.
  let lastPointerType = 'mouse';
  const hasFocus = () => document.activeElement === canvas || document.activeElement === keys;
  function placeFocus() {
    if (!hasFocus()) return;
    const phoneKeyboard = status.keysWanted && lastPointerType !== 'mouse';
    if (phoneKeyboard && document.activeElement !== keys) keys.focus({ preventScroll: true });
    if (!phoneKeyboard && document.activeElement === keys) canvas.focus({ preventScroll: true });
  }
  let pointerFocus = false;
  canvas.addEventListener('focus', () => {
    if (!pointerFocus) keyboardPointer = true;
  });
  function takeFocus(pointerType) {
    lastPointerType = pointerType;
    pointerFocus = true;
    setTimeout(() => { pointerFocus = false; });
    if (!hasFocus()) canvas.focus({ preventScroll: true });
    placeFocus();
  }

  // Mouse and pen: the buttons as they are (the DOM's bits are the desktop's: 1 left or primary,
  // 2 right, 4 middle). Presses count only on the canvas; moves and releases anywhere, so that a
  // drag that leaves the canvas still ends.
  let mouseHeld = false;
  function mouseEvent(event) {
    const [x, y] = screenPoint(event);
    const buttons = mouseHeld ? event.buttons & 7 : 0;
    if (buttons === 0) mouseHeld = false;
    sendPointer(x, y, buttons);
  }

  // Touch: a finger held down is the left button held, and moving it drags; a tap is a press
  // and a release where it touched; a second finger that lands while the first has not yet
  // pressed (within kTouchGraceMs, before it moves) makes the touch the right button instead.
  // The desktop's pointer follows the finger.
  const kTouchGraceMs = 150;
  const kTouchSlopPx = 8;
  let touch = null;
  function touchButtons() {
    return touch.mode === 'left' ? 1 : touch.mode === 'right' ? 2 : 0;
  }
  function pressLeft() {
    clearTimeout(touch.timer);
    touch.mode = 'left';
    sendPointer(touch.x, touch.y, 1);
  }
  function touchDown(event) {
    if (touch) {
      touch.fingers.add(event.pointerId);
      if (touch.mode === 'pending') {
        clearTimeout(touch.timer);
        touch.mode = 'right';
        sendPointer(touch.x, touch.y, 2);
      }
      return;
    }
    const [x, y] = screenPoint(event);
    touch = { id: event.pointerId, x, y, startX: event.clientX, startY: event.clientY,
              mode: 'pending', fingers: new Set([event.pointerId]) };
    sendPointer(x, y, 0);
    touch.timer = setTimeout(() => touch && touch.mode === 'pending' && pressLeft(), kTouchGraceMs);
  }
  function touchMove(event) {
    if (!touch || event.pointerId !== touch.id || touch.mode === 'done') return;
    const moved = Math.hypot(event.clientX - touch.startX, event.clientY - touch.startY);
    if (touch.mode === 'pending' && moved > kTouchSlopPx) pressLeft();
    [touch.x, touch.y] = screenPoint(event);
    sendPointer(touch.x, touch.y, touchButtons());
  }
  function touchUp(event) {
    if (!touch || !touch.fingers.has(event.pointerId)) return;
    touch.fingers.delete(event.pointerId);
    if (touch.mode === 'pending') {
      clearTimeout(touch.timer);
      sendPointer(touch.x, touch.y, 1);
      sendPointer(touch.x, touch.y, 0);
      touch.mode = 'done';
    } else if ((touch.mode === 'left' && event.pointerId === touch.id) ||
               (touch.mode === 'right' && touch.fingers.size === 0)) {
      sendPointer(touch.x, touch.y, 0);
      touch.mode = 'done';
    }
    if (touch.fingers.size === 0) touch = null;
    // A phone may bring up its keyboard only in answer to a touch.
    placeFocus();
  }
  function touchCancel(event) {
    if (!touch || !touch.fingers.has(event.pointerId)) return;
    clearTimeout(touch.timer);
    if (touch.mode !== 'done') sendPointer(touch.x, touch.y, 0);
    touch = null;
  }

  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    takeFocus(event.pointerType);
    if (kiosk && !document.fullscreenElement && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    if (event.pointerType === 'touch') return touchDown(event);
    mouseHeld = true;
    canvas.setPointerCapture(event.pointerId);
    mouseEvent(event);
  });
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'touch') touchMove(event); else mouseEvent(event);
  });
  window.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'touch') touchUp(event); else mouseEvent(event);
  });
  window.addEventListener('pointercancel', (event) => {
    if (event.pointerType === 'touch') {
      touchCancel(event);
    } else {
      mouseHeld = false;
      program('_desk16_release_buttons')();
    }
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  // A release that happens while the page has lost focus never reaches it.
  window.addEventListener('blur', () => {
    mouseHeld = false;
    if (touch) clearTimeout(touch.timer);
    touch = null;
    program('_desk16_release_buttons')();
  });

  // A phone's keyboard often sends no key codes: its characters, Backspace and Enter come as
  // input to the hidden field, which is kept empty. Keys that do come with codes (a hardware
  // keyboard) are taken by the program's own key handler before they make any input.
  keys.addEventListener('beforeinput', (event) => {
    switch (event.inputType) {
      case 'insertText':
        typeText(event.data);
        break;
      case 'deleteContentBackward':
        typeKey(8);
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        typeKey(13);
        break;
      default:
        return;  // composing a word: it arrives whole when the composition ends
    }
    event.preventDefault();
  });
  function typeField() {
    typeText(keys.value);
    keys.value = '';
  }
  keys.addEventListener('input', (event) => {
    if (!event.isComposing) typeField();
  });
  keys.addEventListener('compositionend', typeField);

  // A paste (Ctrl+V, Shift+Insert, the browser's menu) types the clipboard's printable
  // characters; the program keeps as much as any field takes and drops the rest. Nothing can be
  // pasted into a canvas, so the paste keys lend the focus to the hidden field for the paste.
  function pasteText(text) {
    const paste = program('_desk16_paste');
    for (const character of text) {
      if (!paste(character.codePointAt(0))) break;
    }
  }
  canvas.addEventListener('keydown', (event) => {
    const v = event.key === 'v' || event.key === 'V';
    if ((v && (event.ctrlKey || event.metaKey) && !event.altKey) ||
        (event.key === 'Insert' && event.shiftKey)) {
      keys.focus({ preventScroll: true });
    }
  });
  document.addEventListener('paste', (event) => {
    if (!hasFocus()) return;
    event.preventDefault();
    pasteText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    placeFocus();
  });

  const kHeld = ['Control Panel'];
  let clockReading = '';
  // The page's programs table: a name typed into Run opens a link of the site's choosing in a new
  // tab. The table is programs.json beside the page, or programs=URL of the page's own site; it
  // is fetched only when Run first closes with a name, so a visit that never types one asks for
  // nothing. It maps names (matched ignoring case, as the pixel font shows capitals) to
  // addresses, relative to the table or absolute; only http and https addresses are opened,
  // never a script's.
  const programsParameter = parameters.has('programs') ? parameters.get('programs') : null;
  let programsTable = null;  // a promise of a Map from upper-case names to URLs, or of null
  function programsLink(name, address, base) {
    let link = null;
    try {
      link = typeof address === 'string' ? new URL(address, base) : null;
    } catch {}
    if (link && (link.protocol === 'https:' || link.protocol === 'http:') &&
        /^[ -~]{1,36}$/.test(name)) {
      return link.href;
    }
    console.warn(`desk16: the programs table's ${JSON.stringify(name)} is not a name the Run ` +
                 'field holds with an http or https address; ignored');
    return null;
  }
  function readPrograms() {
    const value = programsParameter ?? 'programs.json';
    let url = null;
    try {
      url = new URL(value, location.href);
    } catch {}
    if (!url || url.origin === 'null' || url.origin !== location.origin) {
      console.warn(`desk16: ignoring programs=${value}: it is not on this page's site`);
      return Promise.resolve(null);
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), 5000);
    return fetch(url, { credentials: 'same-origin', signal: abort.signal, redirect: 'error' })
      .then((response) => (response.ok ? response.json() : null))
      .then((json) => {
        if (json === null || typeof json !== 'object') return null;
        const table = new Map();
        for (const [name, address] of Object.entries(json)) {
          const link = programsLink(name, address, url);
          if (link !== null) table.set(name.toUpperCase(), link);
        }
        return table;
      })
      .catch((error) => {
        console.warn(`desk16: no programs table: ${error.message}`);
        return null;
      })
      .finally(() => clearTimeout(timer));
  }
  function runClosed(kept) {
    if (kept === '') return;
    programsTable ??= readPrograms();
    programsTable.then((table) => {
      if (table === null) return;
      const name = kept.toUpperCase();
      const link = table.get(name);
      if (link === undefined) {
        desk16Page.say(`No program named ${kept}.`);
        return;
      }
      desk16Page.say(`Opening ${name} in a new tab.`);
      // Within the key or the press that closed the dialog, as browsers allow a new tab.
      if (window.open(link, '_blank', 'noopener,noreferrer') === null) {
        note(`${name} is ${link}: the browser kept it from opening in a new tab.`);
      }
    });
  }

  const stopShow = () => program('_desk16_key')(27, 0);
  endShow.addEventListener('click', stopShow);
  document.addEventListener('keydown', (event) => {
    if (status.showing && event.key === 'Escape') stopShow();
  });

  globalThis.desk16Page = {
    canvas,
    // What the program draws on: the canvas, or with fill the canvas of the screen's size.
    picture,
    status,
    shotScale,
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
        // Made invisible, not taken away: the loading line is the page's largest text, which
        // browsers time the page's load by, and one taken from the page counts for nothing.
        loading.style.visibility = 'hidden';
        loadCapture();
      }
      if (fill) showPicture();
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
    note,
    runClosed,
    // A played script holds the desktop, or no longer. While it does, the button above the
    // desktop says so, and it, or Escape anywhere on the page, ends the show; then a note says
    // it has ended, in the button's place.
    showing(on) {
      status.showing = on;
      if (on) {
        noteText.parentNode.hidden = true;
        endShow.hidden = false;
        showBar();
      } else {
        note('The recording has ended.');
      }
      this.say(on ? 'Showing a recording: the desktop takes no input. Press Escape to end it.' :
                    'The recording has ended: the desktop takes your input.');
    },
    // An announcement for screen readers: the live region keeps the last few.
    say(text) {
      const line = document.createElement('p');
      line.textContent = text;
      said.append(line);
      while (said.childElementCount > 12) said.firstElementChild.remove();
    },
    // The taskbar's buttons and the clock, as a list of buttons a screen reader can browse and
    // press: each press goes to the desktop as the keyboard pointer's (F2 to the button, F3),
    // and a button whose work shows only while it is held (Control Panel) is held down until
    // pressed again (F4), or until another is pressed.
    taskbar(names) {
      const press = program('_desk16_taskbar_press');
      const buttons = [...names, clockReading || 'Clock'].map((name, i) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = name;
        const hold = kHeld.includes(name);
        if (hold) button.setAttribute('aria-pressed', 'false');
        button.addEventListener('click', () => {
          const held = press(i, hold ? 1 : 0);
          for (const b of taskbar.querySelectorAll('[aria-pressed]')) {
            b.setAttribute('aria-pressed', String(b === button && held === 1));
          }
        });
        return button;
      });
      buttons.at(-1).id = 'taskbar-clock';
      taskbar.replaceChildren(...buttons.map((button) => {
        const item = document.createElement('li');
        item.append(button);
        return item;
      }));
    },
    // The clock's reading, the name of its button.
    clock(reading) {
      clockReading = reading;
      const button = document.getElementById('taskbar-clock');
      if (button) button.textContent = reading;
    },
    keyboardPointer() {
      return keyboardPointer;
    },
    // Whether the desktop rests waiting for a key: a taskbar button pressed from the page
    // (Run) gives the keyboard to the desktop for it.
    keysWanted(wanted) {
      status.keysWanted = wanted;
      if (wanted && taskbar.contains(document.activeElement)) canvas.focus({ preventScroll: true });
      placeFocus();
    },
  };

  // The program, fetched by hand so that a missing or damaged one says what is wrong with it;
  // its fetch begins at once, beside its script's, and it is compiled as it arrives (from its
  // bytes where the server does not name it a program). A page built as one file carries the
  // program inside it instead (host/web/single_file.mjs).
  function compileProgram() {
    const file = programName + '.wasm';
    const damaged = (error) => {
      throw new Error(file + ' is damaged (' + error.message + ')');
    };
    if (globalThis.desk16SingleFile) return desk16SingleFile.compile().catch(damaged);
    return fetch(file, { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) {
          throw new Error(`${file}: HTTP ${response.status} ${response.statusText}`.trim());
        }
        return response;
      }, (error) => {
        throw new Error(file + ' could not be fetched (' + error.message + ')');
      })
      .then((response) => {
        const copy = response.clone();
        return WebAssembly.compileStreaming(response).catch(
            () => copy.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)).catch(damaged));
      });
  }
  function instantiateWasm(compiled, imports, receive) {
    compiled
      .then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receive(instance, module)))
      .catch((error) => fail('could not start', error));
    return {};
  }

  // The shot and rec buttons and PrintScreen (capture.js), which the first frame does not wait
  // for. A page built as one file has them inside it.
  function loadCapture() {
    if (globalThis.desk16SingleFile) return;
    const script = document.createElement('script');
    script.src = 'capture.js';
    script.onerror = () => console.warn('desk16: capture.js could not be loaded: no shot or rec');
    document.body.append(script);
  }

  globalThis.Module = {
    canvas,
    arguments: programArguments,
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
  const compiled = compileProgram();
  compiled.catch(() => {});  // said once the program's script asks for it
  Module.instantiateWasm = (imports, receive) => instantiateWasm(compiled, imports, receive);
  // A page built as one file runs the program's script next, from inside it.
  if (!globalThis.desk16SingleFile) {
    const script = document.createElement('script');
    script.src = programName + '.js';
    script.onerror = () => desk16Page.loadFailed(script.src.replace(/.*\//, ''));
    document.body.append(script);
  }

  // Once the page has loaded, the service worker keeps a copy of it for visits with no network
  // (sw.js). A page opened from a file has no worker, and needs none.
  if ('serviceWorker' in navigator && !globalThis.desk16SingleFile &&
      /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((error) => {
        console.warn('desk16: the page will not work offline: ' + error.message);
      });
    });
  }

  // Whatever escapes the program (a trap, an exception nobody caught) stops the page with a
  // message, not a frozen canvas.
  window.addEventListener('error', (event) => {
    if (status.state === 'loading' && /desk16(-play)?\.js$/.test(event.filename || '')) {
      fail(`could not start: ${programName}.js is damaged`, event.message);
    } else {
      fail('stopped', event.error || event.message);
    }
  });
  window.addEventListener('unhandledrejection', (event) => fail('stopped', event.reason));
})();

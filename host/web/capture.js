// The page's capture: two buttons beside the canvas (a screenshot, the recording so far)
// and the PrintScreen key, each answered with a download that the program makes
// (host/web/page_capture.cpp), the screenshot copied to the clipboard too; and the tab's icon. page.js loads this once the first frame is on
// the canvas: the first frame waits for neither. The program finds it as globalThis.desk16Capture.
'use strict';

(function () {
  const state = globalThis.desk16Capture = { wanted: 0 };
  const ask = (what) => {
    state.wanted |= what;
    const page = Module.desk16Page;
    if (page && page.wake) page.wake();
  };
  const bar = document.createElement('div');
  bar.id = 'desk16-capture';
  bar.style.cssText = 'position:fixed;left:2px;bottom:2px;display:flex;flex-direction:column;' +
                      'gap:2px';
  // The shot a click or a key asks for goes on the clipboard too where the browser lets the page
  // put an image there (a secure context, the asynchronous clipboard and its ClipboardItem, the
  // user's permission). The item is handed to the browser at once, with the PNG to come, while
  // the click's user activation is fresh; the note then says whether it was copied.
  let copy = null;
  const copyShot = () => {
    if (copy) return;  // asks before the shot is taken make one shot
    let give;
    const png = new Promise((resolve) => { give = resolve; });
    const write = () => {
      if (!globalThis.isSecureContext) throw new Error('the page is not served over HTTPS');
      if (!navigator.clipboard?.write || !globalThis.ClipboardItem) {
        throw new Error('this browser copies no pictures from a page');
      }
      return navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    };
    const written = new Promise((resolve) => resolve(write()));  // a throw becomes a refusal
    copy = { give, outcome: written.then(() => '', (error) => error.message || error.name) };
  };
  const copied = (name, blob) => {
    if (!copy) return;
    const { give, outcome } = copy;
    copy = null;
    give(blob);
    outcome.then((why) => globalThis.desk16Page?.note(why ?
        `${name} is downloaded, not copied to the clipboard: ${why.replace(/\.$/, '')}.` :
        `${name} is downloaded and copied to the clipboard.`));
  };
  const button = (id, label, title, what) => {
    const b = document.createElement('button');
    b.id = id;
    b.title = title;
    b.type = 'button';
    b.textContent = label;
    b.style.cssText = 'font:12px sans-serif;padding:1px 4px';
    b.addEventListener('click', () => {
      if (what === 1) copyShot();
      ask(what);
    });
    bar.appendChild(b);
  };
  button('desk16-screenshot', 'Screenshot', 'A picture of the screen, as PrintScreen takes', 1);
  button('desk16-save-recording', 'Save recording', 'The session so far, as a script to play', 2);
  document.querySelector('main').appendChild(bar);
  // The tab's icon, the app's: fetched after the first frame, as this script is.
  const icon = document.getElementById('tab-icon');
  if (icon && !globalThis.desk16SingleFile) icon.href = 'icon-192.png';
  // The buttons stand beside the canvas, never over it: where the canvas leaves no room, they
  // are hidden (PrintScreen still works).
  const place = () => {
    bar.style.visibility = 'hidden';
    bar.hidden = false;
    const screen = Module.canvas.getBoundingClientRect();
    bar.hidden = screen.left < bar.offsetWidth + 4;
    bar.style.visibility = '';
  };
  window.addEventListener('resize', place);
  new ResizeObserver(place).observe(Module.canvas);
  place();
  // Browsers hear PrintScreen only as it is let go, if at all.
  window.addEventListener('keyup', (event) => {
    if (event.key === 'PrintScreen') {
      event.preventDefault();
      copyShot();
      ask(1);
    }
  });

  state.download = (name, blob) => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  };

  // An indexed PNG of `indices` (width x height colour indices) in the 16 colours of `colours`
  // (48 bytes, RGB), each index a `scale` x `scale` block: IHDR (8-bit, palette), PLTE, IDAT
  // (each row after filter byte 0, deflated by the browser's CompressionStream), IEND, each
  // chunk with its CRC-32.
  state.png = (name, indices, colours, shotWidth, shotHeight, scale) => {
    const width = shotWidth * scale, height = shotHeight * scale;
    const raw = new Uint8Array((width + 1) * height);
    const row = new Uint8Array(width);
    for (let y = 0; y < shotHeight; ++y) {
      for (let x = 0; x < width; ++x) row[x] = indices[y * shotWidth + Math.floor(x / scale)];
      for (let copy = 0; copy < scale; ++copy) raw.set(row, (y * scale + copy) * (width + 1) + 1);
    }
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    const chunk = (type, data) => {
      const out = new Uint8Array(12 + data.length);
      const view = new DataView(out.buffer);
      view.setUint32(0, data.length);
      for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
      out.set(data, 8);
      let crc = 0xffffffff;
      for (let i = 4; i < 8 + data.length; ++i) crc = table[(crc ^ out[i]) & 255] ^ (crc >>> 8);
      view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
      return out;
    };
    const header = new Uint8Array(13);
    const hv = new DataView(header.buffer);
    hv.setUint32(0, width);
    hv.setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);
    const deflated = new Response(new Blob([raw]).stream().pipeThrough(
        new CompressionStream('deflate'))).arrayBuffer();
    deflated.then((idat) => {
      const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
      const parts = [signature, chunk('IHDR', header), chunk('PLTE', colours),
                     chunk('IDAT', new Uint8Array(idat)), chunk('IEND', new Uint8Array(0))];
      const blob = new Blob(parts, { type: 'image/png' });
      state.download(name, blob);
      copied(name, blob);
    });
  };
})();

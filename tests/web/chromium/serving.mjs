// The page as its server sends it: the build writes FILE.gz and FILE.br beside each larger file,
// and scripts/serve-web sends the one the browser takes (brotli first), with the plain file's
// type, to a browser that takes neither the plain file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe, test } from 'node:test';
import zlib from 'node:zlib';
import { options } from './session.mjs';

// The answer to GET `name` with Accept-Encoding `accepts`, its body as sent.
function get(name, accepts) {
  return new Promise((resolve, reject) => {
    const headers = accepts === null ? {} : { 'Accept-Encoding': accepts };
    http.get(new URL(name, options.url), { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (bytes) => bytes };
const kAnswers = [
  { name: 'desk16.wasm', accepts: 'gzip, deflate, br', sent: 'br', type: 'application/wasm' },
  { name: 'desk16.wasm', accepts: 'gzip, deflate', sent: 'gzip', type: 'application/wasm' },
  { name: 'desk16.wasm', accepts: 'gzip;q=1, br;q=0', sent: 'gzip', type: 'application/wasm' },
  { name: 'desk16.js', accepts: null, sent: 'identity', type: 'text/javascript' },
  { name: '?play=shows/x.script', file: 'index.html', accepts: 'br', sent: 'br', type: 'text/html' },
  { name: 'manifest.webmanifest', accepts: 'br', sent: 'identity' },  // too small to compress
  { name: 'icon-192.png', accepts: 'br', sent: 'identity', type: 'image/png' },
];
describe('the page served compressed', { skip: !options['page-dir'], concurrency: true }, () => {
  for (const { name, file = name, accepts, sent, type } of kAnswers) {
    test(`${name} to a browser that takes ${accepts ?? 'nothing said'}: ${sent}`, async () => {
      const { headers, body } = await get(name, accepts);
      assert.equal(headers['content-encoding'] ?? 'identity', sent);
      if (type) assert.match(headers['content-type'], new RegExp(`^${type}`));
      assert.equal(headers.vary, 'Accept-Encoding');
      assert.ok(decode[sent](body).equals(fs.readFileSync(path.join(options['page-dir'], file))),
                `${name} is not ${file} once decoded`);
    });
  }

  test('the build writes .gz and .br beside each file of 1 KiB or more but the pictures, and only those', () => {
    const dir = options['page-dir'];
    for (const name of fs.readdirSync(dir).filter((n) => !/\.(gz|br|png)$/.test(n))) {
      const bytes = fs.readFileSync(path.join(dir, name));
      const compressed = ['.gz', '.br'].filter((s) => fs.existsSync(path.join(dir, name + s)));
      assert.deepEqual(compressed, bytes.length >= 1024 ? ['.gz', '.br'] : [], name);
      if (compressed.length === 0) continue;
      assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(dir, name + '.gz'))).equals(bytes), name);
      assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(dir, name + '.br'))).equals(bytes), name);
    }
  });
});

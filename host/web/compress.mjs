// Writes FILE.gz and FILE.br beside each named file of the page of 1 KiB or more, so that a
// static host that serves such files in place of the plain one (scripts/serve-web, nginx's
// gzip_static and brotli_static, and the like) sends the page compressed. Run by the build:
//
//   node compress.mjs DIR FILE...
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const kSmallest = 1024;  // below this, compressing saves less than the headers cost
const [dir, ...names] = process.argv.slice(2);
for (const name of names) {
  const file = path.join(dir, name);
  const bytes = fs.readFileSync(file);
  if (bytes.length < kSmallest) {
    for (const suffix of ['.gz', '.br']) fs.rmSync(file + suffix, { force: true });
    continue;
  }
  fs.writeFileSync(file + '.gz', zlib.gzipSync(bytes, { level: 9 }));
  fs.writeFileSync(file + '.br', zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
              [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
}

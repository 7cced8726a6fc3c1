// Writes the page as one HTML file: index.html with the page's script, the program (desk16.wasm,
// the icon files inside it, as base64 text) and its script (desk16.js), and the capture's script
// in place of the files they name, and without the links to files a page opened from a file
// cannot fetch. page.js compiles the program from that text (desk16SingleFile.compile) instead of
// fetching it. Run by the build:
//
//   node single_file.mjs INDEX PAGE_JS PROGRAM_JS PROGRAM_WASM CAPTURE_JS OUT
import fs from 'node:fs';

const [index, pageScript, programScript, program, captureScript, output] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');
// A script inside the page must not end its element early.
const inline = (text) => `<script>\n${text.replaceAll('</script', '<\\/script')}</script>`;

let html = read(index);
function replaceOnce(what, replacement) {
  if (!html.includes(what)) throw new Error(`single_file.mjs: ${index} no longer holds: ${what}`);
  html = html.replace(what, () => replacement);
}

const base64 = fs.readFileSync(program).toString('base64');
replaceOnce('<link rel="manifest" href="manifest.webmanifest">\n', '');
replaceOnce('<script src="page.js"></script>', [
  inline(`globalThis.desk16SingleFile = {
  // The program from its base64 text, compiled; what page.js would otherwise fetch.
  compile: async () => WebAssembly.compile(Uint8Array.from(atob('${base64}'), (c) => c.charCodeAt(0))),
};\n`),
  inline(read(pageScript)),
  inline(read(programScript)),
  inline(read(captureScript)),
].join('\n'));
fs.writeFileSync(output, html);

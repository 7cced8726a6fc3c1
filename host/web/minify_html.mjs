// Writes the page's index.html as the page fetches it: its style sheet's comments dropped and
// its rules written without spaces, every other run of spaces with a line break in it one line
// break (which the browser reads as the same space; the page has no preformatted text, where it
// would not, and refuses to be written should it come to have some). Run by the build:
//
//   node minify_html.mjs IN OUT
import fs from 'node:fs';

// A style sheet with no comments, and no spaces where the rules need none.
function minifyStyle(style) {
  return style.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ')
    .replace(/\s*([{};,])\s*/g, '$1').replace(/:\s+/g, ':').replace(/;}/g, '}').trim();
}

const [input, output] = process.argv.slice(2);
const html = fs.readFileSync(input, 'utf8');
const kStyle = /(<style>)([\s\S]*?)(<\/style>)/;
if (!kStyle.test(html)) throw new Error(`${input} has no <style> element`);
if (/<(pre|textarea)\b[^>]*>[^<]/.test(html)) throw new Error(`${input} has preformatted text`);
const minified = html.replace(kStyle, (_, open, style, close) => open + minifyStyle(style) + close)
  .replace(/[ \t]*\n\s*/g, '\n');
fs.writeFileSync(output, minified);

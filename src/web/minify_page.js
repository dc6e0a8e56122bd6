// Shortens the script in the page the link has written, in place:
//   node minify_page.js knoopspel.html
// The browser parses every byte of it before the title can be drawn, and
// the runtime's names are long. Top-level names are shortened too, except
// KnoopspelPage, which the page's tests reach into. Uses Debian's terser
// (package terser), found through NODE_PATH=/usr/share/nodejs.
// The program (the WebAssembly, which the link puts in as base64) then goes
// compressed into the page's loader (page_loader.js, beside this file),
// which runs first; the script waits in a script element of its own until
// the loader has unpacked the program.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const Kept = ['KnoopspelPage'];
const ScriptStart = '<script>\nvar Module=typeof Module';
const DataPrefix = 'data:application/octet-stream;base64,';
const Loader = path.join(__dirname, 'page_loader.js');
const PackedPlaceholder = 'KNOOPSPEL_PACKED_PROGRAM';

function replaceOnce(text, what, by, name) {
  const at = text.indexOf(what);
  if (at < 0 || text.indexOf(what, at + 1) >= 0) throw new Error(`${name} is not there once`);
  return text.slice(0, at) + by + text.slice(at + what.length);
}

// The script without the program, and the program's bytes.
function takeProgram(code) {
  const found = new RegExp(`(["'])${DataPrefix.replace(/[/;]/g, '\\$&')}([A-Za-z0-9+/=]+)\\1`).exec(code);
  if (!found) throw new Error('the script holds no program');
  return { code: replaceOnce(code, found[0], found[1] + DataPrefix + found[1], 'the program'),
           program: Buffer.from(found[2], 'base64') };
}

async function loader(terser, program) {
  const packed = zlib.deflateRawSync(program, { level: 9 }).toString('base64');
  const { code } = await terser.minify(fs.readFileSync(Loader, 'utf8'), { compress: {}, mangle: true });
  const quote = code.includes(`"${PackedPlaceholder}"`) ? '"' : "'";
  return replaceOnce(code, quote + PackedPlaceholder + quote, `"${packed}"`, PackedPlaceholder);
}

async function main() {
  const file = process.argv[2];
  let terser;
  try {
    terser = require('terser');
  } catch (problem) {
    console.error(`minify_page: terser is missing (${problem.message}); scripts/setup web installs it`);
    process.exit(1);
  }
  const page = fs.readFileSync(file, 'utf8');
  const start = page.indexOf(ScriptStart);
  const end = page.indexOf('</script>', start);
  if (start < 0 || end < 0 || page.indexOf(ScriptStart, start + 1) >= 0) {
    console.error(`minify_page: ${file} does not hold the one program script expected`);
    process.exit(1);
  }
  const result = await terser.minify(page.slice(start + '<script>\n'.length, end), {
    toplevel: true,
    compress: {},
    mangle: { reserved: Kept },
  });
  const { code, program } = takeProgram(result.code);
  fs.writeFileSync(file, `${page.slice(0, start)}<script type="text/plain" id="knoopspel-program">${code}</script>\n` +
                         `<script>${await loader(terser, program)}${page.slice(end)}`);
}

main().catch((problem) => {
  console.error(`minify_page: ${problem.message}`);
  process.exit(1);
});

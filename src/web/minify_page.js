// Shortens the script in the page the link has written, in place:
//   node minify_page.js knoopspel.html
// The browser parses every byte of it before the title can be drawn, and
// the runtime's names are long. Top-level names are shortened too, except
// KnoopspelPage, which the page's tests reach into. Uses Debian's terser
// (package terser), found through NODE_PATH=/usr/share/nodejs.
'use strict';
const fs = require('node:fs');

const Kept = ['KnoopspelPage'];
const ScriptStart = '<script>\nvar Module=typeof Module';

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
  const from = start + '<script>\n'.length;
  const result = await terser.minify(page.slice(from, end), {
    toplevel: true,
    compress: {},
    mangle: { reserved: Kept },
  });
  fs.writeFileSync(file, page.slice(0, from) + result.code + page.slice(end));
}

main().catch((problem) => {
  console.error(`minify_page: ${problem.message}`);
  process.exit(1);
});

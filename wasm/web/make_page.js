// Makes korvelix.html: the template with the style, the two scripts and the
// module (as base64) put in, and a Content-Security-Policy that lets the
// page run only these scripts and this style and fetch nothing at all. The
// same inputs give the same bytes.
//
//   node make_page.js TEMPLATE STYLE SHIM PAGE MODULE OUTPUT
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');

const [templatePath, stylePath, shimPath, pagePath, modulePath, outputPath] = process.argv.slice(2);
if (outputPath === undefined) {
  process.stderr.write('usage: make_page.js TEMPLATE STYLE SHIM PAGE MODULE OUTPUT\n');
  process.exit(2);
}

const text = (path) => fs.readFileSync(path, 'utf8');
const parts = {
  STYLE: text(stylePath),
  SHIM: text(shimPath),
  PAGE: text(pagePath),
  MODULE: fs.readFileSync(modulePath).toString('base64'),
};
for (const [name, part] of Object.entries(parts)) {
  if (/<\/(script|style)/i.test(part))
    throw new Error(`${name} would end its element early`);
}
// Inline code is allowed by its hash alone; WebAssembly needs its own word.
const hash = (part) =>
  `'sha256-${crypto.createHash('sha256').update(part, 'utf8').digest('base64')}'`;
parts.POLICY = [
  "default-src 'none'",
  `script-src ${hash(parts.SHIM)} ${hash(parts.PAGE)} 'wasm-unsafe-eval'`,
  `style-src ${hash(parts.STYLE)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const page = text(templatePath).replace(/@([A-Z]+)@/g, (placeholder, name) => {
  if (!(name in parts))
    throw new Error(`the template names no part ${placeholder}`);
  return parts[name];
});
fs.writeFileSync(outputPath, page);

// Classes every byte of a JavaScript file as acorn reads it: c code,
// s string (strings, templates, regular expressions), m comment.
'use strict';
const fs = require('fs');
const acorn = require(process.env.ZKL_ACORN || '/usr/share/nodejs/acorn');
const src = fs.readFileSync(process.argv[2], 'utf8');
const cls = new Array(src.length).fill('c');
const mark = (from, to, c) => { for (let i = from; i < to; ++i) cls[i] = c; };
const opts = { ecmaVersion: 'latest', sourceType: 'module', allowHashBang: true,
               allowReturnOutsideFunction: true, onComment: (block, text, start, end) => mark(start, end, 'm') };
for (const t of acorn.tokenizer(src, opts)) {
    const l = t.type.label;
    if (l === 'string' || l === 'template' || l === 'regexp' || l === '`' || l === 'invalidTemplate')
        mark(t.start, t.end, 's');
}
// UTF-16 units to UTF-8 bytes.
let out = '';
for (let i = 0; i < src.length; ++i) {
    const u = src.charCodeAt(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < src.length) { out += cls[i].repeat(4); ++i; }
    else out += cls[i].repeat(u < 0x80 ? 1 : u < 0x800 ? 2 : 3);
}
process.stdout.write(out);

// Classes every byte of an HTML page as parse5 (the HTML standard's
// tokenizer and tree builder) reads it: c markup and text, s attribute
// value (quotes included), m comment, - judged by another language (script
// and style contents, event and style attribute values, server blocks
// "<?...?>" and "<%...%>").
'use strict';
const fs = require('fs');
// Debian's node modules (parse5 needs its "entities" beside it) live in
// /usr/share/nodejs, which a Node.js not from Debian does not search.
process.env.NODE_PATH = ['/usr/share/nodejs', process.env.NODE_PATH].filter(Boolean).join(':');
require('module').Module._initPaths();
const parse5 = require(process.env.ZKL_PARSE5 || '/usr/share/nodejs/parse5');
const src = fs.readFileSync(process.argv[2], 'utf8');
const cls = new Array(src.length).fill('c');
const mark = (from, to, c) => { for (let i = from; i < to; ++i) cls[i] = c; };

// Server blocks run before the browser sees the page: parse5 reads it with
// each one blanked out (every offset kept), and they are judged by their own
// language.
const serverBlocks = [...src.matchAll(/<\?[\s\S]*?(\?>|$)|<%[\s\S]*?(%>|$)/g)];
let page = src;
for (const m of serverBlocks)
    page = page.slice(0, m.index) + m[0].replace(/[^\n]/g, ' ') + page.slice(m.index + m[0].length);
const doc = parse5.parse(page, { sourceCodeLocationInfo: true });
const work = [doc];
while (work.length) {
    const node = work.pop();
    const loc = node.sourceCodeLocation;
    if (node.nodeName === '#comment' && loc) {
        mark(loc.startOffset, loc.endOffset, 'm');
    } else if (node.nodeName === '#documentType' && loc) {
        // Its public and system identifiers are quoted strings.
        const text = src.slice(loc.startOffset, loc.endOffset);
        for (const m of text.matchAll(/"[^"]*"|'[^']*'/g))
            mark(loc.startOffset + m.index, loc.startOffset + m.index + m[0].length, 's');
    } else if (loc && loc.startTag) {
        for (const [name, at] of Object.entries(loc.attrs || {})) {
            const text = src.slice(at.startOffset, at.endOffset);
            const eq = text.indexOf('=');
            if (eq < 0)
                continue; // an attribute without a value
            let v = eq + 1;
            while (v < text.length && /\s/.test(text[v]))
                ++v;
            const other = /^on/i.test(name) || name.toLowerCase() === 'style';
            mark(at.startOffset + v, at.endOffset, other ? '-' : 's');
        }
        // The contents of script and style are another language's.
        if ((node.nodeName === 'script' || node.nodeName === 'style') && loc.endTag)
            mark(loc.startTag.endOffset, loc.endTag.startOffset, '-');
    }
    for (const child of node.childNodes || [])
        work.push(child);
    if (node.content) // a template's fragment
        work.push(node.content);
}
for (const m of serverBlocks)
    mark(m.index, m.index + m[0].length, '-');

// UTF-16 units to UTF-8 bytes.
let out = '';
for (let i = 0; i < src.length; ++i) {
    const u = src.charCodeAt(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < src.length) { out += cls[i].repeat(4); ++i; }
    else out += cls[i].repeat(u < 0x80 ? 1 : u < 0x800 ? 2 : 3);
}
process.stdout.write(out);

// Classes every byte of HTML pages by where parse5 (the HTML standard's
// tokenizer and tree builder) puts the text of its style and script
// elements: r that text (with the ">" of the start tag, which opens it),
// . everything else. Server blocks "<?...?>" and "<%...%>" are blanked out
// for parse5 (every offset kept), as they run before a browser sees the page.
'use strict';
const fs = require('fs');
process.env.NODE_PATH = ['/usr/share/nodejs', process.env.NODE_PATH].filter(Boolean).join(':');
require('module').Module._initPaths();
const parse5 = require(process.env.ZKL_PARSE5 || '/usr/share/nodejs/parse5');
// Each page named on the command line gives one line.
for (const file of process.argv.slice(2)) {
    const src = fs.readFileSync(file, 'utf8');
    const cls = new Array(src.length).fill('.');
    let page = src;
    for (const m of src.matchAll(/<\?[\s\S]*?(\?>|$)|<%[\s\S]*?(%>|$)/g))
        page = page.slice(0, m.index) + m[0].replace(/[^\n]/g, ' ') + page.slice(m.index + m[0].length);
    const work = [parse5.parse(page, { sourceCodeLocationInfo: true })];
    while (work.length) {
        const node = work.pop();
        const loc = node.sourceCodeLocation;
        if ((node.nodeName === 'script' || node.nodeName === 'style') && loc && loc.startTag) {
            const end = loc.endTag ? loc.endTag.startOffset : src.length;
            for (let i = loc.startTag.endOffset - 1; i < end; ++i)
                cls[i] = 'r';
        }
        for (const child of node.childNodes || [])
            work.push(child);
        if (node.content)
            work.push(node.content);
    }
    let out = '';
    for (let i = 0; i < src.length; ++i) {
        const u = src.charCodeAt(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < src.length) { out += cls[i].repeat(4); ++i; }
        else out += cls[i].repeat(u < 0x80 ? 1 : u < 0x800 ? 2 : 3);
    }
    process.stdout.write(out + '\n');
}

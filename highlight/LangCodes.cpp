/*
 * Maps file extensions to languages and languages to scheme files, and gives scheme files that
 * lack one a default block of folding rules. There are two ways in: LangCodeByExt gives the number
 * that SchemeFileByCode turns into a path, while AddDefaultFolding goes through
 * WithDefaultFolding, LangByExt and DefaultFoldingFor to one of the text blocks and rewrites the
 * file. The language names tie it all together: they are the stems of the scheme files, the
 * results of LangByExt and the keys of DefaultFoldingFor, so a new language has to be entered in
 * each of these places. Nothing is kept between calls apart from constant tables.
 */
#include "highlight/LangCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zkl {

namespace {

// The default blocks, exactly as they are written into scheme files.
const char* const kCssBlock[] = {
    "  <CodeFolding>",
    "   <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "    <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "    <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "    <SubFoldRegions>",
    "    </SubFoldRegions>",
    "   </FoldRegion>",
    "   <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"1\">",
    "    <Open Keyword=\"/*\" RegExp=\"\" UseRegExp=\"0\"/>",
    "    <Close Keyword=\"*/\" RegExp=\"\" UseRegExp=\"0\"/>",
    "    <SubFoldRegions>",
    "    </SubFoldRegions>",
    "   </FoldRegion>",
    "  \t\t<SkipRegions>",
    "  \t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "  \t\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "  \t\t\t<SingleLineComment Open=\"//\" />",
    "  \t\t\t<SingleLineComment Open=\"#\" />",
    "  \t\t</SkipRegions>",
    "  </CodeFolding>",
};

// Folds block comments and braces; strings and lines after # go into the skip list. The uneven mix
// of tabs and blanks is part of the text and ends up in the file as it stands here.
const char* const kJavaBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"1\">",
    "   <Open Keyword=\"/*\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"*/\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "   <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t\t<SkipRegions>",
    " \t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "\t\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "\t\t\t<SingleLineComment Open=\"#\" />",
    "\t\t</SkipRegions>",
    " </CodeFolding>",
};

// Braces fold only as a sub-region of a <? ... ?> block here, not at the top level. That region
// also carries a skip list of its own, for quoted text that begins with <? and ends with ?>,
// besides the general list at the end. The angle brackets and quotes are written as entities
// because the block becomes part of an XML file.
const char* const kPhpBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;?\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"?&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "    <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "     <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <SubFoldRegions>",
    "     </SubFoldRegions>",
    "    </FoldRegion>",
    "   </SubFoldRegions>",
    "\t<SkipRegions>",
    "\t\t<String Open=\"&apos;&lt;?\" Close=\"?&gt;&apos;\" Escape=\"\\\" />",
    "\t\t<String Open=\"&quot;&lt;?\" Close=\"?&gt;&quot;\" Escape=\"\\\" />",
    "\t</SkipRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"1\">",
    "   <Open Keyword=\"/*\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"*/\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t<SkipRegions>",
    "\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "\t\t<SingleLineComment Open=\"//\" />",
    "\t\t<SingleLineComment Open=\"#\" />",
    "\t</SkipRegions>",
    " </CodeFolding>",
};

// Braces are the only fold. Block comments stand in the skip list instead of having a region of
// their own, unlike in the CSS and Java blocks.
const char* const kXmlBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "   <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t\t<SkipRegions>",
    "\t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "\t\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "\t\t\t<MultiLineComment Open=\"/*\" Close=\"*/\" />",
    "\t\t\t<SingleLineComment Open=\"//\" />",
    "\t\t\t<SingleLineComment Open=\"#\" />",
    "\t\t</SkipRegions>",
    " </CodeFolding>",
};

// Two regions of equal rank, one for braces and one for square brackets. Neither names the other
// as a sub-region.
const char* const kVrmlBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "   <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "   <Open Keyword=\"[\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"]\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t\t<SkipRegions>",
    " \t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "\t\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "\t\t\t<SingleLineComment Open=\"#\" />",
    "\t\t</SkipRegions>",
    " </CodeFolding>",
};

// The only block that folds on words instead of signs: sub and function, each closed by its "end"
// form. It is also the only one with AddCloseKeyword set to 0, and its skip list is empty.
const char* const kVbsBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"0\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"sub\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"end sub\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"0\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"function\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"end function\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t\t<SkipRegions>",
    "\t\t</SkipRegions>",
    " </CodeFolding>",
};

// Block comments appear twice, as a fold region and in the skip list, so a change to their signs
// has to be made in both places.
const char* const kJsBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "   <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"1\">",
    "   <Open Keyword=\"/*\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"*/\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t\t<SkipRegions>",
    "\t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "\t\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "\t\t\t<MultiLineComment Open=\"/*\" Close=\"*/\" />",
    "\t\t\t<SingleLineComment Open=\"//\" />",
    "\t\t\t<SingleLineComment Open=\"#\" />",
    "\t\t</SkipRegions>",
    " </CodeFolding>",
};

// The same rules as the Java block without the region for block comments.
const char* const kPerlBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "   <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "\t\t<SkipRegions>",
    " \t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />",
    "\t\t\t<String Open=\"&apos;\" Close=\"&apos;\" Escape=\"\\\" />",
    "\t\t\t<SingleLineComment Open=\"#\" />",
    "\t\t</SkipRegions>",
    " </CodeFolding>",
};

// The tag regions open on the name without its closing bracket, so a tag with attributes, such as
// <div class="x">, begins with the keyword too. Braces are sub-regions of <?, <script and <% only;
// the style region and the page tags list none. This block has no skip list at all.
const char* const kHtmlBlock[] = {
    " <CodeFolding>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;?\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"?&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "    <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "     <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <SubFoldRegions>",
    "     </SubFoldRegions>",
    "    </FoldRegion>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;style\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/style&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;script\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/script&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "    <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "     <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <SubFoldRegions>",
    "     </SubFoldRegions>",
    "    </FoldRegion>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;%\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"%&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "    <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">",
    "     <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>",
    "     <SubFoldRegions>",
    "     </SubFoldRegions>",
    "    </FoldRegion>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;html\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/html&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "   </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;head\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/head&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;body\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/body&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;form\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/form&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;div\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/div&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    "  <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"1\" WholeWords=\"0\">",
    "   <Open Keyword=\"&lt;table\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <Close Keyword=\"&lt;/table&gt;\" RegExp=\"\" UseRegExp=\"0\"/>",
    "   <SubFoldRegions>",
    "\t </SubFoldRegions>",
    "  </FoldRegion>",
    " </CodeFolding>",
};

// The array is taken by reference so that its length N is deduced and the loop covers every line;
// a block can grow without a count to keep in step.
template <size_t N>
void Fill(QStringList& lines, const char* const (&block)[N])
{
    // The caller's list is replaced, not added to, so a list can be used again for another
    // language.
    lines.clear();
    for (const char* l : block)
        lines.append(QString::fromLatin1(l));
}

// The index is the language code, so the order must agree with the numbers in LangCodeByExt. Slot
// 0 only fills the place of "no language"; the functions below test the range before they look
// here.
const char* const kNames[] = {"", "HTML", "XML", "VRML", "PERL", "JAVA", "JS", "VBS", "CSS", "PHP"};

} // namespace

// Gives 0, no highlighting, for a file that does not exist or ends in .txt, and 1, HTML, for every
// extension not in the table, an empty one included. So a .php file gets 1 here, while LangByExt
// names it PHP.
int LangCodeByExt(const QString& filePath)
{
    QFileInfo fi(filePath);
    // This looks at the disk, so a path that has not been saved yet gives 0 whatever its
    // extension.
    if (!fi.exists())
        return 0;
    // suffix() is the part after the last dot, without the dot: "Menu.min.JS" gives "js". That is
    // why this table has no dots and the one in LangByExt does.
    const QString ext = fi.suffix().toLower();
    if (ext == QLatin1String("txt"))
        return 0;
    static const struct { const char* ext; int code; } map[] = {
        {"xml", 2}, {"xsd", 2}, {"xsl", 2}, {"xslt", 2}, {"dtd", 2},
        {"wrl", 3}, {"wrml", 3}, {"vrl", 3}, {"vrml", 3}, {"x3d", 3},
        {"pl", 4}, {"pm", 4}, {"cgi", 4},
        {"java", 5}, {"jav", 5}, {"class", 5},
        {"js", 6}, {"vbs", 7}, {"css", 8},
    };
    for (const auto& m : map)
        if (ext == QLatin1String(m.ext))
            return m.code;
    return 1;
}

// Only builds the path; whether the file exists is for the caller to check. Code 6 in folder
// "schemes" gives "schemes/JS.hlr". Code 0 gives an empty string, which SharedSchemeFor takes as
// no scheme, and any code outside 0 to 9 falls back to the HTML scheme.
QString SchemeFileByCode(int code, const QString& schemesDir)
{
    if (code == 0)
        return {};
    const QString name = (code >= 1 && code <= 9) ? QLatin1String(kNames[code]) : QStringLiteral("HTML");
    return QDir(schemesDir).filePath(name + QStringLiteral(".hlr"));
}

// Has no fallback, unlike SchemeFileByCode: code 12 has the HTML scheme file but no name.
QString LangNameByCode(int code)
{
    return (code >= 1 && code <= 9) ? QString::fromLatin1(kNames[code]) : QString();
}

// Works on the extension alone, dot included and in any case, without touching the disk. An
// unknown one gives an empty string, not HTML as in LangCodeByExt, so WithDefaultFolding adds no
// block for it.
QString LangByExt(const QString& dottedExt)
{
    const QString e = dottedExt.toLower();
    // An initializer_list only points to its elements; as part of a static table they live as long
    // as the table.
    static const struct { const char* lang; std::initializer_list<const char*> exts; } map[] = {
        {"HTML", {".html", ".htm", ".wml", ".asp", ".shtml", ".shtm"}},
        {"PHP", {".php", ".phtml", ".phtm", ".php2", ".php3", ".php4", ".php5", ".inc"}},
        {"PERL", {".pl", ".perl", ".pm", ".cgi"}},
        {"JAVA", {".java", ".jav", ".class"}},
        {"XML", {".xml", ".xsd", ".xsl", ".xslt", ".dtd"}},
        {"JS", {".js"}},
        {"VBS", {".vbs"}},
        {"VRML", {".wrl", ".wrml", ".vrl", ".vrml", ".x3d"}},
        {"CSS", {".css"}},
    };
    for (const auto& m : map)
        for (const char* x : m.exts)
            if (e == QLatin1String(x))
                return QString::fromLatin1(m.lang);
    return {};
}

// This and the functions after it drop what the list held before and leave just the block of their
// language in it.
void DefaultFoldingCss(QStringList& lines) { Fill(lines, kCssBlock); }
void DefaultFoldingJava(QStringList& lines) { Fill(lines, kJavaBlock); }
void DefaultFoldingPhp(QStringList& lines) { Fill(lines, kPhpBlock); }
void DefaultFoldingXml(QStringList& lines) { Fill(lines, kXmlBlock); }
void DefaultFoldingVrml(QStringList& lines) { Fill(lines, kVrmlBlock); }
void DefaultFoldingVbs(QStringList& lines) { Fill(lines, kVbsBlock); }
void DefaultFoldingJs(QStringList& lines) { Fill(lines, kJsBlock); }
void DefaultFoldingPerl(QStringList& lines) { Fill(lines, kPerlBlock); }
void DefaultFoldingHtml(QStringList& lines) { Fill(lines, kHtmlBlock); }

// The name must be in capitals, as LangByExt returns it. Any other text leaves the list empty,
// which means there is no default block.
QStringList DefaultFoldingFor(const QString& lang)
{
    QStringList l;
    if (lang == QLatin1String("CSS")) DefaultFoldingCss(l);
    else if (lang == QLatin1String("HTML")) DefaultFoldingHtml(l);
    else if (lang == QLatin1String("PHP")) DefaultFoldingPhp(l);
    else if (lang == QLatin1String("JAVA")) DefaultFoldingJava(l);
    else if (lang == QLatin1String("XML")) DefaultFoldingXml(l);
    else if (lang == QLatin1String("VRML")) DefaultFoldingVrml(l);
    else if (lang == QLatin1String("VBS")) DefaultFoldingVbs(l);
    else if (lang == QLatin1String("JS")) DefaultFoldingJs(l);
    else if (lang == QLatin1String("PERL")) DefaultFoldingPerl(l);
    return l;
}

// Returns the scheme text with the default block put in after the first line that has "<scheme" in
// it. Text that already has a folding block comes back as it was, so running this twice adds
// nothing the second time. Works on bytes throughout, so the encoding of the file does not matter
// to it.
QByteArray WithDefaultFolding(const QByteArray& bytes, const QString& dottedExt)
{
    // Lines are split at CR LF only, so no other byte of the file changes.
    QList<QByteArray> lines = bytes.split('\n');
    QList<QByteArray> out;
    // Rebuilds the CR LF lines from the pieces between LFs. "a\nb\r\nc" is split into "a", "b\r"
    // and "c"; "a" has no CR and is joined to the next piece as "a\nb\r", which then loses its CR
    // and is kept as one line, followed by "c".
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (i + 1 < lines.size()) {
            if (l.endsWith('\r')) {
                l.chop(1);
            } else { // a lone LF stays inside the line
                // The joined text is written into the next piece, so the loop meets it there and
                // several lone LFs in a row pile up correctly. The test above ensures that there
                // is a next piece.
                lines[i + 1] = l + '\n' + lines[i + 1];
                continue;
            }
        } else if (l.isEmpty()) {
            // Without this the empty piece after the final CR LF would come out as an extra blank
            // line. Empty input also ends here and gives an empty result.
            break; // the file ended with CR LF
        }
        out.append(l);
    }
    // The whole text is searched before anything is built, since the block may stand far below the
    // scheme tag. Lower case on both sides makes the match ignore case.
    for (const auto& l : out)
        if (l.toLower().contains("<codefolding"))
            return bytes; // a block is there already: a second one would double it
    const QStringList block = DefaultFoldingFor(LangByExt(dottedExt));
    QByteArray result;
    bool inserted = false;
    for (const auto& l : out) {
        // Each line gets its CR LF back, and a last line that had none gains one.
        result += l + "\r\n";
        // Only the first match counts. An unknown extension has an empty block and never gets past
        // the size test, so its lines are just copied.
        if (!inserted && block.size() > 1 && l.toLower().contains("<scheme")) {
            for (const auto& b : block)
                result += b.toLatin1() + "\r\n";
            inserted = true;
        }
    }
    return result;
}

// Failures are silent: a file that is missing, unreadable or not writable is left as it is, and
// the caller is not told.
void AddDefaultFolding(const QString& schemePath, const QString& dottedExt)
{
    QFile in(schemePath);
    // Opened without the Text flag, as is the writer below, so that Qt does not translate the CR
    // LF pairs WithDefaultFolding depends on.
    if (!in.exists() || !in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    // Closed before the new file is put in its place, because Windows does not replace a file that
    // is held open.
    in.close();
    const QByteArray result = WithDefaultFolding(bytes, dottedExt);
    // An unchanged file is not written again, so it keeps its modification time, by which
    // SharedSchemeFor tells whether a broken scheme is worth another read.
    if (result == bytes)
        return;
    // QSaveFile writes to a temporary file and replaces the real one only in commit(). After a
    // short write commit() is not reached, the temporary file is dropped and the old scheme stays
    // whole.
    QSaveFile f(schemePath);
    if (f.open(QIODevice::WriteOnly) && f.write(result) == result.size())
        f.commit();
}

} // namespace zkl

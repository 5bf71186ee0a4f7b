/*
 * These functions read the text in front of the caret and say what is being typed there.
 * CaretTextOf cuts the two views the rest work on: the whole text before the caret and the caret's
 * own line. DetectBefore runs the searches that need the whole text, and CompletionContextOf adds
 * those that need only the line, then derives the flags from the previous word. The detectors
 * mostly compare the last positions of a few delimiters instead of parsing, so each answer
 * concerns the nearest construct. No state is kept between calls.
 */
#include "assist/CompletionContext.h"

#include "reference/RefWordTests.h"

namespace zkl {

// Empty text counts as blank; PhpObjectClass relies on this to accept "$o=new Foo" with nothing
// around the "=".
bool IsBlank(const QString& text)
{
    for (QChar c : text)
        if (!IsBlankChar(c))
            return false;
    return true;
}

// True for empty text too, so PhpObjectVariable already answers when the caret stands right behind
// "->".
bool IsIdentChars(const QString& text)
{
    for (QChar c : text)
        if (!IsIdentChar(c))
            return false;
    return true;
}

bool IsNameCharsOnly(const QString& text)
{
    for (QChar c : text)
        if (!IsNameChar(c))
            return false;
    return true;
}

QString RemoveChars(const QString& text, const QString& chars)
{
    if (text.isEmpty() || chars.isEmpty())
        return text;
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!chars.contains(c))
            s.append(c);
    return s;
}

// `end` must lie within 0 and the text's size. With "a href=" and end 6 the walk stops at 2 and
// gives "href". Blanks in front of `end` are not skipped here; DetectBraceContext steps over them
// itself first.
QString NameBefore(const QString& text, qsizetype end)
{
    qsizetype i = end;
    while (i > 0 && IsNameChar(text[i - 1]))
        --i;
    return text.mid(i, end - i);
}

QString IdentifierAtStart(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && IsIdentChar(text[i]))
        ++i;
    // The order of the two tests matters: when nothing was read, `start` may equal the size, and
    // only the first test keeps text[start] from being read there.
    if (i == start || (text[start].isDigit()))
        return QString();
    return text.mid(start, i - start);
}

QString NormalizeCrLf(const QString& text)
{
    QString s;
    s.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            s.append(QStringLiteral("\r\n"));
            // The LF of a CR LF pair is consumed together with its CR; otherwise one line end
            // would come out as two and shift every later offset.
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            s.append(QStringLiteral("\r\n"));
        } else {
            s.append(c);
        }
    }
    return s;
}

namespace {

// Index of the first character of a 0-based line, and the line's length.
void LineSpan(const QString& text, int line, qsizetype* start, qsizetype* length)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // A line number past the last line leaves `i` at the end of the text, which gives an empty
    // span there instead of an error.
    for (int l = 0; l < line && i < n; ++l) {
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            i += 2;
        else if (i < n)
            ++i;
    }
    qsizetype e = i;
    while (e < n && text[e] != u'\r' && text[e] != u'\n')
        ++e;
    *start = i;
    *length = e - i;
}

} // namespace

TCaretText CaretTextOf(const QString& docText, int caretLine, int caretColumn, int selStartLine,
                       int selStartColumn)
{
    TCaretText t;
    qsizetype start = 0, len = 0;
    LineSpan(docText, caretLine, &start, &len);
    // Both caret fields are filled before the selection line is looked up, because the second
    // LineSpan call overwrites `start` and `len`.
    t.BeyondEol = caretColumn > len;
    t.LineBefore = docText.mid(start, qMin<qsizetype>(qMax(caretColumn, 0), len));
    if (selStartLine != caretLine)
        LineSpan(docText, selStartLine, &start, &len);
    const qsizetype col = qMin<qsizetype>(qMax(selStartColumn, 0), len);
    // The cut is made with offsets of the original text and only then normalised. As `col` never
    // exceeds the line's length, the cut cannot fall between a CR and its LF.
    t.Before = NormalizeCrLf(docText.left(start + col));
    return t;
}

TCaretText CaretTextOf(const QString& docText, int caretLine, int caretColumn)
{
    return CaretTextOf(docText, caretLine, caretColumn, caretLine, caretColumn);
}

QString DetectTag(const QString& before)
{
    // The caret is in a tag when the last "<" has no ">" after it and at least one character
    // follows it: "<a href=" gives "a" while "<a>" gives nothing.
    const qsizetype lt = before.lastIndexOf(u'<');
    if (lt < 0 || lt >= before.size() - 1)
        return QString();
    const qsizetype gt = before.lastIndexOf(u'>');
    if (gt > lt)
        return QString();
    qsizetype e = lt + 1;
    while (e < before.size() && IsNameChar(before[e]))
        ++e;
    const QString name = before.mid(lt + 1, e - lt - 1).toLower();
    return !name.isEmpty() && IsHtmlTag(name) ? name : QString();
}

TAttributeContext DetectAttribute(const QString& lineBefore)
{
    TAttributeContext a;
    const qsizetype eq = lineBefore.lastIndexOf(u'=');
    // A blank after the last "=" means the value is taken as finished, so only text directly
    // joined to the "=" still belongs to the attribute.
    if (eq < 0 || lineBefore.lastIndexOf(u' ') > eq)
        return a;
    a.Attribute = NameBefore(lineBefore, eq).toLower();
    if (a.Attribute.isEmpty())
        return a;
    a.HasValues = AttrHasValues(a.Attribute);
    a.IsEvent = IsEventName(a.Attribute);
    return a;
}

bool DetectBraceContext(const QString& before, QString* vrmlNode)
{
    if (vrmlNode)
        vrmlNode->clear();
    const qsizetype ob = before.lastIndexOf(u'{');
    // Only the last brace of each kind is compared; nesting is not counted.
    if (ob < 0 || before.lastIndexOf(u'}') > ob)
        return false;
    qsizetype i = ob;
    while (i > 0 && IsBlankChar(before[i - 1]))
        --i;
    const QString node = NameBefore(before, i).toLower();
    // The result is true for a brace after any word; the node name is an extra that stays empty
    // unless the word is a known VRML element.
    if (vrmlNode && !node.isEmpty() && VrmlElemIndex(node) >= 0)
        *vrmlNode = node;
    return true;
}

bool InStyleAttribute(const QString& before)
{
    const qsizetype q = before.lastIndexOf(u'"');
    // The seven characters ending at the last quote must read style=" and so the quote needs six
    // characters before it. In <p style=" the quote is at 9 and the slice starts at 3. A closing
    // quote becomes the last one and ends the match.
    if (q < 6)
        return false;
    return QStringView(before).mid(q - 6, 7).compare(u"style=\"", Qt::CaseInsensitive) == 0;
}

QString DetectCssProperty(const QString& lineBefore)
{
    const qsizetype c = lineBefore.lastIndexOf(u':');
    // A ";" behind the last ":" closes the declaration, so "color: r" can give "color" but "color:
    // red;" gives nothing.
    if (c < 0 || lineBefore.lastIndexOf(u';') > c)
        return QString();
    const QString p = NameBefore(lineBefore, c).toLower();
    return !p.isEmpty() && IsCssProperty(p) ? p : QString();
}

QString DetectJsObject(const QString& lineBefore)
{
    const qsizetype d = lineBefore.lastIndexOf(u'.');
    // Empty text after the dot passes, so both "document." and "document.wr" lead to the name in
    // front of the dot.
    if (d < 0 || !IsNameCharsOnly(lineBefore.mid(d + 1)))
        return QString();
    const QString o = NameBefore(lineBefore, d).toLower();
    return !o.isEmpty() && IsJsObject(o) ? o : QString();
}

// A word that touches the caret is still being typed and is skipped: "new Fo" gives "new", and so
// does "new ". With the caret beyond the line end no word touches it, so "new" itself is the
// answer.
QString PreviousWord(const QString& before, bool beyondEol)
{
    // Walks back from the caret; a caret beyond the line end stands after a blank.
    qsizetype i = before.size() - 1;
    const bool firstIdent = beyondEol ? false : (i >= 0 && IsIdentChar(before[i]));
    bool passedOther = beyondEol;
    qsizetype end = -1;
    for (; i >= 0; --i) {
        const QChar c = before[i];
        if (end < 0) {
            if (IsIdentChar(c)) {
                if (!firstIdent || passedOther)
                    end = i + 1;
            } else {
                passedOther = true;
            }
        } else if (!IsIdentChar(c)) {
            break;
        }
    }
    if (end < 0)
        return QString();
    // When the word starts the text the loop ends with `i` at -1, and i + 1 is still its first
    // character.
    return before.mid(i + 1, end - i - 1).toLower();
}

QString PhpObjectVariable(const QString& lineBefore)
{
    if (!lineBefore.contains(u'$'))
        return QString();
    const qsizetype arrow = lineBefore.lastIndexOf(QStringLiteral("->"));
    if (arrow < 0)
        return QString();
    QString after = lineBefore.mid(arrow + 2);
    qsizetype k = 0;
    while (k < after.size() && IsBlankChar(after[k]))
        ++k;
    // Anything but blanks and then identifier characters after the arrow means the caret has left
    // the member name.
    if (!IsIdentChars(after.mid(k)))
        return QString();
    qsizetype i = arrow - 1;
    while (i >= 0 && IsBlankChar(lineBefore[i]))
        --i;
    const qsizetype end = i + 1;
    while (i >= 0 && IsIdentChar(lineBefore[i]))
        --i;
    if (end - (i + 1) <= 0)
        return QString();
    return u'$' + lineBefore.mid(i + 1, end - i - 1).toLower();
}

QString PhpObjectClass(const QString& crlfText, int pos, const QString& variable)
{
    // The sum is made in qsizetype so that a large `pos` cannot overflow an int.
    if (pos < 0 || qsizetype(pos) + variable.size() > crlfText.size())
        return QString();
    const QStringView rest = QStringView(crlfText).mid(pos + variable.size());
    const qsizetype eq = rest.indexOf(u'=');
    const qsizetype nw = rest.indexOf(u"new", 0, Qt::CaseInsensitive);
    // Both indexes count from the end of the variable. For "$o = new Foo();" they are 1 and 3,
    // with only blanks before and after the "="; the name is then read from index 6 and comes back
    // as "foo".
    if (eq < 0 || nw < 0 || eq > nw)
        return QString();
    if (!IsBlank(rest.left(eq).toString()) || !IsBlank(rest.mid(eq + 1, nw - eq - 1).toString()))
        return QString();
    qsizetype e = nw + 3;
    while (e < rest.size() && (IsBlankChar(rest[e]) || IsIdentChar(rest[e])))
        ++e;
    return IdentifierAtStart(rest.mid(nw + 3, e - nw - 3).toString().toLower());
}

QString DetectPhpObjectClass(const QString& lineBefore, const TPhpClassAt& classAt,
                             const TExplorerQueries& explorer)
{
    const QString var = PhpObjectVariable(lineBefore);
    if (var.isEmpty() || !explorer.VariablePos || !explorer.ClassCaption)
        return QString();
    const int pos = explorer.VariablePos(var);
    // The recorded position is asked for first, so `classAt`, which may have to prepare the whole
    // text, runs only for a known variable. `classAt` is called without a test and must not be
    // empty.
    if (pos < 0)
        return QString();
    const QString cls = classAt(pos, var);
    if (cls.isEmpty())
        return QString();
    return explorer.ClassCaption(cls);
}

QString DetectPhpObjectClass(const QString& lineBefore, const QString& crlfText,
                             const TExplorerQueries& explorer)
{
    return DetectPhpObjectClass(
        lineBefore, [&](int pos, const QString& var) { return PhpObjectClass(crlfText, pos, var); }, explorer);
}

TBeforeFindings DetectBefore(const QString& before, bool beyondEol)
{
    TBeforeFindings f;
    f.Tag = DetectTag(before);
    f.Braces = DetectBraceContext(before, &f.VrmlNode);
    // The style attribute is searched only outside braces, since both findings end in the same
    // BracesOrStyle flag.
    f.StyleAttribute = !f.Braces && InStyleAttribute(before);
    f.PrevWord = PreviousWord(before, beyondEol);
    return f;
}

TCompletionContext CompletionContextOf(const TBeforeFindings& before, const QString& lineBefore,
                                       const TPhpClassAt& classAt, const TExplorerQueries& explorer)
{
    TCompletionContext c;
    c.Tag = before.Tag;
    // Attributes are looked for only inside an open tag, so an assignment in plain script text
    // does not count as one.
    if (!c.Tag.isEmpty()) {
        const TAttributeContext a = DetectAttribute(lineBefore);
        c.Attribute = a.Attribute;
        c.HasValues = a.HasValues;
        c.IsEvent = a.IsEvent;
    }
    c.BracesOrStyle = before.Braces || before.StyleAttribute;
    c.VrmlNode = before.VrmlNode;
    if (c.BracesOrStyle)
        c.CssProperty = DetectCssProperty(lineBefore);
    c.JsObject = DetectJsObject(lineBefore);
    c.PrevWord = before.PrevWord;
    if (!PhpObjectVariable(lineBefore).isEmpty())
        c.PhpClass = DetectPhpObjectClass(lineBefore, classAt, explorer);
    // Plain comparisons are enough here because PreviousWord returns its word lower-cased.
    c.IncludeFlag = c.PrevWord == u"include" || c.PrevWord == u"require" || c.PrevWord == u"require_once";
    c.NewFlag = c.PrevWord == u"new" || c.PrevWord == u"extends";
    c.ThisFlag = c.PrevWord == u"this";
    return c;
}

TCompletionContext DetectCompletionContext(const TCaretText& caret, const QString& docText,
                                           const TExplorerQueries& explorer)
{
    // The document is normalised inside the callback because `pos` counts each line end as two
    // characters.
    return CompletionContextOf(
        DetectBefore(caret.Before, caret.BeyondEol), caret.LineBefore,
        [&](int pos, const QString& var) { return PhpObjectClass(NormalizeCrLf(docText), pos, var); }, explorer);
}

} // namespace zkl

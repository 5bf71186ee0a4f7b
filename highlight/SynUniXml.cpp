// Reading and writing scheme files (root element UniHighlighter, version
// "1.8") and single rules.
//
// Where this differs from a plain reading of the format:
// - a file is parsed into a new tree that replaces the old one only when
//   the whole read succeeded;
// - a Rule's attributes are collected before they are applied, so the
//   order in which they stand does not matter (an end-of-line flag before
//   the symbol's text no longer loses the mark);
// - `<word/>` and `<word></word>` read alike (the pull reader does not tell
//   an empty tag from a start tag with its end tag);
// - the fold-region block is written back when the scheme has one, so that
//   a load followed by a save keeps it;
// - TAB, LF and CR in values are written as character references; other
//   control bytes are written raw and read through the private-use mapping.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "highlight/RuleBounds.h"
#include "highlight/SchemeXml.h"
#include "highlight/SynUniHighlighter.h"

namespace zkl {

namespace {

// ---- writer ------------------------------------------------------------

class TStreamWriter {
public:
    // The text built so far, already in the file's byte encoding. The writing methods append here
    // in call order, so a tag's attributes must be written between its OpenTag and the text that
    // closes it.
    QByteArray out;

    void WriteString(const char* s) { out.append(s); }
    void Blanks(int n) { out.append(QByteArray(n, ' ')); }
    void Eol() { out.append("\r\n"); }

    // Works byte by byte, so the caller hands over bytes that are already converted. TAB, LF and
    // CR become references because an XML parser turns them into blanks or a lone LF when they
    // stand raw in an attribute. Example: the three bytes a, TAB, < come out as a&#9;&lt;.
    static QByteArray Escape(const std::string& bytes)
    {
        QByteArray e;
        e.reserve(qsizetype(bytes.size()));
        for (char c : bytes) {
            switch (c) {
            case '&': e.append("&amp;"); break;
            case '<': e.append("&lt;"); break;
            case '"': e.append("&quot;"); break;
            case '>': e.append("&gt;"); break;
            case '\t': e.append("&#9;"); break;
            case '\n': e.append("&#10;"); break;
            case '\r': e.append("&#13;"); break;
            default: e.append(c);
            }
        }
        return e;
    }

    // With close false the tag stays open for attributes, and the last Attr's suffix or a
    // WriteString must end it. With close true the tag and its line end at once; an end tag is
    // written by giving a name that starts with a slash, such as /Range.
    void OpenTag(int indent, const char* name, bool close)
    {
        Blanks(indent);
        out.append('<');
        out.append(name);
        if (close) {
            out.append('>');
            Eol();
        }
    }
    // The suffix is raw markup and is not escaped: it closes the tag and ends the line. An empty
    // suffix leaves the tag open for the next attribute.
    void Attr(const char* name, const std::string& value, const char* suffix = "")
    {
        out.append(' ');
        out.append(name);
        out.append("=\"");
        out.append(Escape(value));
        out.append('"');
        if (*suffix) {
            out.append(suffix);
            Eol();
        }
    }
    // Converts to bytes and hands over to the overload above. Callers with a literal wrap it in
    // std::string, which picks the byte overload without doubt.
    void Attr(const char* name, const QString& value, const char* suffix = "")
    {
        Attr(name, SchemeTextToBytes(value), suffix);
    }
    // A value equal to the default writes nothing, not even the suffix, so this call can't be
    // relied on to close a tag. Example: Enabled has the default true and can only appear as
    // "False", while CloseOnTerm has the default false and can only appear as "True".
    void BoolAttr(const char* name, bool value, bool def, const char* suffix = "")
    {
        if (value != def)
            Attr(name, std::string(value ? "True" : "False"), suffix);
    }
    // The text goes on the same line as both tags, because blanks or line ends between them would
    // be read back as part of the text by ElementText.
    void TextElement(int indent, const char* name, const QString& text)
    {
        Blanks(indent);
        out.append('<').append(name).append('>');
        out.append(Escape(SchemeTextToBytes(text)));
        out.append("</").append(name).append('>');
        Eol();
    }
};

// Joins the five fields with a different separator after each of the first four, which is how
// TextToAttributes finds them again. Example: foreground 255, background 0, parent foreground on
// and parent background off give "255,0;True:False." followed by the style text.
QString AttributesToText(const TSynAttributes& a)
{
    return QString::number(a.Foreground) + QLatin1Char(',') + QString::number(a.Background) + QLatin1Char(';')
        + QLatin1String(a.ParentForeground ? "True" : "False") + QLatin1Char(':')
        + QLatin1String(a.ParentBackground ? "True" : "False") + QLatin1Char('.') + FontStyleToStr(a.Style);
}

// Fields are found by the first occurrence of each separator; a missing
// separator stands before the first character.
void TextToAttributes(const QString& text, TSynAttributes& a)
{
    // Worked example for "255,0;True:False.": the separators stand at 3, 5, 10 and 16, so the
    // fields are characters 0-2, 4, 6-9 and 11-15, and the style text after 16 is empty.
    const int comma = int(text.indexOf(QLatin1Char(',')));
    const int semi = int(text.indexOf(QLatin1Char(';')));
    const int colon = int(text.indexOf(QLatin1Char(':')));
    const int dot = int(text.indexOf(QLatin1Char('.')));
    // Takes the text strictly between two positions. A from of -1 starts at the first character,
    // which serves the first field as well as a missing separator; a field whose end is missing or
    // lies before its start comes out empty.
    auto between = [&](int from, int to) -> QString {
        const int start = from + 1;
        const int len = to - start;
        return len > 0 ? text.mid(start, len) : QString();
    };
    bool ok = false;
    a.ParentForeground = a.ParentBackground = false;
    // An unreadable or empty number does not stop the load: the foreground falls back to 0 and the
    // background to clWhite.
    int fg = SchemeInt(between(-1, comma), &ok);
    a.Foreground = ok ? fg : 0;
    int bg = SchemeInt(between(comma, semi), &ok);
    a.Background = ok ? bg : clWhite;
    // Both pairs of colours start out equal; the Own pair holds what the text itself said.
    a.OwnForeground = a.Foreground;
    a.OwnBackground = a.Background;
    a.ParentForeground = SchemeBool(between(semi, colon));
    a.ParentBackground = SchemeBool(between(colon, dot));
    a.Style = StrToFontStyle(text.mid(dot + 1));
}

// Writes one symbol as a group of attributes that share a prefix, Open or Close, so both symbols
// fit in the one Rule tag. ReadSymbol is its counterpart, and the names and values must be changed
// in both together.
void WriteSymbol(TStreamWriter& w, const char* prefix, const TSynSymbol& s)
{
    const std::string p(prefix);
    std::string text = s.Text;
    // The trailing #0 is taken off and written as a flag of its own. Example: a text of two
    // slashes and #0 gives OpenSymbol="//" and OpenSymbolFinishOnEol="True"; a text of #0 alone
    // gives the flag without a Symbol attribute.
    const bool eol = !text.empty() && text.back() == '\0';
    if (eol)
        text.pop_back();
    if (!text.empty())
        w.Attr((p + "Symbol").c_str(), text);
    w.BoolAttr((p + "SymbolFinishOnEol").c_str(), eol, false);
    // StartLine 0 writes nothing; ReadSymbol then leaves the field as it was.
    if (s.StartLine == 1)
        w.Attr((p + "SymbolStartLine").c_str(), std::string("True"));
    else if (s.StartLine == 2)
        w.Attr((p + "SymbolStartLine").c_str(), std::string("NonSpace"));
    // Mode 1 on a side counts as part of a term there, any other mode does not. Modes 1 and 2 give
    // "Left", 2 and 1 give "Right", 2 and 2 give "False". Modes 1 and 1 are left out, so a reader
    // has to start from a symbol that already has them.
    const bool l = s.LeftTermMode == 1, r = s.RightTermMode == 1;
    if (!(l && r))
        w.Attr((p + "SymbolPartOfTerm").c_str(), std::string(l ? "Left" : r ? "Right" : "False"));
    w.BoolAttr((p + "SymbolNotAfterTerm").c_str(), s.NotAfterTerm, false);
}

// Declared ahead because the two writers call each other: WriteRange hands its keyword lists and
// sets to WriteRule, and WriteRule hands a range back to WriteRange.
void WriteRule(TStreamWriter& w, const TSynRule& rule, int n);

// Writes the range's own attributes, then its Rule element, then the rules it holds, going down
// into sub-ranges by recursion with two more blanks a level.
void WriteRange(TStreamWriter& w, const TSynRange& r, int n)
{
    w.OpenTag(n, "Range", false);
    w.Attr("Name", r.Name);
    w.BoolAttr("Enabled", r.Enabled, true);
    w.Attr("Attributes", AttributesToText(*r.Attributes));
    w.Attr("Style", r.Style);
    w.BoolAttr("CaseSensitive", r.CaseSensitive(), false);
    // The delimiters go on a line of their own, since they can be long. A line end between
    // attributes is plain white space to the parser.
    w.Eol();
    w.Blanks(n + 6);
    w.Attr("Delimiters", CharSetToStr(r.Delimiters), ">");

    w.OpenTag(n + 2, "Rule", false);
    WriteSymbol(w, "Open", r.Rule.OpenSymbol);
    WriteSymbol(w, "Close", r.Rule.CloseSymbol);
    w.BoolAttr("CloseOnTerm", r.Rule.CloseOnTerm, false);
    w.BoolAttr("CloseOnEol", r.Rule.CloseOnEol, false);
    w.BoolAttr("AllowPredClose", r.Rule.AllowPredClose, false);
    // What newer files may say; each is left out at its default, so a
    // scheme without them is written as before.
    if (r.Rule.OpenTakes != TOpenTakes::Nothing)
        w.Attr("OpenSymbolTakes", std::string(r.Rule.OpenTakes == TOpenTakes::Label        ? "Label"
                                              : r.Rule.OpenTakes == TOpenTakes::ScriptType ? "ScriptType"
                                                                                          : "Delimiter"));
    if (r.Rule.Parts != 1)
        w.Attr("Parts", std::to_string(r.Rule.Parts));
    w.BoolAttr("StartOnNextLine", r.Rule.StartOnNextLine, false);
    w.BoolAttr("OpenInside", r.Rule.OpenInside, false);
    w.BoolAttr("RawText", r.Rule.RawText, false);
    // Closed by hand and not through a suffix: the attributes before it may all be at their
    // defaults and then write nothing.
    w.WriteString("/>");
    w.Eol();

    // The order within each list is kept, but not the order in which lists, sets and ranges were
    // mixed in a file that was read. Nothing is lost by that, as the range stores the three kinds
    // apart and ReadRange sorts them by tag. Links are not written.
    for (const auto& k : r.KeyLists)
        WriteRule(w, *k, n + 2);
    for (const auto& s : r.Sets)
        WriteRule(w, *s, n + 2);
    for (const auto& sub : r.Ranges)
        WriteRange(w, *sub, n + 2);
    w.OpenTag(n, "/Range", true);
}

// Picks the element by the rule's real class. A rule that is none of the three classes writes
// nothing.
void WriteRule(TStreamWriter& w, const TSynRule& rule, int n)
{
    if (auto* r = dynamic_cast<const TSynRange*>(&rule)) {
        WriteRange(w, *r, n);
    } else if (auto* k = dynamic_cast<const TSynKeyList*>(&rule)) {
        w.OpenTag(n, "Keywords", false);
        w.Attr("Name", k->Name);
        w.BoolAttr("Enabled", k->Enabled, true);
        w.Attr("Attributes", AttributesToText(*k->Attributes));
        w.BoolAttr("Operators", k->Operators, false);
        // Style is written even when empty, so it can safely carry the suffix that ends the start
        // tag; the optional Operators flag before it could not.
        w.Attr("Style", k->Style, ">");
        for (const auto& word : k->Words) {
            w.OpenTag(n + 2, "word", false);
            // The value has to be the first attribute of a word, because ReadKeyList looks at no
            // other.
            w.Attr("value", word, "/>");
        }
        w.OpenTag(n, "/Keywords", true);
    } else if (auto* s = dynamic_cast<const TSynSet*>(&rule)) {
        w.OpenTag(n, "Set", false);
        w.Attr("Name", s->Name);
        w.BoolAttr("Enabled", s->Enabled, true);
        w.Attr("Attributes", AttributesToText(*s->Attributes));
        w.Attr("Style", s->Style);
        w.Attr("Symbols", CharSetToStr(s->Symbols), "/>");
    }
}

// A region stands at depth + 1 blanks and its parts at depth + 2, and the recursion passes depth +
// 2 on. Top-level regions thus have 1 blank, their SubFoldRegions 2, and the regions inside those
// 3.
void WriteFoldRegions(TStreamWriter& w, const TFoldRegions& regions, int depth)
{
    for (const auto& r : regions) {
        w.Blanks(depth + 1);
        w.WriteString("<FoldRegion");
        w.Attr("AddCloseKeyword", std::string(r->AddCloseKeyword ? "1" : "0"));
        w.Attr("AllowNoSubFolds", std::string(r->AllowNoSubFolds ? "1" : "0"));
        // A fixed value: the regions hold no such field and ReadFoldLevel does not look at it.
        w.Attr("Skip", std::string("0"));
        w.Attr("Type", std::to_string(r->Type));
        w.Attr("WholeWords", std::string(r->WholeWords ? "1" : "0"), ">");
        for (const char* tag : {"Open", "Close"}) {
            w.Blanks(depth + 2);
            w.WriteString("<");
            w.WriteString(tag);
            w.Attr("Keyword", tag[0] == 'O' ? r->Open : r->Close);
            w.Attr("RegExp", std::string());
            // UseRegExp is fixed but needed: ReadFoldLevel passes it through FoldBool, which fails
            // on anything that is not a boolean.
            w.Attr("UseRegExp", std::string("0"), "/>");
        }
        // Written even when there are no sub-regions. ReadFoldLevel makes a region on meeting this
        // start tag, so a region without it would vanish on the next load.
        w.OpenTag(depth + 2, "SubFoldRegions", true);
        WriteFoldRegions(w, r->SubFoldRegions, depth + 2);
        w.OpenTag(depth + 2, "/SubFoldRegions", true);
        w.OpenTag(depth + 1, "/FoldRegion", true);
    }
}

// Writes the regions first and the skip regions after them, inside the same CodeFolding element,
// where ReadFoldLevel expects to meet both.
void WriteFoldBlock(TStreamWriter& w, const TFoldRegions& regions, const TSkipRegions& skips)
{
    w.OpenTag(1, "CodeFolding", true);
    WriteFoldRegions(w, regions, 0);
    w.WriteString("\t\t<SkipRegions>\r\n");
    for (const auto& s : skips) {
        w.WriteString("\t\t\t<");
        // Each kind writes just the texts that ReadSkipRegions asks for under the same tag; a
        // single-line comment has no Close because the end of the line ends it.
        switch (s.Kind) {
        case TSkipRegionKind::String:
            w.WriteString("String");
            w.Attr("Open", s.Open);
            w.Attr("Close", s.Close);
            w.Attr("Escape", s.Escape);
            break;
        case TSkipRegionKind::MultiLineComment:
            w.WriteString("MultiLineComment");
            w.Attr("Open", s.Open);
            w.Attr("Close", s.Close);
            break;
        case TSkipRegionKind::SingleLineComment:
            w.WriteString("SingleLineComment");
            w.Attr("Open", s.Open);
            break;
        }
        w.WriteString(" />\r\n");
    }
    w.WriteString("\t\t</SkipRegions>\r\n");
    w.OpenTag(1, "/CodeFolding", true);
}

// ---- reader ------------------------------------------------------------

struct TSchemeContent {
    // Built up front so the readers can fill it in place; a file without a Range element leaves it
    // as an empty root.
    std::unique_ptr<TSynRange> Root = std::make_unique<TSynRange>();
    TSynInfo Info;
    QString StylesFile, StyleSchemeName;
    // Starts as the highlighter's current styles and is replaced when the file names a styles file
    // that exists.
    std::shared_ptr<TSynUniStyles> Styles;
    TFoldRegions FoldRegions;
    TSkipRegions SkipRegions;
    // The older form's colour variants.
    QStringList Schemes;
    // The colour variant the older form chooses. It is handed down when the root range is read, so
    // it must be known by then.
    int SchemeIndex = 0;
    // Tells LoadFromBytes whether Schemes and SchemeIndex were read and may replace the
    // highlighter's own.
    bool Older = false;
};

// Reads until the end of the element whose start tag was just read; `f` is
// called at every start tag of a child at any depth and may consume it.
template <class F>
void ForChildren(TSchemeXml& x, F&& f)
{
    // The depth while inside the element. Example with level 2: a child's start tag makes it 3 and
    // its end tag 2 again, so the loop goes on; the element's own end tag makes it 1 and ends the
    // loop. A callback that consumes a child must stop at that child's end tag, or this count no
    // longer fits.
    const int level = x.Depth();
    for (;;) {
        const auto t = x.Next();
        // Without this check a truncated file would keep the loop turning at the end of the
        // document.
        if (t == QXmlStreamReader::EndDocument)
            x.Fail(QStringLiteral("файл обрывается внутри элемента"));
        if (t == QXmlStreamReader::EndElement && x.Depth() < level)
            return;
        // When the callback does not consume the child, the child's own children arrive here next,
        // through the same callback. ReadFoldLevel depends on this; readers that don't want it
        // call SkipElement.
        if (t == QXmlStreamReader::StartElement)
            f();
    }
}

// Collects the character data up to the element's own end tag. The reader may deliver a text in
// several pieces, hence the appending, and text inside nested elements is joined in: a<b>c</b>d
// gives "acd".
QString ElementText(TSchemeXml& x)
{
    QString text;
    const int level = x.Depth();
    for (;;) {
        const auto t = x.Next();
        if (t == QXmlStreamReader::EndDocument)
            x.Fail(QStringLiteral("файл обрывается внутри элемента"));
        if (t == QXmlStreamReader::Characters)
            text += x.Text();
        else if (t == QXmlStreamReader::EndElement && x.Depth() < level)
            return text;
    }
}

// A named style takes the place of the rule's own attributes. With no style name, no styles loaded
// or a name the styles don't know, the attributes stay as they are.
void ApplyStyle(TSynRule& rule, const std::shared_ptr<TSynUniStyles>& styles)
{
    if (!rule.Style.isEmpty() && styles) {
        if (auto s = styles->GetStyle(rule.Style))
            rule.Attributes = s;
    }
}

// Name, Enabled, Attributes and Style, common to the three rule classes.
void ReadCommon(TSchemeXml& x, TSynRule& rule, const std::shared_ptr<TSynUniStyles>& styles)
{
    // Tells a missing attribute from an empty one: a missing one leaves the field as it was, an
    // empty one is applied.
    bool has = false;
    QString v = x.Attr(u"Name", false, &has);
    if (has)
        rule.Name = v;
    v = x.Attr(u"Enabled", false, &has);
    if (has)
        rule.Enabled = SchemeBool(v);
    v = x.Attr(u"Attributes", false, &has);
    if (has) {
        // Fills a copy and then swaps the pointer, because the attributes object may be shared
        // with others, such as a style, and must not change under them.
        auto a = std::make_shared<TSynAttributes>(*rule.Attributes);
        TextToAttributes(v, *a);
        rule.Attributes = a;
    }
    v = x.Attr(u"Style", false, &has);
    if (has)
        rule.Style = v;
    // Comes last so that a known style wins over the Attributes text of the same element.
    ApplyStyle(rule, styles);
}

// Reads the attribute group that WriteSymbol writes. Missing attributes leave the symbol's fields
// as the range was built with, and values are compared without regard to case.
void ReadSymbol(const TSchemeXml& x, const char16_t* prefix, TSynSymbol& s)
{
    const QString p = QString::fromUtf16(prefix);
    bool has = false;
    QString v = x.Attr(QString(p + QStringLiteral("Symbol")), false, &has);
    if (has)
        s.Text = SchemeTextToBytes(v);
    // Must follow the assignment of the text, which would wipe out the mark. Example: Symbol "//"
    // with the flag set gives two slashes and #0.
    if (SchemeBool(x.Attr(QString(p + QStringLiteral("SymbolFinishOnEol")))))
        s.Text.push_back('\0');
    v = x.Attr(QString(p + QStringLiteral("SymbolStartLine")), false, &has);
    if (has) {
        v = v.toLower();
        // Anything other than "true" and "nonspace", "false" included, means 0: no condition on
        // where in the line the symbol stands.
        s.StartLine = v == QLatin1String("true") ? 1 : v == QLatin1String("nonspace") ? 2 : 0;
    }
    v = x.Attr(QString(p + QStringLiteral("SymbolPartOfTerm")), false, &has);
    if (has) {
        v = v.toLower();
        // The first mode is the left side and the second the right, 1 for part of a term and 2 for
        // not. "False" and any unknown word give 2 and 2.
        if (v == QLatin1String("true"))
            s.LeftTermMode = 1, s.RightTermMode = 1;
        else if (v == QLatin1String("left"))
            s.LeftTermMode = 1, s.RightTermMode = 2;
        else if (v == QLatin1String("right"))
            s.LeftTermMode = 2, s.RightTermMode = 1;
        else
            s.LeftTermMode = 2, s.RightTermMode = 2;
    }
    v = x.Attr(QString(p + QStringLiteral("SymbolNotAfterTerm")), false, &has);
    if (has)
        s.NotAfterTerm = SchemeBool(v);
}

void ReadRange(TSchemeXml& x, TSynRange& r, const std::shared_ptr<TSynUniStyles>& styles);

// Fills the list from a Keywords element and stops at its end tag. The list may be a fresh one
// from ReadRange or an existing one from LoadRuleFromBytes.
void ReadKeyList(TSchemeXml& x, TSynKeyList& k, const std::shared_ptr<TSynUniStyles>& styles)
{
    ReadCommon(x, k, styles);
    bool has = false;
    const QString ops = x.Attr(u"Operators", false, &has);
    if (has)
        k.Operators = SchemeBool(ops);
    // The words read replace those the list had; without this, loading into an existing list would
    // add to them.
    k.Words.clear();
    ForChildren(x, [&] {
        if (x.IsStart(u"word")) {
            const auto& attrs = x.Attributes();
            // The word is taken from the first attribute, and just when that is named "value" in
            // any case. A word element without it adds nothing, whereas an empty value adds an
            // empty word.
            if (!attrs.isEmpty() && attrs.first().name().compare(u"Value", Qt::CaseInsensitive) == 0)
                k.Words.push_back(SchemeTextToBytes(attrs.first().value().toString()));
        }
        // Passes over the rest of the element, known or not, so that nothing nested in it is taken
        // for a word of this list.
        x.SkipElement();
    });
}

void ReadSet(TSchemeXml& x, TSynSet& s, const std::shared_ptr<TSynUniStyles>& styles)
{
    ReadCommon(x, s, styles);
    bool has = false;
    const QString v = x.Attr(u"Symbols", false, &has);
    if (has)
        s.Symbols = StrToCharSet(SchemeTextToBytes(v));
    // The set is held in attributes alone; this moves on to the end tag, where the caller's
    // ForChildren expects to go on.
    x.SkipElement();
}

void ReadRange(TSchemeXml& x, TSynRange& r, const std::shared_ptr<TSynUniStyles>& styles)
{
    // Both are set before reading because ReadCommon and the lines below change only what the file
    // names. A range loaded anew must not keep these two from its earlier state.
    r.Enabled = true;
    r.SetCaseSensitive(false);
    ReadCommon(x, r, styles);
    bool has = false;
    QString v = x.Attr(u"CaseSensitive", false, &has);
    if (has)
        r.SetCaseSensitive(SchemeBool(v));
    v = x.Attr(u"Delimiters", false, &has);
    if (has)
        r.Delimiters = StrToCharSet(SchemeTextToBytes(v));
    // Each branch consumes its child up to the end tag. Otherwise the rules of a nested range
    // would also turn up here and be added to the outer one.
    ForChildren(x, [&] {
        if (x.IsStart(u"Rule")) {
            ReadSymbol(x, u"Open", r.Rule.OpenSymbol);
            ReadSymbol(x, u"Close", r.Rule.CloseSymbol);
            // The flags of the rule: each is set only when the file names it.
            const std::pair<const char16_t*, bool*> flags[] = {
                {u"CloseOnTerm", &r.Rule.CloseOnTerm},         {u"CloseOnEol", &r.Rule.CloseOnEol},
                {u"AllowPredClose", &r.Rule.AllowPredClose},   {u"Enabled", &r.Enabled},
                {u"StartOnNextLine", &r.Rule.StartOnNextLine}, {u"OpenInside", &r.Rule.OpenInside},
                {u"RawText", &r.Rule.RawText}};
            // Enabled is in the table too, so a Rule element that names it overrides the value
            // read from the Range tag.
            for (const auto& [name, flag] : flags) {
                const QString f = x.Attr(QStringView(name), false, &has);
                if (has)
                    *flag = SchemeBool(f);
            }
            // A missing attribute leaves OpenTakes alone; an unknown word sets it to Nothing.
            QString f = x.Attr(u"OpenSymbolTakes", false, &has).toLower();
            if (has)
                r.Rule.OpenTakes = f == QLatin1String("label") ? TOpenTakes::Label
                    : f == QLatin1String("delimiter")          ? TOpenTakes::Delimiter
                    : f == QLatin1String("scripttype")         ? TOpenTakes::ScriptType
                                                               : TOpenTakes::Nothing;
            f = x.Attr(u"Parts", false, &has);
            if (has) {
                bool ok = false;
                // Clamped while still an int: 12 becomes 8 and 0 becomes 1, and a value such as
                // 300 would wrap to 44 if it were cast to uint8_t first. Text that is no number
                // gives 1.
                const int parts = f.trimmed().toInt(&ok);
                r.Rule.Parts = uint8_t(ok ? std::clamp(parts, 1, 8) : 1);
            }
            x.SkipElement();
        } else if (x.IsStart(u"Range")) {
            auto sub = std::make_unique<TSynRange>();
            ReadRange(x, *sub, styles);
            // Added after it has been read in full, together with all it holds.
            r.AddRange(std::move(sub));
        } else if (x.IsStart(u"Keywords")) {
            auto k = std::make_unique<TSynKeyList>();
            ReadKeyList(x, *k, styles);
            r.AddKeyList(std::move(k));
        } else if (x.IsStart(u"Set")) {
            auto s = std::make_unique<TSynSet>();
            ReadSet(x, *s, styles);
            r.AddSet(std::move(s));
        } else {
            // Unknown elements are passed over with their content, so they neither fail the load
            // nor leak their children into this range.
            x.SkipElement();
        }
    });
}

// Booleans of the fold block: "0", "1", "true" or "false", any case.
bool FoldBool(const TSchemeXml& x, const char16_t* name)
{
    bool has = false;
    const QString v = x.Attr(QStringView(name), true, &has).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false"))
        return false;
    // Fail has to leave by an exception, since no value is returned after it. An empty value ends
    // here as well.
    x.Fail(QStringLiteral("'%1' не является логическим значением").arg(v));
}

// Strict, unlike the numbers in the Info block: an unreadable value fails the load and does not
// fall back to a default.
int FoldInt(const TSchemeXml& x, const char16_t* name)
{
    const QString v = x.Attr(QStringView(name), true);
    bool ok = false;
    const int n = SchemeInt(v, &ok);
    if (!ok)
        x.Fail(InvalidIntegerText(v));
    return n;
}

std::string SkipText(const TSchemeXml& x, const char16_t* name)
{
    // Values escaped twice come through with one layer left.
    QString v = x.Attr(QStringView(name), true);
    // The parser has already taken one layer off. Example: &amp;quot; in the file arrives here as
    // &quot; and becomes a plain quote. An ampersand written as &amp; in the remaining layer is
    // left as it stands.
    v.replace(QLatin1String("&quot;"), QLatin1String("\""));
    v.replace(QLatin1String("&lt;"), QLatin1String("<"));
    v.replace(QLatin1String("&gt;"), QLatin1String(">"));
    v.replace(QLatin1String("&apos;"), QLatin1String("'"));
    return SchemeTextToBytes(v);
}

void ReadSkipRegions(TSchemeXml& x, TSkipRegions& skips)
{
    ForChildren(x, [&] {
        TSkipRegionItem s;
        // Cleared for tags that are none of the three kinds, so they add no empty item. They are
        // not skipped, so their children are looked at in turn.
        bool known = true;
        if (x.IsStart(u"String")) {
            s.Kind = TSkipRegionKind::String;
            s.Open = SkipText(x, u"Open");
            s.Close = SkipText(x, u"Close");
            s.Escape = SkipText(x, u"Escape");
        } else if (x.IsStart(u"MultiLineComment")) {
            s.Kind = TSkipRegionKind::MultiLineComment;
            s.Open = SkipText(x, u"Open");
            s.Close = SkipText(x, u"Close");
        } else if (x.IsStart(u"SingleLineComment")) {
            s.Kind = TSkipRegionKind::SingleLineComment;
            s.Open = SkipText(x, u"Open");
        } else {
            known = false;
        }
        if (known)
            skips.push_back(std::move(s));
    });
}

// One nesting level of fold regions: the content of CodeFolding or of a
// SubFoldRegions element. A region is made when its SubFoldRegions start
// tag is met, from the last FoldRegion, Open and Close read at this level.
void ReadFoldLevel(TSchemeXml& x, TFoldRegions& target, TFoldRegionItem* parent, TSkipRegions& skips)
{
    // Outlives a single callback on purpose. FoldRegion is not consumed, so its Open, Close and
    // SubFoldRegions children come to this same callback and find here what the earlier tags left.
    TFoldRegionItem values;
    ForChildren(x, [&] {
        if (x.IsStart(u"FoldRegion")) {
            values.AddCloseKeyword = FoldBool(x, u"AddCloseKeyword");
            values.AllowNoSubFolds = FoldBool(x, u"AllowNoSubFolds");
            values.WholeWords = FoldBool(x, u"WholeWords");
            values.Type = FoldInt(x, u"Type");
        } else if (x.IsStart(u"Open") || x.IsStart(u"Close")) {
            // The result is dropped; the call just makes an ill-formed value fail the load.
            FoldBool(x, u"UseRegExp");
            const std::string k = SchemeTextToBytes(x.Attr(u"Keyword", true));
            (x.IsStart(u"Open") ? values.Open : values.Close) = k;
        } else if (x.IsStart(u"SubFoldRegions")) {
            auto r = std::make_unique<TFoldRegionItem>();
            r->Type = values.Type;
            r->AddCloseKeyword = values.AddCloseKeyword;
            r->AllowNoSubFolds = values.AllowNoSubFolds;
            r->WholeWords = values.WholeWords;
            r->Open = values.Open;
            r->Close = values.Close;
            r->Parent = parent;
            // The pointer stays good after the move into the vector, even when the vector grows,
            // because the region itself does not move. Its children keep it as their Parent.
            TFoldRegionItem* raw = r.get();
            target.push_back(std::move(r));
            // Reads the nested level up to the end tag of SubFoldRegions, with a fresh set of
            // values, so the outer ones are untouched. Skip regions from all levels gather in the
            // one list.
            ReadFoldLevel(x, raw->SubFoldRegions, raw, skips);
        } else if (x.IsStart(u"SkipRegions")) {
            ReadSkipRegions(x, skips);
        }
    });
}

// The version date as the writer stores it: C's number form first, then
// the interface locale's (a comma, as older schemes hold it); an unreadable
// date leaves the one there.
void ReadInfoDate(const QString& text, TSynInfo& info)
{
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok)
        v = QLocale().toDouble(text, &ok);
    if (ok)
        info.Date = v;
}

// Compared exactly, case included. Anything else gives 0, for which SaveToBytes writes no Type.
int VersionTypeOf(const QString& t)
{
    return t == QLatin1String("Beta") ? 1 : t == QLatin1String("Release") ? 2 : 0;
}

// The History or Sample block at `x`; both scheme forms keep one line per
// child, differing only in where a line's text stands.
template <typename F>
void ReadInfoLines(TSchemeXml& x, TSynInfo& info, F&& lineText)
{
    // Decided once before the loop, as the reader moves on to the children and the block's own tag
    // can't be asked for afterwards.
    const bool history = x.IsStart(u"History");
    QStringList& lines = history ? info.History : info.Sample;
    lines.clear();
    ForChildren(x, [&] {
        // The function given must consume the child to its end tag, as ElementText does; the
        // child's text may then be empty but still counts as a line.
        if (x.IsStart(history ? u"H" : u"S"))
            lines.append(lineText(x));
        else
            x.SkipElement();
    });
}

// The newer form keeps these values in attributes, so the tags need no reading of their own
// content, apart from History and Sample, whose lines are element texts.
void ReadInfo(TSchemeXml& x, TSynInfo& info)
{
    ForChildren(x, [&] {
        if (x.IsStart(u"General")) {
            info.Name = x.Attr(u"Name");
            info.Extensions = x.Attr(u"Extensions");
        } else if (x.IsStart(u"Author")) {
            info.AuthorName = x.Attr(u"Name");
            info.Email = x.Attr(u"Email");
            info.Web = x.Attr(u"Web");
            info.Copyright = x.Attr(u"Copyright");
            info.Company = x.Attr(u"Company");
            info.Remark = x.Attr(u"Remark");
        } else if (x.IsStart(u"Version")) {
            bool ok = false;
            // The ok flag is not looked at: an unreadable version number does not stop the load,
            // unlike the numbers in the fold block.
            info.Version = SchemeInt(x.Attr(u"Version"), &ok);
            info.Revision = SchemeInt(x.Attr(u"Revision"), &ok);
            ReadInfoDate(x.Attr(u"Date"), info);
            info.VersionType = VersionTypeOf(x.Attr(u"Type"));
        } else if (x.IsStart(u"History") || x.IsStart(u"Sample")) {
            ReadInfoLines(x, info, ElementText);
        }
    });
}

// The bare file name of a styles-file reference; empty when there is none
// we would read. A reference never leads out of the scheme folder.
QString StylesFileName(const QString& ref)
{
    QString name = ref;
    // Both kinds of slash count on every platform, as a scheme may have been written on another
    // one. Example: "..\styles\a.xml" gives "a.xml", and "styles/" gives the empty text. With no
    // slash cut is -1 and the whole text is kept.
    const int cut = int(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

// ---- the older form (".hgl"): read, never written ----------------------
// Every value is the text of an element, and every rule may carry several
// colour variants ("Attri" or "Def"), of which SchemeIndex chooses one.

// The text of the element whose start tag was just read (the empty text
// when it has none); the rest of the element is passed over.
QString OldText(TSchemeXml& x)
{
    return ElementText(x);
}

// Anything that is not "true" in some case means false. No value is refused here, unlike in
// FoldBool.
bool OldBool(TSchemeXml& x)
{
    return OldText(x).toLower() == QLatin1String("true");
}

// One colour variant into `a`.
void ReadOldAttributes(TSchemeXml& x, TSynAttributes& a)
{
    // Reset for each variant, so a flag from the variant before does not carry over. Colours and
    // style do carry over when this variant leaves them out.
    a.ParentForeground = false;
    a.ParentBackground = false;
    ForChildren(x, [&] {
        bool ok = false;
        if (x.IsStart(u"Back")) {
            const int v = SchemeInt(OldText(x), &ok);
            // An unreadable number falls back to clWhite here and to clBlack for the foreground.
            a.Background = a.OwnBackground = ok ? v : clWhite;
        } else if (x.IsStart(u"Fore")) {
            const int v = SchemeInt(OldText(x), &ok);
            a.Foreground = a.OwnForeground = ok ? v : clBlack;
        } else if (x.IsStart(u"Style")) {
            a.Style = StrToFontStyle(OldText(x));
        } else if (x.IsStart(u"ParentForeground")) {
            a.ParentForeground = OldBool(x);
        } else if (x.IsStart(u"ParentBackground")) {
            a.ParentBackground = OldBool(x);
        } else {
            x.SkipElement();
        }
    });
}

// The variants 0..k are applied in order, each over the one before: the
// variant k wins, or the last one when there are fewer; none below 0.
struct TOldVariants {
    // The number of the last variant still to be applied, counted down. Example: starting at 1,
    // the first two variants are read with Left at 1 and 0, and a third finds -1 and is skipped.
    int Left;
    // True means the element was a variant and has been consumed, so the caller must not touch it
    // again; false means the reader has not moved.
    bool Take(TSchemeXml& x, TSynRule& rule)
    {
        if (!x.IsStart(u"Attri") && !x.IsStart(u"Def"))
            return false;
        if (Left >= 0)
            ReadOldAttributes(x, *rule.Attributes);
        else
            x.SkipElement();
        --Left;
        return true;
    }
};

// Here `what` is the element's name in small letters, beginning with opensymbol or closesymbol.
// Its ending chooses the field, and a name with none of the three endings holds the symbol's text.
void ReadOldSymbolValue(TSchemeXml& x, const QString& what, TSynSymbol& s)
{
    if (what.endsWith(QLatin1String("finishoneol"))) {
        if (OldText(x).toLower() == QLatin1String("true"))
            s.Text.push_back('\0');
    } else if (what.endsWith(QLatin1String("startline"))) {
        const QString v = OldText(x).toLower();
        s.StartLine = v == QLatin1String("true") ? 1 : v == QLatin1String("nonspace") ? 2 : 0;
    } else if (what.endsWith(QLatin1String("partofterm"))) {
        const QString v = OldText(x).toLower();
        if (v == QLatin1String("true"))
            s.LeftTermMode = 1, s.RightTermMode = 1;
        else if (v == QLatin1String("left"))
            s.LeftTermMode = 1, s.RightTermMode = 2;
        else if (v == QLatin1String("right"))
            s.LeftTermMode = 2, s.RightTermMode = 1;
        else
            s.LeftTermMode = 2, s.RightTermMode = 2;
    } else {
        s.Text = SchemeTextToBytes(OldText(x));
    }
}

// In the older form a word is the text of a W element, not an attribute. Colour variants may stand
// anywhere among the words, so each child is offered to the variants first.
void ReadOldKeyList(TSchemeXml& x, TSynKeyList& k, int schemeIndex)
{
    k.Name = x.Attr(u"name");
    k.Words.clear();
    TOldVariants variants{schemeIndex};
    ForChildren(x, [&] {
        if (variants.Take(x, k))
            return;
        if (x.IsStart(u"Enabled"))
            k.Enabled = OldBool(x);
        else if (x.IsStart(u"W"))
            k.Words.push_back(SchemeTextToBytes(OldText(x)));
        else
            x.SkipElement();
    });
    // Records which variant the rule's attributes were read for.
    k.SchemeIndex = schemeIndex;
}

// Works like ReadOldKeyList, with the characters in an S element. A set without one keeps the
// symbols it was made with.
void ReadOldSet(TSchemeXml& x, TSynSet& set, int schemeIndex)
{
    set.Name = x.Attr(u"name");
    TOldVariants variants{schemeIndex};
    ForChildren(x, [&] {
        if (variants.Take(x, set))
            return;
        if (x.IsStart(u"Enabled"))
            set.Enabled = OldBool(x);
        else if (x.IsStart(u"S"))
            set.Symbols = StrToCharSet(SchemeTextToBytes(OldText(x)));
        else
            x.SkipElement();
    });
    set.SchemeIndex = schemeIndex;
}

void ReadOldRange(TSchemeXml& x, TSynRange& r, int schemeIndex)
{
    const QString name = x.Attr(u"name");
    // An empty name is not taken, which lets the root keep the "Root" that ReadOldScheme gave it.
    if (!name.isEmpty())
        r.Name = name;
    // The default of the older form, set before the children so that AnyTerm or
    // OpenSymbolPartOfTerm can still change it.
    r.Rule.OpenSymbol.RightTermMode = 1;
    // Each range counts its own variants; those of nested ranges and lists are consumed by their
    // own readers and don't shorten this count.
    TOldVariants variants{schemeIndex};
    ForChildren(x, [&] {
        if (variants.Take(x, r))
            return;
        // A lower-case copy made before anything is consumed: the name is needed whole for the
        // comparisons and again in ReadOldSymbolValue after the choice.
        const QString what = x.Name().toString().toLower();
        if (what == QLatin1String("enabled")) {
            r.Enabled = OldBool(x);
        } else if (what == QLatin1String("casesensitive")) {
            r.SetCaseSensitive(OldBool(x));
        } else if (what == QLatin1String("closeonterm")) {
            r.Rule.CloseOnTerm = OldBool(x);
        } else if (what == QLatin1String("closeoneol")) {
            r.Rule.CloseOnEol = OldBool(x);
        } else if (what == QLatin1String("allowpredclose")) {
            r.Rule.AllowPredClose = OldBool(x);
        } else if (what.startsWith(QLatin1String("opensymbol"))) {
            ReadOldSymbolValue(x, what, r.Rule.OpenSymbol);
        } else if (what.startsWith(QLatin1String("closesymbol"))) {
            ReadOldSymbolValue(x, what, r.Rule.CloseSymbol);
        } else if (what == QLatin1String("anyterm")) {
            // Sets the same field as OpenSymbolPartOfTerm; when a range has both, the one later in
            // the file stands.
            r.Rule.OpenSymbol.RightTermMode = OldText(x).toLower() == QLatin1String("true") ? 1 : 2;
        } else if (what == QLatin1String("delimiterchars")) {
            const QString text = OldText(x);
            // An empty element keeps the default delimiters. The newer form differs: there an
            // empty Delimiters attribute goes through StrToCharSet like any other.
            if (!text.isEmpty())
                r.Delimiters = StrToCharSet(SchemeTextToBytes(text));
        } else if (what == QLatin1String("range")) {
            auto sub = std::make_unique<TSynRange>();
            ReadOldRange(x, *sub, schemeIndex);
            r.AddRange(std::move(sub));
        } else if (what == QLatin1String("kw")) {
            auto k = std::make_unique<TSynKeyList>();
            ReadOldKeyList(x, *k, schemeIndex);
            r.AddKeyList(std::move(k));
        } else if (what == QLatin1String("set")) {
            auto set = std::make_unique<TSynSet>();
            ReadOldSet(x, *set, schemeIndex);
            r.AddSet(std::move(set));
        } else {
            x.SkipElement();
        }
    });
    r.SchemeIndex = schemeIndex;
}

// With strict set an unreadable number fails the load, as for the scheme index; otherwise whatever
// SchemeInt gave is returned, as for version numbers.
int OldInt(TSchemeXml& x, bool strict)
{
    const QString text = OldText(x);
    bool ok = false;
    const int v = SchemeInt(text, &ok);
    if (!ok && strict)
        x.Fail(InvalidIntegerText(text));
    return v;
}

// Each group has a loop of its own, which keeps equal names apart: Name means the scheme's name
// under General and the author's under Author, and Version is both a group and a value within it.
void ReadOldInfo(TSchemeXml& x, TSynInfo& info)
{
    ForChildren(x, [&] {
        if (x.IsStart(u"General")) {
            ForChildren(x, [&] {
                if (x.IsStart(u"Name"))
                    info.Name = OldText(x);
                else if (x.IsStart(u"FileTypeName"))
                    info.Extensions = OldText(x);
                else
                    x.SkipElement();
            });
        } else if (x.IsStart(u"Author")) {
            ForChildren(x, [&] {
                if (x.IsStart(u"Name"))
                    info.AuthorName = OldText(x);
                else if (x.IsStart(u"Email"))
                    info.Email = OldText(x);
                else if (x.IsStart(u"Web"))
                    info.Web = OldText(x);
                else if (x.IsStart(u"Copyright"))
                    info.Copyright = OldText(x);
                else if (x.IsStart(u"Company"))
                    info.Company = OldText(x);
                else if (x.IsStart(u"Remark"))
                    info.Remark = OldText(x);
                else
                    x.SkipElement();
            });
        } else if (x.IsStart(u"Version")) {
            ForChildren(x, [&] {
                if (x.IsStart(u"Version")) {
                    info.Version = OldInt(x, false);
                } else if (x.IsStart(u"Revision")) {
                    info.Revision = OldInt(x, false);
                } else if (x.IsStart(u"Date")) {
                    ReadInfoDate(OldText(x), info);
                } else if (x.IsStart(u"Type")) {
                    info.VersionType = VersionTypeOf(OldText(x));
                } else {
                    x.SkipElement();
                }
            });
        } else if (x.IsStart(u"History") || x.IsStart(u"Sample")) {
            ReadInfoLines(x, info, OldText);
        } else {
            x.SkipElement();
        }
    });
}

// The root start tag (without attributes) was just read.
void ReadOldScheme(TSchemeXml& x, TSchemeContent& c)
{
    c.Older = true;
    c.SchemeIndex = 0;
    c.Root->Name = QStringLiteral("Root");
    for (;;) {
        const auto t = x.Next();
        // A file that ends without a root range is accepted; the root then stays empty.
        if (t == QXmlStreamReader::EndDocument)
            return;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (x.IsStart(u"Info")) {
            ReadOldInfo(x, c.Info);
        } else if (x.IsStart(u"SchemeIndex")) {
            // Strict, and in force from here on: the index has to stand before the root range,
            // which is read with the value known at that moment.
            c.SchemeIndex = OldInt(x, true);
        } else if (x.IsStart(u"Schemes")) {
            c.Schemes.clear();
            ForChildren(x, [&] {
                if (x.IsStart(u"S"))
                    c.Schemes.append(OldText(x));
                else
                    x.SkipElement();
            });
        } else if (x.IsStart(u"CodeFolding")) {
            ReadFoldLevel(x, c.FoldRegions, nullptr, c.SkipRegions);
        } else if (x.IsStart(u"Range")) {
            ReadOldRange(x, *c.Root, c.SchemeIndex);
            return; // nothing after the root range is read
        }
    }
}

void ReadScheme(TSchemeXml& x, TSchemeContent& c, const QString& folder)
{
    // The first element must be the root tag; the ones after it are chosen by name, at whatever
    // depth they stand.
    bool sawRoot = false;
    for (;;) {
        const auto t = x.Next();
        if (t == QXmlStreamReader::EndDocument)
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            if (!x.IsStart(u"UniHighlighter"))
                x.Fail(QStringLiteral("корневой элемент не UniHighlighter"));
            // A root tag with no attributes marks the older form. SaveToBytes writes a version
            // attribute, so what it writes is read by the branch below.
            if (x.Attributes().isEmpty()) {
                ReadOldScheme(x, c);
                return;
            }
            sawRoot = true;
        } else if (x.IsStart(u"Info")) {
            ReadInfo(x, c.Info);
        } else if (x.IsStart(u"Scheme")) {
            // Kept exactly as written, path included, so that a save gives it back; only the bare
            // file name is used to open the file.
            c.StylesFile = x.Attr(u"File");
            c.StyleSchemeName = x.Attr(u"Name");
            const QString name = StylesFileName(c.StylesFile);
            // Without a folder there is nowhere to look, and without such a file nothing is
            // loaded; in both cases the styles that were there before stay in use.
            if (!name.isEmpty() && !folder.isEmpty()) {
                const QString path = QDir(folder).filePath(name);
                if (QFileInfo(path).isFile()) {
                    auto styles = std::make_shared<TSynUniStyles>();
                    styles->FileName = path;
                    styles->Load();
                    // Has to happen before the Range element, because ApplyStyle looks styles up
                    // while the rules are being read.
                    c.Styles = styles;
                }
            }
        } else if (x.IsStart(u"CodeFolding")) {
            ReadFoldLevel(x, c.FoldRegions, nullptr, c.SkipRegions);
        } else if (x.IsStart(u"Range")) {
            // Set before reading, so that a Name attribute on the range replaces it and a file
            // without one still gets a name.
            c.Root->Name = QStringLiteral("Root");
            ReadRange(x, *c.Root, c.Styles);
            return; // nothing after the root range is read
        }
    }
}


// Gives the name used in the error texts of LoadRuleFromBytes.
const char* RuleClassName(const TSynRule& rule)
{
    if (dynamic_cast<const TSynRange*>(&rule))
        return "TSynRange";
    if (dynamic_cast<const TSynKeyList*>(&rule))
        return "TSynKeyList";
    if (dynamic_cast<const TSynSet*>(&rule))
        return "TSynSet";
    return "TSynRule";
}

} // namespace

// ---- TSynUniSyn --------------------------------------------------------

QByteArray TSynUniSyn::SaveToBytes(const TSynRule* rule) const
{
    TStreamWriter w;
    w.OpenTag(0, "UniHighlighter", false);
    // Needed for loading and not just for information: ReadScheme takes a root tag without
    // attributes for the older form.
    w.Attr("version", std::string("1.8"), ">");
    w.OpenTag(2, "Info", true);
    w.OpenTag(4, "General", false);
    w.Attr("Name", Info.Name);
    w.Attr("Extensions", Info.Extensions, "/>");
    w.OpenTag(4, "Author", false);
    w.Attr("Name", Info.AuthorName);
    w.Attr("Email", Info.Email);
    w.Attr("Web", Info.Web);
    w.Attr("Copyright", Info.Copyright);
    w.Attr("Company", Info.Company);
    w.Attr("Remark", Info.Remark, "/>");
    w.OpenTag(4, "Version", false);
    w.Attr("Version", QString::number(Info.Version));
    w.Attr("Revision", QString::number(Info.Revision));
    // The shortest digits that read back as exactly the same double, in the C form whatever the
    // interface language is; ReadInfoDate tries that form first.
    w.Attr("Date", QString::number(Info.Date, 'g', QLocale::FloatingPointShortest));
    if (Info.VersionType == 1 || Info.VersionType == 2)
        w.Attr("Type", std::string(Info.VersionType == 1 ? "Beta" : "Release"));
    // Closed by hand because Type, the last attribute, may be missing.
    w.WriteString("/>");
    w.Eol();
    w.OpenTag(4, "History", true);
    for (const auto& h : Info.History)
        w.TextElement(6, "H", h);
    w.OpenTag(4, "/History", true);
    w.OpenTag(4, "Sample", true);
    for (const auto& s : Info.Sample)
        w.TextElement(6, "S", s);
    w.OpenTag(4, "/Sample", true);
    w.OpenTag(2, "/Info", true);
    w.OpenTag(2, "Scheme", false);
    w.Attr("File", StylesFile);
    w.Attr("Name", StyleSchemeName, "/>");
    // ReadScheme stops at the root range, so this block, like Info and Scheme, must stand before
    // it. With neither regions nor skip regions the block is left out.
    if (!FoldRegions.empty() || !SkipRegions.empty())
        WriteFoldBlock(w, FoldRegions, SkipRegions);
    // A given rule takes the place of the root range; null writes the whole tree.
    WriteRule(w, rule ? *rule : *RootRange, 2);
    // Stands after the root range, where ReadScheme has already returned, so it has no effect on
    // loading.
    w.WriteString("  <CopyRight>Highlighting scheme of the Zelkora editor</CopyRight>\r\n");
    w.OpenTag(0, "/UniHighlighter", true);
    return w.out;
}

void TSynUniSyn::SaveToFile(const QString& path, const TSynRule* rule) const
{
    const QString where = QStringLiteral("TSynUniSyn.SaveToFile");
    if (path.isEmpty())
        throw ESynUniError(where + QStringLiteral(" - FileName is empty"));
    // Built before the file is opened, so a failure while building leaves the disk untouched.
    const QByteArray bytes = SaveToBytes(rule);
    // QSaveFile writes to a temporary file and replaces the target on commit. When any step fails,
    // the old scheme file is still there in full.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ESynUniError(where + QStringLiteral(" - не удается записать \"") + path + QStringLiteral("\": ") + f.errorString());
}

void TSynUniSyn::LoadFromFile(const QString& path)
{
    const QByteArray bytes = ReadHighlighterFile(path, QStringLiteral("TSynUniSyn.LoadFromFile"));
    // The file's own folder is where a styles file named by the scheme is looked for.
    LoadFromBytes(bytes, QFileInfo(path).absolutePath());
}

void TSynUniSyn::LoadFromBytes(const QByteArray& bytes, const QString& schemeFolder)
{
    if (bytes.size() > kMaxSchemeFileSize)
        throw ESynUniError(QStringLiteral("TSynUniSyn.LoadFromXml - файл слишком велик"));
    TSchemeXml x(SchemeBytesToText(bytes), QStringLiteral("TSynUniSyn.LoadFromXml"));
    TSchemeContent c;
    // Rules of a scheme that loads no styles file are then matched against the styles already in
    // use.
    c.Styles = Styles;
    // Reads into the local content alone. An exception from here or from the bounds check below
    // leaves the highlighter with its old scheme.
    ReadScheme(x, c, schemeFolder);
    CheckRuleBounds(*c.Root, 0, QStringLiteral("TSynUniSyn.LoadFromXml"));

    // Everything read: swap the new scheme in.
    UnprepareAll();
    RootRange = std::move(c.Root);
    Info = std::move(c.Info);
    StylesFile = c.StylesFile;
    StyleSchemeName = c.StyleSchemeName;
    Styles = c.Styles;
    FoldRegions = std::move(c.FoldRegions);
    SkipRegions = std::move(c.SkipRegions);
    // A scheme in the newer form holds neither value, so the highlighter keeps those it has.
    if (c.Older) {
        Schemes = c.Schemes;
        SchemeIndex = c.SchemeIndex;
    }
    byId_.clear();
    // The old tree was freed when RootRange was replaced, and this pointer must not go on pointing
    // into it.
    current_ = RootRange.get();
    // Last, so that whoever is told finds the new tree and its data already in place.
    NotifyChanged();
}

QByteArray TSynUniSyn::GetRuleAsBytes(const TSynRule& rule)
{
    // Gives the bare element with no UniHighlighter around it. LoadRuleFromBytes searches for the
    // tag and needs no such root.
    TStreamWriter w;
    WriteRule(w, rule, 0);
    return w.out;
}

void TSynUniSyn::LoadRuleFromBytes(TSynRule& rule, const QByteArray& bytes)
{
    // The class name starts the error texts, and the rule's class decides below which tag is
    // looked for; a rule of no known class is refused before any text is parsed.
    const QString cls = QString::fromLatin1(RuleClassName(rule));
    const char16_t* tag = nullptr;
    QString missing;
    if (dynamic_cast<TSynRange*>(&rule)) {
        tag = u"Range";
        missing = QStringLiteral("no range to load!");
    } else if (dynamic_cast<TSynKeyList*>(&rule)) {
        tag = u"Keywords";
        missing = QStringLiteral("no keywords to load!");
    } else if (dynamic_cast<TSynSet*>(&rule)) {
        tag = u"Set";
        missing = QStringLiteral("no set to load!");
    } else {
        throw ESynUniError(cls + QStringLiteral(".LoadFromStream - Unknown rule to load!"));
    }
    const QString text = SchemeBytesToText(bytes);
    {
        // A first pass checks the whole text, so a broken one changes nothing.
        TSchemeXml check(text, cls + QStringLiteral(".LoadFromXml"));
        while (check.Next() != QXmlStreamReader::EndDocument) {
        }
    }
    TSchemeXml x(text, cls + QStringLiteral(".LoadFromXml"));
    bool found = false;
    // Left null, so ApplyStyle does nothing: the rule keeps its Style name but takes its colours
    // from the Attributes text.
    std::shared_ptr<TSynUniStyles> noStyles;
    while (x.Next() != QXmlStreamReader::EndDocument) {
        if (!x.IsStart(QStringView(tag)))
            continue;
        found = true;
        if (auto* r = dynamic_cast<TSynRange*>(&rule)) {
            // The compiled form points at the range's symbols and sets, so it is dropped before
            // they change; the range must be prepared again before it is used for matching.
            r->Unprepare();
            ReadRange(x, *r, noStyles);
        } else if (auto* k = dynamic_cast<TSynKeyList*>(&rule)) {
            ReadKeyList(x, *k, noStyles);
        } else if (auto* s = dynamic_cast<TSynSet*>(&rule)) {
            ReadSet(x, *s, noStyles);
        }
    }
    // Reached with the rule untouched, as nothing is read into it until its tag has been found.
    if (!found)
        throw ESynUniError(cls + QStringLiteral(".LoadFromXml - ") + missing);
    CheckRuleBounds(rule, 0, cls + QStringLiteral(".LoadFromXml"));
}

} // namespace zkl

/*
 * Builds small highlighters from XML snippets and turns token streams and rule trees into text, so
 * that tests can compare plain strings. A token yields attributes, not the rule behind it, so
 * NameAttributes first writes rule names into the attributes, and DumpLine reads them back from
 * there. DumpScheme works on structure instead: it prints Info, fold and skip regions, then walks
 * the range tree through DumpRange, with Attr, Sym and Members formatting the leaves. Its text is
 * compared with stored dumps, so a change to wording, order or spacing here also changes what
 * those must hold.
 */
#include "HighlightTestUtil.h"

#include <sstream>

namespace zkl::test {

std::unique_ptr<TSynUniSyn> SchemeFromXml(const std::string& body, const std::string& rootAttrs)
{
    // Both arguments are pasted in unescaped, so `body` and `rootAttrs` must already be
    // well-formed XML, with "<" and "&" written as entities where they are text.
    std::string xml = "<UniHighlighter version=\"1.8\">\r\n<Range Name=\"Root\" Attributes=\"0,16777215;False:False.\" "
        + rootAttrs + ">\r\n" + body + "\r\n</Range>\r\n</UniHighlighter>\r\n";
    auto h = std::make_unique<TSynUniSyn>();
    h->LoadFromBytes(QByteArray::fromStdString(xml));
    NameAttributes(*h->RootRange);
    return h;
}

static void Rename(TSynRule& r)
{
    // A copy takes the name because the attributes sit behind a shared pointer: another rule may
    // hold the same object and would be renamed with this one.
    auto a = std::make_shared<TSynAttributes>(*r.Attributes);
    a->Name = r.Name;
    r.Attributes = a;
}

void NameAttributes(TSynRange& r)
{
    Rename(r);
    for (auto& k : r.KeyLists)
        Rename(*k);
    for (auto& s : r.Sets)
        Rename(*s);
    // Sub-ranges recurse, so rules at any depth get their names.
    for (auto& sub : r.Ranges)
        NameAttributes(*sub);
}

std::string DumpLine(TSynUniSyn& h, const std::string& line)
{
    std::string out;
    // No reset comes before this, so a range left open by the previous line still applies. An
    // empty line skips the loop and gives just " | " and the range name.
    h.SetLine(line);
    while (!h.GetEol()) {
        if (!out.empty())
            out += ' ';
        // Position and length are used as byte offsets into `line`, so the text printed is cut
        // from the caller's bytes.
        out += h.GetTokenAttribute().Name.toStdString() + "("
            + line.substr(size_t(h.GetTokenPos()), size_t(h.GetTokenLen())) + ")";
        h.Next();
    }
    return out + " | " + h.GetRange()->Name.toStdString();
}

static std::string Attr(const TSynAttributes& a)
{
    // The two parent flags print as 0 or 1 with nothing between them: foreground 255, background
    // 0, style 1 and both flags set give "255,0,1,11".
    std::ostringstream s;
    s << a.Foreground << ',' << a.Background << ',' << int(a.Style) << ',' << a.ParentForeground << a.ParentBackground;
    return s.str();
}

static std::string Sym(const TSynSymbol& s)
{
    std::ostringstream o;
    o << '[';
    // A NUL would be invisible in the dump and hard to keep in a text file, so it is written as
    // "#0".
    for (char c : s.Text)
        o << (c == '\0' ? std::string("#0") : std::string(1, c));
    o << "]" << int(s.LeftTermMode) << int(s.RightTermMode) << int(s.StartLine);
    if (s.NotAfterTerm)
        o << " not-after-term";
    return o.str();
}

// Printable members as themselves, the others as #code.
static std::string Members(const TCharSet& set)
{
    // Walks the codes upwards, so equal sets print equally. "#" itself goes out as a code because
    // it introduces one: blank, "#" and "a" give "#32#35a".
    std::string out;
    for (int c = 0; c < 256; ++c) {
        if (!set.test(size_t(c)))
            continue;
        if (c > 32 && c < 127 && c != '#')
            out += char(c);
        else
            out += '#' + std::to_string(c);
    }
    return out;
}

static void DumpRange(std::ostringstream& o, const TSynRange& r, int depth)
{
    // Two blanks a level show the nesting. A range prints its own line, then keyword lists, sets
    // and sub-ranges, each kind in stored order, so a reordered tree dumps differently.
    const std::string ind(size_t(depth * 2), ' ');
    o << ind << "Range " << r.Name.toStdString() << " en=" << r.Enabled << " cs=" << r.CaseSensitive()
      << " attr=" << Attr(*r.Attributes) << " style=" << r.Style.toStdString()
      << " delim=" << Members(r.Delimiters) << " open=" << Sym(r.Rule.OpenSymbol)
      << " close=" << Sym(r.Rule.CloseSymbol) << " flags=" << r.Rule.CloseOnTerm << r.Rule.CloseOnEol
      << r.Rule.AllowPredClose;
    // Newer rule flags, only where set, so dumps of older trees stay as they were.
    if (r.Rule.OpenTakes != TOpenTakes::Nothing)
        o << " takes=" << int(r.Rule.OpenTakes) << " parts=" << int(r.Rule.Parts);
    if (r.Rule.StartOnNextLine)
        o << " next-line";
    if (r.Rule.OpenInside)
        o << " inside";
    if (r.Rule.RawText)
        o << " raw";
    o << "\n";
    for (const auto& k : r.KeyLists) {
        o << ind << "  Keywords " << k->Name.toStdString() << " en=" << k->Enabled << " attr=" << Attr(*k->Attributes)
          << " style=" << k->Style.toStdString() << (k->Operators ? " ops" : "") << ":";
        for (const auto& w : k->Words)
            o << ' ' << w;
        o << "\n";
    }
    for (const auto& s : r.Sets)
        o << ind << "  Set " << s->Name.toStdString() << " en=" << s->Enabled << " attr=" << Attr(*s->Attributes)
          << " style=" << s->Style.toStdString() << " members=" << Members(s->Symbols) << "\n";
    for (const auto& sub : r.Ranges)
        DumpRange(o, *sub, depth + 1);
}

static void DumpFolds(std::ostringstream& o, const TFoldRegions& regions, int depth)
{
    for (const auto& r : regions) {
        o << std::string(size_t(depth * 2), ' ') << "Fold t=" << r->Type << " a=" << r->AddCloseKeyword
          << " b=" << r->AllowNoSubFolds << " w=" << r->WholeWords << " [" << r->Open << "][" << r->Close << "]\n";
        // Nested regions follow their parent one level deeper.
        DumpFolds(o, r->SubFoldRegions, depth + 1);
    }
}

std::string DumpScheme(const TSynUniSyn& h)
{
    std::ostringstream o;
    const TSynInfo& i = h.Info;
    o << "Info " << i.Name.toStdString() << '|' << i.Extensions.toStdString() << '|' << i.AuthorName.toStdString()
      << '|' << i.Email.toStdString() << '|' << i.Web.toStdString() << '|' << i.Copyright.toStdString() << '|'
      << i.Company.toStdString() << '|' << i.Remark.toStdString() << '|' << i.Version << '|' << i.Revision << '|'
      << i.VersionType << '|' << i.Date << "\n";
    for (const auto& l : i.History)
        o << "H[" << l.toStdString() << "]\n";
    for (const auto& l : i.Sample)
        o << "S[" << l.toStdString() << "]\n";
    o << "Styles " << h.StylesFile.toStdString() << '|' << h.StyleSchemeName.toStdString() << "\n";
    DumpFolds(o, h.FoldRegions, 0);
    for (const auto& s : h.SkipRegions)
        o << "Skip " << int(s.Kind) << " [" << s.Open << "][" << s.Close << "][" << s.Escape << "]\n";
    DumpRange(o, *h.RootRange, 0);
    return o.str();
}

} // namespace zkl::test

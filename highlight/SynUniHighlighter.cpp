#include "highlight/SynUniHighlighter.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace zkl {

TSynUniSyn::TSynUniSyn(QObject* parent)
    : QObject(parent), RootRange(std::make_unique<TSynRange>())
{
    RootRange->Name = QStringLiteral("Root");
    current_ = RootRange.get();
}

TSynUniSyn::~TSynUniSyn() = default;

void TSynUniSyn::Clear()
{
    RootRange->ClearRules();
    Info.ClearInfo();
    FoldRegions.clear();
    SkipRegions.clear();
    byId_.clear();
    current_ = RootRange.get();
    NotifyChanged();
}

void TSynUniSyn::UnprepareAll()
{
    RootRange->Unprepare();
    byId_.clear();
    current_ = RootRange.get();
    dyn_ = {};
    extras_.assign(1, TDynState{});
    extraIds_.clear();
}

void TSynUniSyn::PrepareAll()
{
    RootRange->Prepare(RootRange.get());
    byId_.clear();
    setCount_ = 0;
    // Preorder over the compiled ranges: the root is 0.
    std::vector<TSynRange*> stack{RootRange.get()};
    while (!stack.empty()) {
        TSynRange* r = stack.back();
        stack.pop_back();
        r->Id = int(byId_.size());
        byId_.push_back(r);
        setCount_ += r->Sets.size();
        for (auto it = r->Ranges.rbegin(); it != r->Ranges.rend(); ++it)
            if ((*it)->Prepared())
                stack.push_back(it->get());
    }
    current_ = RootRange.get();
    dyn_ = {};
    extras_.assign(1, TDynState{});
    extraIds_.clear();
}

void TSynUniSyn::SetRangeId(int id)
{
    current_ = RangeById(id);
    dyn_ = {};
}

std::string TSynUniSyn::TDynState::Key() const
{
    std::string k;
    auto put = [&k](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
    put(&Owner, sizeof Owner);
    put(&Inside, sizeof Inside);
    put(&Return, sizeof Return);
    put(&Depth, sizeof Depth);
    put(&PartsLeft, sizeof PartsLeft);
    put(&Raw, sizeof Raw);
    put(&TypeTag, sizeof TypeTag);
    put(&TagTail, sizeof TagTail);
    k.push_back(char(Open));
    k.push_back(char(AwaitDelimiter));
    k.push_back(char(RawEscape));
    k.push_back(char(RawHeld));
    k += Close;
    return k;
}

void TSynUniSyn::TDynState::ForgetTaken()
{
    Owner = nullptr;
    Close.clear();
    Open = 0;
    Depth = PartsLeft = 0;
    AwaitDelimiter = false;
}

int TSynUniSyn::GetExtraId()
{
    if (dyn_.Empty())
        return 0;
    const std::string key = dyn_.Key();
    const auto it = extraIds_.find(key);
    if (it != extraIds_.end())
        return it->second;
    // A bound on what a hostile file can make us keep: past it the state
    // forgets the taken text, as the older engine did.
    if (extras_.size() >= (1u << 20))
        return 0;
    extras_.push_back(dyn_);
    extraIds_.emplace(key, int(extras_.size()) - 1);
    return int(extras_.size()) - 1;
}

void TSynUniSyn::SetState(int rangeId, int extraId)
{
    current_ = RangeById(rangeId);
    dyn_ = (extraId > 0 && size_t(extraId) < extras_.size()) ? extras_[size_t(extraId)] : TDynState{};
}

const TSynRange* TSynUniSyn::RangeById(int id) const
{
    if (id < 0 || size_t(id) >= byId_.size())
        return RootRange.get();
    return byId_[size_t(id)];
}

void TSynUniSyn::SetLine(const char* data, int len)
{
    if (!current_->Prepared()) {
        const int id = current_ == RootRange.get() ? 0 : -1;
        PrepareAll();
        SetRangeId(id);
    }
    line_.Data = reinterpret_cast<const unsigned char*>(data);
    line_.Len = fullLen_ = len;
    rawCut_ = -1;
    rawMemoFrom_ = -1;
    if (dyn_.Raw && !dyn_.RawHeld)
        ScanRaw(0);
    int f = 0;
    while (f < len && (data[f] == ' ' || data[f] == '\t'))
        ++f;
    line_.FirstNonBlank = f;
    setCache_.NewLine(setCount_);
    pendingRange_ = nullptr;
    run_ = 0;
    tokenPos_ = 0;
    eol_ = false;
    pendingEol_ = false;
    Next();
}

void TSynUniSyn::SetLine(const char* data, int len, int index)
{
    if (index == 0) {
        RootRange->SetParents(RootRange.get());
        RootRange->ResetLinkDepths();
        dyn_ = {};
    }
    SetLine(data, len);
}

void TSynUniSyn::CloseRange(const TSynRange* r)
{
    // A range a link re-entered from inside itself closes once per entry;
    // the last close returns to where the first entry came from.
    if (r->LinkDepth > 0)
        --r->LinkDepth;
    else if (r->SavedParent)
        r->Parent = r->SavedParent;
    Leave(r);
}

void TSynUniSyn::Leave(const TSynRange* r)
{
    current_ = ParentOf(r);
    if (r == dyn_.Inside) {
        dyn_.Inside = dyn_.Return = nullptr;
        // Back from a server block: the element's end tag is looked for
        // again from here.
        if (dyn_.RawHeld) {
            dyn_.RawHeld = false;
            ScanRaw(run_);
        }
    }
    if (r == dyn_.Raw) {
        dyn_.Raw = nullptr;
        dyn_.RawEscape = 0;
        dyn_.RawHeld = false;
        rawCut_ = -1;
        line_.Len = fullLen_;
    }
    if (r == dyn_.TypeTag)
        dyn_.TypeTag = nullptr;
    if (r == dyn_.Owner)
        dyn_.ForgetTaken();
}

namespace {

unsigned char LowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// `name` (lower case) at `i` in any letter case, followed by a blank, "/",
// ">" or the end.
bool RawNameAt(const unsigned char* d, int n, int i, std::string_view name)
{
    if (i + int(name.size()) > n)
        return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (LowerAscii(d[i + int(k)]) != static_cast<unsigned char>(name[k]))
            return false;
    const int e = i + int(name.size());
    if (e >= n)
        return true;
    const unsigned char ch = d[e];
    return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\r' || ch == '\n' || ch == '/' || ch == '>';
}

} // namespace

bool RawEndTagAt(const unsigned char* d, int n, int i, std::string_view name)
{
    return i + 1 < n && d[i] == '<' && d[i + 1] == '/' && RawNameAt(d, n, i + 2, name);
}

int TSynUniSyn::FindRawEnd(const std::string& name, int from, int to, uint8_t& escape, bool* escaped) const
{
    // HTML's tokenizer over raw text: "</name" ends the element when a
    // blank, "/", ">" or the line's end follows the name, in any case. In a
    // script, "<!--" opens an escape in which "<script" hides the end tags up
    // to its own "</script"; "-->" ends the escape.
    const unsigned char* d = line_.Data;
    const int n = fullLen_;
    const bool script = name == "script";
    for (int i = from; i < to; ++i) {
        const unsigned char ch = d[i];
        if (ch == '<') {
            if (RawEndTagAt(d, n, i, name)) {
                if (escape != 2)
                    return i;
                escape = 1;
                i += 1 + int(name.size());
            } else if (script && escape == 0 && i + 3 < n && d[i + 1] == '!' && d[i + 2] == '-' && d[i + 3] == '-') {
                // The dashes may be those of "-->" at once ("<!-->").
                escape = 1;
                if (escaped)
                    *escaped = true;
                i += 1;
            } else if (script && escape == 1 && RawNameAt(d, n, i + 1, "script")) {
                escape = 2;
                i += 6;
            }
        } else if (ch == '-' && escape != 0 && i + 2 < n && d[i + 1] == '-' && d[i + 2] == '>') {
            escape = 0;
            i += 2;
        }
    }
    return -1;
}

void TSynUniSyn::ScanRaw(int from)
{
    rawFrom_ = from;
    rawFromEscape_ = dyn_.RawEscape;
    const std::string& name = dyn_.Raw->Compiled().RawName;
    // The line is scanned anew after each server block in the element: a
    // scan of this line from further left that met no escape holds for any
    // start up to the end tag it found (or to the line's end), so a long
    // line of such blocks is not read once per block.
    if (dyn_.RawEscape == 0 && rawMemoName_ == &name && rawMemoFrom_ >= 0 && rawMemoFrom_ <= from
        && (rawMemoCut_ < 0 || from <= rawMemoCut_)) {
        rawCut_ = rawMemoCut_;
    } else {
        uint8_t escape = dyn_.RawEscape;
        bool escaped = escape != 0;
        rawCut_ = FindRawEnd(name, from, fullLen_, escape, &escaped);
        // The state the line ends in, unless the end tag comes first.
        dyn_.RawEscape = escape;
        if (!escaped) {
            rawMemoName_ = &name;
            rawMemoFrom_ = from;
            rawMemoCut_ = rawCut_;
        }
    }
    line_.Len = rawCut_ >= 0 ? rawCut_ : fullLen_;
}

void TSynUniSyn::ClosePredecessors()
{
    size_t guard = 0; // links can make the parents a loop
    // The token is the close of the outermost range it ends (the ?> after a
    // one-line comment ends the PHP block).
    while (++guard <= byId_.size() && current_->Prepared() && current_->Compiled().OwnCloseSymbol
           && current_->Compiled().OwnCloseSymbol->Text == token_->Text) {
        token_ = current_->Compiled().OwnCloseSymbol;
        tokenRange_ = current_;
        Leave(current_);
    }
}

void TSynUniSyn::CloseRaw()
{
    const TSynRange* element = dyn_.Raw;
    const TPreparedRange& p = element->Compiled();
    // The end tag runs to its ">" (attributes and blanks are allowed in it),
    // on a line below when this one ends first.
    int q = rawCut_ + 2 + int(p.RawName.size());
    while (q < fullLen_ && line_.Data[q] != '>')
        ++q;
    const bool tagEnds = q < fullLen_;
    if (tagEnds)
        ++q;
    const TSynRange* root = RootRange.get();
    size_t guard = 0;
    while (current_ != element && current_ != root && ++guard <= byId_.size())
        CloseRange(current_);
    pendingRange_ = nullptr;
    run_ = q;
    token_ = p.OwnCloseSymbol ? p.OwnCloseSymbol : p.WordSymbol.get();
    tokenRange_ = element;
    if (current_ != element) { // not inside it after all: a stale state
        Leave(element);
        current_ = root;
        return;
    }
    CloseRange(element);
    if (element->Rule.AllowPredClose && p.OwnCloseSymbol)
        ClosePredecessors();
    if (!tagEnds)
        dyn_.TagTail = token_;
}

void TSynUniSyn::EnterRange(const TSynRange* c, TSynRange* s)
{
    if (s->Rule.OpenTakes != TOpenTakes::Nothing && !TakeOpenText(*s)) {
        // Not the construct after all (1 << 2, -s $file): a plain word; a
        // keyword stays one (the type of a script that is JavaScript).
        if (s->Rule.OpenTakes != TOpenTakes::ScriptType || !token_->Attributes)
            token_ = c->Compiled().WordSymbol.get();
        tokenRange_ = c;
        return;
    }
    if (s->Rule.StartOnNextLine) {
        pendingRange_ = s;
        pendingParent_ = c;
        return;
    }
    current_ = s;
    if (s->Rule.OpenInside) {
        // Its parent in the tree is where it stands; where it closes back
        // to is part of the line state.
        dyn_.Inside = s;
        dyn_.Return = c;
        // A server block inside a raw-text element is code to its own end:
        // the element's end tag is not looked for in it.
        if (dyn_.Raw && !dyn_.RawHeld) {
            uint8_t escape = rawFromEscape_;
            FindRawEnd(dyn_.Raw->Compiled().RawName, rawFrom_, tokenPos_, escape);
            dyn_.RawEscape = escape;
            dyn_.RawHeld = true;
            rawCut_ = -1;
            line_.Len = fullLen_;
        }
    } else {
        s->Parent = const_cast<TSynRange*>(c);
    }
    // Raw text does not nest: only the outermost element's end tag counts.
    if (!dyn_.Raw && s->Prepared() && !s->Compiled().RawName.empty()) {
        dyn_.Raw = s;
        dyn_.RawEscape = 0;
        dyn_.RawHeld = false;
        ScanRaw(run_);
    }
}

// The closing partner of an opening bracket, or 0 for any other character
// (a NUL among them: it is a delimiter like any other and takes no pair).
static char ClosingPairOf(unsigned char ch)
{
    switch (ch) {
    case '(': return ')';
    case '{': return '}';
    case '[': return ']';
    case '<': return '>';
    default: return 0;
    }
}

static bool IsLabelChar(unsigned char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch >= 0x80;
}

bool TSynUniSyn::TakeOpenText(const TSynRange& s)
{
    const std::string& open = s.Rule.OpenSymbol.Text;
    int q = run_;
    if (s.Rule.OpenTakes == TOpenTakes::ScriptType) {
        // A tag's first type attribute decides, as in the browser; a later
        // one is a plain attribute.
        if (dyn_.TypeTag == current_)
            return false;
        dyn_.TypeTag = current_;
        // type = "x", type='x' or type=x on this line; nothing is taken.
        auto blank = [&](int i) { return !line_.AtEnd(i) && std::strchr(" \t\f", line_.Data[i]) && line_.Data[i]; };
        while (blank(q))
            ++q;
        if (line_.AtEnd(q) || line_.Data[q] != '=')
            return false; // no value: an empty type, JavaScript
        ++q;
        while (blank(q))
            ++q;
        if (line_.AtEnd(q))
            return false;
        int from = q, to = q;
        const unsigned char quote = line_.Data[q];
        if (quote == '"' || quote == '\'') {
            from = ++q;
            while (!line_.AtEnd(q) && line_.Data[q] != quote)
                ++q;
            if (line_.AtEnd(q))
                return false; // a value that runs on past the line: left as it was
            to = q;
        } else {
            while (!line_.AtEnd(q) && !blank(q) && line_.Data[q] != '>')
                ++q;
            to = q;
        }
        return !IsJavaScriptType(
            std::string_view(reinterpret_cast<const char*>(line_.Data) + from, size_t(to - from)));
    }
    if (s.Rule.OpenTakes == TOpenTakes::Label) {
        const char quote = open.empty() ? 0 : open.back();
        const bool quoted = quote == '"' || quote == '\'' || quote == '`';
        const unsigned char first = line_.At(q);
        if (line_.AtEnd(q) || !IsLabelChar(first) || (first >= '0' && first <= '9'))
            return false;
        while (!line_.AtEnd(q) && IsLabelChar(line_.Data[q]) && q - run_ < 256)
            ++q;
        std::string label(reinterpret_cast<const char*>(line_.Data + run_), size_t(q - run_));
        if (quoted) {
            if (line_.At(q) != static_cast<unsigned char>(quote) || line_.AtEnd(q))
                return false;
            ++q;
        }
        run_ = q;
        if (s.Rule.StartOnNextLine) {
            pendingClose_ = std::move(label);
        } else {
            dyn_.Owner = &s;
            dyn_.Close = std::move(label);
            dyn_.Open = 0;
            dyn_.Depth = dyn_.PartsLeft = 0;
            dyn_.AwaitDelimiter = false;
        }
        return true;
    }
    // A delimiter: any character but a blank, a word character or one that
    // ends an expression (y => 1, $h{s}, s; and the like are no quotes).
    const unsigned char d = line_.At(q);
    if (line_.AtEnd(q) || d <= ' ' || IsLabelChar(d) || std::strchr("=,;)]}>", d))
        return false;
    if (tokenPos_ >= 2 && line_.Data[tokenPos_ - 1] == '>' && line_.Data[tokenPos_ - 2] == '-')
        return false; // $obj->y(1): a method
    const char pair = ClosingPairOf(d);
    dyn_.Owner = &s;
    dyn_.Open = pair ? d : 0;
    dyn_.Close.assign(1, pair ? pair : char(d));
    dyn_.Depth = 0;
    dyn_.PartsLeft = std::max(0, int(s.Rule.Parts) - 1);
    dyn_.AwaitDelimiter = false;
    run_ = q + 1;
    return true;
}

bool TSynUniSyn::MatchTakenClose(const TSynRange* c)
{
    const TPreparedRange& p = c->Compiled();
    if (line_.AtEnd(run_) || (dyn_.Close.empty() && !dyn_.AwaitDelimiter))
        return false;
    const unsigned char ch = line_.Data[run_];
    if (c->Rule.OpenTakes == TOpenTakes::Label) {
        const TSynSymbol& cs = c->Rule.CloseSymbol;
        if ((cs.StartLine == 1 && run_ != 0) || (cs.StartLine == 2 && run_ > line_.FirstNonBlank))
            return false;
        const int n = int(dyn_.Close.size());
        if (run_ + n > line_.Len || std::memcmp(line_.Data + run_, dyn_.Close.data(), size_t(n)) != 0)
            return false;
        if (run_ > 0 && !p.Delimiters.test(line_.Data[run_ - 1]))
            return false;
        const int end = run_ + n;
        const bool eolOnly = !cs.Text.empty() && cs.Text.back() == '\0';
        if (eolOnly ? end != line_.Len : (!line_.AtEnd(end) && IsLabelChar(line_.Data[end])))
            return false;
        run_ = end;
        token_ = p.OwnCloseSymbol ? p.OwnCloseSymbol : p.WordSymbol.get();
        CloseRange(c);
        return true;
    }
    token_ = p.WordSymbol.get();
    if (dyn_.AwaitDelimiter) {
        if (ch == ' ' || ch == '\t')
            return false;
        const char pair = ClosingPairOf(ch);
        dyn_.Open = pair ? ch : 0;
        dyn_.Close.assign(1, pair ? pair : char(ch));
        dyn_.AwaitDelimiter = false;
        ++run_;
        return true;
    }
    if (ch == '\\') {
        // An escape never closes: the pair is one token (coloured as the
        // range's escape when it has one).
        const TFirstCharEntry& e = *p.FirstCharTable[c->FoldChar(ch)];
        const int s0 = run_;
        if (!(e.kind == TFirstCharEntry::Symbols && MatchSymbol(e, *c, line_, run_, token_, setCache_)
              && run_ > s0 + 1 && !token_->OpenedRange && !token_->OpenedLink && token_ != p.OwnCloseSymbol)) {
            token_ = p.WordSymbol.get();
            run_ = std::min(s0 + 2, line_.Len);
        }
        return true;
    }
    if (dyn_.Open && ch == dyn_.Open) {
        ++dyn_.Depth;
        ++run_;
        return true;
    }
    if (ch != static_cast<unsigned char>(dyn_.Close[0]))
        return false;
    ++run_;
    if (dyn_.Depth > 0) {
        --dyn_.Depth;
        return true;
    }
    if (dyn_.PartsLeft > 0) {
        // The next part: with brackets it opens with a bracket of its own
        // (s{a} {b}, s(a)[b]); otherwise the delimiter is shared (s/a/b/).
        --dyn_.PartsLeft;
        if (dyn_.Open)
            dyn_.AwaitDelimiter = true;
        return true;
    }
    // The last delimiter, with the flags glued to it.
    while (!line_.AtEnd(run_) && ((line_.Data[run_] | 0x20) >= 'a' && (line_.Data[run_] | 0x20) <= 'z'))
        ++run_;
    token_ = p.OwnCloseSymbol ? p.OwnCloseSymbol : p.WordSymbol.get();
    CloseRange(c);
    return true;
}

void TSynUniSyn::EnterLink(const TSynRangeLink& link)
{
    TSynRange* t = link.Range;
    // A target outside the compiled tree has no tables: the link is dead.
    if (!t || !t->Prepared())
        return;
    TSynRange* c = const_cast<TSynRange*>(current_);
    bool ancestor = false;
    const TSynRange* a = c;
    for (size_t steps = 0; a && steps <= byId_.size(); ++steps) {
        if (a == t) {
            ancestor = true;
            break;
        }
        if (a == RootRange.get())
            break;
        a = a->Parent;
    }
    current_ = t;
    if (!ancestor)
        return;
    if (t->LinkDepth == 0) {
        t->SavedParent = t->Parent;
        t->Parent = c;
        t->LinkDepth = 1;
    } else {
        ++t->LinkDepth;
    }
}

void TSynUniSyn::Next()
{
    const TSynRange* root = RootRange.get();
    if (pendingEol_) {
        const TSynRange* r = current_;
        if (r->Rule.CloseOnEol || r->Rule.CloseOnTerm) {
            CloseRange(r);
            if (r->Rule.AllowPredClose) {
                size_t guard = 0; // links can make the parents a loop
                while (current_ != root && ++guard <= byId_.size()
                       && (current_->Rule.CloseOnEol || current_->Rule.CloseOnTerm))
                    Leave(current_);
            }
        }
        if (pendingRange_) {
            // A here-document's text begins on the next line.
            pendingRange_->Parent = const_cast<TSynRange*>(pendingParent_);
            current_ = pendingRange_;
            dyn_.Owner = pendingRange_;
            dyn_.Close = std::move(pendingClose_);
            dyn_.Open = 0;
            dyn_.Depth = dyn_.PartsLeft = 0;
            dyn_.AwaitDelimiter = false;
            pendingRange_ = nullptr;
        }
        tokenPos_ = run_;
        eol_ = true;
        return;
    }
    tokenPos_ = run_;

    if (dyn_.TagTail) {
        token_ = dyn_.TagTail;
        tokenRange_ = current_;
        while (run_ < fullLen_ && line_.Data[run_] != '>')
            ++run_;
        if (run_ < fullLen_) {
            ++run_;
            dyn_.TagTail = nullptr;
        }
        if (run_ >= fullLen_)
            pendingEol_ = true;
        return;
    }
    if (rawCut_ >= 0 && run_ >= rawCut_) {
        CloseRaw();
        if (run_ >= fullLen_)
            pendingEol_ = true;
        return;
    }

    {
        const TSynRange* r = current_;
        if (r->Rule.CloseOnTerm
            && (line_.AtEnd(run_) || r->Compiled().Delimiters.test(line_.Data[run_]))) {
            CloseRange(r);
            if (r->Rule.AllowPredClose) {
                size_t guard = 0; // links can make the parents a loop
                while (current_ != root && ++guard <= byId_.size() && current_->Rule.CloseOnTerm)
                    Leave(current_);
            }
        }
    }

    const TSynRange* c = current_;
    tokenRange_ = c;
    if (c == dyn_.Owner && MatchTakenClose(c)) {
        if (run_ >= fullLen_)
            pendingEol_ = true;
        return;
    }
    const TPreparedRange& p = c->Compiled();
    const int key = line_.AtEnd(run_) ? kEolKey : c->FoldChar(line_.Data[run_]);
    const TFirstCharEntry& entry = *p.FirstCharTable[size_t(key)];
    // A lone delimiter (most often a blank) is the commonest token: taken
    // here as MatchSymbol would take it, without the call.
    if (entry.kind == TFirstCharEntry::Delimiter) {
        if (!line_.AtEnd(run_))
            ++run_;
        token_ = p.WordSymbol.get();
    } else if (entry.kind != TFirstCharEntry::Word && MatchSymbol(entry, *c, line_, run_, token_, setCache_)) {
        if (token_ == p.OwnCloseSymbol) {
            CloseRange(c);
            if (c->Rule.AllowPredClose)
                ClosePredecessors();
        } else if (token_->OpenedLink) {
            EnterLink(*token_->OpenedLink);
            tokenRange_ = current_;
        } else if (token_->OpenedRange) {
            // A keyword of this range that also opens a sub-range (the "="
            // before an attribute's value) is drawn as the keyword: it is
            // this range's token, and the sub-range begins after it. One that
            // takes its quote along (Perl's "qw(") is the string's opening.
            const TSynRange* opened = token_->OpenedRange;
            if (token_->Attributes == opened->Attributes || opened->Rule.OpenTakes != TOpenTakes::Nothing)
                tokenRange_ = opened;
            EnterRange(c, token_->OpenedRange);
        }
    } else {
        if (entry.kind == TFirstCharEntry::Word)
            ++run_;
        token_ = p.WordSymbol.get();
        while (!line_.AtEnd(run_)) {
            const unsigned char ch = line_.Data[run_];
            if (p.Delimiters.test(ch) || p.InWordStartChars[ch])
                break;
            ++run_;
        }
    }
    if (run_ >= fullLen_)
        pendingEol_ = true;
}

std::string TSynUniSyn::WordCharacters() const
{
    TCharSet d = RootRange->Delimiters;
    std::string out;
    for (int c = 0x21; c < 0x7F; ++c)
        if (!d.test(size_t(c)))
            out.push_back(char(c));
    return out;
}

QString TSynUniSyn::GetSampleSource() const
{
    return Info.Sample.join(QStringLiteral("\r\n"));
}

void TSynUniSyn::SetSampleSource(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Info.Sample = t.split(QLatin1Char('\n'));
}

} // namespace zkl

#include "highlight/SynUniHighlighter.h"

#include <QStringList>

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
}

void TSynUniSyn::SetRangeId(int id)
{
    current_ = RangeById(id);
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
    line_.Len = len;
    int f = 0;
    while (f < len && (data[f] == ' ' || data[f] == '\t'))
        ++f;
    line_.FirstNonBlank = f;
    setCache_.NewLine(setCount_);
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
    current_ = r->Parent;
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
                    current_ = current_->Parent;
            }
        }
        tokenPos_ = run_;
        eol_ = true;
        return;
    }
    tokenPos_ = run_;

    {
        const TSynRange* r = current_;
        if (r->Rule.CloseOnTerm
            && (line_.AtEnd(run_) || r->Compiled().Delimiters.test(line_.Data[run_]))) {
            CloseRange(r);
            if (r->Rule.AllowPredClose) {
                size_t guard = 0; // links can make the parents a loop
                while (current_ != root && ++guard <= byId_.size() && current_->Rule.CloseOnTerm)
                    current_ = current_->Parent;
            }
        }
    }

    const TSynRange* c = current_;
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
            if (c->Rule.AllowPredClose) {
                size_t guard = 0; // links can make the parents a loop
                while (++guard <= byId_.size() && current_->Prepared() && current_->Compiled().OwnCloseSymbol
                       && current_->Compiled().OwnCloseSymbol->Text == token_->Text)
                    current_ = current_->Parent;
            }
        } else if (token_->OpenedLink) {
            EnterLink(*token_->OpenedLink);
        } else if (token_->OpenedRange) {
            token_->OpenedRange->Parent = const_cast<TSynRange*>(c);
            current_ = token_->OpenedRange;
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
    if (line_.AtEnd(run_))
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

/*
 * Turns a loaded highlighter into what an editor needs for each line: a style number for every
 * byte, a fold level, and a small integer for the state the line ends in. Recompile builds the
 * tables of looks and states; StyleLine then walks a line from the state of the line above and
 * hands back the state for the next. The other line methods replay the same walk on the same
 * highlighter, so no two walks may overlap. The free functions below share schemes between
 * documents through maps without a lock, so they belong to one thread; only the body of a preload
 * runs elsewhere, and it touches none of those maps.
 */
#include "highlight/HighlightScheme.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <future>
#include <map>
#include <set>

#include "highlight/LangCodes.h"

namespace zkl {

namespace {
constexpr int kFoldBase = 0x400;   // SC_FOLDLEVELBASE
constexpr int kFoldHeader = 0x2000; // SC_FOLDLEVELHEADERFLAG
// Added to kFoldBase this gives 0xFFF, so a deep level cannot run into the header flag at 0x2000.
constexpr int kMaxFoldLevel = 0xBFF;

// Sum of the three channel differences, 0 to 765: 0x102030 against 0x112233 costs 3 + 2 + 1 = 6. A
// value outside 0 to 0xFFFFFF is no plain colour, so it matches only itself and costs the full 765
// against anything else.
int ColourDistance(int32_t a, int32_t b)
{
    if (a == b)
        return 0;
    if (a < 0 || b < 0 || a > 0xFFFFFF || b > 0xFFFFFF)
        return 3 * 255;
    return std::abs((a & 0xFF) - (b & 0xFF)) + std::abs(((a >> 8) & 0xFF) - ((b >> 8) & 0xFF))
        + std::abs(((a >> 16) & 0xFF) - ((b >> 16) & 0xFF));
}
} // namespace

THighlightScheme::THighlightScheme(std::shared_ptr<TSynUniSyn> syn, QObject* parent)
    : QObject(parent), syn_(std::move(syn))
{
    // The tables are rebuilt before reloaded() goes out, so listeners that restyle at once see the
    // new styles. With `this` as context the connection ends with the scheme, even if the
    // highlighter lives on.
    connect(syn_.get(), &TSynUniSyn::changed, this, [this] {
        Recompile();
        emit reloaded();
    });
    Recompile();
}

THighlightScheme::~THighlightScheme() = default;

// Returns an index into looks_, not an editor style: callers pass it through StyleNumber.
int THighlightScheme::InternLook(const TSynAttributes& a)
{
    for (size_t i = 0; i < looks_.size(); ++i)
        if (looks_[i].SameLook(a))
            return int(i);
    // The last index, 247, becomes style 255, the highest that fits the byte StyleLine writes.
    if (int(looks_.size()) < kMaxStyles) {
        looks_.push_back(a);
        return int(looks_.size()) - 1;
    }
    // Out of editor styles: the nearest look we have.
    int best = 0, bestCost = INT_MAX;
    for (size_t i = 0; i < looks_.size(); ++i) {
        const auto& l = looks_[i];
        // Another font style weighs as much as 64 steps in one colour channel; on equal cost the
        // earlier look wins.
        const int cost = ColourDistance(l.Foreground, a.Foreground) + ColourDistance(l.Background, a.Background)
            + (l.Style == a.Style ? 0 : 64);
        if (cost < bestCost) {
            bestCost = cost;
            best = int(i);
        }
    }
    return best;
}

// State numbers handed out before this call mean nothing afterwards, so documents have to start
// again from state 0.
void THighlightScheme::Recompile()
{
    ++generation_;
    looks_.clear();
    states_.clear();
    stateIds_.clear();
    fold_.reset();
    TSynUniSyn& h = *syn_;
    if (!h.Prepared())
        h.PrepareAll();
    // Every look a token can carry: the attributes of every rule.
    std::vector<const TSynRange*> todo{h.RootRange.get()};
    while (!todo.empty()) {
        const TSynRange* r = todo.back();
        todo.pop_back();
        // The root comes first while looks_ is empty, so its look gets index 0, which DefaultStyle
        // relies on.
        r->Attributes->StyleNo = StyleNumber(InternLook(*r->Attributes));
        for (const auto& k : r->KeyLists)
            k->Attributes->StyleNo = StyleNumber(InternLook(*k->Attributes));
        for (const auto& s : r->Sets)
            s->Attributes->StyleNo = StyleNumber(InternLook(*s->Attributes));
        // Pushed in reverse, so that the stack gives the ranges back in their own order and styles
        // are numbered depth first.
        for (auto it = r->Ranges.rbegin(); it != r->Ranges.rend(); ++it)
            todo.push_back(it->get());
    }
    fold_ = std::make_unique<TFoldScanner>(h.FoldRegions, h.SkipRegions, h.RootRange->Delimiters);
    // Number 0 is taken by the root with nothing open. From here on states_ and stateIds_ must
    // stay inverse to each other.
    states_.push_back(Key{});
    stateIds_[Key{}] = 0;
}

THighlightScheme::LineResult THighlightScheme::StyleLine(const unsigned char* data, int len, int inState,
                                                          unsigned char* styles)
{
    TSynUniSyn& h = *syn_;
    StartLine(data, len, inState);
    // Looked up after StartLine, which may have rebuilt states_. A number the table does not know
    // counts as the root.
    const Key in = (inState > 0 && size_t(inState) < states_.size()) ? states_[size_t(inState)] : Key{};
    while (!h.GetEol()) {
        const int st = h.GetTokenAttribute().StyleNo;
        const int from = h.GetTokenPos();
        const int to = from + h.GetTokenLen();
        const auto style = static_cast<unsigned char>(st < 0 ? 0 : st);
        // Most tokens are one character (a blank, a sign): no call for them.
        if (to - from == 1)
            styles[from] = style;
        else
            std::fill(styles + from, styles + to, style);
        h.Next();
    }
    // Read once the walk has reached the end of the line, so this is what the next line starts
    // from.
    Key out;
    out.Range = h.GetRangeId();
    out.Extra = h.GetExtraId();
    TFoldLine f;
    if (!fold_->Empty())
        f = fold_->ScanLine(data, len, in.Fold);
    out.Fold = f.End;
    LineResult r;
    // The table size is the next free number. Lines that end alike get the same number, so end
    // states can be compared as plain integers.
    auto [it, added] = stateIds_.try_emplace(out, int(states_.size()));
    if (added)
        states_.push_back(out);
    r.State = it->second;
    // A header line at level 2 gives 0x400 + 2 + 0x2000 = 0x2402.
    r.FoldLevel = kFoldBase + std::min(f.Level, kMaxFoldLevel) + (f.Header ? kFoldHeader : 0);
    return r;
}

void THighlightScheme::StartLine(const unsigned char* data, int len, int inState)
{
    TSynUniSyn& h = *syn_;
    if (!h.Prepared())
        Recompile();
    const Key in = (inState > 0 && size_t(inState) < states_.size()) ? states_[size_t(inState)] : Key{};
    h.SetState(in.Range, in.Extra);
    h.SetLine(reinterpret_cast<const char*>(data), len);
}

std::vector<std::pair<int, int>> THighlightScheme::LineTokens(const unsigned char* data, int len, int inState)
{
    TSynUniSyn& h = *syn_;
    StartLine(data, len, inState);
    std::vector<std::pair<int, int>> out;
    while (!h.GetEol()) {
        out.emplace_back(h.GetTokenPos(), h.GetTokenPos() + h.GetTokenLen());
        h.Next();
    }
    return out;
}

QStringList THighlightScheme::RangeNamesBefore(const unsigned char* data, int len, int inState, int at)
{
    TSynUniSyn& h = *syn_;
    StartLine(data, len, inState);
    const TSynRange* r = h.GetRange();
    while (!h.GetEol() && at > 0) {
        // The token must start before `at` and may end on it: for a token [3, 7), `at` 7 means
        // byte 6 and matches, while `at` 3 belongs to the token before. If none matches, the range
        // of the line's start stays.
        if (h.GetTokenPos() < at && at <= h.GetTokenPos() + h.GetTokenLen()) {
            r = h.GetTokenRange();
            break;
        }
        h.Next();
    }
    // The parents as the line's walk left them; bounded, as links can make
    // them a loop.
    QStringList names;
    for (int guard = 0; r && guard < 256; ++guard) {
        names << r->Name;
        if (r == h.RootRange.get())
            break;
        r = r->Parent;
    }
    return names;
}

int THighlightScheme::RawTextBegin(const unsigned char* data, int len, int inState, int at)
{
    TSynUniSyn& h = *syn_;
    if (!h.Prepared())
        Recompile();
    const Key in = (inState > 0 && size_t(inState) < states_.size()) ? states_[size_t(inState)] : Key{};
    h.SetState(in.Range, in.Extra);
    // Asked between SetState and SetLine, which is why StartLine is not used: SetLine already
    // reads the first token, and that can change the range.
    int begin = h.GetRawRange() ? -1 : -2;
    h.SetLine(reinterpret_cast<const char*>(data), len);
    // The state after each token that ends before `at`.
    for (; !h.GetEol(); h.Next()) {
        const int end = h.GetTokenPos() + h.GetTokenLen();
        if (end > at || (end == h.GetTokenPos() && end == at))
            break;
        if (!h.GetRawRange())
            begin = -2;
        else if (begin == -2)
            begin = end;
    }
    return begin;
}

void THighlightScheme::Reload(const QString& schemeFile)
{
    syn_->LoadFromFile(schemeFile); // emits changed(): recompiled there
}

namespace {
// Weak pointers: a scheme lives only as long as somebody outside holds it, and an expired entry is
// filled again on the next request.
std::map<std::pair<int, QString>, std::weak_ptr<THighlightScheme>>& Shared()
{
    static std::map<std::pair<int, QString>, std::weak_ptr<THighlightScheme>> m;
    return m;
}

// A scheme file that could not be read, as it was then: the same file is
// not read again for every document, only once it has changed.
struct TFailedScheme {
    qint64 Size = -1;
    QDateTime Modified;
    QString Error;
};
std::map<QString, TFailedScheme>& Failed()
{
    static std::map<QString, TFailedScheme> m;
    return m;
}
std::set<QString>& Reported()
{
    static std::set<QString> s;
    return s;
}

// A scheme read ahead on a thread of its own, with the file as it was read.
struct TPreloadedScheme {
    std::shared_ptr<THighlightScheme> Scheme;
    QString Error;
    qint64 Size = -1;
    QDateTime Modified;
};
std::map<std::pair<int, QString>, std::future<TPreloadedScheme>>& Preloads()
{
    static std::map<std::pair<int, QString>, std::future<TPreloadedScheme>> m;
    return m;
}
} // namespace

void PreloadSharedScheme(int langCode, const QString& schemesDir)
{
    const QString file = SchemeFileByCode(langCode, schemesDir);
    const std::pair<int, QString> key{langCode, schemesDir};
    if (file.isEmpty() || !QFileInfo(file).isFile() || Preloads().count(key))
        return;
    if (const auto it = Shared().find(key); it != Shared().end() && !it->second.expired())
        return;
    // Made on the worker, the objects then belong to this thread, which uses them.
    QThread* owner = QThread::currentThread();
    Preloads()[key] = std::async(std::launch::async, [file, langCode, owner] {
        TPreloadedScheme r;
        const QFileInfo info(file);
        // Size and time are taken before the read, so a file changed during it no longer matches
        // and is read again later.
        r.Size = info.size();
        r.Modified = info.lastModified();
        auto syn = std::make_shared<TSynUniSyn>();
        syn->Tag = langCode;
        try {
            syn->LoadFromFile(file);
        } catch (const ESynUniError& e) {
            r.Error = e.message();
            return r;
        }
        r.Scheme = std::make_shared<THighlightScheme>(syn);
        // A QObject can only be pushed away from the thread it lives in, so the move has to happen
        // here on the worker.
        syn->moveToThread(owner);
        r.Scheme->moveToThread(owner);
        return r;
    });
}

void ReleasePreloadedSchemes()
{
    for (auto& [key, pending] : Preloads())
        pending.wait();
    Preloads().clear();
}

// Tries in turn a live scheme, one read ahead, a remembered failure of the unchanged file, and
// last a fresh load.
std::shared_ptr<THighlightScheme> SharedSchemeFor(int langCode, const QString& schemesDir, QString* error)
{
    const QString file = SchemeFileByCode(langCode, schemesDir);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    auto& slot = Shared()[{langCode, schemesDir}];
    if (auto s = slot.lock())
        return s;
    const QFileInfo info(file);
    if (const auto ahead = Preloads().find({langCode, schemesDir}); ahead != Preloads().end()) {
        // get() waits for the worker and can be called only once, so the entry is removed right
        // after.
        const TPreloadedScheme r = ahead->second.get();
        Preloads().erase(ahead);
        if (r.Size == info.size() && r.Modified == info.lastModified()) {
            if (r.Scheme) {
                Failed().erase(file);
                slot = r.Scheme;
                return r.Scheme;
            }
            // The check below finds this entry and passes the message on to the caller.
            Failed()[file] = TFailedScheme{r.Size, r.Modified, r.Error};
        }
    }
    const auto failed = Failed().find(file);
    if (failed != Failed().end() && failed->second.Size == info.size() && failed->second.Modified == info.lastModified()) {
        if (error)
            *error = failed->second.Error;
        return nullptr;
    }
    auto syn = std::make_shared<TSynUniSyn>();
    syn->Tag = langCode;
    try {
        syn->LoadFromFile(file);
    } catch (const ESynUniError& e) {
        Failed()[file] = TFailedScheme{info.size(), info.lastModified(), e.message()};
        if (error)
            *error = e.message();
        return nullptr;
    }
    Failed().erase(file);
    auto s = std::make_shared<THighlightScheme>(syn);
    slot = s;
    return s;
}

bool FirstReportOfScheme(const QString& schemeFile)
{
    // The absolute path makes a relative and a full spelling of one file count as the same.
    return Reported().insert(QFileInfo(schemeFile).absoluteFilePath()).second;
}

// Schemes still held by documents stay alive; only later requests load anew.
void ClearSharedSchemes()
{
    ReleasePreloadedSchemes();
    Shared().clear();
    Failed().clear();
    Reported().clear();
}

} // namespace zkl

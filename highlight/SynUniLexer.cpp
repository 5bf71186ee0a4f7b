#include "highlight/SynUniLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace zkl {

QColor SchemeColour(int32_t value, bool foreground)
{
    const QPalette pal = QApplication::palette();
    if (value >= 0 && value <= 0xFFFFFF)
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    if (value < 0) {
        switch (value & 0xFF) {
        case 5: return pal.color(QPalette::Base);             // window
        case 8: return pal.color(QPalette::Text);             // window text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);          // button face
        case 17: return pal.color(QPalette::PlaceholderText); // grey text
        case 18: return pal.color(QPalette::ButtonText);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: break;
        }
    }
    return pal.color(foreground ? QPalette::Text : QPalette::Base);
}

TSynUniLexer::TSynUniLexer(std::shared_ptr<THighlightScheme> scheme, QObject* parent)
    : QsciLexerCustom(parent), scheme_(std::move(scheme)), base_(QsciLexer::defaultFont())
{
    wordChars_ = scheme_->Syn().WordCharacters();
    appliedGeneration_ = scheme_->Generation();
    connect(scheme_.get(), &THighlightScheme::reloaded, this, &TSynUniLexer::Restyle);
    background_.setSingleShot(true);
    connect(&background_, &QTimer::timeout, this, &TSynUniLexer::StyleSlice);
    const TSynAttributes& root = scheme_->StyleLook(0);
    setDefaultColor(SchemeColour(root.Foreground, true));
    setDefaultPaper(SchemeColour(root.Background, false));
    setDefaultFont(base_);
}

TSynUniLexer::~TSynUniLexer() = default;

int TSynUniLexer::LookIndex(int style) const
{
    const int index = style < 32 ? style : (style >= 40 ? style - 8 : -1);
    return (index >= 0 && index < scheme_->StyleCount()) ? index : -1;
}

QString TSynUniLexer::description(int style) const
{
    const int i = LookIndex(style);
    if (i < 0)
        return {};
    const QString name = scheme_->StyleLook(i).Name;
    return name.isEmpty() ? QStringLiteral("Style %1").arg(style) : name;
}

QColor TSynUniLexer::defaultColor(int style) const
{
    const int i = LookIndex(style);
    return i < 0 ? QsciLexerCustom::defaultColor(style) : SchemeColour(scheme_->StyleLook(i).Foreground, true);
}

QColor TSynUniLexer::defaultPaper(int style) const
{
    const int i = LookIndex(style);
    return i < 0 ? QsciLexerCustom::defaultPaper(style) : SchemeColour(scheme_->StyleLook(i).Background, false);
}

QFont TSynUniLexer::defaultFont(int style) const
{
    const int i = LookIndex(style);
    QFont f = base_;
    if (i >= 0) {
        // Strike-out stays in the scheme; the editor does not draw it.
        const TFontStyles s = scheme_->StyleLook(i).Style;
        f.setBold(s & fsBold);
        f.setItalic(s & fsItalic);
        f.setUnderline(s & fsUnderline);
    }
    return f;
}

void TSynUniLexer::SetBaseFont(const QFont& font)
{
    base_ = font;
    setDefaultFont(font);
    ApplyStyles();
}

void TSynUniLexer::ApplyStyles()
{
    // Styles interned after the editor took the lexer reach it only through
    // these setters.
    for (int i = 0; i < scheme_->StyleCount(); ++i) {
        const int style = THighlightScheme::StyleNumber(i);
        setColor(defaultColor(style), style);
        setPaper(defaultPaper(style), style);
        setFont(defaultFont(style), style);
    }
    appliedGeneration_ = scheme_->Generation();
}

void TSynUniLexer::Restyle()
{
    wordChars_ = scheme_->Syn().WordCharacters();
    const TSynAttributes& root = scheme_->StyleLook(0);
    setDefaultColor(SchemeColour(root.Foreground, true));
    setDefaultPaper(SchemeColour(root.Background, false));
    ApplyStyles();
    RestyleShown();
}

long TSynUniLexer::ShownEnd() const
{
    using B = QsciScintillaBase;
    QsciScintilla* ed = editor();
    const long first = ed->SendScintilla(B::SCI_GETFIRSTVISIBLELINE);
    const long shown = ed->SendScintilla(B::SCI_LINESONSCREEN);
    const long docLine = ed->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(first + shown + 1));
    return ed->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(docLine));
}

void TSynUniLexer::StyleShownOnly(const std::function<void()>& action)
{
    const bool was = shownOnly_;
    shownOnly_ = true;
    action();
    shownOnly_ = was;
}

void TSynUniLexer::StyleToScreenEnd()
{
    if (QsciScintilla* ed = editor())
        ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, ShownEnd()); // from the first unstyled line
}

void TSynUniLexer::RestyleShown()
{
    if (QsciScintilla* ed = editor()) {
        using B = QsciScintillaBase;
        // Stored line states may belong to other styles: start again from
        // line 0; what lies below the screen is styled when it shows.
        ed->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
        ed->SendScintilla(B::SCI_COLOURISE, 0UL, ShownEnd());
        ed->viewport()->update();
    }
}

bool TSynUniLexer::ToSchemeBytes(const unsigned char* p, int n, bool utf8)
{
    // Most lines are ASCII: one copy, and no widths (a plain line has none).
    int ascii = 0;
    while (ascii < n && p[ascii] < 0x80)
        ++ascii;
    if (!utf8 || ascii == n) {
        cp_.assign(p, p + n);
        return true;
    }
    bool plain = true;
    size_t m = 0;
    cp_.resize(size_t(n));
    widths_.resize(size_t(n));
    int i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            cp_[m] = c;
            widths_[m++] = 1;
            ++i;
            continue;
        }
        plain = false;
        int w = 1;
        char32_t u = 0xFFFD;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < n) {
            w = 2;
            u = char32_t(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
        } else if (c >= 0xE0 && c < 0xF0 && i + 2 < n) {
            w = 3;
            u = char32_t(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
        } else if (c >= 0xF0 && i + 3 < n) {
            w = 4;
        }
        unsigned char b = static_cast<unsigned char>(u);
        if (u >= 0x80 && (u > 0xFFFF || !UnicodeToCp1251(char16_t(u), b)))
            b = '?';
        cp_[m] = b;
        widths_[m++] = static_cast<unsigned char>(w);
        i += w;
    }
    cp_.resize(m);
    return plain;
}

bool TSynUniLexer::LoadSchemeLine(int line, long* from, int* state, bool* plain)
{
    QsciScintilla* ed = editor();
    if (!ed || line < 0)
        return false;
    using B = QsciScintillaBase;
    auto send = [ed](unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); };
    if (line >= int(send(B::SCI_GETLINECOUNT)))
        return false;
    *from = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long to = send(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    // The line's start state is the end state of the line above. Styling
    // goes on from where it stopped: from 0 it would restyle the whole text
    // each time a key was typed while the hint looks up the caret's ranges.
    const long styled = send(B::SCI_GETENDSTYLED);
    if (styled < to || size_t(line) > endStates_.size()) {
        const long known = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(endStates_.size()));
        const long start = known >= 0 ? std::min(styled, known) : styled;
        send(B::SCI_COLOURISE, static_cast<unsigned long>(start), to);
    }
    *state = line > 0 && size_t(line) <= endStates_.size() ? endStates_[size_t(line - 1)] : 0;
    const bool utf8 = send(B::SCI_GETCODEPAGE) == B::SC_CP_UTF8;
    static const unsigned char empty = 0;
    const auto* text = to > *from ? reinterpret_cast<const unsigned char*>(
                                        send(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(*from), to - *from))
                                  : &empty;
    if (!text)
        return false;
    *plain = ToSchemeBytes(text, to > *from ? int(to - *from) : 0, utf8);
    return true;
}

std::vector<std::pair<long, long>> TSynUniLexer::LineTokens(int line)
{
    std::vector<std::pair<long, long>> out;
    long from = 0;
    int state = 0;
    bool plain = true;
    if (!LoadSchemeLine(line, &from, &state, &plain) || cp_.empty())
        return out; // an empty line has no tokens
    const auto spans = scheme_->LineTokens(cp_.data(), int(cp_.size()), state);
    // Character offsets back to positions of the editor's text.
    std::vector<long> at(cp_.size() + 1, 0);
    for (size_t k = 0; k < cp_.size(); ++k)
        at[k + 1] = at[k] + (plain ? 1 : widths_[k]);
    out.reserve(spans.size());
    for (const auto& [f, t] : spans)
        out.emplace_back(from + at[size_t(f)], from + at[size_t(t)]);
    return out;
}

QStringList TSynUniLexer::RangeNamesBefore(long pos)
{
    QsciScintilla* ed = editor();
    if (!ed || pos < 0)
        return {};
    const int line = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    long from = 0;
    int state = 0;
    bool plain = true;
    if (!LoadSchemeLine(line, &from, &state, &plain))
        return {};
    return scheme_->RangeNamesBefore(cp_.data(), int(cp_.size()), state, SchemeIndexOf(from, plain, pos));
}

int TSynUniLexer::SchemeIndexOf(long from, bool plain, long pos) const
{
    int at = 0;
    for (long p = from; at < int(cp_.size()) && p < pos; ++at)
        p += plain ? 1 : widths_[size_t(at)];
    return at;
}

long TSynUniLexer::EditorPosOf(long from, bool plain, int index) const
{
    long p = from;
    for (int k = 0; k < index; ++k)
        p += plain ? 1 : widths_[size_t(k)];
    return p;
}

long TSynUniLexer::RawTextStartBefore(long pos, long floor)
{
    QsciScintilla* ed = editor();
    if (!ed || pos < 0)
        return -1;
    using B = QsciScintillaBase;
    // The caret's line, then up to the line where the element began. A line
    // above that starts inside such an element (as its stored state tells)
    // and holds no "<" neither began nor ended one: it is passed over
    // without reading its tokens.
    auto passable = [&](int line) {
        if (line <= 0 || size_t(line) > endStates_.size() || !scheme_->StateInRawText(endStates_[size_t(line - 1)]))
            return false;
        const long a = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long e = ed->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const auto* text = e > a ? static_cast<const char*>(reinterpret_cast<const void*>(
                                       ed->SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(a), e - a)))
                                 : nullptr;
        return !text || !std::memchr(text, '<', size_t(e - a));
    };
    int line = int(ed->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    const int floorLine = int(ed->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max(0L, floor))));
    for (bool caretLine = true; line >= 0; caretLine = false) {
        if (!caretLine) {
            while (line >= floorLine && passable(line))
                --line;
            if (line < floorLine)
                return floor;
        }
        long from = 0;
        int state = 0;
        bool plain = true;
        if (!LoadSchemeLine(line, &from, &state, &plain))
            return -1;
        const int begin = scheme_->RawTextBegin(cp_.data(), int(cp_.size()), state, SchemeIndexOf(from, plain, pos));
        if (begin == -2)
            return -1;
        if (begin >= 0)
            return EditorPosOf(from, plain, begin);
        --line;
    }
    return -1;
}

namespace {
// A background slice takes about this long (a key that comes meanwhile
// waits at most that), and starts this long after the last styling asked
// for by a paint (typing and scrolling go first).
constexpr qint64 kSliceMs = 2;
constexpr int kPauseMs = 400;
} // namespace

void TSynUniLexer::ScheduleBackground(int delayMs)
{
    QsciScintilla* ed = editor();
    if (!ed || !ed->isVisible()
        || ed->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) >= ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
        return;
    background_.start(delayMs);
}

void TSynUniLexer::setEditor(QsciScintilla* editor)
{
    if (QsciScintilla* old = this->editor()) {
        old->removeEventFilter(this);
        disconnect(edits_);
    }
    QsciLexerCustom::setEditor(editor);
    background_.stop();
    inUndoRedo_ = false;
    if (!editor)
        return;
    // Shown again, or edited where no paint looks (a replace below the
    // screen): what became unstyled is styled once the user pauses.
    editor->installEventFilter(this);
    edits_ = connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                     [this](int, int type, const char*, int, int, int, int, int, int, int) {
                         using B = QsciScintillaBase;
                         if (type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE | B::SC_MOD_INSERTTEXT
                                     | B::SC_MOD_DELETETEXT))
                             background_.start(kPauseMs);
                         if ((type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE))
                             && (type & (B::SC_PERFORMED_UNDO | B::SC_PERFORMED_REDO)))
                             inUndoRedo_ = true;
                         if (type & B::SC_LASTSTEPINUNDOREDO)
                             inUndoRedo_ = false;
                     });
}

bool TSynUniLexer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == editor())
        ScheduleBackground(kPauseMs);
    return QsciLexerCustom::eventFilter(watched, event);
}

void TSynUniLexer::StyleSlice()
{
    QsciScintilla* ed = editor();
    if (!ed || !ed->isVisible())
        return; // a paint when it shows again asks anew
    using B = QsciScintillaBase;
    auto send = [ed](unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); };
    const long length = send(B::SCI_GETLENGTH);
    const long from = send(B::SCI_GETENDSTYLED);
    if (from >= length)
        return;
    long to = std::min(length, from + sliceBytes_);
    // Up to the line of the gap, or that line alone: reading across the gap
    // would make the editor move the text between.
    const long gap = send(B::SCI_GETGAPPOSITION);
    if (from < gap && to > gap) {
        const long gapLine = send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(gap));
        const long gapLineStart = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(gapLine));
        to = gapLineStart > from ? gapLineStart : send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(gapLine + 1));
        if (to <= from)
            to = length;
    }
    QElapsedTimer clock;
    clock.start();
    inSlice_ = true;
    send(B::SCI_COLOURISE, static_cast<unsigned long>(from), to);
    inSlice_ = false;
    const qint64 ns = std::max<qint64>(clock.nsecsElapsed(), 1000);
    const long done = std::max(1L, send(B::SCI_GETENDSTYLED) - from);
    // At most twice the last: one quick slice (a short line) says little.
    sliceBytes_ = std::clamp<long>(long(double(done) * double(kSliceMs * 1000000) / double(ns)), 4 * 1024,
                                   std::min(2 * sliceBytes_, 128L * 1024));
    ScheduleBackground(0);
}

void TSynUniLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || inUndoRedo_)
        return;
    // A paint's or a command's styling puts the background off until the
    // user pauses.
    if (!inSlice_)
        ScheduleBackground(kPauseMs);
    if (appliedGeneration_ != scheme_->Generation())
        ApplyStyles();
    using B = QsciScintillaBase;
    auto send = [ed](unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); };
    const bool utf8 = send(B::SCI_GETCODEPAGE) == B::SC_CP_UTF8;
    const long docLen = send(B::SCI_GETLENGTH);
    const int lineCount = int(send(B::SCI_GETLINECOUNT));
    if (shownOnly_)
        end = int(std::max<long>(start, std::min<long>(end, ShownEnd())));
    // A line above the start that this lexer has not styled (the widget
    // styled the text before) has no end state: styling starts there.
    const int firstLine = std::min(int(send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start))),
                                   int(endStates_.size()));
    // Styling that reaches the end of the text takes the empty line after the
    // last line end too: its fold level follows the line above it, however the
    // styling got there (a whole pass or a paint that starts on that line).
    int lastLine = end >= docLen
        ? lineCount - 1
        : int(send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max(start, end - 1))));
    // A pass that ends at the last line break reaches the end of the text
    // as well: the empty line after it would otherwise keep an old level.
    if (lastLine == lineCount - 2 && send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineCount - 1)) >= docLen)
        lastLine = lineCount - 1;
    endStates_.resize(size_t(firstLine)); // from here on the lines are styled anew
    int state = firstLine > 0 ? endStates_.back() : 0;
    const long from = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    const long to = lastLine + 1 < lineCount ? send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1))
                                             : docLen;
    // One look at the text of the whole range (the gap moves at most once)
    // and the styles handed over in a few large pieces: per-line calls into
    // the widget cost more than styling the line.
    const auto* text = to > from ? reinterpret_cast<const unsigned char*>(send(
                                       B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from))
                                 : nullptr;
    send(B::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);
    constexpr size_t kPiece = 256 * 1024;
    out_.clear();
    auto handOver = [&] {
        if (!out_.empty())
            send(B::SCI_SETSTYLINGEX, static_cast<unsigned long>(out_.size()), reinterpret_cast<long>(out_.data()));
        out_.clear();
    };
    const char eolStyle = char(scheme_->DefaultStyle());

    // A fold level change notifies the program, and the widget's own fold
    // handling acts only when a line becomes or stops being a fold header.
    // The other changes go by unannounced (a signal per styled line costs
    // more than the line's styling); header changes are announced once the
    // styles are handed over, as the widget may style further on hearing
    // one, which must not begin inside a pass not handed over yet.
    const long eventMask = send(B::SCI_GETMODEVENTMASK);
    const long quietMask = eventMask & ~long(B::SC_MOD_CHANGEFOLD | B::SC_MOD_CHANGEMARKER);
    if (quietMask != eventMask)
        send(B::SCI_SETMODEVENTMASK, static_cast<unsigned long>(quietMask));
    std::vector<std::pair<int, int>> headerChanges; // line, new fold level
    auto setFoldLevel = [&](int line, int level) {
        const long prev = send(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
        if (prev == level)
            return;
        if (!((prev ^ level) & B::SC_FOLDLEVELHEADERFLAG)) {
            send(B::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), long(level));
            return;
        }
        if ((prev & B::SC_FOLDLEVELHEADERFLAG) && !send(B::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)))
            UnfoldBlock(line, int(prev));
        headerChanges.emplace_back(line, level);
    };

    long ls = from;
    for (int line = firstLine; line <= lastLine; ++line) {
        const unsigned char* p = text ? text + (ls - from) : nullptr;
        // The line without its line break: the widget breaks lines at CR LF,
        // LF and CR alone (a lexer of its own kind has no other line ends).
        int n = 0;
        long next = to;
        if (line < lastLine) {
            const int rest = int(to - ls);
            while (n < rest && p[n] != '\n' && p[n] != '\r')
                ++n;
            next = n < rest ? ls + n + (n + 1 < rest && p[n] == '\r' && p[n + 1] == '\n' ? 2 : 1) : to;
        } else {
            n = int(to - ls);
            if (n > 0 && p[n - 1] == '\n')
                --n;
            if (n > 0 && p[n - 1] == '\r')
                --n;
        }
        const long total = next - ls;

        // The line's bytes in the scheme's code page, one per character.
        const bool plain = ToSchemeBytes(p, n, utf8);
        const size_t m = cp_.size();
        styles_.resize(m + 1);
        const auto r = scheme_->StyleLine(cp_.data(), int(m), state, styles_.data());

        // Spread over the UTF-8 bytes of each character; the line break
        // takes the default style.
        const size_t o0 = out_.size();
        out_.resize(o0 + size_t(total));
        char* o = out_.data() + o0;
        if (plain) {
            std::memcpy(o, styles_.data(), m);
            o += m;
        } else {
            for (size_t k = 0; k < m; ++k)
                for (int w = 0; w < widths_[k]; ++w)
                    *o++ = char(styles_[k]);
        }
        std::fill(o, out_.data() + out_.size(), eolStyle);
        if (out_.size() >= kPiece)
            handOver();
        endStates_.push_back(r.State);
        setFoldLevel(line, r.FoldLevel);
        state = r.State;
        ls = next;
    }
    handOver();
    if (quietMask != eventMask)
        send(B::SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
    for (const auto& [line, level] : headerChanges)
        send(B::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), long(level));
}

void TSynUniLexer::UnfoldBlock(int line, int level)
{
    // The lines below still hold their old levels, so they tell where the
    // block ended; the widget would look only after styling them anew and
    // leave them hidden with no fold header to open them.
    using B = QsciScintillaBase;
    QsciScintilla* ed = editor();
    auto send = [ed](unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); };
    const long lineCount = send(B::SCI_GETLINECOUNT);
    const int depth = level & B::SC_FOLDLEVELNUMBERMASK;
    send(B::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(line), 1L);
    long last = line;
    for (long j = line + 1; j < lineCount; ++j) {
        const long l = send(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(j));
        if (!(l & B::SC_FOLDLEVELWHITEFLAG) && (l & B::SC_FOLDLEVELNUMBERMASK) <= depth)
            break;
        // Folds inside open with it, as the widget opens a block.
        if ((l & B::SC_FOLDLEVELHEADERFLAG) && !send(B::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(j)))
            send(B::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(j), 1L);
        last = j;
    }
    if (last > line)
        send(B::SCI_SHOWLINES, static_cast<unsigned long>(line + 1), last);
}

TSynUniLexer* AttachHighlighter(QsciScintilla* editor, std::shared_ptr<THighlightScheme> scheme)
{
    QsciLexer* old = editor->lexer();
    if (!scheme) {
        editor->setLexer(nullptr);
        if (old && old->parent() == editor)
            old->deleteLater();
        return nullptr;
    }
    auto* lexer = new TSynUniLexer(std::move(scheme), editor);
    lexer->SetBaseFont(editor->font());
    // Taking a lexer restyles the whole text; only the screen needs it now.
    lexer->StyleShownOnly([&] { editor->setLexer(lexer); });
    if (old && old->parent() == editor)
        old->deleteLater();
    return lexer;
}

} // namespace zkl

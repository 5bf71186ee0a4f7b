#include "core/editor/SynEdit.h"

#include "core/editor/KeyMap.h"
#include "core/LongWork.h"
#include "platform/CodePage.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QKeySequence>
#include <QImage>
#include <QPainter>

namespace zkl {

QString NormalizeLineBreaks(const QString& text, QStringView lineBreak)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += lineBreak;
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The widget's own accessible text interface counts the characters from
// the start of the text to the caret on every caret or screen update, once
// it exists; and it comes into being at the first focus or change event,
// whether or not anything listens. With no assistive technology running
// the editor gets a plain accessible widget instead; with one running it
// keeps the full text interface.
QAccessibleInterface* PlainEditorAccessible(const QString& className, QObject* object)
{
    if (QAccessible::isActive() || className != QLatin1String(TSynEdit::staticMetaObject.className()))
        return nullptr;
    auto* w = qobject_cast<QWidget*>(object);
    return w ? new QAccessibleWidget(w, QAccessible::EditableText) : nullptr;
}

} // namespace

TSynEdit::TSynEdit(QWidget* parent)
    : QsciScintilla(parent)
{
    // After the widget's own factory, so this one is asked first.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PlainEditorAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    bookmarkHandle_.fill(-1);
    bookmarkColumn_.fill(1);
    setUtf8(true);
    setEolMode(EolUnix); // a new document takes this system's line break
    // Character indexes (UTF-16 units, as QString counts them) are looked up
    // per line in logarithmic time.
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    // The widget's own handling of an insert or delete notification counts
    // the characters from the start of the text up to the change, a cost in
    // proportion to the document on every key; styling and line-state
    // notifications cost a signal per styled line. So only these are
    // reported: the code-page check before an insertion, the moments before
    // an insert or delete (which the program's textChanged and linesChanged
    // follow, see NoteChange), and fold changes (the fold margin needs them).
    // The code page's own undo steps (ChangeEncoding) come as container
    // actions; the end of each undo or redo is told once (see BarRedo).
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_INSERTCHECK | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE
                                           | SC_MOD_CHANGEFOLD | SC_MOD_CONTAINER | SC_LASTSTEPINUNDOREDO);
    // The laid-out lines kept between paints: by default only one, which
    // every other line painted takes over, so a long line beside any other
    // was measured anew at every paint (a caret blink, a status change),
    // seconds for a line of a megabyte. The lines on the screen are kept.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // The view moved or drawn far below the styled text (the end of a big
    // page just edited at its top, or replaced throughout) styles some
    // milliseconds' worth of lines at once and the rest, up to what is
    // shown, in the event loop's idle time: the window never waits for the
    // whole text, and the lines shown take their colours a moment later.
    // Styling asked for by a command (which reads the styles next) is done
    // whole as before.
    SendScintilla(SCI_SETIDLESTYLING, SC_IDLESTYLING_TOVISIBLE);
    lastLineCount_ = int(SendScintilla(SCI_GETLINECOUNT));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int pos, int type, const char* text, int length, int, int, int, int, int token, int) {
                EncodingUndone(type, token);
                CheckInsertion(type, text, length);
                if (redoBarAfter_ >= 0) {
                    if ((type & SC_LASTSTEPINUNDOREDO) && (type & SC_PERFORMED_UNDO))
                        ++redoBarAfter_;
                    else if ((type & SC_LASTSTEPINUNDOREDO) && (type & SC_PERFORMED_REDO))
                        --redoBarAfter_;
                    else if ((type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) && !(type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)))
                        redoBarAfter_ = -1; // a new edit: the redo steps are gone
                }
                if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
                    NoteChange();
                    NoteLineBreakPairs(type, pos, length);
                    emit textAboutToChange(pos);
                    // A counted stretch stays true while the change lies after it.
                    if (pos < unitsMemo_.pos)
                        unitsMemo_ = {};
                }
                if ((type & SC_MOD_BEFOREDELETE) && length > 0
                    && SendScintilla(SCI_LINEFROMPOSITION, pos) != SendScintilla(SCI_LINEFROMPOSITION, pos + length))
                    ++linesJoined_;
            });
    // Drawn here: a character marker is clipped to the width Scintilla
    // measures in the gutter's font, which a substituted font gets wrong.
    for (int n = 0; n < kBookmarkCount; ++n)
        markerDefine(BookmarkImage(n), n);
    SetCaretPastEol(true);
    ClearClashingKeys();
    connect(this, &QsciScintilla::SCN_UPDATEUI, this, [this](int) { ReportStatus(); });
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool) { ReportStatus(); });
}

// Before an insertion its text is not told, so whether it joined a CR and an
// LF is looked at once it is in place: at the next change or look-up.
void TSynEdit::NoteLineBreakPairs(int type, int pos, int length)
{
    CheckInsertedEnds();
    if (charIndexStale_ || length <= 0)
        return;
    if (type & SC_MOD_BEFOREINSERT) {
        if (CrLfAt(pos))
            charIndexStale_ = true; // parted
        else
            insertedAt_ = {pos, length};
    } else if (CrLfAt(pos) || CrLfAt(pos + length) || (CharAt(pos - 1) == '\r' && CharAt(pos + length) == '\n')) {
        charIndexStale_ = true;
    }
}

void TSynEdit::CheckInsertedEnds() const
{
    if (insertedAt_.first < 0)
        return;
    const auto [pos, length] = insertedAt_;
    insertedAt_ = {-1, 0};
    if (CrLfAt(pos) || CrLfAt(pos + length))
        charIndexStale_ = true;
}

char TSynEdit::CharAt(long pos) const
{
    auto* self = const_cast<TSynEdit*>(this);
    return pos >= 0 ? char(self->SendScintilla(SCI_GETCHARAT, pos)) : '\0';
}

// A CR at pos - 1 and an LF at pos.
bool TSynEdit::CrLfAt(long pos) const
{
    return CharAt(pos) == '\n' && CharAt(pos - 1) == '\r';
}

void TSynEdit::FreshCharIndex() const
{
    CheckInsertedEnds();
    if (charIndexStale_) {
        charIndexStale_ = false;
        DropCharIndex(); // and built anew below
    }
    auto* self = const_cast<TSynEdit*>(this);
    for (; charIndexDropped_ > 0; --charIndexDropped_)
        self->SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
}

void TSynEdit::DropCharIndex() const
{
    if (charIndexDropped_ > 0)
        return;
    auto* self = const_cast<TSynEdit*>(this);
    // Every holder lets go (the widget keeps one of its own), so the index
    // is gone; as many take it again at the next look-up.
    int holders = 0;
    while (self->SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF16) {
        self->SendScintilla(SCI_RELEASELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
        if (++holders > 64)
            break;
    }
    charIndexDropped_ = holders;
}

// The text is about to change: textChanged (and linesChanged when the line
// count moved) follow once the edit is done, at the end of the key that
// made it or, for any other edit, from the event loop.
void TSynEdit::NoteChange()
{
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(this, &TSynEdit::FlushChange, Qt::QueuedConnection);
}

void TSynEdit::FlushChange()
{
    if (!changePending_)
        return;
    changePending_ = false;
    const int lines = int(SendScintilla(SCI_GETLINECOUNT));
    emit textChanged();
    if (lines != lastLineCount_) {
        lastLineCount_ = lines;
        emit linesChanged();
    }
}

QImage TSynEdit::BookmarkImage(int n)
{
    QImage img(12, 14, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 80));
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(0.5, 0.5, 11, 13), 2, 2);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 12, 14), Qt::AlignCenter, QString::number(n));
    return img;
}

// QScintilla's own bindings for keys that the program gives other meanings.
void TSynEdit::ClearClashingKeys()
{
    auto K = [](QKeyCombination c) { return c.toCombined(); };
    const int clash[] = {
        K(Qt::CTRL | Qt::Key_D), K(Qt::CTRL | Qt::Key_L), K(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
        K(Qt::CTRL | Qt::Key_T), K(Qt::CTRL | Qt::SHIFT | Qt::Key_T), K(Qt::CTRL | Qt::Key_U),
        K(Qt::CTRL | Qt::SHIFT | Qt::Key_U), K(Qt::CTRL | Qt::Key_J), K(Qt::CTRL | Qt::Key_K),
        K(Qt::CTRL | Qt::SHIFT | Qt::Key_I), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
        K(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
    };
    for (QsciCommand* cmd : standardCommands()->commands()) {
        for (int k : clash) {
            if (cmd->key() == k)
                cmd->setKey(0);
            if (cmd->alternateKey() == k)
                cmd->setAlternateKey(0);
        }
    }
}

// ---------------------------------------------------------------- text

QByteArray TSynEdit::Utf8Range(int startPos, int endPos) const
{
    if (endPos <= startPos)
        return {};
    QByteArray buf(endPos - startPos + 1, '\0');
    const long got = SendScintilla(SCI_GETTEXTRANGE, long(startPos), long(endPos), buf.data());
    buf.truncate(got >= 0 ? got : 0);
    return buf;
}

QString TSynEdit::TextRange(int startPos, int endPos) const
{
    return QString::fromUtf8(Utf8Range(startPos, endPos));
}

TTextFormat TSynEdit::LoadFromBytes(const QByteArray& bytes)
{
    const TTextScan scan = ScanText(bytes);
    TTextFormat format = scan.Format;
    // Plain ASCII reads the same in both code pages: a document keeps its own
    // (an autosave copy of a UTF-8 document may hold no other character).
    if (format.Encoding == TTextEncoding::Cp1251 && encoding_ == TTextEncoding::Utf8 && scan.Ascii)
        format.Encoding = TTextEncoding::Utf8;
    if (format.Encoding == TTextEncoding::Utf8 || scan.Ascii) {
        // The mark is skipped in place, and ASCII is its own UTF-8: no
        // second copy of a big file.
        const qsizetype skip = format.Bom ? 3 : 0;
        BeginLoad(format, bytes.size() - skip);
        AppendLoaded(bytes.constData() + skip, bytes.size() - skip);
        EndLoad();
        return format;
    }
    // Converted a piece at a time straight into the editor: a whole
    // converted copy would be fresh memory as big as the text, touched page
    // by page. A piece never ends between CR and LF: the widget would count
    // the pair as one line break but as two characters of the line index.
    BeginLoad(format, scan.Utf8Size);
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray buf(3 * kPiece, Qt::Uninitialized);
    const char* s = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype at = 0; at < n;) {
        qsizetype len = std::min(kPiece, n - at);
        if (at + len < n && s[at + len - 1] == '\r' && s[at + len] == '\n')
            --len;
        AppendLoaded(buf.constData(), Cp1251ToUtf8(s + at, len, buf.data()));
        at += len;
    }
    EndLoad();
    return format;
}

TTextFormat TSynEdit::ReplaceFromBytes(const QByteArray& bytes)
{
    const TTextScan scan = ScanText(bytes);
    TTextFormat format = scan.Format;
    if (format.Encoding == TTextEncoding::Cp1251 && encoding_ == TTextEncoding::Utf8 && scan.Ascii)
        format.Encoding = TTextEncoding::Utf8;
    const QByteArray utf8 =
        format.Encoding == TTextEncoding::Utf8 || scan.Ascii ? bytes.mid(format.Bom ? 3 : 0) : Cp1251ToUtf8(bytes);
    encoding_ = format.Encoding;
    SetLineBreak(format.LineBreak);
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    ReplaceBytes(0, int(SendScintilla(SCI_GETLENGTH)), utf8);
    setReadOnly(readOnly);
    SendScintilla(SCI_SETSAVEPOINT);
    forcedModified_ = false;
    ReportStatus();
    return format;
}

void TSynEdit::LoadUtf8(const QByteArray& utf8, const TTextFormat& format)
{
    BeginLoad(format, utf8.size());
    AppendLoaded(utf8.constData(), utf8.size());
    EndLoad();
}

void TSynEdit::BeginLoad(const TTextFormat& format, qsizetype utf8Size)
{
    loadReadOnly_ = isReadOnly();
    setReadOnly(false);
    encoding_ = format.Encoding;
    SetLineBreak(format.LineBreak);
    // The text is the file's own: no code-page check on the way in.
    loading_ = true;
    // Undo would keep a second copy of the whole text only to be emptied below.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    // The widget's text and style buffers grow by about a sixth of their
    // size once their spare room is used up, copying the whole text; after
    // appending to an empty buffer that room is a few bytes, so one of the
    // first keys typed into a big file stalled (seconds at 50 MB). The room
    // is reserved while the buffers are empty, where nothing is copied; it
    // must exceed the text, or appending grows the buffers once more. The
    // widget fills all of it, so it is kept to what typing and ordinary
    // pastes use: a megabyte at most.
    const qsizetype room = std::min<qsizetype>(utf8Size / 6, qsizetype(1) << 20) + 1024;
    SendScintilla(SCI_ALLOCATE, (unsigned long)(utf8Size + room));
}

void TSynEdit::AppendLoaded(const char* utf8, qsizetype size)
{
    // By length: a NUL byte in the file is a character like any other.
    if (size > 0)
        SendScintilla(SCI_APPENDTEXT, (unsigned long)size, utf8);
}

void TSynEdit::EndLoad()
{
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    loading_ = false;
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    forcedModified_ = false;
    unitsMemo_ = {};
    FitLayoutCache();
    // To the start without showing the caret there: that would lay out the
    // first line unstyled, seconds for a line of megabytes, only to lay it
    // out again once it is styled.
    SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    SendScintilla(SCI_SETXOFFSET, 0UL);
    setReadOnly(loadReadOnly_ || readOnlyLocked_);
    FlushChange();
}

void TSynEdit::FitLayoutCache()
{
    // The widget measures a line in pieces (a token, a run of one style) and
    // keeps the short ones: a small cache for the screen's lines, room for
    // every piece of a long line, so a key on it measures only what changed
    // (a key on a 5 MB line of numbers measured a million pieces anew).
    const long len = SendScintilla(SCI_GETLENGTH);
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    long longest = 0;
    for (long at = 0; text && at < len;) {
        const void* nl = memchr(text + at, '\n', size_t(len - at));
        const long end = nl ? long(static_cast<const char*>(nl) - text) : len;
        longest = std::max(longest, end - at);
        at = end + 1;
    }
    constexpr long kSmall = 1024;             // the widget's own size
    constexpr long kLarge = 1L << 21;         // 32 MB of entries at most
    long entries = kSmall;
    while (entries < kLarge && entries < longest / 2)
        entries *= 2;
    if (entries != long(SendScintilla(SCI_GETPOSITIONCACHE)))
        SendScintilla(SCI_SETPOSITIONCACHE, static_cast<unsigned long>(entries));
}

void TSynEdit::SetText(const QString& text)
{
    const QString t = NormalizeLineBreaks(text, LineBreak());
    if (!Accepts(t))
        return;
    const QByteArray utf8 = BoundedBytes(0, long(SendScintilla(SCI_GETLENGTH)), t.toUtf8(), kMaxShownLine);
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, (unsigned long)utf8.size(), utf8.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    FlushChange();
}

QString TSynEdit::LineBreak() const
{
    switch (eolMode()) {
    case EolWindows:
        return QStringLiteral("\r\n");
    case EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

void TSynEdit::SetLineBreak(const QByteArray& lineBreak)
{
    setEolMode(lineBreak == "\r\n" ? EolWindows : lineBreak == "\r" ? EolMac : EolUnix);
}

namespace {
// Tokens of the code page's undo steps: the code page the step changed to.
constexpr int kToUtf8Token = 0x5A4B0001;
constexpr int kToCp1251Token = 0x5A4B0002;
} // namespace

void TSynEdit::ChangeEncoding(TTextEncoding encoding)
{
    if (encoding == encoding_)
        return;
    const bool wasModified = Modified();
    encoding_ = encoding;
    SendScintilla(SCI_ADDUNDOACTION, encoding == TTextEncoding::Utf8 ? kToUtf8Token : kToCp1251Token, 0L);
    emit encodingChanged();
    if (!wasModified && Modified())
        emit modificationChanged(true);
    ReportStatus();
}

void TSynEdit::EncodingUndone(int modificationType, int token)
{
    if (!(modificationType & SC_MOD_CONTAINER) || (token != kToUtf8Token && token != kToCp1251Token))
        return;
    const bool undone = modificationType & SC_PERFORMED_UNDO;
    const bool toUtf8 = (token == kToUtf8Token) != undone;
    encoding_ = toUtf8 ? TTextEncoding::Utf8 : TTextEncoding::Cp1251;
    emit encodingChanged();
}

bool TSynEdit::Accepts(const QString& text)
{
    if (encoding_ != TTextEncoding::Cp1251)
        return true;
    const QString bad = FirstUnholdableCp1251(text);
    if (bad.isEmpty())
        return true;
    Refuse(bad);
    return false;
}

// The last gate of every insertion (typing, a drop, an input method, any
// program edit): a Windows-1251 document keeps out what it cannot hold.
void TSynEdit::CheckInsertion(int modificationType, const char* text, int length)
{
    if (!(modificationType & SC_MOD_INSERTCHECK) || loading_ || checked_ || encoding_ != TTextEncoding::Cp1251
        || !text)
        return;
    qsizetype bad = -1;
    const QByteArray utf8(text, length);
    Utf8ToCp1251(utf8, &bad);
    if (bad < 0)
        return;
    SendScintilla(SCI_CHANGEINSERTION, 0UL, "");
    const QString rest = QString::fromUtf8(utf8.mid(bad));
    const bool pair = rest.size() > 1 && rest.at(0).isHighSurrogate() && rest.at(1).isLowSurrogate();
    Refuse(rest.left(pair ? 2 : 1));
}

QByteArray TSynEdit::BoundedBytes(long from, long to, const QByteArray& utf8, qsizetype limit)
{
    // Typing and the other small edits never break a line: a line grows
    // past the bound only a few bytes at a time that way.
    constexpr qsizetype kSmallEdit = 64;
    if (limit <= 0)
        limit = maxLine_;
    if (limit <= 0 || utf8.size() <= kSmallEdit)
        return utf8;
    const long before = from - long(SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, from)));
    const long after = long(SendScintilla(SCI_GETLINEENDPOSITION, SendScintilla(SCI_LINEFROMPOSITION, to))) - to;
    qsizetype breaks = 0;
    QByteArray out = BreakLongLines(utf8.constData(), utf8.size(), before, after, limit, LineBreakBytes(), &breaks);
    if (breaks == 0)
        return utf8;
    emit linesBroken(breaks, limit);
    return out;
}

qsizetype TSynEdit::BreakLinesOver(qsizetype limit)
{
    qsizetype breaks = 0;
    const QByteArray eol = LineBreakBytes();
    // Bottom up: a line broken moves none of those still to be looked at.
    for (long line = long(SendScintilla(SCI_GETLINECOUNT)) - 1; line >= 0; --line) {
        const long start = long(SendScintilla(SCI_POSITIONFROMLINE, line));
        const long end = long(SendScintilla(SCI_GETLINEENDPOSITION, line));
        if (end - start <= limit)
            continue;
        const QByteArray bytes = Utf8Range(int(start), int(end));
        qsizetype n = 0;
        const QByteArray out = BreakLongLines(bytes.constData(), bytes.size(), 0, 0, limit, eol, &n);
        if (n == 0)
            continue;
        SendScintilla(SCI_SETTARGETRANGE, start, end);
        SendScintilla(SCI_REPLACETARGET, (unsigned long)out.size(), out.constData());
        breaks += n;
    }
    return breaks;
}

QByteArray TSynEdit::LineBreakBytes() const
{
    return LineBreak().toLatin1();
}

bool TSynEdit::ColumnFits(long from, const QByteArray& rows)
{
    // Each row goes beside the text of its own line, from the column of
    // `from` on (short lines padded up to it).
    const long firstLine = long(SendScintilla(SCI_LINEFROMPOSITION, from));
    const long column = from - long(SendScintilla(SCI_POSITIONFROMLINE, firstLine));
    const long lines = long(SendScintilla(SCI_GETLINECOUNT));
    long line = firstLine;
    for (qsizetype at = 0; at <= rows.size(); ++line) {
        qsizetype end = at;
        while (end < rows.size() && rows[end] != '\n' && rows[end] != '\r')
            ++end;
        // An empty row adds nothing to its line, however long that is.
        const long length = line < lines && end > at ? long(SendScintilla(SCI_LINELENGTH, line)) : 0;
        if (end > at && std::max(length, column) + (end - at) > maxLine_)
            return false;
        at = end + (end + 1 < rows.size() && rows[end] == '\r' && rows[end + 1] == '\n' ? 2 : 1);
    }
    return true;
}

QByteArray TSynEdit::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    const QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    auto* self = const_cast<TSynEdit*>(this);
    // A paste goes in place of the selection (a drop at the mouse, whose
    // line is not known here, is judged by the same); over a column
    // selection, once, in place of its first row.
    const long from = long(self->SendScintilla(SCI_GETSELECTIONSTART));
    long to = long(self->SendScintilla(SCI_GETSELECTIONEND));
    const long ranges = long(self->SendScintilla(SCI_GETSELECTIONS));
    for (long n = 0; ranges > 1 && n < ranges; ++n)
        if (long(self->SendScintilla(SCI_GETSELECTIONNSTART, n)) == from)
            to = long(self->SendScintilla(SCI_GETSELECTIONNEND, n));
    if (rectangular) {
        if (maxLine_ <= 0 || text.size() <= 64 || self->ColumnFits(from, text))
            return text;
        // A block that would make a line too long goes in as lines of its
        // own, broken at the bound: the component would also put its rows
        // in a character at a time, minutes for a wide one.
        rectangular = false;
        QByteArray lines = self->BoundedBytes(from, to, text);
        if (lines == text)
            emit self->linesBroken(0, maxLine_);
        return lines;
    }
    return self->BoundedBytes(from, to, text);
}

void TSynEdit::Refuse(const QString& ch)
{
    if (!holdRefusals_)
        emit charRefused(ch);
    else if (heldRefusal_.isEmpty())
        heldRefusal_ = ch;
}

void TSynEdit::HoldRefusals(bool hold)
{
    holdRefusals_ = hold;
    if (hold)
        return;
    const QString first = std::exchange(heldRefusal_, QString());
    if (!first.isEmpty())
        emit charRefused(first);
}

void TSynEdit::paste()
{
    if (isReadOnly()) {
        emit readOnlyRefused();
        return;
    }
    // Checked before anything is replaced, so a refused paste leaves the
    // selection as it was.
    if (!Accepts(QGuiApplication::clipboard()->text()))
        return;
    QsciScintilla::paste();
    FlushChange();
}

QByteArray TSynEdit::Utf8Bytes(QByteArray buffer) const
{
    return Utf8Bytes(0, -1, std::move(buffer));
}

QByteArray TSynEdit::Utf8Bytes(long from, long to, QByteArray buffer) const
{
    auto* self = const_cast<TSynEdit*>(this);
    const long len = long(self->SendScintilla(SCI_GETLENGTH));
    if (to < 0 || to > len)
        to = len;
    from = std::clamp(from, 0L, to);
    if (from >= to)
        return {};
    const qsizetype n = qsizetype(to - from);
    // Copied from both sides of the editor's gap, which stays where it is:
    // closing it would move the text behind it here, and back again at the
    // next key typed in front of it.
    if (!buffer.isDetached() || buffer.capacity() < n)
        buffer = QByteArray(n, Qt::Uninitialized);
    else
        buffer.resize(n);
    // The range's closing NUL goes into the array's own terminator.
    self->SendScintilla(SCI_GETTEXTRANGE, int(from), int(to), buffer.data());
    return buffer;
}

QString TSynEdit::Text() const
{
    auto* self = const_cast<TSynEdit*>(this);
    const long len = self->SendScintilla(SCI_GETLENGTH);
    QByteArray buf(len + 1, '\0');
    self->SendScintilla(SCI_GETTEXT, (unsigned long)(len + 1), buf.data());
    buf.truncate(len); // read by length, not up to the first NUL
    return QString::fromUtf8(buf);
}

int TSynEdit::TextLength() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return PosToCharIndex(int(self->SendScintilla(SCI_GETLENGTH)));
}

QStringList TSynEdit::Lines() const
{
    QStringList out;
    const int n = LineCount();
    out.reserve(n);
    for (int i = 1; i <= n; ++i)
        out << LineText(i);
    return out;
}

int TSynEdit::LineCount() const
{
    auto* self = const_cast<TSynEdit*>(this);
    const int sciLines = int(self->SendScintilla(SCI_GETLINECOUNT));
    const int lastStart = int(self->SendScintilla(SCI_POSITIONFROMLINE, sciLines - 1));
    const int len = int(self->SendScintilla(SCI_GETLENGTH));
    // An empty last line (after a final line break, or in an empty text) is
    // no line of a string list.
    return lastStart == len ? sciLines - 1 : sciLines;
}

QString TSynEdit::LineText(int line) const
{
    auto* self = const_cast<TSynEdit*>(this);
    if (line < 1 || line > int(self->SendScintilla(SCI_GETLINECOUNT)))
        return {};
    const int start = int(self->SendScintilla(SCI_POSITIONFROMLINE, line - 1));
    const int end = int(self->SendScintilla(SCI_GETLINEENDPOSITION, line - 1));
    return TextRange(start, end);
}

// ---------------------------------------------------------------- positions

int TSynEdit::CharIndexToPos(int index) const
{
    auto* self = const_cast<TSynEdit*>(this);
    if (index <= 0)
        return 0;
    FreshCharIndex();
    const int len = int(self->SendScintilla(SCI_GETLENGTH));
    const int line = int(self->SendScintilla(SCI_LINEFROMINDEXPOSITION, index, SC_LINECHARACTERINDEX_UTF16));
    const int lineIndex = int(self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16));
    const int lineStart = int(self->SendScintilla(SCI_POSITIONFROMLINE, line));
    int pos = int(self->SendScintilla(SCI_POSITIONRELATIVECODEUNITS, lineStart, index - lineIndex));
    if (pos == 0 && index - lineIndex > 0)
        pos = len; // past the end
    return qBound(0, pos, len);
}

int TSynEdit::PosToCharIndex(int pos) const
{
    auto* self = const_cast<TSynEdit*>(this);
    if (pos <= 0)
        return 0;
    FreshCharIndex();
    const int line = int(self->SendScintilla(SCI_LINEFROMPOSITION, pos));
    const int lineStart = int(self->SendScintilla(SCI_POSITIONFROMLINE, line));
    const int lineIndex = int(self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16));
    return lineIndex + CodeUnits(lineStart, pos);
}

int TSynEdit::CodeUnits(long lineStart, long pos) const
{
    auto* self = const_cast<TSynEdit*>(this);
    UnitsMemo& m = unitsMemo_;
    if (m.lineStart == lineStart && m.pos >= lineStart) {
        if (pos >= m.pos)
            m.units += int(self->SendScintilla(SCI_COUNTCODEUNITS, m.pos, pos));
        else if (m.pos - pos < pos - lineStart)
            m.units -= int(self->SendScintilla(SCI_COUNTCODEUNITS, pos, m.pos));
        else
            m.units = int(self->SendScintilla(SCI_COUNTCODEUNITS, lineStart, pos));
    } else {
        m.units = int(self->SendScintilla(SCI_COUNTCODEUNITS, lineStart, pos));
    }
    m.lineStart = lineStart;
    m.pos = pos;
    return m.units;
}

int TSynEdit::LineOfIndex(int index) const
{
    auto* self = const_cast<TSynEdit*>(this);
    return int(self->SendScintilla(SCI_LINEFROMPOSITION, CharIndexToPos(index))) + 1;
}

int TSynEdit::IndexOfLineStart(int line) const
{
    auto* self = const_cast<TSynEdit*>(this);
    const int sciLines = int(self->SendScintilla(SCI_GETLINECOUNT));
    if (line < 1)
        return 0;
    if (line > sciLines)
        return TextLength();
    FreshCharIndex();
    return int(self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, line - 1, SC_LINECHARACTERINDEX_UTF16));
}

int TSynEdit::SelStart() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return PosToCharIndex(int(self->SendScintilla(SCI_GETSELECTIONSTART)));
}

int TSynEdit::SelEnd() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return PosToCharIndex(int(self->SendScintilla(SCI_GETSELECTIONEND)));
}

int TSynEdit::SelLength() const
{
    return SelEnd() - SelStart();
}

void TSynEdit::SetSelStart(int index)
{
    SendScintilla(SCI_GOTOPOS, CharIndexToPos(index));
}

void TSynEdit::ShowCaretFromLeft()
{
    const long offset = SendScintilla(SCI_GETXOFFSET);
    if (offset <= 0)
        return;
    const long caretX = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, SendScintilla(SCI_GETCURRENTPOS)) + offset;
    // Room for the caret itself beside the last character.
    if (caretX + 2 * fontMetrics().averageCharWidth() < viewport()->width())
        SendScintilla(SCI_SETXOFFSET, 0UL);
}

void TSynEdit::resizeEvent(QResizeEvent* event)
{
    QsciScintilla::resizeEvent(event);
    // A document opened among many comes up unmaximised and is maximised
    // later: the line its caret ends stays scrolled for the narrow window.
    if (event->size().width() > event->oldSize().width())
        ShowCaretFromLeft();
}

void TSynEdit::SetSelLength(int length)
{
    Select(SelStart(), length);
}

void TSynEdit::Select(int start, int length)
{
    const int a = CharIndexToPos(start);
    const int b = CharIndexToPos(start + qMax(0, length));
    SendScintilla(SCI_SETSEL, a, b);
}

QString TSynEdit::SelText() const
{
    // Read range by range: the widget's own selectedText() reads its block
    // past the end of the buffer it fills.
    return SelPieces().join(LineBreak());
}

bool TSynEdit::ColumnSelection() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return self->SendScintilla(SCI_SELECTIONISRECTANGLE) || self->SendScintilla(SCI_GETSELECTIONS) > 1;
}

void TSynEdit::SplitBlock()
{
    if (!SendScintilla(SCI_SELECTIONISRECTANGLE) || SendScintilla(SCI_GETSELECTIONS) != 1)
        return;
    const long anchor = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR);
    const long anchorVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    const long caret = SendScintilla(SCI_GETRECTANGULARSELECTIONCARET);
    const long caretVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    if (SendScintilla(SCI_LINEFROMPOSITION, anchor) == SendScintilla(SCI_LINEFROMPOSITION, caret))
        return;
    SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
    SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchorVirtual);
    SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, caret);
    SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caretVirtual);
}

std::vector<TSynEdit::SelRange> TSynEdit::SelRanges() const
{
    auto* self = const_cast<TSynEdit*>(this);
    std::vector<SelRange> out;
    if (!ColumnSelection()) {
        const int a = int(self->SendScintilla(SCI_GETSELECTIONSTART));
        const int b = int(self->SendScintilla(SCI_GETSELECTIONEND));
        if (a < b)
            out.push_back({a, b, 0, 0});
        return out;
    }
    self->SplitBlock();
    const int n = int(self->SendScintilla(SCI_GETSELECTIONS));
    for (int i = 0; i < n; ++i) {
        SelRange r{int(self->SendScintilla(SCI_GETSELECTIONNANCHOR, i)), int(self->SendScintilla(SCI_GETSELECTIONNCARET, i)),
                   int(self->SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, i)),
                   int(self->SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, i))};
        if (std::pair(r.End, r.EndVirtual) < std::pair(r.Start, r.StartVirtual)) {
            std::swap(r.Start, r.End);
            std::swap(r.StartVirtual, r.EndVirtual);
        }
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const SelRange& x, const SelRange& y) { return x.Start < y.Start; });
    // A block of nothing (a caret in column mode) is no selection.
    if (std::all_of(out.begin(), out.end(), [](const SelRange& r) {
            return r.Start == r.End && r.StartVirtual == r.EndVirtual;
        }))
        out.clear();
    return out;
}

QStringList TSynEdit::SelPieces() const
{
    QStringList out;
    for (const SelRange& r : SelRanges())
        out << TextRange(r.Start, r.End);
    return out;
}

bool TSynEdit::SetSelPieces(const QStringList& texts)
{
    const std::vector<SelRange> ranges = SelRanges();
    if (ranges.empty() || qsizetype(ranges.size()) != texts.size() || isReadOnly())
        return false;
    QStringList put;
    for (const QString& t : texts)
        put << NormalizeLineBreaks(t, LineBreak());
    if (!Accepts(put.join(QString())))
        return false;
    const bool block = ColumnSelection();
    // Each piece's text as it goes in: a piece on a line too short for the
    // block first fills the gap with blanks.
    std::vector<QByteArray> utf8(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (!put[qsizetype(i)].isEmpty() && ranges[i].StartVirtual > 0)
            put[qsizetype(i)].prepend(QString(ranges[i].StartVirtual, u' '));
        utf8[i] = put[qsizetype(i)].toUtf8();
        if (!block)
            utf8[i] = BoundedBytes(ranges[i].Start, ranges[i].End, utf8[i]);
    }
    SendScintilla(SCI_BEGINUNDOACTION);
    // Bottom to top, so the places of the pieces above stay put.
    for (size_t i = ranges.size(); i-- > 0;) {
        const SelRange& r = ranges[i];
        if (Utf8Range(r.Start, r.End) == utf8[i])
            continue;
        SendScintilla(SCI_SETTARGETSTART, r.Start);
        SendScintilla(SCI_SETTARGETEND, r.End);
        SendScintilla(SCI_REPLACETARGET, (unsigned long)utf8[i].size(), utf8[i].constData());
    }
    SendScintilla(SCI_ENDUNDOACTION);
    // The new place of each piece: its old start moved by what the pieces
    // above it grew.
    long shift = 0;
    std::vector<SelRange> now;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const SelRange& r = ranges[i];
        const long start = r.Start + shift;
        if (put[qsizetype(i)].isEmpty())
            now.push_back({int(start), int(start), r.StartVirtual, r.Start == r.End ? r.EndVirtual : r.StartVirtual});
        else
            now.push_back({int(start), int(start + utf8[i].size()), 0, 0});
        shift += long(utf8[i].size()) - (r.End - r.Start);
    }
    if (!block) {
        SendScintilla(SCI_SETSEL, now.front().Start, now.front().End);
    } else {
        const SelRange& top = now.front();
        const SelRange& bottom = now.back();
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, top.Start);
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, top.StartVirtual);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, bottom.End);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, bottom.EndVirtual);
    }
    FlushChange();
    return true;
}

void TSynEdit::ReplaceRange(int startPos, int endPos, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    SendScintilla(SCI_SETTARGETSTART, startPos);
    SendScintilla(SCI_SETTARGETEND, endPos);
    SendScintilla(SCI_REPLACETARGET, (unsigned long)utf8.size(), utf8.constData());
}

void TSynEdit::ReplaceBytes(int start, int end, const QByteArray& utf8)
{
    checked_ = true;
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETSTART, start);
    SendScintilla(SCI_SETTARGETEND, end);
    SendScintilla(SCI_REPLACETARGET, (unsigned long)utf8.size(), utf8.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    checked_ = false;
    FlushChange();
}

void TSynEdit::SetSelText(const QString& text)
{
    const QString t = NormalizeLineBreaks(text, LineBreak());
    if (!Accepts(t))
        return;
    const int a = int(SendScintilla(SCI_GETSELECTIONSTART));
    const int b = int(SendScintilla(SCI_GETSELECTIONEND));
    const QByteArray utf8 = BoundedBytes(a, b, t.toUtf8());
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETSTART, a);
    SendScintilla(SCI_SETTARGETEND, b);
    SendScintilla(SCI_REPLACETARGET, (unsigned long)utf8.size(), utf8.constData());
    SendScintilla(SCI_GOTOPOS, long(a + utf8.size()));
    SendScintilla(SCI_ENDUNDOACTION);
    FlushChange();
}

int TSynEdit::CaretIndex() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return PosToCharIndex(int(self->SendScintilla(SCI_GETCURRENTPOS)));
}

int TSynEdit::CaretY() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return int(self->SendScintilla(SCI_LINEFROMPOSITION, self->SendScintilla(SCI_GETCURRENTPOS))) + 1;
}

int TSynEdit::CaretX() const
{
    auto* self = const_cast<TSynEdit*>(this);
    const int pos = int(self->SendScintilla(SCI_GETCURRENTPOS));
    const int line = int(self->SendScintilla(SCI_LINEFROMPOSITION, pos));
    const int lineStart = int(self->SendScintilla(SCI_POSITIONFROMLINE, line));
    const int main = int(self->SendScintilla(SCI_GETMAINSELECTION));
    const int virt = int(self->SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, main));
    return CodeUnits(lineStart, pos) + virt + 1;
}

void TSynEdit::SetCaretXY(int column, int line)
{
    const int sciLines = int(SendScintilla(SCI_GETLINECOUNT));
    line = qBound(1, line, sciLines);
    const int lineStart = int(SendScintilla(SCI_POSITIONFROMLINE, line - 1));
    const int lineEnd = int(SendScintilla(SCI_GETLINEENDPOSITION, line - 1));
    const int lineChars = int(SendScintilla(SCI_COUNTCODEUNITS, lineStart, lineEnd));
    column = qMax(1, column);
    const int inLine = qMin(column - 1, lineChars);
    // Walked here, as the component counts (an invalid byte is one unit): a
    // column inside a character of two units goes before it, where the
    // component's own walk would miss it and run on to the text's end.
    const QByteArray bytes = Utf8Bytes(lineStart, qMin(long(lineEnd), long(lineStart) + 3L * inLine + 4));
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    int pos = lineStart, units = 0;
    for (qsizetype at = 0; at < bytes.size() && units < inLine;) {
        const int length = qMax(1, Utf8SequenceLength(s, at, bytes.size()));
        const int charUnits = length == 4 ? 2 : 1;
        if (units + charUnits > inLine)
            break;
        units += charUnits;
        at += length;
        pos = lineStart + int(at);
    }
    SendScintilla(SCI_GOTOPOS, pos);
    // A locked document shows a line cut: its end is the nearest place to
    // one past it, not blank space beside it.
    if (pastEol_ && !readOnlyLocked_ && column - 1 > lineChars) {
        const int past = qMin(column - 1 - lineChars, kMaxPastLineEnd);
        SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, past);
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, past);
    }
    // Up and Down go on from this column, not from one chosen before.
    SendScintilla(SCI_CHOOSECARETX);
    SendScintilla(SCI_SCROLLCARET);
}

QString TSynEdit::WordAtIndex(int index) const
{
    auto* self = const_cast<TSynEdit*>(this);
    const int pos = CharIndexToPos(index);
    const int a = int(self->SendScintilla(SCI_WORDSTARTPOSITION, pos, true));
    const int b = int(self->SendScintilla(SCI_WORDENDPOSITION, pos, true));
    return TextRange(a, b);
}

QString TSynEdit::WordAtCaret() const
{
    return WordAtIndex(CaretIndex());
}

int TSynEdit::IndexAtPoint(const QPoint& p) const
{
    auto* self = const_cast<TSynEdit*>(this);
    const int pos = int(self->SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE, p.x(), p.y()));
    return pos < 0 ? -1 : PosToCharIndex(pos);
}

// ---------------------------------------------------------------- states

bool TSynEdit::Modified() const
{
    // Asked of the document itself: the widget's own flag follows only the
    // save-point notifications, which an undo step of the program's own
    // (ChangeEncoding) does not send.
    auto* self = const_cast<TSynEdit*>(this);
    return forcedModified_ || self->SendScintilla(SCI_GETMODIFY) != 0;
}

void TSynEdit::SetModified(bool modified)
{
    // Scintilla knows no "set modified": a document marked modified without
    // an edit (a duplicate, a comparison copy) carries its own flag.
    forcedModified_ = modified && !SendScintilla(SCI_GETMODIFY);
    if (!modified)
        setModified(false);
    ReportStatus();
}

void TSynEdit::SetReadOnly(bool readOnly)
{
    setReadOnly(readOnly || readOnlyLocked_);
    ReportStatus();
}

void TSynEdit::LockReadOnly(bool lock)
{
    readOnlyLocked_ = lock;
    if (lock)
        SetReadOnly(true);
}

bool TSynEdit::InsertMode() const
{
    auto* self = const_cast<TSynEdit*>(this);
    return !self->SendScintilla(SCI_GETOVERTYPE);
}

void TSynEdit::SetInsertMode(bool insert)
{
    setOverwriteMode(!insert);
    ReportStatus();
}

TSelectionMode TSynEdit::SelectionMode() const
{
    // A click or a plain selection ends a column or line mode in the
    // widget: the mode is the widget's, whatever was last set.
    switch (int(const_cast<TSynEdit*>(this)->SendScintilla(SCI_GETSELECTIONMODE))) {
    case SC_SEL_STREAM:
        return TSelectionMode::Normal;
    case SC_SEL_LINES:
        return TSelectionMode::Line;
    default:
        return TSelectionMode::Column;
    }
}

void TSynEdit::SetSelectionMode(TSelectionMode mode)
{
    static const int sci[] = {SC_SEL_STREAM, SC_SEL_LINES, SC_SEL_RECTANGLE};
    SendScintilla(SCI_SETSELECTIONMODE, sci[int(mode)]);
    // The widget's message also turns on (or toggles) its mode in which
    // every caret move extends the selection, which the line and column
    // modes use; the same message again turns it off: in the normal mode a
    // plain arrow only moves the caret.
    if (mode == TSelectionMode::Normal && SendScintilla(SCI_GETMOVEEXTENDSSELECTION))
        SendScintilla(SCI_SETSELECTIONMODE, sci[int(mode)]);
    if (mode == TSelectionMode::Column)
        SplitBlock(); // what is shown selected is what the tools get
    ReportStatus();
}

bool TSynEdit::WordWrap() const
{
    return wrapMode() != WrapNone;
}

void TSynEdit::SetWordWrap(bool on)
{
    setWrapMode(on ? WrapWord : WrapNone);
}

bool TSynEdit::SpecialChars() const
{
    return eolVisibility();
}

void TSynEdit::SetSpecialChars(bool on)
{
    setWhitespaceVisibility(on ? WsVisible : WsInvisible);
    setEolVisibility(on);
}

void TSynEdit::SetCaretPastEol(bool on)
{
    pastEol_ = on;
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  on ? (SCVS_USERACCESSIBLE | SCVS_RECTANGULARSELECTION) : SCVS_RECTANGULARSELECTION);
}

// ---------------------------------------------------------------- bookmarks

int TSynEdit::BookmarkLine(int n) const
{
    if (n < 0 || n >= kBookmarkCount || bookmarkHandle_[n] < 0)
        return 0;
    auto* self = const_cast<TSynEdit*>(this);
    const int line = int(self->SendScintilla(SCI_MARKERLINEFROMHANDLE, bookmarkHandle_[n]));
    return line < 0 ? 0 : line + 1;
}

void TSynEdit::ClearBookmark(int n)
{
    if (n < 0 || n >= kBookmarkCount || bookmarkHandle_[n] < 0)
        return;
    SendScintilla(SCI_MARKERDELETEHANDLE, bookmarkHandle_[n]);
    bookmarkHandle_[n] = -1;
}

void TSynEdit::SetBookmark(int n, int line, int column)
{
    if (n < 0 || n >= kBookmarkCount)
        return;
    ClearBookmark(n);
    bookmarkHandle_[n] = int(SendScintilla(SCI_MARKERADD, line - 1, n));
    bookmarkColumn_[n] = column;
}

void TSynEdit::GotoBookmark(int n)
{
    const int line = BookmarkLine(n);
    if (line > 0)
        SetCaretXY(bookmarkColumn_[n], line);
}

int TSynEdit::BookmarkOnLine(int line) const
{
    for (int n = 0; n < kBookmarkCount; ++n)
        if (BookmarkLine(n) == line)
            return n;
    return -1;
}

// ---------------------------------------------------------------- commands

void TSynEdit::ChangeCaseOfBlock(int command)
{
    const int a = int(SendScintilla(SCI_GETSELECTIONSTART));
    const int b = int(SendScintilla(SCI_GETSELECTIONEND));
    if (a == b || isReadOnly())
        return;
    const QString text = TextRange(a, b);
    QString out = text;
    for (QChar& c : out) {
        if (command == ecUpperCaseBlock)
            c = c.toUpper();
        else if (command == ecLowerCaseBlock)
            c = c.toLower();
        else
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    if (out == text)
        return;
    const int anchor = int(SendScintilla(SCI_GETANCHOR));
    const int caret = int(SendScintilla(SCI_GETCURRENTPOS));
    SendScintilla(SCI_BEGINUNDOACTION);
    ReplaceRange(a, b, out);
    SendScintilla(SCI_ENDUNDOACTION);
    // Most case changes keep the byte length of their characters, so the
    // selection stays where it was; the few that do not select the new text.
    const int grown = int(out.toUtf8().size()) - (b - a);
    if (grown == 0)
        SendScintilla(SCI_SETSEL, anchor, caret);
    else
        SendScintilla(SCI_SETSEL, a, b + grown);
}

namespace {

// From this many lines on, a shift goes in steps under a progress window.
constexpr int kIndentInSteps = 20000;
constexpr int kIndentStep = 2048;
int g_longWorkDelayMs = 300;

} // namespace

void TSynEdit::SetLongWorkDelay(int ms)
{
    g_longWorkDelayMs = qMax(0, ms);
}

void TSynEdit::IndentBlock(bool indent)
{
    if (isReadOnly())
        return;
    const int a = int(SendScintilla(SCI_GETSELECTIONSTART));
    const int b = int(SendScintilla(SCI_GETSELECTIONEND));
    int first = int(SendScintilla(SCI_LINEFROMPOSITION, a));
    int last = int(SendScintilla(SCI_LINEFROMPOSITION, b));
    // A selection ending at the start of a line leaves that line alone.
    if (last > first && int(SendScintilla(SCI_POSITIONFROMLINE, last)) == b)
        --last;
    // A line at a time keeps each line's bookmark on its line, also on
    // undo; a big page gets a progress window that can stop it.
    std::optional<TLongWork> work;
    if (last - first >= kIndentInSteps)
        work.emplace(this, QStringLiteral("Выделенный текст"), QStringLiteral("Сдвиг выделенного текста..."),
                     QStringLiteral("fmToolProgress"), g_longWorkDelayMs);
    bool stopped = false, changed = false;
    // Each line's indentation before, to put back what a stop leaves.
    std::vector<int> was;
    SendScintilla(SCI_BEGINUNDOACTION);
    for (int line = first; line <= last; ++line) {
        if (work && (line - first) % kIndentStep == 0 && !work->Step(line - first, last - first + 1)) {
            stopped = true;
            break;
        }
        const int cur = int(SendScintilla(SCI_GETLINEINDENTATION, line));
        if (work)
            was.push_back(cur);
        const int next = indent ? cur + blockIndent_ : qMax(0, cur - blockIndent_);
        if (next != cur) {
            SendScintilla(SCI_SETLINEINDENTATION, line, next);
            changed = true;
        }
    }
    SendScintilla(SCI_ENDUNDOACTION);
    if (!stopped)
        return;
    // Stopped: the lines shifted so far go back, as one undo step.
    if (changed)
        SendScintilla(SCI_UNDO);
    // The window's events ran between the steps: should anything have
    // parted the undo step meanwhile, the lines are put back one by one.
    bool putBack = false;
    for (size_t i = 0; i < was.size(); ++i) {
        const int line = first + int(i);
        if (int(SendScintilla(SCI_GETLINEINDENTATION, line)) == was[i])
            continue;
        if (!std::exchange(putBack, true))
            SendScintilla(SCI_BEGINUNDOACTION);
        SendScintilla(SCI_SETLINEINDENTATION, line, was[i]);
    }
    if (putBack)
        SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SETSEL, a, b);
}

bool TSynEdit::IsEditorCommand(int command)
{
    return (command >= ecGotoMarker0 && command <= ecGotoMarker9) || (command >= ecSetMarker0 && command <= ecSetMarker9)
           || command == ecBlockIndent || command == ecBlockUnindent
           || (command >= ecUpperCaseBlock && command <= ecToggleCaseBlock) || command == ecAutoCompletion
           || command == ecContextHelp;
}

void TSynEdit::ExecuteCommand(int command)
{
    if (!IsEditorCommand(command))
        return;
    emit commandStarting(command);
    if (command >= ecGotoMarker0 && command <= ecGotoMarker9) {
        GotoBookmark(command - ecGotoMarker0);
    } else if (command >= ecSetMarker0 && command <= ecSetMarker9) {
        // One marker per number: set on another line it moves there, set on
        // its own line it goes away.
        const int n = command - ecSetMarker0;
        if (BookmarkLine(n) == CaretY())
            ClearBookmark(n);
        else
            SetBookmark(n, CaretY(), CaretX());
    } else if (command == ecBlockIndent || command == ecBlockUnindent) {
        IndentBlock(command == ecBlockIndent);
    } else if (command >= ecUpperCaseBlock && command <= ecToggleCaseBlock) {
        ChangeCaseOfBlock(command);
    } else if (command == ecAutoCompletion) {
        emit autoCompletionRequested();
    } else if (command != ecContextHelp) {
        return;
    }
    FlushChange();
    emit commandProcessed(command);
    ReportStatus();
}

// The editor kit's own key map for the numbered commands.
int TSynEdit::CommandForKey(const QKeyEvent* e) const
{
    const Qt::KeyboardModifiers m = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier
                                                       | Qt::AltModifier | Qt::MetaModifier);
    const int key = LatinKeyOf(e);
    if (m == Qt::ControlModifier && e->key() == Qt::Key_F1)
        return ecContextHelp;
    if (m == Qt::ControlModifier && key == Qt::Key_J)
        return ecAutoCompletion;
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (digit && m == Qt::ControlModifier)
        return ecGotoMarker0 + (key - Qt::Key_0);
    if (digit && m == (Qt::ControlModifier | Qt::ShiftModifier))
        return ecSetMarker0 + (key - Qt::Key_0);
    if (m == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_I)
        return ecBlockIndent;
    if (m == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_U)
        return ecBlockUnindent;
    return 0;
}

int SmartTabColumn(const QString& lineAbove, int column, int tabWidth)
{
    const int tab = tabWidth > 0 ? tabWidth : 8;
    int col = 0;
    bool pastWord = false; // the word standing at the column has been passed
    for (const QChar c : lineAbove) {
        const bool blank = c == u' ' || c == u'\t';
        if (col >= column) {
            if (!blank && pastWord)
                return col;
            if (blank)
                pastWord = true;
        }
        col = c == u'\t' ? (col / tab + 1) * tab : col + 1;
    }
    return -1;
}

bool TSynEdit::SmartTab()
{
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    const int realColumn = int(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(pos)));
    const int column = realColumn + int(SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL));
    for (int above = line; above >= 1; --above) {
        const QString text = LineText(above); // 1-based: the line above the caret's
        if (text.trimmed().isEmpty())
            continue;
        const int target = SmartTabColumn(text, column, tabWidth());
        if (target <= column)
            return false;
        // The blanks also fill any virtual space the caret stood in.
        SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos));
        const QByteArray blanks(target - realColumn, ' ');
        SendScintilla(SCI_REPLACESEL, 0UL, blanks.constData());
        return true;
    }
    return false;
}

void TSynEdit::redo()
{
    if (redoBarAfter_ != 0)
        QsciScintilla::redo();
}

void TSynEdit::keyPressEvent(QKeyEvent* event)
{
    // The widget's own redo keys do not pass through redo().
    if (redoBarAfter_ == 0) {
        const QsciCommand* cmd = standardCommands()->boundTo(
            QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())).toCombined());
        if (cmd && cmd->command() == QsciCommand::Redo) {
            event->accept();
            return;
        }
    }
    if (const int cmd = CommandForKey(event)) {
        ExecuteCommand(cmd);
        event->accept();
        return;
    }
    if (smartTabs_ && event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier && !isReadOnly()
        && !hasSelectedText() && SmartTab()) {
        event->accept();
        FlushChange();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // F1 belongs to the main window's description command.
        event->ignore();
        return;
    }
    // In the column mode Shift with a move key extends the block: the
    // widget's own keys would make it a stream selection and end the mode.
    if (event->modifiers() == Qt::ShiftModifier && SelectionMode() == TSelectionMode::Column) {
        static const std::pair<int, int> rect[] = {
            {Qt::Key_Left, SCI_CHARLEFTRECTEXTEND}, {Qt::Key_Right, SCI_CHARRIGHTRECTEXTEND},
            {Qt::Key_Up, SCI_LINEUPRECTEXTEND},     {Qt::Key_Down, SCI_LINEDOWNRECTEXTEND},
            {Qt::Key_Home, SCI_VCHOMERECTEXTEND},   {Qt::Key_End, SCI_LINEENDRECTEXTEND},
            {Qt::Key_PageUp, SCI_PAGEUPRECTEXTEND}, {Qt::Key_PageDown, SCI_PAGEDOWNRECTEXTEND}};
        for (const auto& [key, message] : rect)
            if (event->key() == key) {
                SendScintilla(message);
                event->accept();
                return;
            }
    }
    // The widget's own paste keys bypass paste(), and with it the check of
    // the code page (an editor without the main window's paste command).
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    // A typed character the code page cannot hold is refused before it
    // replaces the selection.
    if (!isReadOnly() && !event->text().isEmpty() && event->text().at(0).isPrint() && !Accepts(event->text())) {
        event->accept();
        return;
    }
    const bool group = !isReadOnly() && !event->text().isEmpty() && event->text().at(0).isPrint() && FillVirtualSpace();
    if (group)
        SendScintilla(SCI_BEGINUNDOACTION);
    QsciScintilla::keyPressEvent(event);
    if (group)
        SendScintilla(SCI_ENDUNDOACTION);
    FlushChange();
}

// Typed past a line's end: the component fills a line blank up to the
// caret as an indentation, a step to undo of its own, so Ctrl+Z took the
// characters and left the blanks. Filled here as plain text instead, the
// blanks and the typing that follows them are one step, as typing is. In
// overwrite mode or a column block (each character a step of its own) the
// blanks go in one step with the first character: true asks the caller to
// group them. Not while a macro records: the recorder would keep the fill
// as an insertion at this place.
bool TSynEdit::FillVirtualSpace()
{
    if (!fillsVirtualSpace_ || SendScintilla(SCI_GETSELECTIONS) != 1)
        return false; // the component groups several selections itself
    const long past = SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    if (past <= 0)
        return false;
    if (SendScintilla(SCI_GETOVERTYPE) || SendScintilla(SCI_GETSELECTIONMODE) != SC_SEL_STREAM
        || SendScintilla(SCI_GETSELECTIONEMPTY) == 0)
        return true;
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const auto line = static_cast<unsigned long>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    // After text the component puts plain blanks, which go with the typing.
    if (SendScintilla(SCI_GETLINEINDENTPOSITION, line) != pos)
        return false;
    const int from = int(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(pos)));
    const int to = from + int(past);
    // Tabs where the component would put them.
    QByteArray blanks;
    int column = from;
    if (SendScintilla(SCI_GETUSETABS)) {
        const int tab = qMax(1, int(SendScintilla(SCI_GETTABWIDTH)));
        while ((column / tab + 1) * tab <= to) {
            blanks += '\t';
            column = (column / tab + 1) * tab;
        }
    }
    blanks += QByteArray(to - column, ' ');
    SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(pos), blanks.constData());
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos + blanks.size()));
    return false;
}

// ---------------------------------------------------------------- status

void TSynEdit::HoldStatus(bool hold)
{
    holdStatus_ = hold;
    if (!hold && std::exchange(statusOwed_, false))
        ReportStatus(std::exchange(statusOwedWhole_, false));
}

void TSynEdit::ReportStatus(bool force)
{
    if (holdStatus_) {
        statusOwed_ = true;
        statusOwedWhole_ |= force;
        return;
    }
    Snapshot s;
    s.caretX = CaretX();
    s.caretY = CaretY();
    s.selStart = SelStart();
    s.selLength = SelLength();
    s.insert = InsertMode();
    s.modified = Modified();
    s.readOnly = ReadOnly();
    s.mode = SelectionMode();
    unsigned changes = force ? unsigned(scAll) : 0u;
    if (s.caretX != last_.caretX) changes |= scCaretX;
    if (s.caretY != last_.caretY) changes |= scCaretY;
    if (s.insert != last_.insert) changes |= scInsertMode;
    if (s.modified != last_.modified) changes |= scModified;
    if (s.selStart != last_.selStart || s.selLength != last_.selLength || s.mode != last_.mode)
        changes |= scSelection;
    if (s.readOnly != last_.readOnly) changes |= scReadOnly;
    last_ = s;
    if (changes)
        emit statusChanged(changes);
}

} // namespace zkl

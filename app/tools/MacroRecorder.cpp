#include "app/tools/MacroRecorder.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <climits>

#include "core/LongWork.h"
#include "core/editor/SynEdit.h"
#include "tools/EditorSearch.h"
#include "tools/SearchEngine.h"

namespace zkl {

namespace {

using B = QsciScintillaBase;

// The byte position made a character boundary: never inside a UTF-8
// sequence, never between the CR and LF of one line break.
long CharBoundary(TSynEdit* e, long pos)
{
    const long len = long(e->SendScintilla(B::SCI_GETLENGTH));
    pos = qBound(0L, pos, len);
    auto byteAt = [e](long p) { return static_cast<unsigned char>(e->SendScintilla(B::SCI_GETCHARAT, p)); };
    for (int guard = 0; guard < 4 && pos > 0 && pos < len && (byteAt(pos) & 0xC0) == 0x80; ++guard)
        --pos;
    if (pos > 0 && pos < len && byteAt(pos) == '\n' && byteAt(pos - 1) == '\r')
        --pos;
    return pos;
}

// Caret and anchor on character boundaries.
void SnapSelection(TSynEdit* e)
{
    if (e->SendScintilla(B::SCI_GETSELECTIONS) != 1)
        return;
    const long caret = long(e->SendScintilla(B::SCI_GETCURRENTPOS));
    const long anchor = long(e->SendScintilla(B::SCI_GETANCHOR));
    const long c = CharBoundary(e, caret), a = CharBoundary(e, anchor);
    if (c != caret || a != anchor)
        e->SendScintilla(B::SCI_SETSEL, a, c);
}

// The next typed text must not merge into the undo step before it.
void BreakUndoMerge(TSynEdit* e)
{
    e->SendScintilla(B::SCI_BEGINUNDOACTION);
    e->SendScintilla(B::SCI_ENDUNDOACTION);
}

// Typed text played as typing: its line breaks as the document's own Return,
// its characters one by one as keys give them, so that undo steps, the
// overwrite mode and the target's line breaks come out as by hand.
void PlayTyped(TSynEdit* e, const QByteArray& text, const std::function<bool(qsizetype)>& keepGoing = {})
{
    // A run of characters typed into an empty selection in insert mode is
    // added at once, as its keys add it; pieces of this many bytes, between
    // which a long play shows its progress and can be stopped.
    constexpr qsizetype kRun = 64 * 1024;
    qsizetype i = 0;
    int keys = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            i += (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ? 2 : 1;
            e->SendScintilla(B::SCI_NEWLINE);
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text.at(end)) & 0xC0) == 0x80)
            ++end;
        const long caret = long(e->SendScintilla(B::SCI_GETCURRENTPOS));
        const bool empty = caret == long(e->SendScintilla(B::SCI_GETANCHOR));
        const bool overtype = e->SendScintilla(B::SCI_GETOVERTYPE);
        if (empty && !overtype && e->SendScintilla(B::SCI_GETSELECTIONS) == 1
            && e->SendScintilla(B::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL) == 0) {
            while (end < text.size() && end - i < kRun && text.at(end) != '\r' && text.at(end) != '\n')
                ++end;
            while (end < text.size() && (static_cast<unsigned char>(text.at(end)) & 0xC0) == 0x80)
                --end; // never half a character
            const long at = long(e->SendScintilla(B::SCI_GETCURRENTPOS));
            const QByteArray run = e->BoundedBytes(at, at, text.mid(i, end - i));
            e->SendScintilla(B::SCI_ADDTEXT, static_cast<unsigned long>(run.size()), run.constData());
            i = end;
            if (keepGoing && !keepGoing(i))
                break;
            continue;
        }
        const QByteArray ch = text.mid(i, end - i);
        i = end;
        if (empty && overtype) {
            const long line = long(e->SendScintilla(B::SCI_LINEFROMPOSITION, caret));
            if (caret < long(e->SendScintilla(B::SCI_GETLINEENDPOSITION, line)))
                e->SendScintilla(B::SCI_SETSEL, long(e->SendScintilla(B::SCI_POSITIONAFTER, caret)), caret);
        }
        if (e->SendScintilla(B::SCI_GETSELECTIONEMPTY)) {
            // A caret past the line's end fills the gap with blanks first.
            const long virtualSpace = long(e->SendScintilla(B::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL));
            if (virtualSpace > 0 && e->SendScintilla(B::SCI_GETSELECTIONS) == 1) {
                const QByteArray blanks(qMin(virtualSpace, 100000L), ' ');
                e->SendScintilla(B::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
                e->SendScintilla(B::SCI_ADDTEXT, static_cast<unsigned long>(blanks.size()), blanks.constData());
            }
            e->SendScintilla(B::SCI_ADDTEXT, static_cast<unsigned long>(ch.size()), ch.constData());
        }
        else
            e->SendScintilla(B::SCI_REPLACESEL, 0UL, ch.constData());
        if (keepGoing && ++keys % 1024 == 0 && !keepGoing(i))
            break;
    }
    // Up and Down go on from the column typing reached, as after keys.
    e->SendScintilla(B::SCI_CHOOSECARETX);
    e->SendScintilla(B::SCI_SCROLLCARET);
}

// A macro's text as the editor may hold it: valid UTF-8 without NULs (a
// hand-written macro could hold half a letter or a stray byte).
QByteArray CleanText(const QByteArray& text)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString t = utf8(text);
    if (utf8.hasError())
        t.remove(QChar::ReplacementCharacter);
    t.remove(QChar(0));
    return t.toUtf8();
}

QByteArray WithLineBreaks(const QByteArray& text, const QByteArray& eol)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

// The editor's own regular expressions (a recorded search entry) in the
// program's syntax: without the POSIX flag "\(" "\)" group and "(" ")" are
// literal; "\<" and "\>" are a word's start and end.
QString FromEditorRegExp(const QString& t, bool posix)
{
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'\\' && i + 1 < t.size()) {
            const QChar d = t.at(++i);
            if (!posix && (d == u'(' || d == u')'))
                out += d;
            else if (d == u'<')
                out += QStringLiteral("\\b(?=\\w)");
            else if (d == u'>')
                out += QStringLiteral("\\b(?<=\\w)");
            else
                out += QString(c) + d;
        } else if (!posix && (c == u'(' || c == u')')) {
            out += QString(u'\\') + c;
        } else {
            out += c;
        }
    }
    return out;
}

// Characters from `from` to `to` in the editor, negative backwards.
long long CharsBetween(TSynEdit* e, long from, long to)
{
    if (to >= from)
        return e->SendScintilla(B::SCI_COUNTCHARACTERS, from, to);
    return -e->SendScintilla(B::SCI_COUNTCHARACTERS, to, from);
}

// The place `chars` characters from `pos`, clamped to the text.
long PlaceFrom(TSynEdit* e, long pos, long long chars)
{
    const long len = long(e->SendScintilla(B::SCI_GETLENGTH));
    long at = pos;
    // The editor answers 0 for a place outside the text: clamped by hand.
    const long moved = long(e->SendScintilla(B::SCI_POSITIONRELATIVE, static_cast<unsigned long>(pos),
                                             long(qBound<long long>(INT_MIN + 0LL, chars, INT_MAX + 0LL))));
    if (moved == 0 && chars != 0)
        at = chars < 0 ? 0 : len;
    else
        at = moved;
    return qBound(0L, at, len);
}

// "Edit": the arguments are the caret's and the anchor's places after the
// change, the number of steps, then each step: 1, its place, its length in
// UTF-16 code units and those units (an insertion), or 0, its place and its
// number of characters (a deletion). Places count characters from a place
// that starts at the caret and moves with the steps as a caret would.
bool PlayEdit(TSynEdit* e, const QList<long long>& a)
{
    if (a.size() < 3 || a.at(2) < 0 || e->ReadOnly())
        return false;
    // Checked whole first: a malformed entry changes nothing.
    qsizetype i = 3;
    for (long long k = 0; k < a.at(2); ++k) {
        if (i + 3 > a.size() || (a.at(i) != 0 && a.at(i) != 1) || a.at(i + 2) < 0 || a.at(i + 2) > INT_MAX)
            return false;
        const long long count = a.at(i + 2);
        i += 3;
        if (a.at(i - 3) == 1) {
            if (count > a.size() - i)
                return false;
            for (qsizetype j = i; j < i + count; ++j)
                if (a.at(j) < 1 || a.at(j) > 0xFFFF)
                    return false;
            i += count;
        }
    }
    if (i != a.size())
        return false;
    const QByteArray eol = e->LineBreak().toLatin1();
    long ref = long(e->SendScintilla(B::SCI_GETCURRENTPOS));
    e->SendScintilla(B::SCI_BEGINUNDOACTION);
    i = 3;
    for (long long k = 0; k < a.at(2); ++k) {
        const bool insert = a.at(i) == 1;
        const long pos = PlaceFrom(e, ref, a.at(i + 1));
        const long long count = a.at(i + 2);
        i += 3;
        if (insert) {
            QString t;
            for (qsizetype j = i; j < i + count; ++j)
                t += QChar(char16_t(a.at(j)));
            i += count;
            const QByteArray u = e->BoundedBytes(pos, pos, WithLineBreaks(CleanText(t.toUtf8()), eol));
            const long before = long(e->SendScintilla(B::SCI_GETLENGTH));
            e->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(pos), u.constData());
            if (pos < ref)
                ref += long(e->SendScintilla(B::SCI_GETLENGTH)) - before;
        } else {
            const long end = PlaceFrom(e, pos, count);
            e->SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(pos), end - pos);
            if (end <= ref)
                ref -= end - pos;
            else if (pos < ref)
                ref = pos;
        }
    }
    e->SendScintilla(B::SCI_SETSEL, PlaceFrom(e, ref, a.at(1)), PlaceFrom(e, ref, a.at(0)));
    e->SendScintilla(B::SCI_ENDUNDOACTION);
    e->SendScintilla(B::SCI_CHOOSECARETX);
    e->SendScintilla(B::SCI_SCROLLCARET);
    return true;
}

// An "Edit" entry holds at most this many arguments; a bigger change is
// reported as not recorded.
constexpr qsizetype kMaxEditArgs = 1 << 19;

} // namespace

TMacroRecorder::TMacroRecorder(QObject* parent) : QObject(parent)
{
    SetCommand(QStringLiteral("Edit"), PlayEdit);
}

TMacroRecorder::~TMacroRecorder()
{
    if (state_ == TState::Recording)
        EndSegment();
}

QString TMacroRecorder::Text() const
{
    TMacro all = macro_;
    if (held_)
        all << *held_;
    return FormatMacro(all);
}

bool TMacroRecorder::IsMacroText(const QString& text) { return ParseMacro(text, nullptr); }

void TMacroRecorder::SetState(TState s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

namespace {

QHash<QString, TMacroRecorder::TCommandRun>& Commands()
{
    static QHash<QString, TMacroRecorder::TCommandRun> commands;
    return commands;
}

} // namespace

void TMacroRecorder::SetCommand(const QString& name, TCommandRun run)
{
    if (MacroCommandArgCount(name) != -1)
        Commands().insert(name, std::move(run));
}

bool TMacroRecorder::RunUnrecorded(TSynEdit* editor, const QString& name, const QList<long long>& args)
{
    const auto it = Commands().constFind(name);
    return editor && it != Commands().constEnd() && MacroCommandArgsFit(name, args.size()) && (*it)(editor, args);
}

void TMacroRecorder::Append(const TMacroEntry& entry)
{
    // Typing comes a character at a time: one entry for a run of it.
    if (entry.Msg == B::SCI_REPLACESEL && !macro_.isEmpty() && macro_.last().Msg == B::SCI_REPLACESEL)
        macro_.last().Text += entry.Text;
    else
        macro_ << entry;
}

void TMacroRecorder::FlushHeld()
{
    if (held_)
        macro_ << *held_;
    held_.reset();
}

void TMacroRecorder::NoteTurn()
{
    if (turnPosted_)
        return;
    turnPosted_ = true;
    QTimer::singleShot(0, this, [this] { EndTurn(); });
}

// One event's changes are explained when one of its recorded entries
// changes text; the program's own changes at the caret become an "Edit"
// entry; the others are steps that playing cannot repeat.
void TMacroRecorder::EndTurn()
{
    turnPosted_ = false;
    // A command still running (a replace showing its progress or asking
    // at a hit lets events run): its turn ends once it has recorded itself.
    if (paused_ > 0)
        return;
    if (state_ == TState::Recording && turnModified_ && !turnRecorded_) {
        TSynEdit* e = editor_;
        QList<long long> args;
        if (e && !turnEdits_.isEmpty() && !turnPausedChange_ && turnRef_ >= 0) {
            const long caret = long(e->SendScintilla(B::SCI_GETCURRENTPOS));
            const long anchor = long(e->SendScintilla(B::SCI_GETANCHOR));
            args << CharsBetween(e, turnRef_, caret) << CharsBetween(e, turnRef_, anchor) << turnEdits_.size();
            for (const TTurnEdit& t : std::as_const(turnEdits_)) {
                if (args.size() > kMaxEditArgs)
                    break;
                args << (t.Insert ? 1 : 0) << t.Offset << (t.Insert ? t.Text.size() : t.Count);
                for (const QChar c : t.Text)
                    args << c.unicode();
            }
        }
        if (!args.isEmpty() && args.size() <= kMaxEditArgs) {
            // The caret moves the change made are the entry's own.
            FlushHeld();
            if (turnMacroStart_ >= 0 && turnMacroStart_ < macro_.size())
                macro_.resize(turnMacroStart_);
            macro_ << MacroCommandEntry(QStringLiteral("Edit"), args);
        } else {
            for (qsizetype i : touched_)
                if (i < undo_.size())
                    undo_[i] = false;
            if (!warned_) {
                warned_ = true;
                emit unrecordedChange();
            }
        }
    }
    if (state_ == TState::Recording && switchPending_ && (turnModified_ || turnRecorded_) && !switchWarned_) {
        switchWarned_ = true;
        emit unrecordedSwitch();
    }
    touched_.clear();
    turnEdits_.clear();
    turnRef_ = -1;
    turnMacroStart_ = -1;
    turnModified_ = turnRecorded_ = turnPausedChange_ = false;
}

bool TMacroRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // What the user does next starts a turn of its own: the last one is
    // settled first, so its changes are never taken for this one's.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (turnPosted_ && editor_ && (watched == editor_.data() || watched == editor_->viewport()))
            EndTurn();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TMacroRecorder::OnRecord(unsigned msg, unsigned long wParam, void* lParam)
{
    TSynEdit* e = editor_;
    if (state_ != TState::Recording || paused_ > 0 || editorCommand_ >= 0 || !e || !IsMacroMessage(msg))
        return;
    TMacroEntry entry{msg, wParam, {}};
    if (msg == B::SCI_GOTOPOS) {
        // A jump is kept as a line and a column, never as a byte offset
        // that means another place (or half a letter) in another document.
        const long pos = CharBoundary(e, long(qMin<unsigned long>(wParam, LONG_MAX)));
        const long line = long(e->SendScintilla(B::SCI_LINEFROMPOSITION, pos));
        const long start = long(e->SendScintilla(B::SCI_POSITIONFROMLINE, line));
        const long column = long(e->SendScintilla(B::SCI_COUNTCODEUNITS, start, pos));
        entry = MacroCommandEntry(QStringLiteral("Caret"), {line + 1, column + 1});
    } else if (IsMacroTextMessage(msg) && lParam) {
        const char* text = static_cast<const char*>(lParam);
        entry.Text = msg == B::SCI_ADDTEXT || msg == B::SCI_APPENDTEXT
                         ? QByteArray(text, qsizetype(qMin<unsigned long>(wParam, INT_MAX)))
                         : QByteArray(text);
        if (msg == B::SCI_ADDTEXT || msg == B::SCI_APPENDTEXT)
            entry.WParam = static_cast<unsigned long>(entry.Text.size());
    }
    if (IsMacroEditMessage(msg))
        turnRecorded_ = true;
    NoteTurn();
    if (held_ && msg != B::SCI_REPLACESEL)
        FlushHeld();
    Append(entry);
    FlushHeld();
}

void TMacroRecorder::OnModified(int type, long pos, long length)
{
    if (state_ != TState::Recording)
        return;
    if ((type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)) && (type & B::SC_PERFORMED_USER)) {
        TSynEdit* e = editor_;
        if (paused_ > 0) {
            turnPausedChange_ = true;
            return;
        }
        if (!e || editorCommand_ >= 0)
            return;
        // Measured before the change, from a place that moves with the
        // changes as a caret would; played, the same steps from the caret.
        if (turnRef_ < 0) {
            turnRef_ = long(e->SendScintilla(B::SCI_GETCURRENTPOS));
            turnMacroStart_ = macro_.size();
        }
        TTurnEdit t;
        t.Offset = CharsBetween(e, turnRef_, pos);
        if (type & B::SC_MOD_BEFOREINSERT) {
            // Its text (and so the place's move) once it is in: the check
            // of the code page may still change it.
            t.Insert = true;
            t.Pending = true;
        } else {
            t.Count = CharsBetween(e, pos, pos + length);
            if (pos + length <= turnRef_)
                turnRef_ -= length;
            else if (pos < turnRef_)
                turnRef_ = pos;
        }
        turnEdits_ << t;
        return;
    }
    if (!(type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT)))
        return;
    if ((type & B::SC_MOD_INSERTTEXT) && !turnEdits_.isEmpty() && turnEdits_.last().Pending && editor_) {
        TTurnEdit& t = turnEdits_.last();
        t.Pending = false;
        t.Text = QString::fromUtf8(editor_->Utf8Bytes(pos, pos + length));
        if (pos < turnRef_)
            turnRef_ += length;
    }
    const bool last = type & B::SC_LASTSTEPINUNDOREDO;
    if (type & (B::SC_PERFORMED_UNDO | B::SC_PERFORMED_REDO)) {
        if (!last)
            return;
        const bool redo = type & B::SC_PERFORMED_REDO;
        QList<bool>& from = redo ? redo_ : undo_;
        QList<bool>& to = redo ? undo_ : redo_;
        // A step from before the recording, or one no entry repeats, is
        // undone by hand only: playing it would undo something else.
        const bool recorded = !from.isEmpty() && from.takeLast();
        to << recorded;
        if (recorded && paused_ == 0) {
            FlushHeld();
            TMacro one;
            ParseMacro(redo ? RedoMacroEntry() : UndoMacroEntry(), &one);
            macro_ << one;
            turnRecorded_ = true;
            NoteTurn();
        }
        return;
    }
    if (!(type & B::SC_PERFORMED_USER))
        return;
    if ((type & B::SC_STARTACTION) || undo_.isEmpty()) {
        undo_ << true;
        redo_.clear();
    }
    if (touched_.isEmpty() || touched_.last() != undo_.size() - 1)
        touched_ << undo_.size() - 1;
    turnModified_ = true;
    NoteTurn();
}

void TMacroRecorder::OnCommandStarting(int command)
{
    if (state_ != TState::Recording || paused_ > 0 || editorCommand_ >= 0)
        return;
    editorCommand_ = command;
}

void TMacroRecorder::OnCommandProcessed(int command)
{
    if (editorCommand_ != command)
        return;
    editorCommand_ = -1;
    if (state_ != TState::Recording || command == ecContextHelp)
        return;
    FlushHeld();
    macro_ << MacroCommandEntry(QStringLiteral("EditorCommand"), {command});
    turnRecorded_ = true;
    NoteTurn();
}

void TMacroRecorder::BeginSegment(TSynEdit* editor)
{
    if (!editor)
        return;
    editor_ = editor;
    undo_.clear();
    redo_.clear();
    editorCommand_ = -1;
    connect(editor, &QObject::destroyed, this, [this](QObject* gone) {
        if (gone != editor_.data() && editor_)
            return;
        // The editor is gone: what it recorded stays.
        FlushHeld();
        editor_.clear();
    });
    savedEventMask_ = int(editor->SendScintilla(B::SCI_GETMODEVENTMASK));
    editor->SendScintilla(B::SCI_SETMODEVENTMASK,
                          savedEventMask_ | B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT);
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this, editor](int pos, int type, const char*, int length, int, int, int, int, int, int) {
                if (editor_ == editor)
                    OnModified(type, pos, length);
            });
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    connect(editor, &QsciScintillaBase::SCN_MACRORECORD, this,
            [this, editor](unsigned int msg, unsigned long wParam, void* lParam) {
                if (editor_ == editor)
                    OnRecord(msg, wParam, lParam);
            });
    connect(editor, &TSynEdit::commandStarting, this, [this, editor](int c) {
        if (editor_ == editor)
            OnCommandStarting(c);
    });
    connect(editor, &TSynEdit::commandProcessed, this, [this, editor](int c) {
        if (editor_ == editor)
            OnCommandProcessed(c);
    });
    // What was typed before the recording is a step of its own.
    BreakUndoMerge(editor);
    editor->SetFillsVirtualSpace(false);
    if (paused_ == 0)
        editor->SendScintilla(B::SCI_STARTRECORD);
}

void TMacroRecorder::EndSegment()
{
    FlushHeld();
    if (editor_) {
        editor_->SendScintilla(B::SCI_STOPRECORD);
        editor_->SetFillsVirtualSpace(true);
        editor_->removeEventFilter(this);
        editor_->viewport()->removeEventFilter(this);
        disconnect(editor_, nullptr, this, nullptr);
        editor_->SendScintilla(B::SCI_SETMODEVENTMASK, savedEventMask_);
    }
    editor_.clear();
    editorCommand_ = -1;
}

void TMacroRecorder::StartRecording(TSynEdit* editor)
{
    if (!editor || state_ == TState::Playing)
        return;
    if (state_ == TState::Recording)
        EndSegment();
    macro_.clear();
    held_.reset();
    warned_ = switchWarned_ = switchPending_ = false;
    BeginSegment(editor);
    SetState(TState::Recording);
}

void TMacroRecorder::Stop()
{
    if (state_ != TState::Recording)
        return;
    EndSegment();
    SetState(TState::Stopped);
}

void TMacroRecorder::FollowEditor(TSynEdit* editor)
{
    if (state_ != TState::Recording || !editor || editor == editor_)
        return;
    // A recorded window command (a new document from a template) runs
    // paused and replays the move itself; any other move is told once
    // something is done in the document moved to.
    if (turnPosted_)
        EndTurn(); // what was done before the move belongs to the document left
    if (paused_ == 0)
        switchPending_ = true;
    EndSegment();
    BeginSegment(editor);
}

void TMacroRecorder::Pause()
{
    if (paused_++ == 0 && editor_)
        editor_->SendScintilla(B::SCI_STOPRECORD);
}

void TMacroRecorder::Resume()
{
    if (--paused_ == 0 && editor_ && state_ == TState::Recording)
        editor_->SendScintilla(B::SCI_STARTRECORD);
    if (paused_ == 0 && (turnModified_ || turnRecorded_))
        NoteTurn();
}

bool TMacroRecorder::RunCommand(TSynEdit* editor, const QString& name, const QList<long long>& args,
                                bool afterTypedChar, const std::function<bool()>& live)
{
    const auto it = Commands().constFind(name);
    if (!editor || it == Commands().constEnd() || !MacroCommandArgsFit(name, args.size()))
        return false;
    const bool record = state_ == TState::Recording && editor == editor_ && paused_ == 0 && editorCommand_ < 0;
    QPointer<TSynEdit> guard(editor);
    Pause();
    const bool done = live ? live() : (*it)(editor, args);
    Resume();
    if (record && done && guard) {
        FlushHeld();
        const TMacroEntry entry = MacroCommandEntry(name, args);
        if (afterTypedChar)
            held_ = entry;
        else
            macro_ << entry;
        turnRecorded_ = true;
        NoteTurn();
    }
    return done;
}

bool TMacroRecorder::RunWindowCommand(const QString& name, const QList<long long>& args,
                                      const std::function<bool()>& live)
{
    if (!Commands().contains(name) || !MacroCommandArgsFit(name, args.size()))
        return false;
    const bool record = state_ == TState::Recording && paused_ == 0 && editorCommand_ < 0;
    Pause();
    const bool done = live();
    Resume();
    if (record && done && state_ == TState::Recording) {
        FlushHeld();
        macro_ << MacroCommandEntry(name, args);
        turnRecorded_ = true;
        NoteTurn();
    }
    return done;
}

void TMacroRecorder::PlayOn(TSynEdit* editor)
{
    if (state_ != TState::Playing)
        return;
    if (target_ && target_ != editor)
        target_->HoldRefusals(false);
    target_ = editor;
    if (editor) {
        ++playedDocuments_;
        editor->HoldRefusals(true);
    } else {
        playStopped_ = true;
    }
}

bool TMacroRecorder::SetText(const QString& text)
{
    TMacro parsed;
    if (!ParseMacro(text, &parsed))
        return false;
    Stop();
    macro_ = parsed;
    held_.reset();
    return true;
}

void TMacroRecorder::PlayEntry(TSynEdit* e, const TMacroEntry& entry)
{
    const unsigned msg = entry.Msg;
    const long len = long(e->SendScintilla(B::SCI_GETLENGTH));
    const QByteArray eol = e->LineBreak().toLatin1();
    switch (msg) {
    case B::SCI_REPLACESEL:
        PlayTyped(e, CleanText(entry.Text), [this](qsizetype done) { return !playProgress_ || playProgress_(done); });
        break;
    case B::SCI_ADDTEXT:
    case B::SCI_APPENDTEXT: {
        // The length is the text's own, whatever the entry says.
        const QByteArray t = WithLineBreaks(CleanText(entry.Text), eol);
        e->SendScintilla(msg, static_cast<unsigned long>(t.size()), t.constData());
        break;
    }
    case B::SCI_INSERTTEXT: {
        const QByteArray t = WithLineBreaks(CleanText(entry.Text), eol);
        const long pos = entry.WParam == static_cast<unsigned long>(-1)
                             ? -1L
                             : CharBoundary(e, long(qMin<unsigned long>(entry.WParam, LONG_MAX)));
        e->SendScintilla(msg, static_cast<unsigned long>(pos), t.constData());
        break;
    }
    case B::SCI_SEARCHANCHOR:
        searchAnchor_ = long(e->SendScintilla(B::SCI_GETSELECTIONSTART));
        e->SendScintilla(msg);
        break;
    case B::SCI_SEARCHNEXT:
    case B::SCI_SEARCHPREV:
        PlaySearch(e, entry);
        break;
    case B::SCI_GOTOPOS:
        e->SendScintilla(msg, static_cast<unsigned long>(CharBoundary(e, long(qMin<unsigned long>(entry.WParam, len)))));
        break;
    case B::SCI_GOTOLINE:
        e->SendScintilla(msg, qMin<unsigned long>(entry.WParam, INT_MAX));
        break;
    case B::SCI_SETSELECTIONMODE:
        e->SendScintilla(msg, entry.WParam <= 3 ? entry.WParam : 0UL);
        break;
    case kMacroCommandMessage: {
        QString name;
        QList<long long> args;
        if (MacroCommandOf(entry, &name, &args))
            RunCommand(e, name, args);
        break;
    }
    default:
        if (IsMacroMessage(msg))
            e->SendScintilla(msg);
        break;
    }
}

// The editor's own search entry, played through the program's search:
// the same hits, but a runaway expression gives up (the editor's own
// engine would backtrack for ever), and a long search can be stopped.
void TMacroRecorder::PlaySearch(TSynEdit* e, const TMacroEntry& entry)
{
    const unsigned long f = entry.WParam;
    QString text = QString::fromUtf8(CleanText(entry.Text));
    bool regExp = f & B::SCFIND_REGEXP;
    if (regExp) {
        text = FromEditorRegExp(text, f & B::SCFIND_POSIX);
    } else if ((f & B::SCFIND_WORDSTART) && !(f & B::SCFIND_WHOLEWORD)) {
        text = QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text);
        regExp = true;
    }
    TSearchRun run;
    run.SearchText = text;
    run.RegExp = regExp;
    run.Options = ssoSelectedOnly | (entry.Msg == B::SCI_SEARCHPREV ? ssoBackwards : 0u)
                | (f & B::SCFIND_MATCHCASE ? ssoMatchCase : 0u) | (f & B::SCFIND_WHOLEWORD ? ssoWholeWord : 0u);
    const long anchor = searchAnchor_ >= 0 ? searchAnchor_ : long(e->SendScintilla(B::SCI_GETSELECTIONSTART));
    run.SelStart = run.SelEnd = e->PosToCharIndex(int(CharBoundary(e, anchor)));
    run.Pieces = {{0, e->TextLength()}};
    const TSearchPattern pattern(run.SearchText, run.RegExp, false, false);
    if (text.isEmpty() || !pattern.IsValid())
        return;
    const TSearchResult r = FindInEditor(e, run);
    if (r.GaveUp)
        NoteSearchGaveUp();
    if (r.Count == 0)
        return;
    // As the editor's own search leaves it: the caret at the hit's start.
    const long start = e->CharIndexToPos(int(r.SelStart));
    const long end = e->CharIndexToPos(int(r.SelStart + r.SelLength));
    e->SendScintilla(B::SCI_SETSEL, end, start);
}

void TMacroRecorder::Play(TSynEdit* editor)
{
    if (!editor || state_ != TState::Stopped || macro_.isEmpty())
        return;
    const TMacro macro = macro_;
    target_ = editor;
    playStopped_ = false;
    playedDocuments_ = 0;
    searchAnchor_ = -1;
    playGaveUp_ = false;
    SetState(TState::Playing);
    BreakUndoMerge(editor);
    editor->HoldRefusals(true);
    // A long play shows its progress after a moment and can be stopped
    // there: progress counts the macro's text, the bulk of a long macro.
    qint64 total = 0, done = 0;
    for (const TMacroEntry& entry : macro)
        total += 1 + entry.Text.size();
    TLongWork work(editor->window(), QStringLiteral("Макрос"), QStringLiteral("Воспроизведение макроса..."),
                   QStringLiteral("fmMacroPlayWait"), 500);
    QElapsedTimer sinceStep;
    sinceStep.start();
    playProgress_ = [&](qsizetype inEntry) {
        // The window's events run at most every 50 ms, not per key.
        if (sinceStep.elapsed() < 50)
            return !work.Stopped();
        sinceStep.restart();
        return work.Step(done + inEntry, total);
    };
    // A command may move the rest of the macro to a new document (PlayOn).
    for (const TMacroEntry& entry : macro) {
        TSynEdit* e = target_;
        if (!e || playStopped_ || !playProgress_(0))
            break;
        PlayEntry(e, entry);
        done += 1 + entry.Text.size();
        if (target_)
            SnapSelection(target_);
    }
    playProgress_ = {};
    if (target_)
        target_->HoldRefusals(false);
    target_.clear();
    SetState(TState::Stopped);
    if (std::exchange(playGaveUp_, false))
        emit searchGaveUp();
}

} // namespace zkl

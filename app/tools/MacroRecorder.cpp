#include "app/tools/MacroRecorder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringDecoder>
#include <QTimer>
#include <climits>

#include "core/LongWork.h"
#include "core/editor/SynEdit.h"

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
            e->SendScintilla(B::SCI_ADDTEXT, static_cast<unsigned long>(end - i), text.constData() + i);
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

} // namespace

TMacroRecorder::TMacroRecorder(QObject* parent) : QObject(parent) {}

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
// changes text; the others are steps that playing cannot repeat.
void TMacroRecorder::EndTurn()
{
    turnPosted_ = false;
    if (state_ == TState::Recording && turnModified_ && !turnRecorded_) {
        for (qsizetype i : touched_)
            if (i < undo_.size())
                undo_[i] = false;
        if (!warned_) {
            warned_ = true;
            emit unrecordedChange();
        }
    }
    if (state_ == TState::Recording && switchPending_ && (turnModified_ || turnRecorded_) && !switchWarned_) {
        switchWarned_ = true;
        emit unrecordedSwitch();
    }
    touched_.clear();
    turnModified_ = turnRecorded_ = false;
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

void TMacroRecorder::OnModified(int type)
{
    if (state_ != TState::Recording || !(type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT)))
        return;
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
            [this, editor](int, int type, const char*, int, int, int, int, int, int, int) {
                if (editor_ == editor)
                    OnModified(type);
            });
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
    if (paused_ == 0)
        editor->SendScintilla(B::SCI_STARTRECORD);
}

void TMacroRecorder::EndSegment()
{
    FlushHeld();
    if (editor_) {
        editor_->SendScintilla(B::SCI_STOPRECORD);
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
    case B::SCI_SEARCHNEXT:
    case B::SCI_SEARCHPREV: {
        // The editor's own search, never the library regex whose recursion
        // a pattern can drive into the stack.
        const unsigned long flags = entry.WParam & (B::SCFIND_MATCHCASE | B::SCFIND_WHOLEWORD | B::SCFIND_WORDSTART
                                                    | B::SCFIND_REGEXP | B::SCFIND_POSIX);
        const QByteArray t = entry.Text; // a copy the editor may read to its NUL
        e->SendScintilla(msg, flags, t.constData());
        break;
    }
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

void TMacroRecorder::Play(TSynEdit* editor)
{
    if (!editor || state_ != TState::Stopped || macro_.isEmpty())
        return;
    const TMacro macro = macro_;
    target_ = editor;
    playStopped_ = false;
    playedDocuments_ = 0;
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
}

} // namespace zkl

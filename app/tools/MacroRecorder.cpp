#include "app/tools/MacroRecorder.h"

#include <Qsci/qscimacro.h>

#include "core/editor/SynEdit.h"
#include "tools/Macros.h"

namespace zkl {

TMacroRecorder::TMacroRecorder(QObject* parent) : QObject(parent) {}

TMacroRecorder::~TMacroRecorder()
{
    if (macro_) {
        if (editor_)
            macro_->endRecording();
        delete macro_;
    }
}

QString TMacroRecorder::Text() const
{
    return macro_ ? JoinMacroTexts(text_, macro_->save()) : text_;
}

bool TMacroRecorder::IsMacroText(const QString& text)
{
    const QString t = NormalizeMacroText(text);
    if (t.isEmpty())
        return true;
    QsciMacro probe(nullptr);
    return probe.load(t);
}

void TMacroRecorder::SetState(TState s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

void TMacroRecorder::BeginSegment(TSynEdit* editor)
{
    if (!editor)
        return;
    editor_ = editor;
    // The editor would own a macro made on it and take it away when it
    // closes; the recorder keeps it so that nothing recorded is lost.
    macro_ = new QsciMacro(editor);
    macro_->setParent(nullptr);
    connect(editor, &QObject::destroyed, this, [this, editor](QObject* gone) {
        if (!macro_ || gone != editor)
            return;
        // The editor is gone: keep its text; asking it to stop is no longer possible.
        text_ = JoinMacroTexts(text_, macro_->save());
        delete macro_;
        macro_ = nullptr;
    });
    // The editor records neither undo nor redo: the last step of each tells,
    // reported while the recording runs.
    savedEventMask_ = int(editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK));
    editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                          savedEventMask_ | QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT);
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this, editor](int, int type, const char*, int, int, int, int, int, int, int) {
                if (editor_ == editor && (type & QsciScintillaBase::SC_LASTSTEPINUNDOREDO))
                    NoteUndo(type & QsciScintillaBase::SC_PERFORMED_REDO);
            });
    macro_->startRecording();
    if (paused_ > 0)
        editor->SendScintilla(QsciScintillaBase::SCI_STOPRECORD);
}

void TMacroRecorder::EndSegment()
{
    if (!macro_)
        return;
    if (editor_) {
        macro_->endRecording();
        disconnect(editor_, &QObject::destroyed, this, nullptr);
        disconnect(editor_, &QsciScintillaBase::SCN_MODIFIED, this, nullptr);
        editor_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, savedEventMask_);
    }
    text_ = JoinMacroTexts(text_, macro_->save());
    delete macro_;
    macro_ = nullptr;
    editor_.clear();
}

void TMacroRecorder::StartRecording(TSynEdit* editor)
{
    if (!editor)
        return;
    if (state_ == TState::Recording)
        EndSegment();
    text_.clear();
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
    EndSegment();
    BeginSegment(editor);
}

void TMacroRecorder::NoteUndo(bool redo)
{
    if (state_ != TState::Recording || paused_ > 0)
        return;
    TSynEdit* e = editor_;
    EndSegment();
    text_ = JoinMacroTexts(text_, redo ? RedoMacroEntry() : UndoMacroEntry());
    BeginSegment(e);
}

void TMacroRecorder::Pause()
{
    if (paused_++ == 0 && macro_ && editor_)
        editor_->SendScintilla(QsciScintillaBase::SCI_STOPRECORD);
}

void TMacroRecorder::Resume()
{
    if (--paused_ == 0 && macro_ && editor_)
        editor_->SendScintilla(QsciScintillaBase::SCI_STARTRECORD);
}

bool TMacroRecorder::SetText(const QString& text)
{
    const QString t = NormalizeMacroText(text);
    if (!IsMacroText(t))
        return false;
    Stop();
    text_ = t;
    return true;
}

void TMacroRecorder::Play(TSynEdit* editor)
{
    if (!editor || state_ != TState::Stopped)
        return;
    const QString t = Text();
    if (t.isEmpty())
        return;
    QsciMacro macro(t, editor);
    SetState(TState::Playing);
    macro.play();
    SetState(TState::Stopped);
}

} // namespace zkl

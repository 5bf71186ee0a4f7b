#pragma once
// The main window's macro recorder: one current macro (its name and its
// text), recorded in the active editor and played in any editor. A
// recording follows the active editor: when its editor closes or another
// becomes active, what was recorded is kept and the recording goes on in
// the new one.
#include <QObject>
#include <QPointer>
#include <QString>

class QsciMacro;

namespace zkl {

class TSynEdit;

class TMacroRecorder : public QObject {
    Q_OBJECT
public:
    enum class TState { Stopped, Recording, Playing };

    explicit TMacroRecorder(QObject* parent = nullptr);
    ~TMacroRecorder() override;

    TState State() const { return state_; }
    bool Recording() const { return state_ == TState::Recording; }
    QString MacroName;
    // The current macro as text (normalised; during a recording, what was
    // recorded so far).
    QString Text() const;

    // Starts a new recording on the editor (the current macro is cleared).
    void StartRecording(TSynEdit* editor);
    // Ends the recording; the recorded text becomes the current macro.
    void Stop();
    // Plays the current macro on the editor.
    void Play(TSynEdit* editor);
    // The recording moves to this editor (nothing while not recording).
    void FollowEditor(TSynEdit* editor);
    // Undo and redo, which the editor does not record, as entries of their own.
    void NoteUndo(bool redo);
    // Replaces the current macro by a text; false (nothing changed) when
    // the editor's macro parser refuses it. A blank text is an empty macro.
    bool SetText(const QString& text);
    // Runs `edit` with the recording paused, so the program's own changes
    // (autocorrect and the like) are not recorded as typing.
    template <class F>
    void Unrecorded(F edit)
    {
        Pause();
        edit();
        Resume();
    }

    // Whether the editor's macro parser takes the text.
    static bool IsMacroText(const QString& text);

signals:
    void stateChanged(TMacroRecorder::TState state);

private:
    void EndSegment();
    void BeginSegment(TSynEdit* editor);
    void Pause();
    void Resume();
    void SetState(TState s);

    TState state_ = TState::Stopped;
    QString text_;
    QPointer<TSynEdit> editor_;
    QsciMacro* macro_ = nullptr; // the running segment, not owned by the editor
    int paused_ = 0;
    int savedEventMask_ = 0;
};

} // namespace zkl

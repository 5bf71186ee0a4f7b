#pragma once
// The main window's macro recorder: one current macro (its name and its
// entries), recorded in the active editor and played in any editor. A
// recording follows the active editor: when its editor closes or another
// becomes active, what was recorded is kept and the recording goes on in
// the new one.
//
// The editor reports its own keys and typing; the program's own editing
// commands run through RunCommand, which keeps each as an entry of its own
// that playing runs again on the target document. A change the program
// makes at the caret by itself (a completion taken, a snippet) is kept as
// an "Edit" entry that makes the same change around the caret when played.
// A change none of these explains is reported (unrecordedChange), and an
// undo of it is not recorded. The editor's own search entries play through
// the program's search engine, so a runaway expression is bounded there
// too (searchGaveUp, once a playing).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "tools/Macros.h"

namespace zkl {

class TSynEdit;

class TMacroRecorder : public QObject {
    Q_OBJECT
public:
    enum class TState { Stopped, Recording, Playing };
    // A program command on an editor; true when it did something.
    using TCommandRun = std::function<bool(TSynEdit*, const QList<long long>&)>;

    explicit TMacroRecorder(QObject* parent = nullptr);
    ~TMacroRecorder() override;

    TState State() const { return state_; }
    bool Recording() const { return state_ == TState::Recording; }
    bool Playing() const { return state_ == TState::Playing; }
    QString MacroName;
    // The current macro as text (during a recording, what was recorded so far).
    QString Text() const;

    // Starts a new recording on the editor (the current macro is cleared).
    void StartRecording(TSynEdit* editor);
    // Ends the recording; the recorded entries become the current macro.
    void Stop();
    // Plays the current macro on the editor.
    void Play(TSynEdit* editor);
    // The recording moves to this editor (nothing while not recording).
    void FollowEditor(TSynEdit* editor);
    // Replaces the current macro by a text; false (nothing changed) when
    // the text is not a macro. A blank text is an empty macro.
    bool SetText(const QString& text);
    // Runs `edit` with the editor's own recording paused, so the program's
    // own changes are not recorded as typing.
    template <class F>
    void Unrecorded(F edit)
    {
        Pause();
        edit();
        Resume();
    }

    // How a program command runs, by its name (one table for the program).
    static void SetCommand(const QString& name, TCommandRun run);
    // Runs a program command, nothing recorded.
    static bool RunUnrecorded(TSynEdit* editor, const QString& name, const QList<long long>& args);
    // Runs a program command on the editor. While recording in that editor
    // a command that did something becomes an entry; `afterTypedChar` puts
    // it after the character being typed, which the editor records later.
    // `live`, when given, is what runs by hand instead of the command's
    // replay (a key first offered to its handler); the entry takes `args` as
    // they are after it ran, so `live` may complete them (the answers a
    // replace run was given).
    bool RunCommand(TSynEdit* editor, const QString& name, const QList<long long>& args,
                    bool afterTypedChar = false, const std::function<bool()>& live = {});

    // Runs a command of the main window that needs no editor (a new
    // document from a template); while recording, a command that did
    // something becomes an entry whatever editor records.
    bool RunWindowCommand(const QString& name, const QList<long long>& args, const std::function<bool()>& live);
    // While playing: the rest of the macro plays on this editor (a document
    // the macro opened); none stops the playing there.
    void PlayOn(TSynEdit* editor);
    // The documents the macro playing now has moved to.
    int PlayedDocuments() const { return playedDocuments_; }

    // Whether the text is a macro.
    static bool IsMacroText(const QString& text);
    // While playing: a search of the macro gave up on a runaway expression
    // (told once, when the playing ends).
    void NoteSearchGaveUp() { playGaveUp_ = playGaveUp_ || state_ == TState::Playing; }

signals:
    void stateChanged(TMacroRecorder::TState state);
    // The recorded document changed in a way no entry replays (once a
    // recording).
    void unrecordedChange();
    // The recording moved to another document by a step no entry replays
    // (a new or opened document, a window switch) and went on there:
    // played, everything lands in one document (once a recording).
    void unrecordedSwitch();
    // A playing ended in which a search gave up on a runaway expression.
    void searchGaveUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRecord(unsigned msg, unsigned long wParam, void* lParam);
    void OnModified(int type, long pos, long length);
    void PlaySearch(TSynEdit* editor, const TMacroEntry& entry);
    void OnCommandStarting(int command);
    void OnCommandProcessed(int command);
    void Append(const TMacroEntry& entry);
    void FlushHeld();
    void NoteTurn();
    void EndTurn();
    void EndSegment();
    void BeginSegment(TSynEdit* editor);
    void Pause();
    void Resume();
    void SetState(TState s);
    void PlayEntry(TSynEdit* editor, const TMacroEntry& entry);

    TState state_ = TState::Stopped;
    TMacro macro_;
    std::optional<TMacroEntry> held_;
    QPointer<TSynEdit> editor_;
    QPointer<TSynEdit> target_; // the editor a macro plays on
    bool playStopped_ = false;
    // While playing: how far the current entry is; false once the user
    // stopped the play.
    std::function<bool(qsizetype)> playProgress_;
    int playedDocuments_ = 0;
    int paused_ = 0;
    int savedEventMask_ = 0;
    int editorCommand_ = -1; // the editor command running, its changes not typing
    // Whether each undo (redo) step of the recorded editor was recorded.
    QList<bool> undo_, redo_;
    QList<qsizetype> touched_;
    bool turnRecorded_ = false, turnModified_ = false, turnPosted_ = false, warned_ = false;
    bool switchWarned_ = false, switchPending_ = false;
    // The program's own changes of this turn (not typing, no command), for
    // an "Edit" entry: each around `turnRef_`, a place that moves with them
    // as a caret would, first the caret as the turn's first change began.
    struct TTurnEdit {
        bool Insert = false;
        long long Offset = 0; // characters from the place
        long long Count = 0;  // characters deleted
        QString Text;         // inserted
        bool Pending = false; // an insertion not yet made
    };
    QList<TTurnEdit> turnEdits_;
    long turnRef_ = -1;
    qsizetype turnMacroStart_ = -1; // the entries of the turn from there
    bool turnPausedChange_ = false;  // a change no entry of the turn can make
    long searchAnchor_ = -1;         // the editor's search anchor while playing
    bool playGaveUp_ = false;
};

} // namespace zkl

#pragma once
// The one seam through which every modal message box of the program is shown.
// Nothing else calls QMessageBox: tests install a hook that answers instead.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace zkl {

enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, OkHelp };
enum class MsgAnswer { Ok, Cancel, Yes, No, Help };

using MessageHook = std::function<MsgAnswer(MsgKind, const QString& text, MsgButtons)>;

// Installs a hook that answers every box; returns the previous hook.
// An empty hook restores the real boxes.
MessageHook SetMessageHook(MessageHook hook);

// Shows a modal box with the design's text. The text keeps the design's
// "\n\r" line breaks; they are shown as one break. Texts are always shown
// as plain text, never guessed as rich text. helpContext > 0 makes the Help
// button (OkHelp) open that help topic.
MsgAnswer ShowMessage(MsgKind kind, const QString& text,
                      MsgButtons buttons = MsgButtons::Ok,
                      QWidget* parent = nullptr, int helpContext = 0);

// The same with a caption of the design's own ("О подсветке...") in place
// of the program's name (or "Подтверждение" for a question).
MsgAnswer ShowMessage(const QString& caption, MsgKind kind, const QString& text,
                      MsgButtons buttons = MsgButtons::Ok, QWidget* parent = nullptr);
// The caption of the box being shown; read by a hook (tests).
QString CurrentMessageCaption();

// A box that appears by itself (a timer, the watch for outside changes, a
// hand-over) while the user may be typing, here or in another program. It
// never takes their keys: it shows without taking the keyboard and blocks
// no window, so typing goes on where it was; keys that still reach it in
// its first moment (a window manager that hands it the focus) are given
// back to where the user typed. `keep` is the answer that keeps the user's
// text: it is the default button, Escape and closing the box. A hook
// answers it like any box (CurrentMessageUnasked tells it apart).
MsgAnswer ShowUnaskedMessage(MsgKind kind, const QString& text, MsgButtons buttons, MsgAnswer keep,
                             QWidget* parent = nullptr);
// A box a command raises while the user may still be typing (a save's
// questions and errors): modal, it takes the keyboard, but keys that reach
// it before the user could have read it go back to where they typed, as
// for an unasked box, and `keep` is its default. For both, a plain letter
// is never an answer (it goes back too): only a click, Alt with a button's
// letter, or Return, Space, Escape once it could be read; and a key given
// back never reaches the box's own shortcuts.
MsgAnswer ShowGuardedMessage(MsgKind kind, const QString& text, MsgButtons buttons, MsgAnswer keep,
                             QWidget* parent = nullptr);
// A dialog of the program's own shown the same guarded way (modal); once
// it could be read, every key is its own (a prompt's line takes letters).
int RunGuardedDialog(QDialog* dialog);
// Keys typed while a command works through the document (a replace-all
// with its questions and its progress window): none reaches the document
// or a shortcut before the command ends, and none that reaches one of its
// boxes before it could be read is an answer or a stop (the time counts as
// for a guarded box). They wait, in order, and go to where the user typed
// (or the document in front) once the command ends, when its window is
// active again (a shortcut among them works there).
class TRunKeyHold {
public:
    explicit TRunKeyHold(QWidget* typedIn);
    ~TRunKeyHold();
    TRunKeyHold(const TRunKeyHold&) = delete;
    TRunKeyHold& operator=(const TRunKeyHold&) = delete;
    // A box of the command, before it shows; each showing (a question per
    // hit in the same box) is read anew. After its first second a key
    // that answers it goes to it (Enter, Space, Escape, Tab, the arrows,
    // Alt with a letter; only Escape for a progress window, `stopOnly`);
    // any other key still waits.
    void Watch(QWidget* box, bool stopOnly = false);
    // Keys are waiting.
    bool HasKeys() const;

private:
    class TFilter;
    std::unique_ptr<TFilter> filter_;
};
// For both: keys reaching the box within this time of its getting the
// keyboard (and of each key given back) go back to where the user typed;
// presses and clicks within this time of its showing (and of each press
// before) are no answer.
constexpr int kUnaskedKeyGraceMs = 1000;
// The box being shown appeared by itself; read by a hook (tests).
bool CurrentMessageUnasked();
// The answer that keeps everything as it is, of the guarded box being
// shown (nothing for a plain box); read by a hook (tests).
std::optional<MsgAnswer> CurrentMessageKeep();
// Guarded boxes and dialogs on screen now.
int GuardedBoxesShown();
// Where early keys go when the widget they were typed in is gone or
// hidden: the document the user sees. Set by the application core.
void SetKeyFallback(std::function<QWidget*()> fallback);
// The clock the guard reads, in milliseconds; tests set their own. An
// empty clock restores the real one.
using MessageClock = std::function<qint64()>;
MessageClock SetMessageClock(MessageClock clock);

// Turns the design's "\n\r" (and a lone "\r") into "\n" for display.
QString DisplayText(const QString& designText);

// Replaces each "%s" in order by the given arguments, inserted as text
// (an argument holding "%s" or "%1" is never read as a format).
QString FormatText(const QString& designText, const QStringList& args);

// Where help opens for a help context; set by the application core.
using HelpOpener = std::function<void(int helpContext)>;
void SetHelpOpener(HelpOpener opener);
void OpenHelpContext(int helpContext);

} // namespace zkl

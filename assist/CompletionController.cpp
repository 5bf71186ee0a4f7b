/*
 * Serves one editor at a time with a completion list, a parameter hint and snippet expansion.
 * Attach hooks the editor; from then on keys pass through HandleKey, where trigger characters
 * start the two timers that lead to ExecuteCompletion and ShowParamHint. While the list or hint is
 * open, caret updates reach CaretMoved, which narrows the list or refreshes the hint.
 * CompleteCurrent writes the chosen item over the typed word and may start the next aid. The token
 * position ties an open list to its word, and busy_ keeps the controller from reacting to its own
 * edits.
 */
#include "assist/CompletionController.h"

#include <QApplication>
#include <QKeyEvent>

#include "core/editor/SynEdit.h"
#include "highlight/SynUniLexer.h"
#include "assist/CaretContext.h"
#include "assist/CompletionFixups.h"
#include "assist/CompletionPopup.h"
#include "assist/ParamHints.h"

namespace zkl {

namespace {

// The list opens 2 seconds after a trigger character until the stored
// CodeDelay option says otherwise.
constexpr int kDefaultDelay = 2000;
constexpr int kDefaultHintDelay = 1000;

} // namespace

// Both timers fire once per start. The list timer replays whatever trigger StartDelay stored last.
TCompletionController::TCompletionController(TCompletionHost host, QObject* parent)
    : QObject(parent), host_(std::move(host))
{
    delay_.setSingleShot(true);
    delay_.setInterval(kDefaultDelay);
    hintDelay_.setSingleShot(true);
    hintDelay_.setInterval(kDefaultHintDelay);
    connect(&delay_, &QTimer::timeout, this, [this] { ExecuteCompletion(pending_); });
    connect(&hintDelay_, &QTimer::timeout, this, [this] { ShowParamHint(); });
}

TCompletionController::~TCompletionController()
{
    // Detaching comes first because it hides the popups and so needs them alive. They are created
    // without a parent, so they are deleted here.
    Attach(nullptr);
    delete popup_;
    delete hint_;
}

const TAppOptions& TCompletionController::Options() const
{
    // The built-in defaults answer when the host gives no callback or returns null, so callers can
    // use the reference without a test.
    const TAppOptions* o = host_.Options ? host_.Options() : nullptr;
    return o ? *o : defaultOptions_;
}

TExplorerQueries TCompletionController::Explorer() const
{
    return host_.Explorer ? host_.Explorer() : TExplorerQueries();
}

void TCompletionController::SetDelay(int ms)
{
    // At least 1 ms, so a zero or negative value still gives a valid interval.
    delay_.setInterval(qMax(1, ms));
}

void TCompletionController::Attach(TSynEdit* editor)
{
    // Attaching the same editor again changes nothing and leaves an open list alone. A null editor
    // always runs through, so detaching still cancels timers and popups.
    if (editor_ == editor && editor)
        return;
    CancelAll();
    if (editor_)
        editor_->removeEventFilter(this);
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    // The memo was built for the previous editor and must not answer for the next one.
    memo_.reset();
    editor_ = editor;
    // Kept beside the guarded pointer for eventFilter, which only compares it with the sender.
    watched_ = editor;
    if (!editor)
        return;
    editor->installEventFilter(this);
    links_ << connect(editor, &TSynEdit::autoCompletionRequested, this, [this] { ExpandSnippetAtCaret(); });
    links_ << connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { CaretMoved(); });
    links_ << connect(editor, &QObject::destroyed, this, [this] {
        // The guarded pointer is already empty: only our own parts remain.
        watched_ = nullptr;
        delay_.stop();
        hintDelay_.stop();
        if (popup_)
            popup_->hide();
        if (hint_)
            hint_->hide();
        hintText_.clear();
        links_.clear();
        memo_.reset();
    });
}

void TCompletionController::CancelAll()
{
    delay_.stop();
    hintDelay_.stop();
    ClosePopup();
    CloseHint();
}

void TCompletionController::StartDelay(const TShowTrigger& trigger)
{
    // Starting a running timer restarts it, so of several quick triggers only the last one opens
    // the list.
    pending_ = trigger;
    delay_.start();
}

// ----------------------------------------------------------------- the list

bool TCompletionController::PopupVisible() const
{
    return popup_ && popup_->isVisible();
}

void TCompletionController::ClosePopup()
{
    if (popup_)
        popup_->hide();
}

// Picks the list that BuildContextCompletion starts from: the host's own, or a JavaScript one when
// an object stands before a dot or the caret's language is JavaScript.
TCompletionList TCompletionController::BaseFor(TSynEdit* ed, const TCompletionContext& context)
{
    constexpr int kLangJs = 6; // the language code of JavaScript documents
    // A .js document, or a page's script block.
    const bool javaScript = !context.JsObject.isEmpty() || CaretLanguage(ed) == kLangJs;
    if (!javaScript)
        return host_.Base ? host_.Base() : TCompletionList();
    // Built once for the switches in force, as the main window's list is.
    const TAppOptions& o = Options();
    // One "0" or "1" per option forms the cache key. An option that changes the JavaScript list
    // but is missing here would leave the old list in use after it is switched.
    QByteArray switches;
    for (bool on : {o.HTMLTags, o.WMLTags, o.ASP, o.SSI, o.JSObjects, o.PerlFuncs, o.PerlVars, o.Perl_KW, o.Perl_API,
                    o.VBSTypes, o.VBSFuncs, o.Curl, o.VRML})
        switches.append(on ? '1' : '0');
    if (switches != jsBaseFor_) {
        jsBase_ = BuildStaticCompletionList(o, true);
        jsBaseFor_ = switches;
    }
    return jsBase_;
}

bool TCompletionController::ExecuteCompletion(const TShowTrigger& trigger)
{
    // Opening by shortcut also drops a waiting trigger, so the timer does not run the same work
    // again later.
    delay_.stop();
    TSynEdit* ed = editor_;
    if (!ed)
        return false;
    const int y = ed->CaretY(), x = ed->CaretX();
    const TExplorerQueries ex = Explorer();
    if (!memo_)
        memo_ = std::make_unique<TBufferMemo>(ed);
    const TCompletionContext ctx = DetectCompletionContextIn(ed, *memo_, ex);
    const bool show = CompletionShowRule(trigger, ctx, Options());
    // The list is stored even when the rule says not to show it.
    lastList_ = BuildContextCompletion(ctx, Options(), ex, BaseFor(ed, ctx));
    if (!show || lastList_.Count() == 0) {
        ClosePopup();
        return false;
    }
    // The typed word reaches back to the nearest end-of-token character.
    const QString line = ed->LineText(y);
    // The caret column counts from 1 and may stand beyond the line end, hence the minus one and
    // the limit.
    const int col = qMin(x - 1, int(line.size()));
    const QString eot = CompletionEndOfTokenChars();
    int start = col;
    // In "<a hr" with the caret at the end, col is 5 and the walk stops behind the blank, so start
    // is 3 and the typed word is "hr".
    while (start > 0 && line[start - 1] > u' ' && !eot.contains(line[start - 1]))
        --start;
    tokenLine_ = y;
    // This is an index into the whole text, not a column. Together with tokenLine_ it lets
    // PopupFilterText find the word again after more typing.
    tokenStart_ = ed->IndexOfLineStart(y) + start;
    if (!popup_) {
        popup_ = new TCompletionPopup();
        connect(popup_, &TCompletionPopup::chosen, this, &TCompletionController::CompleteCurrent);
    }
    popup_->SetList(lastList_);
    // The typed part filters the list before it is shown; when the filter reports failure, no list
    // opens.
    if (!popup_->SetFilter(line.mid(start, col - start))) {
        ClosePopup();
        return false;
    }
    // Scintilla wants its own position, not a character index. The list is placed at the start of
    // the word, so it stays put while the word grows.
    const long pos = ed->CharIndexToPos(tokenStart_);
    const int px = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int py = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
    // Scintilla counts lines from 0, the editor's caret line from 1. The height puts the popup
    // below the line.
    const int lh = int(ed->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, y - 1));
    popup_->ShowAt(ed->viewport()->mapToGlobal(QPoint(px, py + lh)), lh);
    return true;
}

// Gives the text between the start of the word and the caret. False means the caret has left the
// word: it is on another line, in front of the start, or a blank or end-of-token character was
// typed.
bool TCompletionController::PopupFilterText(QString* typed) const
{
    TSynEdit* ed = editor_;
    if (!ed)
        return false;
    const int caret = ed->CaretIndex();
    if (ed->CaretY() != tokenLine_ || caret < tokenStart_)
        return false;
    const int lineStart = ed->IndexOfLineStart(tokenLine_);
    *typed = ed->LineText(tokenLine_).mid(tokenStart_ - lineStart, caret - tokenStart_);
    const QString eot = CompletionEndOfTokenChars();
    for (QChar c : *typed)
        if (c <= u' ' || eot.contains(c))
            return false;
    return true;
}

void TCompletionController::CaretMoved()
{
    // The edits made by CompleteCurrent and ExpandSnippetAtCaret move the caret themselves; busy_
    // keeps those moves from filtering the list or refreshing the hint halfway.
    if (busy_ || !editor_)
        return;
    if (PopupVisible()) {
        QString typed;
        // Leaving the word and a failed filter both close the list. SetFilter is reached only when
        // `typed` has been accepted.
        if (!PopupFilterText(&typed) || !popup_->SetFilter(typed))
            ClosePopup();
    }
    if (!hintText_.isEmpty())
        UpdateHint();
}

void TCompletionController::CompleteCurrent()
{
    TSynEdit* ed = editor_;
    if (!PopupVisible() || !ed)
        return;
    // The item is read while the list is still open, and the typed word is measured before any
    // edit, because both depend on state that the following steps change.
    const QString value = popup_->CurrentInsert();
    const THintTable table = HintTableOfItem(popup_->CurrentItem());
    QString typed;
    const bool inToken = PopupFilterText(&typed);
    ClosePopup();
    if (!inToken || value.isEmpty())
        return;
    busy_ = true;
    // The insertion and the later line fixup form one undo step.
    ed->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    // Only the part up to the caret is replaced; text behind the caret stays.
    ed->Select(tokenStart_, int(typed.size()));
    ed->SetSelText(value);
    const int y = ed->CaretY();
    const QString line = ed->LineText(y);
    // The fixup works on the line as it reads after the insertion. It takes and returns columns
    // counted from 0, so 1 is taken off here and added again for SetCaretXY.
    const TFixupResult fx = ComputeInsertionFixup(line, ed->CaretX() - 1, value);
    if (fx.Changed) {
        // Replacing the whole line moves the caret, which is why the caret is set afterwards from
        // fx.Column.
        ed->Select(ed->IndexOfLineStart(y), int(line.size()));
        ed->SetSelText(fx.Line);
    }
    ed->SetCaretXY(fx.Column + 1, y);
    ed->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    busy_ = false;
    if (Options().InfoAftPaste && host_.Describe)
        host_.Describe(value);
    // The next aid follows only while this editor is still the one served.
    if (editor_ != ed)
        return;
    // The hint of the call just inserted is the picked item's own.
    picked_ = {value.left(value.indexOf(u'(')).toLower(), table};
    // A hint is shown at once, while picked_ still names this call. The list goes through the
    // timer as if the user had typed the blank or the equals sign.
    switch (fx.FollowUp) {
    case TFollowUp::ParamHint:
        ShowParamHint();
        break;
    case TFollowUp::ListAfterBlank:
        StartDelay(TShowTrigger::Char(u' '));
        break;
    case TFollowUp::ListAfterEquals:
        StartDelay(TShowTrigger::Char(u'='));
        break;
    case TFollowUp::None:
        break;
    }
}

// ----------------------------------------------------------------- the hint

bool TCompletionController::HintVisible() const
{
    return editor_ && !hintText_.isEmpty() && hint_ && hint_->isVisible();
}

void TCompletionController::CloseHint()
{
    hintDelay_.stop();
    if (hint_)
        hint_->hide();
    hintText_.clear();
    hintBoldStart_ = hintBoldEnd_ = 0;
    // Forgetting the picked item keeps its table from answering for a later call of the same name
    // typed by hand.
    picked_ = {};
}

// Finds the call around the caret, looks up its parameter text and shows it with the current
// argument marked. It serves the first opening and each later refresh, so a caret that has left
// the call closes the hint here.
bool TCompletionController::ShowParamHint()
{
    hintDelay_.stop();
    TSynEdit* ed = editor_;
    if (!ed)
        return false;
    const TExplorerQueries ex = Explorer();
    QStringList user;
    // Mode 5 asks for the names of the user's own functions, which then count as calls next to the
    // host's list.
    if (ex.Query)
        ex.Query(5, QString(), &user, nullptr, nullptr);
    const TParamHintNames names(host_.HintFunctions ? host_.HintFunctions() : QStringList(), user);
    const QString lineBefore = CaretLineText(ed).LineBefore;
    const TCallContext cc = DetectCallContext(lineBefore, [&](const QString& n) { return names.Contains(n); });
    // The picked item's table answers for its own call; a call typed by
    // hand asks the language at the caret first.
    QList<THintTable> first;
    // Tables are tried in list order, so the picked item's table must be added before those of the
    // language. picked_.Name is stored lower-cased.
    if (cc.Found && picked_.Table != THintTable::None && cc.Name == picked_.Name)
        first << picked_.Table;
    if (cc.Found)
        first << HintTablesOfLanguage(CaretLanguage(ed));
    const std::optional<QString> item = cc.Found ? FindParamText(cc.Name, Options(), ex, first) : std::nullopt;
    if (!item || item->isEmpty()) {
        CloseHint();
        return false;
    }
    const THintDisplay d = HintDisplay(*item, cc.Index);
    // Must be read before hintText_ is assigned, since HintVisible tests that text.
    const bool shown = HintVisible();
    hintText_ = d.Text;
    hintBoldStart_ = d.BoldStart;
    hintBoldEnd_ = d.BoldEnd;
    if (!hint_)
        hint_ = new TParamHintPopup();
    hint_->SetHint(d);
    // An open hint stays where it opened while the user types the arguments.
    if (!shown) {
        const long pos = ed->CharIndexToPos(ed->CaretIndex());
        const int px = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int py = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int lh = int(ed->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, ed->CaretY() - 1));
        hint_->ShowAt(ed->viewport()->mapToGlobal(QPoint(px, py + lh)), lh);
    }
    return true;
}

// When the popup is no longer visible its text is dropped, so CaretMoved stops asking for
// refreshes.
void TCompletionController::UpdateHint()
{
    if (!HintVisible()) {
        hintText_.clear();
        return;
    }
    ShowParamHint();
}

// ------------------------------------------------------------- the snippets

bool TCompletionController::ExpandSnippetAtCaret()
{
    TSynEdit* ed = editor_;
    const TCodeSnippets* snippets = host_.Snippets ? host_.Snippets() : nullptr;
    if (!ed || ed->ReadOnly() || !snippets || snippets->Items.isEmpty())
        return false;
    const int y = ed->CaretY();
    const QString line = ed->LineText(y);
    // A caret beyond the line end has no word directly in front of it to replace.
    if (ed->CaretX() - 1 > line.size())
        return false;
    // The inserted lines use the line end set in the editor, so a snippet does not bring in a
    // different kind.
    const QString eol = ed->eolMode() == QsciScintilla::EolUnix ? QStringLiteral("\n")
                      : ed->eolMode() == QsciScintilla::EolMac  ? QStringLiteral("\r")
                                                                 : QStringLiteral("\r\n");
    const QString eot = snippets->EndOfTokenChr.isEmpty() ? SnippetEndOfTokenChars() : snippets->EndOfTokenChr;
    const std::optional<TSnippetExpansion> x = ExpandSnippet(snippets->Items, line.left(ed->CaretX() - 1), eot, eol);
    if (!x)
        return false;
    // Reached only when a snippet matched, so a shortcut without a match leaves an open list or
    // hint as it is.
    CancelAll();
    busy_ = true;
    const int start = ed->IndexOfLineStart(y) + x->TokenStart;
    ed->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    ed->Select(start, x->TokenLength);
    ed->SetSelText(x->Text);
    // The offset counts from the start of the inserted text, line ends included: with start 100
    // and offset 5 the caret goes to 105. At -1 the caret stays where the insertion left it.
    if (x->CaretOffset >= 0)
        ed->SetSelStart(start + x->CaretOffset);
    ed->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    busy_ = false;
    return true;
}

// -------------------------------------------------------------------- keys

bool TCompletionController::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched_ || watched != watched_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return HandleKey(static_cast<QKeyEvent*>(event));
    // Losing the focus also stops both timers, so nothing opens after the user has gone elsewhere.
    case QEvent::FocusOut:
        // A click on the list itself keeps it.
        if (!(popup_ && popup_->isVisible() && (popup_->underMouse() || QApplication::activeWindow() == popup_)))
            CancelAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// True swallows the key; false lets the editor handle it as usual. The open list is asked first,
// then the hint, then the shortcuts, and last the typed character is checked for triggers.
bool TCompletionController::HandleKey(QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier, shift = m & Qt::ShiftModifier;
    if (PopupVisible()) {
        switch (e->key()) {
        case Qt::Key_Up:
            popup_->MoveCurrent(-1);
            return true;
        case Qt::Key_Down:
            popup_->MoveCurrent(1);
            return true;
        case Qt::Key_PageUp:
            popup_->MovePage(-1);
            return true;
        case Qt::Key_PageDown:
            popup_->MovePage(1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            // With Ctrl or Alt held these keys do not choose an item and go on to the checks
            // below.
            if (!ctrl && !alt) {
                CompleteCurrent();
                return true;
            }
            break;
        case Qt::Key_Escape:
            ClosePopup();
            return true;
        default:
            break;
        }
    }
    // With both popups open, the first Escape closes the list and the next one the hint.
    if (e->key() == Qt::Key_Escape && HintVisible()) {
        CloseHint();
        return true;
    }
    // Space is Space on every layout; Ctrl+Space is the list, with Shift the hint.
    if (e->key() == Qt::Key_Space && ctrl && !alt) {
        delay_.stop();
        if (shift)
            ShowParamHint();
        else
            ExecuteCompletion(TShowTrigger::Shortcut());
        return true;
    }
    // The typed character itself, not the key, decides: ":" and "{" count
    // whatever layout produced them. AltGr arrives as Ctrl+Alt on some systems.
    const QString text = e->text();
    if (!text.isEmpty() && text[0].isPrint() && (!ctrl || alt)) {
        const QChar c = text[0];
        // Any other printable character cancels the wait, so the list opens by itself only when
        // typing pauses right after a trigger character.
        if (CompletionTriggerChars().contains(c))
            StartDelay(TShowTrigger::Char(c, shift, alt, ctrl));
        else
            delay_.stop();
        // The hint has its own trigger characters and timer, so one character can start or stop
        // the two independently.
        if (ParamHintTriggerChars().contains(c))
            hintDelay_.start();
        else
            hintDelay_.stop();
    } else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        delay_.stop();
        hintDelay_.stop();
    }
    // The filter sees the key before the editor does. The queued call runs after the editor has
    // handled it, when the text and caret are up to date.
    if (PopupVisible() || !hintText_.isEmpty())
        QMetaObject::invokeMethod(this, &TCompletionController::CaretMoved, Qt::QueuedConnection);
    return false;
}

} // namespace zkl

#pragma once
// The code assistance of one editor at a time: the completion list (opened by
// Ctrl+Space or by the delay after a trigger character), the insertion with
// its fix-ups, the parameter hint (Shift+Ctrl+Space and "(") and the code
// snippets (Ctrl+J). Attaching another editor takes all of it away from the
// previous one.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/Settings.h"
#include "core/editor/SynEdit.h"
#include "assist/CodeSnippets.h"
#include "assist/CompletionContext.h"
#include "assist/CompletionItems.h"
#include "assist/CompletionPopup.h"
#include "assist/CompletionRule.h"
#include "assist/ParamHintPopup.h"

class QKeyEvent;

namespace zkl {

class TBufferMemo;

// What the assistance reads of the program. Every member may be empty.
struct TCompletionHost {
    std::function<const TAppOptions*()> Options;
    // The static list (the main window's base lists).
    std::function<TCompletionList()> Base;
    // The table functions that have parameter hints.
    std::function<QStringList()> HintFunctions;
    // The code explorer as seen from the editor's document.
    std::function<TExplorerQueries()> Explorer;
    std::function<const TCodeSnippets*()> Snippets;
    // Shows the description of an inserted item (the InfoAftPaste option).
    std::function<void(const QString&)> Describe;
};

class TCompletionController : public QObject {
    Q_OBJECT
public:
    explicit TCompletionController(TCompletionHost host, QObject* parent = nullptr);
    ~TCompletionController() override;

    // Serves this editor from now on (nullptr: none). The previous editor
    // loses its timer, list and hint.
    void Attach(TSynEdit* editor);
    TSynEdit* Editor() const { return editor_; }

    // The completion delay in milliseconds (the CodeDelay option once it is
    // stored; 2000 until then) and the parameter hint's own delay.
    void SetDelay(int ms);
    int Delay() const { return delay_.interval(); }
    void SetHintDelay(int ms) { hintDelay_.setInterval(qMax(1, ms)); }
    int HintDelay() const { return hintDelay_.interval(); }

    // The delay started by a typed character: the character and the
    // modifiers held are what the show rule reads when it runs out.
    void StartDelay(const TShowTrigger& trigger);
    bool DelayActive() const { return delay_.isActive(); }
    TShowTrigger PendingTrigger() const { return pending_; }

    // Runs the show rule and, when it allows, opens the list. True when the
    // list is showing afterwards. The lists are rebuilt either way.
    bool ExecuteCompletion(const TShowTrigger& trigger);
    // Inserts the current entry of the open list, with the fix-ups and the
    // follow-ups.
    void CompleteCurrent();
    void ClosePopup();
    TCompletionPopup* Popup() const { return popup_; }
    bool PopupVisible() const;
    // The lists as the last opening built them (contextual then static).
    const TCompletionList& LastList() const { return lastList_; }

    // The parameter hint of the call around the caret; true when shown.
    bool ShowParamHint();
    void CloseHint();
    bool HintVisible() const;
    QString HintText() const { return hintText_; }
    // Character range of the current parameter in HintText().
    int HintBoldStart() const { return hintBoldStart_; }
    int HintBoldEnd() const { return hintBoldEnd_; }
    TParamHintPopup* HintPopup() const { return hint_; }

    // Ctrl+J: expands the snippet named in front of the caret.
    bool ExpandSnippetAtCaret();

    // Stops the timers and closes the list and the hint.
    void CancelAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* e);
    void CaretMoved();
    void UpdateHint();
    bool PopupFilterText(QString* typed) const;
    TExplorerQueries Explorer() const;
    // The static list for the context: a JavaScript one (a .js document, a
    // page's script block, or after a JavaScript object's ".") offers no PHP.
    TCompletionList BaseFor(TSynEdit* ed, const TCompletionContext& context);
    const TAppOptions& Options() const;

    TCompletionHost host_;
    QPointer<TSynEdit> editor_;
    // The same editor as the filter watches it: its events still come while
    // it is being destroyed, when it is no longer a TSynEdit to cast to.
    QObject* watched_ = nullptr;
    // What reading the served editor keeps between checks.
    std::unique_ptr<TBufferMemo> memo_;
    QPointer<TCompletionPopup> popup_;
    QPointer<TParamHintPopup> hint_;
    QTimer delay_;
    QTimer hintDelay_;
    TShowTrigger pending_;
    TCompletionList lastList_;
    // The static list of a JavaScript context, and the switches it was
    // built for.
    TCompletionList jsBase_;
    QByteArray jsBaseFor_;
    // Where the typed word of the open list begins: character index and
    // 1-based line.
    int tokenStart_ = 0;
    int tokenLine_ = 0;
    bool busy_ = false;
    QString hintText_;
    // The function last inserted from the list (lower case) and the table
    // of its item, until the hint closes.
    struct TPicked {
        QString Name;
        THintTable Table = THintTable::None;
    } picked_;
    int hintBoldStart_ = 0, hintBoldEnd_ = 0;
    TAppOptions defaultOptions_;
    QList<QMetaObject::Connection> links_;
};

} // namespace zkl

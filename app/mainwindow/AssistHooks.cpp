/*
 * Ties one completion controller and a list of registered helpers to the editor in use. The
 * controller is created on first need as a child of the main window and reads that window's
 * options, lists and snippets through callbacks, so later changes reach it without a rebuild.
 * Helpers are called only when the editor differs from the last one given, while the controller is
 * attached on every call.
 */
#include "app/mainwindow/AssistHooks.h"

#include <QApplication>
#include <QPointer>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerTree.h"
#include "assist/CompletionController.h"
#include "assist/CompletionExplorer.h"
#include "assist/DescriptionPanel.h"

namespace zkl {

namespace {

// Becomes null by itself when the main window deletes the controller, its child.
QPointer<TCompletionController> g_controller;

struct THelper {
    QPointer<QObject> Owner;
    std::function<void(TSynEdit*)> Attach;
};
// The editor the helpers were last given; each takes an editor once.
QPointer<TSynEdit> g_lastEditor;

QList<THelper>& Helpers()
{
    static QList<THelper> helpers;
    return helpers;
}
// Until the CodeDelay option is stored the list waits 2 seconds; the value is
// kept on the main window, which may exist before its assistance does.
constexpr char kDelayProperty[] = "zklCompletionDelay";

// A property never set fails the conversion and gives 2000, as does a value of zero or less.
int DelayOf(const TfmZKLMain* main)
{
    bool ok = false;
    const int ms = main->property(kDelayProperty).toInt(&ok);
    return ok && ms > 0 ? ms : 2000;
}

TCompletionController* ControllerOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    // A controller left from another main window does not count; this window gets its own.
    if (g_controller && g_controller->parent() == main)
        return g_controller;
    TCompletionHost host;
    // The callbacks hold a guarded pointer, so a call after the window is gone yields null or
    // empty results.
    QPointer<TfmZKLMain> m(main);
    host.Options = [m]() -> const TAppOptions* { return m ? &m->AppOptions : nullptr; };
    host.Base = [m] {
        TCompletionList l;
        if (m) {
            l.Items = m->BaseItems;
            l.Inserts = m->BaseInserts;
        }
        return l;
    };
    host.HintFunctions = [m] { return m ? m->ParamHintFunctions : QStringList(); };
    host.Explorer = [m] {
        TfmEditor* w = m ? m->ActiveDocWindow() : nullptr;
        return ExplorerQueriesFor(CodeExplorerTree(), w ? DocKey(w) : QString());
    };
    host.Snippets = [m]() -> const TCodeSnippets* { return m ? m->CodeSnippets.get() : nullptr; };
    host.Describe = [m](const QString& word) {
        if (m && m->DescriptionPanel)
            m->DescriptionPanel->DescribeWord(word);
    };
    g_controller = new TCompletionController(std::move(host), main);
    g_controller->SetDelay(DelayOf(main));
    return g_controller;
}

} // namespace

TCompletionController* EditorHelpersController()
{
    return ControllerOf(fmZKLMain);
}

void AttachEditorHelpers(const QString& docKey)
{
    if (docKey.isEmpty() || !fmZKLMain)
        return;
    TfmEditor* w = fmZKLMain->FindDocWindow(docKey);
    if (!w)
        return;
    if (TCompletionController* c = ControllerOf(fmZKLMain))
        c->Attach(w->seEditor);
    // Only the last editor is remembered: going from A to B and back gives A to the helpers again.
    if (g_lastEditor == w->seEditor)
        return;
    // Set before the helpers run, so one registered from inside a helper gets this editor at once
    // in AddEditorHelper; the loop's copy of the list keeps it from getting it twice.
    g_lastEditor = w->seEditor;
    QList<THelper>& helpers = Helpers();
    helpers.removeIf([](const THelper& h) { return !h.Owner; });
    const QList<THelper> now = helpers; // a helper may register another
    // The owner is checked again because an earlier helper may have destroyed it.
    for (const THelper& h : now)
        if (h.Owner && h.Attach)
            h.Attach(w->seEditor);
}

void AddEditorHelper(QObject* owner, std::function<void(TSynEdit*)> attach)
{
    if (!owner || !attach)
        return;
    // The editor already active takes it at once.
    if (g_lastEditor)
        attach(g_lastEditor);
    Helpers().append(THelper{owner, std::move(attach)});
}

void BuildCompletionList()
{
    if (!fmZKLMain)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCompletionList l = BuildStaticCompletionList(fmZKLMain->AppOptions);
    fmZKLMain->ParamHintFunctions = BuildParamHintFunctionList(fmZKLMain->AppOptions);
    fmZKLMain->BaseItems = l.Items;
    fmZKLMain->BaseInserts = l.Inserts;
    QApplication::restoreOverrideCursor();
}

void SetCompletionDelay(int ms)
{
    if (!fmZKLMain)
        return;
    // Stored even before a controller exists; ControllerOf reads it later. A delay of 0 is kept as
    // 1, since DelayOf would turn 0 into 2000.
    fmZKLMain->setProperty(kDelayProperty, qMax(1, ms));
    if (g_controller && g_controller->parent() == fmZKLMain)
        g_controller->SetDelay(DelayOf(fmZKLMain));
}

} // namespace zkl

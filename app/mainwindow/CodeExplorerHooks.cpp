#include "app/mainwindow/CodeExplorerHooks.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

#include "core/editor/SynEdit.h"
#include "app/files/PositionHistory.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerPanel.h"
#include "assist/CodeExplorerThread.h"
#include "reference/RefTreePanel.h"

namespace zkl {

namespace {

// The shared pop-up menu of the trees and the list of items the reference
// tree hides, when the reference tree's handlers are in place.
struct SharedMenu {
    QMenu* menu = nullptr;
    QList<QAction*>* explorerItems = nullptr;
};

SharedMenu FindSharedMenu(TfmZKLMain* main)
{
    if (TManualsTree* manuals = main->ManualsTree)
        return {manuals->pmManual, &manuals->CodeExplorerItems};
    return {};
}

void AcceptDropsFromTree(TfmZKLMain* main, QTreeWidget* tree)
{
    if (!main->TreeDrops) {
        main->TreeDrops = new TTreeDropOnEditors(main);
        qApp->installEventFilter(main->TreeDrops);
    }
    if (!main->TreeDrops->IsSourceTree(tree))
        main->TreeDrops->AddSourceTree(tree);
}

TCodeExplorerHost MakeHost(TfmZKLMain* main)
{
    TCodeExplorerHost host;
    host.ActiveDocKey = [main] {
        TfmEditor* w = main->ActiveDocWindow();
        return w ? DocKey(w) : QString();
    };
    host.ActiveDocUnnamed = [main] {
        TfmEditor* w = main->ActiveDocWindow();
        return !w || w->FileName.isEmpty();
    };
    // The main window's position history, so Back and Forward know these jumps.
    host.PushPositionHistory = [](const QString& path, int line, int column) {
        PushPositionHistory(path, line, column);
    };
    host.JumpToPosition = [](int line, const QString& path, int column, int absPos, bool activate) {
        JumpToPosition(line, path, column, absPos, activate);
    };
    // The ordinary open path, with its regular-file and read checks; an open
    // file is only brought to the front.
    host.OpenDocument = [main](const QString& path) { main->CreateDocWindow(false, path); };
    host.ShowDeclaration = [main](const QString& text) { main->SetStatusPanel(9, text); };
    host.CollapseCats = [main] { return main->AppOptions.CollapseCats; };
    host.FailPaths = [main] { return main->AppOptions.FailPaths; };
    host.TakeSkipRefresh = [main] {
        const bool was = main->SkipExplorerRefresh;
        main->SkipExplorerRefresh = false;
        // The panel may keep its older tree now: the next request scans.
        if (was && main->CodeExplorerThread)
            main->CodeExplorerThread->ForgetShown();
        return was;
    };
    return host;
}

// A number for an editor's text that changes with every edit (undo, redo
// and code page changes included), so the explorer can tell a key that
// moved the caret from one that typed. Numbers are never reused, not even
// by another editor.
class TExplorerTextSerial : public QObject {
public:
    explicit TExplorerTextSerial(TSynEdit* editor)
        : QObject(editor)
    {
        setObjectName(QStringLiteral("zklExplorerTextSerial"));
        connect(editor, &TSynEdit::textAboutToChange, this, [this](long) { value_ = Next(); });
        connect(editor, &TSynEdit::encodingChanged, this, [this] { value_ = Next(); });
    }
    quint64 Value() const { return value_; }
    // 1 stands for "no document".
    static constexpr quint64 kNoDocument = 1;

private:
    static quint64 Next()
    {
        static quint64 last = kNoDocument;
        return ++last;
    }
    quint64 value_ = Next();
};

TExplorerTextStamp ActiveTextStamp(TfmZKLMain* main)
{
    TExplorerTextStamp stamp;
    TfmEditor* w = main->ActiveDocWindow();
    if (!w || !w->seEditor) {
        stamp.Text = TExplorerTextSerial::kNoDocument;
        return stamp;
    }
    auto* serial = w->seEditor->findChild<TExplorerTextSerial*>(QStringLiteral("zklExplorerTextSerial"),
                                                                 Qt::FindDirectChildrenOnly);
    if (!serial)
        serial = new TExplorerTextSerial(w->seEditor);
    stamp.DocKey = DocKey(w);
    stamp.Text = serial->Value();
    return stamp;
}

} // namespace

void AttachCodeExplorer(TfmZKLMain* main)
{
    if (!main || main->CodeExplorerThread)
        return;
    auto* thread = new TCodeExplorerThread();
    // Runs on the main thread, where the documents live; text and key are
    // taken in one step so that the key names the text scanned. The text
    // goes as the editor's bytes (a memcpy), decoded on the worker, which
    // also builds the panel's refill.
    thread->SetSnapshotProvider([main, thread] {
        TExplorerSnapshot snap;
        if (TfmEditor* w = main->ActiveDocWindow()) {
            // A big text is copied a slice at a time, so the window never
            // waits for one copy of the whole (nor for its gap to move).
            constexpr long kSlicedFrom = 4 << 20;
            if (w->seEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) >= kSlicedFrom)
                snap.Sliced = std::make_shared<TTextSnapshot>(w->seEditor);
            else
                snap.Utf8 = w->seEditor->Utf8Bytes(thread->TakeSpareBuffer());
            snap.DocKey = DocKey(w);
        }
        if (TCodeExplorerPanel* panel = MainCodeExplorerPanel(main))
            snap.Build = panel->MakeBuilder();
        return snap;
    });
    // Keys that change no text (caret moves) then cost no pass.
    thread->SetStampProvider([main] { return ActiveTextStamp(main); });
    main->CodeExplorerThread = thread;

    // The declaration under the mouse comes from the document: never rich text.
    if (main->StatusPanels.size() > 9)
        main->StatusPanels[9]->setTextFormat(Qt::PlainText);

    QTreeWidget* tree = main->tlCodeExplorer;
    if (TCodeExplorerPanel* panel = MainCodeExplorerPanel(main)) {
        // A second start-up of the same window: the panel is kept.
        QObject::connect(thread, &TCodeExplorerThread::PassCompleted, panel,
                         &TCodeExplorerPanel::FillExplorerTree);
        QObject::connect(thread, &TCodeExplorerThread::ViewReady, panel, &TCodeExplorerPanel::SwapIn);
        return;
    }
    const SharedMenu shared = FindSharedMenu(main);
    ConnectCodeExplorer(thread, tree, MakeHost(main), shared.menu, shared.explorerItems);
    AcceptDropsFromTree(main, tree);
}

TCodeExplorerPanel* MainCodeExplorerPanel(const TfmZKLMain* main)
{
    return main && main->tlCodeExplorer ? main->tlCodeExplorer->findChild<TCodeExplorerPanel*>() : nullptr;
}

} // namespace zkl

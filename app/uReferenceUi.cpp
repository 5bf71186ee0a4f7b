// The main window's hooks of the built-in reference: the docked tree's
// handlers, the description panel's wiring, F1, the References dialog and
// the two panel toggles.
#include "app/uReferenceUi.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QTreeWidget>

#include "app/editor/SynEdit.h"
#include "app/uEditor.h"
#include "app/uEditorServices.h"
#include "app/uZKLMain.h"
#include "assist/DescriptionPanel.h"
#include "reference/RefTreePanel.h"
#include "reference/uManuals.h"

namespace zkl {

void FillManualsTree(TManualsTree* tree, QProgressBar* progress)
{
    if (tree)
        tree->Fill(progress);
}

namespace {

// A check command that shows or hides a dock panel and reads checked
// exactly while the panel is open (closed by its own button included).
void ConnectPanelToggle(TfmZKLMain* main, const QString& name, QDockWidget* panel)
{
    QAction* action = main->SetCommand(name, [main, name, panel] {
        main->ShowDockPanel(panel, -1);
        // Triggering flipped the check already; the panel has the last word.
        if (QAction* a = main->FindCommand(name))
            a->setChecked(!panel->isHidden());
    });
    action->setCheckable(true);
    action->setChecked(!panel->isHidden());
    QObject::connect(panel->toggleViewAction(), &QAction::toggled, action,
                     [action](bool open) { action->setChecked(open); });
}

// Caption and key until the shell gives the command its own; the command is
// also the window's, so its key works wherever the focus is in the window.
void Provide(TfmZKLMain* main, const QString& name, const QString& caption, const QKeySequence& key = {})
{
    QAction* a = main->Command(name);
    if (a->text().isEmpty())
        a->setText(caption);
    if (a->shortcut().isEmpty() && !key.isEmpty())
        a->setShortcut(key);
    main->addAction(a);
}

} // namespace

void TfmZKLMain::AttachReferenceUi()
{
    ManualsTree = new TManualsTree(tlManuals, this);
    SetTreeDescribeHandler([this](const QString& text, int kind) { DescriptionPanel->DescribeTreeNode(text, kind); });
    SetTreeInsertHandler([this](const QString& text) { InsertAtCaret(ActiveDocWindow(), text, false); });

    THintMemo* memo = DescriptionPanel->meHintDesc;
    memo->ReferenceTree = tlManuals;
    // A dropped node: the tree's selected node is described, not the dragged one.
    memo->OnTreeDrop = [this] { tlManualsClick(tlManuals); };
    memo->OnEditorDrop = [this](const QString& selection) { DescriptionPanel->DescribeWord(selection); };
    DescriptionPanel->OnShowDesc = [this] { dxWhatTextClick(); };

    // Nodes of the reference tree and the code explorer dropped on editors.
    TreeDrops = new TTreeDropOnEditors(this);
    TreeDrops->AddSourceTree(tlManuals);
    TreeDrops->AddSourceTree(tlCodeExplorer);
    qApp->installEventFilter(TreeDrops);

    SetCommand(QStringLiteral("dxWhatText"), [this] { dxWhatTextClick(); });
    SetCommand(QStringLiteral("dxShowManuals"), [this] { dxShowManualsClick(); });
    Provide(this, QStringLiteral("dxWhatText"), QStringLiteral("&Вывести подсказку"), QKeySequence(Qt::Key_F1));
    Provide(this, QStringLiteral("dxShowManuals"), QStringLiteral("Справо&чники..."));
    ConnectPanelToggle(this, QStringLiteral("dxManuals"), dpManuals);
    ConnectPanelToggle(this, QStringLiteral("dxDescriptionHint"), dpDescriptionHint);
    Provide(this, QStringLiteral("dxManuals"), QStringLiteral("&Справочники"));
    Provide(this, QStringLiteral("dxDescriptionHint"), QStringLiteral("&Подсказка"));
}

void TfmZKLMain::dxWhatTextClick()
{
    TfmEditor* doc = ActiveDocWindow();
    if (!doc)
        return;
    doc->SetPage(0);
    ShowDockPanel(dpDescriptionHint, 1);
    TSynEdit* editor = doc->seEditor;
    // Cut to the 100 characters a lookup reads before the 26 lookups run.
    DescriptionPanel->DescribeWord(TextToDescribe(editor->SelText(), editor->WordAtCaret()));
}

void TfmZKLMain::dxShowManualsClick()
{
    // exec() returns only once a running fill has returned, so the dialog
    // (and its tree) is freed after the fill is done with it.
    TfmManuals dialog(this);
    dialog.exec();
}

} // namespace zkl

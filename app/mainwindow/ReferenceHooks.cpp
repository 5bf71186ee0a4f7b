// The main window's hooks of the built-in reference: the docked tree's
// handlers, the description panel's wiring, F1 and the References dialog.
#include "app/mainwindow/ReferenceHooks.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QTreeWidget>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/DescriptionPanel.h"
#include "reference/RefTreePanel.h"
#include "reference/ReferencesDialog.h"

namespace zkl {

void FillManualsTree(TManualsTree* tree, QProgressBar* progress)
{
    if (tree)
        tree->Fill(progress);
}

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

    // Placed in the menus, with their captions and keys, by the shell.
    SetCommand(QStringLiteral("dxWhatText"), [this] { dxWhatTextClick(); });
    SetCommand(QStringLiteral("dxShowManuals"), [this] { dxShowManualsClick(); });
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
    const int line = editor->CaretY();
    const QString word = ReferenceWordAt(editor->LineText(line),
                                         editor->CaretIndex() - editor->IndexOfLineStart(line));
    DescriptionPanel->DescribeWord(TextToDescribe(editor->SelText(), word));
}

void TfmZKLMain::dxShowManualsClick()
{
    // exec() returns only once a running fill has returned, so the dialog
    // (and its tree) is freed after the fill is done with it.
    TfmManuals dialog(this);
    dialog.exec();
}

} // namespace zkl

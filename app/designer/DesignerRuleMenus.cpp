// The rule menus of the tree and the pages, and what they do: cut, copy
// and paste of rules through the clipboard, loading and saving rules and
// schemes, and the scheme's information.
#include "app/designer/SchemeDesigner.h"
#include "app/designer/DesignerParts.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "core/SafeFileDialog.h"
#include "core/WaitCursor.h"
#include "platform/MessageBox.h"

namespace zkl {

namespace {

// Builds the context menus for the root, ranges, keywords and sets, and carries out their commands
// on the design. Rules come in from the clipboard or a chosen file, go through design_, and on
// success the tree is synced and the scheme marked as modified. The copy, paste, load and save
// commands call FlushUpdate before they read or change rules, so that pending edits are not left
// out. Failed pastes report through an error string, failed loads by throwing. The hook kept here,
// shared by all designers, takes the place of the file dialog once it is set.
TfmDesigner::FileDialog& FileDialogHook()
{
    static TfmDesigner::FileDialog hook;
    return hook;
}

} // namespace

// An empty function brings the ordinary dialog back, since AskFile tests the hook before each use.
void TfmDesigner::SetFileDialog(FileDialog dialog) { FileDialogHook() = std::move(dialog); }

// Creates the four menus as children of the designer, which deletes them with itself.
void TfmDesigner::BuildRuleMenus()
{
    // The shortcut is only passed on for the item's text and no key is set on the action here, so
    // Ctrl+X can stand in all four menus. Each command runs through Guard.
    auto item = [this](QMenu* m, const char* text, const char* shortcut, std::function<void()> f) {
        QAction* a = m->addAction(DesignerMenuText(text, shortcut));
        connect(a, &QAction::triggered, this, [this, f = std::move(f)] { Guard(f); });
        return a;
    };
    popRootMenu = new QMenu(this);
    item(popRootMenu, "Вырезать корневой диапазон", "Ctrl+X", [this] { rootCutClick(); });
    item(popRootMenu, "Копировать корневой диапазон", "Ctrl+C", [this] { rootCopyClick(); });
    item(popRootMenu, "Вставить внутри корня", "Ctrl+V", [this] { rootPasteInsideClick(); });
    item(popRootMenu, "Вставить и заменить корень", nullptr, [this] { rootPasteAndReplaceClick(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Загрузить корень из файла...", nullptr, [this] { rootLoadFromFileClick(); });
    item(popRootMenu, "Сохранить подсветку в файл...", nullptr, [this] { rootSaveToFileClick(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Добавить диапазон к корню", nullptr, [this] { DoAddRangeToRoot(); });
    item(popRootMenu, "Добавить ключевые слова к корню", nullptr, [this] { DoAddKeywordToRoot(); });
    item(popRootMenu, "Добавить набор к корню", nullptr, [this] { DoAddSetToRoot(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Переименовать корневой дапазон", "F2", [this] { DoRenameNode(); });
    item(popRootMenu, "Удалить все правила", "Del", [this] { DoDeleteNode(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Информация о подсветке...", "Ctrl+F1", [this] { rootInfoClick(); });

    popRangeMenu = new QMenu(this);
    item(popRangeMenu, "Вверх на один уровень", nullptr, [this] { lbPropBackClick(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Вырезать диапазон", "Ctrl+X", [this] { rangeCutClick(); });
    item(popRangeMenu, "Копировать диапазон", "Ctrl+C", [this] { rangeCopyClick(); });
    item(popRangeMenu, "Вставить внутри диапазона", "Ctrl+V", [this] { rangePasteInsideClick(); });
    item(popRangeMenu, "Выставить и заменить", nullptr, [this] { rangePasteAndReplaceClick(); });
    item(popRangeMenu, "Вставить следующим за", nullptr, [this] { rangePasteNextToClick(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Загрузить из файла...", nullptr, [this] { rangeLoadFromFileClick(); });
    item(popRangeMenu, "Сохранить диапазон в файл...", nullptr, [this] { rangeSaveToFileClick(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Добавить диапазон", nullptr, [this] { DoAddRange(); });
    item(popRangeMenu, "Добавить ключевые слова", nullptr, [this] { DoAddKeyword(); });
    item(popRangeMenu, "Добавить набор", nullptr, [this] { DoAddSet(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Переименовать диапазон", "F2", [this] { DoRenameNode(); });
    item(popRangeMenu, "Удалить диапазон", "Del", [this] { DoDeleteNode(); });

    // Keywords and sets share one menu layout and the range handlers; only the labels differ. The
    // actions capture just this, so they do not depend on the locals that the builder itself holds
    // by reference.
    auto listMenu = [&](const char* cut, const char* copy, const char* save, const char* rename, const char* del) {
        QMenu* m = new QMenu(this);
        item(m, "Вверх на один уровень", nullptr, [this] { lbPropBackClick(); });
        m->addSeparator();
        item(m, cut, "Ctrl+X", [this] { rangeCutClick(); });
        item(m, copy, "Ctrl+C", [this] { rangeCopyClick(); });
        item(m, "Вставить следующим за", "Ctrl+V", [this] { rangePasteNextToClick(); });
        // Left without an action by the design; the range menu's
        // paste-and-replace fits it.
        item(m, "Вставить и заменить", nullptr, [this] { rangePasteAndReplaceClick(); });
        m->addSeparator();
        item(m, "Загрузить из файла...", nullptr, [this] { rangeLoadFromFileClick(); });
        item(m, save, nullptr, [this] { rangeSaveToFileClick(); });
        m->addSeparator();
        item(m, rename, "F2", [this] { DoRenameNode(); });
        item(m, del, "Del", [this] { DoDeleteNode(); });
        return m;
    };
    popKeywordsMenu = listMenu("Вырезать ключевые слова", "Копировать ключевые слова", "Сохранить ключевые слова в файл...",
                               "Переименовать ключевые слова", "Удалить ключевые слова");
    popSetMenu = listMenu("Вырезать набор", "Копировать  набор", "Сохранить набор в файл...", "Переименовать набор",
                          "Удалить набор");
    // The root menu is the starting value; the Fill methods of the pages switch RuleMenu to the
    // menu that fits the page they show.
    RuleMenu = popRootMenu;
}

// ---- clipboard and files -----------------------------------------------------

QByteArray TfmDesigner::ClipboardBytes() const { return ClipboardTextToBytes(QApplication::clipboard()->text()); }

// ClipboardBytes has to turn this text back into the same bytes on a paste, so the two conversions
// must be changed together.
void TfmDesigner::PutOnClipboard(const QByteArray& bytes)
{
    QApplication::clipboard()->setText(BytesToClipboardText(bytes));
}

// Returns the chosen path, or an empty string when the dialog is cancelled; the callers take empty
// as nothing to do.
QString TfmDesigner::AskFile(const QStringList& filters, bool save)
{
    // The hook gets the filters and the direction and answers in place of the dialog, so none of
    // the settings below apply to it.
    if (FileDialogHook())
        return FileDialogHook()(this, filters, save);
    TFileDialog dlg(this);
    dlg.setNameFilters(filters);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening requires one that does.
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix gets this one when saving: "my" becomes "my.hlr".
    if (save)
        dlg.setDefaultSuffix(QStringLiteral("hlr"));
    dlg.setDirectory(schemesDir_);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

// Copies the whole scheme, whichever node is selected.
void TfmDesigner::rootCopyClick()
{
    FlushUpdate();
    PutOnClipboard(syn_->SaveToBytes());
}

void TfmDesigner::rangeCopyClick()
{
    FlushUpdate();
    // Without a selected rule the clipboard keeps what it had.
    if (TDesignNode* n = SelectedNode(); n && n->Rule)
        PutOnClipboard(TSynUniSyn::GetRuleAsBytes(*n->Rule));
}

void TfmDesigner::rootCutClick()
{
    // The copy has to come first, because the delete below removes what it saves.
    rootCopyClick();
    // The scheme was copied: what goes is the root's rules, whichever node
    // the menu was opened over.
    SelectNode(design_.RootNode());
    ConfirmDelete = false;
    DoDeleteNode();
}

// Copies the selected rule before deleting it; the clipboard then holds what a later paste needs.
void TfmDesigner::rangeCutClick()
{
    rangeCopyClick();
    ConfirmDelete = false;
    DoDeleteNode();
}

void TfmDesigner::rangePasteInsideClick()
{
    FlushUpdate();
    QString error;
    // A node means success and is the one the tree is synced to. Null with a text is a failure to
    // show; null without one passes silently, with the tree and the modified state left alone.
    if (TDesignNode* n = design_.PasteInside(SelectedNode(), ClipboardBytes(), &error)) {
        SyncTree(n);
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

void TfmDesigner::rootPasteInsideClick()
{
    // The shared handler pastes into the selected node, so selecting the root first is what
    // directs the paste there.
    SelectNode(design_.RootNode());
    rangePasteInsideClick();
}

void TfmDesigner::rangePasteNextToClick()
{
    FlushUpdate();
    QString error;
    // Reports in the same way as PasteInside; only the place of the new rule differs.
    if (TDesignNode* n = design_.PasteNextTo(SelectedNode(), ClipboardBytes(), &error)) {
        SyncTree(n);
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

void TfmDesigner::rootPasteAndReplaceClick()
{
    FlushUpdate();
    QString error;
    // Answers with a bool, since the node to sync to is the root in any case. The sample is shown
    // again because the whole scheme has changed, which the pastes of single rules do not do.
    if (design_.PasteAndReplaceRoot(ClipboardBytes(), &error)) {
        SyncTree(design_.RootNode());
        ShowSample();
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

bool TfmDesigner::ConfirmRuleReplace()
{
    // Only Ok counts as consent; any other answer keeps the rule.
    return ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить текущее правило?"), MsgButtons::OkCancel, this)
        == MsgAnswer::Ok;
}

void TfmDesigner::rangePasteAndReplaceClick()
{
    FlushUpdate();
    TDesignNode* n = SelectedNode();
    if (!n || !n->Rule)
        return;
    // The root stands for the whole scheme, so it goes to the root's own handler, which does not
    // ask for confirmation.
    if (n == design_.RootNode()) {
        rootPasteAndReplaceClick();
        return;
    }
    // The clipboard is read once, before the question, so the text that was checked is the text
    // that gets pasted even if the clipboard changes while the question is open.
    const QByteArray text = ClipboardBytes();
    // The kind is tested first: with nothing on the clipboard that can be pasted, the user is not
    // asked at all.
    if (PasteKindOf(text) == TPasteKind::None || !ConfirmRuleReplace())
        return;
    QString error;
    if (design_.ReplaceRule(n, text, &error)) {
        SyncTree(n);
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

namespace {
// The filter of the designer's open dialog, for schemes and rules alike.
const QString kOpenFilter = QStringLiteral(
    "All supported files (*.hlr, *.hgl, *.stx, *.txt)|*.hlr;*.hgl;*.stx; *.txt|UniHighlighter Rules (*.hlr)|*.hlr|"
    "UniHighlighter Old Format (*.hgl)|*.hgl|EditPlus syntax file (*.stx)|*.stx|UltraEdit syntax file (*.txt)|*.txt|"
    "All Files (*.*)|*.*");
} // namespace

void TfmDesigner::rootSaveToFileClick()
{
    FlushUpdate();
    const QString path = AskFile(QtNameFilters(QStringLiteral("UniHighlighter Rules (*.hlr)|*.hlr|All Files (*.*)|*.*")), true);
    if (!path.isEmpty()) {
        // Created after the dialog has closed, so the wait cursor covers only the saving and goes
        // away at the end of the block, also when SaveToFile throws.
        TWaitCursor wait;
        design_.SaveToFile(path);
    }
}

void TfmDesigner::rangeSaveToFileClick()
{
    FlushUpdate();
    TDesignNode* n = SelectedNode();
    if (!n || !n->Rule)
        return;
    const QString path = AskFile(QtNameFilters(QStringLiteral("UniHighlighter Rules (*.hlr)|*.hlr|All Files (*.*)|*.*")), true);
    if (!path.isEmpty()) {
        TWaitCursor wait;
        // With a rule given, that rule is what gets saved; rootSaveToFileClick leaves it out to
        // save the scheme.
        design_.SaveToFile(path, n->Rule);
    }
}

void TfmDesigner::rootLoadFromFileClick()
{
    FlushUpdate();
    const QString path = AskFile(QtNameFilters(kOpenFilter), false);
    if (path.isEmpty())
        return;
    // A throw skips every step below, so the tree, the sample and the modified state also stay as
    // they were.
    const QStringList notes = design_.LoadSchemeFromFile(path); // throws, with the scheme as it was
    // The loaded scheme brings its own styles file name. It is noted as read before the tree is
    // synced, so that RootChange does not take it for a name the user has typed.
    readStyles_ = syn_->StylesFile;
    SyncTree(design_.RootNode());
    ShowSample();
    SetModified(true);
    // Notes come from a load that succeeded, so they are shown as a warning, after the new scheme
    // is in place.
    if (!notes.isEmpty())
        ShowMessage(MsgKind::Warning, notes.join(QStringLiteral("\n\n")), MsgButtons::Ok, this);
}

void TfmDesigner::rangeLoadFromFileClick()
{
    FlushUpdate();
    TDesignNode* n = SelectedNode();
    if (!n || !n->Rule)
        return;
    // The open dialog of the scheme loads, with the same filter.
    const QString path = AskFile(QtNameFilters(kOpenFilter), false);
    // The file is chosen before the question, so cancelling the dialog ends the command without
    // asking about the rule.
    if (path.isEmpty() || !ConfirmRuleReplace())
        return;
    design_.LoadRuleFromFile(n, path); // throws, with the rule as it was
    SyncTree(n);
    SetModified(true);
}

// Only reads the scheme's information, so neither the tree nor the modified state is touched.
void TfmDesigner::rootInfoClick()
{
    ShowMessage(QStringLiteral("О подсветке..."), MsgKind::Information, SchemeInfoText(syn_->Info), MsgButtons::Ok, this);
}

} // namespace zkl

/*
 * Builds the user buffer and templates dialogs and ties each to a command of the main window. The
 * buffer dialog works on a copy: its cells are loaded before it runs and written back only when it
 * is accepted. The templates dialog stores each addition and deletion at once and then reads its
 * list again, so its result is ignored. Both are made anew for each command and keep nothing
 * between two openings.
 */
#include "app/tools/UserTextDialogs.h"

#include <QIcon>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/DialogParts.h"
#include "core/Routines.h"
#include "core/SafeFileDialog.h"
#include "core/Stores.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tools/UserTexts.h"

namespace zkl {

// ---------------------------------------------------------------- user buffer

TfmUserBuffer::TfmUserBuffer(QWidget* parent) : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Пользовательский буфер"));
    SetHelpContext(13);
    auto* g = new QGridLayout(ClientArea());
    g->addWidget(BoldLabel(QStringLiteral("Вставлять значения"), ClientArea()), 0, 0, 1, 4);
    // The edits are created in digit order, so that Cells[d] is the cell of digit d wherever it
    // stands on the form. Loading and saving depend on this.
    for (int d = 0; d <= 9; ++d) {
        auto* e = new QLineEdit(ClientArea());
        e->setObjectName(QStringLiteral("ed%1").arg(d));
        e->setProperty("Tag", d);
        e->setMinimumWidth(180);
        Cells << e;
    }
    // Left column 1 to 5, right column 6 to 9 and 0.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    for (int i = 0; i < 10; ++i) {
        const int d = order[i];
        // The first five go to grid columns 0 and 1, the others to 2 and 3. For i = 5, digit 6
        // gets row 1, column 2; for i = 9, digit 0 gets row 5, below 9.
        const int row = 1 + i % 5, col = i < 5 ? 0 : 2;
        auto* l = new QLabel(QStringLiteral("Ctrl+Alt+%1").arg(d), ClientArea());
        l->setBuddy(Cells[d]);
        g->addWidget(l, row, col);
        g->addWidget(Cells[d], row, col + 1);
    }
    g->addWidget(BoldLabel(QStringLiteral("Добавить значение"), ClientArea()), 6, 0, 1, 4);
    auto* note = new QLabel(QStringLiteral("Чтобы добавить новое значение в ячейку памяти пользовательского буфера из "
                                           "текстового редактора, следует нажимать обозначенные сочетания клавиш "
                                           "вместе с клавишей SHIFT"),
                            ClientArea());
    note->setWordWrap(true);
    g->addWidget(note, 7, 0, 1, 4);
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    AddDialogButton(this, btOK, true);
    MakeCloseCancel(btOK);
    // Accepting only ends the dialog; the command that opened it writes the cells afterwards.
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
    Cells[1]->setFocus();
}

// Fills the edits and keeps the stored texts beside them, since the text shown can differ from the
// text stored. Clearing first keeps stored_ at ten entries when this is called again.
void TfmUserBuffer::LoadUserBufferCells()
{
    stored_.clear();
    for (int d = 0; d <= 9; ++d) {
        // 48 + d is the character code of the digit: the cell for 3 is read under 51.
        // SaveUserBufferCells must use the same numbers.
        stored_ << ReadUserBuffer(48 + d);
        Cells[d]->setText(UserCellDisplayText(stored_[d]));
    }
}

// Hands over the edited text together with the stored one, so call LoadUserBufferCells first.
// Without it value(d) gives an empty string instead of reading past the end of the list.
void TfmUserBuffer::SaveUserBufferCells()
{
    for (int d = 0; d <= 9; ++d)
        WriteUserBuffer(48 + d, UserCellStoredText(Cells[d]->text(), stored_.value(d)));
}

// ---------------------------------------------------------------- templates

TfmTemplates::TfmTemplates(QWidget* parent, const QString& title, const QString& file) : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Шаблоны"));
    SetHelpContext(7);
    auto* g = new QGridLayout(ClientArea());
    g->addWidget(BoldLabel(QStringLiteral("Список шаблонов"), ClientArea()), 0, 0);
    lbTemplates = new QListWidget(ClientArea());
    lbTemplates->setObjectName(QStringLiteral("lbTemplates"));
    lbTemplates->setMinimumSize(220, 200);
    lbTemplates->installEventFilter(this);
    g->addWidget(lbTemplates, 1, 0, 6, 1);
    g->addWidget(BoldLabel(QStringLiteral("Параметры"), ClientArea()), 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Название"), ClientArea()), 1, 1, 1, 2);
    edName = new QLineEdit(ClientArea());
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMinimumWidth(260);
    g->addWidget(edName, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Файл"), ClientArea()), 3, 1, 1, 2);
    edFile = new QLineEdit(ClientArea());
    edFile->setObjectName(QStringLiteral("edFile"));
    QAction* browse = edFile->addAction(QIcon::fromTheme(QStringLiteral("document-open")), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("edFileButton"));
    browse->setToolTip(QStringLiteral("..."));
    g->addWidget(edFile, 4, 1, 1, 2);
    btAdd = new QPushButton(QStringLiteral("&Добавить"), ClientArea());
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDelete = new QPushButton(QStringLiteral("&Удалить"), ClientArea());
    btDelete->setObjectName(QStringLiteral("btDelete"));
    // Not auto-default, so that Enter goes to the add button even while this one has the focus.
    btDelete->setAutoDefault(false);
    g->addWidget(btAdd, 5, 1);
    g->addWidget(btDelete, 5, 2);
    g->setRowStretch(6, 1);
    btClose->setText(QStringLiteral("&OK"));
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btAdd->setDefault(true);
    // Every change is stored at once: closing has nothing to confirm.
    SetCloseResult(QDialog::Rejected);
    // Kept in a replaceable function, so the file can also come from elsewhere. The default asks
    // in the folder of the file now entered.
    ChooseFile = [this] {
        return GetOpenFileNameSafely(this, QFileInfo(edFile->text()).absolutePath());
    };
    FormCreate();
    // Filled before the signals are connected and before the edits are set, so filling the list
    // cannot replace the proposed title and file.
    RefreshTemplateList();
    edName->setText(title);
    edFile->setText(file);
    // The edits follow the current item, moved by mouse or keyboard.
    auto show = [this](QListWidgetItem* it) {
        // There is no current item when the list is emptied, as RefreshTemplateList does; the
        // edits then keep their text.
        if (!it)
            return;
        edName->setText(it->text());
        edFile->setText(TemplateFileByName(it->text()));
    };
    // Clicking the item that is already current changes nothing in the list, so the click is
    // connected as well. It brings the stored values back over edits not yet added.
    connect(lbTemplates, &QListWidget::itemClicked, this, show);
    connect(lbTemplates, &QListWidget::currentItemChanged, this, show);
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(browse, &QAction::triggered, this, [this] {
        // An empty result, from a cancelled choice or an unset ChooseFile, leaves the file as it
        // was.
        const QString f = ChooseFile ? ChooseFile() : QString();
        if (!f.isEmpty())
            edFile->setText(f);
    });
    edName->setFocus();
}

// Rebuilds the list from the stored titles, which drops the current item; btAddClick therefore
// selects its entry again. The images come last because they are set on existing items.
void TfmTemplates::RefreshTemplateList()
{
    QStringList titles;
    ListTemplateNames(&titles);
    lbTemplates->clear();
    lbTemplates->addItems(SortedTemplateTitles(titles));
    SetAllItemImages(lbTemplates, 0, QIcon::fromTheme(QStringLiteral("document-new")));
}

// Checks the title first and the file second, and stops at the first failure with a message and
// the focus on the field to correct. Nothing is stored here.
bool TfmTemplates::ValidateTemplate()
{
    // Trimming serves this test only: a title of blanks is refused, while blanks around a real
    // title stay in it.
    if (TrimText(edName->text()).isEmpty()) {
        ShowMessage(MsgKind::Information, QStringLiteral("Введите название!"), MsgButtons::Ok, this);
        edName->setFocus();
        return false;
    }
    // A title the menu "Новый по шаблону" could not open is refused here.
    if (const QString refused = TemplateTitleRefused(edName->text()); !refused.isEmpty()) {
        ShowMessage(MsgKind::Warning, refused, MsgButtons::Ok, this);
        edName->setFocus();
        return false;
    }
    // False for an empty path and for a folder too, so both end in the "not found" message.
    if (QFileInfo(edFile->text()).isFile())
        return true;
    ShowMessage(MsgKind::Information, FormatText(QStringLiteral("Файл \"%s\" не найден!"), {edFile->text()}),
                MsgButtons::Ok, this);
    edFile->setFocus();
    return false;
}

void TfmTemplates::btAddClick()
{
    if (!ValidateTemplate())
        return;
    // Copied now, because selecting the entry below writes to the edits again.
    const QString title = edName->text();
    // Stored as an absolute path, so the template does not depend on the working folder of a later
    // run.
    SaveTemplate(title, QFileInfo(edFile->text()).absoluteFilePath());
    RefreshTemplateList();
    // The comparison ignores case, so a title typed as "Page" also finds an entry listed as
    // "page". Selecting it loads the edits from what was stored.
    for (int i = 0; i < lbTemplates->count(); ++i)
        if (lbTemplates->item(i)->text().compare(title, Qt::CaseInsensitive) == 0) {
            lbTemplates->setCurrentRow(i);
            break;
        }
}

// Static, so a template can be removed without a dialog; it asks nothing. The notification goes
// out even when there was no such value.
void TfmTemplates::DeleteTemplate(const QString& title)
{
    TRegistry r;
    if (r.OpenKey(ZklSubKey(QStringLiteral("Templates")), false) && r.ValueExists(title))
        r.DeleteValue(title);
    NotifyTemplatesChanged();
}

void TfmTemplates::btDeleteClick()
{
    QListWidgetItem* it = lbTemplates->currentItem();
    // An item can be current without being selected. Requiring both keeps a deletion from hitting
    // an entry that is not highlighted.
    if (!it || !it->isSelected())
        return;
    // A copy is needed: the refresh at the end destroys the item.
    const QString title = it->text();
    if (ShowMessage(MsgKind::Confirmation, FormatText(QStringLiteral("Удалить шаблон \"%s\"?"), {title}),
                    MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    DeleteTemplate(title);
    RefreshTemplateList();
}

// The Delete key in the list works like the button, confirmation included. The filter is on the
// list alone, so in the edits the key still deletes text.
bool TfmTemplates::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbTemplates && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        btDeleteClick();
        return true;
    }
    return TfmDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void InstallUserTextTools(TfmZKLMain* main)
{
    if (!main)
        return;
    main->SetCommand(QStringLiteral("dxUserBuffer"), [main] {
        TfmUserBuffer dialog(main);
        dialog.LoadUserBufferCells();
        if (dialog.exec() == QDialog::Accepted)
            dialog.SaveUserBufferCells();
    });
    main->SetCommand(QStringLiteral("dxTemplates"), [main] {
        // Both stay empty without an active document. An unnamed document still proposes a title
        // but no file, since its key is not a path.
        QString title, file;
        if (TfmEditor* w = main->ActiveDocWindow()) {
            const QString key = DocKey(w);
            title = ProposedTemplateTitle(key);
            if (!IsUnnamedDoc(key))
                file = key;
        }
        TfmTemplates dialog(main, title, file);
        dialog.exec();
    });
}

} // namespace zkl

/*
 * Shows a small dialog with a read-only folder field and a file name field, then opens the
 * document the user confirms. The command handler fills both fields from the active document, runs
 * the dialog modally and joins the folder with the trimmed name through FastOpenPath; the result
 * goes to CreateDocWindow. Browsing only replaces the text of the name field, so nothing opens
 * until the dialog is accepted.
 */
#include "app/files/FastOpen.h"

#include "app/shell/Shell.h"
#include "app/mainwindow/MainWindow.h"
#include "app/document/DocumentWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zkl {

TfmFastOpen::TfmFastOpen(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Быстрое открытие"));
    auto* grid = new QGridLayout(ClientArea());
    auto* lbPath = new QLabel(QStringLiteral("Пу&ть"), ClientArea());
    edPath = new QLineEdit(ClientArea());
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    edPath->setFocusPolicy(Qt::NoFocus);
    edPath->setBackgroundRole(QPalette::Button);
    lbPath->setBuddy(edPath);
    auto* lbFile = new QLabel(QStringLiteral("Ф&айл"), ClientArea());
    beFile = new QLineEdit(ClientArea());
    beFile->setObjectName(QStringLiteral("beFile"));
    lbFile->setBuddy(beFile);
    beFileButton = new QToolButton(ClientArea());
    beFileButton->setText(QStringLiteral("..."));
    // A tool button shows its icon alone by default, so the dots appear only where the icon theme
    // has no such icon.
    beFileButton->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(beFile, 1);
    fileRow->addWidget(beFileButton);
    grid->addWidget(lbPath, 0, 0);
    grid->addWidget(edPath, 0, 1);
    grid->addWidget(lbFile, 1, 0);
    grid->addLayout(fileRow, 1, 1);
    grid->setColumnStretch(1, 1);

    btOpen = new QPushButton(QStringLiteral("&Открыть"), this);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    // Before the base's buttons: "&Открыть", "От&мена", "&Справка".
    if (auto* row = btClose->parentWidget()->layout())
        if (auto* box = qobject_cast<QBoxLayout*>(row->itemAt(row->count() - 1)->layout()))
            box->insertWidget(1, btOpen);
    MakeCloseCancel(btOpen);
    SetHelpContext(4);
    connect(btOpen, &QPushButton::clicked, this, &QDialog::accept);
    connect(beFileButton, &QToolButton::clicked, this, &TfmFastOpen::beFileButtonClick);
    resize(376, 160);
    FormCreate();
    beFile->setFocus();
}

void TfmFastOpen::beFileButtonClick()
{
    const QStringList filters = TfmZKLMain::FileDialogFilters();
    // value(1) gives an empty string when the list has fewer than two filters, where an index
    // would run out of range.
    QString selected = filters.value(1);
    const QString file = QFileDialog::getOpenFileName(this, QString(), edPath->text(),
                                                      filters.join(QStringLiteral(";;")), &selected,
                                                      QFileDialog::HideNameFilterDetails);
    // Empty means the file dialog was cancelled: the typed name stays. A picked file goes in with
    // its full path, so the field may hold a bare name or an absolute path.
    if (!file.isEmpty())
        beFile->setText(file);
}

void TfmZKLMain::dxFastOpenClick()
{
    QString folder;
    QString file;
    if (TfmEditor* w = ActiveDocWindow(); w && !w->FileName.isEmpty()) {
        const QFileInfo fi(w->FileName);
        // Folder and file are checked apart: with /docs/a.txt deleted but /docs still there, the
        // folder is "/docs/" and the name stays empty.
        if (fi.dir().exists())
            folder = fi.absolutePath() + u'/';
        if (fi.exists())
            file = fi.fileName();
    }
    TfmFastOpen dlg(this);
    dlg.edPath->setText(folder);
    dlg.beFile->setText(file);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString path = FastOpenPath(folder, dlg.beFile->text().trimmed());
    if (!path.isEmpty())
        CreateDocWindow(false, path, 0, true);
}

} // namespace zkl

/*
 * Brings back the documents whose autosave copies are still listed in the registry. The listed
 * paths are first adopted by the autosave service and shown in a notice; then each readable copy
 * gets a document window, which receives its bytes, is marked as modified and is tied to the copy
 * again. A copy that cannot be used is skipped without stopping the rest.
 */
#include "app/uFilesRestore.h"

#include "app/editor/SynEdit.h"
#include "app/uAutoSave.h"
#include "app/uEditor.h"
#include "app/uSave.h"
#include "app/uZKLMain.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace zkl {

TfmFilesRestore::TfmFilesRestore(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Восстановление файлов"));
    resize(536, 280);
    auto* lay = new QVBoxLayout(ClientArea());
    auto* head = new QHBoxLayout;
    auto* picture = new QLabel(ClientArea());
    picture->setPixmap(QIcon::fromTheme(QStringLiteral("document-revert")).pixmap(32, 32));
    auto* title = new QLabel(QStringLiteral("Сервис восстановления"), ClientArea());
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    head->addWidget(picture);
    head->addWidget(title, 1);
    lay->addLayout(head);
    auto* line = new QFrame(ClientArea());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lay->addWidget(line);
    for (const QString& text : {QStringLiteral("Прошлый раз программа была закрыта некорректно!"),
                                QStringLiteral("Открытые документы будут восстановлены из резервных копий")}) {
        auto* l = new QLabel(text, ClientArea());
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
    }
    lbRestoreFiles = new QListWidget(ClientArea());
    lbRestoreFiles->setObjectName(QStringLiteral("lbRestoreFiles"));
    // The notice sorts by name, whatever the order in which the copies are listed. The restoring
    // loop keeps the registry order.
    lbRestoreFiles->setSortingEnabled(true);
    lay->addWidget(lbRestoreFiles, 1);
    btClose->setText(QStringLiteral("&OK"));
    SetHelpContext(5);
    FormCreate();
}

// Shows the original document names, not the paths of the copies. The list owns the items added
// here.
void ShowRestoreNotice(const QStringList& copies, QWidget* parent)
{
    TfmFilesRestore dialog(parent);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    for (const QString& c : copies)
        dialog.lbRestoreFiles->addItem(new QListWidgetItem(icon, OriginalNameOf(c)));
    RunSavingDialog(&dialog);
}

namespace {

// The document window CreateDocWindow just made: the one not there before.
TfmEditor* NewWindow(TfmZKLMain* main, const QSet<TfmEditor*>& before)
{
    for (TfmEditor* w : main->DocWindows())
        if (!before.contains(w))
            return w;
    return nullptr;
}

} // namespace

void RestoreAutosaved(TfmZKLMain* main)
{
    if (!main)
        return;
    QStringList copies;
    {
        // The inner block closes the registry key before the notice and the document windows come
        // up. The copy paths are the value names; the data of the values is not read.
        TRegistry r;
        if (!r.OpenKeyReadOnly(AutosaveKey()))
            return;
        copies = r.GetValueNames();
    }
    if (copies.isEmpty())
        return;
    TAutoSave* autoSave = AutoSaveOf(main);
    // Takes over the whole list, including copies that the loop below may skip.
    autoSave->Copies.AdoptListed(copies);
    ShowRestoreNotice(copies, main);

    for (const QString& copy : copies) {
        QFile f(copy);
        if (!QFileInfo(copy).isFile() || !f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        // readAll returns what it got before a failure. Without this test a cut-off text could
        // pass for the whole document.
        if (f.error() != QFileDevice::NoError)
            continue;
        const QString key = OriginalNameOf(copy);
        const QList<TfmEditor*> open = main->DocWindows();
        // Taken again for each copy, because every pass can add a window and NewWindow must find
        // just the latest.
        const QSet<TfmEditor*> before(open.begin(), open.end());
        TfmEditor* w = nullptr;
        if (IsUnnamedDoc(key)) {
            const qsizetype blank = key.indexOf(u' ');
            // The number follows the first blank: "X 12" gives 12. No blank, or something other
            // than a number after it, gives 0.
            const int number = blank < 0 ? 0 : key.mid(blank + 1).toInt();
            main->CreateDocWindow(false, QString(), number);
            w = NewWindow(main, before);
        } else if (QFileInfo(key).isFile()) {
            main->CreateDocWindow(false, key, 0, false);
            // Found by key instead of by comparing windows, so this does not depend on a new
            // window having appeared.
            w = main->FindDocWindow(key);
        } else {
            // Its file is gone: the copy may hold the only text left.
            main->CreateDocWindow(false, QString(), 0);
            w = NewWindow(main, before);
        }
        if (!w)
            continue;
        // The copy's bytes go in after the window exists, over the text it opened with. The
        // modified mark follows, since this text has not been saved to the document's file.
        // DocKey(w) is used because the window for a lost file does not carry the old key.
        w->LoadBytes(bytes);
        main->SetDocModifiedMark(DocKey(w), true);
        autoSave->Copies.NoteRecovered(DocKey(w), copy);
    }
}

} // namespace zkl

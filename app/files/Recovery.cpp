#include "app/files/Recovery.h"
#include "core/DocumentFile.h"

#include "core/editor/SynEdit.h"
#include "app/files/Autosave.h"
#include "app/files/FileIdentity.h"
#include "app/document/DocumentWindow.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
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
    lbRestoreFiles->setSortingEnabled(true);
    lay->addWidget(lbRestoreFiles, 1);
    btClose->setText(QStringLiteral("&OK"));
    SetHelpContext(5);
    FormCreate();
}

bool LooksLikeText(const QByteArray& bytes)
{
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B)
            return false;
    }
    return true;
}

QList<TListedCopy> CheckListedCopies(const QStringList& copies)
{
    QList<TListedCopy> checked;
    for (const QString& copy : copies) {
        TListedCopy c;
        c.Copy = copy;
        c.Key = OriginalNameOf(copy);
        if (!TAutosaver::IsCopyName(copy)) {
            c.State = TCopyState::NotACopy;
        } else if (!QFileInfo::exists(copy)) {
            c.State = TCopyState::Missing;
        } else {
            // A copy may hold a little more than a file opened (typed into
            // since), never more than the editor can be given.
            const TDocumentRead read = ReadDocumentFile(copy, c.Bytes, kMaxEditorText, &c.Size);
            if (read != TDocumentRead::Read)
                c.State = read == TDocumentRead::TooBig ? TCopyState::TooBig : TCopyState::Unreadable;
            else if (!LooksLikeText(c.Bytes))
                c.State = TCopyState::NotText;
            else if (!IsUnnamedDoc(c.Key) && !QFileInfo(c.Key).isFile())
                c.State = TCopyState::FileGone;
            else
                c.State = TCopyState::Restorable;
            if (c.State == TCopyState::Unreadable)
                c.Bytes.clear();
        }
        checked << c;
    }
    return checked;
}

QString RestoreNoticeLine(const TListedCopy& c)
{
    switch (c.State) {
    case TCopyState::Restorable:
        return c.Key;
    case TCopyState::FileGone:
        return c.Key + QStringLiteral(" — файл не найден, текст откроется как новый документ");
    case TCopyState::NotText:
        return c.Key + QStringLiteral(" — копия не похожа на текст: ") + c.Copy;
    case TCopyState::Missing:
        return c.Key + QStringLiteral(" — не восстанавливается: копия не найдена");
    case TCopyState::Unreadable:
        return c.Key + QStringLiteral(" — не восстанавливается: копия не читается");
    case TCopyState::TooBig:
        return FormatText(QStringLiteral("%s — не восстанавливается: копия слишком велика (%s, не больше %s): %s"),
                          {c.Key, SizeText(c.Size), SizeText(kMaxEditorText), c.Copy});
    case TCopyState::NotACopy:
        return c.Copy + QStringLiteral(" — не копия автосохранения, не трогается");
    }
    return c.Key;
}

void ShowRestoreNotice(const QList<TListedCopy>& copies, QWidget* parent)
{
    TfmFilesRestore dialog(parent);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    const QIcon warning = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    for (const TListedCopy& c : copies) {
        const bool plain = c.State == TCopyState::Restorable;
        auto* item = new QListWidgetItem(plain ? icon : warning, RestoreNoticeLine(c));
        item->setToolTip(item->text()); // long paths do not fit the list
        dialog.lbRestoreFiles->addItem(item);
    }
    // Shown at start-up, when the user may be typing, here or elsewhere:
    // no key typed before it could be read closes it.
    RunSavingDialog(&dialog, true);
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

bool ConfirmNotText(const TListedCopy& c, QWidget* parent)
{
    // Asked at start-up, when the user may already be typing: only an
    // answer given to it counts, and the default keeps the text.
    return ShowUnaskedMessage(MsgKind::Confirmation,
                       FormatText(QStringLiteral("Резервная копия документа %s\n\r%s\n\rне похожа на текст: в ней "
                                                 "есть нулевые или управляющие байты, она может быть повреждена."
                                                 "\n\r\n\rВосстановить документ из этой копии?"),
                                  {c.Key, c.Copy}),
                       MsgButtons::YesNo, MsgAnswer::Yes, parent)
        == MsgAnswer::Yes;
}

// The number of a new document's key ("Документ 3"), 0 for none.
int UnnamedNumberOf(const QString& key)
{
    const qsizetype blank = key.indexOf(u' ');
    return blank < 0 ? 0 : key.mid(blank + 1).toInt();
}

// A restored document knows what its file held when its copy was made, so
// its save asks before writing over what another program wrote since, as
// it would have without the crash. A copy that does not say (an earlier
// version's) leaves it unknown: the save asks all the same.
void RecallKnownFile(TfmEditor* w, const QString& listed)
{
    if (!w || w->FileName.isEmpty())
        return;
    const std::optional<TFileSnapshot> then = FileSnapshotFromText(listed);
    if (!then) {
        SetKnownFileUnsure(w);
        return;
    }
    // The file as just read, untouched since the copy: nothing to ask. The
    // device number is left out: it may change with a restart.
    const std::optional<TFileSnapshot> now = KnownFileOf(w);
    if (now && now->Exists == then->Exists && now->Inode == then->Inode && now->Size == then->Size
        && now->MtimeNs == then->MtimeNs && now->BirthNs == then->BirthNs && now->LinkTarget == then->LinkTarget)
        return;
    SetKnownFile(w, *then);
}

} // namespace

void RestoreAutosaved(TfmZKLMain* main)
{
    if (!main)
        return;
    QStringList listed;
    QHash<QString, QString> values; // what each copy's document knew of its file
    {
        TRegistry r;
        if (!r.OpenKeyReadOnly(AutosaveKey()))
            return;
        listed = r.GetValueNames();
        for (const QString& c : listed)
            values.insert(c, r.ReadString(c).value_or(QString()));
    }
    if (listed.isEmpty())
        return;
    TAutoSave* autoSave = AutoSaveOf(main);
    // Only true copy names are ours; a user's file that found its way into
    // the key is never opened in a copy's place, nor removed later.
    autoSave->Copies.AdoptListed(listed);
    const QList<TListedCopy> copies = CheckListedCopies(listed);
    ShowRestoreNotice(copies, main);
    // A file's text that comes back as a new document takes a number no
    // restored new document has: two documents of one name would share one
    // copy, and a second crash would keep only one of the texts.
    for (const TListedCopy& c : copies)
        if (IsUnnamedDoc(c.Key))
            main->UnnamedCounter = qMax(main->UnnamedCounter, UnnamedNumberOf(c.Key) + 1);

    for (const TListedCopy& c : copies) {
        if (c.State == TCopyState::NotText && !ConfirmNotText(c, main))
            continue;
        if (c.State != TCopyState::Restorable && c.State != TCopyState::FileGone && c.State != TCopyState::NotText)
            continue;
        const QString& key = c.Key;
        const QList<TfmEditor*> open = main->DocWindows();
        const QSet<TfmEditor*> before(open.begin(), open.end());
        TfmEditor* w = nullptr;
        if (IsUnnamedDoc(key)) {
            main->CreateDocWindow(false, QString(), UnnamedNumberOf(key));
            w = NewWindow(main, before);
        } else if (QFileInfo(key).isFile() && !QFileInfo(key).isSymLink()) {
            main->CreateDocWindow(false, key, 0, false);
            w = main->FindDocWindow(key);
            // Already open and edited (a file handed over while a question
            // waited, then typed in): the copy never replaces that text; it
            // opens beside it.
            if (w && before.contains(w) && w->seEditor->Modified())
                w = nullptr;
        }
        if (!w && !IsUnnamedDoc(key)) {
            // Its file is gone, or its name now leads to another file (a
            // link put in its place), whose text the copy must never
            // replace: the copy may hold the only text left.
            const QList<TfmEditor*> now = main->DocWindows();
            main->CreateDocWindow(false, QString(), 0);
            w = NewWindow(main, QSet<TfmEditor*>(now.begin(), now.end()));
        }
        if (!w)
            continue;
        w->LoadBytes(c.Bytes, c.Copy);
        main->SetDocModifiedMark(DocKey(w), true);
        // A document shown cut is never copied again: its copy, the only
        // whole text, is the user's from now on, where the note says,
        // removed by no tick and no shut-down.
        if (w->LinesCut())
            autoSave->Copies.Forget(c.Copy);
        else
            autoSave->Copies.NoteRecovered(DocKey(w), c.Copy);
        RecallKnownFile(w, values.value(c.Copy));
    }
}

} // namespace zkl

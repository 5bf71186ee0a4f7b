#include "app/files/Autosave.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/shell/FileExplorer.h"
#include "core/Routines.h"
#include "app/files/Saving.h"
#include "app/files/Worksets.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPair>
#include <QTimer>

namespace zkl {

namespace {

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QStringList ReadListedCopies()
{
    TRegistry r;
    if (!r.OpenKeyReadOnly(AutosaveKey()))
        return {};
    return r.GetValueNames();
}

bool WriteListed(const QStringList& copies)
{
    QList<QPair<QString, QString>> values;
    for (const QString& c : copies)
        values.append({c, c});
    return TRegistry::RewriteStringKey(AutosaveKey(), values);
}

void AppendUnique(QStringList& list, const QString& item)
{
    if (!list.contains(item))
        list << item;
}

} // namespace

QString AutosaveDir()
{
    return DataDir() + QStringLiteral("/ZKL_Save");
}

QString AutosaveKey()
{
    return ZklSubKey(QStringLiteral("AutoSave"));
}

QString AutosaveNameOf(const QString& key)
{
    if (IsUnnamedDoc(key))
        return AutosaveDir() + u'/' + key + QStringLiteral("~.tmp");
    // The name is split at the last "/": a dotted folder ("/srv/www.site/")
    // must not take the "~".
    const qsizetype slash = key.lastIndexOf(u'/');
    const QString folder = key.left(slash + 1);
    QString name = key.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        name += u'~';
    else
        name.insert(dot, u'~');
    return folder + name;
}

QString OriginalNameOf(const QString& copyPath)
{
    const QString dir = AutosaveDir() + u'/';
    const qsizetype slash = copyPath.lastIndexOf(u'/');
    const QString name = copyPath.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (copyPath.startsWith(dir) && slash == dir.size() - 1)
        return dot > 0 ? name.left(dot - 1) : name; // the caption before "~.tmp"
    QString original = name;
    if (dot > 0 && name.at(dot - 1) == u'~')
        original.remove(dot - 1, 1);
    else if (dot < 0 && name.endsWith(u'~'))
        original.chop(1);
    return copyPath.left(slash + 1) + original;
}

int AutosaveIntervalOf(int option)
{
    return option > 0 ? option : 10000;
}

// ------------------------------------------------------------- bookkeeping

void TAutosaver::AdoptListed(const QStringList& copies)
{
    for (const QString& c : copies)
        owned_.insert(c);
}

void TAutosaver::NoteRecovered(const QString& key, const QString& copy)
{
    owned_.insert(copy);
    recovered_.insert(key, copy);
}

void TAutosaver::Forget(const QString& path)
{
    owned_.remove(path);
    for (auto it = recovered_.begin(); it != recovered_.end();) {
        if (it.value() == path)
            it = recovered_.erase(it);
        else
            ++it;
    }
}

void TAutosaver::DocumentSaved(const QString& key)
{
    QStringList stale{AutosaveNameOf(key)};
    if (recovered_.contains(key))
        stale << recovered_.value(key);
    QStringList listed = ReadListedCopies();
    bool changed = false;
    for (const QString& c : stale)
        changed |= owned_.contains(c) && listed.removeAll(c) > 0;
    if (changed && !WriteListed(listed))
        return; // still listed: keep the files too
    for (const QString& c : stale) {
        if (!owned_.contains(c))
            continue;
        QFile::remove(c);
        owned_.remove(c);
    }
    recovered_.remove(key);
}

void TAutosaver::Tick(const QList<TAutosaveDoc>& docs)
{
    if (docs.isEmpty()) {
        DeleteCopies();
        return;
    }
    struct Planned {
        QString Key, Copy;
        QByteArray Bytes;
    };
    QList<Planned> planned;
    for (const TAutosaveDoc& d : docs) {
        if (!d.Modified)
            continue;
        const QString copy = AutosaveNameOf(d.Key);
        const QString folder = FolderOf(copy);
        if (!IsOnFixedDrive(folder))
            continue;
        // A file of that name that we did not write is the user's: never
        // written over (nor, later, deleted).
        if (QFileInfo::exists(copy) && !owned_.contains(copy))
            continue;
        // Characters outside the code page are lost in the copy; a lossy
        // copy beats none.
        planned.append({d.Key, copy, TextForSaving(d.Text)});
    }

    // First the key lists the old and the new copies together, so a kill at
    // any moment of the tick leaves every copy on disk listed.
    const QStringList old = ReadListedCopies();
    QStringList all = old;
    for (const Planned& p : planned)
        AppendUnique(all, p.Copy);
    for (const QString& c : recovered_)
        AppendUnique(all, c);
    if (!WriteListed(all))
        return; // nothing changed; the next tick tries again

    QStringList kept;
    QSet<QString> freshKeys;
    for (const Planned& p : planned) {
        if (p.Copy.startsWith(AutosaveDir() + u'/'))
            QDir().mkpath(AutosaveDir());
        const bool existed = QFileInfo::exists(p.Copy);
        owned_.insert(p.Copy);
        if (WriteFileBytes(p.Copy, p.Bytes)) {
            freshKeys.insert(p.Key);
            AppendUnique(kept, p.Copy);
        } else if (existed) {
            AppendUnique(kept, p.Copy); // the older copy is still whole
        } else {
            owned_.remove(p.Copy);
        }
    }
    // A recovered copy stays while its document is open, modified and has
    // no fresh copy of its own.
    for (auto it = recovered_.begin(); it != recovered_.end();) {
        bool openModified = false;
        for (const TAutosaveDoc& d : docs)
            if (d.Key == it.key() && d.Modified)
                openModified = true;
        if (openModified && !freshKeys.contains(it.key())) {
            AppendUnique(kept, it.value());
            ++it;
        } else {
            it = recovered_.erase(it);
        }
    }
    if (!WriteListed(kept))
        return; // the key still lists them all: remove nothing
    for (const QString& c : all) {
        if (kept.contains(c) || !owned_.contains(c))
            continue;
        QFile::remove(c);
        owned_.remove(c);
    }
}

void TAutosaver::DeleteCopies()
{
    TRegistry r;
    if (!r.KeyExists(AutosaveKey()))
        return;
    for (const QString& c : ReadListedCopies()) {
        if (owned_.contains(c) && QFileInfo(c).isFile()) {
            QFile::remove(c);
            owned_.remove(c);
        }
    }
    recovered_.clear();
    r.DeleteKey(AutosaveKey());
}

// ------------------------------------------------------------- the timer

TAutoSave::TAutoSave(TfmZKLMain* main)
    : QObject(main)
    , main_(main)
{
    setObjectName(QStringLiteral("AutoSave"));
    tmAutoSave = new QTimer(this);
    tmAutoSave->setObjectName(QStringLiteral("tmAutoSave"));
    tmAutoSave->setInterval(AutosaveIntervalOf(main->AppOptions.AutoSaveInt));
    connect(tmAutoSave, &QTimer::timeout, this, &TAutoSave::tmAutoSaveTimer);
}

void TAutoSave::SetInterval(int option)
{
    tmAutoSave->setInterval(AutosaveIntervalOf(option));
}

void TAutoSave::Start()
{
    SetInterval(main_->AppOptions.AutoSaveInt);
    if (main_->ProgramFolderWritable)
        tmAutoSave->start();
}

void TAutoSave::Stop()
{
    tmAutoSave->stop();
}

void TAutoSave::tmAutoSaveTimer()
{
    QList<TAutosaveDoc> docs;
    for (QMdiSubWindow* sub : main_->mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* w = qobject_cast<TfmEditor*>(sub);
        if (!w || w->property("zklClosed").toBool())
            continue;
        const bool modified = w->seEditor->Modified();
        docs.append({DocKey(w), modified ? w->seEditor->Text() : QString(), modified});
    }
    Copies.Tick(docs);
    SaveWorkset(main_, WorksetsDir() + u'/' + kLastWorksetName + QStringLiteral(".wg"), std::nullopt, true);
    StoreExplorerPlace(main_);
}

TAutoSave* AutoSaveOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    if (auto* a = main->findChild<TAutoSave*>(QStringLiteral("AutoSave"), Qt::FindDirectChildrenOnly))
        return a;
    return new TAutoSave(main);
}

void AutosaveDocumentSaved(const QString& key)
{
    if (TAutoSave* a = AutoSaveOf(fmZKLMain))
        a->Copies.DocumentSaved(key);
}

void ForgetAutosaveCopy(const QString& path)
{
    if (TAutoSave* a = AutoSaveOf(fmZKLMain))
        a->Copies.Forget(path);
}

} // namespace zkl

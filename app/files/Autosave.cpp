#include "app/files/Autosave.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/shell/FileExplorer.h"
#include "core/Routines.h"
#include "app/files/FileIdentity.h"
#include "app/files/Saving.h"
#include "app/files/Worksets.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/MemoryTrim.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QTabBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutex>
#include <QPair>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWaitCondition>

#include <deque>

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

// The key's values: a copy's path names it, and its value tells what its
// document knew of its file when the copy was written (FileSnapshotText);
// a copy that has nothing to tell has its path there, as earlier versions
// wrote every value.
QHash<QString, QString> ReadListedValues()
{
    QHash<QString, QString> values;
    TRegistry r;
    if (!r.OpenKeyReadOnly(AutosaveKey()))
        return values;
    for (const QString& c : r.GetValueNames())
        values.insert(c, r.ReadString(c).value_or(QString()));
    return values;
}

bool WriteListed(const QStringList& copies, const QHash<QString, QString>& values)
{
    QList<QPair<QString, QString>> rows;
    for (const QString& c : copies) {
        const QString value = values.value(c);
        rows.append({c, value.isEmpty() ? c : value});
    }
    return TRegistry::RewriteStringKey(AutosaveKey(), rows);
}

// A copy holds the document's text exactly: a last line without a line
// break stays without one (a save adds it, and shows it in the editor; a
// restored document must be the one the user had).
QByteArray CopyBytesOf(const TTextPieces& text, const TTextFormat& format)
{
    QByteArray bytes = PiecesForSaving(text, format);
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (it->isEmpty())
            continue;
        if (it->back() != '\n' && it->back() != '\r' && bytes.endsWith(format.LineBreak))
            bytes.chop(format.LineBreak.size());
        break;
    }
    return bytes;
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

QString FallbackCopyNameOf(const QString& key)
{
    if (IsUnnamedDoc(key))
        return AutosaveNameOf(key);
    // The file's whole path under the folder: the copy names its document.
    return AutosaveDir() + QStringLiteral("/files") + AutosaveNameOf(key);
}

QString OriginalNameOf(const QString& copyPath)
{
    const QString files = AutosaveDir() + QStringLiteral("/files/");
    if (copyPath.startsWith(files))
        return OriginalNameOf(copyPath.mid(files.size() - 1));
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
    return option > 0 ? option : 0;
}

// ------------------------------------------------------------- the job

namespace {

std::function<void(const QString&)>& WriteHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QString StoreProblem()
{
    const QString error = TRegistry::StoreError();
    return error.isEmpty() ? QStringLiteral("хранилище занято другой программой или закрыто для записи") : error;
}

} // namespace

void SetAutosaveWriteHook(std::function<void(const QString& copy)> hook)
{
    WriteHook() = std::move(hook);
}

TAutosaveResult RunAutosaveJob(const TAutosaveJob& job)
{
    TAutosaveResult result;
    const bool store = TRegistry::StoreAvailable();
    const QStringList old = store ? ReadListedCopies() : QStringList();
    QHash<QString, QString> values = store ? ReadListedValues() : QHash<QString, QString>();
    for (const TAutosaveJob::Write& w : job.Writes)
        values.insert(w.Copy, w.KnownFile);
    if (job.NoDocuments) {
        result.All = old;
        result.Listed = store && (!TRegistry().KeyExists(AutosaveKey()) || TRegistry().DeleteKey(AutosaveKey()));
        if (!result.Listed)
            result.StoreError = StoreProblem();
        return result;
    }

    // First the key lists the old and the new copies together, so a kill at
    // any moment of the tick leaves every copy on disk listed.
    QStringList all = old;
    for (const TAutosaveJob::Write& w : job.Writes)
        AppendUnique(all, w.Copy);
    for (const QString& c : job.Keep)
        AppendUnique(all, c);
    for (const auto& [key, copy] : job.Recovered)
        AppendUnique(all, copy);
    result.All = all;
    // The copies are written whether or not the key could be: they are all
    // there is of the text if the program dies.
    result.Listed = store && WriteListed(all, values);

    QStringList kept = job.Keep;
    QSet<QString> fresh;
    for (const TAutosaveJob::Write& w : job.Writes) {
        if (WriteHook())
            WriteHook()(w.Copy);
        if (w.Copy.startsWith(AutosaveDir() + u'/'))
            QDir().mkpath(FolderOf(w.Copy));
        // Characters outside the code page are lost in the copy; a lossy
        // copy beats none.
        QByteArray bytes = CopyBytesOf(w.Text, w.Format);
        int error = 0;
        const bool ok = WriteFileBytes(w.Copy, bytes, w.ModeOf, &error);
        result.Written << ok;
        result.Errors << error;
        QString fallback;
        if (!ok && !IsUnnamedDoc(w.Key) && w.Copy != FallbackCopyNameOf(w.Key)) {
            // The folder beside the file takes no copy (full, read-only,
            // gone): the program's own folder keeps one instead, listed
            // before it is written like every other.
            const QString copy = FallbackCopyNameOf(w.Key);
            AppendUnique(all, copy);
            values.insert(copy, w.KnownFile);
            result.All = all;
            result.Listed = result.Listed && WriteListed(all, values);
            QDir().mkpath(FolderOf(copy));
            if (WriteHook())
                WriteHook()(copy);
            if (WriteFileBytes(copy, bytes, w.ModeOf))
                fallback = copy;
        }
        result.Fallbacks << fallback;
        if (ok || !fallback.isEmpty())
            fresh.insert(w.Key);
        if (ok)
            AppendUnique(kept, w.Copy);
        else if (!fallback.isEmpty())
            AppendUnique(kept, fallback); // newer than any older copy beside the file
        else if (old.contains(FallbackCopyNameOf(w.Key)) && QFileInfo::exists(FallbackCopyNameOf(w.Key)))
            AppendUnique(kept, FallbackCopyNameOf(w.Key)); // the newest copy there is, when it fails too
        else if (w.Existed)
            AppendUnique(kept, w.Copy); // a failed write leaves the older copy whole
        ReleaseInSteps(bytes); // the window must not wait for the free
    }
    // A recovered copy stays while its document is open, modified and has
    // no fresh copy of its own.
    for (const auto& [key, copy] : job.Recovered)
        if (job.OpenModified.contains(key) && !fresh.contains(key))
            AppendUnique(kept, copy);
    result.Kept = kept;
    result.Listed = result.Listed && WriteListed(kept, values);
    if (!result.Listed)
        result.StoreError = StoreProblem();
    return result;
}

// ------------------------------------------------------------- bookkeeping

bool TAutosaver::IsCopyName(const QString& path)
{
    const QString original = OriginalNameOf(path);
    return !path.isEmpty() && original != path
        && (AutosaveNameOf(original) == path || FallbackCopyNameOf(original) == path);
}

void TAutosaver::AdoptListed(const QStringList& copies)
{
    for (const QString& c : copies)
        if (IsCopyName(c))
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
    forgotten_.insert(path); // a running tick must not take it back
    for (auto it = recovered_.begin(); it != recovered_.end();) {
        if (it.value() == path)
            it = recovered_.erase(it);
        else
            ++it;
    }
    DropCopied(path);
}

QStringList TAutosaver::SavedCopies(const QString& key) const
{
    QStringList copies;
    for (const QString& c : {AutosaveNameOf(key), FallbackCopyNameOf(key), recovered_.value(key)})
        if (owned_.contains(c) || writing_.contains(c))
            AppendUnique(copies, c);
    return copies;
}

void TAutosaver::RemoveFiles(const QString& key, const QStringList& copies)
{
    for (const QString& c : copies)
        RemoveOwned(c);
    recovered_.remove(key);
}

void TAutosaver::RemoveOwned(const QString& copy)
{
    // Checked now, on the UI thread: a save may have made the path the
    // user's since the removal was planned.
    if (!owned_.contains(copy))
        return;
    // A copy on a read-only mount stays ours: a later tick writes it again
    // when the mount can take it.
    if (!QFile::remove(copy) && QFileInfo::exists(copy))
        return;
    owned_.remove(copy);
    DropCopied(copy);
}

void TAutosaver::DropCopied(const QString& copy)
{
    for (auto it = copied_.begin(); it != copied_.end();) {
        if (it.value().Copy == copy)
            it = copied_.erase(it);
        else
            ++it;
    }
}

bool TAutosaver::NeedsCopy(const TAutosaveDoc& doc) const
{
    if (!doc.Modified)
        return false;
    const QString copy = AutosaveNameOf(doc.Key);
    const auto it = copied_.constFind(doc.Id);
    return it == copied_.constEnd() || it->Copy != copy || it->Generation != doc.Generation
        || !owned_.contains(copy) || !QFileInfo::exists(copy);
}

TAutosaveJob TAutosaver::Plan(const QList<TAutosaveDoc>& docs)
{
    TAutosaveJob job;
    forgotten_.clear();
    if (docs.isEmpty()) {
        job.NoDocuments = true;
        return job;
    }
    QSet<quintptr> open;
    for (const TAutosaveDoc& d : docs) {
        open.insert(d.Id);
        if (!d.Modified)
            continue;
        job.OpenModified.insert(d.Key);
        QString copy = AutosaveNameOf(d.Key);
        if (!IsOnFixedDrive(FolderOf(copy)))
            continue;
        // A file of that name that we did not write is the user's: never
        // written over (nor, later, deleted). The copy goes to the
        // program's own folder instead.
        bool exists = QFileInfo::exists(copy);
        if (exists && !owned_.contains(copy)) {
            if (IsUnnamedDoc(d.Key))
                continue;
            copy = FallbackCopyNameOf(d.Key);
            exists = QFileInfo::exists(copy);
            if (exists && !owned_.contains(copy))
                continue;
        }
        if (!NeedsCopy(d)) {
            AppendUnique(job.Keep, copy); // still the document's text
            continue;
        }
        if (d.Unread) {
            // An older copy beats none until a later tick reads the text.
            const auto it = copied_.constFind(d.Id);
            if (it != copied_.constEnd() && it->Copy == copy && owned_.contains(copy) && QFileInfo::exists(copy))
                AppendUnique(job.Keep, copy);
            continue;
        }
        job.Writes.append({d.Key, copy, d.Text, d.Format, IsUnnamedDoc(d.Key) ? QString() : d.Key, d.Id,
                           d.Generation, exists, d.KnownFile});
        writing_.insert(copy);
    }
    for (auto it = copied_.begin(); it != copied_.end();) {
        if (open.contains(it.key()))
            ++it;
        else
            it = copied_.erase(it);
    }
    for (auto it = recovered_.cbegin(); it != recovered_.cend(); ++it)
        job.Recovered.append({it.key(), it.value()});
    return job;
}

void TAutosaver::Finish(const TAutosaveJob& job, const TAutosaveResult& result)
{
    QSet<QString> fresh;
    for (qsizetype i = 0; i < job.Writes.size() && i < result.Written.size(); ++i) {
        const TAutosaveJob::Write& w = job.Writes.at(i);
        const QString written = result.Written.at(i) ? w.Copy : result.Fallbacks.value(i);
        if (written.isEmpty() || forgotten_.contains(written))
            continue;
        owned_.insert(written);
        copied_.insert(w.Id, {written, w.Generation});
        fresh.insert(w.Key);
    }
    forgotten_.clear();
    writing_.clear();
    if (job.NoDocuments) {
        if (!result.Listed)
            return;
        for (const QString& c : result.All)
            RemoveOwned(c);
        recovered_.clear();
        return;
    }
    for (auto it = recovered_.begin(); it != recovered_.end();) {
        if (job.OpenModified.contains(it.key()) && !fresh.contains(it.key()))
            ++it;
        else
            it = recovered_.erase(it);
    }
    if (!result.Listed)
        return; // the key may still list the old copies: remove nothing
    for (const QString& c : result.All)
        if (!result.Kept.contains(c))
            RemoveOwned(c);
}

TAutosaveResult TAutosaver::Tick(const QList<TAutosaveDoc>& docs)
{
    const TAutosaveJob job = Plan(docs);
    const TAutosaveResult result = RunAutosaveJob(job);
    Finish(job, result);
    return result;
}

void TAutosaver::DeleteCopies()
{
    // Every copy this run wrote or adopted goes, listed or not (a store
    // that could not record them must not leave them behind).
    const QStringList listed = TRegistry::StoreAvailable() ? ReadListedCopies() : QStringList();
    QStringList ours(owned_.cbegin(), owned_.cend());
    for (const QString& c : listed)
        AppendUnique(ours, c);
    for (const QString& c : ours)
        if (QFileInfo(c).isFile())
            RemoveOwned(c);
    recovered_.clear();
    TRegistry r;
    if (r.KeyExists(AutosaveKey()))
        r.DeleteKey(AutosaveKey());
}

// ------------------------------------------------------------- the worker

// One thread, one job at a time in the order posted: a tick never overlaps
// another, and a saved document's copy leaves the key after any tick that
// was already writing it.
class TAutoSave::Worker : public QThread {
public:
    explicit Worker(TAutoSave* owner) : owner_(owner) {}
    ~Worker() override
    {
        {
            QMutexLocker lock(&mutex_);
            quit_ = true;
            wake_.wakeAll();
        }
        wait();
    }

    void Push(std::function<std::function<void()>()> job)
    {
        QMutexLocker lock(&mutex_);
        jobs_.push_back(std::move(job));
        ++pending_;
        wake_.wakeAll();
        if (!isRunning())
            start();
    }
    void WaitIdle()
    {
        QMutexLocker lock(&mutex_);
        while (pending_ > 0)
            idle_.wait(&mutex_);
    }
    std::function<void()> TakeDone()
    {
        QMutexLocker lock(&mutex_);
        if (done_.empty())
            return {};
        auto d = std::move(done_.front());
        done_.pop_front();
        return d;
    }

protected:
    void run() override
    {
        for (;;) {
            std::function<std::function<void()>()> job;
            {
                QMutexLocker lock(&mutex_);
                while (jobs_.empty() && !quit_)
                    wake_.wait(&mutex_);
                if (jobs_.empty())
                    break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            std::function<void()> done = job();
            {
                QMutexLocker lock(&mutex_);
                done_.push_back(std::move(done));
                --pending_;
                idle_.wakeAll();
            }
            QMetaObject::invokeMethod(owner_, &TAutoSave::DrainResults, Qt::QueuedConnection);
        }
        TRegistry::CloseThreadConnection();
    }

private:
    TAutoSave* owner_;
    QMutex mutex_;
    QWaitCondition wake_, idle_;
    std::deque<std::function<std::function<void()>()>> jobs_;
    std::deque<std::function<void()>> done_;
    int pending_ = 0;
    bool quit_ = false;
};

// ------------------------------------------------------------- the timer

TAutoSave::TAutoSave(TfmZKLMain* main)
    : QObject(main)
    , main_(main)
    , worker_(new Worker(this))
{
    setObjectName(QStringLiteral("AutoSave"));
    tmAutoSave = new QTimer(this);
    tmAutoSave->setObjectName(QStringLiteral("tmAutoSave"));
    tmAutoSave->setInterval(qMax(1, AutosaveIntervalOf(main->AppOptions.AutoSaveInt)));
    connect(tmAutoSave, &QTimer::timeout, this, &TAutoSave::tmAutoSaveTimer);
    // A save wrote the path: it is the user's file from now on, and the
    // saved document's copy is older than the file.
    connect(TDocumentFiles::Instance(), &TDocumentFiles::Written, this,
            [this](const QString& path, const QString& savedKey) {
                Copies.Forget(path);
                if (savedKey.isEmpty())
                    return;
                DocumentSaved(savedKey);
                // Its file holds the text now: no longer unprotected.
                if (unprotected_.remove(savedKey)) {
                    SetCopyProblem(main_->FindDocWindow(savedKey), QString());
                    MarkUnprotectedTabs();
                    if (main_->property("zklAutosaveNote").toString().contains(savedKey))
                        StatusNote(QString());
                }
            });
}

TAutoSave::~TAutoSave()
{
    // Jobs already posted still run (as they would have before a crash);
    // their ends on this thread do not.
    delete worker_;
}

void TAutoSave::SetInterval(int option)
{
    const int ms = AutosaveIntervalOf(option);
    if (ms <= 0) {
        tmAutoSave->stop();
        return;
    }
    tmAutoSave->setInterval(ms);
    if (enabled_ && !tmAutoSave->isActive())
        tmAutoSave->start();
}

void TAutoSave::Start()
{
    // A store unusable from the start was reported by the start-up; autosave
    // speaks only of a store that fails later.
    storeWarned_ = !TRegistry::StoreAvailable();
    enabled_ = main_->ProgramFolderWritable;
    SetInterval(main_->AppOptions.AutoSaveInt);
}

void TAutoSave::Stop()
{
    enabled_ = false;
    tmAutoSave->stop();
    // A tick still reading writes nothing: the shut-down removes the copies.
    if (reading_) {
        reading_ = false;
        readings_.clear();
        tickRunning_ = false;
    }
    // The shut-down removes the copies next: the worker's last writes and
    // their ends come first.
    WaitIdle();
}

void TAutoSave::Post(std::function<std::function<void()>()> job)
{
    worker_->Push(std::move(job));
}

void TAutoSave::DrainResults()
{
    while (std::function<void()> done = worker_->TakeDone())
        done();
}

void TAutoSave::WaitIdle()
{
    if (reading_)
        ContinueReading(true);
    worker_->WaitIdle();
    DrainResults();
}

void TAutoSave::StoreFailed(const QString& error)
{
    if (storeWarned_)
        return;
    storeWarned_ = true;
    // Told where the user sees it, without stopping their typing.
    StatusNote(FormatText(QStringLiteral("Автосохранение не может записать список резервных копий в хранилище "
                                         "настроек (%s): после сбоя программа не найдёт копии сама."),
                          {error}));
}

void TAutoSave::ReportCopies(const TAutosaveJob& job, const TAutosaveResult& result)
{
    QStringList failed, back;
    for (qsizetype i = 0; i < job.Writes.size() && i < result.Written.size(); ++i) {
        const TAutosaveJob::Write& w = job.Writes.at(i);
        TfmEditor* window = main_->FindDocWindow(w.Key);
        if (result.Written.at(i)) {
            if (unprotected_.remove(w.Key)) {
                back << w.Key;
                SetCopyProblem(window, QString());
            }
            continue;
        }
        const QString fallback = result.Fallbacks.value(i);
        // Once per document and state (copied to the program's folder, or
        // nowhere), until its copy can be written again: a fallback that
        // fails later leaves the text bare, and that is told too.
        const bool nowhere = fallback.isEmpty();
        if (unprotected_.contains(w.Key) && CopyProblemOf(window).isEmpty() != nowhere)
            continue;
        unprotected_.insert(w.Key);
        const QString cause = WriteErrorText(result.Errors.value(i));
        // Only a copy that is nowhere leaves the text unprotected; a save
        // of the user's that fails then says so again.
        if (!nowhere) {
            failed << FormatText(QStringLiteral("Автосохранение не может записать резервную копию документа "
                                                "\"%s\" рядом с ним (%s): причина — %s.\n\rКопия записывается в "
                                                "папку программы: %s"),
                                 {w.Key, w.Copy, cause, fallback});
            SetCopyProblem(window, QString());
        } else {
            failed << FormatText(QStringLiteral("Автосохранение не может записать резервную копию документа "
                                                "\"%s\" (%s): причина — %s.\n\rТекст этого документа не защищен от "
                                                "сбоя: сохраните его."),
                                 {w.Key, w.Copy, cause});
            SetCopyProblem(window, failed.last());
        }
    }
    MarkUnprotectedTabs();
    if (!back.isEmpty())
        StatusNote(FormatText(QStringLiteral("Автосохранение снова записывает резервную копию документа \"%s\"."),
                              {back.join(QStringLiteral("\", \""))}));
    // Never a box on a timer: it would take the keys the user is typing
    // (a Ctrl+S among them). The status line says it, the tab shows it.
    // All of it on one line: where the copy goes, or that none protects
    // the text, is the point.
    if (!failed.isEmpty())
        StatusNote(DisplayText(failed.first()).replace(u'\n', u' '));
}

void TAutoSave::MarkUnprotectedTabs()
{
    QTabBar* tabs = main_->tcChildrenTabs;
    for (TfmEditor* w : main_->DocWindows()) {
        const int idx = main_->DocListIndex(DocKey(w));
        if (idx < 0 || idx >= tabs->count())
            continue;
        const QString problem = CopyProblemOf(w);
        tabs->setTabTextColor(idx, problem.isEmpty() ? QColor() : QColor(0xB0, 0x00, 0x00));
        tabs->setTabToolTip(idx, problem.isEmpty() ? DocKey(w) : DocKey(w) + u'\n' + DisplayText(problem));
    }
}

void TAutoSave::StatusNote(const QString& text)
{
    // The panel shows what fits beside the others; all of it on hover.
    if (main_->StatusPanels.size() > 9) {
        main_->StatusPanels[9]->setText(text);
        main_->StatusPanels[9]->setToolTip(text);
    }
    main_->setProperty("zklAutosaveNote", text);
}

namespace {

// Counts the text changes of an editor, from the first tick that sees it;
// an editor not seen before has no copy yet, so it is copied anyway.
quint64 GenerationOf(TSynEdit* editor, quintptr& id)
{
    static quintptr lastId = 0;
    QVariant v = editor->property("zklAutosaveId");
    if (!v.isValid()) {
        v = QVariant::fromValue(quint64(++lastId));
        editor->setProperty("zklAutosaveId", v);
        editor->setProperty("zklTextGeneration", quint64(0));
        QObject::connect(editor, &QsciScintilla::textChanged, editor, [editor] {
            editor->setProperty("zklTextGeneration", editor->property("zklTextGeneration").toULongLong() + 1);
        });
    }
    id = quintptr(v.toULongLong());
    return editor->property("zklTextGeneration").toULongLong();
}

// The open documents in the order they were opened, as a tick sees them
// (no text read).
std::vector<std::pair<TfmEditor*, TAutosaveDoc>> OpenDocuments(TfmZKLMain* main)
{
    std::vector<std::pair<TfmEditor*, TAutosaveDoc>> docs;
    for (QMdiSubWindow* sub : main->mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* w = qobject_cast<TfmEditor*>(sub);
        // A document shown cut is never written anywhere, copies included.
        if (!w || w->property("zklClosed").toBool() || w->LinesCut())
            continue;
        TAutosaveDoc d;
        d.Key = DocKey(w);
        d.Modified = w->seEditor->Modified();
        // A document whose file's state is not known (restored from an
        // earlier version's copy) has nothing to tell its copy.
        if (const std::optional<TFileSnapshot> known = KnownFileOf(w);
            known && !w->FileName.isEmpty() && !KnownFileUnsure(w))
            d.KnownFile = FileSnapshotText(*known);
        d.Generation = GenerationOf(w->seEditor, d.Id);
        docs.emplace_back(w, std::move(d));
    }
    return docs;
}

} // namespace

void TAutoSave::tmAutoSaveTimer()
{
    // A tick still reading or writing (a huge document, a slow disk) is not
    // overlapped: this one is skipped and the next takes the changes.
    if (!tickRunning_) {
        tickRunning_ = true;
        reading_ = true;
        readings_.clear();
        savedWhileReading_.clear();
        for (auto& [w, d] : OpenDocuments(main_)) {
            if (!Copies.NeedsCopy(d))
                continue;
            Reading r;
            r.Window = w;
            r.Key = d.Key;
            r.Snapshot = std::make_unique<TTextSnapshot>(w->seEditor);
            readings_.push_back(std::move(r));
        }
        ContinueReading();
    }
    PostLastWorkset();
    StoreExplorerPlace(main_);
}

void TAutoSave::PostLastWorkset()
{
    // Written on the worker: the write waits for the disk (a flush behind a
    // big copy), the window must not. One at a time; a tick that finds one
    // still waiting leaves it to the next.
    if (worksetPosted_)
        return;
    worksetPosted_ = true;
    const QList<TWorksetLine> lines = WorksetLinesOf(main_);
    const bool writable = main_->ProgramFolderWritable;
    Post([this, lines, writable]() -> std::function<void()> {
        QMutexLocker lock(&worksetMutex_);
        if (!worksetStopped_)
            WriteWorksetFile(ReservedWorksetPath(), lines, std::nullopt, writable);
        return [this] { worksetPosted_ = false; };
    });
}

void TAutoSave::StopWorksetWrites()
{
    QMutexLocker lock(&worksetMutex_);
    worksetStopped_ = true;
}

void TAutoSave::ContinueReading(bool all)
{
    if (!reading_)
        return;
    // The window's thread copies the texts a slice at a time, beside
    // typing; the copies are encoded and written by the worker.
    QElapsedTimer clock;
    clock.start();
    for (Reading& r : readings_) {
        if (r.Done)
            continue;
        if (!r.Window || r.Snapshot->Lost()) {
            r.Done = true;
            r.Snapshot.reset();
            continue;
        }
        const qint64 left = all ? 1000000000 : TTextSnapshot::kBesideTypingNs - clock.nsecsElapsed();
        const qint64 before = r.Snapshot->Copied();
        if (left <= 0 || !r.Snapshot->StepNs(left)) {
            if (!all) {
                // No progress: the memory for the next slice is not ready yet.
                const bool waiting = left > 0 && r.Snapshot->Copied() == before;
                QTimer::singleShot(waiting ? 1 : 0, this, [this] { ContinueReading(); });
                return;
            }
            r.Snapshot->Finish();
            if (!r.Snapshot->Complete()) {
                r.Done = true;
                continue;
            }
        }
        // Read whole at this moment: the copy is of the text as it stands
        // now, and its count of changes says so.
        quintptr id = 0;
        r.Generation = GenerationOf(r.Window->seEditor, id);
        r.Text = r.Snapshot->Take();
        r.Snapshot.reset();
        r.Done = r.Read = true;
    }
    PostTick();
}

void TAutoSave::PostTick()
{
    reading_ = false;
    QList<TAutosaveDoc> docs;
    for (auto& [w, d] : OpenDocuments(main_)) {
        d.Unread = true;
        for (Reading& r : readings_) {
            // A save since the read made that text older than the file.
            if (r.Window != w || !r.Read || savedWhileReading_.contains(r.Key) || savedWhileReading_.contains(d.Key))
                continue;
            d.Text = std::move(r.Text);
            d.Generation = r.Generation;
            d.Format = w->Format;
            d.Unread = false;
        }
        docs.append(d);
    }
    readings_.clear();
    savedWhileReading_.clear();
    TAutosaveJob job = Copies.Plan(docs);
    docs.clear();
    Post([this, job]() mutable -> std::function<void()> {
        const TAutosaveResult result = RunAutosaveJob(job);
        for (TAutosaveJob::Write& w : job.Writes)
            w.Text.clear(); // freed here, not on the UI thread
        return [this, job, result] {
            tickRunning_ = false;
            Copies.Finish(job, result);
            ReportCopies(job, result);
            if (!result.Listed)
                StoreFailed(result.StoreError);
        };
    });
}

void TAutoSave::DocumentSaved(const QString& key)
{
    if (reading_)
        savedWhileReading_.insert(key);
    const QStringList copies = Copies.SavedCopies(key);
    if (copies.isEmpty())
        return;
    Post([this, key, copies]() -> std::function<void()> {
        QStringList listed = TRegistry::StoreAvailable() ? ReadListedCopies() : QStringList();
        bool changed = false;
        for (const QString& c : copies)
            changed |= listed.removeAll(c) > 0;
        const bool ok = !changed || WriteListed(listed, ReadListedValues());
        return [this, key, copies, ok] {
            if (ok)
                Copies.RemoveFiles(key, copies); // still listed otherwise: the files stay too
        };
    });
}

TAutoSave* AutoSaveOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    if (auto* a = main->findChild<TAutoSave*>(QStringLiteral("AutoSave"), Qt::FindDirectChildrenOnly))
        return a;
    return new TAutoSave(main);
}

} // namespace zkl

#include "app/files/Saving.h"
#include "core/DocumentFile.h"
#include "core/FileWalk.h"

#include "core/SafeFileDialog.h"
#include "core/Settings.h"
#include "app/files/FileIdentity.h"
#include "app/files/PositionHistory.h"
#include "app/files/RecentFiles.h"
#include "app/files/Worksets.h"
#include "app/tools/MacroCommands.h"
#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "core/LongWork.h"
#include "core/MenuRefill.h"
#include "core/Stores.h"
#include "core/Routines.h"
#include "app/mainwindow/MainWindow.h"
#include "highlight/LangCodes.h"
#include "platform/CodePage.h"
#include "platform/MemoryTrim.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRandomGenerator>

#include <cerrno>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zkl {

namespace {

const TAppOptions* savingOptions = nullptr;
SaveFileChooser saveFileChooser;
SavingDialogRunner savingDialogRunner;

QString AskSavePath(TfmEditor* window, const QString& proposed)
{
    if (saveFileChooser)
        return saveFileChooser(window, proposed);
    QString selected = TfmZKLMain::FileDialogFilters().value(1);
    // It asks before writing over an existing file (default "Нет").
    TFileDialog dialog(window, QString(), QString(), TfmZKLMain::FileDialogFilters().join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.selectNameFilter(selected);
    if (!window->FileName.isEmpty())
        dialog.setDirectory(QFileInfo(window->FileName).absolutePath());
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// Another open document with this file, whatever path reached it.
TfmEditor* OtherDocWithFile(TfmEditor* window, const QString& path)
{
    return fmZKLMain ? DocumentWithFile(fmZKLMain->DocWindows(), path, window) : nullptr;
}

// Another program wrote the file since the document last read or wrote
// it: the save asks before writing over that. True to go on.
bool ConfirmOverwrite(TfmEditor* window)
{
    const std::optional<TFileSnapshot> known = KnownFileOf(window);
    const TFileSnapshot now = TakeFileSnapshot(window->FileName);
    // The name became a link to a file elsewhere: a save would write into
    // that file, never the one the document read.
    if (now.Exists && !now.LinkTarget.isEmpty() && now.LinkTarget != ReadLinkTargetOf(window)) {
        if (fmZKLMain)
            fmZKLMain->ShowDocWindow(DocKey(window), false);
        return ShowGuardedMessage(MsgKind::Confirmation,
                                  FormatText(QStringLiteral("Файл \"%s\" заменен ссылкой на файл \"%s\"!\n\rЗаписать "
                                                            "текст документа в файл, на который указывает ссылка?"),
                                             {window->FileName, now.LinkTarget}),
                                  MsgButtons::OkCancel, MsgAnswer::Cancel, window)
            == MsgAnswer::Ok;
    }
    // Restored from a copy that does not say what the file held then: a
    // change since cannot be ruled out.
    const bool unsure = KnownFileUnsure(window) && now.Exists;
    if (!unsure && (!known || !now.Exists || now == *known))
        return true;
    if (fmZKLMain)
        fmZKLMain->ShowDocWindow(DocKey(window), false);
    return ShowGuardedMessage(MsgKind::Confirmation,
                              FormatText(unsure ? QStringLiteral("Документ \"%s\" восстановлен из резервной копии, по "
                                                                 "которой нельзя узнать, каким был файл, когда она была "
                                                                 "сделана: файл мог быть изменен другой программой!\n\r"
                                                                 "Записать текст документа поверх файла?")
                                                : QStringLiteral("Файл \"%s\" был изменен другой программой после "
                                                                 "того, как документ был прочитан или сохранен!\n\r"
                                                                 "Записать текст документа поверх этих изменений?"),
                                         {window->FileName}),
                              MsgButtons::OkCancel, MsgAnswer::Cancel, window)
        == MsgAnswer::Ok;
}

} // namespace

QByteArray TextForSaving(const QString& text, const TTextFormat& format)
{
    return Utf8ForSaving(text.toUtf8(), format);
}

QByteArray Utf8ForSaving(const QByteArray& editorUtf8, const TTextFormat& format)
{
    return PiecesForSaving(TTextPieces{editorUtf8}, format);
}

namespace {

// Where the first character Windows-1251 cannot hold stands: byte `at` of
// piece `index`. Lines are counted as FindUnsavableChar counts them.
TUnsavableChar UnsavableAt(const TTextPieces& pieces, size_t index, qsizetype at)
{
    TUnsavableChar found;
    found.Line = 1;
    char prev = 0;
    for (size_t i = 0; i <= index; ++i) {
        const char* s = pieces[i].constData();
        const qsizetype end = i == index ? at : pieces[i].size();
        for (qsizetype k = 0; k < end; ++k) {
            if (s[k] == '\n' || (prev == '\r' && s[k] != '\n'))
                ++found.Line;
            prev = s[k];
        }
    }
    if (prev == '\r')
        ++found.Line;
    const QByteArray& p = pieces[index];
    const int n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(p.constData()), at, p.size());
    found.Char = QString::fromUtf8(p.constData() + at, qMax(1, n));
    return found;
}

} // namespace

QByteArray PiecesForSaving(const TTextPieces& pieces, const TTextFormat& format, std::optional<TUnsavableChar>* bad)
{
    if (bad)
        bad->reset();
    // The text as the editor holds it, the last line ended by a line break.
    size_t last = pieces.size();
    while (last > 0 && pieces[last - 1].isEmpty())
        --last;
    if (last == 0)
        return {};
    const char end = pieces[last - 1].back();
    const bool ended = end == '\n' || end == '\r';
    qsizetype size = PiecesSize(pieces);
    QByteArray out;
    if (format.Encoding == TTextEncoding::Utf8) {
        out.reserve(size + format.LineBreak.size() + 3);
        if (format.Bom)
            out += "\xEF\xBB\xBF";
        for (size_t i = 0; i < last; ++i)
            out += pieces[i];
    } else {
        out.reserve(size + format.LineBreak.size());
        for (size_t i = 0; i < last; ++i) {
            qsizetype badAt = -1;
            if (last == 1)
                out = Utf8ToCp1251(pieces[i], &badAt);
            else
                out += Utf8ToCp1251(pieces[i], &badAt);
            if (bad && badAt >= 0 && !*bad)
                *bad = UnsavableAt(pieces, i, badAt);
        }
    }
    if (!ended)
        out += format.LineBreak;
    return out;
}

std::optional<TUnsavableChar> FindUnsavableChar(const QString& text)
{
    qsizetype bad = -1;
    EncodeCp1251(text, &bad);
    if (bad < 0 || bad >= text.size())
        return std::nullopt;
    TUnsavableChar found;
    const bool pair = text.at(bad).isHighSurrogate() && bad + 1 < text.size() && text.at(bad + 1).isLowSurrogate();
    found.Char = text.mid(bad, pair ? 2 : 1);
    found.Line = 1;
    for (qsizetype i = 0; i < bad; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= bad || text.at(i + 1) != QLatin1Char('\n'))))
            ++found.Line;
    }
    return found;
}

QString UnholdableCharText(const QString& ch)
{
    return FormatText(QStringLiteral("Символ \"%s\" нельзя записать в кодировке Windows-1251, в которой сохраняется "
                                     "этот документ!\n\rСимвол не вставлен."),
                      {ch});
}

QString UnsavableCharText(const TUnsavableChar& found)
{
    return FormatText(QStringLiteral("Символ \"%s\" в строке %s нельзя записать в кодировке Windows-1251!\n\r"
                                     "Замените или удалите его, затем сохраните файл снова."),
                      {found.Char, QString::number(found.Line)});
}

QString CannotSaveText(const QString& path)
{
    return FormatText(
        QStringLiteral("Не удается сохранить файл:\n\r%s\n\r\n\rУ Вас может не хватать прав на выполнение данного "
                       "действия, файл может находиться на носителе, на который запрещена запись, или же у файла "
                       "могут быть выставлены атрибуты \"Скрытый\" или \"Только чтение\"!"),
        {path});
}

QString BackupNameOf(const QString& path)
{
    return path + QStringLiteral(".bkp");
}

namespace {

WriteFaultHook& Fault()
{
    static WriteFaultHook hook;
    return hook;
}

int WriteFault(const QString& path)
{
    return Fault() ? Fault()(path) : 0;
}

// Written a piece at a time, so a stopped save ends soon (ECANCELED).
int WriteAll(int fd, const char* data, qsizetype size, const std::atomic_bool* stop = nullptr)
{
    constexpr qsizetype kPiece = 4 << 20;
    while (size > 0) {
        if (stop && *stop)
            return ECANCELED;
        const ssize_t n = ::write(fd, data, size_t(qMin(size, kPiece)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

// A new hidden file beside the target, made with the process's own mask
// like any new file; the caller owns the descriptor.
int MakeTempBeside(const QString& target, QByteArray& tempName)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                     + QStringLiteral(".zkl") + QString::number(QRandomGenerator::global()->generate(), 36));
        const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

// Writes the bytes into a new file beside the target and syncs it; the
// file stays under its temporary name. 0 or the errno of the failure.
int WriteTempCopy(const QString& target, const QByteArray& bytes, const struct stat* like, QByteArray& tempName,
                  const std::atomic_bool* stop = nullptr)
{
    const int fd = MakeTempBeside(target, tempName);
    if (fd < 0)
        return -fd;
    int err = 0;
    if (like) {
        // The copy stands in for the file: its owner (where we may) and mode.
        if (::fchown(fd, like->st_uid, like->st_gid) != 0) {
            // Not ours to give away: the copy keeps us as its owner.
        }
        if (::fchmod(fd, like->st_mode & 07777) != 0)
            err = errno;
    }
    if (!err)
        err = WriteAll(fd, bytes.constData(), bytes.size(), stop);
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err)
        ::unlink(tempName.constData());
    return err;
}

// A file with more names than one is rewritten in place, so every name
// keeps sharing the text. The old text is first copied beside it: a write
// that fails half way is undone from that copy, which is kept when even
// that fails.
int WriteInPlace(const QByteArray& target, const QByteArray& bytes, const struct stat& st, const std::atomic_bool* stop)
{
    QFile old(QFile::decodeName(target));
    if (!OpenRegularFile(old))
        return EACCES;
    const QByteArray before = old.readAll();
    if (old.error() != QFileDevice::NoError)
        return EIO;
    old.close();
    QByteArray safeName;
    if (const int err = WriteTempCopy(QFile::decodeName(target), before, &st, safeName, stop))
        return err;
    // Stopped before the file is touched; once its writing begins it ends,
    // as a file put back would still look changed by another program.
    if (stop && *stop) {
        ::unlink(safeName.constData());
        return ECANCELED;
    }
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        ::unlink(safeName.constData());
        return err;
    }
    int err = WriteAll(fd, bytes.constData(), bytes.size());
    if (!err && ::ftruncate(fd, off_t(bytes.size())) != 0)
        err = errno;
    if (!err && ::fsync(fd) != 0)
        err = errno;
    bool restored = !err;
    if (err && ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, before.constData(), before.size()) == 0
        && ::ftruncate(fd, off_t(before.size())) == 0 && ::fsync(fd) == 0)
        restored = true;
    ::close(fd);
    if (restored)
        ::unlink(safeName.constData());
    return err;
}

} // namespace

void SetWriteFaultHook(WriteFaultHook hook)
{
    Fault() = std::move(hook);
}

QString WriteErrorText(int error)
{
    struct Cause {
        int Code;
        const char* Name;
        const char* Text;
    };
    static const Cause causes[] = {
        {ENOSPC, "ENOSPC", "на носителе не осталось свободного места"},
        {EDQUOT, "EDQUOT", "исчерпана дисковая квота пользователя"},
        {EROFS, "EROFS", "носитель подключен только для чтения"},
        {EACCES, "EACCES", "нет прав на запись в файл или его папку"},
        {EPERM, "EPERM", "система не разрешает изменять этот файл"},
        {ENOENT, "ENOENT", "папка файла не существует"},
        {ENOTDIR, "ENOTDIR", "часть пути не является папкой"},
        {EISDIR, "EISDIR", "по этому пути находится папка"},
        {EIO, "EIO", "ошибка ввода-вывода на носителе"},
        {EFBIG, "EFBIG", "файл слишком велик для этого носителя"},
        {ENAMETOOLONG, "ENAMETOOLONG", "слишком длинное имя файла"},
        {ETXTBSY, "ETXTBSY", "файл занят другой программой"},
        {EBUSY, "EBUSY", "файл занят другой программой"},
        {EMFILE, "EMFILE", "открыто слишком много файлов"},
    };
    for (const Cause& c : causes)
        if (c.Code == error)
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.Text), QLatin1String(c.Name));
    return QStringLiteral("системная ошибка номер %1").arg(error);
}

QString CannotSaveText(const QString& path, int error)
{
    // A folder that is not there is the whole cause: no right, medium or
    // attribute of the file is to blame.
    if (error == ENOENT || error == ENOTDIR)
        return FormatText(QStringLiteral("Не удается сохранить файл:\n\r%s\n\r\n\rПапка \"%s\" не существует (%s)."),
                          {path, QFileInfo(path).absolutePath(),
                           error == ENOENT ? QStringLiteral("ENOENT") : QStringLiteral("ENOTDIR")});
    QString text = CannotSaveText(path);
    if (error != 0)
        text += QStringLiteral("\n\r\n\rПричина: ") + WriteErrorText(error) + u'.';
    return text;
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes, const QString& modeOf, int* error,
                    const std::atomic_bool* stop)
{
    auto fail = [&](int e) {
        if (error)
            *error = e;
        return false;
    };
    if (error)
        *error = 0;
    // A link is followed: the file it names is the one written.
    QString target = path;
    if (QFileInfo(path).isSymLink()) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            target = canonical;
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const IFileSystemProbe& probe = FileSystemProbe();
    if (!QFileInfo(folder).isDir())
        return fail(ENOENT);
    if (probe.IsReadOnlyMount(folder))
        return fail(EROFS);
    if (!probe.HasWriteBit(folder))
        return fail(EACCES);
    if (info.exists() && info.isDir())
        return fail(EISDIR);
    if (info.exists() && IsReadOnlyFile(target))
        return fail(EACCES);
    if (const int fault = WriteFault(target))
        return fail(fault);
    const QByteArray name = QFile::encodeName(target);
    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (exists && st.st_nlink > 1) {
        if (const int e = WriteInPlace(name, bytes, st, stop))
            return fail(e);
        return true;
    }
    struct stat like {};
    const struct stat* likePtr = nullptr;
    if (!modeOf.isEmpty() && ::stat(QFile::encodeName(modeOf).constData(), &like) == 0) {
        if (exists) {
            like.st_uid = st.st_uid;
            like.st_gid = st.st_gid;
        } else {
            like.st_uid = uid_t(-1);
            like.st_gid = gid_t(-1);
        }
        likePtr = &like;
    } else if (exists) {
        likePtr = &st;
    }
    QByteArray tempName;
    if (const int e = WriteTempCopy(target, bytes, likePtr, tempName, stop))
        return fail(e);
    // Stopped before the copy takes the file's place: the file stays whole.
    if (stop && *stop) {
        ::unlink(tempName.constData());
        return fail(ECANCELED);
    }
    if (::rename(tempName.constData(), name.constData()) != 0) {
        const int e = errno;
        ::unlink(tempName.constData());
        return fail(e);
    }
    return true;
}

bool MakeBackup(const QString& path, const std::atomic_bool* stop)
{
    QFile source(path);
    if (!source.exists())
        return true;
    if (!OpenRegularFile(source))
        return false;
    // Written safely too, so a failed copy keeps the older backup.
    return WriteFileBytes(BackupNameOf(path), source.readAll(), path, nullptr, stop);
}

void SetSavingOptions(const TAppOptions* options)
{
    savingOptions = options;
}

void SetSaveFileChooser(SaveFileChooser chooser)
{
    saveFileChooser = std::move(chooser);
}

void SetSavingDialogRunner(SavingDialogRunner runner)
{
    savingDialogRunner = std::move(runner);
}

int RunSavingDialog(QDialog* dialog, bool unasked)
{
    if (savingDialogRunner)
        return savingDialogRunner(dialog);
    return unasked ? RunGuardedDialog(dialog) : dialog->exec();
}

namespace {

// From this size on, a save encodes and writes off the window's thread.
constexpr qint64 kBackgroundSave = 1 << 20;

int savesRunning = 0;
QList<QPointer<QWidget>> closeWhenSaved;
int saveProgressDelayMs = 300;

// One save of a document: its text read a slice at a time, the work on it
// done off the window's thread for a big one while the window paints and
// shows the progress. Input waits meanwhile (keys and clicks come after the
// save, none is lost), so the document cannot be closed or saved again
// under the save; an edit that comes anyway (a timer's) is seen, and the
// document then stays modified. A save that runs long shows a progress
// window, which takes the input then: its "&Отмена" stops the save before
// the new text takes the file's place.
class TSaveRun {
public:
    // A save of the document in `window` to `path`, in the document's code
    // page unless `format` names another.
    TSaveRun(TfmEditor* window, const QString& path, std::optional<TTextFormat> format = std::nullopt)
        : window_(window), snapshot_(window->seEditor), path_(path), existed_(QFileInfo::exists(path)),
          format_(std::move(format))
    {
        work_.emplace(fmZKLMain ? static_cast<QWidget*>(fmZKLMain) : window, QStringLiteral("Сохранение"),
                      QStringLiteral("Сохранение..."), QStringLiteral("fmSaveProgress"), saveProgressDelayMs);
    }
    ~TSaveRun() { End(); }
    // The progress put away (before a message about the save).
    void End()
    {
        if (work_) {
            stopped_ = work_->Stopped();
            work_.reset();
        }
        if (!std::exchange(shown_, false))
            return;
        if (fmZKLMain) {
            fmZKLMain->pbStatus->setRange(0, 100);
            fmZKLMain->ShowProgressMessage(QString());
        }
        QApplication::restoreOverrideCursor();
        if (--savesRunning == 0) {
            // Closes asked for during the save, now that it is done.
            const auto widgets = std::exchange(closeWhenSaved, {});
            for (const QPointer<QWidget>& w : widgets)
                if (w)
                    QTimer::singleShot(0, w, [w] { w->close(); });
        }
    }
    bool Alive() const { return !window_.isNull(); }
    // The user stopped the save.
    bool Stopped() const { return work_ ? work_->Stopped() : stopped_; }
    // The document's text was edited after it was read.
    bool Changed() const { return snapshot_.ChangedSinceComplete(); }

    // Reads the text and makes the bytes to save; tells the user and gives
    // false when the text cannot be saved in the document's code page or
    // the user stopped the save (or the window went away).
    bool TakeBytes()
    {
        if (ReadBytes())
            return true;
        if (Stopped() && Alive())
            TellStopped();
        return false;
    }
    // Writes the bytes (with the backup first when asked); the errno of a
    // failure goes to `error`, ECANCELED when the user stopped the save (and
    // was told so).
    bool Write(bool backup, int& error)
    {
        bool written = false;
        Run([&](const std::atomic_bool& stop) {
            if (backup)
                MakeBackup(path_, &stop); // a backup that cannot be made is skipped
            written = WriteFileBytes(path_, bytes_, QString(), &error, &stop);
            ReleaseInSteps(bytes_); // freed here, the window not waiting for it
        });
        if (!written && error == ECANCELED && Alive())
            TellStopped();
        return written;
    }

private:
    bool ReadBytes()
    {
        for (qint64 before = snapshot_.Copied(); !snapshot_.Step(); before = snapshot_.Copied()) {
            if (snapshot_.Lost())
                return false;
            Show();
            const qint64 total = qMax<qint64>(1, snapshot_.Total());
            if (fmZKLMain)
                fmZKLMain->pbStatus->setValue(int(100 * snapshot_.Copied() / total));
            if (!work_->Step(snapshot_.Copied(), total) || !Alive())
                return false;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (snapshot_.Copied() == before)
                QThread::msleep(1); // the memory for the next slice is not ready yet
        }
        TTextPieces pieces = snapshot_.Take();
        aside_ = PiecesSize(pieces) >= kBackgroundSave;
        const TTextFormat format = format_.value_or(window_->Format);
        const bool check = format.Encoding == TTextEncoding::Cp1251;
        std::optional<TUnsavableChar> bad;
        Run([&](const std::atomic_bool&) {
            bytes_ = PiecesForSaving(pieces, format, check ? &bad : nullptr);
            pieces.clear(); // freed here
        });
        if (!Alive() || Stopped())
            return false;
        if (bad) {
            ShowGuardedMessage(MsgKind::Error, UnsavableCharText(*bad), MsgButtons::Ok, MsgAnswer::Ok, window_);
            return false;
        }
        return true;
    }
    // Tells that the save was stopped and what is on the disk.
    void TellStopped()
    {
        End();
        ShowGuardedMessage(MsgKind::Information,
                           FormatText(existed_ ? QStringLiteral("Сохранение файла \"%s\" прервано.\n\rФайл на диске "
                                                                "остался прежним.")
                                               : QStringLiteral("Сохранение файла \"%s\" прервано.\n\rФайл не создан."),
                                      {path_}),
                           MsgButtons::Ok, MsgAnswer::Ok, window_);
    }
    void Show()
    {
        if (shown_)
            return;
        shown_ = true;
        ++savesRunning;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (fmZKLMain) {
            fmZKLMain->ShowProgressMessage(QStringLiteral("Сохранение..."));
            fmZKLMain->pbStatus->setRange(0, 100);
            fmZKLMain->pbStatus->setValue(0);
        }
    }
    // The work at once for a small text; for a big one on a thread of its
    // own while the window's events go on.
    void Run(const std::function<void(const std::atomic_bool& stop)>& work)
    {
        if (!aside_) {
            work(std::atomic_bool(false));
            return;
        }
        Show();
        if (fmZKLMain)
            fmZKLMain->pbStatus->setRange(0, 0); // busy: the writing's end is not known in advance
        work_->RunAside(work);
    }

    QPointer<TfmEditor> window_;
    TTextSnapshot snapshot_;
    const QString path_;
    const bool existed_;
    const std::optional<TTextFormat> format_;
    QByteArray bytes_;
    bool aside_ = false;
    bool shown_ = false;
    std::optional<TLongWork> work_;
    bool stopped_ = false;
};

// A save leaves the last line ended by a line break: the editor gets it
// too, so it shows what the file holds.
void EndWithLineBreak(TfmEditor* window)
{
    TSynEdit* e = window->seEditor;
    const long length = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length == 0)
        return;
    const char last = char(e->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, length - 1));
    if (last == '\n' || last == '\r')
        return;
    const QByteArray lineBreak = window->Format.LineBreak.isEmpty() ? QByteArray("\n") : window->Format.LineBreak;
    const bool readOnly = e->ReadOnly();
    if (readOnly)
        e->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0);
    e->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, lineBreak.size(), lineBreak.constData());
    if (readOnly)
        e->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1);
}

// A failed save of a document whose autosave copy cannot be written either
// says so again: nothing keeps its text from a crash.
QString CopyProblemNote(TfmEditor* window)
{
    const QString problem = CopyProblemOf(window);
    if (problem.isEmpty())
        return {};
    if (fmZKLMain)
        fmZKLMain->SetStatusPanel(9, DisplayText(problem).section(u'\n', 0, 0));
    return QStringLiteral("\n\r\n\r") + problem;
}

} // namespace

void SetSaveProgressDelay(int ms)
{
    saveProgressDelayMs = qMax(0, ms);
}

bool SaveInProgress()
{
    return savesRunning > 0;
}

void CloseWhenSaved(QWidget* widget)
{
    if (widget && !closeWhenSaved.contains(widget))
        closeWhenSaved << widget;
}

namespace {

// The save that did not happen is told where the user sees it once its
// box is gone: the status line and the document's tab. A later save of
// the same file takes the note away.
void NoteSaveOutcome(TfmEditor* window, const QString& path, bool saved, const QString& cause = QString())
{
    if (!fmZKLMain || !window)
        return;
    const QString head = FormatText(QStringLiteral("Файл \"%s\" не сохранен."), {path});
    const QString shown = fmZKLMain->property("zklSaveNote").toString();
    QLabel* panel = fmZKLMain->StatusPanels.size() > 9 ? fmZKLMain->StatusPanels[9] : nullptr;
    const int tab = fmZKLMain->DocListIndex(DocKey(window));
    QTabBar* tabs = fmZKLMain->tcChildrenTabs;
    QString tip = tabs && tab >= 0 && tab < tabs->count() ? tabs->tabToolTip(tab) : QString();
    // The tab's own lines stay; only the note comes and goes.
    if (!shown.isEmpty() && tip.endsWith(u'\n' + shown))
        tip.chop(shown.size() + 1);
    if (saved) {
        if (!shown.startsWith(head))
            return;
        fmZKLMain->setProperty("zklSaveNote", QString());
        if (panel && panel->text() == shown)
            panel->clear();
    } else {
        const QString note = cause.isEmpty() ? head : head + QStringLiteral(" Причина: ") + cause + u'.';
        fmZKLMain->setProperty("zklSaveNote", note);
        if (panel) {
            panel->setText(note);
            panel->setToolTip(note);
        }
        tip += u'\n' + note;
    }
    if (tabs && tab >= 0 && tab < tabs->count())
        tabs->setTabToolTip(tab, tip.isEmpty() ? DocKey(window) : tip);
}

bool SaveDocToFile(TfmEditor* window, const QString& path, QString& cause)
{
    TSaveRun run(window, path);
    if (!run.TakeBytes() || !ConfirmOverwrite(window))
        return false;
    int error = 0;
    const bool written = run.Write(savingOptions && savingOptions->SaveBKP, error);
    if (!run.Alive())
        return written;
    if (!written && error == ECANCELED)
        return false; // the run told the user
    if (written) {
        SetKnownFile(window, TakeFileSnapshot(path));
        emit TDocumentFiles::Instance()->Written(path, path);
    }
    window->UpdateSizePanel();
    if (!written) {
        ShowGuardedMessage(MsgKind::Error, CannotSaveText(path, error) + CopyProblemNote(window), MsgButtons::Ok,
                           MsgAnswer::Ok, window);
        if (error != 0)
            cause = WriteErrorText(error);
        return false;
    }
    window->SaveSucceeded = true;
    // Saved as it was read: unmodified unless edited since; the editor
    // then ends with the line break the file got.
    if (!run.Changed()) {
        EndWithLineBreak(window);
        window->seEditor->SetModified(false);
        if (fmZKLMain)
            fmZKLMain->SetDocModifiedMark(DocKey(window), false);
    }
    return true;
}

} // namespace

bool SaveDoc(TfmEditor* window)
{
    if (!window || window->RefuseSave())
        return false;
    if (window->FileName.isEmpty())
        return SaveDocAs(window, false);
    window->SaveSucceeded = false;
    if (SaveInProgress())
        return false; // asked from inside a running save (a timer): not under it
    const QString path = window->FileName;
    const QPointer<TfmEditor> alive(window);
    // Nothing in the editor changes unless the file is written.
    QString cause;
    const bool saved = SaveDocToFile(window, path, cause);
    NoteSaveOutcome(alive, path, saved, cause);
    return saved;
}

bool SaveDocAs(TfmEditor* window, bool copy)
{
    if (!window || window->RefuseSave())
        return false;
    window->SaveSucceeded = false;
    if (SaveInProgress())
        return false;
    const QString oldKey = DocKey(window);
    // The user sees which document the dialog names.
    if (fmZKLMain)
        fmZKLMain->ShowDocWindow(oldKey, false);
    QString proposed = window->FileName.isEmpty() ? oldKey : QFileInfo(window->FileName).fileName();
    if (copy)
        proposed = InsertBeforeExt(proposed, QStringLiteral(" copy"));
    const QString path = AskSavePath(window, proposed);
    if (path.isEmpty())
        return false;
    if (path != window->FileName) {
        if (TfmEditor* other = OtherDocWithFile(window, path)) {
            ShowGuardedMessage(MsgKind::Information,
                               QStringLiteral("Нельзя заменить файл, который активен в другом окне!"), MsgButtons::Ok,
                               MsgAnswer::Ok, window);
            if (fmZKLMain)
                fmZKLMain->ShowDocWindow(DocKey(other), false);
            return false;
        }
    }
    // A new document whose text declares UTF-8 is written as UTF-8 (a
    // browser reads it so), and is UTF-8 from the save that gives it its
    // file on; a copy, or a save that fails, leaves its code page as it was
    // (its text may declare another by its first save). A file keeps its own.
    std::optional<TTextFormat> declared;
    if (window->FileName.isEmpty() && window->Format.Encoding != TTextEncoding::Utf8
        && DeclaresUtf8(window->seEditor->Utf8Bytes(0, kDeclarationHead)))
        declared = TTextFormat{TTextEncoding::Utf8, false, window->Format.LineBreak};
    TSaveRun run(window, path, declared);
    if (!run.TakeBytes()) {
        NoteSaveOutcome(window, path, false);
        return false;
    }
    // Onto the document's own file, by whatever name: what another program
    // wrote there since is asked about, as a save asks.
    if ((path == window->FileName || DocumentWithFile({window}, path) == window) && !ConfirmOverwrite(window)) {
        NoteSaveOutcome(window, path, false);
        return false;
    }
    int error = 0;
    const bool written = run.Write(false, error);
    if (!run.Alive())
        return written;
    if (!written && error == ECANCELED)
        return false; // the run told the user
    if (!written) {
        ShowGuardedMessage(MsgKind::Error, CannotSaveText(path, error) + CopyProblemNote(window), MsgButtons::Ok,
                           MsgAnswer::Ok, window);
        NoteSaveOutcome(window, path, false, error != 0 ? WriteErrorText(error) : QString());
        return false;
    }
    if (declared && !copy)
        window->SetFormat(*declared);
    // A copy written onto the document's own file is the document's text too.
    if (!copy || path == window->FileName)
        SetKnownFile(window, TakeFileSnapshot(path));
    // The path is the user's file now, even if it was named like a copy.
    emit TDocumentFiles::Instance()->Written(path, copy ? QString() : oldKey);
    window->SaveSucceeded = true;
    if (copy)
        return true;
    window->SetLanguage(LangCodeByExt(path));
    // Saved as it was read: unmodified unless edited since.
    const bool saved = !run.Changed();
    if (saved) {
        EndWithLineBreak(window);
        window->seEditor->SetModified(false);
    }
    if (fmZKLMain) {
        fmZKLMain->RenameDoc(oldKey, path);
        if (saved)
            fmZKLMain->SetDocModifiedMark(path, false);
    } else {
        window->FileName = path;
        window->setWindowTitle(QFileInfo(path).fileName());
    }
    window->UpdateSizePanel();
    NoteSaveOutcome(window, path, true);
    return true;
}

void SaveBeforePreview(TfmZKLMain* main)
{
    TfmEditor* w = main ? main->ActiveDocWindow() : nullptr;
    if (!w)
        return;
    // The file already holds this text: writing it again would only touch
    // its bytes and modification time.
    if (!w->seEditor->Modified() && !w->FileName.isEmpty() && QFileInfo(w->FileName).isFile())
        return;
    // The save command's own work, without its switch to the editor page:
    // that would undo the switch to the preview under way.
    SaveDoc(w);
}

void SaveAllDocs(TfmZKLMain* main)
{
    if (!main)
        return;
    // The frame's order: the document in front first.
    const QList<TfmEditor*> windows = main->DocWindows();
    for (const QPointer<TfmEditor> w : windows) {
        // An untouched document's file stays as it is, bytes and time.
        if (!w || !w->seEditor->Modified())
            continue;
        SaveDoc(w);
        if (w && w->seEditor->Modified())
            break;
    }
}

bool RevertDoc(TfmEditor* window, bool oneEdit)
{
    if (!window || window->FileName.isEmpty())
        return false;
    window->SaveSucceeded = false;
    QFile f(window->FileName);
    QByteArray bytes;
    bool read = OpenRegularFile(f);
    TFileSnapshot known;
    if (read) {
        known = TakeFileSnapshot(f);
        qint64 size = 0;
        const TDocumentRead got = ReadDocumentBytes(f, bytes, kMaxDocumentSize, &size);
        if (got == TDocumentRead::TooBig) {
            ShowMessage(MsgKind::Error, TooBigText(window->FileName, size), MsgButtons::Ok, window);
            return false;
        }
        read = got == TDocumentRead::Read;
    }
    if (!read) {
        // An emptied editor marked unmodified would lose the text for good.
        ShowGuardedMessage(MsgKind::Error,
                           FormatText(QStringLiteral("Не удается открыть файл:\n\r%s"), {window->FileName}),
                           MsgButtons::Ok, MsgAnswer::Ok, window);
        return false;
    }
    SetKnownFile(window, known);
    emit TDocumentFiles::Instance()->Read(window->FileName);
    if (!oneEdit || !window->ReplaceWithBytes(bytes))
        window->LoadBytes(bytes, window->FileName);
    window->SaveSucceeded = true;
    window->seEditor->SetModified(false);
    if (fmZKLMain)
        fmZKLMain->SetDocModifiedMark(DocKey(window), false);
    window->UpdateSizePanel();
    return true;
}

void dxRevertClick(TfmZKLMain* main)
{
    TfmEditor* w = main ? main->ActiveDocWindow() : nullptr;
    if (!w || w->FileName.isEmpty() || !QFileInfo::exists(w->FileName) || !w->seEditor->Modified())
        return;
    // Asked amid typing: no key typed on answers it, and the default keeps
    // the edits; a revert is one undo step all the same.
    if (ShowGuardedMessage(MsgKind::Confirmation,
                           QStringLiteral("Вернуться к сохраненному документу с отменой всех изменений?"),
                           MsgButtons::OkCancel, MsgAnswer::Cancel, w)
        == MsgAnswer::Ok)
        RevertDoc(w, true);
}

void dxCancelSaveClick(TfmZKLMain* main)
{
    TfmEditor* w = main ? main->ActiveDocWindow() : nullptr;
    if (!w || w->FileName.isEmpty())
        return;
    const QString backup = BackupNameOf(w->FileName);
    if (!QFileInfo(backup).isFile()) {
        ShowMessage(MsgKind::Information,
                    savingOptions && savingOptions->SaveBKP ? QStringLiteral("Резервный файл не найден!")
                                                            : QStringLiteral("Сохранение резервных файлов отключено!"),
                    MsgButtons::Ok, w);
        return;
    }
    if (ShowGuardedMessage(MsgKind::Confirmation,
                           QStringLiteral("Вы действительно хотите отменить последнее сохранение?"),
                           MsgButtons::OkCancel, MsgAnswer::Cancel, w)
        != MsgAnswer::Ok)
        return;
    QByteArray bytes;
    qint64 size = 0;
    if (const TDocumentRead got = ReadDocumentFile(backup, bytes, kMaxDocumentSize, &size); got != TDocumentRead::Read) {
        if (got == TDocumentRead::TooBig)
            ShowMessage(MsgKind::Error, TooBigText(backup, size), MsgButtons::Ok, w);
        return;
    }
    w->LoadBytes(bytes, backup);
    main->SetDocModifiedMark(DocKey(w), true);
}

void dxNewWithTemplatePopup(TfmZKLMain* main)
{
    QMenu* menu = main ? main->findChild<QMenu*>(QStringLiteral("dxNewWithTemplate")) : nullptr;
    if (!menu)
        return;
    // The list "Шаблоны" is rebuilt, before "<нет шаблонов>".
    for (QAction* a : menu->actions())
        if (a->property("zklTemplate").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    QAction* none = main->Command(QStringLiteral("dxNoTemplates"));
    QStringList titles;
    ListTemplateNames(&titles);
    for (const QString& t : titles) {
        auto* a = new QAction(t, menu);
        a->setProperty("zklTemplate", true);
        QObject::connect(a, &QAction::triggered, main, [main, t] { RunNewWithTemplate(main, t); });
        menu->insertAction(none, a);
    }
    none->setVisible(titles.isEmpty());
}

void InstallSavingCommands(TfmZKLMain* main)
{
    if (!main)
        return;
    auto on = [main](const char* name, std::function<void()> handler) {
        main->SetCommand(QString::fromLatin1(name), std::move(handler));
    };
    on("dxSave", [main] { main->dxSaveClick(); });
    on("dxSaveAs", [main] { main->dxSaveAsClick(); });
    on("dxSaveCopy", [main] { main->dxSaveCopyClick(); });
    on("dxSaveAll", [main] { main->dxSaveAllClick(); });
    on("dxRevert", [main] { dxRevertClick(main); });
    on("dxCancelSave", [main] { dxCancelSaveClick(main); });
    on("dxSaveWG", [main] { dxSaveWGClick(main); });
    on("dxLoadWG", [main] { dxLoadWGClick(main); });
    on("dxCloseWG", [main] { dxCloseWGClick(main); });
    // A read-only document takes no file: said before one is chosen.
    const auto addFromFile = [main](bool insert) {
        TfmEditor* w = main->ActiveDocWindow();
        if (w && w->seEditor->ReadOnly())
            w->SayReadOnly(insert ? QStringLiteral("Файл не вставлен") : QStringLiteral("Файл не добавлен"));
        else
            dxAddFromFileClick(main, insert);
    };
    on("dxInsertFromFile", [addFromFile] { addFromFile(true); });
    on("dxAddFromFile", [addFromFile] { addFromFile(false); });

    TRecentFilesHost* recent = RecentFilesOf(main);
    on("dxClearRecentFiles", [recent] { recent->dxClearRecentFilesClick(); });

    TPositionHistoryHost* history = PositionHistoryOf(main);
    on("dxGotoPrior", [history] { history->dxGotoPriorClick(); });
    on("dxGotoNext", [history] { history->dxGotoNextClick(); });

    // "Новый по шаблону": the shell's menu, or one of our own.
    QMenu* templates = main->findChild<QMenu*>(QStringLiteral("dxNewWithTemplate"));
    if (!templates) {
        templates = new QMenu(QStringLiteral("Новый по шаблону"), main);
        templates->setObjectName(QStringLiteral("dxNewWithTemplate"));
        templates->addAction(main->Command(QStringLiteral("dxNoTemplates")));
    }
    (new TMenuRefill(templates, [main] { dxNewWithTemplatePopup(main); }))->Request();
    // The main window of the moment: a hook that outlived its window does nothing.
    SetTemplatesChangedHook([] { RefreshTemplateMenu(fmZKLMain); });
}

void RefreshTemplateMenu(TfmZKLMain* main)
{
    QMenu* menu = main ? main->findChild<QMenu*>(QStringLiteral("dxNewWithTemplate")) : nullptr;
    if (TMenuRefill* refill = menu ? menu->findChild<TMenuRefill*>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        refill->Request();
}

} // namespace zkl

/*
 * Keeps named lists of open documents as text files in one folder and turns such a file back into
 * open windows. A save gathers the lines from the window list, writes them as bytes through
 * WriteFileBytes and keeps a root folder in a comment line; a load reads the file whole, parses it
 * line by line and opens a window per path. The name shown on status panel 8 ties the commands
 * together: loading sets it, and the save command reads it to decide whether to ask for a name.
 * One reserved name belongs to the program itself and is refused as a user's choice. The code also
 * inserts or appends files into the active document and builds the save and load dialogs.
 */
#include "app/files/Worksets.h"
#include "core/DocumentFile.h"
#include "core/FileWalk.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/shell/FileExplorer.h"
#include "core/Routines.h"
#include "app/files/OpenMany.h"
#include "app/files/RecentFiles.h"
#include "app/files/Saving.h"
#include "core/FolderPicker.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <climits>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>

namespace zkl {

namespace {

const QString kExt = QStringLiteral(".wg");

// Digits with an optional sign; a number past what an int holds is still a
// number (clamped), so its line keeps its path and fields.
bool IsNumber(const QString& s, int* value = nullptr)
{
    // Blanks around the digits are allowed: " 12 " is the number 12.
    const QString t = s.trimmed();
    const qsizetype first = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    // An empty field or a sign alone is no number: "-" has size 1 and first is 1.
    if (t.size() <= first)
        return false;
    // Once this loop has passed, the text is a sign and ASCII digits only, so the one way left for
    // the conversion below to fail is a number too big for it.
    for (qsizetype i = first; i < t.size(); ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    if (value) {
        // "3000000000" fits a qlonglong and is cut to INT_MAX, 2147483647. A number of 25 digits
        // does not convert at all, so its sign picks INT_MIN or INT_MAX.
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        const bool negative = first == 1 && t[0] == u'-';
        *value = !ok ? (negative ? INT_MIN : INT_MAX) : int(qBound(qlonglong(INT_MIN), v, qlonglong(INT_MAX)));
    }
    return true;
}

// A line of a workset shown in a message: the start of a long one.
QString Quoted(const QString& text)
{
    constexpr qsizetype kShown = 80;
    return u'«' + (text.size() > kShown ? text.left(kShown) + u'…' : text) + u'»';
}

// True while LoadWorkset is at work; a second call meanwhile returns at once. Each return after it
// is set has to clear it, or no workset could be loaded again.
bool loadingWorkset = false;
// When set, it takes the place of the file dialog in dxAddFromFileClick; an empty one brings the
// dialog back.
std::function<QStringList(QWidget*)> insertFileChooser;

// A name may hold any character but "/" and NUL here, line breaks
// included, which the one-line-per-document file cannot. Such a name is
// written as "%" followed by its UTF-8 bytes with "%", control characters
// and DEL as "%XX"; every other name as it is. Stored names are absolute
// and so never begin with "%".
bool NeedsEscape(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'%')
            return true;
    return false;
}

// "/a/50%" becomes "%/a/50%25". Bytes from 0x80 up are left alone, so letters outside ASCII stay
// whole UTF-8. A "|" is not escaped either: ParseWorksetLine copes with it by taking the fields
// from the right.
QString StoredName(const QString& name)
{
    if (!NeedsEscape(name))
        return name;
    QByteArray out = "%";
    for (const char ch : name.toUtf8()) {
        // Where char is signed, a byte from 0x80 up would be negative, pass the "< 0x20" test and
        // be escaped.
        const auto b = static_cast<unsigned char>(ch);
        // A line feed gives "a" in base 16, padded to "0a" and written as "%0A"; without the
        // padding the two digits a reader expects would not be there.
        if (b < 0x20 || b == 0x7F || b == '%')
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            out += ch;
    }
    return QString::fromUtf8(out);
}

// The reverse of StoredName: the first "%" is only the sign that the name is escaped and is
// dropped, so "%/a/50%25" gives "/a/50%". A name without it is taken literally.
QString NameFromStored(const QString& stored)
{
    if (!stored.startsWith(u'%'))
        return stored;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stored.mid(1).toUtf8()));
}

} // namespace

// ------------------------------------------------------------- the file

std::optional<TWorksetLine> ParseWorksetLine(const QString& text)
{
    // Nothing is also the answer for blank lines and comments, so a caller that wants to report
    // bad lines has to tell these apart itself, as LoadWorkset does.
    if (TrimText(text).isEmpty() || text.startsWith(QStringLiteral("//")))
        return std::nullopt;
    // Fields are counted from the right since a path may hold "|": "/a|b.txt|5|0|1" splits into
    // five parts, the last three are numbers, and the first two are joined back to "/a|b.txt".
    const QStringList parts = text.split(u'|');
    TWorksetLine line;
    const qsizetype n = parts.size();
    // The longest form goes first. "/a|5|0|1" would also fit the two-number form below, which
    // would take "/a|5" for the path and 0 and 1 for the selection.
    if (n >= 4 && IsNumber(parts[n - 1]) && IsNumber(parts[n - 2]) && IsNumber(parts[n - 3])) {
        line.Path = parts.mid(0, n - 3).join(u'|');
        IsNumber(parts[n - 3], &line.SelStart);
        IsNumber(parts[n - 2], &line.SelLength);
        int active = 0;
        IsNumber(parts[n - 1], &active);
        // Only the value 1 marks the active document; any other number does not.
        line.Active = active == 1;
    } else if (n >= 3 && IsNumber(parts[n - 1]) && IsNumber(parts[n - 2])) {
        // A line without the active field, such as "/a|5|2": start 5, length 2.
        line.Path = parts.mid(0, n - 2).join(u'|');
        IsNumber(parts[n - 2], &line.SelStart);
        IsNumber(parts[n - 1], &line.SelLength);
    } else if (n == 2 && IsNumber(parts[1])) {
        line.Path = parts[0];
        IsNumber(parts[1], &line.SelStart);
    } else {
        line.Path = text; // a path holding "|" and no fields
    }
    // Decoding has to come before the test for an absolute path, because an escaped name starts
    // with "%" and would fail it.
    line.Path = NameFromStored(line.Path);
    // Only a whole stored name is opened: a piece of one (a name broken at
    // a line break by an older writer) is no file of the set.
    if (!QDir::isAbsolutePath(line.Path))
        return std::nullopt;
    // IsNumber lets negative numbers through, so they become 0 here. The upper bound waits for
    // LoadWorkset, which knows the length of the text.
    line.SelStart = qMax(0, line.SelStart);
    line.SelLength = qMax(0, line.SelLength);
    return line;
}

// A document at start 5 with 2 characters selected and active gives "/a/b.txt|5|2|1". The root
// folder follows as a "//" line, which ParseWorksetLine skips and WorksetRootOf looks for. An
// empty list gives no bytes, not even the root line.
QByteArray WorksetFileBytes(const QList<TWorksetLine>& lines, const QString& root)
{
    if (lines.isEmpty())
        return {};
    QString text;
    for (const TWorksetLine& l : lines)
        text += StoredName(l.Path) + u'|' + QString::number(l.SelStart) + u'|' + QString::number(l.SelLength) + u'|'
              + (l.Active ? u'1' : u'0') + QStringLiteral("\r\n");
    // The root is escaped like the paths, so a line break in its name cannot split the comment
    // line.
    text += QStringLiteral("// ") + StoredName(root) + QStringLiteral("\r\n");
    return text.toUtf8();
}

// The list is empty when the file was not read; the reason goes to `outcome`, which may be null
// when the caller does not need it.
QStringList ReadWorksetFile(const QString& path, TDocumentRead* outcome, qint64* size)
{
    QByteArray bytes;
    const TDocumentRead read = ReadDocumentFile(path, bytes, kMaxWorksetSize, size);
    if (outcome)
        *outcome = read;
    if (read != TDocumentRead::Read)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result is turned into a QString, which the declared type
    // does here. With `auto` the error flag below would be asked before any byte was decoded.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeCp1251(bytes); // a workset of an older version
    // "\r\n" stands first so that it counts as one break. Taken as two, it would put an empty line
    // after each real one and double the line numbers LoadWorkset shows.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// ------------------------------------------------------------- names

QString ReservedWorksetPath()
{
    return WorksetsDir() + u'/' + kLastWorksetName + kExt;
}

// The name becomes a file name, so anything that could lead out of the folder is refused. Blanks
// at either end are refused, not trimmed, and the reserved name is refused in any letter case.
bool IsValidWorksetName(const QString& name)
{
    const QString n = TrimText(name);
    if (n.isEmpty() || n != name || n == u'.' || n == QStringLiteral("..") || n.contains(u'/')
        || n.contains(QChar(0)))
        return false;
    return n.compare(kLastWorksetName, Qt::CaseInsensitive) != 0;
}

// An empty result means the name was refused. It does not tell whether the file exists.
QString WorksetPathOf(const QString& name)
{
    if (!IsValidWorksetName(name))
        return {};
    return WorksetsDir() + u'/' + name + kExt;
}

// "/w/Set.WG" gives "Set". Without a slash lastIndexOf gives -1, so the cut starts at 0 and the
// whole text is used.
QString WorksetNameOf(const QString& path)
{
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.endsWith(kExt, Qt::CaseInsensitive))
        name.chop(kExt.size());
    return name;
}

void ListWorksets(QStringList& list)
{
    list.clear();
    if (!QFileInfo(WorksetsDir()).isDir())
        return;
    QStringList files;
    FindFiles(WorksetsDir(), files, QStringLiteral("*.wg"), false);
    // Only the first file matching the reserved name is left out; another that differs from it in
    // letter case stays in the list.
    bool ownSkipped = false;
    for (const QString& f : files) {
        const QString name = WorksetNameOf(f);
        if (!ownSkipped && name.compare(kLastWorksetName, Qt::CaseInsensitive) == 0) {
            ownSkipped = true;
            continue;
        }
        list << name;
    }
}

QString WorksetRootOf(const QString& name)
{
    if (name.isEmpty() || !QFileInfo(WorksetsDir()).isDir())
        return {};
    // The path is put together here and not by WorksetPathOf, which gives nothing for the reserved
    // name; WriteWorksetFile asks for the root of that workset too.
    const QString path = WorksetsDir() + u'/' + name + kExt;
    if (!QFileInfo(path).isFile())
        return {};
    // The first "//" line with something after the slashes decides, even when only blanks follow
    // them; the root is then empty.
    for (const QString& line : ReadWorksetFile(path))
        if (line.size() > 2 && line.startsWith(QStringLiteral("//")))
            return NameFromStored(line.mid(2).trimmed());
    return {};
}

// ------------------------------------------------------------- save and load

QList<TWorksetLine> WorksetLinesOf(TfmZKLMain* main)
{
    QList<TWorksetLine> lines;
    if (!main)
        return lines;
    TfmEditor* active = main->ActiveDocWindow();
    const QString activeKey = active ? DocKey(active) : QString();
    // The order of the files list becomes the order of the lines, and so the order in which
    // LoadWorkset opens the documents.
    for (int i = 0; i < main->lbFilesList->count(); ++i) {
        TfmEditor* w = main->FindDocWindow(main->lbFilesList->item(i)->text());
        // A document never saved has no path to store and is left out, so the result can be empty
        // while windows are open.
        if (!w || w->FileName.isEmpty())
            continue;
        lines.append({QDir::cleanPath(w->FileName), w->seEditor->SelStart(), w->seEditor->SelLength(),
                      DocKey(w) == activeKey});
    }
    return lines;
}

TWorksetWritten WriteWorksetFile(const QString& path, const QList<TWorksetLine>& lines,
                                 const std::optional<QString>& root, bool folderWritable)
{
    // With no documents a named workset keeps its old file, but the program's own is removed so
    // that it does not go on listing documents from before. This comes ahead of the folder test,
    // so the removal is tried whatever `folderWritable` says.
    if (lines.isEmpty()) {
        if (path == ReservedWorksetPath() && QFile::exists(path))
            QFile::remove(path);
        return TWorksetWritten::NoFiles;
    }
    if (!folderWritable)
        return TWorksetWritten::NoFolder;
    // No root given means keep the one already stored. It must be read before the write, which
    // replaces the file holding it. A root given as an empty string is stored as empty.
    const QString rootFolder = root ? *root : WorksetRootOf(WorksetNameOf(path));
    QDir().mkpath(WorksetsDir());
    // The folder itself is looked at instead of the result of mkpath, so one that was there
    // already counts as well.
    if (!QFileInfo(WorksetsDir()).isDir())
        return TWorksetWritten::NoFolder;
    return WriteFileBytes(path, WorksetFileBytes(lines, rootFolder)) ? TWorksetWritten::Written
                                                                      : TWorksetWritten::Failed;
}

// True only when the file was written. `silent` holds back the messages for no documents and for a
// failed write; a folder that cannot be used gives none either way.
bool SaveWorkset(TfmZKLMain* main, const QString& path, const std::optional<QString>& root, bool silent)
{
    if (!main || path.isEmpty())
        return false;
    switch (WriteWorksetFile(path, WorksetLinesOf(main), root, main->ProgramFolderWritable)) {
    case TWorksetWritten::Written:
        return true;
    case TWorksetWritten::NoFiles:
        if (!silent)
            ShowMessage(MsgKind::Information, QStringLiteral("Нет открытых файлов!"), MsgButtons::Ok, main);
        return false;
    case TWorksetWritten::Failed:
        if (!silent)
            ShowMessage(MsgKind::Error, CannotSaveText(path), MsgButtons::Ok, main);
        return false;
    case TWorksetWritten::NoFolder:
        break;
    }
    return false;
}

// With closeAll the open documents are replaced by those of the file. Without it nothing is opened
// or closed and the workset only becomes the current one, which is what dxSaveWGClick needs after
// a first save.
void LoadWorkset(TfmZKLMain* main, const QString& path, bool closeAll)
{
    if (!main || !QFileInfo(path).isFile() || loadingWorkset)
        return;
    // The program's own workset loads at start-up, when the user may
    // already be typing: its box takes no keys.
    const auto Tell = [main, own = path == ReservedWorksetPath()](const QString& text) {
        if (own)
            ShowUnaskedMessage(MsgKind::Error, text, MsgButtons::Ok, MsgAnswer::Ok, main);
        else
            ShowMessage(MsgKind::Error, text, MsgButtons::Ok, main);
    };
    // Read whole before anything is closed, and only up to its bound: a
    // file that big is no list of documents.
    TDocumentRead read = TDocumentRead::Read;
    qint64 size = 0;
    const QStringList lines = ReadWorksetFile(path, &read, &size);
    if (read == TDocumentRead::TooBig) {
        Tell(FormatText(QStringLiteral("Файл проекта слишком велик:\n\r%s\n\r\n\rРазмер файла %s, а файл "
                                       "проекта может быть не больше %s."),
                        {path, SizeText(size), SizeText(kMaxWorksetSize)}));
        return;
    }
    // Set only after the early returns above, which therefore have nothing to clear.
    loadingWorkset = true;
    if (closeAll) {
        main->dxCloseAllWindowsClick();
        // Judged at once from the window list: a cancelled close keeps the
        // documents and loads nothing.
        if (!main->DocWindows().isEmpty()) {
            loadingWorkset = false;
            return;
        }
        QString activeKey;
        // Files that cannot be opened are told in one box at the end.
        QStringList failed;
        // From here failures to open are gathered in the local list, next to the lines this
        // function adds itself.
        main->CollectOpenFailures(&failed);
        // Kept in an optional so that it can be ended before the message box, not at the end of
        // the block.
        auto opening = std::make_optional<TOpenMany>(main, lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Stopped: the documents opened so far stay, the rest are not
            // opened, and the workset does not become the current one (a
            // save would keep only what opened).
            if (!opening->Next(i)) {
                opening->TellStopped(i);
                break;
            }
            const QString& text = lines[i];
            const std::optional<TWorksetLine> line = ParseWorksetLine(text);
            if (!line) {
                // Blank and comment lines are expected and passed over quietly; the rest are
                // reported with their line number, counted from 1.
                if (!TrimText(text).isEmpty() && !text.startsWith(QStringLiteral("//")))
                    failed << FormatText(QStringLiteral("строка %s: %s — не путь к файлу"),
                                         {QString::number(i + 1), Quoted(text)});
                continue;
            }
            const QString file = QDir::cleanPath(line->Path);
            const QFileInfo info(file);
            // A file gone since is passed over, as the line stays for the
            // next save; anything there that is no file is told.
            if (!info.exists())
                continue;
            if (!info.isFile()) {
                failed << FormatText(QStringLiteral("%s — не файл (папка, канал или устройство)"), {file});
                continue;
            }
            main->CreateDocWindow(false, file, 0, true);
            // The window is looked up by its path, as the call above gives none back; null means
            // the document did not open.
            TfmEditor* w = main->FindDocWindow(file);
            if (!w)
                continue;
            // Stored numbers may exceed the text: clamp them.
            const int length = w->seEditor->TextLength();
            // With 100 characters, a stored start of 90 and length of 50 select 10 from 90; a
            // stored start of 120 gives the caret at 100 and nothing selected.
            const int start = qMin(line->SelStart, length);
            w->seEditor->Select(start, qMin(line->SelLength, length - start));
            if (line->Active)
                activeKey = file;
        }
        // Has to happen while `failed` still exists, since main was given its address.
        main->CollectOpenFailures(nullptr);
        // Done after the loop so that documents opened later do not end up in front of it. If
        // several lines are marked active, the last one that opened wins.
        if (!activeKey.isEmpty() && main->FindDocWindow(activeKey))
            main->ShowDocWindow(activeKey, false);
        // Its progress window goes and the keys held meanwhile are given
        // back before a box can ask for them.
        const bool stopped = opening->Stopped();
        opening.reset();
        if (!failed.isEmpty()) {
            // One box of a size a screen shows, however many lines failed.
            constexpr qsizetype kListed = 30;
            // With 35 failures the box shows 30 lines and then "...и еще 5".
            QStringList listed = failed.mid(0, kListed);
            if (failed.size() > kListed)
                listed << FormatText(QStringLiteral("...и еще %s"), {QString::number(failed.size() - kListed)});
            Tell(FormatText(QStringLiteral("Не удается открыть файл:\n\r%s"), {listed.join(QStringLiteral("\n\r"))}));
        }
        if (stopped) {
            loadingWorkset = false;
            return;
        }
    }
    ShowWorksetName(main, path);
    loadingWorkset = false;
}

void ShowWorksetName(TfmZKLMain* main, const QString& path)
{
    if (!main)
        return;
    // A path that is no file counts as no workset, so an empty path is the way to clear the name.
    // The program's own workset is not shown either, and the next save command then asks for a
    // name.
    QString name = !path.isEmpty() && QFileInfo(path).isFile() ? WorksetNameOf(path) : QString();
    if (name == kLastWorksetName)
        name.clear();
    main->SetStatusPanel(8, name);
    // The panel is widened to hold the whole name, and 0 lets it shrink again when there is none.
    if (main->StatusPanels.size() > 8)
        main->StatusPanels[8]->setMinimumWidth(
            name.isEmpty() ? 0 : TextWidthPx(name, main->StatusPanels[8]->font().family(), true, true));
    // The file explorer shows the workset's root folder, or the desktop.
    if (TFileExplorer* explorer = FileExplorerOf(main))
        explorer->SetRootFolder(name.isEmpty() ? TFileExplorer::DesktopFolder() : WorksetRootOf(name));
}

void FillWorksetMenu(TfmZKLMain* main)
{
    if (TRecentFilesHost* recent = RecentFilesOf(main))
        recent->Refresh();
}

void FillWorksetList(TfmZKLMain* main, QMenu* menu)
{
    menu->clear();
    QStringList names;
    ListWorksets(names);
    names.sort(Qt::CaseInsensitive);
    // Each action keeps its own copy of the name because the list is gone when the menu is used.
    // With main as the context, the connection ends when main does.
    for (const QString& n : names)
        menu->addAction(n, main, [main, n] { dxProjectsClick(main, n); });
}

// ------------------------------------------------------------- commands

void dxSaveWGClick(TfmZKLMain* main)
{
    if (!main || main->DocWindows().isEmpty())
        return;
    // The panel's text is the only record of the current workset. When it holds a name, the file
    // is written over without a question and its stored root is kept.
    const QString current = main->StatusPanelText(8);
    if (!current.isEmpty()) {
        SaveWorkset(main, WorksetsDir() + u'/' + current + kExt, std::nullopt, false);
        return;
    }
    TfmWGSave dialog(main);
    dialog.peWGName->setEditText(main->LastWorksetName.isEmpty() ? QStringLiteral("Имя пректа")
                                                                 : main->LastWorksetName);
    if (RunSavingDialog(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.peWGName->currentText();
    // Checked again although the dialog's OK does so: a runner set by SetSavingDialogRunner can
    // give Accepted without pressing that button.
    const QString path = WorksetPathOf(name);
    if (path.isEmpty())
        return;
    main->LastWorksetName = name;
    // The documents are open already, so this load only makes the new workset the current one.
    if (SaveWorkset(main, path, dialog.beFile->text(), false))
        LoadWorkset(main, path, false);
    FillWorksetMenu(main);
}

void dxLoadWGClick(TfmZKLMain* main)
{
    if (!main)
        return;
    TfmWGLoad dialog(main);
    if (RunSavingDialog(&dialog) == QDialog::Accepted)
        LoadWorkset(main, WorksetPathOf(dialog.peWGs->currentText()), true);
    // Refilled after a cancel too, because the dialog's delete button may have removed worksets.
    FillWorksetMenu(main);
}

void dxCloseWGClick(TfmZKLMain* main)
{
    // The documents stay open; only the name goes, and the file explorer returns to the desktop
    // folder.
    ShowWorksetName(main, QString());
}

void dxProjectsClick(TfmZKLMain* main, const QString& name)
{
    LoadWorkset(main, WorksetPathOf(name), true);
}

// ------------------------------------------------------------- inserting a file

void SetInsertFileChooser(std::function<QStringList(QWidget*)> chooser)
{
    insertFileChooser = std::move(chooser);
}

// False means the file was refused, with the line to show in `refusal`. No window or a locked
// document gives true, so the caller reports nothing for them. `insert` puts the text at the caret
// or over the selection; otherwise it goes to the end of the document.
bool InsertFileText(TfmEditor* w, const QString& path, bool insert, QString* refusal)
{
    if (!w)
        return true;
    // A locked document stays as it is: nothing inserted, nothing marked.
    if (w->seEditor->ReadOnly())
        return true;
    // Read so that no read waits: a FIFO or a file of the kernel's is
    // refused; so is a file the document cannot take in, before it is read.
    const qint64 held = w->seEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The smaller of the limit for one document and the space left in this editor, never below 0.
    const qint64 room = qMax<qint64>(0, qMin(kMaxDocumentSize, kMaxEditorText - held));
    QByteArray bytes;
    qint64 size = 0;
    switch (ReadDocumentFile(path, bytes, room, &size)) {
    case TDocumentRead::Read:
        break;
    case TDocumentRead::TooBig:
        // A room below the general limit means the text already in the document is what leaves too
        // little space, so the message names the room left.
        if (refusal)
            *refusal = room < kMaxDocumentSize
                           ? FormatText(QStringLiteral("%s — слишком велик: %s, а в документ поместится не больше %s"),
                                        {path, SizeText(size), SizeText(room)})
                           : TooBigLine(path, size);
        return false;
    case TDocumentRead::Unreadable:
        if (refusal)
            *refusal = path;
        return false;
    }
    // Tested on the raw bytes, before any editor has to take in the long line.
    if (LongestLine(bytes) > kMaxShownLine) {
        if (refusal)
            *refusal = LongLineRefusal(path);
        return false;
    }
    // The scratch editor turns the bytes into text and lines. No return may be added between here
    // and its delete without freeing it.
    TSynEdit* temp = CreateScratchEditor();
    temp->LoadFromBytes(bytes);
    TSynEdit* e = w->seEditor;
    // A selection of blanks only counts as none: the file then goes in as whole lines and the
    // blanks are not replaced by SetSelText.
    if (insert && !TrimText(e->SelText()).isEmpty()) {
        const int line = e->CaretY();
        const int column = e->CaretX();
        e->SetSelText(temp->Text());
        // The caret goes back to where it stood before the text went in, not to its end.
        e->SetCaretXY(column, line);
    } else if (insert) {
        const int line = e->CaretY();
        InsertLinesAt(temp, e);
        e->SetCaretXY(1, line);
    } else {
        const QStringList lines = temp->Lines();
        if (!lines.isEmpty()) {
            const int first = e->LineCount() + 1;
            QString text = lines.join(e->LineBreak());
            const QString all = e->Text();
            if (!all.isEmpty() && !all.endsWith(u'\n') && !all.endsWith(u'\r'))
                text.prepend(e->LineBreak());
            // An empty selection at the very end makes SetSelText add text without replacing any.
            e->Select(e->TextLength(), 0);
            e->SetSelText(text);
            e->SetCaretXY(1, first);
        }
    }
    delete temp;
    if (fmZKLMain)
        fmZKLMain->SetDocModifiedMark(DocKey(w), true);
    return true;
}

void dxAddFromFileClick(TfmZKLMain* main, bool insert)
{
    if (!main || main->DocWindows().isEmpty())
        return;
    QStringList files;
    if (insertFileChooser) {
        files = insertFileChooser(main);
    } else {
        const QStringList filters = TfmZKLMain::FileDialogFilters();
        QString selected = filters.value(1);
        files = QFileDialog::getOpenFileNames(main, QString(), QString(), filters.join(QStringLiteral(";;")),
                                              &selected, QFileDialog::HideNameFilterDetails);
    }
    QStringList unread; // told once, not a box per file
    // A refused file does not stop the ones after it; the refusals are gathered for one box.
    for (const QString& f : files) {
        QString refusal;
        if (!InsertFileText(main->ActiveDocWindow(), f, insert, &refusal))
            unread << refusal;
    }
    if (!unread.isEmpty())
        ShowMessage(MsgKind::Error,
                    FormatText(QStringLiteral("Не удается открыть файл:\n\r%s"), {unread.join(QLatin1Char('\n'))}),
                    MsgButtons::Ok, main);
}

// ------------------------------------------------------------- dialogs

TfmWGSave::TfmWGSave(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Сохранение проекта"));
    resize(400, 120);
    auto* grid = new QGridLayout(ClientArea());
    grid->addWidget(new QLabel(QStringLiteral("Наименование"), ClientArea()), 0, 0);
    peWGName = new QComboBox(ClientArea());
    peWGName->setObjectName(QStringLiteral("peWGName"));
    peWGName->setEditable(true);
    peWGName->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(peWGName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Путь"), ClientArea()), 1, 0);
    auto* row = new QHBoxLayout;
    beFile = new QLineEdit(ClientArea());
    beFile->setObjectName(QStringLiteral("beFile"));
    beFileButton = new QToolButton(ClientArea());
    beFileButton->setText(QStringLiteral("..."));
    row->addWidget(beFile, 1);
    row->addWidget(beFileButton);
    grid->addLayout(row, 1, 1);
    btClose->setText(QStringLiteral("&OK"));
    btCancel = new QPushButton(QStringLiteral("От&мена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    // The button row is expected as the last item of the base dialog's outer box. A cast that
    // finds something else gives null, and the button is then not put into that row.
    if (auto* buttons = btClose->parentWidget()->layout())
        if (auto* box = qobject_cast<QVBoxLayout*>(buttons))
            if (auto* h = qobject_cast<QHBoxLayout*>(box->itemAt(box->count() - 1)->layout()))
                h->insertWidget(h->indexOf(btHelp), btCancel);
    SetHelpContext(4);
    // OK checks first; the base would close at once.
    disconnect(btClose, nullptr, this, nullptr);
    connect(btClose, &QPushButton::clicked, this, &TfmWGSave::btCloseClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(beFileButton, &QToolButton::clicked, this, &TfmWGSave::beFileButtonClick);
    FormCreate();
    QStringList names;
    ListWorksets(names);
    peWGName->addItems(names);
    // No workset is chosen at first, so a stray OK does not aim at an existing one.
    peWGName->setCurrentIndex(-1);
    // This signal comes when the user picks an entry, not when code changes the index or the text,
    // so the path field is not filled by the set-up above.
    connect(peWGName, &QComboBox::activated, this, &TfmWGSave::peWGNameChange);
    peWGName->setFocus();
}

void TfmWGSave::peWGNameChange(int index)
{
    // Picking an existing workset brings in the root stored with it, so saving over it keeps that
    // root unless the user changes it.
    if (index >= 0)
        beFile->setText(WorksetRootOf(peWGName->itemText(index)));
}

void TfmWGSave::beFileButtonClick()
{
    TBrowseFolder browse(this);
    // Browsing starts at the folder in the field only when that folder exists.
    if (QFileInfo(beFile->text()).isDir())
        browse.Directory = beFile->text();
    if (browse.ExecuteBrowse())
        beFile->setText(browse.SelectedPath);
}

// Closes the dialog only when the name is allowed, the folder exists and any overwrite is
// confirmed; each refusal puts the focus on the field to correct.
void TfmWGSave::btCloseClick()
{
    const QString name = peWGName->currentText();
    if (TrimText(name).isEmpty()) {
        ShowMessage(MsgKind::Information, QStringLiteral("Необходимо задать наименование!"), MsgButtons::Ok, this);
        peWGName->setFocus();
        return;
    }
    // The name becomes a file inside the worksets folder, and the
    // program's own workset is not the user's to overwrite.
    if (!IsValidWorksetName(name)) {
        ShowMessage(MsgKind::Information, QStringLiteral("Недопустимое наименование проекта!"), MsgButtons::Ok,
                    this);
        peWGName->setFocus();
        return;
    }
    if (!beFile->text().isEmpty() && QFileInfo(beFile->text()).isDir()) {
        // The question comes last, so nobody is asked to confirm a save that the folder test would
        // refuse.
        if (QFileInfo::exists(WorksetPathOf(name))
            && ShowMessage(MsgKind::Confirmation,
                           QStringLiteral("Объект с таким названием уже существует! Перезаписать?"),
                           MsgButtons::OkCancel, this)
                   != MsgAnswer::Ok) {
            peWGName->setFocus();
            return;
        }
        done(QDialog::Accepted);
        return;
    }
    ShowMessage(MsgKind::Information, FormatText(QStringLiteral("Директория \"%s\" не существует!"), {beFile->text()}),
                MsgButtons::Ok, this);
    beFile->setFocus();
}

TfmWGLoad::TfmWGLoad(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Проекты"));
    resize(400, 112);
    auto* lay = new QVBoxLayout(ClientArea());
    auto* title = new QLabel(QStringLiteral("Загрузить проект"), ClientArea());
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    lay->addWidget(title);
    auto* row = new QHBoxLayout;
    peWGs = new QComboBox(ClientArea());
    peWGs->setObjectName(QStringLiteral("peWGs"));
    btDelete = new QPushButton(QStringLiteral("&Удалить"), ClientArea());
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btDelete->setAutoDefault(false);
    row->addWidget(peWGs, 1);
    row->addWidget(btDelete);
    lay->addLayout(row);
    btClose->setText(QStringLiteral("&OK"));
    btCancel = new QPushButton(QStringLiteral("От&мена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        if (auto* h = qobject_cast<QHBoxLayout*>(box->itemAt(box->count() - 1)->layout()))
            h->insertWidget(h->indexOf(btHelp), btCancel);
    SetHelpContext(4);
    // Cuts every link from the button to this dialog, so it has to come before the connect below,
    // which would otherwise be cut as well.
    disconnect(btClose, nullptr, this, nullptr);
    connect(btClose, &QPushButton::clicked, this, &TfmWGLoad::btCloseClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDelete, &QPushButton::clicked, this, &TfmWGLoad::btDeleteClick);
    FormCreate();
    QStringList names;
    ListWorksets(names);
    peWGs->addItems(names);
    // The first workset is ready to load; -1 for an empty list is what makes OK and delete find
    // nothing chosen.
    peWGs->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

// Deletes the file at once after the question, so cancelling the dialog later does not bring it
// back.
void TfmWGLoad::btDeleteClick()
{
    const int i = peWGs->currentIndex();
    if (i < 0)
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить выделенный элемент?"), MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    // A name WorksetPathOf refuses, or a file already gone, deletes nothing, but the entry still
    // leaves the list.
    const QString path = WorksetPathOf(peWGs->itemText(i));
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
    peWGs->removeItem(i);
    peWGs->setCurrentIndex(peWGs->count() > 0 ? 0 : -1);
}

void TfmWGLoad::btCloseClick()
{
    if (peWGs->currentIndex() < 0) {
        ShowMessage(MsgKind::Warning, QStringLiteral("Не выбран объект!"), MsgButtons::Ok, this);
        peWGs->setFocus();
        return;
    }
    // The file is looked for again because it may have gone since the list was filled; the dialog
    // then stays open for another choice.
    const QString path = WorksetPathOf(peWGs->currentText());
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        done(QDialog::Accepted);
        return;
    }
    ShowMessage(MsgKind::Warning, QStringLiteral("Файл не найден!"), MsgButtons::Ok, this);
    peWGs->setFocus();
}

} // namespace zkl

#include "tools/CodeCheck.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/Registry.h"

namespace zkl {

namespace {

const QString kCodeCheckKey = QStringLiteral("CodeCheck");
const QString kFileNameTag = QStringLiteral("%FILENAME%");
const QString kErrorFileNameTag = QStringLiteral("%ERRORFILENAME%");

QString ProgramPath(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStringLiteral("/usr/bin/") + name : found;
}

// A program path as the first word of a command line.
QString CommandWord(const QString& path)
{
    for (QChar c : path)
        if (c.isSpace() || c == u'"')
            return QStringLiteral("\"") + QString(path).replace(u'"', QStringLiteral("\"\"\"")) + QStringLiteral("\"");
    return path;
}

QString TidyCommand(const QString& mode)
{
    // -raw: Windows-1251 letters pass as they are; gnu-emacs off and a tab
    // of one column whatever a tidy configuration file says, so the report
    // reads "line N column M" with M counted in characters.
    return CommandWord(DefaultTidyPath())
           + QStringLiteral(" -raw --gnu-emacs no --tab-size 1 -f \"%ERRORFILENAME%\" ") + mode
           + QStringLiteral(" \"%FILENAME%\"");
}

// A file's identity and last change, to tell whether a run wrote it.
struct TFileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    bool operator==(const TFileStamp& o) const
    {
        return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size
               && Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec;
    }
};

TFileStamp StampOf(const QString& path)
{
    TFileStamp s;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.Exists = true;
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
    s.Size = st.st_size;
    s.Modified = st.st_mtim;
    return s;
}

QByteArray ReadCapped(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kReportCap);
}

void AppendCapped(QByteArray& to, const QByteArray& more)
{
    if (to.size() < kReportCap)
        to += more.left(kReportCap - to.size());
}

// Starts the child in a session (and so a process group) of its own, so
// that a stop reaches whatever it started; `idle` lowers its priority.
void PrepareChild(QProcess& p, bool idle)
{
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([idle] {
        ::setsid();
        if (idle) {
            const int r = ::nice(19);
            (void)r;
        }
    });
}

// Waits for the child, asking keepWaiting between short waits (the caller
// may process events there); each output is drained while waiting (a full
// pipe never blocks the child) and kept up to the cap. Past the time limit,
// or when keepWaiting says stop, the child's process group is killed.
void WaitForChild(QProcess& p, int timeoutMs, TCheckRun& run, QByteArray* out, QByteArray* err,
                  const TKeepWaiting& keepWaiting)
{
    QDeadlineTimer deadline(timeoutMs);
    const qint64 pid = p.processId();
    auto drain = [&] {
        if (out)
            AppendCapped(*out, p.readAllStandardOutput());
        if (err)
            AppendCapped(*err, p.readAllStandardError());
    };
    while (p.state() != QProcess::NotRunning) {
        const qint64 left = deadline.remainingTime();
        const bool stop = keepWaiting && !keepWaiting();
        if (left == 0 || stop) {
            run.TimedOut = !stop;
            run.Stopped = stop;
            if (pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
            p.kill();
            p.waitForFinished(5000);
            break;
        }
        p.waitForFinished(int(qMin<qint64>(left < 0 ? 100 : left, 100)));
        drain();
    }
    drain();
    // A grandchild left running would outlive the check: the group goes.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    if (!run.TimedOut && !run.Stopped && p.exitStatus() == QProcess::NormalExit)
        run.ExitCode = p.exitCode();
}

bool StartChild(QProcess& p, const QStringList& argv)
{
    if (argv.isEmpty() || argv.first().isEmpty())
        return false;
    p.start(argv.first(), argv.mid(1), QIODevice::ReadOnly);
    return p.waitForStarted(10000);
}

} // namespace

QString DefaultPhpPath()
{
    return ProgramPath(QStringLiteral("php"));
}

QString DefaultPerlPath()
{
    return ProgramPath(QStringLiteral("perl"));
}

QString DefaultTidyPath()
{
    return ProgramPath(QStringLiteral("tidy"));
}

QList<TCodeCheck> DefaultCodeChecks()
{
    // The PHP command line prints no markup: its report reads "... on line 3".
    return {
        {QStringLiteral("*.php;*.phtml;*.phtm;*.php2;*.php3;*.php4;*.php5;*.inc"),
         CommandWord(DefaultPhpPath()) + QStringLiteral(" -l \"%FILENAME%\""), QStringLiteral("on line "), QString(),
         QString()},
        {QStringLiteral("*.pl;*.perl;*.pm;*.cgi"), CommandWord(DefaultPerlPath()) + QStringLiteral(" -c \"%FILENAME%\""),
         QStringLiteral("line "), QString(), QString()},
        {QStringLiteral("*.html;*.htm;*.shtml;*.shtm;*.wml"), TidyCommand(QStringLiteral("-e")), QStringLiteral("line "),
         QStringLiteral("column "), QStringLiteral("console.tmp")},
        {QStringLiteral("*.xml;*.xsd;*.xsl;*.xslt;*.dtd"), TidyCommand(QStringLiteral("-e -xml")),
         QStringLiteral("line "), QStringLiteral("column "), QStringLiteral("console.tmp")},
    };
}

TCodeCheck CodeCheckFromValue(const QString& masks, const QString& data)
{
    TCodeCheck row;
    row.Masks = masks;
    QString rest = data;
    for (QString* field : {&row.CommandLine, &row.LineMarker, &row.ColumnMarker}) {
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0)
            continue; // the text passes on to the later fields
        *field = rest.left(bar);
        rest = rest.mid(bar + 1);
    }
    row.ErrorFile = rest;
    return row;
}

QString CodeCheckValue(const TCodeCheck& row)
{
    return row.CommandLine + u'|' + row.LineMarker + u'|' + row.ColumnMarker + u'|' + row.ErrorFile;
}

void LoadCodeChecks(QList<TCodeCheck>& rows)
{
    rows = DefaultCodeChecks();
    TRegistry r;
    if (!r.OpenKeyReadOnly(ZklSubKey(kCodeCheckKey)))
        return;
    QList<TCodeCheck> stored;
    for (const QString& name : r.GetValueNames())
        stored.append(CodeCheckFromValue(name, r.ReadString(name).value_or(QString())));
    rows = stored;
}

void SaveCodeChecks(const QList<TCodeCheck>& rows)
{
    QList<QPair<QString, QString>> values;
    for (const TCodeCheck& row : rows) {
        // Rows with one masks text end as one value, the later row's data.
        bool replaced = false;
        for (auto& v : values)
            if (v.first.compare(row.Masks, Qt::CaseInsensitive) == 0) {
                v.second = CodeCheckValue(row);
                replaced = true;
            }
        if (!replaced)
            values.append({row.Masks, CodeCheckValue(row)});
    }
    TRegistry::RewriteStringKey(ZklSubKey(kCodeCheckKey), values);
}

QString FileExtension(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

std::optional<TCodeCheck> FindCodeCheck(const QList<TCodeCheck>& rows, const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext.isEmpty())
        return std::nullopt;
    // Plain text search, as the rows have always matched: ".htm" finds
    // "*.html", and masks in capitals never match.
    for (const TCodeCheck& row : rows)
        if (row.Masks.contains(ext))
            return row;
    return std::nullopt;
}

QStringList CheckArguments(const QString& commandLine, const QString& fileName, const QString& errorFileName)
{
    QStringList out;
    for (const QString& token : QProcess::splitCommand(commandLine)) {
        QString arg;
        qsizetype i = 0;
        while (i < token.size()) {
            if (token.mid(i, kFileNameTag.size()).compare(kFileNameTag, Qt::CaseInsensitive) == 0) {
                arg += fileName;
                i += kFileNameTag.size();
            } else if (token.mid(i, kErrorFileNameTag.size()).compare(kErrorFileNameTag, Qt::CaseInsensitive) == 0) {
                arg += errorFileName;
                i += kErrorFileNameTag.size();
            } else {
                arg += token.at(i++);
            }
        }
        out << arg;
    }
    return out;
}

int LeadingNumber(const QString& text)
{
    int value = 0;
    int digits = 0;
    for (qsizetype i = 0; i < text.size() && i < 7; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

namespace {

bool IsNameBoundary(QChar c)
{
    return c.isSpace() || c == u'"' || c == u'\'' || c == u'/' || c == u'(' || c == u')' || c == u':' || c == u','
           || c == u'`' || c == u'<' || c == u'>' || c == u'[' || c == u']';
}

// Replaces each occurrence of `what` by as many NUL characters; with
// `wholeName` only where it stands as a name of its own.
void Mask(QString& text, const QString& what, bool wholeName)
{
    if (what.isEmpty())
        return;
    qsizetype from = 0;
    while ((from = text.indexOf(what, from)) >= 0) {
        const qsizetype end = from + what.size();
        const bool before = from == 0 || IsNameBoundary(text.at(from - 1));
        const bool after = end >= text.size() || IsNameBoundary(text.at(end)) || text.at(end) == u'.';
        if (!wholeName || (before && after))
            text.replace(from, what.size(), QString(what.size(), QChar(0)));
        from = end;
    }
}

} // namespace

TCheckPosition ReadCheckReport(const QString& report, const QString& lineMarker, const QString& columnMarker,
                               const QString& checkedPath)
{
    QString text = report;
    Mask(text, checkedPath, false);
    Mask(text, QFileInfo(checkedPath).fileName(), true);
    TCheckPosition pos;
    if (lineMarker.isEmpty())
        return pos;
    const qsizetype at = text.indexOf(lineMarker);
    if (at < 0)
        return pos;
    pos.Line = LeadingNumber(text.mid(at + lineMarker.size(), 7));
    if (columnMarker.isEmpty())
        return pos;
    // The column marker is searched from the start, as the rows expect.
    const qsizetype col = text.indexOf(columnMarker);
    if (col >= 0)
        pos.Column = LeadingNumber(text.mid(col + columnMarker.size(), 7));
    return pos;
}

QStringList ReportLines(const QByteArray& bytes)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    auto add = [&](qsizetype end) {
        const QByteArray line = bytes.mid(start, end - start);
        out << (IsValidUtf8(line) ? QString::fromUtf8(line) : DecodeCp1251(line));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        add(i);
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        add(n);
    return out;
}

int CharColumnOfByteColumn(const QString& lineText, int byteColumn)
{
    if (byteColumn <= 1)
        return byteColumn;
    const QByteArray utf8 = lineText.toUtf8();
    if (byteColumn - 1 >= utf8.size()) // past the line's end: as many columns further
        return int(lineText.size()) + byteColumn - int(utf8.size());
    // A column inside a character counts as that character's.
    qsizetype bytes = byteColumn - 1;
    while (bytes > 0 && (static_cast<unsigned char>(utf8[bytes]) & 0xC0) == 0x80)
        --bytes;
    return int(QString::fromUtf8(utf8.constData(), bytes).size()) + 1;
}

TCheckRun RunToFile(const QStringList& argv, const QString& outputFile, int timeoutMs, const TKeepWaiting& keepWaiting)
{
    TCheckRun run;
    QProcess p;
    PrepareChild(p, true);
    p.setStandardOutputFile(outputFile, QIODevice::Truncate);
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!StartChild(p, argv))
        return run;
    run.Started = true;
    WaitForChild(p, timeoutMs, run, nullptr, nullptr, keepWaiting);
    run.Lines = ReportLines(ReadCapped(outputFile));
    return run;
}

TCheckRun RunCapture(const QStringList& argv, int timeoutMs, const TKeepWaiting& keepWaiting)
{
    TCheckRun run;
    QProcess p;
    PrepareChild(p, false);
    if (!StartChild(p, argv))
        return run;
    run.Started = true;
    QByteArray out, err;
    WaitForChild(p, timeoutMs, run, &out, &err, keepWaiting);
    run.Lines = ReportLines(out) + ReportLines(err);
    return run;
}

TCheckRun RunCodeCheck(const TCodeCheck& row, const QString& path, int timeoutMs, const TKeepWaiting& keepWaiting)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelkora-check-XXXXXX"));
    if (!dir.isValid())
        return {};
    const bool namesErrorFile = row.CommandLine.contains(kErrorFileNameTag, Qt::CaseInsensitive);
    QString errorFile = row.ErrorFile;
    if (namesErrorFile) {
        // The report goes into this run's own folder, under the row's name.
        QString name = QFileInfo(row.ErrorFile).fileName();
        if (name.isEmpty() || name == u'.' || name == QStringLiteral(".."))
            name = QStringLiteral("console.tmp");
        errorFile = dir.filePath(name);
    }
    const QStringList argv = CheckArguments(row.CommandLine, path, errorFile);
    if (row.ErrorFile.isEmpty())
        return RunCapture(argv, timeoutMs, keepWaiting);
    const TFileStamp before = namesErrorFile ? TFileStamp{} : StampOf(errorFile);
    TCheckRun run = RunToFile(argv, dir.filePath(QStringLiteral("stdout.tmp")), timeoutMs, keepWaiting);
    const TFileStamp after = StampOf(errorFile);
    if (after.Exists && !(after == before))
        run.Lines = ReportLines(ReadCapped(errorFile));
    return run;
}

} // namespace zkl

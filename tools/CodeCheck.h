#pragma once
// The external code check: the checker rows (built-in and stored under the
// key "CodeCheck"), the row chosen by a file's extension, the checker's
// argument list, the run itself and the reading of its report.
//
// A checker is run without a shell: its command line is split into
// arguments first and the placeholders are replaced inside each argument,
// so a file name with blanks, quotes or "$(...)" stays one argument. Its
// output files are private to the run and a report left by an earlier run
// is never read as this one's.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/Settings.h"

namespace zkl {

// The checker programs as found on this system (PATH, else /usr/bin).
QString DefaultPhpPath();
QString DefaultPerlPath();
QString DefaultTidyPath();

// The four built-in rows: PHP, Perl, HTML and XML.
QList<TCodeCheck> DefaultCodeChecks();

// A stored row: the value name is the masks, the data the other four
// fields joined by "|" (a missing "|" leaves the later fields empty, the
// last field takes all that remains).
TCodeCheck CodeCheckFromValue(const QString& masks, const QString& data);
QString CodeCheckValue(const TCodeCheck& row);

// The built-in rows, replaced by the key's rows when the key exists (an
// existing empty key leaves no rows at all).
void LoadCodeChecks(QList<TCodeCheck>& rows);
// Writes the key anew, one value per row.
void SaveCodeChecks(const QList<TCodeCheck>& rows);

// The extension of a path's file name from its last "." on, dot included;
// empty when the name has no ".".
QString FileExtension(const QString& path);
// The first row whose masks contain the lower-cased extension; none for an
// empty extension.
std::optional<TCodeCheck> FindCodeCheck(const QList<TCodeCheck>& rows, const QString& extension);

// The program and its arguments: the command line split as a command line
// is, then "%FILENAME%" and "%ERRORFILENAME%" (letter case ignored) replaced
// inside each argument in one pass, never looking into inserted text.
QStringList CheckArguments(const QString& commandLine, const QString& fileName, const QString& errorFileName);

// The number made of the ASCII digits at the start of at most seven
// characters of the text; -1 when it does not start with one.
int LeadingNumber(const QString& text);

// Where the report puts the error: line -1 for none, column 1 unless the
// column marker gives one.
struct TCheckPosition {
    int Line = -1;
    int Column = 1;
    bool operator==(const TCheckPosition&) const = default;
};
// Reads the line and column from a report. The checked file's path and
// name are masked first, so a folder or file named "on line 3" is never
// taken for the marker.
TCheckPosition ReadCheckReport(const QString& report, const QString& lineMarker, const QString& columnMarker,
                               const QString& checkedPath = QString());

// A report's lines: split at CR LF, LF or CR, each decoded as UTF-8 when it
// is valid UTF-8, else as Windows-1251.
QStringList ReportLines(const QByteArray& bytes);

// The column of a report that counts the UTF-8 bytes of a line, as the
// character column (both from 1) of that line's text.
int CharColumnOfByteColumn(const QString& lineText, int byteColumn);

// One run of a checker.
struct TCheckRun {
    bool Started = false;
    bool TimedOut = false;
    bool Stopped = false; // by the caller's keepWaiting
    int ExitCode = -1;
    QStringList Lines;
};

// The time a checker may take before it is stopped.
constexpr int kCheckTimeoutMs = 30000;
// At most this much of each output is kept.
constexpr qsizetype kReportCap = 4 * 1024 * 1024;

// Runs argv[0] with the other arguments, standard output into the file
// (standard input and error go nowhere) at idle priority; the lines are the
// file's. Exit code 0 counts as success.
// Every wait below asks `keepWaiting` (when given) a few times a second;
// false stops the checker as the time limit does.
using TKeepWaiting = std::function<bool()>;
TCheckRun RunToFile(const QStringList& argv, const QString& outputFile, int timeoutMs = kCheckTimeoutMs,
                    const TKeepWaiting& keepWaiting = {});
// Runs argv[0] with the other arguments, both outputs captured: the lines
// of standard output, then those of standard error.
TCheckRun RunCapture(const QStringList& argv, int timeoutMs = kCheckTimeoutMs, const TKeepWaiting& keepWaiting = {});

// The whole check of a saved file with a row: the error file, when the
// command names it, is a private file of this run; a row's error file that
// the command does not name is read only when the run changed it.
TCheckRun RunCodeCheck(const TCodeCheck& row, const QString& path, int timeoutMs = kCheckTimeoutMs,
                       const TKeepWaiting& keepWaiting = {});

} // namespace zkl

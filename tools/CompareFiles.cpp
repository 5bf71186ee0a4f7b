/*
 * Finds the lines two documents have in common and decides beforehand whether a comparison may
 * run. FindIdenticalLines scans the shorter list against the longer one and hands the pairing to
 * PairIdenticalLines, which looks lines up in a hash of queues. ValidateCompare works on document
 * keys alone: it asks the caller's two tests about files and open documents and returns a verdict
 * with the message and focus to use.
 */
#include "tools/CompareFiles.h"

#include <QHash>
#include <deque>

namespace zkl {

namespace {

// A key without a folder delimiter belongs to a document never saved.
bool IsUnsavedKey(const QString& key)
{
    return !key.contains(u'/') && !key.contains(u'\\');
}

// Unnamed keys are captions and compare ignoring case; paths exactly.
bool SameKey(const QString& a, const QString& b)
{
    // So "Doc1" and "doc1" are one unsaved document. An unsaved key never equals a path, which has
    // a delimiter.
    if (IsUnsavedKey(a) && IsUnsavedKey(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return a == b;
}

} // namespace

QStringList CompareLines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        out << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Only a non-empty rest counts, so "a\n" is one line, unlike in SplitAtLineBreaks.
    if (start < n)
        out << text.mid(start);
    return out;
}

void PairIdenticalLines(const QStringList& scanned, const QStringList& searched, QList<int>& scannedMarks,
                        QList<int>& searchedMarks)
{
    // Each text keeps its free lines in order, so taking the front is
    // taking the first free equal line, as a search from the top would.
    QHash<QString, std::deque<int>> free;
    free.reserve(searched.size());
    for (int i = 0; i < searched.size(); ++i)
        free[searched.at(i)].push_back(i + 1);
    for (int i = 0; i < scanned.size(); ++i) {
        const auto it = free.find(scanned.at(i));
        if (it == free.end() || it->empty())
            continue;
        // Both lists grow together, so equal indexes form a pair. The scanned numbers ascend; the
        // searched ones need not.
        scannedMarks << i + 1;
        searchedMarks << it->front();
        it->pop_front();
    }
}

TIdenticalLines FindIdenticalLines(const QStringList& a, const QStringList& b)
{
    TIdenticalLines r;
    const bool scanA = a.size() <= b.size();
    const QStringList& scanned = scanA ? a : b;
    const QStringList& searched = scanA ? b : a;
    r.Total = int(searched.size());
    // The result lists are swapped along with the inputs, so A always numbers lines of a.
    PairIdenticalLines(scanned, searched, scanA ? r.A : r.B, scanA ? r.B : r.A);
    r.Count = int(r.A.size());
    return r;
}

QString IdenticalCountText(int count, int total)
{
    return QStringLiteral("Одинаковых строк: ") + QStringLiteral("%1 из %2").arg(count).arg(total);
}

bool IsSameFileCompare(const QString& doc1, const QString& doc2)
{
    return !doc1.trimmed().isEmpty() && !IsUnsavedKey(doc1) && doc1 == doc2;
}

TCompareCheck ValidateCompare(const QString& doc1, const QString& doc2,
                              const std::function<bool(const QString&)>& isFile,
                              const std::function<bool(const QString&)>& isDocOpen)
{
    TCompareCheck c;
    // Must come first: the later tests would treat a saved document paired with its own file as
    // merely the same key twice.
    if (IsSameFileCompare(doc1, doc2)) {
        c.SameFile = true;
        // Both tests are needed here, as the open text is compared with its file; below, either
        // one is enough.
        if (isFile(doc1) && isDocOpen(doc1)) {
            c.Go = true;
            c.Message = QStringLiteral("Внимание!\n\rФайл будет сравниваться со своим первоначальным "
                                       "состоянием\n\rИсходный текст будет открыт в новом окне!");
        } else {
            c.Message = QStringLiteral("Необходимо указать открытый файл!");
            c.Focus = 1;
        }
        return c;
    }
    const QString notFound = QStringLiteral("Документ \"%s\" не найден!");
    // The first document is tested before the second, so when both are missing the message and
    // focus concern document 1.
    for (int i : {1, 2}) {
        const QString& doc = i == 1 ? doc1 : doc2;
        if (!isFile(doc) && !isDocOpen(doc)) {
            c.Kind = MsgKind::Warning;
            c.Message = FormatText(notFound, {doc});
            c.Focus = i;
            return c;
        }
    }
    if (!SameKey(doc1, doc2)) {
        c.Go = true;
        return c;
    }
    // Equal paths have returned above, so only two matching unsaved keys get here, and they have
    // no file to compare with.
    c.Kind = MsgKind::Warning;
    c.Message = QStringLiteral("Несохраненный документ нельзя сравнить с его исходным состоянием!");
    c.Focus = 2;
    return c;
}

} // namespace zkl

#pragma once
// File comparison: the lines two documents share, paired greedily, the
// count text, and the checks before a comparison runs.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/MessageBox.h"

namespace zkl {

// A text's lines as a string list holds them: split at CR LF, LF or CR,
// without the break; a final break adds no line and an empty text has none.
QStringList CompareLines(const QString& text);

// The identical lines of two documents, numbered from 1, in each list in
// the order they were paired.
struct TIdenticalLines {
    QList<int> A;
    QList<int> B;
    int Count = 0; // pairs found
    int Total = 0; // lines of the searched document
};

// Pairs each line of the scanned list, from the first, with the first
// still free line of the searched list that is exactly equal; a line
// without partner stays unpaired. Gives the 1-based numbers of both sides.
void PairIdenticalLines(const QStringList& scanned, const QStringList& searched, QList<int>& scannedMarks,
                        QList<int>& searchedMarks);

// The comparison of documents A and B: the one with fewer lines is scanned
// (A when both have as many), the other searched.
TIdenticalLines FindIdenticalLines(const QStringList& a, const QStringList& b);

// "Одинаковых строк: " followed by "n из total".
QString IdenticalCountText(int count, int total);

// Whether the comparison is of a saved document with its own file: the
// first text is not blank and no unnamed document's key, and both texts
// (paths made absolute and clean by the caller) are equal exactly.
bool IsSameFileCompare(const QString& doc1, const QString& doc2);

// What the checks before a comparison decided.
struct TCompareCheck {
    bool Go = false;       // the comparison runs
    bool SameFile = false; // of a document with its file
    // A box to show first (none when Message is empty), and the pick edit
    // (1 or 2) that gets the focus when the comparison stops.
    MsgKind Kind = MsgKind::Information;
    QString Message;
    int Focus = 0;
};

// The checks, with the file test and the open-document test handed in.
TCompareCheck ValidateCompare(const QString& doc1, const QString& doc2,
                              const std::function<bool(const QString&)>& isFile,
                              const std::function<bool(const QString&)>& isDocOpen);

} // namespace zkl

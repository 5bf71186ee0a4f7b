// File comparison without windows: lines as a string list holds them, the
// greedy pairing (checked against a plain search from the top), the count
// text and the checks before a comparison.
#include <gtest/gtest.h>

#include "tools/CompareFiles.h"

#include <QRandomGenerator>
#include <QSet>

using namespace zkl;

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList L(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out << S(l);
    return out;
}

// The pairing as first described: each scanned line tries the searched
// lines from the first and takes the first free equal one.
void NaivePairs(const QStringList& scanned, const QStringList& searched, QList<int>& a, QList<int>& b)
{
    // Marks searched lines already used, so a repeated text can pair only as often as it occurs on
    // both sides.
    QList<bool> taken(searched.size(), false);
    for (int i = 0; i < scanned.size(); ++i)
        for (int j = 0; j < searched.size(); ++j)
            if (!taken[j] && searched[j] == scanned[i]) {
                taken[j] = true;
                // Line numbers start at 1. The first list rises with the scan, while the second
                // follows the partners found and may go down.
                a << i + 1;
                b << j + 1;
                // Ends the search for this scanned line; without it one line would claim all its
                // equals.
                break;
            }
}

} // namespace

// CRLF, a lone LF and a lone CR each end a line, and a break at the very end adds no empty line
// after it. LF followed by CR is two breaks, so "a\n\rb" has an empty line in the middle. Blanks
// and letter case are kept as they are.
TEST(CompareLines, StringListRules)
{
    const struct {
        const char* text;
        QStringList want;
    } cases[] = {
        {"", {}},
        {"a", L({"a"})},
        {"a\r\n", L({"a"})},
        {"a\r\nb", L({"a", "b"})},
        {"a\n\nb\n", L({"a", "", "b"})},
        {"a\rb\r", L({"a", "b"})},
        {"\n", L({""})},
        {"\r\n\r\n", L({"", ""})},
        {"a\n\rb", L({"a", "", "b"})},
        {" a \t\r\nB", L({" a \t", "B"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareLines(S(c.text)), c.want) << c.text;
}

TEST(CompareLines, DesignExamplesAndTheScannedSide)
{
    const struct {
        QStringList a, b;
        QList<int> marksA, marksB;
        int count, total;
    } cases[] = {
        // The second document is shorter and scanned; its lines take lines 1 and 3.
        {L({"a", "b", "a"}), L({"a", "a"}), {1, 3}, {1, 2}, 2, 3},
        // Order does not count; on a tie A is scanned, so its numbers come in order.
        {L({"x", "y"}), L({"y", "x"}), {1, 2}, {2, 1}, 2, 2},
        // Letter case and blanks count; an empty scanned side marks nothing.
        {L({"A", " a"}), L({"a", "a ", "z"}), {}, {}, 0, 3},
        {{}, L({"a", "b"}), {}, {}, 0, 2},
        {L({"a", "b", "c"}), {}, {}, {}, 0, 3},
        {L({"", "", "x"}), L({"", "y"}), {1}, {1}, 1, 3},
    };
    for (const auto& c : cases) {
        const TIdenticalLines r = FindIdenticalLines(c.a, c.b);
        EXPECT_EQ(r.A, c.marksA) << c.a.join(u',').toStdString();
        EXPECT_EQ(r.B, c.marksB) << c.a.join(u',').toStdString();
        EXPECT_EQ(r.Count, c.count);
        EXPECT_EQ(r.Total, c.total);
    }
    EXPECT_EQ(IdenticalCountText(2, 3), S("Одинаковых строк: 2 из 3"));
    EXPECT_EQ(IdenticalCountText(0, 0), S("Одинаковых строк: 0 из 0"));
}

TEST(CompareLines, GreedyPairingEqualsTheSearchFromTheTopOnRandomLists)
{
    // A fixed seed gives the same lists on each run, so a failing round number can be reproduced.
    QRandomGenerator rng(20261216);
    // One to six letters and 0 to 24 lines per list, so empty lists and long runs of equal lines
    // both turn up. The pairing is called directly, without the choice of the shorter side, so the
    // scanned list may also be the longer one.
    for (int round = 0; round < 2000; ++round) {
        // Few distinct texts, so lines repeat a lot.
        const int alphabet = 1 + int(rng.bounded(6));
        auto list = [&] {
            QStringList l;
            const int n = int(rng.bounded(25));
            for (int i = 0; i < n; ++i)
                l << QString(QChar(u'a' + int(rng.bounded(alphabet))));
            return l;
        };
        const QStringList scanned = list();
        const QStringList searched = list();
        QList<int> gotA, gotB, wantA, wantB;
        PairIdenticalLines(scanned, searched, gotA, gotB);
        NaivePairs(scanned, searched, wantA, wantB);
        ASSERT_EQ(gotA, wantA) << round;
        ASSERT_EQ(gotB, wantB) << round;
    }
}

TEST(CompareLines, FiftyThousandLinesPairInOnePass)
{
    QStringList a, b;
    for (int i = 0; i < 50000; ++i) {
        // Lines repeat with a period of 1000, so each text occurs 50 times.
        a << QStringLiteral("line %1").arg(i % 1000);
        // As 7 and 1000 share no factor, i * 7 runs through all 1000 remainders in another order.
        // Each fiftieth line is moved up by 5000, beyond the texts of the first list; these 1000
        // lines find no partner, which leaves 49000 pairs.
        b << QStringLiteral("line %1").arg((i * 7) % 1000 + (i % 50 == 0 ? 5000 : 0));
    }
    const TIdenticalLines r = FindIdenticalLines(a, b);
    QList<int> wantA, wantB;
    // Both lists have the same length, and on a tie the first one is scanned, so the plain search
    // gets them in this order.
    NaivePairs(a, b, wantA, wantB);
    EXPECT_EQ(r.A, wantA);
    EXPECT_EQ(r.B, wantB);
    EXPECT_EQ(r.Total, 50000);
    EXPECT_EQ(r.Count, int(wantA.size()));
    EXPECT_EQ(QSet<int>(r.B.cbegin(), r.B.cend()).size(), r.Count); // each searched line taken once
}

TEST(CompareChecks, SameFileMeansTheSameSavedPathExactly)
{
    // Only equal saved paths count. Names of unsaved documents, empty text and blanks give false
    // even when both sides are identical.
    const struct {
        const char* doc1;
        const char* doc2;
        bool same;
    } cases[] = {
        {"/w/x.html", "/w/x.html", true},
        {"/w/A.html", "/w/a.html", false}, // two files here
        {"Документ 1", "Документ 1", false},
        {"", "", false},
        {"  ", "  ", false},
        {"/w/x.html", "/w/y.html", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameFileCompare(S(c.doc1), S(c.doc2)), c.same) << c.doc1 << " / " << c.doc2;
}

TEST(CompareChecks, ValidationMessagesAndFocusWithInjectedTests)
{
    const QSet<QString> files{S("/w/a.html"), S("/w/b.html"), S("/w/A.html"), S("/w/closed.html")};
    const QSet<QString> open{S("/w/a.html"), S("/w/b.html"), S("Документ 1"), S("Документ 2")};
    auto isFile = [&](const QString& p) { return files.contains(p); };
    // Unsaved names match in any letter case, while keys with a slash must match exactly. This
    // keeps /w/A.html closed although /w/a.html is open.
    auto isOpen = [&](const QString& k) {
        for (const QString& o : open)
            if (o.compare(k, Qt::CaseInsensitive) == 0 && (o.contains(u'/') ? o == k : true))
                return true;
        return false;
    };
    const QString firstState = S("Внимание!\n\rФайл будет сравниваться со своим первоначальным состоянием\n\r"
                                 "Исходный текст будет открыт в новом окне!");
    // Focus is 0 for none, 1 for the first pick edit and 2 for the second. Go and a message can
    // come together: an open file against itself is announced and still compared. The gone.html
    // row fixes the order of the checks, since a path named twice is asked about being open before
    // being looked for on disk.
    const struct {
        const char* doc1;
        const char* doc2;
        bool go;
        bool same;
        MsgKind kind;
        QString message;
        int focus;
    } cases[] = {
        {"/w/a.html", "/w/b.html", true, false, MsgKind::Information, QString(), 0},
        {"/w/a.html", "/w/A.html", true, false, MsgKind::Information, QString(), 0},
        {"Документ 1", "/w/a.html", true, false, MsgKind::Information, QString(), 0},
        {"Документ 1", "Документ 2", true, false, MsgKind::Information, QString(), 0},
        {"/w/a.html", "/w/a.html", true, true, MsgKind::Information, firstState, 0},
        {"/w/closed.html", "/w/closed.html", false, true, MsgKind::Information, S("Необходимо указать открытый файл!"), 1},
        {"/w/gone.html", "/w/gone.html", false, true, MsgKind::Information, S("Необходимо указать открытый файл!"), 1},
        {"/w/none.html", "/w/a.html", false, false, MsgKind::Warning, S("Документ \"/w/none.html\" не найден!"), 1},
        {"/w/a.html", "/w/%s none", false, false, MsgKind::Warning, S("Документ \"/w/%s none\" не найден!"), 2},
        {"Документ 1", "документ 1", false, false, MsgKind::Warning,
         S("Несохраненный документ нельзя сравнить с его исходным состоянием!"), 2},
        {"", "", false, false, MsgKind::Warning, S("Документ \"\" не найден!"), 1},
    };
    for (const auto& c : cases) {
        // The two lambdas stand for the disk and the window list, so the rules run without either.
        const TCompareCheck r = ValidateCompare(S(c.doc1), S(c.doc2), isFile, isOpen);
        SCOPED_TRACE(std::string(c.doc1) + " / " + c.doc2);
        EXPECT_EQ(r.Go, c.go);
        EXPECT_EQ(r.SameFile, c.same);
        EXPECT_EQ(r.Message, c.message);
        // Rows without a message hold a kind only to fill the field, so it is not compared there.
        if (!c.message.isEmpty())
            EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.Focus, c.focus);
    }
}

// The search engine shared by find, replace and find in files.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include "tools/FindInFiles.h"
#include "tools/SearchEngine.h"

using namespace zkl;

namespace {

// A hit written as "start+length", "-" for none.
std::string HitOf(const QString& text, const TSearchRun& run)
{
    // SearchReplace takes its text by reference and may change it, hence the copy.
    QString copy = text;
    const TSearchResult r = SearchReplace(copy, run);
    // Invalid is looked at first, so that a broken expression is told apart from one that finds
    // nothing.
    if (r.Invalid)
        return "invalid";
    if (r.Count == 0)
        return "-";
    return std::to_string(r.SelStart) + "+" + std::to_string(r.SelLength);
}

// selStart and selEnd are the selection before the search, equal for a bare caret. Positions count
// UTF-16 units, so a Cyrillic letter is one.
struct FindCase {
    const char* name;
    const char* text;
    const char* search;
    unsigned options;
    bool regExp;
    int selStart, selEnd;
    const char* expected;
};

} // namespace

TEST(SearchEngine, FindTable)
{
    // Without ssoEntireScope a forward search starts at the selection's end and a backward one
    // looks before its start: in "ab ab ab" with 3 to 5 selected they find 6 and 0. With it the
    // caret is ignored. A hit must lie wholly inside the selection for ssoSelectedOnly: the one at
    // 3 ends at 5, so it counts for 2 to 6 but not for 2 to 4.
    const FindCase cases[] = {
        {"plain ignores case", "abc ABC", "abc", ssoEntireScope, false, 0, 0, "0+3"},
        {"match case", "abc ABC", "ABC", ssoEntireScope | ssoMatchCase, false, 0, 0, "4+3"},
        {"from the caret", "ab ab ab", "ab", 0, false, 1, 1, "3+2"},
        {"from the selection end", "ab ab ab", "ab", 0, false, 3, 5, "6+2"},
        {"nothing after the caret", "ab x", "ab", 0, false, 2, 2, "-"},
        {"backwards from the caret", "ab ab ab", "ab", ssoBackwards, false, 6, 6, "3+2"},
        {"backwards from the selection start", "ab ab ab", "ab", ssoBackwards, false, 3, 5, "0+2"},
        {"backwards entire scope", "ab ab ab", "ab", ssoBackwards | ssoEntireScope, false, 0, 0, "6+2"},
        {"whole words", "cart car car_ car", "car", ssoEntireScope | ssoWholeWord, false, 0, 0, "5+3"},
        {"whole words, Cyrillic", "кот котик кот", "кот", ssoEntireScope | ssoWholeWord, false, 4, 4, "0+3"},
        {"Cyrillic ignoring case", "Привет ПРИВЕТ", "привет", ssoMatchCase | ssoEntireScope, false, 0, 0, "-"},
        {"Cyrillic case folded", "x ПРИВЕТ", "привет", ssoEntireScope, false, 0, 0, "2+6"},
        {"selected only", "ab ab ab", "ab", ssoSelectedOnly | ssoEntireScope, false, 2, 6, "3+2"},
        {"selected only, hit past the end", "ab ab ab", "ab", ssoSelectedOnly | ssoEntireScope, false, 2, 4, "-"},
        {"selected only backwards", "ab ab ab ab", "ab", ssoSelectedOnly | ssoEntireScope | ssoBackwards, false, 2, 8, "6+2"},
        {"next line", "x\r\nyab", "ab", 0, false, 1, 1, "4+2"},
        {"no hit over a line break", "a\r\nb", "a\r\nb", ssoEntireScope, false, 0, 0, "-"},
        {"regex", "id=42;", "\\d+", ssoEntireScope, true, 0, 0, "3+2"},
        {"regex \\w takes Cyrillic", "-- слово", "\\w+", ssoEntireScope, true, 0, 0, "3+5"},
        {"regex \\b around Cyrillic", "мост мостик", "\\bмост\\b", ssoEntireScope | ssoBackwards, true, 0, 0, "0+4"},
        {"regex anchors per line", "ab\nab", "^ab$", ssoEntireScope | ssoBackwards, true, 0, 0, "3+2"},
        {"regex ignoring case", "ABC", "b", ssoEntireScope, true, 0, 0, "1+1"},
        {"regex whole words", "ab abc ab", "ab\\w*", ssoEntireScope | ssoWholeWord, true, 1, 1, "0+2"},
        {"invalid regex", "abc", "(a", ssoEntireScope, true, 0, 0, "invalid"},
        {"empty search text", "abc", "", ssoEntireScope, false, 0, 0, "-"},
    };
    // Each row gets a fresh run, so no option or selection carries over from the row before.
    for (const FindCase& c : cases) {
        TSearchRun run;
        run.SearchText = QString::fromUtf8(c.search);
        run.Options = c.options;
        run.RegExp = c.regExp;
        run.SelStart = c.selStart;
        run.SelEnd = c.selEnd;
        EXPECT_EQ(HitOf(QString::fromUtf8(c.text), run), c.expected) << c.name;
    }
}

namespace {

// count is the number of hits dealt with, not of replacements made: a skipped hit and the one
// where the user cancelled are counted too. In "yny" it is 3 for two replacements.
struct ReplaceCase {
    const char* name;
    const char* text;
    const char* search;
    const char* replacement;
    unsigned options;
    bool regExp;
    int selStart, selEnd;
    const char* answers; // one letter per question: y n c a; empty: never asked
    const char* expected;
    int count;
};

} // namespace

TEST(SearchEngine, ReplaceTable)
{
    const unsigned all = ssoReplace | ssoReplaceAll | ssoPrompt | ssoEntireScope;
    // Inserted text is never searched again, which is why "aaa" with "a" to "aa" stops after
    // three. In the selection row the scope 2 to 5 holds hits at 2 and 4. The first replacement
    // adds two characters, so the scope now ends at 7 and the second hit, moved to 6, still fits.
    // For "x*" in "abc" the empty matches lie at 0, 1, 2 and 3, which makes four dashes.
    const ReplaceCase cases[] = {
        {"all at once", "a b a", "a", "x", all, false, 0, 0, "a", "x b x", 2},
        {"yes and no", "a a a", "a", "x", all, false, 0, 0, "yny", "x a x", 3},
        {"cancel keeps what was done", "a a a", "a", "x", all, false, 0, 0, "yc", "x a a", 2},
        {"no to every hit", "a a", "a", "x", all, false, 0, 0, "nn", "a a", 2},
        {"growing replacement ends", "aaa", "a", "aa", all, false, 0, 0, "a", "aaaaaa", 3},
        {"replacement equal to the search text asks nothing", "a a", "a", "a", all, false, 0, 0, "", "a a", 2},
        {"plain replacement is literal", "a", "a", "$0\\n", all, false, 0, 0, "a", "$0\\n", 1},
        {"regex groups", "k=v; x=y", "(\\w)=(\\w)", "$2=${1}", all, true, 0, 0, "a", "v=k; y=x", 2},
        {"regex whole match", "ab", "b", "[$&]", all, true, 0, 0, "a", "a[b]", 1},
        {"regex escapes", "a.b", "\\.", "\\$\\\\", all, true, 0, 0, "a", "a$\\b", 1},
        {"empty matches step on", "abc", "x*", "-", all, true, 0, 0, "a", "-a-b-c-", 4},
        // The empty line after the final break is no line (as sed reads it).
        {"line starts", "a\nb\n", "^", "> ", all, true, 0, 0, "a", "> a\n> b\n", 2},
        {"line ends", "a\r\nb\r\n", "$", ";", all, true, 0, 0, "a", "a;\r\nb;\r\n", 2},
        {"last line without a break", "a\n\nb", "^$", "-", all, true, 0, 0, "a", "a\n-\nb", 1},
        {"backwards", "a a a", "a", "b", all | ssoBackwards, false, 0, 0, "ync", "a a b", 3},
        {"in selection, scope follows the replacements", "a a a a", "a", "xyz", all | ssoSelectedOnly, false, 2, 5, "a",
         "a xyz xyz a", 2},
        {"from the caret", "a a a", "a", "b", ssoReplace | ssoReplaceAll | ssoPrompt, false, 2, 2, "a", "a b b", 2},
        {"Cyrillic whole words", "кот котик кот", "кот", "пёс", all | ssoWholeWord, false, 0, 0, "a", "пёс котик пёс", 2},
    };
    for (const ReplaceCase& c : cases) {
        QString text = QString::fromUtf8(c.text);
        QString owner = text; // the owner's copy, changed only through Apply
        const QString answers = QString::fromLatin1(c.answers);
        int asked = 0;
        TSearchRun run;
        run.SearchText = QString::fromUtf8(c.search);
        run.ReplaceText = QString::fromUtf8(c.replacement);
        run.Options = c.options;
        run.RegExp = c.regExp;
        run.SelStart = c.selStart;
        run.SelEnd = c.selEnd;
        run.Ask = [&](const TSearchHit& hit) {
            // An expression is not the text it finds, so only plain searches can be compared.
            // Lower case on both sides allows for searches that ignore case. The positions refer
            // to the text after earlier replacements, which is why they fit owner.
            if (!c.regExp) // the question is asked over the hit as the text now stands
                EXPECT_EQ(owner.mid(hit.Start, hit.Length).toLower(), run.SearchText.toLower()) << c.name;
            // Past the end of the script the answer is to cancel. An engine that asks too often
            // thus ends, and the comparison of asked with the script's length below reports it.
            const QChar a = asked < answers.size() ? answers[asked] : QChar(u'c');
            ++asked;
            return a == u'y' ? TReplaceAction::Replace
                 : a == u'n' ? TReplaceAction::Skip
                 : a == u'a' ? TReplaceAction::ReplaceAll
                             : TReplaceAction::Cancel;
        };
        // Apply returns the text that was really inserted, and the engine puts that into its own
        // copy. Here it is passed through unchanged.
        run.Apply = [&](qsizetype start, qsizetype length, const QString& with) {
            owner.replace(start, length, with);
            return with;
        };
        const TSearchResult r = SearchReplace(text, run);
        EXPECT_EQ(text.toStdString(), c.expected) << c.name;
        // The engine's text and the owner's were changed separately, edit by edit; any position
        // that had drifted would show here.
        EXPECT_EQ(owner, text) << c.name;
        EXPECT_EQ(r.Count, c.count) << c.name;
        // The answer "a" ends the questions, so two hits with the script "a" ask once. An empty
        // script requires that nothing is asked.
        EXPECT_EQ(asked, qMax<int>(answers.size(), 0)) << c.name;
    }
}

TEST(SearchEngine, OwnerMayChangeTheInsertedText)
{
    // The editor writes line breaks its own way; the engine follows the
    // text really inserted, so later hits stay where they are.
    QString text = QStringLiteral("a;a;a");
    QString owner = text;
    TSearchRun run;
    run.SearchText = QStringLiteral(";");
    // In a regular expression's replacement \n stands for a line break, one character, while the
    // owner inserts two.
    run.ReplaceText = QStringLiteral("\\n");
    run.RegExp = true;
    run.Options = ssoReplace | ssoReplaceAll | ssoEntireScope;
    // The proposed text is ignored. The hits lie at 1 and 3; after one character has given way to
    // two, the second must be reported at 4, or owner would be cut in the wrong place.
    run.Apply = [&](qsizetype start, qsizetype length, const QString&) {
        owner.replace(start, length, QStringLiteral("\r\n"));
        return QStringLiteral("\r\n");
    };
    EXPECT_EQ(SearchReplace(text, run).Count, 2);
    EXPECT_EQ(owner, QStringLiteral("a\r\na\r\na"));
    EXPECT_EQ(text, owner);
}

TEST(SearchEngine, HitsCarryLineAndColumn)
{
    const QString text = QStringLiteral("первая строка\r\nвторая слово\rтретья\nслово слово");
    for (bool regExp : {false, true}) {
        const auto hits = CollectHits(text, TSearchPattern(QStringLiteral("слово"), regExp, false, true));
        // An ASSERT, because the checks below index the hits.
        ASSERT_EQ(hits.size(), 3u) << regExp;
        EXPECT_EQ(hits[0].Line, 2);
        // Columns count from 1: six letters and a blank come before the word, so it begins at 8.
        EXPECT_EQ(hits[0].Column, 8);
        // LineStart and LineEnd span the line without its break.
        EXPECT_EQ(text.mid(hits[0].LineStart, hits[0].LineEnd - hits[0].LineStart), QStringLiteral("вторая слово"));
        EXPECT_EQ(hits[1].Line, 4);
        EXPECT_EQ(hits[1].Column, 1);
        EXPECT_EQ(hits[2].Line, 4);
        EXPECT_EQ(hits[2].Column, 7);
        TSearchHit h;
        // Only Start is filled in; LocateHit must work out the line and the column from the text
        // alone.
        h.Start = hits[2].Start;
        LocateHit(text, h);
        EXPECT_EQ(h.Line, 4);
        EXPECT_EQ(h.Column, 7);
    }
}

namespace {

// A replace-all with no question asked: the owner takes the edits in one list.
QString ReplaceAllOf(const QString& text, const QString& search, const QString& with, bool regExp,
                     bool throughList, int* count = nullptr)
{
    // copy is changed by the engine and owner by the callbacks alone, so that the two can be
    // compared at the end.
    QString copy = text, owner = text;
    TSearchRun run;
    run.SearchText = search;
    run.ReplaceText = with;
    run.RegExp = regExp;
    run.Options = ssoReplace | ssoReplaceAll | ssoEntireScope | ssoMatchCase;
    if (throughList) {
        // The edits carry positions in the text as it was before the first of them, in ascending
        // order. shift adds up how much the text has grown or shrunk so far: with ";" made two
        // characters long at 1 and 3, the second edit lands at 4.
        run.ApplyAll = [&](std::vector<TReplaceEdit>& edits) {
            qsizetype shift = 0;
            for (const TReplaceEdit& e : edits) {
                owner.replace(e.Start + shift, e.Length, e.With);
                shift += e.With.size() - e.Length;
            }
            // The return value tells how many edits were carried out; fewer than the list holds
            // means that the owner stopped early.
            return qsizetype(edits.size());
        };
    } else {
        // This way each edit comes by itself with a position in the current text, so no shift is
        // needed.
        run.Apply = [&](qsizetype start, qsizetype length, const QString& w) {
            owner.replace(start, length, w);
            return w;
        };
    }
    const TSearchResult r = SearchReplace(copy, run);
    EXPECT_EQ(owner, copy) << "the owner's text and the engine's agree";
    if (count)
        *count = r.Count;
    return copy;
}

} // namespace

// Replace-all against a direct computation (Qt's own replace of the whole
// text) for replacements shorter, equal and longer than the hit, in many
// lines and in one long line.
TEST(SearchEngine, ReplaceAllMatchesADirectComputationForEveryLength)
{
    QString lines, oneLine;
    // Each line has three hits and the long line one per step, 9000 and 3000 in all. The first
    // text tests many short lines, the second many hits within one.
    for (int i = 0; i < 3000; ++i) {
        lines += QStringLiteral("x%1 foo(bar) foofoo\n").arg(i);
        oneLine += QStringLiteral("var foo=%1;").arg(i);
    }
    for (const QString& text : {lines, oneLine}) {
        // Length 0 deletes the hits, 3 keeps the text's length, and the others shrink or grow it,
        // so every direction of the position shift is met.
        for (int len = 0; len <= 9; ++len) {
            const QString with = QString(len, QChar(u'Ж'));
            QString expected = text;
            expected.replace(QStringLiteral("foo"), with);
            for (bool throughList : {true, false}) {
                int count = 0;
                EXPECT_EQ(ReplaceAllOf(text, QStringLiteral("foo"), with, false, throughList, &count), expected)
                    << len << " " << throughList;
                // Checked against a separate count, since the right text alone would not show a
                // wrong number of replacements.
                EXPECT_EQ(count, text.count(QStringLiteral("foo")));
            }
            // A regular expression with a group, judged by Qt's replace
            // under the same per-line anchors.
            QString expectedRe = text;
            // Qt writes the group as \1 where the engine takes $1. Only "foo(bar)" fits the
            // expression, so the one-line text must come through without a change.
            expectedRe.replace(QRegularExpression(QStringLiteral("(?m)\\bfoo\\((\\w+)\\)")), with + QStringLiteral("[\\1]"));
            EXPECT_EQ(ReplaceAllOf(text, QStringLiteral("\\bfoo\\((\\w+)\\)"), with + QStringLiteral("[$1]"), true, true),
                      expectedRe)
                << len;
        }
    }
}

TEST(SearchEngine, StoppedReplaceAllKeepsWhatWasDone)
{
    QString text = QStringLiteral("a a a a a");
    TSearchRun run;
    run.SearchText = QStringLiteral("a");
    run.ReplaceText = QStringLiteral("bb");
    run.Options = ssoReplace | ssoReplaceAll | ssoEntireScope;
    // The owner gets all five edits at once and reports two as done. The engine must then drop the
    // other three from its own text, or it would no longer match the document.
    run.ApplyAll = [](std::vector<TReplaceEdit>& edits) {
        EXPECT_EQ(edits.size(), 5u);
        return qsizetype(2); // stopped after two
    };
    const TSearchResult r = SearchReplace(text, run);
    EXPECT_EQ(text, QStringLiteral("bb bb a a a"));
    EXPECT_EQ(r.Count, 3); // the two replaced and the one the stop came at
}

// An empty match is where find next stood: it steps past it. In find in
// files an empty match is no hit at all.
TEST(SearchEngine, EmptyMatchesNeitherStallNorCount)
{
    const QString text = QStringLiteral("aqqb\nq c\n\n");
    TSearchRun run;
    run.SearchText = QStringLiteral("q*");
    run.RegExp = true;
    run.Options = 0; // from the caret
    QStringList visited;
    qsizetype sel = 0, len = 0;
    // The limit ends the loop if find next stands still; the text yields fewer steps than this
    // when each one moves on.
    for (int step = 0; step < 12; ++step) {
        // Each search starts from the hit before it, as repeated presses of find next would.
        run.SelStart = sel;
        run.SelEnd = sel + len;
        QString copy = text;
        const TSearchResult r = SearchReplace(copy, run);
        if (r.Count == 0)
            break;
        // Progress is a later start, a longer hit at the same start, or a later end. An empty
        // match where the caret already stands meets none of these.
        ASSERT_TRUE(r.SelStart > sel || (r.SelStart == sel && r.SelLength > len) || r.SelStart + r.SelLength > sel + len)
            << "find next moved on at step " << step;
        sel = r.SelStart;
        len = r.SelLength;
        visited << QStringLiteral("%1+%2").arg(sel).arg(len);
    }
    // "q*" matches emptily at the caret, 0. That match is passed over and the first stop is "qq"
    // at 1.
    EXPECT_EQ(visited.first(), QStringLiteral("1+2"));
    EXPECT_TRUE(visited.contains(QStringLiteral("5+1")));

    // The last argument of the pattern drops empty matches. "^", "$" and "(?=q)" can match nothing
    // else, so they give no hits and the loop below has nothing to check for them.
    for (const char* pattern : {"q*", "\\s*", "^", "$", "(?=q)"}) {
        const auto hits = CollectHits(text, TSearchPattern(QString::fromLatin1(pattern), true, false, false, true));
        for (const TSearchHit& h : hits)
            EXPECT_GT(h.Length, 0) << pattern;
        if (QByteArray(pattern) == "q*") {
            ASSERT_EQ(hits.size(), 2u);
            EXPECT_EQ(hits[0].Start, 1);
            EXPECT_EQ(hits[0].Length, 2);
            EXPECT_EQ(hits[1].Line, 2);
        }
    }
}

// A minified script's long line with many hits: hits and their items come
// in time proportional to the line, the item text cut once per line.
TEST(SearchEngine, LongLineWithManyHitsStaysLinear)
{
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("if(isFunction(a%1)){b()};").arg(i);
    const QString text = QStringLiteral("/* head */\n") + line + QStringLiteral("\n");
    QElapsedTimer clock;
    clock.start();
    for (bool regExp : {false, true}) {
        const auto hits = HitsOfText(QStringLiteral("/x/jquery.min.js"), text,
                                     TSearchPattern(QStringLiteral("isFunction"), regExp, false, false, true), 10,
                                     FitHitLine);
        ASSERT_EQ(hits.size(), 20000) << regExp;
        EXPECT_EQ(hits[0].Line, 2);
        // The column refers to the whole line, although the item's text is shortened: the last hit
        // keeps its true place far beyond what is shown.
        EXPECT_EQ(hits.last().Column, int(line.lastIndexOf(QStringLiteral("isFunction"))) + 1);
        EXPECT_TRUE(hits[0].Text.endsWith(QStringLiteral("...")));
        EXPECT_LT(hits[0].Text.size(), 300);
    }
    EXPECT_LT(clock.elapsed(), 60000) << "a hang guard, not a speed test";
}

// The byte search a replace-all uses over a big document finds exactly the
// hits the text search finds, or declines the pattern: case, whole words
// beside Cyrillic, digits, "_" and a letter beyond the first plane (a
// surrogate to the text search, so no word character), the Kelvin sign and
// the long s that fold to ASCII letters, expressions that are plain texts.
TEST(SearchEngine, ByteSearchFindsTheTextSearchsHitsOrDeclines)
{
    const QString text = QStringLiteral(
        "foo Foo FOO fooБ _foo foo1 жfoo (foo) fo o\r\n"
        "\U0001D400foo foo\U0001D400 \u212Aey key KEY Key ſet SET set\n"
        "a; b;; c ; ключ Ключ КЛЮЧ ключи ёж; foofoo\r"
        "end foo");
    // The byte search works on UTF-8, as a needle sees the document; the text search works on the
    // QString it came from.
    const QByteArray bytes = text.toUtf8();
    // bytesTake says whether the needle may be used at all. An ASCII word is still declined when
    // case is ignored and it holds a "k" or an "s", but "ey" is taken. An expression is taken only
    // if it has no special characters, as with "; ".
    const struct {
        const char* search;
        bool regExp, matchCase, wholeWords;
        bool bytesTake; // false: the byte search declines it
    } cases[] = {
        {"foo", false, true, false, true},
        {"foo", false, false, false, true},
        {"foo", false, true, true, true},
        {"FOO", false, false, true, true},
        {"FO", false, false, true, true},
        {"; ", true, true, false, true},
        {";", true, false, true, true},
        {"ключ", false, true, false, true},
        {"ключ", false, true, true, true},
        {"ключ", false, false, false, false}, // not ASCII
        {"key", false, false, false, false},  // the Kelvin sign folds to "k"
        {"set", false, false, false, false},  // the long s folds to "s"
        {"ey", false, false, false, true},
        {"key", false, true, false, true},
        {"fo+", true, true, false, false}, // an expression
        {"a.b", true, true, false, false},
        {"a\nb", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + (c.regExp ? " re" : "") + (c.matchCase ? " case" : "")
                     + (c.wholeWords ? " words" : ""));
        const TSearchPattern pattern(QString::fromUtf8(c.search), c.regExp, c.matchCase, c.wholeWords);
        // The needle is built from the same pattern object the text search uses, so both work
        // under the same options.
        const TUtf8Needle needle(pattern);
        ASSERT_EQ(needle.IsValid(), c.bytesTake);
        // A declined pattern has no byte hits to compare; for it the check above is the whole
        // test.
        if (!needle.IsValid())
            continue;
        std::vector<qsizetype> expected, found;
        ForEachHit(text, pattern, 0, text.size(), -1, false, [&](const TSearchHit& h) {
            // Returning true asks for the next hit; false would end the search.
            expected.push_back(h.Start);
            return true;
        });
        // The search resumes behind the whole hit, so "foofoo" gives two hits and overlapping ones
        // are not reported, as in the text search.
        for (qsizetype at = needle.Find(bytes.constData(), bytes.size(), 0, bytes.size()); at >= 0;
             at = needle.Find(bytes.constData(), bytes.size(), at + needle.Size(), bytes.size()))
            found.push_back(QString::fromUtf8(bytes.left(at)).size());
        // Guards against two empty lists that agree without having tested anything.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(found, expected);
    }
}

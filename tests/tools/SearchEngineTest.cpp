// The search engine shared by find, replace and find in files.
#include <gtest/gtest.h>

#include "tools/SearchEngine.h"

using namespace zkl;

namespace {

// A hit written as "start+length", "-" for none.
std::string HitOf(const QString& text, const TSearchRun& run)
{
    QString copy = text;
    const TSearchResult r = SearchReplace(copy, run);
    if (r.Invalid)
        return "invalid";
    if (r.Count == 0)
        return "-";
    return std::to_string(r.SelStart) + "+" + std::to_string(r.SelLength);
}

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
        {"line starts", "a\nb\n", "^", "> ", all, true, 0, 0, "a", "> a\n> b\n> ", 3},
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
            if (!c.regExp) // the question is asked over the hit as the text now stands
                EXPECT_EQ(owner.mid(hit.Start, hit.Length).toLower(), run.SearchText.toLower()) << c.name;
            const QChar a = asked < answers.size() ? answers[asked] : QChar(u'c');
            ++asked;
            return a == u'y' ? TReplaceAction::Replace
                 : a == u'n' ? TReplaceAction::Skip
                 : a == u'a' ? TReplaceAction::ReplaceAll
                             : TReplaceAction::Cancel;
        };
        run.Apply = [&](qsizetype start, qsizetype length, const QString& with) {
            owner.replace(start, length, with);
            return with;
        };
        const TSearchResult r = SearchReplace(text, run);
        EXPECT_EQ(text.toStdString(), c.expected) << c.name;
        EXPECT_EQ(owner, text) << c.name;
        EXPECT_EQ(r.Count, c.count) << c.name;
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
    run.ReplaceText = QStringLiteral("\\n");
    run.RegExp = true;
    run.Options = ssoReplace | ssoReplaceAll | ssoEntireScope;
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
        ASSERT_EQ(hits.size(), 3u) << regExp;
        EXPECT_EQ(hits[0].Line, 2);
        EXPECT_EQ(hits[0].Column, 8);
        EXPECT_EQ(text.mid(hits[0].LineStart, hits[0].LineEnd - hits[0].LineStart), QStringLiteral("вторая слово"));
        EXPECT_EQ(hits[1].Line, 4);
        EXPECT_EQ(hits[1].Column, 1);
        EXPECT_EQ(hits[2].Line, 4);
        EXPECT_EQ(hits[2].Column, 7);
        TSearchHit h;
        h.Start = hits[2].Start;
        LocateHit(text, h);
        EXPECT_EQ(h.Line, 4);
        EXPECT_EQ(h.Column, 7);
    }
}

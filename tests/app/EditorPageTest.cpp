// The editor page as a user meets it: the bracket pair around the caret,
// smart tabs and the gutter colours from the options, the page tabs' menu,
// and the fold regions after a code snippet.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "app/document/BracketMatch.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"
#include "platform/CodePage.h"
#include "tests/support/TestEnv.h"

using namespace zkl;
using B = QsciScintillaBase;

namespace {

class EditorPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(SchemesDir()));
        const QDir src(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes"));
        for (const QString& f : src.entryList({QStringLiteral("*.hlr")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(src.filePath(f), SchemesDir() + QLatin1Char('/') + f));
    }
    void TearDown() override
    {
        windows_.clear();
        ClearSharedSchemes();
        qunsetenv("ZKL_PROGRAM_DIR");
    }
    TfmEditor* Window(const QString& text, int lang)
    {
        windows_.push_back(std::make_unique<TfmEditor>(nullptr));
        TfmEditor* w = windows_.back().get();
        w->seEditor->LoadFromBytes(EncodeCp1251(text));
        w->SetLanguage(lang);
        return w;
    }
    // The pair found with the caret before the n-th occurrence (from 0) of
    // `at`, as character indexes.
    static std::pair<int, int> PairAt(TfmEditor* w, const QString& at, int nth = 0)
    {
        const QString text = w->seEditor->Text();
        int index = -1;
        for (int i = 0; i <= nth; ++i)
            index = text.indexOf(at, index + 1);
        EXPECT_GE(index, 0) << at.toStdString();
        w->seEditor->SetSelStart(index);
        const TBracketPair p = FindBracketPair(w->seEditor, qobject_cast<TSynUniLexer*>(w->seEditor->lexer()));
        return {p.Pos < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Pos)),
                p.Partner < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Partner))};
    }

    QTemporaryDir prog_;
    std::vector<std::unique_ptr<TfmEditor>> windows_;
};

} // namespace

// Only brackets the highlighter made tokens of their own pair: the "<" of
// "<?php" pairs with nothing (it used to pair with the ">" of "->" far
// below), tags and calls pair across lines, a bracket in a string pairs
// only within strings.
TEST_F(EditorPage, BracketPairsAreTheHighlightersBracketTokens)
{
    const QString text = QStringLiteral(
        "<?php\n"                        // 0..5
        "$theme->x(1, $a[2]);\n"         // 6..26
        "if ($a < $b) { echo \"(\"; }\n" // 27..53
        "?>\n"                           // 54..56
        "<p class=\"a\">t</p>\n");       // 57..75
    const struct {
        int lang;
        int caret;
        int pos, partner; // character indexes, -1 none
    } cases[] = {
        {1, 0, -1, -1},   // "<?" is one token of two characters
        {9, 0, -1, -1},   // the same under the PHP scheme
        {1, 15, 15, 24},  // "(" of the call and its ")"
        {1, 24, 24, 15},  // at the ")": back to its "("
        {1, 25, 24, 15},  // after the ")": the bracket before the caret
        {1, 21, 21, 23},  // "[" and "]"
        {1, 13, 13, -1},  // ">" of "->": no "<" token before it
        {1, 40, 40, 52},  // "{" across the echo
        {1, 48, 48, -1},  // "(" in a string: the code's ")" is not its partner
        {1, 57, 57, 69},  // a tag's "<" and ">"
        {1, 71, 71, 74},
        {9, 57, 57, 69},
        {1, 5, -1, -1},   // at a line end after a letter: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lang " << c.lang << " caret " << c.caret);
        TfmEditor* w = Window(text, c.lang);
        w->seEditor->SetSelStart(c.caret);
        const TBracketPair p = PaintBracketPair(w->seEditor, true);
        EXPECT_EQ(p.Pos < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Pos)), c.pos);
        EXPECT_EQ(p.Partner < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Partner)), c.partner);
    }
}

TEST_F(EditorPage, BracketPairsOnlyWithinTheLineLimitWithoutSelectionAndWithAScheme)
{
    auto lines = [](int n) {
        QString t;
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("f(x);\n");
        return t;
    };
    // A last line break opens one more (empty) editor line.
    TfmEditor* atLimit = Window(lines(kBracketMaxLines - 1), 1);
    atLimit->seEditor->SetSelStart(1);
    EXPECT_EQ(PaintBracketPair(atLimit->seEditor, true), (TBracketPair{1, 3}));
    EXPECT_EQ(PaintBracketPair(atLimit->seEditor, false), TBracketPair{});
    atLimit->seEditor->Select(1, 2);
    EXPECT_EQ(PaintBracketPair(atLimit->seEditor, true), TBracketPair{});

    TfmEditor* over = Window(lines(kBracketMaxLines), 1);
    over->seEditor->SetSelStart(1);
    EXPECT_EQ(PaintBracketPair(over->seEditor, true), TBracketPair{});

    TfmEditor* plain = Window(QStringLiteral("f(x);\n"), 0);
    plain->seEditor->SetSelStart(1);
    EXPECT_EQ(PaintBracketPair(plain->seEditor, true), TBracketPair{});
}

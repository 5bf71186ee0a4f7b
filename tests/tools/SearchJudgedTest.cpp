// Find and replace in the program's editor, judged by perl on the same bytes
// (stream and column scopes, anchors, groups, Cyrillic, every line break,
// Windows-1251), find next over chunks of a long document against the engine
// over the whole text, a runaway expression, and the find dialog's size.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ToolHooks.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/EditorSearch.h"
#include "tools/SearchDialogs.h"
#include "tools/SearchEngine.h"

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

class SearchJudgedTest : public zkl::test::MainWindowFixture {
protected:
    TSynEdit* Editor() { return main_->ActiveDocWindow()->seEditor; }
    TToolHooks* Hooks() { return ToolHooksOf(main_.get()); }

    // The replace dialog driven as a user does: the texts typed, the
    // options ticked, OK pressed; "Да для всех" answers the first question.
    void ReplaceThroughTheDialog(const QString& search, const QString& with, bool regExp, bool inSelection)
    {
        SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
        const bool opened = RunWithDialog<TfmSearch>("dxReplace", [&](TfmSearch* d) {
            d->peSearchText->setEditText(search);
            d->peReplaceText->setEditText(with);
            d->cbRegularExpression->setChecked(regExp);
            d->cbSelectedOnly->setChecked(inSelection);
            d->cbFromCursor->setChecked(false);
            d->cbCaseSensitive->setChecked(true);
            QTest::mouseClick(d->btSearch, Qt::LeftButton);
        });
        SetConfirmReplaceHook({});
        EXPECT_TRUE(opened);
    }
};

// Runs perl over the bytes: each line (its break kept aside) goes through
// `perlCode` with $_ the line and $. its number. `cp1251` documents go
// through iconv on both sides, as the judge reads UTF-8.
QByteArray Judge(const QByteArray& bytes, const QByteArray& lineBreak, const QString& perlCode, bool cp1251)
{
    const QString sep = lineBreak == "\r" ? QStringLiteral("\\r") : QStringLiteral("\\n");
    const QString script = QStringLiteral("use utf8; $/ = \"%1\"; while (<STDIN>) { my $e = ''; "
                                          "$e = $1 if s/(\\r\\n|\\n|\\r)\\z//; %2; print $_ . $e; }")
                               .arg(sep, perlCode);
    QString cmd = QStringLiteral("perl -CSD -e '%1'").arg(QString(script).replace(u'\'', QStringLiteral("'\\''")));
    if (cp1251)
        cmd = QStringLiteral("iconv -f CP1251 -t UTF-8 | %1 | iconv -f UTF-8 -t CP1251").arg(cmd);
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), cmd});
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The bytes a UTF-8 or Windows-1251 text is saved as, by iconv.
QString Decode(const QByteArray& bytes, bool cp1251)
{
    if (!cp1251)
        return QString::fromUtf8(bytes);
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8")});
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray Cp1251(const QString& text)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                      QStringLiteral("CP1251")});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

struct JudgedCase {
    const char* name;
    const char* lines; // joined by the case's line break, and one at the end when `finalBreak`
    bool finalBreak;
    const char* search;
    const char* with;
    bool regExp;
    const char* perl; // the same replacement as perl writes it
};

} // namespace

TEST_F(SearchJudgedTest, ReplaceAllAgreesWithPerlOnEveryLineBreakAndCodePage)
{
    Start();
    const JudgedCase cases[] = {
        {"plain, many a line", "aaa XX bbb XX\nXXXX\n\nend XX", true, "XX", "Y", false, "s/XX/Y/g"},
        {"line starts", "one\ntwo\n\nfour", true, "^", "> ", true, "s/^/> /"},
        {"line starts, no final break", "one\ntwo", false, "^", "> ", true, "s/^/> /"},
        {"line ends", "one\n\nthree", true, "$", ";", true, "s/$/;/"},
        {"empty lines only", "a\n\nb\n\n", true, "^$", "-", true, "s/^$/-/"},
        {"groups swapped", "k=v; x=y\nключ=значение", true, "(\\w+)=(\\w+)", "$2=${1}", true, "s/(\\w+)=(\\w+)/$2=$1/g"},
        {"Cyrillic words", "Жук жук ЖУК\nжучок жук", true, "жук", "пёс", false, "s/жук/пёс/g"},
        {"growing and shrinking", "ab ab\nabab", true, "ab", "xyzw", false, "s/ab/xyzw/g"},
        {"deleting", "a-b-c\n-\n", true, "-", "", false, "s/-//g"},
        {"star may match empty", "abc\nxx", true, "x*", "-", true, "s/x*/-/g"},
    };
    const struct {
        const char* name;
        QByteArray br;
    } breaks[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    MessageRecorder boxes;
    for (const JudgedCase& c : cases) {
        for (const auto& br : breaks) {
            for (const bool cp1251 : {false, true}) {
                QString text = QString::fromUtf8(c.lines);
                text.replace(u'\n', QString::fromLatin1(br.br));
                if (c.finalBreak)
                    text += QString::fromLatin1(br.br);
                const QByteArray bytes = cp1251 ? Cp1251(text) : text.toUtf8();
                const std::string what = std::string(c.name) + ", " + br.name + (cp1251 ? ", Windows-1251" : ", UTF-8");
                TSynEdit* e = Editor();
                e->LoadFromBytes(bytes);
                if (cp1251 && text.toUtf8().size() != text.size())
                    ASSERT_EQ(e->Encoding(), TTextEncoding::Cp1251) << what;
                e->SetSelStart(0);
                ReplaceThroughTheDialog(QString::fromUtf8(c.search), QString::fromUtf8(c.with), c.regExp, false);
                const QString judged = Decode(Judge(bytes, br.br, QString::fromUtf8(c.perl), cp1251), cp1251);
                EXPECT_EQ(e->Text().toStdString(), judged.toStdString()) << what;
                e->undo();
                EXPECT_EQ(e->Text(), text) << what;
            }
        }
    }
    for (const auto& b : boxes.shown())
        EXPECT_TRUE(b.text.contains(QStringLiteral("не найден"))) << b.text.toStdString();
}

// A replace-all over a document past its first chunk (the rest is searched
// in the editor's bytes): case-blind, whole words beside Cyrillic, digits
// and "_", a line break put in by an expression, "$0" of a case-blind
// expression, patterns the byte search declines (the Kelvin sign folds to
// "k"), in LF and CR LF, UTF-8 and Windows-1251, as perl writes them.
TEST_F(SearchJudgedTest, ReplaceAllOverABigDocumentAgreesWithPerl)
{
    Start();
    const struct {
        const char* name;
        const char* search;
        const char* with;
        bool regExp, matchCase, wholeWords;
        const char* perl; // "<br>" stands for the document's line break
    } cases[] = {
        {"plain", "foo", "bar", false, true, false, "s/foo/bar/g"},
        {"far apart", "77", "<77>", false, true, false, "s/77/<77>/g"},
        {"case-blind", "foo", "Bar", false, false, false, "s/foo/Bar/gi"},
        {"whole words", "foo", "x", false, true, true, "s/(?<![\\p{L}\\p{N}_])foo(?![\\p{L}\\p{N}_])/x/g"},
        {"whole words, case-blind", "FOO", "", false, false, true,
         "s/(?<![\\p{L}\\p{N}_])foo(?![\\p{L}\\p{N}_])//gi"},
        {"a line break", "; ", "\\n", true, true, false, "s/; /<br>/g"},
        {"the hit named, case-blind", "ey", "[$0]", true, false, false, "s/ey/[$&]/gi"},
        {"declined: k", "key", "<$0>", true, false, false, "s/key/<$&>/gi"},
        {"Cyrillic", "ключ", "пёс", false, true, false, "s/ключ/пёс/g"},
        {"Cyrillic, case-blind", "ключ", "пёс", false, false, false, "s/ключ/пёс/gi"},
    };
    MessageRecorder boxes;
    for (const QByteArray& br : {QByteArray("\n"), QByteArray("\r\n")}) {
        for (const bool cp1251 : {false, true}) {
            // Windows-1251 holds no Kelvin sign.
            const QString kelvin = cp1251 ? QStringLiteral("K") : QStringLiteral("\u212A");
            QString text;
            for (int i = 0; i < 1500; ++i)
                text += QStringLiteral("foo Foo FOO fooБ _foo foo1 жfoo (foo) %1%2").arg(i).arg(QString::fromLatin1(br))
                        + kelvin + QStringLiteral("ey key KEY; a; b;; Ключ ключи КЛЮЧ; ёж%1").arg(QString::fromLatin1(br));
            const QByteArray bytes = cp1251 ? Cp1251(text) : text.toUtf8();
            ASSERT_GT(bytes.size(), 100000); // the first chunk is 64 KB
            for (const auto& c : cases) {
                const std::string what =
                    std::string(c.name) + (br == "\n" ? ", LF" : ", CR LF") + (cp1251 ? ", Windows-1251" : ", UTF-8");
                TSynEdit* e = Editor();
                e->LoadFromBytes(bytes);
                e->SetSelStart(0);
                SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
                const bool opened = RunWithDialog<TfmSearch>("dxReplace", [&](TfmSearch* d) {
                    d->peSearchText->setEditText(QString::fromUtf8(c.search));
                    d->peReplaceText->setEditText(QString::fromUtf8(c.with));
                    d->cbRegularExpression->setChecked(c.regExp);
                    d->cbCaseSensitive->setChecked(c.matchCase);
                    d->cbWholeWords->setChecked(c.wholeWords);
                    d->cbSelectedOnly->setChecked(false);
                    d->cbFromCursor->setChecked(false);
                    QTest::mouseClick(d->btSearch, Qt::LeftButton);
                });
                SetConfirmReplaceHook({});
                ASSERT_TRUE(opened) << what;
                const QString perl = QString::fromUtf8(c.perl).replace(
                    QStringLiteral("<br>"), br == "\n" ? QStringLiteral("\\n") : QStringLiteral("\\r\\n"));
                const QString judged = Decode(Judge(bytes, br, perl, cp1251), cp1251);
                EXPECT_TRUE(e->Text() == judged) << what;
                e->undo();
                EXPECT_TRUE(e->Text() == text) << what;
            }
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

namespace {

// Positions read from the editor that disagree with the text itself: every
// 997th character's both ways, every 499th line's start, and the length.
qsizetype PositionsAmiss(TSynEdit* e, const QString& text)
{
    qsizetype amiss = e->TextLength() != text.size();
    qsizetype byte = 0;
    int line = 1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inPair = i < text.size() && text.at(i).isLowSurrogate();
        if ((i % 997 == 0 || i == text.size()) && !inPair)
            amiss += (e->CharIndexToPos(int(i)) != byte) + (e->PosToCharIndex(int(byte)) != i);
        if (i > 0 && text.at(i - 1) == u'\n' && ++line % 499 == 0)
            amiss += e->IndexOfLineStart(line) != i;
        if (i < text.size()) {
            const char16_t c = text.at(i).unicode();
            byte += c < 0x80 ? 1 : c < 0x800 || QChar::isSurrogate(c) ? 2 : 3;
        }
    }
    return amiss;
}

} // namespace

// A replace-all over most of a long text, its Ctrl+Z and its redo keep the
// editor's positions in characters true: read while the run goes on, after
// it, and after each key. Cyrillic and a character of two UTF-16 units on
// every line, LF and CR LF.
TEST_F(SearchJudgedTest, PositionsReadDuringAndAfterABigReplaceAllAreTheText)
{
    Start();
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    TSynEdit* e = Editor();
    // Through the window that has the keyboard, as the menu's keys come.
    const auto Key = [&](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QWindow* target = QGuiApplication::focusWindow();
        QTest::keyClick(target ? target : main_->windowHandle(), key, mods);
        QApplication::processEvents();
    };
    SetReplaceProgressDelay(0); // the progress window at once: the run lets events through
    for (const QString br : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        QString text;
        for (int i = 0; text.size() < 9'000'000; ++i)
            text += QStringLiteral("<p class=\"item\">ключ \U0001F600 %1</p>").arg(i) + br;
        e->LoadFromBytes(text.toUtf8());
        e->setFocus();
        Key(Qt::Key_Home, Qt::ControlModifier);
        // Read once, as soon as the run has changed the text and not yet all of it.
        QTimer probe;
        probe.setInterval(0);
        qsizetype probedAmiss = -1;
        probe.callOnTimeout([&] {
            if (probedAmiss >= 0 || !e->Modified())
                return;
            const QString now = e->Text();
            probedAmiss = now.contains(QStringLiteral("class=")) ? PositionsAmiss(e, now) : -2;
        });
        probe.start();
        MessageRecorder boxes;
        ReplaceThroughTheDialog(QStringLiteral("class=\"item\""), QStringLiteral("c=\"i\""), false, false);
        probe.stop();
        const std::string what = br == u'\n' ? "LF" : "CR LF";
        QString replaced = text;
        replaced.replace(QStringLiteral("class=\"item\""), QStringLiteral("c=\"i\""));
        ASSERT_TRUE(e->Text() == replaced) << what;
        EXPECT_EQ(probedAmiss, 0) << what << " (-1: never read, -2: read after the run)";
        EXPECT_EQ(PositionsAmiss(e, replaced), 0) << what;
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(e->Text() == text) << what;
        EXPECT_EQ(PositionsAmiss(e, text), 0) << what << ", undone";
        EXPECT_FALSE(e->Modified()) << what;
        Key(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_TRUE(e->Text() == replaced) << what;
        EXPECT_EQ(PositionsAmiss(e, replaced), 0) << what << ", redone";
        // Typed at the end of the last line: lands there, in characters too.
        Key(Qt::Key_End, Qt::ControlModifier);
        Key(Qt::Key_Z);
        Key(Qt::Key_Z);
        EXPECT_EQ(e->TextLength(), replaced.size() + 2) << what;
        EXPECT_EQ(e->SelStart(), replaced.size() + 2) << what;
        EXPECT_TRUE(boxes.shown().empty()) << what;
    }
    SetReplaceProgressDelay(300);
}

// Four lines "aaa XX bbb XX", a column block over columns 1 to 7 of the
// first three lines made with the keys, replace in the selected text: only
// the XX inside the block change.
TEST_F(SearchJudgedTest, ReplaceInAColumnBlockStaysInsideIt)
{
    Start();
    TSynEdit* e = Editor();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    for (const QByteArray& br : {QByteArray("\n"), QByteArray("\r\n")}) {
        QByteArray bytes;
        for (int i = 0; i < 4; ++i)
            bytes += "aaa XX bbb XX" + br;
        e->LoadFromBytes(bytes);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(e, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        ASSERT_TRUE(e->ColumnSelection());
        MessageRecorder boxes;
        ReplaceThroughTheDialog(QStringLiteral("XX"), QStringLiteral("YYY"), false, true);
        const QByteArray judged = Judge(bytes, br, QStringLiteral("substr($_, 0, 7) =~ s/XX/YYY/g if $. <= 3"), false);
        EXPECT_EQ(e->Text().toStdString(), judged.toStdString());
        EXPECT_TRUE(boxes.shown().empty());

        // A regular expression in the block, with an anchor: "^" is the
        // start of a line inside it, "$" never (the block ends before it).
        e->LoadFromBytes(bytes);
        QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Down);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(e, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        ReplaceThroughTheDialog(QStringLiteral("^a|X$|X"), QStringLiteral("_"), true, true);
        const QByteArray judged2 =
            Judge(bytes, br, QStringLiteral("substr($_, 0, 5) =~ s/^a|X/_/g if $. >= 2 && $. <= 4"), false);
        EXPECT_EQ(e->Text().toStdString(), judged2.toStdString());
    }
}

// F3 and Ctrl+F3 over a document of many chunks find the hits the engine
// finds over the whole text, in order, both ways, to the last line.
TEST_F(SearchJudgedTest, FindNextOverALongDocumentMeetsEveryHitOnce)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 40000; ++i) {
        text += i % 997 == 0 ? QStringLiteral("слово %1 в строке").arg(i) : QStringLiteral("строка %1 без него").arg(i);
        text += i % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    text += QStringLiteral("слово last");
    e->LoadFromBytes(text.toUtf8()); // the breaks as they are, mixed
    ASSERT_EQ(e->Text(), text);
    ASSERT_GT(text.toUtf8().size(), 1024 * 1024); // chunks of 64 KB up to 1 MB and more
    for (const bool regExp : {false, true}) {
        const QString pattern = regExp ? QStringLiteral("^слово \\d*") : QStringLiteral("слово");
        std::vector<qsizetype> expected;
        ForEachHit(text, TSearchPattern(pattern, regExp, false, false), 0, text.size(), -1, false,
                   [&](const TSearchHit& h) {
                       expected.push_back(h.Start);
                       return true;
                   });
        ASSERT_EQ(expected.size(), 42u);
        TSearchSettings& s = Hooks()->Settings;
        s = TSearchSettings();
        s.SearchText = pattern;
        s.RegExpSearch = regExp;
        s.ContinueSearch = true;
        e->SetSelStart(0);
        MessageRecorder boxes;
        std::vector<qsizetype> forward, backward;
        for (size_t i = 0; i <= expected.size(); ++i)
            if (main_->Command(QStringLiteral("dxFindNext"))->trigger(), boxes.shown().empty())
                forward.push_back(e->SelStart());
        EXPECT_EQ(forward, expected);
        ASSERT_EQ(boxes.shown().size(), 1u); // "не найден" after the last
        e->SetSelStart(e->TextLength());
        for (size_t i = 0; i <= expected.size(); ++i)
            if (main_->Command(QStringLiteral("dxFindPrior"))->trigger(), boxes.shown().size() == 1)
                backward.insert(backward.begin(), e->SelStart());
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(boxes.shown().size(), 2u);
    }
}

// Replace with a question at each hit over a document of many chunks, from
// the caret both ways and over the whole text: the questions come at the
// hits (and lines) the engine meets over the whole text, and the answers
// (skip, replace, then all or a cancel) give its text, also when
// replacements add lines ahead of the chunks still to read.
TEST_F(SearchJudgedTest, ReplaceWithQuestionsOverALongDocumentMatchesTheEngineOverTheWholeText)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 30000; ++i) {
        text += i % 1499 == 0 ? QStringLiteral("ключ=%1 в строке").arg(i) : QStringLiteral("строка %1 без него").arg(i);
        text += i % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    text += QStringLiteral("ключ=last");
    ASSERT_GT(text.toUtf8().size(), 512 * 1024);
    const struct {
        const char* name;
        const char* search;
        const char* with;
        bool regExp;
        bool backward;
        bool fromStart; // else from the middle of the text
        int allAfter;   // answers before "all" (-1: a cancel after 7)
    } cases[] = {
        {"plain, forward from the middle", "ключ", "KEY", false, false, false, 5},
        {"plain, backward from the end", "ключ", "K", false, true, true, 4},
        {"groups and a line break added, forward", "^ключ=(\\d+)", "$1\\nзначение", true, false, true, 6},
        {"groups and a line break added, backward from the middle", "(ключ)=(\\w+)", "$2\\n$1", true, true, false, 3},
        {"cancelled", "ключ", "", false, false, true, -1},
    };
    MessageRecorder boxes;
    for (const auto& c : cases) {
        e->LoadFromBytes(text.toUtf8());
        const qsizetype start = c.fromStart ? (c.backward ? text.size() : 0) : text.size() / 2;
        auto answer = [&c](int i) {
            if (c.allAfter < 0)
                return i < 7 ? (i % 2 ? TReplaceAction::Replace : TReplaceAction::Skip) : TReplaceAction::Cancel;
            if (i < c.allAfter)
                return i % 2 ? TReplaceAction::Skip : TReplaceAction::Replace;
            return TReplaceAction::ReplaceAll;
        };

        TSearchSettings& s = Hooks()->Settings;
        s = TSearchSettings();
        s.SearchText = QString::fromUtf8(c.search);
        s.ReplaceText = QString::fromUtf8(c.with);
        s.RegExpSearch = c.regExp;
        s.MatchCase = true;
        s.ContinueSearch = true;

        // The judge: the engine over the whole text with the same answers.
        QString expected = text;
        std::vector<std::pair<qsizetype, int>> expectedAsked;
        TSearchRun run;
        run.SearchText = s.SearchText;
        run.ReplaceText = s.ReplaceText;
        run.RegExp = c.regExp;
        run.Options = SearchOptions(s, true, c.backward);
        run.SelStart = run.SelEnd = start;
        const QString lineBreak = e->LineBreak();
        run.Ask = [&](const TSearchHit& h) {
            expectedAsked.emplace_back(h.Start, h.Line);
            return answer(int(expectedAsked.size()) - 1);
        };
        run.Apply = [&](qsizetype, qsizetype, const QString& with) { return NormalizeLineBreaks(with, lineBreak); };
        const int expectedCount = SearchReplace(expected, run).Count;

        std::vector<std::pair<qsizetype, int>> asked;
        SetConfirmReplaceHook([&](const QString&) {
            asked.emplace_back(e->SelStart(), e->CaretY());
            return answer(int(asked.size()) - 1);
        });
        e->SetSelStart(int(start));
        const int count = RunSearch(e, s, true, c.backward, main_.get());
        SetConfirmReplaceHook({});
        EXPECT_EQ(count, expectedCount) << c.name;
        EXPECT_EQ(asked, expectedAsked) << c.name;
        EXPECT_TRUE(e->Text() == expected) << c.name;
        e->undo();
        EXPECT_TRUE(e->Text() == text) << c.name;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The help page's own replace example, typed into the replace dialog as the
// page writes it, does what sed does with the same expression (sed names a
// group "\1" where the page's replacement says "$1"); the page's "before"
// becomes its "after". The progress window counts the replacement answered
// at the first question.
TEST_F(SearchJudgedTest, HelpPagesReplaceExampleWorksAsWritten)
{
    QFile help(QStringLiteral(ZKL_SOURCE_DIR "/data/help/RegExp.html"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(help.readAll());
    auto code = [&](const char* cls) {
        const auto m = QRegularExpression(QStringLiteral("<code class=\"%1\">([^<]*)</code>").arg(QString::fromLatin1(cls)))
                           .match(page);
        EXPECT_TRUE(m.hasMatch()) << cls;
        return m.captured(1)
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    };
    const QString search = code("search"), with = code("replace"), before = code("before"), after = code("after");
    ASSERT_TRUE(with.contains(QStringLiteral("$1")));
    EXPECT_FALSE(page.contains(QStringLiteral("ссылаются как <code>\\1")));

    Start();
    TSynEdit* e = Editor();
    const QByteArray fixture = before.toUtf8() + "\n<p color=\"#0a0\">x</p> <b color=\"#ABCDEF\">y</b>\nno colour\n"
                               "<td color=\"red\" bgcolor=\"#fff\">\n";
    e->LoadFromBytes(fixture);
    e->SetSelStart(0);
    ReplaceThroughTheDialog(search, with, true, false);
    QProcess sed;
    QString sedWith = with;
    sedWith.replace(QRegularExpression(QStringLiteral("\\$(\\d)")), QStringLiteral("\\\\1"));
    sed.start(QStringLiteral("sed"), {QStringLiteral("-E"), QStringLiteral("s/%1/%2/g").arg(search, sedWith)});
    sed.write(fixture);
    sed.closeWriteChannel();
    ASSERT_TRUE(sed.waitForFinished(30000));
    const QByteArray judged = sed.readAllStandardOutput();
    ASSERT_NE(judged, fixture);
    EXPECT_EQ(e->Text().toUtf8().toStdString(), judged.toStdString());
    EXPECT_EQ(e->LineText(1), after);

    // «Да» at the first question, «Да для всех» at the second: the
    // progress window tells the one made.
    e->LoadFromBytes(fixture + QByteArray(2000, '\n') + fixture);
    e->SetSelStart(0);
    SetReplaceProgressDelay(0);
    QString labelAtSecond;
    int questions = 0;
    SetConfirmReplaceHook([&](const QString&) {
        if (++questions == 1)
            return TReplaceAction::Replace;
        if (auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmReplaceProgress")))
            labelAtSecond = p->labelText();
        return TReplaceAction::ReplaceAll;
    });
    TSearchSettings& s = Hooks()->Settings;
    s = TSearchSettings();
    s.SearchText = search;
    s.ReplaceText = with;
    s.RegExpSearch = true;
    RunSearch(e, s, true, false, main_.get());
    SetConfirmReplaceHook({});
    SetReplaceProgressDelay(300);
    EXPECT_EQ(labelAtSecond, QStringLiteral("Замена текста... Заменено: 1"));
    EXPECT_EQ(e->Text().toUtf8(), judged + QByteArray(2000, '\n') + judged);
}

// "^" in a stream selection that ends at column 1 of a line (the lines
// above shown selected) prefixes the selected lines only, as perl does with
// the selected text; backward alike.
TEST_F(SearchJudgedTest, LineStartsInASelectionEndingAtAColumnOneLine)
{
    Start();
    ASSERT_TRUE(ShowActive());
    TSynEdit* e = Editor();
    QByteArray bytes;
    for (int i = 1; i <= 50; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    for (const bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        e->LoadFromBytes(bytes);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 1; i < 30; ++i)
            QTest::keyClick(e, Qt::Key_Down);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(e, Qt::Key_Down, Qt::ShiftModifier);
        ASSERT_EQ(e->CaretY(), 40);
        ASSERT_EQ(e->CaretX(), 1);
        const QByteArray selected = e->SelText().toUtf8();
        const qsizetype head = bytes.indexOf("line 30\n"), tail = head + selected.size();
        ASSERT_EQ(bytes.mid(head, selected.size()), selected);
        QProcess perl;
        perl.start(QStringLiteral("perl"), {QStringLiteral("-0777"), QStringLiteral("-pe"), QStringLiteral("s/^/> /mg")});
        perl.write(selected);
        perl.closeWriteChannel();
        ASSERT_TRUE(perl.waitForFinished(30000));
        const QByteArray judged = bytes.left(head) + perl.readAllStandardOutput() + bytes.mid(tail);
        ASSERT_EQ(judged.count("> "), 10);
        SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
        const bool opened = RunWithDialog<TfmSearch>("dxReplace", [&](TfmSearch* d) {
            d->peSearchText->setEditText(QStringLiteral("^"));
            d->peReplaceText->setEditText(QStringLiteral("> "));
            d->cbRegularExpression->setChecked(true);
            d->cbSelectedOnly->setChecked(true);
            (backward ? d->rbBackward : d->rbForward)->setChecked(true);
            QTest::mouseClick(d->btSearch, Qt::LeftButton);
        });
        SetConfirmReplaceHook({});
        ASSERT_TRUE(opened);
        EXPECT_EQ(e->Text().toUtf8().toStdString(), judged.toStdString());
    }
    ForgetChanges();
}

// A regular expression that backtracks without end on each of many long
// lines: the search stops at the first and says where and why, for find,
// find next and replace, and the document is unchanged.
TEST_F(SearchJudgedTest, RunawayExpressionStopsAndSaysSo)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QString(3000, u'a') + u'\n';
    e->SetText(text);
    e->SetSelStart(0);
    MessageRecorder boxes;
    WithModal<TfmSearch>([&] { main_->Command(QStringLiteral("dxFind"))->trigger(); }, [](TfmSearch* d) {
        d->peSearchText->setEditText(QStringLiteral("(a|aa)*(a|aa)*(a|aa)*[bc]"));
        d->cbRegularExpression->setChecked(true);
        d->btSearch->click();
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Поиск остановлен в строке 1")))
        << boxes.shown()[0].text.toStdString();
    main_->Command(QStringLiteral("dxFindNext"))->trigger();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("Поиск остановлен")));
    e->SetSelStart(0);
    ReplaceThroughTheDialog(QStringLiteral("(a|aa)*(a|aa)*(a|aa)*[bc]"), QStringLiteral("x"), true, false);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_TRUE(boxes.shown()[2].text.contains(QStringLiteral("Поиск остановлен")));
    EXPECT_EQ(e->Text(), text);
}

// Alt+Right shows the folder search and the dialog grows to what it needs,
// no more; Alt+Left gives back the first tab at its first height.
TEST_F(SearchJudgedTest, FindDialogTabsKeepTheirHeights)
{
    Start();
    TfmSearch dlg(main_.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const int first = dlg.height();
    QTest::keyClick(&dlg, Qt::Key_Right, Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(dlg.tcSearch->currentIndex(), 1);
    EXPECT_TRUE(dlg.gbDirGroup->isVisible());
    EXPECT_LE(dlg.height(), qMax(394, dlg.minimumSizeHint().height()));
    QTest::keyClick(&dlg, Qt::Key_Left, Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(dlg.tcSearch->currentIndex(), 0);
    EXPECT_EQ(dlg.height(), first);
    dlg.reject();
}

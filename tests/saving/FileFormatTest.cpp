// A file's own format survives the editor: its line breaks, its code page
// (Windows-1251 byte for byte, or UTF-8 with or without its mark) and every
// byte that was not edited. Typed characters follow the document's format.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "core/editor/TextFormat.h"
#include "app/document/DocumentWindow.h"
#include "app/files/Saving.h"
#include "platform/CodePage.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CompletionController.h"
#include "assist/CompletionPopup.h"
#include "assist/CodeExplorerPanel.h"
#include "assist/CodeExplorerTree.h"
#include "app/mainwindow/AssistHooks.h"
#include "platform/CodePage.h"
#include "tests/saving/SavingFixture.h"
#include "tests/support/TestEnv.h"

#include <algorithm>
#include <cstdint>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

using namespace zkl;
using zkl::test::MessageRecorder;
using zkl::test::ReadBytes;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QByteArray Cp(const char* utf8) { return EncodeCp1251(QString::fromUtf8(utf8)); }

// Typing as a keyboard does it, one key event per character (QTest's own
// key clicks know Latin-1 only).
void TypeText(QWidget* w, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString ch = text.mid(i, pair ? 2 : 1);
        const int key = pair ? int(Qt::Key_unknown) : int(text.at(i).toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
        QCoreApplication::sendEvent(w, &release);
        if (pair)
            ++i;
    }
}

QByteArray RealFile(const char* name)
{
    QFile f(zkl::test::DataPath(QStringLiteral("debian/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TextFormat, DetectsTheCodePageAndThePrevailingLineBreak)
{
    using E = TTextEncoding;
    struct Case {
        const char* what;
        QByteArray bytes;
        E encoding;
        bool bom;
        QByteArray lineBreak;
    } cases[] = {
        {"ASCII only", "a\nb\n", E::Cp1251, false, "\n"},
        {"UTF-8 Cyrillic", S("Ёж\r\nёлка\r\n").toUtf8(), E::Utf8, false, "\r\n"},
        {"UTF-8 mark, ASCII", "\xEF\xBB\xBFx\ry\r", E::Utf8, true, "\r"},
        {"UTF-8 mark, Windows-1251 body", "\xEF\xBB\xBF" + Cp("Ёж\n"), E::Cp1251, false, "\n"},
        {"Windows-1251 Cyrillic", Cp("Ёж\nёлка"), E::Cp1251, false, "\n"},
        {"overlong slash", "a\xC0\xAF", E::Cp1251, false, "\n"},
        {"UTF-16 surrogate", "a\xED\xA0\x80", E::Cp1251, false, "\n"},
        {"past U+10FFFF", "a\xF4\x90\x80\x80", E::Cp1251, false, "\n"},
        {"cut short", "a\xD0", E::Cp1251, false, "\n"},
        {"four-byte character", "\xF0\x9F\x98\x80", E::Utf8, false, "\n"},
        {"mixed, CR LF most", "a\r\nb\r\nc\nd\re", E::Cp1251, false, "\r\n"},
        {"mixed, LF most", "a\nb\nc\r\nd", E::Cp1251, false, "\n"},
        {"mixed, CR most", "a\rb\rc\nd", E::Cp1251, false, "\r"},
        {"no line break", "abc", E::Cp1251, false, "\n"},
    };
    for (const Case& c : cases) {
        const TTextFormat f = DetectTextFormat(c.bytes);
        EXPECT_EQ(f.Encoding, c.encoding) << c.what;
        EXPECT_EQ(f.Bom, c.bom) << c.what;
        EXPECT_EQ(f.LineBreak, c.lineBreak) << c.what;
    }
}

// The one walk over a file's bytes agrees with the rules taken one at a
// time (the code page as IsUtf8FileText reads it, line breaks counted
// plainly, the UTF-8 size of the converted text) on short runs of the bytes
// where they could part: line breaks, UTF-8 lead and trail bytes, the mark,
// broken sequences, at every offset of the eight-byte steps.
TEST(TextFormat, OneWalkAgreesWithEachRuleOnItsOwn)
{
    const char alphabet[] = {'a', '\r', '\n', char(0xD0), char(0x81), char(0x96), char(0xE2), char(0x80),
                             char(0xEF), char(0xBB), char(0xBF), char(0xC0), char(0xF0), char(0x9F), '\0'};
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int n = int(next() % 41);
        const bool ascii = round % 4 == 0; // many runs without a high byte
        for (int i = 0; i < n; ++i)
            bytes += alphabet[next() % (ascii ? 3 : sizeof alphabet)];
        if (round % 7 == 0)
            bytes.prepend("\xEF\xBB\xBF");
        if (round % 5 == 0)
            bytes += S("ёж").toUtf8();

        qsizetype crlf = 0, lf = 0, cr = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else if (bytes[i] == '\r') {
                ++cr;
            } else if (bytes[i] == '\n') {
                ++lf;
            }
        }
        const QByteArray lineBreak = crlf + lf + cr == 0 ? "\n"
            : crlf >= lf && crlf >= cr                   ? "\r\n"
            : lf >= cr                                   ? "\n"
                                                         : "\r";
        bool bom = false;
        const bool utf8 = IsUtf8FileText(bytes, &bom);
        const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });

        const TTextScan scan = ScanText(bytes);
        const QByteArray hex = bytes.toHex(' ');
        ASSERT_EQ(scan.Format.Encoding, utf8 ? TTextEncoding::Utf8 : TTextEncoding::Cp1251) << hex.constData();
        ASSERT_EQ(scan.Format.Bom, bom) << hex.constData();
        ASSERT_EQ(scan.Format.LineBreak, lineBreak) << hex.constData();
        ASSERT_EQ(scan.Ascii, plain) << hex.constData();
        ASSERT_EQ(scan.Utf8Size, utf8 ? bytes.size() - (bom ? 3 : 0) : Cp1251ToUtf8(bytes).size()) << hex.constData();
        ASSERT_EQ(DetectTextFormat(bytes).LineBreak, lineBreak);
        ASSERT_EQ(PrevailingLineBreak(bytes), lineBreak);
    }
}

class FileFormatTest : public zkl::test::SavingFixture {
protected:
    // What a user does: Ctrl+End, a letter, Backspace.
    static void TypeAndTakeBack(TfmEditor* w)
    {
        TSynEdit* e = w->seEditor;
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Q);
        QTest::keyClick(e, Qt::Key_Backspace);
    }
    void SaveActive()
    {
        QAction* save = main_->FindCommand(QStringLiteral("dxSave"));
        ASSERT_NE(save, nullptr);
        save->trigger();
    }
};

} // namespace

TEST(TextFormat, DeclaresUtf8OnlyWhereHtmlXmlAndCssReadADeclaration)
{
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">", true},
        {"<META CHARSET='UTF-8'>", true},
        {"<meta charset=utf8>", true},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg/>", true},
        {"@charset \"utf-8\";\nbody{}", true},
        {"<meta charset=\"windows-1251\">", false},
        {"<meta charset=\"utf-16\">", false},
        {"<p>utf-8</p>", false},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", false},
        {"<p>x</p>\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false}, // a declaration only at the start
        {"body{}\n@charset \"utf-8\";", false},
        // As a browser reads them: no meta inside a comment, the first meta
        // that names a charset and no later one.
        {"<!-- <meta charset=\"utf-8\"> -->\n<meta charset=\"windows-1251\">", false},
        {"<!--\n<meta charset=\"utf-8\">\n-->\n<p>x</p>", false},
        {"<meta charset=\"windows-1251\">\n<meta charset=\"utf-8\">", false},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n<meta charset=\"utf-8\">", false},
        {"<!-- the old one: <meta charset=\"windows-1251\"> -->\n<meta charset=\"utf-8\">", true},
        {"<meta name=\"viewport\" content=\"width=device-width\">\n<meta charset=\"utf-8\">", true},
        {"<meta charset=\"utf-8x\">", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeclaresUtf8(QByteArray(c.text)), c.utf8) << c.text;
    // Past the first 1024 bytes nothing counts.
    EXPECT_TRUE(DeclaresUtf8(QByteArray(1000, ' ') + "<meta charset=\"utf-8\">"));
    EXPECT_FALSE(DeclaresUtf8(QByteArray(1024, ' ') + "<meta charset=\"utf-8\">"));
}

TEST_F(FileFormatTest, OpenTypeDeleteSaveGivesTheFileBackByteForByteApartFromAMissingLastLineBreak)
{
    QByteArray allHigh = "1251:";
    for (int b = 0x80; b <= 0xFF; ++b)
        allHigh.append(char(b));
    allHigh.append(":end\r\n");
    QByteArray nuls("a");
    nuls.append('\0').append("b\n\0\0c").append('\0').append("d\n");
    // A binary file opened by mistake: every byte value, many times over.
    QByteArray binary = "B";
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 151 + 7) & 0xFF));
    binary.append("E\n"); // one LF more than CR: LF prevails
    const QByteArray sidebar = RealFile("sidebar.js");
    const QByteArray doctools = RealFile("doctools.js");
    ASSERT_FALSE(sidebar.isEmpty());
    ASSERT_FALSE(doctools.isEmpty());
    ASSERT_FALSE(sidebar.endsWith('\n')); // the real file ends without a line break
    ASSERT_FALSE(sidebar.contains('\r'));
    ASSERT_FALSE(doctools.contains('\r'));

    const QByteArray bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray saved;          // what a save writes: the file, its last line ended
        const char* encoding;      // the status bar's text
    } cases[] = {
        {"lf.html", "<p>\n  a\n</p>\n", "<p>\n  a\n</p>\n", "Windows-1251"},
        {"crlf.html", "<p>\r\n  a\r\n</p>\r\n", "<p>\r\n  a\r\n</p>\r\n", "Windows-1251"},
        {"cr.txt", "one\rtwo\r\rthree\r", "one\rtwo\r\rthree\r", "Windows-1251"},
        {"mixed.txt", "a\r\nb\nc\rd\r\ne\r\n", "a\r\nb\nc\rd\r\ne\r\n", "Windows-1251"},
        {"mixed-end.txt", "a\nb\nc\r\n", "a\nb\nc\r\n", "Windows-1251"}, // each break stays as it is
        {"no-final.css", "body{}\na{}", "body{}\na{}\n", "Windows-1251"},
        {"blank-ends.txt", "\n\n  x\n  \n", "\n\n  x\n  \n", "Windows-1251"},
        {"utf8.html", S("<p>Привет, мир € ✓</p>\n<p>Ёж</p>\n").toUtf8(), S("<p>Привет, мир € ✓</p>\n<p>Ёж</p>\n").toUtf8(), "UTF-8"},
        {"utf8-bom.html", bom + S("<p>Ёж 😀</p>\r\n").toUtf8(), bom + S("<p>Ёж 😀</p>\r\n").toUtf8(), "UTF-8"},
        {"utf8-bom-ascii.css", bom + "a{}\n", bom + "a{}\n", "UTF-8"},
        {"cp1251.txt", allHigh, allHigh, "Windows-1251"},
        {"cp1251-cyr.html", Cp("<p>Привет</p>\r\n"), Cp("<p>Привет</p>\r\n"), "Windows-1251"},
        {"nul.bin", nuls, nuls, "Windows-1251"},
        {"binary.bin", binary, binary, "Windows-1251"},
        {"sidebar.js", sidebar, sidebar + "\n", "UTF-8"},
        {"doctools.js", doctools, doctools, "Windows-1251"},
    };
    MessageRecorder boxes;
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteDoc(QString::fromLatin1(c.name), c.bytes);
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->lbEncoding->text(), QString::fromLatin1(c.encoding));
        TypeAndTakeBack(w);
        EXPECT_TRUE(w->seEditor->Modified());
        SaveActive();
        EXPECT_FALSE(w->seEditor->Modified());
        EXPECT_EQ(ReadBytes(path), c.saved);
        // The editor shows what the file holds.
        const QByteArray shown = w->Format.Encoding == TTextEncoding::Utf8
            ? (c.saved.startsWith(bom) ? c.saved.mid(3) : c.saved)
            : Cp1251ToUtf8(c.saved);
        EXPECT_TRUE(w->seEditor->Utf8Bytes() == shown);
        // Saved once more without an edit: the same bytes again.
        ASSERT_TRUE(SaveDoc(w));
        EXPECT_EQ(ReadBytes(path), c.saved);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FileFormatTest, ReturnTakesTheDocumentsLineBreakAndANewDocumentUsesLf)
{
    MessageRecorder boxes;
    Start();
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray saved;
    } cases[] = {
        {"crlf.txt", "a\r\nb\r\n", "a\r\nb\r\nc\r\nd\r\n"},
        {"cr.txt", "a\rb\r", "a\rb\rc\rd\r"},
        {"lf.txt", "a\nb\r\nb2\nb3", "a\nb\r\nb2\nb3\nc\nd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteDoc(QString::fromLatin1(c.name), c.bytes);
        TfmEditor* w = Open(path);
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        if (!c.bytes.endsWith('\r') && !c.bytes.endsWith('\n'))
            QTest::keyClick(w->seEditor, Qt::Key_Return);
        QTest::keyClick(w->seEditor, Qt::Key_C);
        // A program insertion takes it too.
        w->seEditor->SetSelText(QStringLiteral("\r\nd"));
        SaveActive();
        EXPECT_EQ(ReadBytes(path), c.saved);
    }
    TfmEditor* blank = NewBlank();
    EXPECT_EQ(blank->Format.LineBreak, QByteArray("\n"));
    blank->seEditor->setFocus();
    QTest::keyClicks(blank->seEditor, QStringLiteral("x"));
    QTest::keyClick(blank->seEditor, Qt::Key_Return);
    QTest::keyClicks(blank->seEditor, QStringLiteral("y"));
    EXPECT_EQ(blank->seEditor->Text(), QStringLiteral("x\ny"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FileFormatTest, Utf8DocumentTakesRussianTextAndAgreesWithItsWindows1251Twin)
{
    const char* page = "<?php\n"
                       "// Страница: вывод списка\n"
                       "include 'lib.php';\n"
                       "/* Ёлка */ function draw($a) { return $a; }\n"
                       "$счёт = 1; $count = 2;\n"
                       "?>\n"
                       "<p style=\"color: red\">Привет</p>\n";
    const char* lib = "<?php\n"
                      "/* помощник */ function helper($x) {\n"
                      "}\n";
    QDir().mkpath(docs_.filePath(QStringLiteral("u")));
    QDir().mkpath(docs_.filePath(QStringLiteral("c")));
    const QString u = WriteDoc(QStringLiteral("u/page.php"), S(page).toUtf8());
    WriteDoc(QStringLiteral("u/lib.php"), S(lib).toUtf8());
    const QString c = WriteDoc(QStringLiteral("c/page.php"), Cp(page));
    WriteDoc(QStringLiteral("c/lib.php"), Cp(lib));

    MessageRecorder boxes;
    Start();
    QTreeWidget* tree = main_->tlCodeExplorer;
    // The explorer's entries of the active document: group, name, line and
    // column, without the path column.
    auto entries = [&](const QString& folder) {
        QStringList out;
        bool fromFolder = false;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* g = tree->topLevelItem(i);
            for (int j = 0; j < g->childCount(); ++j) {
                const auto* n = static_cast<const TExplorerNode*>(
                    g->child(j)->data(0, ExplorerNodeRole).value<void*>());
                if (!n)
                    continue;
                fromFolder = fromFolder || n->PathOrCaption.contains(folder) || n->Additional.contains(folder);
                out << QStringList{g->text(0), n->Caption, QString::number(n->Line), QString::number(n->Col),
                                   n->Additional.contains(u'/') ? QString() : n->Additional}
                           .join(u'|');
            }
        }
        out.sort();
        return fromFolder ? out : QStringList();
    };
    // Waits for the entries of that document (its folder in their paths).
    auto explored = [&](TfmEditor* w) {
        main_->ShowDocWindow(DocKey(w), false);
        const QString folder = QFileInfo(w->FileName).absolutePath() + u'/';
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QString all = entries(folder).join(u'\n');
            return all.contains(S("helper()")) && all.contains(S("draw()"));
        }, 10000));
        return entries(folder);
    };

    TfmEditor* wu = Open(u);
    TfmEditor* wc = Open(c);
    ASSERT_TRUE(wu && wc);
    EXPECT_EQ(wu->Format.Encoding, TTextEncoding::Utf8);
    EXPECT_EQ(wc->Format.Encoding, TTextEncoding::Cp1251);
    EXPECT_EQ(wu->lbEncoding->text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(wc->lbEncoding->text(), QStringLiteral("Windows-1251"));
    // The same characters, and the same positions for each of them.
    ASSERT_EQ(wu->seEditor->Text(), S(page));
    ASSERT_EQ(wc->seEditor->Text(), S(page));
    ASSERT_EQ(wu->seEditor->TextLength(), wc->seEditor->TextLength());
    for (int i = 0; i <= wu->seEditor->TextLength(); i += 3) {
        wu->seEditor->SetSelStart(i);
        wc->seEditor->SetSelStart(i);
        EXPECT_EQ(wu->seEditor->CaretX(), wc->seEditor->CaretX()) << i;
        EXPECT_EQ(wu->seEditor->CaretY(), wc->seEditor->CaretY()) << i;
        EXPECT_EQ(wu->seEditor->WordAtCaret(), wc->seEditor->WordAtCaret()) << i;
        EXPECT_EQ(wu->seEditor->SelStart(), i);
    }
    wu->seEditor->SetCaretXY(12, 4);
    wc->seEditor->SetCaretXY(12, 4);
    EXPECT_EQ(wu->seEditor->CaretIndex(), wc->seEditor->CaretIndex());
    EXPECT_EQ(wu->seEditor->WordAtCaret(), QStringLiteral("function"));

    // The code explorer: the same entries on the same lines and columns,
    // those of the included file too.
    const QStringList fromUtf8 = explored(wu);
    const QStringList fromCp = explored(wc);
    EXPECT_EQ(fromUtf8, fromCp) << fromUtf8.join(u'\n').toStdString();
    EXPECT_TRUE(fromUtf8.join(u'\n').contains(S("helper()"))) << fromUtf8.join(u'\n').toStdString();

    // Completion inside the style attribute: the same list, the same result.
    auto complete = [&](TfmEditor* w) {
        main_->ShowDocWindow(DocKey(w), false);
        TSynEdit* e = w->seEditor;
        e->setFocus();
        e->SetCaretXY(int(S("<p style=\"color: red").size()) + 1, 7);
        QTest::keyClicks(e, QStringLiteral("; "));
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QCoreApplication::processEvents();
        TCompletionController* cc = EditorHelpersController();
        EXPECT_NE(cc, nullptr);
        const QStringList shown = cc && cc->PopupVisible() ? cc->Popup()->VisibleInserts() : QStringList();
        QTest::keyClick(e, Qt::Key_Escape);
        return shown;
    };
    const QStringList listUtf8 = complete(wu);
    const QStringList listCp = complete(wc);
    EXPECT_FALSE(listUtf8.isEmpty());
    EXPECT_EQ(listUtf8, listCp);

    // Russian text typed into both: valid UTF-8 in one file, Windows-1251
    // in the other, each the other's twin.
    for (TfmEditor* w : {wu, wc}) {
        main_->ShowDocWindow(DocKey(w), false);
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        TypeText(w->seEditor, S("Жук ёж"));
        SaveActive();
    }
    const QString expected = wu->seEditor->Text().trimmed() + u'\n';
    EXPECT_EQ(wu->seEditor->Text(), wc->seEditor->Text());
    EXPECT_TRUE(expected.contains(S("Жук ёж")));
    const QByteArray savedUtf8 = ReadBytes(u);
    bool nonAscii = false;
    EXPECT_TRUE(IsValidUtf8(savedUtf8, &nonAscii));
    EXPECT_EQ(savedUtf8, expected.toUtf8());
    EXPECT_EQ(ReadBytes(c), EncodeCp1251(expected));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FileFormatTest, Windows1251DocumentRefusesWhatItCannotHoldAndSaysSo)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("old.html"), Cp("<p>Ёж</p>\n"));
    TfmEditor* w = Open(path);
    TSynEdit* e = w->seEditor;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    // Typed: the character is kept out, the text stays whole.
    TypeText(e, S("Ж✓"));
    QCoreApplication::processEvents();
    EXPECT_EQ(e->Text(), S("<p>Ёж</p>\nЖ"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_TRUE(boxes.shown()[0].text.contains(S("\"✓\""))) << boxes.shown()[0].text.toStdString();
    // Pasted over a selection: nothing replaced.
    QGuiApplication::clipboard()->setText(S("два 😀 три"));
    e->Select(3, 2);
    e->paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(e->Text(), S("<p>Ёж</p>\nЖ"));
    EXPECT_EQ(e->SelText(), S("Ёж"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.shown()[1].text.contains(S("\"😀\"")));
    // What the code page holds is pasted as usual.
    QGuiApplication::clipboard()->setText(S("«€»"));
    e->paste();
    EXPECT_EQ(e->Text(), S("<p>«€»</p>\nЖ"));
    SaveActive();
    EXPECT_EQ(ReadBytes(path), Cp("<p>«€»</p>\nЖ\n"));
    EXPECT_EQ(boxes.shown().size(), 2u);

    // A UTF-8 document takes all of it.
    const QString u = WriteDoc(QStringLiteral("new.html"), S("<p>Ёж</p>\n").toUtf8());
    TfmEditor* wu = Open(u);
    wu->seEditor->setFocus();
    QTest::keyClick(wu->seEditor, Qt::Key_End, Qt::ControlModifier);
    TypeText(wu->seEditor, S("✓"));
    wu->seEditor->SetSelText(S(" 😀"));
    SaveActive();
    EXPECT_EQ(ReadBytes(u), S("<p>Ёж</p>\n✓ 😀\n").toUtf8());
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// A stray mark in front of a Windows-1251 text: the text is Windows-1251
// (as iconv reads it), the mark three of its characters, and what the user
// types is written in Windows-1251 among the old bytes.
TEST_F(FileFormatTest, MarkBeforeWindows1251TextOpensAsWindows1251AndKeepsTheMarkAsBytes)
{
    MessageRecorder boxes;
    Start();
    const QByteArray bytes = "\xEF\xBB\xBF" + Cp("<p>Привет</p>\n");
    const QString path = WriteDoc(QStringLiteral("marked.html"), bytes);
    TfmEditor* w = Open(path);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    EXPECT_EQ(w->seEditor->Text(), QString::fromUtf8(iconv.readAllStandardOutput()));
    EXPECT_EQ(w->Format.Encoding, TTextEncoding::Cp1251);
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    TypeText(w->seEditor, S("ж"));
    SaveActive();
    EXPECT_EQ(ReadBytes(path), bytes + Cp("ж\n"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FileFormatTest, RevertAndRecoveryReadTheFormatAgain)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("page.html"), S("<p>Ёж</p>\r\n").toUtf8());
    TfmEditor* w = Open(path);
    ASSERT_EQ(w->Format.Encoding, TTextEncoding::Utf8);
    // The file becomes plain ASCII meanwhile: it stays a UTF-8 document.
    WriteDoc(QStringLiteral("page.html"), "<p>x</p>\r\n");
    w->seEditor->SetModified(true);
    ASSERT_TRUE(RevertDoc(w));
    EXPECT_EQ(w->Format.Encoding, TTextEncoding::Utf8);
    EXPECT_EQ(w->Format.LineBreak, QByteArray("\r\n"));
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("<p>x</p>\r\n"));
    // A file that is Windows-1251 now is read as that.
    WriteDoc(QStringLiteral("page.html"), Cp("<p>Ёж</p>\n"));
    ASSERT_TRUE(RevertDoc(w));
    EXPECT_EQ(w->Format.Encoding, TTextEncoding::Cp1251);
    EXPECT_EQ(w->Format.LineBreak, QByteArray("\n"));
    EXPECT_EQ(w->seEditor->Text(), S("<p>Ёж</p>\n"));
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Windows-1251"));
    EXPECT_TRUE(boxes.shown().empty());
}

// Ctrl+S on files with leading blank lines, an indented first line and no
// final line break: the file keeps every byte, the last line gets its
// break, and the editor shows exactly what the file holds.
TEST_F(FileFormatTest, CtrlSKeepsLeadingBlankLinesAndIndentationAndTheEditorShowsWhatWasSaved)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray saved;
    } cases[] = {
        {"blank-lead.html", "\n\n  <p>x</p>  \n\n\n", "\n\n  <p>x</p>  \n\n\n"},
        {"indent.html", "\t\t<div>\r\n\t\t</div>", "\t\t<div>\r\n\t\t</div>\r\n"},
        {"no-final.css", "  a{}\n  b{}", "  a{}\n  b{}\n"},
    };
    MessageRecorder boxes;
    Start();
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteDoc(QString::fromLatin1(c.name), c.bytes);
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(path), c.saved);
        EXPECT_TRUE(w->seEditor->Utf8Bytes() == c.saved);
        EXPECT_FALSE(w->seEditor->Modified());
        // Typed at the start, saved again: still every byte behind it.
        QTest::keyClick(w->seEditor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(w->seEditor, S("<"));
        QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(path), "<" + c.saved);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// A new document whose text declares UTF-8 is written as UTF-8 by its first
// save (iconv reads the file as UTF-8), and the status bar says so; one
// without such a declaration, and a file that exists, keep Windows-1251.
TEST_F(FileFormatTest, NewPageThatDeclaresUtf8IsSavedAsUtf8)
{
    const struct {
        const char* name;
        const char* text;
        bool utf8;
    } cases[] = {
        {"meta.html", "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head>\n<body><p>Привет, мир</p></body></html>\n", true},
        {"equiv.html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<p>Ёлка</p>\n", true},
        {"feed.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<title>Новости</title>\n", true},
        {"style.css", "@charset \"UTF-8\";\nbody::after { content: \"Ёж\"; }\n", true},
        {"plain.html", "<p>Привет, мир</p>\n", false},
        {"cp.html", "<meta charset=\"windows-1251\">\n<p>Привет</p>\n", false},
    };
    MessageRecorder boxes;
    Start();
    auto iconv = [](const QString& from, const QString& path, int& exitCode) {
        QProcess p;
        p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
        EXPECT_TRUE(p.waitForFinished(10000));
        exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main_->CreateDocWindow(false, QString());
        TfmEditor* w = main_->ActiveDocWindow();
        ASSERT_TRUE(w && w->FileName.isEmpty());
        Type(w, S(c.text));
        const QString path = docs_.filePath(QString::fromLatin1(c.name));
        answers_ = {path};
        SaveActive();
        ASSERT_EQ(w->FileName, path);
        int exitCode = -1;
        EXPECT_EQ(iconv(c.utf8 ? QStringLiteral("UTF-8") : QStringLiteral("CP1251"), path, exitCode), S(c.text));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(ReadBytes(path), c.utf8 ? S(c.text).toUtf8() : Cp(c.text));
        EXPECT_EQ(w->lbEncoding->text(), c.utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251"));
    }
    // A Windows-1251 file that declares UTF-8 keeps its code page.
    const QByteArray old = Cp("<meta charset=\"utf-8\">\n<p>Привет</p>\n");
    const QString path = WriteDoc(QStringLiteral("old.html"), old);
    TfmEditor* w = Open(path);
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    TypeText(w->seEditor, S("ж"));
    SaveActive();
    EXPECT_EQ(ReadBytes(path), old + Cp("ж\n"));
    EXPECT_TRUE(boxes.shown().empty());
}

// The code page a new page is saved in follows its declaration at the save
// that gives it its file. A Save As that fails, and «Сохранить копию», leave
// the document as it was (the status bar still says Windows-1251): a page
// whose declaration then says windows-1251 is saved in Windows-1251 (iconv
// reads it so), never in the UTF-8 an earlier declaration asked for. The
// copy itself is written as its text declares.
TEST_F(FileFormatTest, FailedSaveAndSaveCopyLeaveANewPagesCodePageToItsFirstSave)
{
    MessageRecorder boxes;
    Start();
    TfmEditor* w = NewBlank();
    const QString utf8Page = S("<meta charset=\"utf-8\">\n<p>Привет</p>");
    Type(w, utf8Page);
    const QString missing = docs_.path() + S("/нет такой папки/page.html");
    answers_ = {missing};
    EXPECT_FALSE(SaveDocAs(w, false));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Windows-1251"));

    const QString copy = docs_.path() + S("/copy.html");
    answers_ = {copy};
    ASSERT_TRUE(SaveDocAs(w, true));
    EXPECT_EQ(ReadBytes(copy), (utf8Page + u'\n').toUtf8());
    EXPECT_TRUE(w->FileName.isEmpty());
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Windows-1251"));

    const QString cpPage = S("<meta charset=\"windows-1251\">\n<p>Привет</p>\n");
    Type(w, cpPage);
    const QString path = docs_.path() + S("/page.html");
    answers_ = {path};
    ASSERT_TRUE(SaveDocAs(w, false));
    EXPECT_EQ(ReadBytes(path), Cp("<meta charset=\"windows-1251\">\n<p>Привет</p>\n"));
    QProcess iconv;
    iconv.start(S("iconv"), {S("-f"), S("CP1251"), S("-t"), S("UTF-8"), path});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), cpPage);
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Windows-1251"));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

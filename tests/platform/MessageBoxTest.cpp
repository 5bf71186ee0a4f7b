// A box that appears by itself while the user types: no typed key answers
// it or is lost, its default and Escape keep the user's text, and the test
// hook answers it as it answers every box.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "tests/platform/TypingUser.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLayout>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <optional>

using namespace zkl;

namespace {

// A window with a line the user types in and a Ctrl+S of its own.
struct TypingWindow {
    TypingWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(line);
        auto* save = new QAction(&window);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window.addAction(save);
        QObject::connect(save, &QAction::triggered, [this] { ++saves; });
        window.show();
        window.activateWindow();
        line->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit* line = new QLineEdit(&window);
    int saves = 0;
};

// A program's own box of one button that accepts it.
QPushButton* OneButtonBox(QDialog& box, const QString& title, const QString& button)
{
    box.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&box);
    auto* accept = new QPushButton(button, &box);
    layout->addWidget(accept);
    QObject::connect(accept, &QPushButton::clicked, &box, &QDialog::accept);
    return accept;
}

// The real boxes, not the run's guard hook.
class UnaskedMessage : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetMessageHook({}); }
    void TearDown() override { SetMessageHook(previous_); }
    MessageHook previous_;
};

} // namespace

// The user types at about 15 keys a second (a Ctrl+S among them); the box
// comes half way. Every key lands in the line, none answers the box; once
// the user turns to it, Return and Escape both give the keeping answer.
TEST_F(UnaskedMessage, KeysTypedWhileItAppearsStayWithTheUserAndItsDefaultKeeps)
{
    for (const Qt::Key answerKey : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(answerKey == Qt::Key_Return ? "Return" : "Escape");
        TypingWindow typing;
        const QByteArray sentence = "MY UNSAVED WORK. the rest goes on";
        QList<test::TypingUser::Key> keys = test::TypingUser::Text(sentence.left(20));
        keys << test::TypingUser::Key{'s', Qt::ControlModifier};
        keys << test::TypingUser::Text(sentence.mid(20));
        QString lineWhenTyped;
        QString defaultWhenTyped;
        int savesWhenTyped = 0;
        test::TypingUser user(keys, {}, [&] {
            lineWhenTyped = typing.line->text();
            savesWhenTyped = typing.saves;
            if (QMessageBox* box = test::ShownMessageBox(); box && box->defaultButton())
                defaultWhenTyped = box->defaultButton()->text();
        }, kUnaskedKeyGraceMs + 200, answerKey);
        QTest::qWait(400);
        ASSERT_FALSE(user.Typed());
        const MsgAnswer answer = ShowUnaskedMessage(MsgKind::Confirmation, QStringLiteral("Загрузить текст заново?"),
                                                    MsgButtons::OkCancel, MsgAnswer::Cancel, &typing.window);
        EXPECT_TRUE(user.Answered());
        EXPECT_EQ(answer, MsgAnswer::Cancel);
        EXPECT_EQ(lineWhenTyped, QString::fromLatin1(sentence));
        EXPECT_EQ(savesWhenTyped, 1);
        EXPECT_EQ(defaultWhenTyped, QStringLiteral("Отмена"));
        EXPECT_EQ(typing.line->text(), QString::fromLatin1(sentence));
        EXPECT_EQ(test::ShownMessageBox(), nullptr);
    }
}

TEST_F(UnaskedMessage, AClickOnItsButtonIsAnAnswer)
{
    TypingWindow typing;
    test::FakeMessageClock clock;
    bool clicked = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QMessageBox* box = test::ShownMessageBox();
        if (!box || clicked)
            return;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Нет")) {
                clicked = true;
                clock.now += kUnaskedKeyGraceMs + 100; // once it could be read
                QTest::mouseClick(b, Qt::LeftButton);
            }
    });
    clicker.start(50);
    EXPECT_EQ(ShowUnaskedMessage(MsgKind::Confirmation, QStringLiteral("Сохранить?"), MsgButtons::YesNo,
                                 MsgAnswer::Yes, &typing.window),
              MsgAnswer::No);
    EXPECT_TRUE(clicked);
}

TEST_F(UnaskedMessage, TheHookAnswersItAndKnowsItCameByItself)
{
    QList<bool> unasked;
    const MessageHook previous = SetMessageHook([&](MsgKind, const QString&, MsgButtons) {
        unasked << CurrentMessageUnasked();
        return MsgAnswer::Ok;
    });
    EXPECT_EQ(ShowUnaskedMessage(MsgKind::Warning, QStringLiteral("x"), MsgButtons::OkCancel, MsgAnswer::Cancel),
              MsgAnswer::Ok);
    EXPECT_EQ(ShowMessage(MsgKind::Warning, QStringLiteral("y"), MsgButtons::OkCancel), MsgAnswer::Ok);
    SetMessageHook(previous);
    EXPECT_EQ(unasked, (QList<bool>{true, false}));
    EXPECT_FALSE(CurrentMessageUnasked());
}

namespace {

QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// The user types "ab" into the box the moment it has the keyboard, then,
// after a quiet moment, one more key. Keys within the first second of its
// having the keyboard go back to the line; after that the box is theirs
// and its default keeps the text. An unasked box that a window manager
// focuses late counts from then, not from its showing.
TEST_F(UnaskedMessage, KeysReachingABoxBeforeItCouldBeReadGoBackCountedFromWhenItHasTheKeyboard)
{
    struct Case {
        const char* what;
        bool unasked;
        int quietMs;
        Qt::Key key;
        bool taken;
    };
    const Case cases[] = {
        {"save's box, space at once", false, 0, Qt::Key_Space, false},
        {"save's box, space 0.5 s later", false, 500, Qt::Key_Space, false},
        {"save's box, space 1.1 s later", false, 1100, Qt::Key_Space, true},
        {"save's box, Return 2 s later", false, 2000, Qt::Key_Return, true},
        {"unasked box focused late, space 0.5 s later", true, 500, Qt::Key_Space, false},
        {"unasked box focused late, Return 2 s later", true, 2000, Qt::Key_Return, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypingWindow typing;
        test::FakeMessageClock clock;
        bool shownAfter = false;
        QString lineAfter;
        test::WhenShown([&](QMessageBox* box) {
            if (c.unasked) {
                // Shown without the keyboard (a test platform that hands it
                // over at once gives it back); a window manager hands it the
                // focus 1.1 s later.
                if (box->isActiveWindow()) {
                    typing.window.activateWindow();
                    EXPECT_TRUE(QTest::qWaitFor([&] { return typing.window.isActiveWindow(); }, 5000));
                }
                clock.now += 1100;
                box->activateWindow();
                EXPECT_TRUE(QTest::qWaitFor([&] { return box->isActiveWindow(); }, 5000));
            }
            QTest::keyClick(box->windowHandle(), Qt::Key_A);
            QTest::keyClick(box->windowHandle(), Qt::Key_B);
            clock.now += c.quietMs;
            QTest::keyClick(box->windowHandle(), c.key);
            QApplication::processEvents();
            lineAfter = typing.line->text();
            shownAfter = test::ShownMessageBox() == box;
            if (shownAfter) {
                clock.now += 2000;
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            }
        });
        const QString text = QStringLiteral("Записать текст документа поверх этих изменений?");
        const MsgAnswer answer = c.unasked
            ? ShowUnaskedMessage(MsgKind::Confirmation, text, MsgButtons::OkCancel, MsgAnswer::Cancel, &typing.window)
            : ShowGuardedMessage(MsgKind::Confirmation, text, MsgButtons::OkCancel, MsgAnswer::Cancel, &typing.window);
        EXPECT_EQ(answer, MsgAnswer::Cancel);
        EXPECT_EQ(shownAfter, !c.taken);
        const QString expected = c.taken || c.key != Qt::Key_Space ? QStringLiteral("ab") : QStringLiteral("ab ");
        EXPECT_EQ(lineAfter, expected);
        EXPECT_EQ(typing.line->text(), expected);
    }
}

// The widget typed in goes away while the box waits (a tool window closed
// by the Escape given back): the next keys go to the document the user
// sees, not to nothing.
TEST_F(UnaskedMessage, EarlyKeysGoToTheDocumentWhenTheWidgetTypedInIsGone)
{
    TypingWindow typing;
    auto* document = new QLineEdit(&typing.window);
    typing.window.layout()->addWidget(document);
    SetKeyFallback([document] { return document; });
    test::FakeMessageClock clock;
    test::WhenShown([&](QMessageBox* box) {
        QTest::keyClick(box->windowHandle(), Qt::Key_A);
        typing.line->hide();
        for (const char k : QByteArray("KEYS"))
            QTest::keyClick(box->windowHandle(), k);
        clock.now += 2000;
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(ShowGuardedMessage(MsgKind::Error, QStringLiteral("Не удается сохранить файл"), MsgButtons::Ok,
                                 MsgAnswer::Ok, &typing.window),
              MsgAnswer::Ok);
    SetKeyFallback({});
    EXPECT_EQ(typing.line->text(), QStringLiteral("a"));
    EXPECT_EQ(document->text(), QStringLiteral("KEYS"));
}

// A click on OK 0 and 0.5 s after the box shows is no answer; at 1.1 s it
// is. A double-click on OK of one box answers that box only: its second
// half lands on the next box, shown in the same place, and does nothing
// there; and that box comes up away from the pointer.
TEST_F(UnaskedMessage, APressInTheBoxsFirstMomentIsNoAnswerNorIsTheSecondHalfOfADoubleClick)
{
    TypingWindow typing;
    for (const int atMs : {0, 500, 1100}) {
        SCOPED_TRACE(atMs);
        test::FakeMessageClock clock;
        bool shownAfter = false;
        test::WhenShown([&](QMessageBox* box) {
            clock.now += atMs;
            QTest::mouseClick(ButtonNamed(box, QStringLiteral("OK")), Qt::LeftButton);
            QApplication::processEvents();
            shownAfter = test::ShownMessageBox() == box;
            if (shownAfter) {
                clock.now += 2000;
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            }
        });
        const MsgAnswer answer = ShowGuardedMessage(MsgKind::Confirmation, QStringLiteral("Загрузить текст заново?"),
                                                    MsgButtons::OkCancel, MsgAnswer::Cancel, &typing.window);
        EXPECT_EQ(shownAfter, atMs < kUnaskedKeyGraceMs);
        EXPECT_EQ(answer, atMs < kUnaskedKeyGraceMs ? MsgAnswer::Cancel : MsgAnswer::Ok);
    }

    test::FakeMessageClock clock;
    bool firstShown = false;
    bool secondShownAfter = false;
    bool secondUnderPointer = true;
    test::WhenShown([&](QMessageBox* box) {
        firstShown = true;
        clock.now += 1500;
        QAbstractButton* ok = ButtonNamed(box, QStringLiteral("OK"));
        QCursor::setPos(ok->mapToGlobal(ok->rect().center()));
        QTest::mouseClick(ok, Qt::LeftButton); // the first half of the double-click
        test::WhenShown([&](QMessageBox* second) {
            secondUnderPointer = second->frameGeometry().contains(QCursor::pos());
            clock.now += 150;
            QAbstractButton* ok2 = ButtonNamed(second, QStringLiteral("OK"));
            QTest::mousePress(ok2, Qt::LeftButton);
            QTest::mouseDClick(ok2, Qt::LeftButton);
            QTest::mouseRelease(ok2, Qt::LeftButton);
            QApplication::processEvents();
            secondShownAfter = test::ShownMessageBox() == second;
            clock.now += 2000;
            QTest::keyClick(second->windowHandle(), Qt::Key_Escape);
        }, QStringLiteral("Второй вопрос"));
    });
    QList<MsgAnswer> answers;
    answers << ShowGuardedMessage(MsgKind::Confirmation, QStringLiteral("Первый вопрос"), MsgButtons::OkCancel,
                                  MsgAnswer::Cancel, &typing.window);
    answers << ShowGuardedMessage(MsgKind::Confirmation, QStringLiteral("Второй вопрос"), MsgButtons::OkCancel,
                                  MsgAnswer::Cancel, &typing.window);
    EXPECT_TRUE(firstShown);
    EXPECT_EQ(answers, (QList<MsgAnswer>{MsgAnswer::Ok, MsgAnswer::Cancel}));
    EXPECT_TRUE(secondShownAfter);
    EXPECT_FALSE(secondUnderPointer);
}

// A dialog that comes by itself (start-up's notice of restored files) is
// guarded the same way: the sentence being typed goes on where it was and
// a space in it never closes the dialog unread; Return once it could be
// read does.
TEST_F(UnaskedMessage, AGuardedDialogTakesNoKeyTypedBeforeItCouldBeRead)
{
    TypingWindow typing;
    test::FakeMessageClock clock;
    QDialog dialog(&typing.window);
    QPushButton* ok = OneButtonBox(dialog, QStringLiteral("Восстановление файлов"), QStringLiteral("&OK"));
    ok->setDefault(true);
    bool shownAfterTyping = false;
    QTimer::singleShot(50, &dialog, [&] {
        for (const char c : QByteArray("hello world"))
            QTest::keyClick(dialog.windowHandle(), c);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        shownAfterTyping = dialog.isVisible();
        clock.now += 2000;
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(RunGuardedDialog(&dialog), int(QDialog::Accepted));
    EXPECT_TRUE(shownAfterTyping);
    EXPECT_EQ(typing.line->text(), QStringLiteral("hello world"));
}

// A page's prompt ("Запрос страницы") is a guarded dialog with a line to
// type in: a key typed before it could be read goes back to the line
// below, but once it could be read, letters, Backspace and Ctrl+A typed
// into it are its own, never the document's.
TEST_F(UnaskedMessage, AGuardedPromptTakesWhatIsTypedIntoItOnceItCouldBeRead)
{
    TypingWindow typing;
    typing.line->setText(QStringLiteral("doc"));
    typing.line->end(false);
    test::FakeMessageClock clock;
    QInputDialog dialog(&typing.window);
    dialog.setWindowTitle(QStringLiteral("Запрос страницы"));
    dialog.setTextValue(QStringLiteral("ab"));
    QString typed;
    QTimer::singleShot(50, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 5000));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_X, Qt::NoModifier); // early: the document's
        clock.now += 1500;
        QTest::keyClick(dialog.windowHandle(), Qt::Key_End);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Backspace);
        for (const char c : QByteArray("xyz"))
            QTest::keyClick(dialog.windowHandle(), c);
        typed = dialog.textValue();
        QTest::keyClick(dialog.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Q);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        if (dialog.isVisible())
            dialog.reject();
    });
    EXPECT_EQ(RunGuardedDialog(&dialog), int(QDialog::Accepted));
    EXPECT_EQ(typed, QStringLiteral("axyz"));
    EXPECT_EQ(dialog.textValue(), QStringLiteral("q"));
    EXPECT_EQ(typing.line->text(), QStringLiteral("docx"));
}

namespace {

// A key pressed and let go on `window`, with the text the system gives it.
void TypeKey(QWindow* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Press, window, key, text, mods);
    QTest::sendKeyEvent(QTest::Release, window, key, text, mods);
}

const Qt::Key kCyrillicEn = Qt::Key(0x041D); // "Н", the mnemonic of "&Нет"
const Qt::Key kCyrillicDe = Qt::Key(0x0414); // "Д", of "&Да"

} // namespace

// The close question ("Да", "Нет", "Отмена"; Отмена keeps) is answered only
// by the user's own turn to it: Alt with a button's letter or Return/Space
// on its focused button once it could be read. Alt+Н in its first second
// goes to the line below, never to the box's own "&Нет"; a plain letter is
// a word typed on, at any time, and goes to the line too, counting the
// first moment again.
TEST_F(UnaskedMessage, OnlyTheUsersOwnTurnAnswersAndNeverAPlainLetter)
{
    struct Step {
        int afterMs;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::optional<MsgAnswer> answer; // nothing: still shown after the steps
        const char* line;
    };
    const Case cases[] = {
        {"Alt+Н at 0.3 s", {{300, kCyrillicEn, Qt::AltModifier, ""}}, std::nullopt, ""},
        {"Alt+Д at 0.3 s", {{300, kCyrillicDe, Qt::AltModifier, ""}}, std::nullopt, ""},
        {"Alt+Н at 1.1 s", {{1100, kCyrillicEn, Qt::AltModifier, ""}}, MsgAnswer::No, ""},
        {"Alt+Д at 1.5 s", {{1500, kCyrillicDe, Qt::AltModifier, ""}}, MsgAnswer::Yes, ""},
        {"н at 0.3 s", {{300, kCyrillicEn, Qt::NoModifier, "н"}}, std::nullopt, "н"},
        {"н at 1.1 s", {{1100, kCyrillicEn, Qt::NoModifier, "н"}}, std::nullopt, "н"},
        {"д at 1.5 s", {{1500, kCyrillicDe, Qt::NoModifier, "д"}}, std::nullopt, "д"},
        {"нужно typed at 1.3 s, then Alt+Н 0.5 s later",
         {{1300, kCyrillicEn, Qt::NoModifier, "н"},
          {60, Qt::Key(0x0423), Qt::NoModifier, "у"},
          {60, Qt::Key(0x0416), Qt::NoModifier, "ж"},
          {60, kCyrillicEn, Qt::NoModifier, "н"},
          {60, Qt::Key(0x041E), Qt::NoModifier, "о"},
          {500, kCyrillicEn, Qt::AltModifier, ""}},
         std::nullopt, "нужно"},
        {"Space at 0.3 s", {{300, Qt::Key_Space, Qt::NoModifier, " "}}, std::nullopt, " "},
        {"Return at 0.3 s", {{300, Qt::Key_Return, Qt::NoModifier, "\r"}}, std::nullopt, ""},
        {"Return at 1.1 s", {{1100, Qt::Key_Return, Qt::NoModifier, "\r"}}, MsgAnswer::Cancel, ""},
        {"Space at 1.5 s", {{1500, Qt::Key_Space, Qt::NoModifier, " "}}, MsgAnswer::Cancel, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypingWindow typing;
        test::FakeMessageClock clock;
        bool shownAfter = false;
        test::WhenShown([&](QMessageBox* box) {
            // Its time counts from when it has the keyboard.
            EXPECT_TRUE(QTest::qWaitFor([&] { return box->isActiveWindow(); }, 5000));
            for (const Step& s : c.steps) {
                clock.now += s.afterMs;
                TypeKey(box->windowHandle(), s.key, s.mods, QString::fromUtf8(s.text));
            }
            // Qt's own buttons answer a shortcut with a short animation.
            QTest::qWait(300);
            shownAfter = test::ShownMessageBox() == box;
            if (shownAfter) {
                clock.now += 2000;
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            }
        });
        const MsgAnswer answer = ShowGuardedMessage(
            MsgKind::Confirmation, QStringLiteral("Текст в файле \"a.html\" был изменен!\n\rСохранить изменения?"),
            MsgButtons::YesNoCancel, MsgAnswer::Cancel, &typing.window);
        EXPECT_EQ(shownAfter, !c.answer.has_value());
        EXPECT_EQ(answer, c.answer.value_or(MsgAnswer::Cancel));
        EXPECT_EQ(typing.line->text(), QString::fromUtf8(c.line));
    }
}

// Clicks keep coming on the box (each within a second of the one before):
// none is an answer, however long the box has been shown; a click after a
// quiet second is.
TEST_F(UnaskedMessage, EachPressInTheFirstMomentCountsItAgain)
{
    TypingWindow typing;
    test::FakeMessageClock clock;
    QList<bool> shownAfter;
    test::WhenShown([&](QMessageBox* box) {
        for (const int afterMs : {500, 700, 700, 900, 1100}) {
            clock.now += afterMs;
            QTest::mouseClick(ButtonNamed(box, QStringLiteral("OK")), Qt::LeftButton);
            QApplication::processEvents();
            shownAfter << (test::ShownMessageBox() == box);
        }
    });
    EXPECT_EQ(ShowGuardedMessage(MsgKind::Confirmation, QStringLiteral("Загрузить текст заново?"),
                                 MsgButtons::OkCancel, MsgAnswer::Cancel, &typing.window),
              MsgAnswer::Ok);
    EXPECT_EQ(shownAfter, (QList<bool>{true, true, true, true, false}));
}

// A command's box shown again for each of its questions (the replace
// confirmation, once per hit) is a new box each time: a double-click on
// its button answers the hit shown, never the next one, and clicks that
// keep coming answer nothing; keys typed meanwhile wait for the command.
TEST_F(UnaskedMessage, ACommandsBoxShownAgainIsReadAgainEachTime)
{
    TypingWindow typing;
    test::FakeMessageClock clock;
    QDialog box(&typing.window);
    QPushButton* yes = OneButtonBox(box, QStringLiteral("Подтверждение замены"), QStringLiteral("&Да"));
    QList<QList<bool>> shownAfter;
    {
        TRunKeyHold held(typing.line);
        held.Watch(&box);
        const QList<QList<int>> clicksPerHit = {{1500}, {150}, {400, 800, 900, 1200}};
        for (const QList<int>& clicks : clicksPerHit) {
            QList<bool> shown;
            QTimer::singleShot(50, &box, [&] {
                for (const int afterMs : clicks) {
                    if (!box.isVisible())
                        break;
                    clock.now += afterMs;
                    QTest::mousePress(yes, Qt::LeftButton);
                    if (afterMs == 150)
                        QTest::mouseDClick(yes, Qt::LeftButton); // the second half of a double-click
                    QTest::mouseRelease(yes, Qt::LeftButton);
                    QApplication::processEvents();
                    shown << box.isVisible();
                }
                if (box.isVisible()) {
                    clock.now += 2000;
                    QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
                }
            });
            box.exec();
            shownAfter << shown;
        }
    }
    EXPECT_EQ(shownAfter, (QList<QList<bool>>{{false}, {true}, {true, true, true, false}}));
}

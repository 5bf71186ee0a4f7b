// A box that appears by itself while the user types: no typed key answers
// it or is lost, its default and Escape keep the user's text, and the test
// hook answers it as it answers every box.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "tests/platform/TypingUser.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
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
    bool clicked = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QMessageBox* box = test::ShownMessageBox();
        if (!box || clicked)
            return;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Нет")) {
                clicked = true;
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

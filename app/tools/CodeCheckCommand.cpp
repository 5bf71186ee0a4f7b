/*
 * Runs the external checker set up for the active document's extension on the document's file and
 * shows what it reported. The click handler finds the checker's row, saves if the options ask for
 * it, then runs the checker with a callback that keeps events flowing. The output goes to the
 * description panel, and a position read from it becomes the window's error line and the caret's
 * target. The document window is held by a guarded pointer and tested again after the save, the
 * run and the jump, because it can be gone by then.
 */
#include "app/tools/CodeCheckCommand.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPointer>
#include <QScopeGuard>

#include "app/document/DocumentWindow.h"
#include "app/files/PositionHistory.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/DescriptionPanel.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tools/CodeCheck.h"

namespace zkl {

namespace {

// The limit lives in a function-local static, so the setter and the command share one value.
int& Timeout()
{
    static int ms = kCheckTimeoutMs;
    return ms;
}

} // namespace

// Zero or a negative number brings the default back, so the limit cannot be switched off: 200
// gives 200, 0 gives kCheckTimeoutMs.
void SetCodeCheckTimeout(int milliseconds)
{
    Timeout() = milliseconds > 0 ? milliseconds : kCheckTimeoutMs;
}

void dxCheckCodeClick(TfmZKLMain* main)
{
    // The save below may ask questions in a loop of its own: the window may
    // be gone when it returns.
    QPointer<TfmEditor> w = main ? main->ActiveDocWindow() : nullptr;
    if (!w)
        return;
    const QString key = DocKey(w);
    if (IsUnnamedDoc(key)) {
        ShowMessage(MsgKind::Information, QStringLiteral("Документ не сохранялся!"), MsgButtons::Ok, main);
        return;
    }
    // A row that exists but has an empty command line is treated like no row at all.
    const std::optional<TCodeCheck> row = FindCodeCheck(main->CodeChecks, FileExtension(key));
    if (!row || row->CommandLine.isEmpty()) {
        ShowMessage(MsgKind::Information,
                    QStringLiteral("Не найдена выполняемая строка!\rПроверьте параметры программы из меню Сервис"),
                    MsgButtons::Ok, main);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so the one set above needs its own restore; the guard does it on the
    // early returns below too.
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (main->AppOptions.SaveForCheck)
        main->dxSaveClick();
    if (!w)
        return;
    // A checker that takes long gets a modal note with a way to stop it; until
    // the note shows, no input reaches the program (the command cannot run
    // again meanwhile), only painting and timers.
    QProgressDialog progress(QStringLiteral("Проверка кода: %1").arg(QFileInfo(key).fileName()),
                             QStringLiteral("Остановить"), 0, 0, main);
    progress.setWindowTitle(QStringLiteral("Проверка кода"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(500);
    // The callback both turns the event loop, without which the note could neither appear nor take
    // a click, and answers false once the stop button was pressed.
    const TCheckRun run = RunCodeCheck(*row, key, Timeout(), [&progress] {
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        return !progress.wasCanceled();
    });
    progress.close();
    if (!w)
        return;
    w->SetPage(0);
    main->ShowDockPanel(main->dpDescriptionHint, 1);
    ClearDescription();
    // The notices go into a copy, so the report parsed further down holds the checker's own lines
    // alone.
    QStringList shown = run.Lines;
    // Seconds are rounded up: 1500 ms gives 2499 / 1000 = 2, and 200 ms gives 1199 / 1000 = 1.
    if (run.TimedOut)
        shown << QStringLiteral("Проверка остановлена: программа проверки работала дольше %1 с.")
                     .arg(qMax(1, (Timeout() + 999) / 1000));
    else if (run.Stopped)
        shown << QStringLiteral("Проверка остановлена пользователем.");
    main->DescriptionPanel->meHintDesc->setPlainText(shown.join(u'\n'));
    QString report;
    for (const QString& line : run.Lines)
        report += line + QStringLiteral("\r\n");
    const TCheckPosition pos = ReadCheckReport(report, row->LineMarker, row->ColumnMarker, key);
    int line = pos.Line;
    // A column below 1 becomes 1, while the line is left as it is, because a line below 1 means
    // that there is no position to go to.
    int column = qMax(1, pos.Column);
    if (line >= 1) {
        // A UTF-8 file's checker counts the bytes of the line.
        if (w->Format.Encoding == TTextEncoding::Utf8)
            column = CharColumnOfByteColumn(w->seEditor->LineText(line), column);
    }
    // Assigned even when no position was found, so the line of an earlier check does not stay
    // marked.
    w->ErrorLine = line;
    if (line >= 1)
        JumpToPosition(line, key, column, 0, true);
    if (w) {
        w->RefreshSpecialLines();
        w->seEditor->viewport()->update();
    }
}

void InstallCodeCheck(TfmZKLMain* main)
{
    main->SetCommand(QStringLiteral("dxCheckCode"), [main] { dxCheckCodeClick(main); });
}

} // namespace zkl

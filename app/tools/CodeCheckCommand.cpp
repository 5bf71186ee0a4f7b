#include "app/tools/CodeCheckCommand.h"

#include <QApplication>
#include <QFile>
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

int& Timeout()
{
    static int ms = kCheckTimeoutMs;
    return ms;
}

// Where the saved file's lines stand in the editor: saving strips the
// text's start, so when the file holds exactly what the editor would save,
// the editor's lines lie that much further down.
TLeadShift ShiftOfSavedFile(TfmEditor* w, const QString& path)
{
    if (w->seEditor->Modified())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray utf8 = w->seEditor->Utf8Bytes();
    if (f.readAll() != Utf8ForSaving(utf8, w->Format))
        return {};
    return StrippedLeadShift(QString::fromUtf8(utf8.left(1024)));
}

} // namespace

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
    const std::optional<TCodeCheck> row = FindCodeCheck(main->CodeChecks, FileExtension(key));
    if (!row || row->CommandLine.isEmpty()) {
        ShowMessage(MsgKind::Information,
                    QStringLiteral("Не найдена выполняемая строка!\rПроверьте параметры программы из меню Сервис"),
                    MsgButtons::Ok, main);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (main->AppOptions.SaveForCheck)
        main->dxSaveClick();
    if (!w)
        return;
    const TLeadShift shift = ShiftOfSavedFile(w, key);
    // The wait processes no events: the command cannot run again meanwhile.
    const TCheckRun run = RunCodeCheck(*row, key, Timeout());
    if (!w)
        return;
    w->SetPage(0);
    main->ShowDockPanel(main->dpDescriptionHint, 1);
    ClearDescription();
    main->DescriptionPanel->meHintDesc->setPlainText(run.Lines.join(u'\n'));
    QString report;
    for (const QString& line : run.Lines)
        report += line + QStringLiteral("\r\n");
    const TCheckPosition pos = ReadCheckReport(report, row->LineMarker, row->ColumnMarker, key);
    int line = pos.Line;
    int column = qMax(1, pos.Column);
    if (line >= 1) {
        if (line == 1)
            column += shift.Columns;
        line += shift.Lines;
    }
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

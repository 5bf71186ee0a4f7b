#include "app/tools/MacroCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QProgressBar>
#include <QTimer>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/AssistHooks.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/MacroDialogs.h"
#include "app/tools/MacroRecorder.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tools/Macros.h"

namespace zkl {

namespace {

const QString kCannotSave = QStringLiteral(
    "Не удается сохранить файл:\n\r%s\n\r\n\rУ Вас может не хватать прав на выполнение данного действия, файл "
    "может находиться на носителе, на который запрещена запись, или же у файла могут быть выставлены атрибуты "
    "\"Скрытый\" или \"Только чтение\"!");

void dxStopRecordClick(TfmZKLMain* main, TMacroRecorder* rec)
{
    if (!main->ActiveDocWindow() || !rec->Recording())
        return;
    rec->Stop();
    if (!main->ProgramFolderWritable)
        return;
    const QString dir = MacrosDir();
    QDir().mkpath(dir);
    if (!QFileInfo(dir).isDir())
        return;
    const QString path = MacroFilePath(dir, rec->MacroName);
    if (!WriteMacroFile(path, rec->Text()))
        ShowMessage(MsgKind::Error, FormatText(kCannotSave, {QDir::toNativeSeparators(path)}), MsgButtons::Ok, main);
}

void dxRecordClick(TfmZKLMain* main, TMacroRecorder* rec)
{
    const QString offered = QStringLiteral("Макрос %1").arg(main->MacroCounter++);
    if (!main->ActiveDocWindow())
        return;
    if (rec->Recording()) {
        dxStopRecordClick(main, rec);
        return;
    }
    const QString dir = MacrosDir();
    TfmNewMacro dialog(main, ListMacros(dir), offered);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.peMacroName->currentText();
    if (!IsValidItemName(name)) {
        ShowMessage(MsgKind::Error, QStringLiteral("Использовались неверные символы!"), MsgButtons::Ok, main);
        return;
    }
    if (QFileInfo(MacroFilePath(dir, name)).isFile()
        && ShowMessage(MsgKind::Confirmation, QStringLiteral("Объект с таким названием уже существует! Перезаписать?"),
                       MsgButtons::OkCancel, main)
               != MsgAnswer::Ok)
        return;
    TfmEditor* w = main->ActiveDocWindow();
    if (!w)
        return;
    rec->MacroName = name;
    rec->StartRecording(w->seEditor);
}

void dxPlayMacrosClick(TfmZKLMain* main, TMacroRecorder* rec)
{
    if (TfmEditor* w = main->ActiveDocWindow())
        rec->Play(w->seEditor);
}

void dxChooseMacroClick(TfmZKLMain* main, TMacroRecorder* rec)
{
    TfmMacros dialog(main, rec, MacrosDir());
    dialog.exec();
}

} // namespace

TMacroRecorder* MacroRecorderOf(const TfmZKLMain* main)
{
    return main ? main->findChild<TMacroRecorder*>(QStringLiteral("SynMacroRecorder"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void InstallMacroTools(TfmZKLMain* main)
{
    if (!main || MacroRecorderOf(main))
        return;
    auto* rec = new TMacroRecorder(main);
    rec->setObjectName(QStringLiteral("SynMacroRecorder"));
    auto* timer = new QTimer(rec);
    timer->setObjectName(QStringLiteral("tmMoveProgress"));
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, main, [main] {
        QProgressBar* bar = main->pbStatus;
        if (!bar || !bar->isVisible())
            return;
        bar->setMaximum(100);
        const int next = bar->value() + 1;
        bar->setValue(next >= bar->maximum() ? 0 : next);
    });
    QObject::connect(rec, &TMacroRecorder::stateChanged, main, [main, timer](TMacroRecorder::TState s) {
        main->SetMacroRecording(s == TMacroRecorder::TState::Recording);
        if (s == TMacroRecorder::TState::Recording || s == TMacroRecorder::TState::Playing) {
            main->ShowProgressMessage(s == TMacroRecorder::TState::Recording ? QStringLiteral("Запись макроса...")
                                                                             : QStringLiteral("Воспроизведение..."));
            timer->start();
        } else {
            main->ShowProgressMessage(QString());
            timer->stop();
        }
    });
    AddEditorHelper(rec, [rec](TSynEdit* e) { rec->FollowEditor(e); });
    main->SetCommand(QStringLiteral("dxRecord"), [main, rec] { dxRecordClick(main, rec); });
    main->SetCommand(QStringLiteral("dxStopRecord"), [main, rec] { dxStopRecordClick(main, rec); });
    main->SetCommand(QStringLiteral("dxPlayMacros"), [main, rec] { dxPlayMacrosClick(main, rec); });
    main->SetCommand(QStringLiteral("dxChooseMacro"), [main, rec] { dxChooseMacroClick(main, rec); });
}

} // namespace zkl

#include "app/tools/MacroCommands.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <climits>

#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/mainwindow/AssistHooks.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/MacroDialogs.h"
#include "app/tools/MacroRecorder.h"
#include "core/Routines.h"
#include "core/Stores.h"
#include "core/editor/KeyMap.h"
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
    // Keys that went elsewhere (the preview page, a dialog) are no part of
    // the macro: an empty file would stand for a macro the user believes
    // recorded, and replace the one of that name.
    if (rec->Text().isEmpty()) {
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("В макрос \"%1\" ничего не записано: в редакторе документа не было ни нажатий "
                                   "клавиш, ни команд. Файл макроса не сохранен.")
                        .arg(rec->MacroName),
                    MsgButtons::Ok, main);
        return;
    }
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
    TfmEditor* w = main->ActiveDocWindow();
    if (w && w->seEditor->ReadOnly())
        w->SayReadOnly(QStringLiteral("Макрос не воспроизведен"));
    else if (w)
        rec->Play(w->seEditor);
}

void dxChooseMacroClick(TfmZKLMain* main, TMacroRecorder* rec)
{
    TfmMacros dialog(main, rec, MacrosDir());
    // Another macro ends the recording: it is stopped and stored as the
    // stop command stores it, never dropped.
    dialog.StopRecording = [main, rec] { dxStopRecordClick(main, rec); };
    dialog.exec();
}

bool IntArg(long long v, int low, int high) { return v >= low && v <= high; }

// The editor-level commands a macro replays: the editor's numbered
// commands, the program's own caret moves, the document window's keys.
void AddEditorMacroCommands()
{
    TMacroRecorder::SetCommand(QStringLiteral("EditorCommand"), [](TSynEdit* e, const QList<long long>& a) {
        if (!IntArg(a.at(0), 0, INT_MAX) || !TSynEdit::IsEditorCommand(int(a.at(0))) || a.at(0) == ecContextHelp)
            return false;
        e->ExecuteCommand(int(a.at(0)));
        return true;
    });
    TMacroRecorder::SetCommand(QStringLiteral("Caret"), [](TSynEdit* e, const QList<long long>& a) {
        if (!IntArg(a.at(0), 1, INT_MAX) || !IntArg(a.at(1), 1, INT_MAX))
            return false;
        e->SetCaretXY(int(a.at(1)), int(a.at(0)));
        return true;
    });
    TMacroRecorder::SetCommand(QStringLiteral("DocumentKey"), [](TSynEdit* e, const QList<long long>& a) {
        TfmEditor* w = WindowOfEditor(e);
        if (!w || !IntArg(a.at(0), 0, INT_MAX) || !IntArg(a.at(2), 0, 0xFFFF))
            return false;
        const auto mods = Qt::KeyboardModifiers(int(a.at(1) & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                                 | Qt::MetaModifier | Qt::KeypadModifier)));
        const QChar ch(char16_t(a.at(2)));
        QKeyEvent key(QEvent::KeyPress, int(a.at(0)), mods, a.at(2) > 0 ? QString(ch) : QString());
        if (w->OwnKeyCommand(&key))
            return true;
        // The window left it to the editor here: the key does what it does
        // typed into this document.
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || e->ReadOnly())
            return false;
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
            e->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
        else if (ch.isPrint())
            e->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, QString(ch).toUtf8().constData());
        return true;
    });
}

// A played macro opens no more new documents than this: a hand-written
// one could ask for thousands.
constexpr int kMaxPlayedDocuments = 50;

// A new document from the template of that title; its editor, or none when
// there is no such template or the file could not be read (told).
TSynEdit* NewDocumentFromTemplate(TfmZKLMain* main, const QString& title)
{
    const QString file = TemplateFileByName(title);
    if (!main || file.isEmpty())
        return nullptr;
    const QList<TfmEditor*> before = main->DocWindows();
    main->CreateDocWindow(false, QString(), 0, false, file);
    TfmEditor* w = main->ActiveDocWindow();
    return w && !before.contains(w) ? w->seEditor : nullptr;
}

// "Новый по шаблону" replays as a new document from the same template, and
// the rest of the macro plays there, as it was recorded there.
void AddWindowMacroCommands(TfmZKLMain* main)
{
    TMacroRecorder::SetCommand(QStringLiteral("dxNewWithTemplate"), [main](TSynEdit*, const QList<long long>& a) {
        TMacroRecorder* rec = MacroRecorderOf(main);
        QString title;
        if (!rec)
            return false;
        if (!MacroTitleOf(a, &title)) {
            rec->PlayOn(nullptr);
            return false;
        }
        QString why;
        TSynEdit* made = nullptr;
        if (rec->PlayedDocuments() >= kMaxPlayedDocuments)
            why = QStringLiteral("Макрос открывает более %1 новых документов.").arg(kMaxPlayedDocuments);
        else if (TemplateFileByName(title).isEmpty())
            why = QStringLiteral("Шаблон \"%1\" не найден.").arg(title);
        else
            made = NewDocumentFromTemplate(main, title); // an unreadable file is told by the window
        if (!why.isEmpty())
            ShowMessage(MsgKind::Warning, why + QStringLiteral(" Воспроизведение макроса остановлено."),
                        MsgButtons::Ok, main);
        // Without the document the rest would land in the wrong one.
        rec->PlayOn(made);
        return made != nullptr;
    });
}

} // namespace

void RunNewWithTemplate(TfmZKLMain* main, const QString& title)
{
    // A title stored before titles were bounded (or by hand) cannot be run
    // as a command: said, not dropped.
    if (const QString refused = TemplateTitleRefused(title); !refused.isEmpty()) {
        ShowMessage(MsgKind::Warning,
                    FormatText(QStringLiteral("Шаблон \"%s\" не открыт. %s Удалите его в окне \"Шаблоны\" и добавьте под более коротким названием."),
                               {QuotedForMessage(title), refused}),
                    MsgButtons::Ok, main);
        return;
    }
    TMacroRecorder* rec = MacroRecorderOf(main);
    if (!rec) {
        NewDocumentFromTemplate(main, title);
        return;
    }
    rec->RunWindowCommand(QStringLiteral("dxNewWithTemplate"), MacroTitleArgs(title),
                          [main, title] { return NewDocumentFromTemplate(main, title) != nullptr; });
}

bool RunMacroCommand(TSynEdit* editor, const QString& name, const QList<long long>& args, bool afterTypedChar)
{
    if (TMacroRecorder* rec = MacroRecorderOf(fmZKLMain))
        return rec->RunCommand(editor, name, args, afterTypedChar);
    return TMacroRecorder::RunUnrecorded(editor, name, args);
}

bool RunDocumentKey(TfmEditor* window, QKeyEvent* key)
{
    TMacroRecorder* rec = MacroRecorderOf(fmZKLMain);
    if (!window || !rec || !rec->Recording())
        return window && window->OwnKeyCommand(key);
    // The key as its Latin key, so that it plays in any keyboard layout.
    const QString text = key->text();
    return rec->RunCommand(window->seEditor, QStringLiteral("DocumentKey"),
                           {LatinKeyOf(key), int(key->modifiers()), text.isEmpty() ? 0 : text.at(0).unicode()}, false,
                           [window, key] { return window->OwnKeyCommand(key); });
}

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
    // Said on the status line, where the recording is shown: a box raised
    // by itself while the user types would take the next key as its answer.
    QObject::connect(rec, &TMacroRecorder::unrecordedChange, main, [main, rec] {
        if (rec->Recording())
            main->ShowProgressMessage(QStringLiteral("Запись макроса... Изменение текста не записано в макрос: при "
                                                     "воспроизведении его не будет."));
    });
    QObject::connect(rec, &TMacroRecorder::unrecordedSwitch, main, [main, rec] {
        if (rec->Recording())
            main->ShowProgressMessage(QStringLiteral("Запись макроса... Переход в другой документ не записан: макрос "
                                                     "будет выполнен в одном документе."));
    });
    // Once, when the playing the user started is over.
    QObject::connect(rec, &TMacroRecorder::searchGaveUp, main, [main] {
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("Поиск из макроса остановлен: регулярное выражение требует слишком долгого "
                                   "перебора вариантов. Этот поиск ничего не нашел, остальное воспроизведено."),
                    MsgButtons::Ok, main);
    });
    AddEditorMacroCommands();
    AddWindowMacroCommands(main);
    AddEditorHelper(rec, [rec](TSynEdit* e) { rec->FollowEditor(e); });
    main->SetCommand(QStringLiteral("dxRecord"), [main, rec] { dxRecordClick(main, rec); });
    main->SetCommand(QStringLiteral("dxStopRecord"), [main, rec] { dxStopRecordClick(main, rec); });
    main->SetCommand(QStringLiteral("dxPlayMacros"), [main, rec] { dxPlayMacrosClick(main, rec); });
    main->SetCommand(QStringLiteral("dxChooseMacro"), [main, rec] { dxChooseMacroClick(main, rec); });
}

} // namespace zkl

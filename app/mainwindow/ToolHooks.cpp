#include "app/mainwindow/ToolHooks.h"

#include "app/files/DirectoryMonitor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStatusBar>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <climits>

#include "app/document/DocumentWindow.h"
#include "app/files/PositionHistory.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/MacroCommands.h"
#include "app/tools/MacroRecorder.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tools/EditorSearch.h"
#include "tools/FindInFiles.h"
#include "tools/FindInFilesPanel.h"
#include "tools/GoToLine.h"
#include "tools/LineMarks.h"
#include "tools/ClipboardHistory.h"
#include "app/document/EditorServices.h"


namespace zkl {

static bool GoToInEditor(TSynEdit* e, const QList<long long>& a);

namespace {

// A search run as a macro's "dxSearch" arguments: the kind, backward, the
// option bits, the lengths of the search text, the replacement and the
// answers, then the texts (a UTF-16 code unit an argument) and the answers.
enum : int { kMatchCase = 1, kWholeWords = 2, kContinue = 4, kInSelection = 8, kRegExp = 16 };

QList<long long> SearchMacroArgs(int kind, bool backward, const TSearchSettings& s, const QList<int>& answers)
{
    const int bits = (s.MatchCase ? kMatchCase : 0) | (s.WholeWordsOnly ? kWholeWords : 0)
                   | (s.ContinueSearch ? kContinue : 0) | (s.InSelection ? kInSelection : 0)
                   | (s.RegExpSearch ? kRegExp : 0);
    QList<long long> a{kind, backward ? 1 : 0, bits, s.SearchText.size(), s.ReplaceText.size(), answers.size()};
    for (const QString& t : {s.SearchText, s.ReplaceText})
        for (const QChar c : t)
            a << c.unicode();
    for (int answer : answers)
        a << answer;
    return a;
}

bool SearchOfMacroArgs(const QList<long long>& a, int* kind, bool* backward, TSearchSettings* s, QList<int>* answers)
{
    if (a.size() < 6 || a[0] < 0 || a[0] > 2 || a[1] < 0 || a[1] > 1 || a[2] < 0 || a[2] > 31 || a[3] < 1
        || a[4] < 0 || a[5] < 0 || a[3] + a[4] + a[5] != a.size() - 6)
        return false;
    QString texts[2];
    qsizetype i = 6;
    for (int t = 0; t < 2; ++t)
        for (long long n = a[3 + t]; n > 0; --n, ++i) {
            if (a[i] < 1 || a[i] > 0xFFFF)
                return false;
            texts[t] += QChar(char16_t(a[i]));
        }
    answers->clear();
    for (; i < a.size(); ++i) {
        if (a[i] < 0 || a[i] > 3)
            return false;
        *answers << int(a[i]);
    }
    *kind = int(a[0]);
    *backward = a[1] == 1;
    s->MatchCase = a[2] & kMatchCase;
    s->WholeWordsOnly = a[2] & kWholeWords;
    s->ContinueSearch = a[2] & kContinue;
    s->InSelection = a[2] & kInSelection;
    s->RegExpSearch = a[2] & kRegExp;
    s->SearchText = texts[0];
    s->ReplaceText = texts[1];
    return true;
}

} // namespace

TToolHooks::TToolHooks(TfmZKLMain* main) : QObject(main), main_(main)
{
    setObjectName(QStringLiteral("ToolHooks"));
}

TToolHooks* ToolHooksOf(TfmZKLMain* main)
{
    return main ? main->findChild<TToolHooks*>(QStringLiteral("ToolHooks"), Qt::FindDirectChildrenOnly) : nullptr;
}

void AttachToolHooks(TfmZKLMain* main)
{
    auto* h = new TToolHooks(main);
    // An outside change waits while a search runs: a reload inside the
    // replace question or a find-in-files run would change the text under it.
    if (TDirectoryMonitor* monitor = DirectoryMonitorOf(main)) {
        std::function<bool()> before = monitor->Busy;
        QPointer<TToolHooks> hooks(h);
        monitor->Busy = [hooks, before] { return (hooks && hooks->Busy()) || (before && before()); };
    }
    h->lbFindInFiles = new TFindInFilesList(main->dpFindInFiles);
    if (QWidget* old = main->dpFindInFiles->widget())
        old->deleteLater();
    main->dpFindInFiles->setWidget(h->lbFindInFiles);
    QObject::connect(h->lbFindInFiles, &TFindInFilesList::hitOpened, h,
                     [main](const QString& path, int line, int column) {
                         // A name that is not UTF-8 is listed as Windows-1251 text, which the
                         // file layer cannot open by: say so rather than do nothing.
                         if (!main->IsDocOpen(path) && !QFileInfo(path).isFile()) {
                             main->statusBar()->showMessage(
                                 FormatText(QStringLiteral("Не удается открыть файл: %s"), {path}), 15000);
                             return;
                         }
                         PushPositionHistory(path, line, column);
                         JumpToPosition(line, path, column, 0, true);
                     });
    main->SetCommand(QStringLiteral("dxFind"), [h] { h->dxFindClick(0); });
    main->SetCommand(QStringLiteral("dxFindInFiles"), [h] { h->dxFindClick(1); });
    main->SetCommand(QStringLiteral("dxReplace"), [h] { h->dxReplaceClick(); });
    main->SetCommand(QStringLiteral("dxFindNext"), [h] { h->dxFindPriorClick(0); });
    main->SetCommand(QStringLiteral("dxFindPrior"), [h] { h->dxFindPriorClick(1); });
    main->SetCommand(QStringLiteral("dxGo"), [h] { h->dxGoClick(); });
    TMacroRecorder::SetCommand(QStringLiteral("dxGo"), GoToInEditor);
    // A played search runs as it ran by hand, with the answers given then;
    // it says nothing at each search (a macro may hold many), and a runaway
    // expression is told once, when the playing ends.
    TMacroRecorder::SetCommand(QStringLiteral("dxSearch"), [h, main](TSynEdit* e, const QList<long long>& a) {
        int kind = 0;
        bool backward = false;
        QList<int> answers;
        TSearchSettings& s = h->Settings;
        TSearchSettings asked = s;
        if (!SearchOfMacroArgs(a, &kind, &backward, &asked, &answers))
            return false;
        s = asked;
        if (kind != 2)
            s.ScopeEditor = nullptr;
        bool gaveUp = false;
        RunSearch(e, s, kind == 1, backward, main, {&answers, nullptr, true, &gaveUp});
        if (kind != 2)
            s.ContinueSearch = true;
        if (gaveUp)
            if (TMacroRecorder* rec = MacroRecorderOf(main))
                rec->NoteSearchGaveUp();
        return true;
    });
    AttachMarkCommands(main);
    AttachClipboardHistory(main);
}

void AttachClipboardHistory(TfmZKLMain* main)
{
    auto* clips = new TClipboardHistory(main->dpClipboards);
    if (QWidget* old = main->dpClipboards->widget())
        old->deleteLater();
    main->dpClipboards->setWidget(clips);
    clips->Writable = [main] { return main->ProgramFolderWritable; };
    // Once start-up has told whether the folder is writable.
    QTimer::singleShot(0, clips, [clips] { clips->PurgeLeftovers(); });
    clips->ShowPanel = [main] {
        if (main->AppOptions.CtrlC)
            main->ShowDockPanel(main->dpClipboards, 1);
    };
    clips->InsertText = [main](const QString& text) {
        if (TfmEditor* w = main->ActiveDocWindow())
            InsertAtCaret(w, text, false);
    };
    clips->ReturnFocus = [main] {
        if (TfmEditor* w = main->ActiveDocWindow())
            FocusEditor(w->seEditor);
    };
    QClipboard* cb = QApplication::clipboard();
    QObject::connect(cb, &QClipboard::dataChanged, clips, [clips, cb] {
        const QMimeData* data = cb->mimeData();
        const bool secret = data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
        clips->Capture(cb->text(), AppActive(), secret);
    });
    auto appendTo = [main](bool cut) {
        TfmEditor* w = main->ActiveDocWindow();
        if (!w)
            return;
        w->SetPage(0);
        TSynEdit* e = w->seEditor;
        const QString sel = e->SelText();
        QApplication::clipboard()->setText(QApplication::clipboard()->text() + sel);
        if (cut && !sel.isEmpty())
            e->SetSelText(QString());
    };
    main->SetCommand(QStringLiteral("dxCutAndAppend"), [appendTo] { appendTo(true); });
    main->SetCommand(QStringLiteral("dxCopyAndAppend"), [appendTo] { appendTo(false); });
    main->SetCommand(QStringLiteral("dxCopyFileName"), [main] {
        if (TfmEditor* w = main->ActiveDocWindow())
            QApplication::clipboard()->setText(DocKey(w));
    });
}

namespace {
const char* const kKindCommands[] = {"dxMarkArr", "dxMarkQues", "dxMarkWar", "dxMarkBug", "dxMarkErr"};

// Presses the button of a kind, so the next new line mark takes it.
void SetMarkKindButton(TfmZKLMain* main, int kind)
{
    SetCurrentMarkKind(kind);
    if (QAction* a = main->FindCommand(QString::fromLatin1(kKindCommands[CurrentMarkKind() - mkPointer])))
        a->setChecked(true);
}
} // namespace

void AttachMarkCommands(TfmZKLMain* main)
{
    for (int n = 0; n < 10; ++n) {
        main->SetCommand(QStringLiteral("dxSetMarker%1").arg(n), [n] { ExecEditorCommand(ecSetMarker0 + n); });
        main->SetCommand(QStringLiteral("dxGoToMarker%1").arg(n), [n] { ExecEditorCommand(ecGotoMarker0 + n); });
    }
    main->SetCommand(QStringLiteral("dxIndent"), [] { ExecEditorCommand(ecBlockIndent); });
    main->SetCommand(QStringLiteral("dxUnIndent"), [] { ExecEditorCommand(ecBlockUnindent); });
    for (int k = mkPointer; k <= mkError; ++k)
        main->SetCommand(QString::fromLatin1(kKindCommands[k - mkPointer]), [main, k] {
            SetMarkKindButton(main, k);
            TfmEditor* w = main->ActiveDocWindow();
            if (!w)
                return;
            w->SetPage(0);
            ToggleLineMark(w->seEditor, w->seEditor->CaretY() - 1, k, [](int cmd) { ExecEditorCommand(cmd); });
            w->RefreshSpecialLines();
        });
    main->SetCommand(QStringLiteral("dxSetMark"), [main] {
        TfmEditor* w = main->ActiveDocWindow();
        if (!w)
            return;
        w->SetPage(0);
        TSynEdit* e = w->seEditor;
        const int line = e->CaretY() - 1;
        const int before = LineMarkKindAt(e, line);
        ToggleLineMark(e, line, -1, [](int cmd) { ExecEditorCommand(cmd); });
        // Cycling an existing line mark presses the button of its new kind.
        if (before != 0 && LineMarkKindAt(e, line) != 0)
            SetMarkKindButton(main, LineMarkKindAt(e, line));
        w->RefreshSpecialLines();
    });
    main->SetCommand(QStringLiteral("dxDelMark"), [main] {
        TfmEditor* w = main->ActiveDocWindow();
        if (!w)
            return;
        DeleteLineMarks(w->seEditor, w->seEditor->CaretY() - 1);
        w->RefreshSpecialLines();
    });
    main->SetCommand(QStringLiteral("dxDelMarks"), [main] {
        TfmEditor* w = main->ActiveDocWindow();
        if (!w)
            return;
        if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить все закладки?"), MsgButtons::OkCancel, main)
            != MsgAnswer::Ok)
            return;
        ClearAllMarks(w->seEditor);
        w->RefreshSpecialLines();
    });
    // Deleting or joining marked lines piles their markers on one line.
    QObject::connect(main->mdiArea, &QMdiArea::subWindowActivated, main, [](QMdiSubWindow* sw) {
        auto* w = qobject_cast<TfmEditor*>(sw);
        if (!w || w->seEditor->property("zklMarksKept").toBool())
            return;
        TSynEdit* e = w->seEditor;
        e->setProperty("zklMarksKept", true);
        // Looking over every line at each key would cost in proportion to
        // the document; markers pile up only where lines were joined.
        QObject::connect(e, &QsciScintilla::textChanged, e, [e, joined = e->LinesJoined()]() mutable {
            if (e->LinesJoined() == joined)
                return;
            joined = e->LinesJoined();
            NormalizeLineMarks(e);
        });
    });
}

namespace {
// Raised for the length of a run; a nested one finds it raised and leaves it.
struct BusyFlag {
    bool& flag;
    bool was;
    explicit BusyFlag(bool& f) : flag(f), was(f) { flag = true; }
    ~BusyFlag() { flag = was; }
};
} // namespace

void TToolHooks::dxFindClick(int tag)
{
    if (busy_)
        return;
    if (!main_->ActiveDocWindow())
        main_->dxNewClick();
    TfmEditor* doc = main_->ActiveDocWindow();
    if (!doc)
        return;
    doc->SetPage(0);
    ShowSearchDialog(false, doc->seEditor, tag);
}

void TToolHooks::dxReplaceClick()
{
    TfmEditor* doc = main_->ActiveDocWindow();
    if (!doc || busy_)
        return;
    doc->SetPage(0);
    // Nothing there can be replaced: said before a dialog asks for words.
    if (doc->seEditor->ReadOnly()) {
        doc->SayReadOnly(QStringLiteral("Замена не выполнена"));
        return;
    }
    ShowSearchDialog(true, doc->seEditor, 0);
}

void TToolHooks::dxFindPriorClick(int tag)
{
    TfmEditor* doc = main_->ActiveDocWindow();
    if (!doc || busy_)
        return;
    // Nothing searched yet: there is nothing to go on with, so ask for it.
    if (Settings.SearchText.isEmpty()) {
        dxFindClick(0);
        return;
    }
    doc->SetPage(0);
    const BusyFlag busy(busy_);
    RunRecordedSearch(doc->seEditor, 2, tag == 1);
}

int TToolHooks::RunRecordedSearch(TSynEdit* editor, int kind, bool backward)
{
    if (kind == 1 && editor->ReadOnly()) {
        if (TfmEditor* doc = main_->ActiveDocWindow(); doc && doc->seEditor == editor)
            doc->SayReadOnly(QStringLiteral("Замена не выполнена"));
        return 0;
    }
    // A search from the dialog takes the selection it finds as its scope;
    // only find next and previous go on in the one kept before.
    if (kind != 2)
        Settings.ScopeEditor = nullptr;
    const TSearchSettings asked = Settings;
    QList<int> answers;
    int count = 0;
    QList<long long> args = SearchMacroArgs(kind, backward, asked, answers);
    const auto live = [&] {
        count = RunSearch(editor, Settings, kind == 1, backward, main_, {nullptr, &answers});
        // The answers are known now: the recorder reads the arguments after the run.
        args = SearchMacroArgs(kind, backward, asked, answers);
        return true;
    };
    if (TMacroRecorder* rec = MacroRecorderOf(main_))
        rec->RunCommand(editor, QStringLiteral("dxSearch"), args, false, live);
    else
        live();
    return count;
}

void TToolHooks::ShowSearchDialog(bool replace, TSynEdit* editor, int kind)
{
    TfmSearch dlg(main_, replace);
    QString oneLine;
    if (editor && editor->SelLength() > 0
        && editor->LineOfIndex(editor->SelStart()) == editor->LineOfIndex(editor->SelEnd()))
        oneLine = editor->SelText();
    dlg.Load(Settings, main_->Search, oneLine, kind);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const bool files = dlg.OnFilesTab();
    const bool inFolder = dlg.cbDir->isChecked();
    const QString folder = dlg.beDirectory->text();
    dlg.Store(Settings, main_->Search);
    if (Settings.SearchText.isEmpty())
        return;
    if (files) {
        RunFindInFiles(inFolder, folder);
    } else {
        const BusyFlag busy(busy_);
        RunRecordedSearch(editor, replace ? 1 : 0, Settings.DirectionBackward);
        Settings.ContinueSearch = true;
    }
}

namespace {
// The main window takes no input while a run holds it.
struct DisabledWindow {
    QWidget* w;
    explicit DisabledWindow(QWidget* widget) : w(widget) { w->setEnabled(false); }
    ~DisabledWindow() { w->setEnabled(true); }
};
} // namespace

void TToolHooks::RunFindInFiles(bool inFolder, const QString& folder)
{
    if (busy_)
        return;
    const TSearchPattern pattern(Settings.SearchText, Settings.RegExpSearch, Settings.MatchCase,
                                 Settings.WholeWordsOnly);
    if (!pattern.IsValid()) {
        ShowMessage(MsgKind::Information,
                    FormatText(QStringLiteral("Ошибка в регулярном выражении \"%s\": %s"),
                               {QuotedForMessage(Settings.SearchText), pattern.ErrorString()}),
                    MsgButtons::Ok, main_);
        return;
    }
    busy_ = true;
    // Disabling the window takes the focus away; it goes back afterwards.
    const QPointer<QWidget> hadFocus = QApplication::focusWidget();
    FindInFilesCancel = false;
    lbFindInFiles->clear();
    main_->ShowDockPanel(main_->dpFindInFiles, 1);

    TFindInFilesRequest req;
    req.SearchText = Settings.SearchText;
    req.RegExp = Settings.RegExpSearch;
    req.MatchCase = Settings.MatchCase;
    req.WholeWords = Settings.WholeWordsOnly;
    req.InFolder = inFolder;
    req.Folder = folder;
    req.Mask = main_->Search.gsMaskSearch;
    req.Recurse = main_->Search.gbSearchInSubDirs;
    if (!inFolder)
        for (TfmEditor* w : main_->DocWindows()) {
            req.DocNames << DocKey(w);
            req.DocTexts << w->seEditor->Text();
        }

    auto* wait = new TfmFindInFilesWait;
    FindInFilesWaitForm = wait;
    wait->lbSearchText->setText(FitTextWithEllipsis(Settings.SearchText, 240));
    wait->show();
    wait->raise();

    TFindInFilesWorker worker(req);
    int found = 0, activity = 0;
    QElapsedTimer sinceShown;
    sinceShown.start();
    auto flush = [&] {
        lbFindInFiles->ShowHits();
        sinceShown.restart();
    };
    wait->OnCancel = [&worker] {
        worker.Cancel();
        FindInFilesCancel = true;
    };
    QObject::connect(&worker, &TFindInFilesWorker::hitsFound, wait, [&](const QVector<TFileHit>& hits) {
        // Into the list as they come, shown at most every two seconds.
        lbFindInFiles->AddHits(hits, false);
        found += int(hits.size());
        wait->lbDoc->setText(FitPathToWidth(hits.last().Path, 240));
        wait->lbCount->setText(QString::number(found));
        activity = (activity + int(hits.size())) % 300;
        wait->pbFindInFilesProgress->setValue(activity);
        // The list is shown at most every two seconds while hits come in.
        if (sinceShown.elapsed() >= 2000)
            flush();
    });
    QObject::connect(&worker, &TFindInFilesWorker::progress, wait, [&](int done, int total, const QString&) {
        wait->pbFindInFiles->setRange(0, qMax(total, 1));
        wait->pbFindInFiles->setValue(done);
    });
    // Once the list is made, the file being searched (a big one takes long).
    QObject::connect(&worker, &TFindInFilesWorker::searchingFile, wait, [wait](const QString& file) {
        wait->lbDoc->setText(FitPathToWidth(file, 240));
    });
    {
        DisabledWindow lock(main_);
        QEventLoop loop;
        QObject::connect(&worker, &TFindInFilesWorker::finished, &loop, &QEventLoop::quit);
        worker.Start();
        loop.exec();
        worker.Wait();
        flush();
    }
    wait->pbFindInFilesProgress->setValue(300);
    if (EndPauseMs > 0) {
        QEventLoop pause;
        QTimer::singleShot(EndPauseMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    delete wait;
    FindInFilesCancel = false;
    busy_ = false;
    // What could not be read is said once, with the not-found message when
    // there is one (a hit may sit in a file that was skipped).
    const TFindInFilesSkipped skipped = worker.Skipped();
    if (skipped.StoppedAtHits > 0)
        lbFindInFiles->AddStopNote(skipped.StoppedAtHits);
    QStringList report;
    if (lbFindInFiles->count() == 0)
        report << FormatText(QStringLiteral("Текст \"%s\" не найден!"), {QuotedForMessage(Settings.SearchText)});
    if (skipped.Files > 0 || skipped.Folders > 0)
        report << FormatText(QStringLiteral("Не удалось прочитать файлов: %s, папок: %s."),
                             {QString::number(skipped.Files), QString::number(skipped.Folders)});
    if (skipped.GaveUpFiles > 0)
        report << FormatText(QStringLiteral("Регулярное выражение \"%s\" требует слишком долгого перебора вариантов "
                                            "в некоторых строках; эти строки пропущены, остальные просмотрены. "
                                            "Файлов с такими строками: %s. Упростите выражение."),
                             {QuotedForMessage(Settings.SearchText), QString::number(skipped.GaveUpFiles)});
    if (!report.isEmpty())
        ShowMessage(MsgKind::Information, report.join(QStringLiteral("\n\r")), MsgButtons::Ok, main_);
    // The progress window took the activation with it.
    if (!QApplication::activeWindow())
        main_->activateWindow();
    if (hadFocus && hadFocus->isVisible())
        hadFocus->setFocus();
    else if (TfmEditor* w = main_->ActiveDocWindow())
        w->seEditor->setFocus();
}

void TToolHooks::dxGoClick()
{
    TfmEditor* doc = main_->ActiveDocWindow();
    if (!doc)
        return;
    doc->SetPage(0);
    TfmGoTo dlg(main_);
    dlg.SetPickList(dlg.peLine, main_->GoToLineText, main_->GoToLineHistory);
    dlg.SetPickList(dlg.peCol, main_->GoToColumnText, main_->GoToColumnHistory);
    dlg.seAbsPos->setValue(main_->GoToAbsPos);
    if (dlg.exec() != QDialog::Accepted)
        return;
    main_->GoToLineText = dlg.peLine->currentText();
    main_->GoToColumnText = dlg.peCol->currentText();
    main_->GoToAbsPos = dlg.seAbsPos->value();
    int line = 0, column = 0;
    if (!ParseGoToNumber(main_->GoToLineText, line) || !ParseGoToNumber(main_->GoToColumnText, column))
        return;
    main_->GoToLineHistory = AddUniqueLine(main_->GoToLineText, main_->GoToLineHistory);
    main_->GoToColumnHistory = AddUniqueLine(main_->GoToColumnText, main_->GoToColumnHistory);
    int absolute = 0;
    if (!dlg.rbAbs->isChecked())
        PushPositionHistory(DocKey(doc), line, column);
    else
        absolute = main_->GoToAbsPos;
    // A recording macro keeps the line and column asked for, not where
    // they fell in this document.
    RunMacroCommand(doc->seEditor, QStringLiteral("dxGo"), {line, column, absolute});
}

// "Перейти на строку" in the document of an editor, as the dialog asked.
static bool GoToInEditor(TSynEdit* e, const QList<long long>& a)
{
    TfmEditor* doc = WindowOfEditor(e);
    const long long line = a.at(0), column = a.at(1);
    long long absolute = a.at(2);
    if (!doc || line < 0 || line > INT_MAX || column < -1 || column > INT_MAX || absolute < 0 || absolute > INT_MAX)
        return false;
    const QString key = DocKey(doc);
    const bool bringUp = fmZKLMain && fmZKLMain->ActiveDocWindow() == doc;
    if (absolute != 0 && line > 0) {
        // The position counts two characters per line break, whatever the
        // document's breaks are.
        const int index = AbsolutePositionToIndex(e->Text(), int(absolute));
        if (index == 0) {
            JumpToPosition(1, key, 1, 0, bringUp);
            return true;
        }
        absolute = index;
    }
    JumpToPosition(int(line), key, int(column), int(absolute), bringUp);
    return true;
}

} // namespace zkl

/*
 * Drives a modal dialog that compares two documents and marks the lines they share. A click on the
 * compare button turns both texts into document keys, validates them, clears earlier marks and
 * gets two document windows from the main window; unequal texts then go to CompareEditors. That
 * function leaves its result in each window's IdenticalLines and returns the count text. The marks
 * belong to the document windows, not the dialog, so nothing here removes them when it closes.
 */
#include "app/tools/CompareFilesDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"
#include "core/SafeFileDialog.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tools/CompareFiles.h"

namespace zkl {

namespace {

constexpr int kHelpContext = 17;
const QColor kIdenticalColor(0, 0xD5, 0);

// Being a function-local static, the chooser is built on first use, so the setter works regardless
// of static initialisation order.
CompareFileChooser& Chooser()
{
    static CompareFileChooser chooser;
    return chooser;
}

// A pick edit's text as a document key: a path made absolute and clean (a
// link resolved) the way documents are opened, an unnamed key as it is.
QString KeyOfText(const QString& text)
{
    // Blank text must return here, since absoluteFilePath would turn it into the current
    // directory.
    if (IsUnnamedDoc(text) || text.trimmed().isEmpty())
        return text;
    // With C:/work as the current directory, "a/../b.txt" becomes "C:/work/b.txt".
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(text));
    if (QFileInfo(path).isSymLink()) {
        // A link whose target cannot be resolved keeps its own path as the key.
        const QString target = ResolveShortcut(path);
        if (!target.isEmpty())
            path = target;
    }
    return path;
}

void PaintCount(QLabel* label, const QColor& background, const QColor& text)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

} // namespace

void SetCompareFileChooser(CompareFileChooser chooser)
{
    Chooser() = std::move(chooser);
}

TfmCompareFiles::TfmCompareFiles(TfmZKLMain* main) : TfmDialog(main), main_(main)
{
    setObjectName(QStringLiteral("fmCompareFiles"));
    setWindowTitle(QStringLiteral("Сравнение файлов"));
    SetHelpContext(kHelpContext);
    QWidget* area = ClientArea();
    auto* grid = new QGridLayout(area);
    auto pick = [area](const char* name) {
        auto* c = new QComboBox(area);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // Without NoInsert, pressing Enter would add the typed text to a list meant for the keys
        // of open documents.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(380);
        return c;
    };
    auto button = [area](const char* name, const QString& hint, const QString& icon) {
        auto* b = new QToolButton(area);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setToolTip(hint);
        b->setIcon(QIcon::fromTheme(icon));
        // An icon theme may lack the icon; the dots keep the button from being blank.
        if (b->icon().isNull())
            b->setText(QStringLiteral("..."));
        return b;
    };
    cbDoc1 = pick("cbDoc1");
    cbDoc2 = pick("cbDoc2");
    sbOpen1 = button("sbOpen1", QStringLiteral("Выбрать файл"), QStringLiteral("document-open"));
    sbOpen2 = button("sbOpen2", QStringLiteral("Выбрать файл"), QStringLiteral("document-open"));
    sbClearHighlight = button("sbClearHighlight", QStringLiteral("Убрать подсветку одинаковых строк во всех формах"),
                              QStringLiteral("edit-clear"));
    lbFilesText = new QLabel(QStringLiteral("..."), area);
    lbFilesText->setObjectName(QStringLiteral("lbFilesText"));
    lbLines = new QLabel(QStringLiteral("..."), area);
    lbLines->setObjectName(QStringLiteral("lbLines"));
    // PaintCount sets the palette's Window colour, which the label paints only with auto fill on.
    lbLines->setAutoFillBackground(true);
    btCompare = new QPushButton(QStringLiteral("Сравнить"), area);
    btCompare->setObjectName(QStringLiteral("btCompare"));
    grid->addWidget(cbDoc1, 0, 0);
    grid->addWidget(sbOpen1, 0, 1);
    grid->addWidget(cbDoc2, 1, 0);
    grid->addWidget(sbOpen2, 1, 1);
    grid->addWidget(lbFilesText, 2, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(lbLines, 1);
    row->addWidget(sbClearHighlight);
    grid->addLayout(row, 3, 0, 1, 2);
    grid->addWidget(btCompare, 4, 0, 1, 2, Qt::AlignRight);
    btClose->setText(QStringLiteral("Закрыть"));
    // An auto-default button takes Enter while focused, so both properties are switched off here
    // to leave Enter to btCompare.
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btCompare->setDefault(true);
    FormCreate();
    PaintCount(lbLines, kIdenticalColor, QApplication::palette().color(QPalette::WindowText));
    connect(btCompare, &QPushButton::clicked, this, &TfmCompareFiles::btCompareClick);
    connect(sbClearHighlight, &QToolButton::clicked, this, &TfmCompareFiles::sbClearHighlightClick);
    connect(sbOpen1, &QToolButton::clicked, this, [this] { sbOpenClick(cbDoc1); });
    connect(sbOpen2, &QToolButton::clicked, this, [this] { sbOpenClick(cbDoc2); });
}

void TfmCompareFiles::FillDocLists()
{
    // The keys arrive joined by '\r'; skipping empty parts keeps an empty list from yielding one
    // blank entry.
    QStringList keys = main_->ListOpenDocs(false).split(u'\r', Qt::SkipEmptyParts);
    keys.sort(Qt::CaseInsensitive);
    for (QComboBox* c : {cbDoc1, cbDoc2}) {
        // Clearing and refilling an editable combo box overwrites its edit text, so the text is
        // saved first and put back last.
        const QString text = c->currentText();
        c->clear();
        c->addItems(keys);
        c->setEditText(text);
    }
}

void TfmCompareFiles::sbOpenClick(QComboBox* target)
{
    QString path;
    if (Chooser()) {
        path = Chooser()(this);
    } else {
        const QStringList filters = TfmZKLMain::FileDialogFilters();
        path = GetOpenFileNameSafely(this, QString(), filters.join(QStringLiteral(";;")));
    }
    // An empty result leaves the box's text alone.
    if (!path.isEmpty())
        target->setEditText(path);
}

void TfmCompareFiles::sbClearHighlightClick()
{
    ClearCompareMarks(main_);
    // Taking the neighbouring label's colours removes the green fill; the count text itself stays.
    PaintCount(lbLines, lbFilesText->palette().color(QPalette::Window),
               lbFilesText->palette().color(QPalette::WindowText));
}

void TfmCompareFiles::btCompareClick()
{
    // A click queued while a comparison runs must not start another.
    if (comparing_)
        return;
    comparing_ = true;
    btCompare->setEnabled(false);
    // The guard undoes both settings on every way out, including the early return after a failed
    // check.
    auto restore = qScopeGuard([this] {
        comparing_ = false;
        btCompare->setEnabled(true);
    });
    const QString doc1 = KeyOfText(cbDoc1->currentText());
    const QString doc2 = KeyOfText(cbDoc2->currentText());
    // The first test asks for a file on disk, the second for an open window. Unnamed keys are
    // barred from the disk test, or a file that happened to bear such a name would count.
    const TCompareCheck check = ValidateCompare(
        doc1, doc2, [](const QString& p) { return !IsUnnamedDoc(p) && QFileInfo(p).isFile(); },
        [this](const QString& k) { return main_->IsDocOpen(k); });
    // Message and Go are tested separately, so a message alone does not stop the comparison.
    if (!check.Message.isEmpty())
        ShowMessage(check.Kind, check.Message, MsgButtons::Ok, this);
    if (!check.Go) {
        if (QComboBox* c = check.Focus == 2 ? cbDoc2 : check.Focus == 1 ? cbDoc1 : nullptr)
            c->setFocus();
        return;
    }
    // Equal texts never reach CompareEditors, so marks from an earlier run would stay unless
    // cleared here.
    sbClearHighlightClick();
    main_->ShowProgressMessage(QStringLiteral("Сравнение..."));
    lbFilesText->setText(QStringLiteral("Сравнение..."));
    lbLines->clear();
    // repaint draws at once instead of waiting for control to return to the event loop.
    lbFilesText->repaint();
    lbLines->repaint();
    main_->CompareDone = false;
    const TfmZKLMain::TComparedDocs docs = main_->WMCompareDocs(doc1, doc2, check.SameFile);
    FillDocLists();
    const bool equal = ComparedTextsEqual(docs.A, docs.B);
    // For equal texts the count stays blank and uncoloured, and no line is marked.
    if (!equal) {
        lbLines->setText(CompareEditors(main_, docs.A, docs.B));
        PaintCount(lbLines, kIdenticalColor, QApplication::palette().color(QPalette::WindowText));
    }
    lbFilesText->setText(equal ? QStringLiteral("Файлы одинаковы!") : QStringLiteral("Файлы не совпадают!"));
    main_->ShowProgressMessage(QString());
}

bool ComparedTextsEqual(const TfmEditor* a, const TfmEditor* b)
{
    // A missing window makes the result false before any text is read, so the caller treats it as
    // a mismatch.
    return a && b && a->seEditor->Text() == b->seEditor->Text();
}

QString CompareEditors(TfmZKLMain* main, TfmEditor* a, TfmEditor* b)
{
    if (!a || !b)
        return IdenticalCountText(0, 0);
    // Both texts are taken first: nothing runs in between that could change
    // or close a window.
    const QStringList linesA = CompareLines(a->seEditor->Text());
    const QStringList linesB = CompareLines(b->seEditor->Text());
    const TIdenticalLines found = FindIdenticalLines(linesA, linesB);
    if (main && main->pbStatus) {
        // The bar jumps straight to full: texts of 120 and 80 lines give maximum and value 79. The
        // floor of 1 avoids a 0 to 0 range, which QProgressBar shows as a busy indicator.
        const int scanned = int(qMin(linesA.size(), linesB.size()));
        main->pbStatus->setMaximum(qMax(1, scanned - 1));
        main->pbStatus->setValue(main->pbStatus->maximum());
    }
    a->IdenticalLines = found.A;
    b->IdenticalLines = found.B;
    a->RefreshSpecialLines();
    b->RefreshSpecialLines();
    return IdenticalCountText(found.Count, found.Total);
}

void ClearCompareMarks(TfmZKLMain* main)
{
    if (!main)
        return;
    // Every document window is cleared, not just the last pair compared.
    for (TfmEditor* w : main->DocWindows()) {
        w->IdenticalLines.clear();
        w->RefreshSpecialLines();
    }
}

void ShowCompareDialog(TfmZKLMain* main)
{
    TfmCompareFiles dialog(main);
    dialog.FillDocLists();
    // With five documents open, indexes 0 and 4 are chosen; with one, both boxes show it; with
    // none, they stay empty.
    if (dialog.cbDoc1->count() > 0) {
        dialog.cbDoc1->setCurrentIndex(0);
        dialog.cbDoc2->setCurrentIndex(dialog.cbDoc2->count() - 1);
    }
    dialog.exec();
}

void InstallCompareFiles(TfmZKLMain* main)
{
    main->SetCommand(QStringLiteral("dxCompareFiles"), [main] { ShowCompareDialog(main); });
}

} // namespace zkl

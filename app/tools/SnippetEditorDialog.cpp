/*
 * Edits the list of code snippets kept in a text file in the data folder. The file's lines live in
 * an object that outlasts the dialog, and they are the working copy: the list shows their
 * shortcuts, the fields show one snippet, and saving or deleting changes these lines first. After
 * each change the lines are parsed again into the main window's snippet items, so an edit takes
 * effect before the file is written. The disk is read when the dialog is built and written when it
 * ends, and a size and time stamp tells a foreign change from the dialog's own write.
 */
#include "app/tools/SnippetEditorDialog.h"
#include "core/FileWalk.h"

#include <QIcon>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QValidator>

#include "app/mainwindow/MainWindow.h"
#include "app/tools/DialogParts.h"
#include "assist/CodeSnippets.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "tools/SnippetList.h"

namespace zkl {

namespace {

QString SnippetFilePath() { return QDir(DataDir()).filePath(QStringLiteral("AC.dci")); }

// Answers only Acceptable or Invalid, so a line edit refuses the offending keystroke or paste at
// once instead of holding a text to be corrected later.
class TCodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return IsSnippetFieldText(input) ? Acceptable : Invalid; }
};

const QString kBrackets = QStringLiteral("В текстах не должны использоваться квадратные скобки!");

const QString kShortcutChars =
    QStringLiteral("В заменяемом тексте не должны использоваться знак \"|\", пробелы и управляющие символы!");

bool HasBracket(const QString& s) { return s.contains(u'[') || s.contains(u']'); }

} // namespace

TfmAutoComplete::TfmAutoComplete(TfmZKLMain* main, TSnippetFileLines* lines)
    : TfmDialog(main), main_(main), file_(lines)
{
    setWindowTitle(QStringLiteral("Заготовки кода"));
    SetHelpContext(17);
    auto* h = new QHBoxLayout(ClientArea());
    auto* left = new QVBoxLayout;
    left->addWidget(BoldLabel(QStringLiteral("Заготовки"), ClientArea()));
    lbAutoComplete = new QListWidget(ClientArea());
    lbAutoComplete->setObjectName(QStringLiteral("lbAutoComplete"));
    lbAutoComplete->setMinimumWidth(150);
    lbAutoComplete->installEventFilter(this);
    left->addWidget(lbAutoComplete, 1);
    left->addWidget(BoldLabel(QStringLiteral("Использование"), ClientArea()));
    auto* note = new QLabel(QStringLiteral("После ввода начальной фразы, дописать код по заготовке можно нажатием "
                                           "клавиш Ctrl+J"),
                            ClientArea());
    note->setWordWrap(true);
    note->setMaximumWidth(180);
    left->addWidget(note);
    h->addLayout(left);
    auto* right = new QGridLayout;
    right->addWidget(BoldLabel(QStringLiteral("Параметры"), ClientArea()), 0, 0, 1, 2);
    right->addWidget(new QLabel(QStringLiteral("Описание шаблона"), ClientArea()), 1, 0);
    edDescription = new QLineEdit(ClientArea());
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setValidator(new TCodePageValidator(edDescription));
    right->addWidget(edDescription, 1, 1);
    right->addWidget(BoldLabel(QStringLiteral("Текст"), ClientArea()), 2, 0, 1, 2);
    right->addWidget(new QLabel(QStringLiteral("заменять"), ClientArea()), 3, 0);
    edFrom = new QLineEdit(ClientArea());
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edFrom->setValidator(new TCodePageValidator(edFrom));
    QFont bold = edFrom->font();
    bold.setBold(true);
    edFrom->setFont(bold);
    right->addWidget(edFrom, 3, 1);
    seTo = new TSynEdit(ClientArea());
    seTo->setObjectName(QStringLiteral("seTo"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    seTo->setFont(mono);
    seTo->setMarginWidth(1, 0);
    seTo->setMinimumSize(420, 260);
    seTo->installEventFilter(this);
    right->addWidget(seTo, 4, 0, 1, 2);
    right->setRowStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    btNew = new QPushButton(QStringLiteral("&Новый"), ClientArea());
    btNew->setObjectName(QStringLiteral("btNew"));
    btSave = new QPushButton(QStringLiteral("Со&хранить"), ClientArea());
    btSave->setObjectName(QStringLiteral("btSave"));
    btDel = new QPushButton(QStringLiteral("&Удалить"), ClientArea());
    btDel->setObjectName(QStringLiteral("btDel"));
    btClear = new QPushButton(QStringLiteral("О&чистить"), ClientArea());
    btClear->setObjectName(QStringLiteral("btClear"));
    for (QPushButton* b : {btNew, btSave, btDel, btClear}) {
        // A push button in a dialog is auto-default, so the focused one would take Enter. With
        // that off here and on the closing button, Enter in a line edit goes to btSave, made the
        // default below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    right->addLayout(buttons, 5, 0, 1, 2);
    h->addLayout(right, 1);
    btClose->setText(QStringLiteral("&OK"));
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btSave->setDefault(true);
    FormCreate();
    LoadSnippetList(true);
    // The edits follow the current item, moved by mouse or keyboard.
    connect(lbAutoComplete, &QListWidget::itemClicked, this, [this] { ShowSnippet(); });
    // Clicking the row that is already current emits no change, so the click is connected as well:
    // after btNewClick has emptied the fields, a click on that row brings its snippet back.
    connect(lbAutoComplete, &QListWidget::currentItemChanged, this, [this] { ShowSnippet(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btDel, &QPushButton::clicked, this, [this] { btDelClick(); });
    connect(btClear, &QPushButton::clicked, this, [this] { btClearClick(); });
    connect(btNew, &QPushButton::clicked, this, [this] { btNewClick(); });
}

// Ends in one of three ways: the lines kept as they are, the lines read from the file, or, when
// nothing was ever known, lines built from the items the main window already holds. A file that is
// gone leaves known lines untouched, so the next save can write them out again.
void TfmAutoComplete::ReloadFile()
{
    const QString path = SnippetFilePath();
    const QFileInfo info(path);
    if (info.exists()) {
        // Read again only when the file changed since this run last read or
        // wrote it: a failed write keeps the run's changes.
        if (file_->Known && !file_->ReadFailed && info.size() == file_->Size && info.lastModified() == file_->Modified)
            return;
        QFile f(path);
        if (info.isFile() && info.size() <= kMaxSnippetFileSize && OpenRegularFile(f)) {
            // One byte more than the limit is asked for, so a file that grew after its size was
            // checked shows up as too long instead of being cut off silently.
            const QByteArray bytes = f.read(kMaxSnippetFileSize + 1);
            if (f.error() == QFileDevice::NoError && bytes.size() <= kMaxSnippetFileSize) {
                QStringList lines = SnippetTextLines(DecodeCp1251(bytes));
                if (!lines.isEmpty() && lines.last().isEmpty())
                    lines.removeLast(); // a final break adds no line
                file_->Lines = lines;
                file_->Known = true;
                file_->ReadFailed = false;
                file_->Size = info.size();
                file_->Modified = info.lastModified();
                Changed();
                return;
            }
        }
        // The old lines stay in use. The flag keeps SaveSnippetFile from overwriting a file that
        // could not be read, and makes the next opening try the read again even if the stamp is
        // the same.
        file_->ReadFailed = true;
    }
    if (!file_->Known && main_->CodeSnippets) {
        QStringList lines = SnippetTextLines(CodeSnippetsFileText(main_->CodeSnippets->Items));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        file_->Lines = lines;
        file_->Known = true;
        // A load that failed in the main window counts too: the items then may not be all the file
        // holds, so they must not be written over it.
        file_->ReadFailed = file_->ReadFailed || main_->CodeSnippets->LoadFailed;
    }
}

void TfmAutoComplete::LoadSnippetList(bool reload)
{
    lbAutoComplete->clear();
    if (reload)
        ReloadFile();
    // Joining also catches lines that are all empty: two empty lines join to an empty text and
    // list nothing.
    if (file_->Lines.join(QString()).isEmpty())
        return;
    lbAutoComplete->addItems(ListSnippetShortcuts(file_->Lines));
    SetAllItemImages(lbAutoComplete, 41, QIcon::fromTheme(QStringLiteral("code-context")));
}

void TfmAutoComplete::Changed()
{
    if (main_->CodeSnippets)
        main_->CodeSnippets->Items = ParseCodeSnippets(file_->Lines.join(QStringLiteral("\r\n")));
}

// Clearing the list also lands here, with no current item. Returning early then leaves the fields
// as they were.
void TfmAutoComplete::ShowSnippet()
{
    QListWidgetItem* it = lbAutoComplete->currentItem();
    if (!it)
        return;
    seTo->SetText(QString());
    // The qualifier is needed: inside the class the plain name finds this method, not the function
    // that looks in the lines.
    const TSnippetView v = zkl::ShowSnippet(file_->Lines, it->text());
    if (!v.Found)
        return;
    edDescription->setText(v.Description);
    edFrom->setText(v.Shortcut);
    seTo->SetText(v.Lines.join(QStringLiteral("\r\n")));
}

void TfmAutoComplete::btSaveClick()
{
    const QString from = edFrom->text(), description = edDescription->text(), body = seTo->Text();
    if (TrimText(from).isEmpty() || TrimText(description).isEmpty() || TrimText(body).isEmpty())
        return;
    const struct {
        QWidget* field;
        QString text;
    } checks[] = {{edFrom, from}, {edDescription, description}, {seTo, body}};
    // The first field with a bracket, in the order shortcut, description, body, gets the focus,
    // and nothing is stored.
    for (const auto& c : checks)
        if (HasBracket(c.text)) {
            c.field->setFocus();
            ShowMessage(MsgKind::Warning, kBrackets, MsgButtons::Ok, this);
            return;
        }
    if (!IsSnippetShortcutText(from)) {
        edFrom->setFocus();
        ShowMessage(MsgKind::Warning, kShortcutChars, MsgButtons::Ok, this);
        return;
    }
    bool listed = false;
    for (int i = 0; i < lbAutoComplete->count(); ++i)
        listed = listed || lbAutoComplete->item(i)->text().compare(from, Qt::CaseInsensitive) == 0;
    // The match ignores case, so saving "For" while "for" is listed replaces that snippet instead
    // of adding a second.
    if (listed)
        ReplaceSnippet(file_->Lines, from, description, SnippetTextLines(body));
    else
        AppendSnippet(file_->Lines, from, description, SnippetTextLines(body));
    Changed();
    // Rebuilt from memory only. Selecting the saved row below then fills the fields from what was
    // actually stored.
    LoadSnippetList(false);
    for (int i = 0; i < lbAutoComplete->count(); ++i)
        if (lbAutoComplete->item(i)->text().compare(from, Qt::CaseInsensitive) == 0) {
            lbAutoComplete->setCurrentRow(i);
            break;
        }
}

void TfmAutoComplete::btDelClick()
{
    QListWidgetItem* it = lbAutoComplete->currentItem();
    // The current item can be unselected, for example after a Ctrl+click; nothing is deleted then.
    if (!it || !it->isSelected())
        return;
    const QString shortcut = it->text();
    if (ShowMessage(MsgKind::Confirmation, FormatText(QStringLiteral("Удалить заготовку \"%s\"?"), {shortcut}),
                    MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    RemoveSnippet(file_->Lines, shortcut);
    Changed();
    edDescription->clear();
    edFrom->clear();
    seTo->SetText(QString());
    // Comes last because taking the current row makes a neighbour current, and ShowSnippet then
    // fills the fields with it. The fields stay empty only when no row is left.
    delete lbAutoComplete->takeItem(lbAutoComplete->row(it));
}

void TfmAutoComplete::btClearClick()
{
    if (lbAutoComplete->count() == 0)
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить все заготовки?"), MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    // Runs from the end so the remaining indexes stay valid: three rows go as 2, 1, 0. The fields
    // are emptied after the loop, since each change of the current row may fill them again.
    for (int i = lbAutoComplete->count() - 1; i >= 0; --i) {
        RemoveSnippet(file_->Lines, lbAutoComplete->item(i)->text());
        delete lbAutoComplete->takeItem(i);
    }
    Changed();
    edDescription->clear();
    edFrom->clear();
    seTo->SetText(QString());
}

// Stores nothing and leaves the list alone; a snippet comes into being only in btSaveClick.
void TfmAutoComplete::btNewClick()
{
    edDescription->clear();
    edFrom->clear();
    seTo->SetText(QString());
    edDescription->setFocus();
}

void TfmAutoComplete::SaveSnippetFile()
{
    if (file_->ReadFailed || !main_->ProgramFolderWritable || !QFileInfo(DataDir()).isDir())
        return;
    QString text;
    // Every line gets a break, the last one too, which is why ReloadFile drops one empty line at
    // the end: "a" and "b" are written as two ended lines and split back into "a", "b" and an
    // empty piece.
    for (const QString& l : file_->Lines)
        text += l + QStringLiteral("\r\n");
    const QString path = SnippetFilePath();
    QSaveFile f(path);
    const QByteArray bytes = EncodeCp1251(text);
    // The save file replaces the old one only on commit, so a failure leaves that intact. The
    // stamp is then not updated, and the next opening finds it matching and keeps the unsaved
    // lines.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return;
    const QFileInfo info(path);
    file_->Size = info.size();
    file_->Modified = info.lastModified();
}

// Accepting and rejecting a dialog both pass through here, so closing it by Escape saves as well;
// there is no way to cancel the edits.
void TfmAutoComplete::done(int result)
{
    SaveSnippetFile();
    TfmDialog::done(result);
}

bool TfmAutoComplete::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so Ctrl with the keypad's Enter or Delete counts too,
        // while Ctrl+Shift does not.
        const bool ctrl = (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (watched == seTo && ctrl && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            btSaveClick();
            return true;
        }
        if (watched == lbAutoComplete && ctrl && k->key() == Qt::Key_Delete) {
            btDelClick();
            return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

void InstallSnippetEditor(TfmZKLMain* main)
{
    if (!main)
        return;
    // Owned by the main window and shared by every dialog the command opens, so changes that could
    // not be written survive until the next opening.
    auto* lines = new TSnippetFileLines(main);
    lines->setObjectName(QStringLiteral("zklSnippetFileLines"));
    main->SetCommand(QStringLiteral("dxAutoComplete"), [main, lines] {
        TfmAutoComplete dialog(main, lines);
        dialog.exec();
    });
}

} // namespace zkl

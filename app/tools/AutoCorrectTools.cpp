/*
 * Replaces listed wrong words as the user types and offers a dialog to edit the list. A typed
 * character reaches CharAdded, which runs the SynAutoCorrect macro command; that command finds the
 * component again and lets CorrectAt change the text, so typing and macro playback share one path.
 * The dialog edits a copy held in its list widget and hands it back to the component on closing.
 * InstallAutoCorrect has to run before the load and save functions, which do nothing without the
 * component.
 */
#include "app/tools/AutoCorrectTools.h"

#include <QIcon>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QValidator>

#include "app/mainwindow/AssistHooks.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/DialogParts.h"
#include "app/tools/MacroCommands.h"
#include "app/tools/MacroRecorder.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tools/AutoCorrect.h"

namespace zkl {

namespace {

constexpr int kHelpContext = 17;
// Measured from the left edge of the list's viewport, which is what the painter's coordinates
// refer to.
constexpr int kReplacementX = 160;

QString AutoCorrectPath() { return QDir(DataDir()).filePath(QStringLiteral("ACor.dci")); }

// Keeps out of an edit what would break the file: line breaks, a TAB in the
// wrong word, characters the code page lacks (a paste included).
class TPairFieldValidator : public QValidator {
public:
    TPairFieldValidator(bool wrongWord, QObject* parent) : QValidator(parent), wrongWord_(wrongWord) {}
    // Invalid, not Intermediate, makes the line edit refuse the change, so the field keeps the
    // text it had before the key or paste.
    State validate(QString& input, int&) const override
    {
        return IsAutoCorrectFieldText(input, wrongWord_) ? Acceptable : Invalid;
    }

private:
    bool wrongWord_;
};

// The wrong word in grey, the replacement in bold at a fixed column.
class TPairDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // An item's text is the whole stored pair. The style draws the background, selection and
    // picture, then the two halves are painted over it separately. The option must come from a
    // widget view, since its widget is used unchecked.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = index.data().toString();
        // Emptied so that the style does not draw the raw pair beneath the two columns.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        // The same painter goes on to the next rows; without save and restore the bold font and
        // the pen would leak into them.
        p->save();
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(0x40, 0x40, 0x40));
        // Clipped short of the replacement: wide fonts must not overlap it.
        // The wrong word after the item's picture, when it has one.
        const int left = o.icon.isNull() ? r.left() + 2 : r.left() + o.decorationSize.width() + 6;
        // With no picture the text starts at 2 and gets 160 - 6 - 2 = 152 pixels; with a 16 pixel
        // picture it starts at 22 and gets 132. Both end at 154. qMax keeps a very wide picture
        // from giving a negative width.
        p->drawText(QRect(left, r.top(), qMax(0, kReplacementX - 6 - (left - r.left())), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    AutoCorrectWrong(text));
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                           : option.palette.color(QPalette::WindowText));
        p->drawText(QRect(kReplacementX, r.top(), qMax(0, r.right() - kReplacementX), r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, AutoCorrectReplacement(text));
        p->restore();
    }
};

} // namespace

// The built-in pairs stay in force until LoadAutoCorrect reads a file successfully.
TAutoCorrect::TAutoCorrect(QObject* parent) : QObject(parent), Items(BuiltInAutoCorrectPairs()) {}

// Follows one editor at a time; null detaches. The old connection has to go because CharAdded
// works on editor_, not on the sender: a character added in a former editor would otherwise cause
// a correction in the current one.
void TAutoCorrect::SetEditor(TSynEdit* editor)
{
    if (editor == editor_)
        return;
    if (editor_)
        disconnect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, nullptr);
    editor_ = editor;
    if (editor_)
        connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &TAutoCorrect::CharAdded);
}

void TAutoCorrect::CharAdded(int ch)
{
    TSynEdit* e = editor_;
    if (!e)
        return;
    TMacroRecorder* rec = MacroRecorderOf(qobject_cast<TfmZKLMain*>(parent()));
    // A played macro holds the corrections made while it was recorded.
    if (rec && rec->Playing())
        return;
    // Every kind of line break is passed on as LF. In a CR LF document Enter reports 13, which is
    // dropped, then 10, which runs the command once; in a CR document the single 13 is turned into
    // 10.
    if (ch == '\r' || ch == '\n') {
        // CR LF reports both characters: the LF alone is the trigger.
        if (ch == '\r' && e->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE) == QsciScintillaBase::SC_EOL_CRLF)
            return;
        ch = '\n';
    }
    // Recorded as the correction itself, after the character that made it.
    RunMacroCommand(e, QStringLiteral("SynAutoCorrect"), {ch}, true);
}

// Corrects the word that ends just before the trigger character ch and returns true only if text
// was replaced. It relies on the caret still being where typing ch left it.
bool TAutoCorrect::CorrectAt(TSynEdit* e, int ch)
{
    // The range is checked before the cast to 16 bits, which would otherwise turn 0x10041 into the
    // letter A.
    if (!e || e->ReadOnly() || ch <= 0 || ch > 0xFFFF || !IsAutoCorrectTrigger(QChar(char16_t(ch))))
        return false;
    // The end of the word: where the typed character starts. A line break
    // ends the line above it.
    const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    long wordEnd = 0;
    if (ch == '\r' || ch == '\n') {
        const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
        if (line <= 0)
            return false;
        wordEnd = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line - 1);
    } else {
        // Steps back over one whole character, however many bytes it has: after "teh " the caret
        // is at 4 and the word ends at 3.
        wordEnd = e->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, caret);
    }
    const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, wordEnd);
    const long lineStart = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    // The trigger was the first thing on its line, or the line above is empty.
    if (wordEnd <= lineStart)
        return false;
    // The editor holds UTF-8: the line's bytes up to the word's end.
    const QByteArray lineBytes = e->text(int(line)).toUtf8().left(int(wordEnd - lineStart));
    // wordEnd lies between characters, so the cut cannot split a UTF-8 sequence.
    const QString before = QString::fromUtf8(lineBytes);
    const std::optional<TAutoCorrection> hit = FindAutoCorrection(Items, before);
    if (!hit)
        return false;
    // The word's characters become byte positions in the editor.
    const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, wordEnd, -long(hit->Length));
    // The editor takes the length in bytes, hence the size of the UTF-8 array: two Cyrillic
    // letters count as 4.
    const QByteArray replacement = hit->Replacement.toUtf8();
    // The group makes the removal and the insertion one undo step. Working on the target leaves
    // the selection alone, and the caret, which lies behind the word, moves along with the text
    // after it.
    e->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    e->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, start, wordEnd);
    e->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, replacement.size(), replacement.constData());
    e->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    return true;
}

// ---------------------------------------------------------------- dialog

TfmAutoCorrect::TfmAutoCorrect(QWidget* parent, TAutoCorrect* component) : TfmDialog(parent), component_(component)
{
    setWindowTitle(QStringLiteral("Корректировка кода"));
    SetHelpContext(kHelpContext);
    auto* grid = new QHBoxLayout(ClientArea());
    auto* left = new QVBoxLayout;
    left->addWidget(BoldLabel(QStringLiteral("Список автозамены"), ClientArea()));
    lbWords = new QListWidget(ClientArea());
    lbWords->setObjectName(QStringLiteral("lbWords"));
    lbWords->setItemDelegate(new TPairDelegate(lbWords));
    lbWords->setMinimumSize(340, 260);
    lbWords->installEventFilter(this);
    left->addWidget(lbWords, 1);
    auto* fields = new QHBoxLayout;
    edFrom = new QLineEdit(ClientArea());
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edFrom->setValidator(new TPairFieldValidator(true, edFrom));
    edTo = new QLineEdit(ClientArea());
    edTo->setObjectName(QStringLiteral("edTo"));
    edTo->setValidator(new TPairFieldValidator(false, edTo));
    fields->addWidget(edFrom);
    fields->addWidget(edTo);
    left->addLayout(fields);
    grid->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    btNew = new QPushButton(QStringLiteral("&Новый"), ClientArea());
    btNew->setObjectName(QStringLiteral("btNew"));
    btAddEdit = new QPushButton(QStringLiteral("Со&хранить"), ClientArea());
    btAddEdit->setObjectName(QStringLiteral("btAddEdit"));
    btDel = new QPushButton(QStringLiteral("&Удалить"), ClientArea());
    btDel->setObjectName(QStringLiteral("btDel"));
    btClear = new QPushButton(QStringLiteral("О&чистить"), ClientArea());
    btClear->setObjectName(QStringLiteral("btClear"));
    for (QPushButton* b : {btNew, btAddEdit, btDel, btClear}) {
        // An auto-default button would become the Enter button on getting the focus; switching it
        // off leaves that role to btAddEdit, so Enter in either edit saves the pair.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons);
    btClose->setText(QStringLiteral("&OK"));
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btAddEdit->setDefault(true);
    FormCreate();
    // Filled without a selection and before the signals are connected, so the edits start empty.
    FillList(component_->Items, -1);
    // The edits follow the current item, moved by mouse or keyboard.
    auto show = [this](QListWidgetItem* it) {
        // Clearing the list reports a null current item; the edits then keep their text.
        if (!it)
            return;
        edFrom->setText(AutoCorrectWrong(it->text()));
        edTo->setText(AutoCorrectReplacement(it->text()));
    };
    // Clicking the item that is already current does not change the current item, so this signal
    // is needed to bring its pair back after btNew has emptied the edits.
    connect(lbWords, &QListWidget::itemClicked, this, show);
    connect(lbWords, &QListWidget::currentItemChanged, this, show);
    connect(btAddEdit, &QPushButton::clicked, this, [this] { btAddEditClick(); });
    connect(btDel, &QPushButton::clicked, this, [this] { btDelClick(); });
    connect(btClear, &QPushButton::clicked, this, [this] { btClearClick(); });
    connect(btNew, &QPushButton::clicked, this, [this] { btNewClick(); });
    edFrom->setFocus();
}

// The item texts are the complete pairs, as the delegate splits them only for display. The widget
// is thus the dialog's working copy and can be stored as it is.
QStringList TfmAutoCorrect::ListItems() const
{
    QStringList out;
    for (int i = 0; i < lbWords->count(); ++i)
        out << lbWords->item(i)->text();
    return out;
}

// Rebuilds the whole list. A valid selected row becomes current, which also refills the edits once
// the constructor has connected them; -1 or a row past the end selects nothing.
void TfmAutoCorrect::FillList(const QStringList& items, int selected)
{
    lbWords->clear();
    lbWords->addItems(items);
    SetAllItemImages(lbWords, 0, QIcon::fromTheme(QStringLiteral("tools-wizard")));
    if (selected >= 0 && selected < lbWords->count())
        lbWords->setCurrentRow(selected);
}

void TfmAutoCorrect::btAddEditClick()
{
    QStringList items = ListItems();
    const int at = SaveAutoCorrectPair(items, edFrom->text(), edTo->text());
    // A negative result means no pair was saved: the list stays as it is and only the wrong word's
    // field is trimmed.
    if (at < 0) {
        edFrom->setText(TrimText(edFrom->text()));
        return;
    }
    // Shows the wrong word as it was stored, which may differ from what was typed.
    edFrom->setText(AutoCorrectWrong(items[at]));
    FillList(items, at);
}

// Serves both the button and the Delete key. A row that is current but not highlighted is not
// deleted, since the user could not tell which one the question means.
void TfmAutoCorrect::btDelClick()
{
    const int row = lbWords->currentRow();
    if (row < 0 || !lbWords->currentItem() || !lbWords->currentItem()->isSelected())
        return;
    // takeItem only detaches the item and passes ownership to the caller, so it must be deleted
    // here.
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить текущую автозамену?"), MsgButtons::OkCancel, this)
        == MsgAnswer::Ok)
        delete lbWords->takeItem(row);
}

void TfmAutoCorrect::btClearClick()
{
    if (lbWords->count() == 0)
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить все элементы из списка автозамены?"),
                    MsgButtons::OkCancel, this)
        == MsgAnswer::Ok)
        lbWords->clear();
}

// Only the edits are emptied; the list does not change until btAddEdit is pressed.
void TfmAutoCorrect::btNewClick()
{
    edFrom->clear();
    edTo->clear();
    edFrom->setFocus();
}

// Installed on the list alone, so Delete in the edits still erases characters. Returning true
// keeps the key from the list itself.
bool TfmAutoCorrect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbWords && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        btDelClick();
        return true;
    }
    return TfmDialog::eventFilter(watched, event);
}

// Qt's accept and reject both end in done, so Escape keeps the changes just as OK does: there is
// no cancel. This updates the component in memory; the file is written by SaveAutoCorrect.
void TfmAutoCorrect::done(int result)
{
    component_->Items = ListItems();
    TfmDialog::done(result);
}

// ---------------------------------------------------------------- hooks

TAutoCorrect* AutoCorrectOf(const TfmZKLMain* main)
{
    // Relies on the object name given in InstallAutoCorrect; the two strings must stay equal.
    return main ? main->findChild<TAutoCorrect*>(QStringLiteral("SynAutoCorrect"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// A second call for the same window does nothing, which prevents a second component and a second
// helper registration.
void InstallAutoCorrect(TfmZKLMain* main)
{
    if (!main || AutoCorrectOf(main))
        return;
    // The window is the parent, so it owns the component, and CharAdded finds the macro recorder
    // through it.
    auto* ac = new TAutoCorrect(main);
    ac->setObjectName(QStringLiteral("SynAutoCorrect"));
    // The component is looked up at each run instead of being captured, so the command holds no
    // pointer that could outlive it. At least one argument is required. The range is tested on the
    // 64-bit value, because narrowing first would turn 4294967306 into 10, a line feed.
    TMacroRecorder::SetCommand(QStringLiteral("SynAutoCorrect"), [](TSynEdit* e, const QList<long long>& a) {
        TAutoCorrect* component = AutoCorrectOf(fmZKLMain);
        return component && a.at(0) > 0 && a.at(0) <= 0xFFFF && component->CorrectAt(e, int(a.at(0)));
    });
    AddEditorHelper(ac, [ac](TSynEdit* e) { ac->SetEditor(e); });
    main->SetCommand(QStringLiteral("dxAutoCorrect"), [main, ac] {
        TfmAutoCorrect dialog(main, ac);
        dialog.exec();
    });
}

// With no file the current pairs stay and LoadFailed is not touched, so a later save can create
// the file.
void LoadAutoCorrect(TfmZKLMain* main)
{
    TAutoCorrect* ac = AutoCorrectOf(main);
    if (!ac || !QFileInfo(DataDir()).isDir() || !QFileInfo::exists(AutoCorrectPath()))
        return;
    // An empty list that was read successfully still counts as a result and replaces the built-in
    // pairs; only a missing result is a failure.
    if (const std::optional<QStringList> items = ReadAutoCorrectFile(AutoCorrectPath())) {
        ac->Items = *items;
        ac->LoadFailed = false;
    } else {
        ac->LoadFailed = true;
    }
}

// After a failed load Items does not reflect the file, so writing is blocked until a load
// succeeds; otherwise the built-in pairs could overwrite the user's own.
void SaveAutoCorrect(TfmZKLMain* main)
{
    TAutoCorrect* ac = AutoCorrectOf(main);
    if (!ac || ac->LoadFailed || !main->ProgramFolderWritable || !QFileInfo(DataDir()).isDir())
        return;
    WriteAutoCorrectFile(AutoCorrectPath(), ac->Items);
}

} // namespace zkl

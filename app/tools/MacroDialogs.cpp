/*
 * Builds two dialogs: one takes the name of a new macro, the other works on the macro files of one
 * folder. In the second, picking a list entry runs through the question about a running recording,
 * then the load into the recorder, then the display of the text. The recorder holds the current
 * macro and is shared with the rest of the program, so its text is replaced only by text that has
 * parsed. The editor is a separate copy: what is typed there reaches the file and the recorder
 * only through Button1Click. Deleting removes the file and the list entry and leaves the
 * recorder's macro as it is.
 */
#include "app/tools/MacroDialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/tools/DialogParts.h"
#include "app/tools/MacroRecorder.h"
#include "platform/MessageBox.h"
#include "tools/Macros.h"

namespace zkl {

namespace {

constexpr int kMacroHelpContext = 18;
// A macro text longer than this is shown only in part: laying out a text of
// a megabyte holds the window for minutes.
constexpr qsizetype kShownMacroChars = 32 * 1024;

} // namespace

TfmNewMacro::TfmNewMacro(QWidget* parent, const QStringList& names, const QString& offered) : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Новый макрос"));
    SetHelpContext(kMacroHelpContext);
    auto* v = new QVBoxLayout(ClientArea());
    v->addWidget(BoldLabel(QStringLiteral("Задайте имя макросу"), ClientArea()));
    peMacroName = new QComboBox(ClientArea());
    peMacroName->setObjectName(QStringLiteral("peMacroName"));
    peMacroName->setEditable(true);
    // Return in an editable combo box would otherwise add the typed name to the list, which is to
    // hold just the names passed in.
    peMacroName->setInsertPolicy(QComboBox::NoInsert);
    peMacroName->addItems(names);
    // No completion from the existing names: with one offered, Return took
    // the first such name back into the field instead of closing the box.
    peMacroName->setCompleter(nullptr);
    peMacroName->setMinimumWidth(260);
    v->addWidget(peMacroName);
    v->addStretch();
    btClose->setText(QStringLiteral("&OK"));
    btCancel = new QPushButton(QStringLiteral("От&мена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // A dialog's push buttons are auto-default unless told otherwise, and Return would then press
    // this one while it has the focus.
    btCancel->setAutoDefault(false);
    AddDialogButton(this, btCancel, false);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    // Has to follow addItems: filling an empty combo box selects its first entry and puts that
    // name into the field.
    peMacroName->setEditText(offered);
    peMacroName->setFocus();
    peMacroName->lineEdit()->selectAll();
}

TfmMacros::TfmMacros(QWidget* parent, TMacroRecorder* recorder, const QString& dir)
    : TfmDialog(parent), recorder_(recorder), dir_(dir)
{
    setWindowTitle(QStringLiteral("Макросы"));
    SetHelpContext(kMacroHelpContext);
    auto* v = new QVBoxLayout(ClientArea());
    v->addWidget(BoldLabel(QStringLiteral("Выбор текущего макроса"), ClientArea()));
    peMacros = new QComboBox(ClientArea());
    peMacros->setObjectName(QStringLiteral("peMacros"));
    v->addWidget(peMacros);
    seEditMacro = new QPlainTextEdit(ClientArea());
    seEditMacro->setObjectName(QStringLiteral("seEditMacro"));
    QFont mono(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint makes Qt look for another fixed-pitch font.
    mono.setStyleHint(QFont::Monospace);
    seEditMacro->setFont(mono);
    seEditMacro->setMinimumSize(420, 220);
    v->addWidget(seEditMacro, 1);
    lbNote_ = new QLabel(ClientArea());
    lbNote_->setObjectName(QStringLiteral("lbNote"));
    lbNote_->setWordWrap(true);
    lbNote_->setTextFormat(Qt::PlainText);
    lbNote_->hide();
    v->addWidget(lbNote_);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Изменить"), ClientArea());
    Button1->setObjectName(QStringLiteral("Button1"));
    btDelMacro = new QPushButton(QStringLiteral("&Удалить"), ClientArea());
    btDelMacro->setObjectName(QStringLiteral("btDelMacro"));
    for (QPushButton* b : {Button1, btDelMacro}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch();
    v->addLayout(row);
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    AddDialogButton(this, btOK, true);
    MakeCloseCancel(btOK);
    FormCreate();
    {
        // Filling the list is no choice: it must not load a file over the
        // current macro (whose save may have failed).
        const QSignalBlocker block(peMacros);
        peMacros->addItems(ListMacros(dir_));
        // The match ignores case, so a current macro "Test" finds a listed "test". With no match
        // the index is -1 and nothing is selected.
        peMacros->setCurrentIndex(peMacros->findText(recorder_->MacroName, Qt::MatchFixedString));
        shown_ = peMacros->currentIndex();
        // A current macro without a file of its own still shows its name.
        peMacros->setPlaceholderText(recorder_->MacroName);
    }
    // The text comes from the recorder, not from the file, so a current macro that was not saved
    // is shown too.
    ShowMacroText(recorder_->Text());
    connect(peMacros, &QComboBox::currentIndexChanged, this, [this] { peMacrosChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btDelMacro, &QPushButton::clicked, this, [this] { btDelMacroClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
}

QString TfmMacros::Chosen() const { return peMacros->currentIndex() >= 0 ? peMacros->currentText() : QString(); }

bool TfmMacros::MayEndRecording()
{
    if (!recorder_->Recording())
        return true;
    const QString question = QStringLiteral("Идет запись макроса \"%1\". Остановить запись (записанное будет "
                                            "сохранено) и выбрать другой макрос?")
                                 .arg(recorder_->MacroName);
    if (ShowMessage(MsgKind::Confirmation, question, MsgButtons::OkCancel, this) != MsgAnswer::Ok)
        return false;
    if (StopRecording)
        StopRecording();
    // Returns at once if the callback has already ended the recording; with no callback set, it is
    // this call that ends it.
    recorder_->Stop();
    return true;
}

bool TfmMacros::LoadChosen()
{
    const QString name = Chosen();
    const QString path = MacroFilePath(dir_, name);
    QString text;
    // SetText stands last because it is the step that changes the recorder. It parses before
    // replacing anything, so a failure at any of these tests leaves the current macro whole. It
    // also stops a running recording, which is why callers go through MayEndRecording first.
    if (name.isEmpty() || !QFileInfo(path).isFile() || !ReadMacroFile(path, &text) || !recorder_->SetText(text))
        return false;
    recorder_->MacroName = name;
    return true;
}

void TfmMacros::peMacrosChange()
{
    const int chosen = peMacros->currentIndex();
    if (chosen == shown_)
        return;
    // Clearing the selection (index -1) loads nothing, so it need not end a recording.
    if (chosen >= 0 && !MayEndRecording()) {
        // After a refusal the recording goes on and the list returns to the earlier choice: with
        // shown_ at 0 and entry 2 picked, entry 0 is selected again without a second change
        // signal.
        const QSignalBlocker block(peMacros);
        peMacros->setCurrentIndex(shown_);
        return;
    }
    shown_ = chosen;
    if (LoadChosen()) {
        ShowMacroText(recorder_->Text());
        return;
    }
    const QString path = MacroFilePath(dir_, Chosen());
    if (Chosen().isEmpty() || !QFileInfo(path).isFile())
        return;
    // Never another macro's text under this name: the file's own text,
    // or nothing when it is no text at all.
    const QString raw = ReadMacroFileRaw(path);
    // Empty text counts as unreadable only if the file has bytes: a file of 0 bytes passes true
    // and gets no note, one of 40 bytes that yields no text passes false.
    ShowMacroText(raw, !(raw.isEmpty() && QFileInfo(path).size() > 0));
    ShowMessage(MsgKind::Warning,
                QStringLiteral("Файл \"%1\" не удается прочитать как макрос. Текущий макрос не изменен.")
                    .arg(QDir::toNativeSeparators(path)),
                MsgButtons::Ok, this);
}

void TfmMacros::Button1Click()
{
    const QString name = Chosen();
    const QString path = MacroFilePath(dir_, name);
    if (name.isEmpty() || !QFileInfo(path).isFile())
        return;
    // A cut text is read-only, stays unmodified and is refused here each time. For an unreadable
    // file, typing sets the modified flag and lets the new text through.
    if (partial_ && !seEditMacro->document()->isModified()) {
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("Не удается изменить макрос: в окне не весь его текст. Файл макроса не изменен."),
                    MsgButtons::Ok, this);
        return;
    }
    // Asked before the write, so a refusal leaves the file and the recorder alone.
    if (!MayEndRecording())
        return;
    const QString text = NormalizeMacroText(seEditMacro->toPlainText());
    // A text the editor cannot take changes neither the macro nor its file.
    if (!TMacroRecorder::IsMacroText(text) || !WriteMacroFile(path, text)) {
        ShowMessage(MsgKind::Warning, QStringLiteral("Не удается изменить макрос!"), MsgButtons::Ok, this);
        return;
    }
    // Done after the write succeeded, so a failed write cannot leave the recorder with a text its
    // file lacks.
    recorder_->SetText(text);
    recorder_->MacroName = name;
    ShowMessage(MsgKind::Information, QStringLiteral("Макрос был изменен!"), MsgButtons::Ok, this);
}

void TfmMacros::ShowMacroText(const QString& text, bool fileText)
{
    // Counted in UTF-16 units: 32768 are shown whole, 32769 are cut.
    const bool cut = text.size() > kShownMacroChars;
    partial_ = cut || !fileText;
    // Typing replaces what is shown; a shown part is never written back.
    seEditMacro->setReadOnly(cut);
    seEditMacro->setPlainText(cut ? text.left(kShownMacroChars) : text);
    // Button1Click reads this flag as "the user typed something", so showing a text must leave it
    // clear.
    seEditMacro->document()->setModified(false);
    if (cut)
        lbNote_->setText(QStringLiteral("Макрос длиннее %1 знаков: показано только его начало. Изменить такой "
                                        "макрос здесь нельзя, выбрать и воспроизвести можно.")
                             .arg(kShownMacroChars));
    else if (!fileText)
        lbNote_->setText(QStringLiteral("Файл макроса не является текстом в UTF-8 и не показан. Введенный здесь "
                                        "текст заменит его по кнопке «Изменить»."));
    lbNote_->setVisible(partial_);
    // The note takes room of its own below the text, never over it.
    if (layout()) {
        // The size hint must already count the note just shown or hidden. The window only grows:
        // 500x400 with a hint of 460x430 becomes 500x430.
        layout()->activate();
        resize(size().expandedTo(sizeHint()));
    }
}

void TfmMacros::btDelMacroClick()
{
    const QString name = Chosen();
    if (name.isEmpty())
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить выделенный элемент?"), MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    const QString path = MacroFilePath(dir_, name);
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    // Removing the current entry makes the combo box select a neighbour; unblocked, that would
    // load the neighbour's file over the recorder's macro.
    const QSignalBlocker block(peMacros);
    peMacros->removeItem(peMacros->currentIndex());
    peMacros->setCurrentIndex(-1);
}

void TfmMacros::btOKClick()
{
    // The question is put only if there is a file to load; otherwise the dialog closes and a
    // recording goes on.
    if (QFileInfo(MacroFilePath(dir_, Chosen())).isFile() && !Chosen().isEmpty() && !MayEndRecording())
        return;
    // Reads the file afresh, so text typed but not stored with Button1 is dropped. If the load
    // fails, the recorder keeps its macro and the dialog still closes.
    LoadChosen();
    accept();
}

} // namespace zkl

#include "app/tools/MacroDialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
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
    peMacroName->setInsertPolicy(QComboBox::NoInsert);
    peMacroName->addItems(names);
    peMacroName->setMinimumWidth(260);
    v->addWidget(peMacroName);
    v->addStretch();
    btClose->setText(QStringLiteral("&OK"));
    btCancel = new QPushButton(QStringLiteral("От&мена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    AddDialogButton(this, btCancel, false);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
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
    mono.setStyleHint(QFont::Monospace);
    seEditMacro->setFont(mono);
    seEditMacro->setMinimumSize(420, 220);
    v->addWidget(seEditMacro, 1);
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
        peMacros->setCurrentIndex(peMacros->findText(recorder_->MacroName, Qt::MatchFixedString));
    }
    seEditMacro->setPlainText(recorder_->Text());
    connect(peMacros, &QComboBox::currentIndexChanged, this, [this] { peMacrosChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btDelMacro, &QPushButton::clicked, this, [this] { btDelMacroClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
}

QString TfmMacros::Chosen() const { return peMacros->currentIndex() >= 0 ? peMacros->currentText() : QString(); }

bool TfmMacros::LoadChosen()
{
    const QString name = Chosen();
    const QString path = MacroFilePath(dir_, name);
    QString text;
    if (name.isEmpty() || !QFileInfo(path).isFile() || !ReadMacroFile(path, &text) || !recorder_->SetText(text))
        return false;
    recorder_->MacroName = name;
    return true;
}

void TfmMacros::peMacrosChange()
{
    if (LoadChosen())
        seEditMacro->setPlainText(recorder_->Text());
}

void TfmMacros::Button1Click()
{
    const QString name = Chosen();
    const QString path = MacroFilePath(dir_, name);
    if (name.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString text = NormalizeMacroText(seEditMacro->toPlainText());
    // A text the editor cannot take changes neither the macro nor its file.
    if (!TMacroRecorder::IsMacroText(text) || !WriteMacroFile(path, text)) {
        ShowMessage(MsgKind::Warning, QStringLiteral("Не удается изменить макрос!"), MsgButtons::Ok, this);
        return;
    }
    recorder_->SetText(text);
    recorder_->MacroName = name;
    ShowMessage(MsgKind::Information, QStringLiteral("Макрос был изменен!"), MsgButtons::Ok, this);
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
    const QSignalBlocker block(peMacros);
    peMacros->removeItem(peMacros->currentIndex());
    peMacros->setCurrentIndex(-1);
}

void TfmMacros::btOKClick()
{
    LoadChosen();
    accept();
}

} // namespace zkl

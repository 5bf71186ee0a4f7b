/*
 * Turns what the user enters in the go-to dialog into a place in the text. The dialog offers two
 * ways to name a target, a line with a column or one absolute position, and moving the focus into
 * a field picks the radio button of its way. Nothing here moves a caret; the OK button only
 * accepts. A history is one string of lines ended by CR LF, which AddUniqueLine extends and
 * SetPickList loads into a box.
 */
#include "tools/GoToLine.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <climits>

namespace zkl {

QString AddUniqueLine(const QString& text, const QString& history)
{
    QStringList lines = history.split(QStringLiteral("\r\n"));
    // The closing CR LF makes split return one extra empty string; kept, it would come out as a
    // blank line below.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!text.isEmpty()) {
        bool found = false;
        for (const QString& l : lines)
            found = found || l.compare(text, Qt::CaseInsensitive) == 0;
        if (!found)
            lines << text;
    }
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

bool ParseGoToNumber(const QString& text, int& value)
{
    bool ok = false;
    // toInt stores 0 when it fails, so value is overwritten even if the result is false.
    value = text.trimmed().toInt(&ok);
    return ok && value != -1;
}

// For "ab\ncd", position 2 gives index 2, position 3 falls in the break and gives 2 as well, and
// position 4 gives 3, because counted grew by 4 while lineStart grew by 3. Position 7 is past the
// end and gives 5.
int AbsolutePositionToIndex(const QString& text, int position)
{
    if (position <= 0)
        return 0;
    qsizetype lineStart = 0;
    qint64 counted = 0; // the absolute position of lineStart
    const qsizetype n = text.size();
    for (;;) {
        qsizetype end = lineStart;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const qint64 length = end - lineStart;
        if (position <= counted + length)
            return int(lineStart + (position - counted));
        // The last line has no break after it, so this must return before text[end] is read
        // further down.
        if (end >= n)
            return int(n);
        if (position < counted + length + 2)
            return int(end); // inside the line break
        counted += length + 2;
        lineStart = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
    }
}

TfmGoTo::TfmGoTo(QWidget* parent) : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Перейти на строку"));
    SetHelpContext(15);
    auto* g = new QGridLayout(ClientArea());
    rbOtn = new QRadioButton(QStringLiteral("Координирование"), ClientArea());
    rbAbs = new QRadioButton(QStringLiteral("Абсолютная позиция"), ClientArea());
    rbOtn->setChecked(true);
    auto makePick = [this] {
        auto* box = new QComboBox(ClientArea());
        box->setEditable(true);
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(QStringLiteral("1"));
        box->lineEdit()->installEventFilter(this);
        return box;
    };
    peLine = makePick();
    peLine->setObjectName(QStringLiteral("peLine"));
    peCol = makePick();
    peCol->setObjectName(QStringLiteral("peCol"));
    seAbsPos = new QSpinBox(ClientArea());
    seAbsPos->setObjectName(QStringLiteral("seAbsPos"));
    // QSpinBox stops at 99 by default.
    seAbsPos->setRange(0, INT_MAX);
    seAbsPos->installEventFilter(this);
    g->addWidget(rbOtn, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Номер строки"), ClientArea()), 1, 0);
    g->addWidget(peLine, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Номер столбца"), ClientArea()), 2, 0);
    g->addWidget(peCol, 2, 1);
    g->addWidget(rbAbs, 3, 0, 1, 2);
    g->addWidget(seAbsPos, 4, 1);
    g->setRowStretch(5, 1);
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    FormCreate();
    btClose->setText(QStringLiteral("&Отмена"));
    SetCloseResult(QDialog::Rejected);
    // Finds the nested row that holds btClose and puts btOK at its index, just before it.
    for (int i = 0; layout() && i < layout()->count(); ++i)
        if (auto* buttons = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout()))
            if (buttons->indexOf(btClose) >= 0) {
                buttons->insertWidget(buttons->indexOf(btClose), btOK);
                break;
            }
    // btClose gives up both roles so that Enter accepts the dialog instead of cancelling it.
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(312 + 20, 184 + 50);
    peLine->setFocus();
}

void TfmGoTo::SetPickList(QComboBox* box, const QString& text, const QString& history)
{
    QStringList lines = history.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    box->clear();
    box->addItems(lines);
    // Comes last because adding items to an emptied box selects the first one and puts its text in
    // the edit field.
    box->setEditText(text);
}

bool TfmGoTo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == seAbsPos)
            rbAbs->setChecked(true);
        else if (watched == peLine->lineEdit() || watched == peCol->lineEdit())
            rbOtn->setChecked(true);
    }
    return TfmDialog::eventFilter(watched, event);
}

} // namespace zkl

#pragma once
// The dialogs of the help menu that only inform: what is new in this
// version, thanks to those who helped, and the tips of the day.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/DialogBase.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace zkl {

class TfmZKLMain;

// The what-is-new lines, groups separated by empty lines.
QStringList NewInVersionLines();

// One tip: its caption and its text of one or two lines.
struct TAdvices {
    QString Caption;
    QStringList Text;
};
QList<TAdvices> AdviceList();

class TfmNewInVer : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmNewInVer(QWidget* parent = nullptr);
    QLabel* lbCnt;
    QPlainTextEdit* mmNewInVer;
};

class TfmThanks : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmThanks(QWidget* parent = nullptr);
    // The addresses shown as links.
    static QString SpecialEmail();
    static QString LettersEmail();
    // Label2Click, lbEmailClick: the clicked address to the mail program.
    static void OpenMail(const QString& address);
};

class TfmAdvices : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmAdvices(QWidget* parent = nullptr);
    void cbCaptionsChange();
    QComboBox* cbCaptions;
    QLabel* lbText;
    QLabel* lbNofM;
    QLabel* imPicture;

private:
    QList<TAdvices> advices_;
};

// Connects "dxNewInVer", "dxThanks" and "dxAdvices".
void InstallInfoDialogs(TfmZKLMain* main);

} // namespace zkl

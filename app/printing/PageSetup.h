#pragma once
// Page setup of printed documents: the settings of the print engine kept
// for the whole run (key "PageSetup"), the check that the margins leave room
// for text on the paper, and the dialog "Параметры страницы".
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include "core/DialogBase.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace zkl {

struct TPageSetup {
    int Left = 25; // millimetres
    int Right = 15;
    int Top = 25;
    int Bottom = 25;
    int Gutter = 0; // the line-number strip, "Линейка"
    bool LineNumbers = false;
    bool NumbersInMargin = false;
    bool Colors = true;
    bool Highlight = true;
    bool Wrap = true;
    bool Colontituls = true; // header and footer
    bool operator==(const TPageSetup&) const = default;
};

// The program's page setup and the paper the printer-setup dialog chose.
TPageSetup& PageSetup();
QPageSize& PrintPaper();

// Header and footer margins, fixed: the header and footer lines stand this
// far from the paper's edge.
constexpr double kHeaderMarginMm = 15.0;
// The least text area a page must keep, so that a line always fits.
constexpr double kMinTextAreaMm = 10.0;

// LoadPageSetup: Colontituls on, then each stored value over its setting;
// a missing value keeps the setting. SavePageSetup writes all eleven.
void LoadPageSetup(TPageSetup& setup);
void SavePageSetup(const TPageSetup& setup);

// Whether the margins leave a text area on a paper of the given size (mm).
bool MarginsFit(const TPageSetup& setup, const QSizeF& paperMm);
// The warning shown when they do not.
QString MarginsTooLargeText(const QSizeF& paperMm);

// A margin edit's text as a number: blank or not a whole number counts 0.
int MarginValue(const QString& text);

class TfmPageSetup : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmPageSetup(QWidget* parent = nullptr);
    QTabWidget* PageControl;
    QLineEdit* edMarginLeft;
    QLineEdit* edMarginRight;
    QLineEdit* edMarginTop;
    QLineEdit* edMarginBottom;
    QLineEdit* edMarginGutter;
    QCheckBox* cbLineNumbers;
    QCheckBox* cbNumbersInMargin;
    QCheckBox* cbColors;
    QCheckBox* cbHighlight;
    QCheckBox* cbTextWrap;
    QCheckBox* cbPrintColontituls;
    QPushButton* btOK;
    // The paper the margins are checked against.
    QSizeF PaperMm;

    void NormalizeMargins();
public Q_SLOTS:
    void btOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void PageSetupToDialog(const TPageSetup& setup, TfmPageSetup& dialog);
void PageSetupFromDialog(TPageSetup& setup, const TfmPageSetup& dialog);

// dxPageSetupClick: the dialog over the program's page setup.
void RunPageSetupDialog(QWidget* parent);

} // namespace zkl

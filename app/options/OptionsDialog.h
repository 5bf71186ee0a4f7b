#pragma once
// The options dialog "Параметры приложения": every application option, the
// docking timings, the address-replacement list and the external code
// checkers, edited in place and applied to the main window at once on OK.
// Nothing is written to the settings store here; that happens at shut-down.
#include <QFrame>
#include <QList>
#include <QString>

#include "core/DialogBase.h"
#include "core/Settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace zkl {

class TfmZKLMain;

// ---- the dialog's rules, without widgets ----

// A timing or font-size edit as OK reads it: trimmed, or the default when empty.
QString NormalizeOptionEdit(const QString& text, const QString& whenEmpty);
// A timing in its edit: a non-negative decimal number, else 0.
// The largest delay or step the docking fields take (ms or pixels).
inline constexpr int kMaxTiming = 999999;
int TimingValue(const QString& text);
// The font size: a decimal number from 1, at most kMaxFontSize, else 10.
inline constexpr int kMaxFontSize = 96;
int FontSizeValue(const QString& text);

// "Сохранить" of the address list: both texts trimmed; when both are not
// empty, the entry whose prefix equals `from` ignoring case takes the prefix
// as typed and the new address, else a new entry is appended. Gives the
// index of that entry, or -1 when nothing was stored.
int PostReplaceAddr(QList<TReplaceAddrsList>& list, QString from, QString to);

// "Сохранить" of the code-checker list.
enum class TPostCodeCheck {
    Refused,  // a field stored joined by "|" holds one: nothing stored
    Skipped,  // no masks, no command line or no row selected
    Stored,
};
TPostCodeCheck PostCodeCheck(QList<TCodeCheck>& rows, int selectedRow, const TCodeCheck& edits);

// A colour panel: holds the option's value as stored (clNone and clDefault
// survive), shows it, and runs the colour chooser when clicked.
class TColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent = nullptr);
    TColor Value() const { return value_; }
    void SetValue(TColor value);
    void Pick(); // pnSelBGClick

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor value_ = clNone;
};

class TfmParams : public TfmDialog {
    Q_OBJECT
public:
    // The preview page opens the dialog on its page "&Просмотр".
    static constexpr int kPreviewPage = 3;
    explicit TfmParams(TfmZKLMain* main, QWidget* parent = nullptr);

    void FillOptionsDialog();
    void NormalizeOptionEdits();
    void ApplyOptionsDialog();

    // Page controls and edits, by the names the dialog's handlers use.
    QTabWidget* cxPageControl;
    QPushButton* btOK;
    QComboBox* peFontName;
    QComboBox* peFontSize;
    QLineEdit* edHideInterval;
    QLineEdit* edShowInterval;
    QLineEdit* edHideMovingInterval;
    QLineEdit* edHideMovingSize;
    QLineEdit* edTabScrollInterval;
    QSpinBox* seExtraLines;
    QSpinBox* seIndent;
    QSpinBox* seAutoSaveInt;
    QSpinBox* seCodeDelay;
    QListWidget* lbWords;
    QLineEdit* edReplaceFrom;
    QLineEdit* edReplaceTo;
    QTreeWidget* tlCodeCheck;
    QPlainTextEdit* edExts;
    QPlainTextEdit* mmRunString;
    QLineEdit* edErrFileName;
    QLineEdit* edErrLine;
    QLineEdit* edErrCol;

    QCheckBox* CheckBox(const QString& name) const;
    TColorPanel* ColorPanel(const QString& name) const;
    QToolButton* Button(const QString& name) const;
    // The 26 completion-source switches.
    QList<QCheckBox*> CompletionSwitches() const;

    // The list editors' handlers.
    void lbWordsClick();
    void sbAddClick();
    void sbPostClick();
    void sbDelClick();
    void sbClearClick();
    void sbMoveUpClick();
    void sbMoveDownClick();
    void tlCodeCheckClick();
    void sbAddCCClick();
    void sbPostCCClick();
    void sbDelCCClick();
    void sbClearCCClick();
    void sbCheckAllClick();
    void sbUnCheckAllClick();
    void btOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int substituteFont_ = -1; // the entry shown for a stored font not installed
    void ShowWords(int selected);
    void ShowCodeChecks(const QList<int>& selected);
    QList<int> SelectedCodeChecks() const;
    void ClearCodeCheckEdits();
    QWidget* BuildEditorPage();
    QWidget* BuildCodePage();
    QWidget* BuildRollsPage();
    QWidget* BuildPreviewPage();
    QWidget* BuildCheckPage();
    QWidget* BuildOtherPage();
    QWidget* BuildHintPage();
    QCheckBox* MakeCheck(const char* name, const QString& caption, QWidget* parent);
    TColorPanel* MakePanel(const char* name, QWidget* parent);
    QLineEdit* MakeTimingEdit(const char* name, QWidget* parent);
    QSpinBox* MakeSpin(const char* name, int min, int max, int step, QWidget* parent);
    QToolButton* MakeFlatButton(const char* name, const QString& text, QWidget* parent);

    TfmZKLMain* main_;
    // The list editors work on copies: Cancel drops every change.
    QList<TReplaceAddrsList> words_;
    QList<TCodeCheck> checks_;
};

// Connects "dxParams" and the preview's opener to the dialog.
void InstallOptionsDialog(TfmZKLMain* main);
// Shows the dialog modally, on `page` first; true when closed with OK.
bool ShowOptionsDialog(TfmZKLMain* main, int page = 0);

} // namespace zkl

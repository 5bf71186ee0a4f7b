#pragma once
// The colour chooser: a tool window beside the editor that inserts a colour
// keyword, a palette code or a mixed colour at the caret, and the commands
// that open it and the special characters.
#include "core/DialogBase.h"
#include "platform/Colors.h"
#include "tools/ColorMixing.h"

#include <QFrame>
#include <QPointer>
#include <QStyledItemDelegate>
#include <array>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QToolButton;

namespace zkl {

class TfmEditor;
class TfmZKLMain;

// A filled rectangle with a frame (a shape); a press of any button on it is
// reported.
class TColorShape : public QFrame {
    Q_OBJECT
public:
    explicit TColorShape(QWidget* parent);
    TColor Brush() const { return brush_; }
    void SetBrush(TColor color);

Q_SIGNALS:
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor brush_ = clWhite;
};

// Both colour lists: a swatch from the item's colour text, then the text
// before the first TAB.
class TColorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The item role that holds a list item's colour text ("$00BBGGRR").
inline constexpr int kColorValueRole = Qt::UserRole;

class TfmColors : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmColors(TfmZKLMain* main);

    QTabWidget* pcMain = nullptr;
    QWidget* tsRegExts = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    QWidget* tsConfig = nullptr;
    QListWidget* lbColorsNamed = nullptr;
    QListWidget* lbPalette = nullptr;
    QToolButton* sbLockWin = nullptr;
    QPushButton* btOk = nullptr;
    TColorShape* shColor = nullptr;
    QLabel* lbHTMLColor = nullptr;
    QToolButton* sbPickColor = nullptr;
    QToolButton* sbHTMLColor = nullptr;
    QScrollBar* sbRed = nullptr;
    QScrollBar* sbGreen = nullptr;
    QScrollBar* sbBlue = nullptr;
    // Swatches 1..20 (indices 0..19) of the seven strips, top to bottom.
    std::array<std::array<TColorShape*, kShadeSwatchCount>, kShadeStripCount> Strips{};
    QStringList PaletteRows;

    // The current colour: the big swatch's fill.
    TColor CurrentColor() const;
    void SelectColour(TColor color);
    void ShowColourCode(TColor color);
    void BuildShadeStrips();
    void InsertChosenColour();
    QListWidget* ActiveColorList() const;

    // Handlers.
    void btOkClick();
    void lbColorsNamedClick(QListWidget* list);
    void shColorMouseDown();
    void sbRedChange();
    void sbHTMLColorClick();
    void sbPickColorClick();
    void FormClose();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNamedList();
    void BuildPalette();
    QWidget* BuildMixer();
    TfmZKLMain* main_;
    bool selecting_ = false;
};

// The special characters window: 132 HTML character entities.
class TfmSymbols : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmSymbols(TfmZKLMain* main);
    QListWidget* lbSymbols = nullptr;
    QToolButton* sbLockWin = nullptr;
    QPushButton* btOk = nullptr;

    void BuildSymbolTable();
    void InsertSymbol();
    void btOkClick();

private:
    TfmZKLMain* main_;
};

// The item role that holds a special character's entity.
inline constexpr int kEntityRole = Qt::UserRole;

// The document the tool windows insert into: the MDI area's current window,
// which stays current while a tool window has the focus.
TfmEditor* CurrentDocWindow(TfmZKLMain* main);

// Connects "dxColorsCodes" and "dxSymbols" (once, from the main window's
// initialisation).
void InstallColorTools(TfmZKLMain* main);
// The main window's tool windows, made on first use.
TfmColors* ColorChooserOf(TfmZKLMain* main, bool create = true);
TfmSymbols* SymbolsWindowOf(TfmZKLMain* main, bool create = true);
// The colour dialog started at a colour, parented to the caller; the start
// colour when cancelled.
TColor PickColor(TColor color, QWidget* parent);

} // namespace zkl

#pragma once
// The look of the bars, dock panels, document tabs and status bar, its
// twelve stored numbers (keys "Style" and "Style_first"), the Qt looks they
// map to, and the dialog TfmInterface that changes them.
//
// The twelve numbers are kept as read (any value): a stored tab style 4,
// which no radio button has, stays 4. They are clamped only where they are
// turned into a Qt look.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/DialogBase.h"

class QStyle;
class QWidget;
class QTabBar;
class QTabWidget;
class QRadioButton;
class QComboBox;
class QCheckBox;
class QLabel;

namespace zkl {

class TfmZKLMain;

// One control's look: its style number, look-and-feel kind (0 flat,
// 1 standard, 2 ultra flat) and the native-style switch.
struct TControlLook {
    int Style = 0;
    bool Native = true;
    int Kind = 1;
    bool operator==(const TControlLook&) const = default;
};

// The four controls, as at the first start: all use the look-and-feel,
// standard kind, native style on.
struct TLook {
    TControlLook Toolbars{5, true, 1};
    TControlLook Rolls{4, true, 1};
    TControlLook Tabs{0, true, 1};
    TControlLook Status{4, true, 1};
    bool operator==(const TLook&) const = default;
};

enum class TLookControl { Toolbars, Rolls, Tabs, Status };

// The style value that means "use the look-and-feel": 5, 4, 0, 4.
int LookAndFeelStyle(TLookControl control);

// Writes the twelve values; false when the key could not be opened or created.
bool SaveLookToKey(const TLook& look, const QString& keyPath);
// Reads the twelve values when the key exists; a missing value keeps its
// field. False when the key does not exist or cannot be opened.
bool LoadLookFromKey(TLook& look, const QString& keyPath);

// The list index of a kind: 1 for flat, 2 for ultra flat, 0 otherwise.
int LookAndFeelComboIndex(int kind);
// The kind of a list entry ("Стандартный", "Плоский", "Очень плоский").
int KindOfComboIndex(int index);

// What a look turns into here.
enum class TQtLook { Native, Standard, Flat, UltraFlat };
TQtLook QtLookOf(TLookControl control, const TControlLook& look);
// How the tab strip draws its tabs (document mode, base line).
struct TTabShape {
    bool DocumentMode = false;
    bool DrawBase = true;
};
TTabShape TabShapeOf(const TControlLook& look);

// The few Qt styles, created once and owned by the main window; widgets
// that use one are put back on the application's style before it goes.
class TLookStyles : public QObject {
    Q_OBJECT
public:
    explicit TLookStyles(QObject* owner);
    ~TLookStyles() override;
    // nullptr for Native (the application's style).
    QStyle* StyleFor(TQtLook look) const;
    // Sets the style on a widget and, when deep, on all its descendants.
    void Apply(QWidget* widget, TQtLook look, bool deep);
    int StyleCount() const { return int(owned_.size()); }

private:
    QList<QStyle*> owned_;
    QStyle* standard_ = nullptr;
    QStyle* flat_ = nullptr;
    QStyle* ultraFlat_ = nullptr;
    QList<QPointer<QWidget>> styled_;
};

// The main window's look: the twelve numbers and the styles; applied to
// its bars, dock panels, tab strip and status bar.
class TLookHost : public QObject {
    Q_OBJECT
public:
    explicit TLookHost(TfmZKLMain* main);
    TLook Look;
    TLookStyles* Styles;
    // Applies the numbers to the window's controls.
    void ApplyLook();
    // Gives a dialog's page control the tab strip's look.
    void ApplyTabLook(QWidget* pageOrTabControl);
    // The look of every open document window's bars (none of its own yet).
    void RefreshEditorsLook();

private:
    TfmZKLMain* main_;
};

// The main window's look host (created on first use).
TLookHost* LookHostOf(TfmZKLMain* main);

// ---- the dialog ---------------------------------------------------------------

class TfmInterface : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmInterface(TfmZKLMain* main, QWidget* parent = nullptr);

    QTabWidget* cxPageControl = nullptr;
    // Per page: radio buttons (top to bottom), their style values, the list
    // and the check box.
    struct Page {
        TLookControl Control;
        QList<QRadioButton*> Radios;
        QList<int> Values;
        QList<QLabel*> Labels;
        QComboBox* LookAndFeel = nullptr;
        QCheckBox* NativeStyle = nullptr;
        QLabel* NativeLabel = nullptr;
    };
    QList<Page> Pages;

    QRadioButton *rbTBStandard, *rbTBEnhanced, *rbTBFlat, *rbTBXP, *rbTBOffice, *rbTBLookAndFeel;
    QRadioButton *rbFWStandard, *rbFWXP, *rbFWOffice, *rbFWNET, *rbFWLookAndFeel;
    QRadioButton *rbTabsTabs, *rbTabsButtons, *rbTabsFlatTabs, *rbTabsFlatButtons, *rbTabsDefault;
    QRadioButton *rbStatusStandard, *rbStatusFlat, *rbStatusXP, *rbStatusOffice, *rbStatusCustom;
    QComboBox *cbLookAndFeel, *cbLookAndFeel2, *cbLookAndFeel3, *cbLookAndFeel4;
    QCheckBox *cbNativeStyle, *cbNativeStyle2, *cbNativeStyle3, *cbNativeStyle4;

    // Loads the controls from the main window's look.
    void LoadControls();

    // The handlers (page index 0..3).
    void RadioClick(int page, int radio);
    void LookAndFeelChange(int page, int index);
    void NativeStyleClick(int page, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TControlLook& LookOf(int page);
    void Applied(int page);
    TfmZKLMain* main_;
    bool loading_ = false;
};

// "&Интерфейс...": the dialog, shown modally and freed.
void dxInterfaceClick(TfmZKLMain* main);

} // namespace zkl

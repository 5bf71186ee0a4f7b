#pragma once
// The scheme designer: the modal window in which the rules of one
// language's highlighting scheme are edited in a tree with property pages,
// coloured in an attribute panel and tried in a sample editor. Its logic
// lives in TSchemeDesign (highlight/); this window shows it and turns the
// user's clicks and keys into its calls.
#include <QDialog>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QHash>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>

#include "highlight/SchemeDesign.h"
#include "platform/Colors.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace zkl {

class TfmZKLMain;
class THighlightScheme;
class TSynEdit;

// A colour swatch of the attribute panel: it holds the design's colour
// value, compared as a value, never as drawn.
class TColorSwatch : public QFrame {
public:
    explicit TColorSwatch(QWidget* parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedSize(35, 18);
    }
    TColor Value = clBlack;
    std::function<void(QMouseEvent*)> Released;
    void SetValue(TColor c)
    {
        Value = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        const QColor c = ColorToQColor(Value);
        p.fillRect(contentsRect(), c.isValid() ? c : palette().color(QPalette::Base));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (Released)
            Released(e);
    }
};

// The rule tree: a tree view that tells whether a node's text is being
// edited and can end that editing keeping the text.
class TDesignerTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    void FinishEditing();
};

// Symbol bytes of a scheme up to which the sample follows typing at each
// pause; a larger one compiles when the field is left.
constexpr qint64 kSampleFollowsTypingBytes = 512 * 1024;

class TfmDesigner : public QDialog {
    Q_OBJECT
public:
    // `langCode` is the language of the active document (0 none);
    // `schemesDir` the folder of the scheme files.
    TfmDesigner(const QString& schemesDir, int langCode, QWidget* parent = nullptr);
    ~TfmDesigner() override;

    // Reload of the open documents after Apply; set by the main window.
    std::function<void()> ReloadDocuments;

    // The colour dialog: start colour and the sixteen custom colours
    // ($00BBGGRR); gives the chosen colour. Tests install their own.
    using ColorDialog = std::function<std::optional<TColor>(TColor start, const QList<TColor>& custom)>;
    static void SetColorDialog(ColorDialog dialog);
    // File dialogs, likewise: (caption, Qt filters, save?) -> path.
    using FileDialog = std::function<QString(QWidget* parent, const QStringList& filters, bool save)>;
    static void SetFileDialog(FileDialog dialog);

    TSchemeDesign& Design() { return design_; }
    TSynUniSyn& SynUniSyn() { return *syn_; }

    // ---- state ----
    bool Modified() const;
    void SetModified(bool flag);
    bool ConfirmDelete = true;
    bool CloseConfirmed = false;
    int AppliedTag() const; // the Tag of btApply: 1 once applied

    // ---- opening ----
    void FormShow();
    void LoadChosenScheme();

    // ---- tree ----
    TDesignNode* SelectedNode() const;
    void SelectNode(TDesignNode* node);
    void SyncTree(TDesignNode* select = nullptr);
    void TreeChange(TDesignNode* node);
    void DoAddRangeToRoot();
    void DoAddKeywordToRoot();
    void DoAddSetToRoot();
    void DoAddRange();
    void DoAddKeyword();
    void DoAddSet();
    void DoDeleteNode();
    void DoRenameNode();
    void lbPropBackClick();
    void TotalUpdate();      // now
    void ScheduleUpdate();   // after a pause in typing
    void FlushUpdate();      // a pending one now

    // ---- files, clipboard, apply ----
    void rootCopyClick();
    void rangeCopyClick();
    void rootCutClick();
    void rangeCutClick();
    void rootPasteInsideClick();
    void rangePasteInsideClick();
    void rangePasteNextToClick();
    void rootPasteAndReplaceClick();
    void rangePasteAndReplaceClick();
    void rootSaveToFileClick();
    void rangeSaveToFileClick();
    void rootLoadFromFileClick();
    void rangeLoadFromFileClick();
    void rootInfoClick();
    void btApplyClick();
    // Apply: writes the scheme (asking for a file name when none was
    // chosen) and reloads the documents; false, still modified, when
    // nothing was written.
    bool ApplyChanges();
    bool WriteScheme();
    void btOkClick();
    void btCancelClick();

    // ---- attribute panel ----
    void SetControlAttributes(TDesignNode* node, bool keepUpdating);
    void AttributesChanged();
    void SetSwatchColor(int which, TColor color); // 1 text, 2 background; then SetAttributes
    QMenu* ColorMenuFor(QObject* source, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers mods);

    // ---- panels ----
    void ShowHideTree();
    void ShowHideProp();
    void ShowHideAttr();
    void ShowHideSamp();
    void lbSampMinClick();
    void lbSampMaxClick();

    // Controls, by the design's names.
    QWidget *pTop, *pLeft, *pMiddle, *pRight, *pBottom, *pButtons;
    QSplitter *SplitterTop, *SplitterBottom;
    QComboBox* icbFiles;
    TDesignerTree* Tree;
    QStackedWidget* PageControl;
    QWidget *tabRoot, *tabRange, *tabKeywords, *tabSet;
    QCheckBox *chCaseRoot, *chEnabledRoot;
    QLineEdit *edStylesFile, *edDelimitersRoot;
    QPushButton* btStylesFile;
    QComboBox* ComboBox2;
    QCheckBox *chCaseRange, *chEnabledRange, *chFromEOL, *chToEOL, *chCloseOnWord, *chCloseOnEOL, *chCloseParent;
    QLineEdit *edFrom, *edTo, *edDelimitersRange;
    QToolButton *btFromMenu, *btToMenu;
    QPlainTextEdit* Memo;
    QCheckBox* chEnabledKeyList;
    QToolButton *btSort, *btLowerCase, *btSpacesToEol;
    QLabel* lbKeywordCount;
    QCheckBox* chEnabledSet;
    QLineEdit* edSymbSet;
    QComboBox* cbStyle;
    QCheckBox *chForeground, *chBackground, *chBold, *chItalic, *chUnderline, *chStrikeOut;
    TColorSwatch *pForeColor, *pBackColor;
    QLabel *pForeColorArrow, *pBackColorArrow;
    QLabel *lbRootMenu, *lbPropBack, *lbRuleMenu, *lbSampMin, *lbSampMax;
    TSynEdit* SampleMemo;
    QPushButton *btOk, *btCancel, *btApply;
    QMenu *popRootMenu, *popRangeMenu, *popKeywordsMenu, *popSetMenu, *RuleMenu = nullptr;
    QMenu *popOpenTagMenu, *popCloseTagMenu, *popPanels, *popSampleMemoMenu, *popStandard;
    // The enabling of the edit menu (for the edit box or memo it was opened
    // on) and of the sample editor's menu; run as each is about to show.
    void SetPopupMenuEnables();
    void SetPopupMenuEnables2();
    QPointer<QWidget> editTarget_; // the control popStandard works on
    QMenu *popColorStd, *popColorAdv, *popColorSys;
    int ColorTarget = 1; // the Tag of popColorStd
    int TopTag = -1;     // pTop's stored height while the sample is minimised
    int LeftTag = 0;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    QWidget* BuildRootPage();
    QWidget* BuildRangePage();
    QWidget* BuildKeywordsPage();
    QWidget* BuildSetPage();
    QWidget* BuildAttributePanel();
    void BuildRuleMenus();
    void BuildColorMenus();
    void BuildEditMenus();
    QMenu* BuildTagMenu(bool open);
    QWidget* CaptionBar(const QString& caption, std::initializer_list<QLabel*> glyphsLeft, std::initializer_list<QLabel*> glyphsRight);
    QLabel* Glyph(const QString& glyph, const QString& hint);
    int CaptionHeight() const; // of the caption bars; the sample's least height
    void Guard(const std::function<void()>& action); // no exception crosses the event loop
    void AfterAdding(TDesignNode* node);
    // Each page shown filled from the node's rule (while the design is
    // Updating, so filling writes nothing back).
    void FillRootPage(TDesignNode* node);
    void FillRangePage(TDesignNode* node);
    void FillKeywordsPage(TDesignNode* node);
    void FillSetPage(TDesignNode* node);
    void RootChange();
    void RangeChange();
    void KeywordsChange();
    void SetChange();
    // An edit of the memo: its lines [First, First + Was) became lines
    // [First, First + Now); First -1 for the whole memo.
    struct TMemoEdit {
        int First = -1, Was = 0, Now = 0;
    };
    void MemoContentsChange(int position, int removed, int added);
    // Puts the memo's lines of a refused edit back to what the list holds.
    void RevertMemo(const TMemoEdit& edit);
    // The chooser lists the schemes folder again and shows `path`.
    void ShowInChooser(const QString& path);
    void ReadStylesFile(const QString& name);
    void ShowPageMenu(QMenu* menu);
    QByteArray ClipboardBytes() const;
    void PutOnClipboard(const QByteArray& bytes);
    QString AskFile(const QStringList& filters, bool save);
    bool ConfirmRuleReplace();
    void ShowSample();
    void PopupEditMenu(QWidget* edit, const QPoint& globalPos);
    void PopupSampleMenu(const QPoint& globalPos);
    void SetPanelColor(TColorSwatch* swatch);
    bool CloseQuery();

    std::shared_ptr<TSynUniSyn> syn_;
    std::shared_ptr<THighlightScheme> scheme_;
    TSchemeDesign design_;
    QString schemesDir_;
    int langCode_ = 0;
    QList<TSchemeChoice> choices_;
    QHash<QTreeWidgetItem*, TDesignNode*> nodeOf_;
    QHash<TDesignNode*, QTreeWidgetItem*> itemOf_;
    QTimer updateTimer_;
    QString readStyles_; // the styles file name last taken over
    QString stylesProblem_; // why that file gives no styles, when it does not
    int appliedTag_ = 0;
    bool closing_ = false;
    // The memo as the keyword list last took it: its lines, whether its
    // last line is empty; the edits since, and the last one.
    int memoBlocks_ = 1;
    bool memoTrailing_ = true;
    int memoEdits_ = 0;
    TMemoEdit memoEdit_;
    bool updatePending_ = false; // the sample waits for a compile
    QMetaObject::Connection focusWatch_; // leaving a field compiles what waits
    bool built_ = false;
    int maxRestore_ = 210;
    QActionGroup *openTermGroup_ = nullptr, *closeTermGroup_ = nullptr;
};

// Connects the main window's command "Подсветка &синтаксиса...".
void InstallSchemeDesigner(TfmZKLMain* main);

} // namespace zkl

#pragma once
// The References dialog "Справочники": a reference tree of its own, filled
// shortly after the dialog opens and on every search, and the details of the
// item the user moves to. Its size, position and tree width are kept under
// the settings key Manuals.
#include <QPointer>

#include "core/DialogBase.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zkl {

class TfmManuals : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmManuals(QWidget* parent = nullptr);
    ~TfmManuals() override;

    QSplitter* Splitter;
    QTreeWidget* tlManuals;
    QLineEdit* edName;
    QLineEdit* edCat;
    QPlainTextEdit* meDesc;
    QLineEdit* edFind;
    QToolButton* sbFind;
    QLabel* lbCnt;
    QProgressBar* pbProgress;
    QPushButton* btClose2;
    QPushButton* btHelp2;
    QTimer* tmBuildManual;
    QMenu* pmManual;

    // Whether a fill of the tree is under way.
    bool Filling() const { return filling_; }
    // The tree's width as stored under "TL".
    int TreeWidth() const;

    void done(int result) override; // FormClose: placement stored, fill cancelled

public Q_SLOTS:
    void tmBuildManualTimer();
    void sbFindClick();
    void tlManualsChangeNode(QTreeWidgetItem* node);
    void tlManualsMouseDown(const QPoint& pos);
    void pmManualPopup();
    void btHelp2Click();

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    bool filling_ = false;
    bool cancel_ = false;
    bool placed_ = false;
    QRect savedGeometry_;
    bool hasSavedPos_ = false;
    int savedTreeWidth_ = -1;
};

// The settings key of the dialog's placement.
QString ManualsKey();

} // namespace zkl

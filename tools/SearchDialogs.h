#pragma once
// The find and replace dialogs, the replace confirmation box, and the search
// state they fill.
#include <QDialog>
#include <QRect>
#include <QStringList>

#include "core/DialogBase.h"
#include "tools/SearchEngine.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QWidget;
class QGroupBox;
class QToolButton;

namespace zkl {

struct TSearchState;

// The search state of the main window for the run; the histories, folder,
// mask and folder switches live in the stored TSearchState.
struct TSearchSettings {
    bool ContinueSearch = false;
    bool DirectionBackward = false;
    bool MatchCase = false;
    bool StartAtCaret = false;
    bool InSelection = false;
    bool WholeWordsOnly = false;
    bool RegExpSearch = false;
    QString SearchText;
    QString ReplaceText;
    // The editor whose scope a search in the selection keeps across
    // find-next (the first hit becomes the selection, so the selection
    // itself cannot be the scope again); the editor keeps the scope, which
    // follows the edits made in it.
    const void* ScopeEditor = nullptr;
};

// A typed text goes to the top of a pick list: an entry equal to it (case
// ignored) is taken out first, else entries past the eighth are dropped.
void AddToPickList(QStringList& list, const QString& text);

// Where the confirmation box of size `box` goes for a hit at screen x whose
// line spans [lineTop, lineBottom], inside the main window's client area.
QPoint PlaceNearMatch(const QRect& area, int x, int lineTop, int lineBottom, const QSize& box);

class TfmSearch : public TfmDialog {
    Q_OBJECT
public:
    // kind 1 opens on the tab "Поиск в файлах".
    explicit TfmSearch(QWidget* parent = nullptr, bool replace = false);

    QTabBar* tcSearch = nullptr;
    QComboBox* peSearchText = nullptr;
    QCheckBox* cbCaseSensitive = nullptr;
    QCheckBox* cbWholeWords = nullptr;
    QCheckBox* cbFromCursor = nullptr;
    QCheckBox* cbSelectedOnly = nullptr;
    QCheckBox* cbRegularExpression = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QGroupBox* gbDirGroup = nullptr;
    QCheckBox* cbDir = nullptr;
    QLabel* lbDirectory = nullptr;
    QLineEdit* beDirectory = nullptr;
    QToolButton* beDirectoryButton = nullptr;
    QCheckBox* cbSubDirs = nullptr;
    QLabel* lbMask = nullptr;
    QLineEdit* edMask = nullptr;
    QPushButton* btSearch = nullptr;
    QComboBox* peReplaceText = nullptr; // the replace dialog only

    bool IsReplace() const { return peReplaceText != nullptr; }
    bool OnFilesTab() const;
    void SelectFilesTab();

    // Loads the dialog from the state, the editor's one-line selection
    // (empty for none) and the kind; stores it back after OK.
    void Load(const TSearchSettings& s, const TSearchState& stored, const QString& oneLineSelection, int kind);
    void Store(TSearchSettings& s, TSearchState& stored) const;

    static QStringList PickList(const QComboBox* box, int max = 10);
    static void SetPickList(QComboBox* box, const QStringList& lines);

public Q_SLOTS:
    void tcSearchChange(int index);
    void cbDirClick();
    void btSearchClick();
    void beDirectoryButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// "Подтверждение замены".
class TfmConfirmReplace : public QDialog {
    Q_OBJECT
public:
    explicit TfmConfirmReplace(QWidget* parent = nullptr);
    // Answers: 2 yes, 1 no, 0 cancel, 3 yes for all (TReplaceAction).
    void PlaceNearMatch(const QRect& area, int x, int lineTop, int lineBottom, const QString& replacement);
    QLabel* lbText = nullptr;
    QPushButton* btYes = nullptr;
    QPushButton* btNo = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btAll = nullptr;
};

} // namespace zkl

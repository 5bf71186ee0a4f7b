#pragma once
// The find-in-files hit list and the progress window.
#include <QListWidget>
#include <functional>

#include "core/DialogBase.h"
#include "tools/FindInFiles.h"

class QLabel;
class QProgressBar;

namespace zkl {

class TFindInFilesList : public QListWidget {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, LineRole, ColumnRole, LengthRole, ValueRole };
    explicit TFindInFilesList(QWidget* parent = nullptr);
    // Without `show` the new rows are not shown until ShowHits (a run shows
    // its hits every two seconds, not at each batch).
    void AddHits(const QVector<TFileHit>& hits, bool show = true);
    void ShowHits();
    // The last row says the run stopped with `count` hits in the list; it
    // is no hit (it opens nothing and is not saved).
    void AddStopNote(int count);
    // The hits' item texts, in list order.
    QStringList ItemTexts() const;
    // "Со&хранить как...": the name comes from AskSaveName (a save dialog
    // unless a test replaces it); empty means cancelled.
    std::function<QString()> AskSaveName;
    bool SaveList(const QString& path);
    void dxClearSearchListClick();
    void dxSaveSearchListClick();

Q_SIGNALS:
    // A hit was clicked: open it.
    void hitOpened(const QString& path, int line, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool unshown_ = false;
};

// "Поиск в файлах": the progress of one run. Parentless, so its cancel
// button works while the main window is disabled.
class TfmFindInFilesWait : public TfmDialog {
    Q_OBJECT
public:
    TfmFindInFilesWait();
    QLabel* lbSearchText = nullptr;
    QLabel* lbDoc = nullptr;
    QLabel* lbCount = nullptr;
    QLabel* lbFinish = nullptr;
    QProgressBar* pbFindInFiles = nullptr;
    QProgressBar* pbFindInFilesProgress = nullptr;
    std::function<void()> OnCancel;
    void btCancelClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace zkl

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
    void AddHits(const QVector<TFileHit>& hits);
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

#pragma once
// The user buffer dialog (ten texts for Ctrl+Alt+digit) and the templates
// dialog (titles naming template files).
#include "core/DialogBase.h"

#include <QList>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zkl {

class TfmZKLMain;

class TfmUserBuffer : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmUserBuffer(QWidget* parent = nullptr);
    // ed0 to ed9, by digit.
    QList<QLineEdit*> Cells;
    QPushButton* btOK = nullptr;
    void LoadUserBufferCells();
    // Writes all ten cells (an unedited cell keeps its stored text).
    void SaveUserBufferCells();

private:
    QStringList stored_;
};

class TfmTemplates : public TfmDialog {
    Q_OBJECT
public:
    TfmTemplates(QWidget* parent, const QString& title, const QString& file);
    QListWidget* lbTemplates = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edFile = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btDelete = nullptr;
    // Picks a file for edFile; empty for none (the main window's open dialog).
    std::function<QString()> ChooseFile;

    void RefreshTemplateList();
    bool ValidateTemplate();
    static void DeleteTemplate(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btAddClick();
    void btDeleteClick();
};

void InstallUserTextTools(TfmZKLMain* main);

} // namespace zkl

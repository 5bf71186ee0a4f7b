#pragma once
// The code snippet editor: lists, shows, adds, changes and deletes the
// entries of the snippet file "AC.dci", and writes the file when it closes.
#include "core/DialogBase.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zkl {

class TSynEdit;
class TfmZKLMain;

// The lines of the snippet file as this run knows them, kept between two
// openings of the dialog.
class TSnippetFileLines : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QStringList Lines;
    bool Known = false;      // Lines hold the file or the built-ins
    bool ReadFailed = false; // the file could not be read: never written over
    qint64 Size = -1;        // the file as last read or written
    QDateTime Modified;
};

class TfmAutoComplete : public TfmDialog {
    Q_OBJECT
public:
    TfmAutoComplete(TfmZKLMain* main, TSnippetFileLines* lines);
    QListWidget* lbAutoComplete = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edFrom = nullptr;
    TSynEdit* seTo = nullptr;
    QPushButton* btNew = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btDel = nullptr;
    QPushButton* btClear = nullptr;

    void LoadSnippetList(bool reload);
    void ShowSnippet();
    void btSaveClick();
    void btDelClick();
    void btClearClick();
    void btNewClick();

protected:
    void done(int result) override; // FormClose
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReloadFile();
    // The list changed: Ctrl+J works with it at once.
    void Changed();
    void SaveSnippetFile();
    TfmZKLMain* main_;
    TSnippetFileLines* file_;
};

void InstallSnippetEditor(TfmZKLMain* main);

} // namespace zkl

#pragma once
// Autocorrect in the editor, its pairs' file and the dialog that edits them.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "core/DialogBase.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zkl {

class TSynEdit;
class TfmZKLMain;

// The main window's autocorrect: its pairs and the editor it works in.
class TAutoCorrect : public QObject {
    Q_OBJECT
public:
    explicit TAutoCorrect(QObject* parent = nullptr);
    QStringList Items;
    // Set when "ACor.dci" existed but could not be read: the file is then
    // never written over.
    bool LoadFailed = false;
    void SetEditor(TSynEdit* editor);
    // Corrects the word that the just typed character `ch` ended in the
    // editor; false when there is nothing to correct.
    bool CorrectAt(TSynEdit* e, int ch);

private:
    void CharAdded(int ch);
    QPointer<TSynEdit> editor_;
};

class TfmAutoCorrect : public TfmDialog {
    Q_OBJECT
public:
    TfmAutoCorrect(QWidget* parent, TAutoCorrect* component);
    QListWidget* lbWords = nullptr;
    QLineEdit* edFrom = nullptr;
    QLineEdit* edTo = nullptr;
    QPushButton* btNew = nullptr;
    QPushButton* btAddEdit = nullptr;
    QPushButton* btDel = nullptr;
    QPushButton* btClear = nullptr;

protected:
    void done(int result) override; // FormClose: every way of closing keeps the list
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList ListItems() const;
    void FillList(const QStringList& items, int selected);
    void btAddEditClick();
    void btDelClick();
    void btClearClick();
    void btNewClick();
    TAutoCorrect* component_;
};

void InstallAutoCorrect(TfmZKLMain* main);
TAutoCorrect* AutoCorrectOf(const TfmZKLMain* main);
// "ACor.dci" in the data folder into the main window's list, and back.
void LoadAutoCorrect(TfmZKLMain* main);
void SaveAutoCorrect(TfmZKLMain* main);

} // namespace zkl

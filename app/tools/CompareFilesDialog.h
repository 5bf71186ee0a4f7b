#pragma once
// "Сравнение файлов": two documents, or a document and its saved file,
// compared line by line; the lines they share are marked in both editors.
#include "core/DialogBase.h"

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace zkl {

class TfmEditor;
class TfmZKLMain;

class TfmCompareFiles : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmCompareFiles(TfmZKLMain* main);

    QComboBox* cbDoc1;
    QComboBox* cbDoc2;
    QToolButton* sbOpen1;
    QToolButton* sbOpen2;
    QToolButton* sbClearHighlight;
    QLabel* lbFilesText;
    QLabel* lbLines;
    QPushButton* btCompare;

    // Both pick lists get the keys of the open documents, sorted; the texts
    // typed or chosen stay.
    void FillDocLists();
    void btCompareClick();
    void sbClearHighlightClick();
    void sbOpenClick(QComboBox* target);

private:
    TfmZKLMain* main_;
    bool comparing_ = false;
};

// The menu command: the dialog with the first and the last open document
// chosen, shown modally.
void ShowCompareDialog(TfmZKLMain* main);

// Marks the lines two windows share (their identical-lines lists) and
// gives the count text; with a window missing nothing is marked and the
// count reads 0 of 0.
QString CompareEditors(TfmZKLMain* main, TfmEditor* a, TfmEditor* b);
// Empties the identical-lines list of every document window.
void ClearCompareMarks(TfmZKLMain* main);
// Whether both windows exist and their whole texts are equal exactly.
bool ComparedTextsEqual(const TfmEditor* a, const TfmEditor* b);

// The file chooser of the "Выбрать файл" buttons; tests install their own,
// an empty one restores the Open dialog.
using CompareFileChooser = std::function<QString(QWidget* parent)>;
void SetCompareFileChooser(CompareFileChooser chooser);

// Connects "dxCompareFiles".
void InstallCompareFiles(TfmZKLMain* main);

} // namespace zkl

#pragma once
// The macro dialogs: naming a new macro, choosing, editing and deleting the
// stored macros.
#include <functional>

#include "core/DialogBase.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zkl {

class TMacroRecorder;

class TfmNewMacro : public TfmDialog {
    Q_OBJECT
public:
    TfmNewMacro(QWidget* parent, const QStringList& names, const QString& offered);
    QComboBox* peMacroName = nullptr;
    QPushButton* btCancel = nullptr;
};

class TfmMacros : public TfmDialog {
    Q_OBJECT
public:
    // `dir` is the macros folder; the recorder takes the chosen macro.
    TfmMacros(QWidget* parent, TMacroRecorder* recorder, const QString& dir);
    QComboBox* peMacros = nullptr;
    QPlainTextEdit* seEditMacro = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btDelMacro = nullptr;
    QPushButton* btOK = nullptr;
    // Stops a running recording and stores it; another macro can be chosen
    // only after it ran (the user is asked first).
    std::function<void()> StopRecording;

private:
    // The listed name chosen, empty for none.
    QString Chosen() const;
    // Loads the chosen macro into the recorder; false when it has no file
    // or the file cannot be taken.
    bool LoadChosen();
    // True when no recording runs or the user let it stop (it is stored).
    bool MayEndRecording();
    void peMacrosChange();
    void Button1Click();
    void btDelMacroClick();
    void btOKClick();
    // Shows a macro's text, or its start with a note when it is too long to
    // lay out at once; `fileText` tells whether it is the chosen file's.
    void ShowMacroText(const QString& text, bool fileText = true);

    TMacroRecorder* recorder_;
    // The editor does not hold the whole text it stands for (a file that is
    // no UTF-8 text, a macro cut for showing): "Изменить" would write what
    // the user never saw, until the user types a text of their own.
    bool partial_ = false;
    QLabel* lbNote_ = nullptr;
    QString dir_;
    int shown_ = -1; // the choice whose macro the editor shows
};

} // namespace zkl

#pragma once
// The macro dialogs: naming a new macro, choosing, editing and deleting the
// stored macros.
#include "core/DialogBase.h"

class QComboBox;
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

private:
    // The listed name chosen, empty for none.
    QString Chosen() const;
    // Loads the chosen macro into the recorder; false when it has no file
    // or the file cannot be taken.
    bool LoadChosen();
    void peMacrosChange();
    void Button1Click();
    void btDelMacroClick();
    void btOKClick();

    TMacroRecorder* recorder_;
    QString dir_;
};

} // namespace zkl

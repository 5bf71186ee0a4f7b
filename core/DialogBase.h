#pragma once
// The base of the program's dialogs: the common frame, a close button and a
// help button over a line, and the first page of every page control.
//
// A derived dialog builds its controls into ClientArea() (or anywhere in the
// dialog), then calls FormCreate() before its own set-up, as every
// dialog's creation runs the base's step first:
//
//     TfmGoTo::TfmGoTo(QWidget* parent) : TfmDialog(parent) {
//         ... build the controls ...
//         FormCreate();
//         ... own set-up (which may show another page) ...
//     }
//
// btClose is the default button and closes with the OK result unless the
// dialog changes that (SetCloseResult, or its own handler). Escape cancels:
// it rejects the dialog and never clicks btClose or any OK button; a dialog
// with a cancel action of its own runs it from reject().
#include <QDialog>
#include <functional>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace zkl {

class TfmDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfmDialog(QWidget* parent = nullptr);

    // Where a derived dialog puts its controls; it has no layout of its own.
    QWidget* ClientArea() const { return client_; }

    void SetHelpContext(int context) { helpContext_ = context; }
    int HelpContext() const { return helpContext_; }
    // The result btClose closes the dialog with (Accepted unless changed).
    void SetCloseResult(int result) { closeResult_ = result; }
    // btClose becomes "От&мена" (closing with the Rejected result) and
    // `confirm` the default button.
    void MakeCloseCancel(QPushButton* confirm);
    int CloseResult() const { return closeResult_; }

    // Puts a button of the dialog's own in the button row, before btClose.
    void AddButton(QPushButton* button);

    // Gives a page or tab control the look of the main window's document
    // tabs; set by the main window.
    using TabLook = std::function<void(QWidget* pageOrTabControl)>;
    static void SetTabLook(TabLook look);

    QPushButton* btClose = nullptr;
    QPushButton* btHelp = nullptr;
    QFrame* Panel1 = nullptr;

public Q_SLOTS:
    void btCloseClick();
    void btHelpClick();

protected:
    // The base's creation step: every page control on its first page, every
    // tab control on its first tab, both with the document tabs' look, and
    // image list boxes repainted after a key or button release.
    void FormCreate();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* client_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    int helpContext_ = 0;
    int closeResult_ = QDialog::Accepted;
    bool centred_ = false;
};

} // namespace zkl

#pragma once
// The About box, also the splash window of the start-up.
#include <QWidget>

class QLabel;

namespace zkl {

class TfmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);
    // The box cannot be closed while this is false (the splash).
    bool CloseAllowed = false;
    QLabel* lbWin;
    QLabel* lbMem;
    QLabel* lbVerInfo;

    // Shows the box modally from the menu.
    static void ShowModal(QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace zkl

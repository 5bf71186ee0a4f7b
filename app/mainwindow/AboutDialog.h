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
    QLabel* imMain;   // the box's picture
    QLabel* imPhoto;  // the second picture, shown only when asked for
    QLabel* lbEmail;
    QLabel* lbSite;
    QLabel* lbWin;
    QLabel* lbMem;
    QLabel* lbVerInfo;

    // Shows the box modally from the menu; `photo` shows the second picture
    // (Shift held when the command was chosen).
    static void ShowModal(QWidget* parent, bool photo);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void lbEmailClick();
    void lbSiteClick();
};

} // namespace zkl

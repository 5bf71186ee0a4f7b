#pragma once
// The clipboard history: the last ten texts copied in any program, newest
// first. Each entry keeps its text in the list item; a private file of the
// store folder holds a copy only while the program runs.
#include <QDateTime>
#include <QListWidget>
#include <QString>
#include <functional>

class QMimeData;

namespace zkl {

struct TClipboardCheck {
    QString Text;
    bool Own = false; // copied while this program was the active application
};

// Records a clipboard text that arrives in another second than the last
// capture. Returns true when it was recorded.
bool CaptureClipboard(const QString& text, bool appActive, TClipboardCheck& last,
                      QDateTime& lastTime, const QDateTime& now = QDateTime::currentDateTime());

// Lines split at CR LF, CR or LF and joined with CR LF, no break at the end.
QString NormalizeClipText(const QString& text);
// An entry's caption: its first 256 characters, lines trimmed and joined.
QString ClipCaption(const QString& normalized);
// An entry's name, the capture time "yyyyMMdd_HHmmss".
QString ClipEntryName(const QDateTime& time);
// True for a store file name this program writes.
bool IsClipFileName(const QString& fileName);

// The store folder of the entries (the data folder's "ZKL_Clpb").
QString ClipStoreDir();
void SetClipStoreDir(const QString& dir);
// Deletes the entry files of the store folder, also those a crashed run
// left. A store folder that is a link is left alone.
void ClearClipStore();

class TClipboardHistory : public QListWidget {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, TextRole };
    explicit TClipboardHistory(QWidget* parent = nullptr);
    // Whether entry files may be written (the program folder is writable).
    std::function<bool()> Writable = [] { return true; };

    // What a clipboard change did.
    enum class TCapture { Empty, Secret, SameSecond, Repeat, Known, Added };
    // `secret`: a password manager marked the data; `appActive`: this
    // program owned the copy.
    TCapture Capture(const QString& text, bool appActive, bool secret);
    // The entry texts, newest first.
    QStringList Texts() const;
    QString EntryFile(int index) const;

    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Shows the panel on a second copy within one second (option CtrlC).
    std::function<void()> ShowPanel;
    // Inserts an entry's text into the active document.
    std::function<void(const QString& text)> InsertText;
    // Gives the keyboard back to the active document (after a click or a
    // double-click put an entry there).
    std::function<void()> ReturnFocus;
    TClipboardCheck Check;
    // Deletes what a run that did not end normally left in the store; once
    // a run, while entry files may be written.
    void PurgeLeftovers();
    // An editor's selection dropped on the list goes to the clipboard (and
    // from there into the history); a drag from anywhere else is refused.
    // False when refused.
    bool TakeDrop(const QMimeData* data, const QObject* source);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A mouse gesture is handled by its click alone: the activation a
    // double click (or, by some styles, a click) adds would insert again.
    bool inMouse_ = false;
    // This mouse gesture inserted an entry, or was a double-click.
    bool gestureInserted_ = false;
    void DeleteEntry(int index);
    bool Store();
    bool purged_ = false;
    QDateTime last_;
    QString lastText_;
};

} // namespace zkl

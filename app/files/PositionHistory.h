#pragma once
// The position history: places left and reached by jumps (links, explorer
// entries, go to line, find-in-files hits), walked with "Назад" and "Вперед".
// A place is a record (document key, line, column) compared exactly: keys
// are paths, and paths may hold "<", ">" or differ only in case.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

namespace zkl {

class TfmZKLMain;
class TMenuRefill;

struct TPlace {
    QString Key;
    int Line = 0;
    int Column = 0;
    bool operator==(const TPlace&) const = default;
};

// The list itself, free of windows. Entries are unique; a new one is
// appended at the end, never cutting the entries after the current one.
class TPositionHistory {
public:
    // Makes the place current, appending it when new.
    void Add(const TPlace& place);
    // The entries of a renamed document follow it (Save As).
    void Rename(const QString& oldKey, const QString& newKey);
    bool IsEmpty() const { return places_.isEmpty(); }
    int Count() const { return int(places_.size()); }
    int Index() const { return index_; }
    const TPlace& At(int i) const { return places_.at(i); }
    bool HasPrior() const { return !places_.isEmpty() && index_ > 0; }
    bool HasNext() const { return index_ + 1 < places_.size(); }
    // Indexes for the drop-down menus: nearest first, at most `limit`.
    QList<int> PriorIndexes(int limit = 30) const;
    QList<int> NextIndexes(int limit = 30) const;
    // The menu text of an entry: key " <" line "-" column ">".
    static QString EntryText(const TPlace& place);

private:
    QList<TPlace> places_;
    int index_ = 0;
};

// The main window's history with its commands and drop-down menus.
class TPositionHistoryHost : public QObject {
    Q_OBJECT
public:
    explicit TPositionHistoryHost(TfmZKLMain* main);
    TPositionHistory History;
    QMenu* pmHistoryPrior;
    QMenu* pmHistoryNext;

    void AddHistoryEntry(const QString& key, int line, int column);
    void GoToHistoryEntry(int index);
    void dxGotoPriorClick();
    void dxGotoNextClick();
    void pmHistoryPriorPopup();
    void pmHistoryNextPopup();
    // The main window's text list and index follow the records, and so do
    // the drop-downs (once they are hidden).
    void Mirror();

private:
    TfmZKLMain* main_;
    TMenuRefill* priorRefill_;
    TMenuRefill* nextRefill_;
};

TPositionHistoryHost* PositionHistoryOf(TfmZKLMain* main);

// Records the active document's place, then the target, which ends current.
// Nothing is opened or moved.
void PushPositionHistory(const QString& key, int line, int column);
// Goes to a place: opens the file when needed, brings it up when asked, the
// editor page; with `absolute` (a character index, not 0) the caret goes
// there, else to the line (in the middle of the view) and column. A line
// hidden in a collapsed fold puts the caret on the fold's line, column 1.
// Nothing for a line below 1.
void JumpToPosition(int line, const QString& key, int column, int absolute, bool bringUp);
// The places of a renamed document follow it.
void RenamePositionHistory(const QString& oldKey, const QString& newKey);

} // namespace zkl

/*
 * Keeps a list of visited places, each a document key with line and column, and moves the caret to
 * them. PushPositionHistory records the place being left and then the target, while JumpToPosition
 * only moves and records nothing itself. Stepping back or forward and picking from the menus go
 * through GoToHistoryEntry, which makes the entry current and then jumps. The host copies the list
 * into the main window and asks for both menus to be refilled, so a change to History has to be
 * followed by Mirror.
 */
#include "app/files/PositionHistory.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/mainwindow/MainWindow.h"
#include "core/MenuRefill.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMetaObject>
#include <QWidget>

namespace zkl {

// ------------------------------------------------------------- the list

void TPositionHistory::Add(const TPlace& place)
{
    // A place already listed becomes current without moving, and a new one goes to the end;
    // nothing after the current entry is cut off. With A, B, C and A current, adding B makes index
    // 1, adding D gives A, B, C, D and index 3.
    const qsizetype i = places_.indexOf(place);
    if (i >= 0) {
        index_ = int(i);
        return;
    }
    places_.append(place);
    index_ = int(places_.size()) - 1;
}

void TPositionHistory::Rename(const QString& oldKey, const QString& newKey)
{
    if (oldKey == newKey)
        return;
    for (TPlace& p : places_)
        if (p.Key == oldKey)
            p.Key = newKey;
    // Renaming may make two entries equal: keep the first, and keep the
    // current one pointing at the same place.
    const TPlace current = places_.value(index_);
    // From the end, so a removal does not shift the entries still to be checked. With a:5, b:5,
    // c:1 and b renamed to a, the second a:5 goes and a current c:1 moves from index 2 to 1.
    for (int i = int(places_.size()) - 1; i > 0; --i)
        if (places_.indexOf(places_.at(i)) < i)
            places_.removeAt(i);
    if (!places_.isEmpty())
        index_ = int(qMax<qsizetype>(0, places_.indexOf(current)));
}

QList<int> TPositionHistory::PriorIndexes(int limit) const
{
    QList<int> out;
    if (places_.isEmpty())
        return out;
    // Nearest first: from index 3 with limit 2 this gives 2, 1.
    for (int i = index_ - 1; i >= 0 && out.size() < limit; --i)
        out << i;
    return out;
}

QList<int> TPositionHistory::NextIndexes(int limit) const
{
    QList<int> out;
    for (int i = index_ + 1; i < places_.size() && out.size() < limit; ++i)
        out << i;
    return out;
}

QString TPositionHistory::EntryText(const TPlace& p)
{
    return p.Key + QStringLiteral(" <") + QString::number(p.Line) + u'-' + QString::number(p.Column) + u'>';
}

// ------------------------------------------------------------- the host

TPositionHistoryHost::TPositionHistoryHost(TfmZKLMain* main)
    : QObject(main)
    , main_(main)
{
    setObjectName(QStringLiteral("PositionHistory"));
    // The shell's drop-downs of "Назад" and "Вперед", or menus of our own.
    pmHistoryPrior = main->findChild<QMenu*>(QStringLiteral("pmHistoryPrior"));
    pmHistoryNext = main->findChild<QMenu*>(QStringLiteral("pmHistoryNext"));
    if (!pmHistoryPrior) {
        pmHistoryPrior = new QMenu(main);
        pmHistoryPrior->setObjectName(QStringLiteral("pmHistoryPrior"));
    }
    if (!pmHistoryNext) {
        pmHistoryNext = new QMenu(main);
        pmHistoryNext->setObjectName(QStringLiteral("pmHistoryNext"));
    }
    priorRefill_ = new TMenuRefill(pmHistoryPrior, [this] { pmHistoryPriorPopup(); });
    nextRefill_ = new TMenuRefill(pmHistoryNext, [this] { pmHistoryNextPopup(); });
}

void TPositionHistoryHost::Mirror()
{
    // Rebuilt whole rather than patched, so the copy matches the list after additions and renames
    // alike.
    main_->PositionHistory.clear();
    for (int i = 0; i < History.Count(); ++i)
        main_->PositionHistory << TPositionHistory::EntryText(History.At(i));
    main_->PositionHistoryIndex = History.Index();
    priorRefill_->Request();
    nextRefill_->Request();
}

void TPositionHistoryHost::AddHistoryEntry(const QString& key, int line, int column)
{
    History.Add({key, line, column});
    Mirror();
}

void TPositionHistoryHost::GoToHistoryEntry(int index)
{
    if (index < 0 || index >= History.Count())
        return;
    const TPlace p = History.At(index);
    // The place is already listed, so this adds no entry and only moves the index. It happens
    // before the jump, so the index stays moved even when the document cannot be shown.
    AddHistoryEntry(p.Key, p.Line, p.Column);
    JumpToPosition(p.Line, p.Key, p.Column, 0, true);
}

namespace {

// On the preview page the browser walks its own history.
bool BrowserStep(TfmEditor* w, bool back)
{
    // True tells the caller to step through the position history. On the preview page the answer
    // is false even when no browser is found, so the list is left alone there.
    if (w->Page() != 1)
        return true;
    for (QWidget* child : w->PreviewPage->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView")) {
            // The class is tested and the slot called by name, so this code needs no WebEngine
            // headers.
            QMetaObject::invokeMethod(child, back ? "back" : "forward");
            break;
        }
    return false;
}

} // namespace

void TPositionHistoryHost::dxGotoPriorClick()
{
    TfmEditor* w = main_->ActiveDocWindow();
    if (!w || !BrowserStep(w, true))
        return;
    if (History.HasPrior())
        GoToHistoryEntry(History.Index() - 1);
}

void TPositionHistoryHost::dxGotoNextClick()
{
    TfmEditor* w = main_->ActiveDocWindow();
    if (!w || !BrowserStep(w, false))
        return;
    if (History.HasNext())
        GoToHistoryEntry(History.Index() + 1);
}

void TPositionHistoryHost::pmHistoryPriorPopup()
{
    pmHistoryPrior->clear();
    // Each action holds an index, not a place, so it is right only until the list changes; the
    // refill that Mirror requests renews it.
    for (int i : History.PriorIndexes())
        pmHistoryPrior->addAction(TPositionHistory::EntryText(History.At(i)), this, [this, i] { GoToHistoryEntry(i); });
}

void TPositionHistoryHost::pmHistoryNextPopup()
{
    pmHistoryNext->clear();
    for (int i : History.NextIndexes())
        pmHistoryNext->addAction(TPositionHistory::EntryText(History.At(i)), this, [this, i] { GoToHistoryEntry(i); });
}

TPositionHistoryHost* PositionHistoryOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    // Found by the object name the constructor sets; without that name each call would make
    // another host with an empty list. The main window owns the host as its parent.
    if (auto* h = main->findChild<TPositionHistoryHost*>(QStringLiteral("PositionHistory"), Qt::FindDirectChildrenOnly))
        return h;
    return new TPositionHistoryHost(main);
}

// ------------------------------------------------------------- jumps

void PushPositionHistory(const QString& key, int line, int column)
{
    TPositionHistoryHost* h = PositionHistoryOf(fmZKLMain);
    if (!h)
        return;
    if (TfmEditor* w = fmZKLMain->ActiveDocWindow())
        h->AddHistoryEntry(DocKey(w), w->seEditor->CaretY(), w->seEditor->CaretX());
    h->AddHistoryEntry(key, line, column);
}

void JumpToPosition(int line, const QString& key, int column, int absolute, bool bringUp)
{
    TfmZKLMain* main = fmZKLMain;
    if (!main || line < 1)
        return;
    TfmEditor* w = main->ActiveDocWindow();
    if (!key.isEmpty()) {
        // A key that is neither open nor an existing file opens nothing, and the jump ends below
        // if no window has that key.
        if (!main->IsDocOpen(key) && QFileInfo(key).isFile())
            main->CreateDocWindow(false, key, 0, true);
        w = main->FindDocWindow(key);
    }
    if (!w)
        return;
    if (bringUp)
        main->ShowDocWindow(DocKey(w), true);
    w->SetPage(0);
    TSynEdit* e = w->seEditor;
    // A non-zero offset overrides line and column and is held within the text. Zero means none was
    // given, though the line must still be at least 1.
    if (absolute != 0) {
        e->SetSelStart(qBound(0, absolute, e->TextLength()));
        return;
    }
    // The line as displayed: a line inside a collapsed fold is not shown,
    // so the caret goes to the fold's own line instead.
    int docLine = qBound(0, line - 1, qMax(0, int(e->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)) - 1));
    bool hidden = false;
    while (docLine > 0 && !e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, docLine)) {
        hidden = true;
        const int parent = int(e->SendScintilla(QsciScintillaBase::SCI_GETFOLDPARENT, docLine));
        docLine = parent >= 0 && parent < docLine ? parent : docLine - 1;
    }
    const int shown = int(e->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, docLine));
    const int onScreen = int(e->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    e->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, qMax(0, shown - onScreen / 2));
    // Back to counting from 1. The wanted column belongs to the hidden line, so on the fold's line
    // the caret goes to column 1.
    e->SetCaretXY(hidden ? 1 : qMax(1, column), docLine + 1);
}

void RenamePositionHistory(const QString& oldKey, const QString& newKey)
{
    if (TPositionHistoryHost* h = PositionHistoryOf(fmZKLMain)) {
        h->History.Rename(oldKey, newKey);
        h->Mirror();
    }
}

} // namespace zkl

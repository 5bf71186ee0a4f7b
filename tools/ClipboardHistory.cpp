#include "tools/ClipboardHistory.h"

#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMimeData>
#include <QSaveFile>
#include <Qsci/qsciscintillabase.h>

#include "core/Routines.h"
#include "platform/CodePage.h"

namespace zkl {

bool CaptureClipboard(const QString& text, bool appActive, TClipboardCheck& last,
                      QDateTime& lastTime, const QDateTime& now)
{
    if (text.isEmpty())
        return false;
    const qint64 sec = now.toSecsSinceEpoch();
    if (lastTime.isValid() && lastTime.toSecsSinceEpoch() == sec)
        return false;
    last.Text = text;
    last.Own = appActive;
    lastTime = now;
    return true;
}

QString NormalizeClipText(const QString& text)
{
    // One pass (a copied page may be hundreds of megabytes): every break,
    // CR LF, CR or LF, becomes CR LF; one at the very end is dropped.
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && s[i] != u'\r' && s[i] != u'\n')
        ++i;
    if (i == n)
        return text;
    QString out;
    out.reserve(n + n / 32 + 2);
    qsizetype from = 0;
    for (; i < n; ++i) {
        if (s[i] != u'\r' && s[i] != u'\n')
            continue;
        out.append(s + from, i - from);
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        if (i + 1 < n)
            out.append(QLatin1String("\r\n"));
        from = i + 1;
    }
    out.append(s + from, n - from);
    return out;
}

QString ClipCaption(const QString& normalized)
{
    return JoinLinesTrimmed(normalized.left(256));
}

QString ClipEntryName(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

bool IsClipFileName(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("^\\d{8}_\\d{6}\\.cbd$"));
    return re.match(fileName).hasMatch();
}

namespace {
QString& StoreDir()
{
    static QString dir;
    return dir;
}

// The store folder, made private; empty when it cannot be used safely.
QString UsableStore(bool create)
{
    const QString dir = ClipStoreDir();
    if (dir.isEmpty())
        return QString();
    const QFileInfo fi(dir);
    if (fi.isSymLink())
        return QString(); // never write or delete through a link
    if (!fi.exists()) {
        if (!create || !QDir().mkdir(dir))
            return QString();
    }
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}
} // namespace

QString ClipStoreDir()
{
    return StoreDir().isEmpty() ? DataDir() + QStringLiteral("/ZKL_Clpb") : StoreDir();
}

void SetClipStoreDir(const QString& dir)
{
    StoreDir() = dir;
}

void ClearClipStore()
{
    const QString dir = UsableStore(false);
    if (dir.isEmpty())
        return;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names)
        if (IsClipFileName(n))
            QFile::remove(dir + QLatin1Char('/') + n);
}

TClipboardHistory::TClipboardHistory(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lbClipboards"));
    auto insert = [this](QListWidgetItem* item) {
        if (!item || !InsertText)
            return;
        if (inMouse_)
            gestureInserted_ = true;
        InsertText(item->data(TextRole).toString());
    };
    connect(this, &QListWidget::itemClicked, this, insert);
    // Enter on an entry; a mouse gesture has inserted with its click.
    connect(this, &QListWidget::itemActivated, this, [this, insert](QListWidgetItem* item) {
        if (!inMouse_)
            insert(item);
    });
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void TClipboardHistory::mouseReleaseEvent(QMouseEvent* event)
{
    inMouse_ = true;
    QListWidget::mouseReleaseEvent(event);
    inMouse_ = false;
    // The entry went into the document: the next key goes there too, not
    // to the list (where Enter would insert it again).
    if (std::exchange(gestureInserted_, false) && ReturnFocus)
        ReturnFocus();
}

void TClipboardHistory::mouseDoubleClickEvent(QMouseEvent* event)
{
    inMouse_ = true;
    QListWidget::mouseDoubleClickEvent(event);
    inMouse_ = false;
    if (itemAt(event->position().toPoint()))
        gestureInserted_ = true; // its first click inserted; the release ends it
}

bool TClipboardHistory::Store()
{
    if (!Writable || !Writable())
        return false;
    PurgeLeftovers();
    return true;
}

void TClipboardHistory::PurgeLeftovers()
{
    // What a run that did not end normally left behind goes: the history
    // starts empty in every run.
    if (purged_ || !Writable || !Writable())
        return;
    purged_ = true;
    ClearClipStore();
}

namespace {
bool IsEditorSource(const QObject* source)
{
    for (const QObject* o = source; o; o = o->parent())
        if (qobject_cast<const QsciScintillaBase*>(o))
            return true;
    return false;
}
} // namespace

bool TClipboardHistory::TakeDrop(const QMimeData* data, const QObject* source)
{
    if (!data || !data->hasText() || !IsEditorSource(source))
        return false;
    QApplication::clipboard()->setText(data->text());
    return true;
}

void TClipboardHistory::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsEditorSource(event->source()) && event->mimeData()->hasText()) {
        // A copy: the editor keeps its text.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void TClipboardHistory::dragMoveEvent(QDragMoveEvent* event)
{
    if (IsEditorSource(event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void TClipboardHistory::dropEvent(QDropEvent* event)
{
    if (TakeDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

QStringList TClipboardHistory::Texts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->data(TextRole).toString();
    return out;
}

QString TClipboardHistory::EntryFile(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return ClipStoreDir() + QLatin1Char('/') + item(index)->data(NameRole).toString() + QStringLiteral(".cbd");
}

TClipboardHistory::TCapture TClipboardHistory::Capture(const QString& text, bool appActive, bool secret)
{
    if (text.isEmpty())
        return TCapture::Empty;
    if (secret)
        return TCapture::Secret; // a password never reaches the history or the disk
    const QDateTime now = Now();
    const QString normalized = NormalizeClipText(text);
    if (last_.isValid() && last_.toSecsSinceEpoch() == now.toSecsSinceEpoch()) {
        // A clipboard manager takes over each copy at once with the same
        // text; only a second copy of our own brings the panel up.
        if (normalized == lastText_ && !appActive)
            return TCapture::Repeat;
        if (ShowPanel)
            ShowPanel();
        return TCapture::SameSecond;
    }
    Check.Text = normalized;
    Check.Own = appActive;
    lastText_ = normalized;
    TCapture result = TCapture::Known;
    const QStringList texts = Texts();
    const int known = int(texts.indexOf(normalized));
    // While the user works in the list, the row they chose stays chosen:
    // another program's copy must not become what Enter inserts.
    const bool userInList = hasFocus();
    if (known >= 0) {
        if (!userInList)
            setCurrentRow(known);
    } else {
        const QString name = ClipEntryName(now);
        auto* item = new QListWidgetItem(QIcon::fromTheme(QStringLiteral("edit-paste")), ClipCaption(normalized));
        item->setData(NameRole, name);
        item->setData(TextRole, normalized);
        insertItem(0, item);
        if (!userInList)
            setCurrentRow(0);
        if (Store()) {
            const QString dir = UsableStore(true);
            if (!dir.isEmpty()) {
                QSaveFile f(dir + QLatin1Char('/') + name + QStringLiteral(".cbd"));
                if (f.open(QIODevice::WriteOnly)) {
                    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                    f.write(Utf8ToCp1251(normalized.toUtf8()));
                    f.commit();
                }
            }
        }
        // The oldest goes to make room, but never the row the user chose
        // in the list (the next oldest goes instead).
        while (count() > 10) {
            int oldest = count() - 1;
            if (userInList && oldest == currentRow())
                --oldest;
            DeleteEntry(oldest);
        }
        result = TCapture::Added;
    }
    last_ = Now();
    return result;
}

void TClipboardHistory::DeleteEntry(int index)
{
    if (index < 0 || index >= count())
        return;
    if (Store() && !UsableStore(false).isEmpty()) {
        // Another entry of the same second shares no name: names are seconds
        // and only one capture is taken per second.
        QFile::remove(EntryFile(index));
    }
    delete takeItem(index);
}

} // namespace zkl

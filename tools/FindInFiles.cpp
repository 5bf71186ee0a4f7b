#include "tools/FindInFiles.h"

#include <QFile>
#include <QFontMetrics>
#include <QThread>

#include "core/Routines.h"
#include "platform/CodePage.h"

namespace zkl {

QString HitItemText(const QString& path, int line, const QString& lineText,
                    const std::function<QString(const QString&, int)>& fit)
{
    const QString head = path + QLatin1Char('(') + QString::number(line) + QStringLiteral("): ");
    if (head.size() + lineText.size() > 256 && fit)
        return head + fit(lineText, 350);
    return head + lineText;
}

QString HitItemValue(int start, int length, int column)
{
    return QStringLiteral("(%1)%2-%3").arg(start).arg(length).arg(column);
}

void ParseHitValue(const QString& value, int& start, int& length, int& column)
{
    const qsizetype open = value.indexOf(u'('), close = value.indexOf(u')');
    const qsizetype dash = value.indexOf(u'-', close < 0 ? 0 : close);
    bool ok = false;
    start = (open >= 0 && close > open) ? value.mid(open + 1, close - open - 1).toInt(&ok) : 0;
    if (!ok)
        start = 1;
    length = (close >= 0 && dash > close) ? value.mid(close + 1, dash - close - 1).toInt(&ok) : 0;
    if (!ok)
        length = 0;
    column = dash >= 0 ? value.mid(dash + 1).toInt() : 0;
}

int HitHeadColonIndex(const QString& itemText)
{
    const qsizetype group = itemText.indexOf(QStringLiteral("): "));
    return group < 0 ? -1 : int(group + 1);
}

QByteArray HitListBytes(const QStringList& itemTexts)
{
    QByteArray out;
    for (const QString& t : itemTexts) {
        out += Utf8ToCp1251(t.toUtf8());
        out += "\r\n";
    }
    return out;
}

QStringList ListSearchFiles(const QString& folder, const QString& mask, bool recurse,
                            const std::atomic<bool>* cancel)
{
    return ListMatchingFiles(folder, mask, recurse, [cancel] { return cancel && *cancel; });
}

QVector<TFileHit> HitsOfText(const QString& name, const QString& text, const TSearchPattern& pattern,
                             int searchLength, const std::function<QString(const QString&, int)>& fit)
{
    QVector<TFileHit> out;
    const std::vector<TSearchHit> hits = CollectHits(text, pattern);
    out.reserve(int(hits.size()));
    const int headBase = int(name.size()) + 4; // "(" + "): "
    for (const TSearchHit& h : hits) {
        TFileHit f;
        f.Path = name;
        f.Line = h.Line;
        f.Column = h.Column;
        f.Length = searchLength;
        f.Text = HitItemText(name, h.Line, text.mid(h.LineStart, h.LineEnd - h.LineStart), fit);
        const int head = headBase + int(QString::number(h.Line).size());
        f.Value = HitItemValue(h.Column + head, searchLength, h.Column);
        out.push_back(f);
    }
    return out;
}

namespace {
// The item cut of a long line: the text shortened to 350 pixels of the
// application font, measured without a widget.
QString FitLine(const QString& text, int width)
{
    static const QFontMetrics fm{QFont()};
    if (text.trimmed().isEmpty())
        return text;
    QString t = text;
    const int limit = width > 10 ? width - 10 : width;
    bool cut = false;
    while (fm.horizontalAdvance(t) > limit && t.size() >= 4) {
        t.chop(3);
        cut = true;
    }
    return cut ? t + QStringLiteral("...") : t;
}
} // namespace

QVector<TFileHit> TFindInFilesWorker::RunNow(const TFindInFilesRequest& r, const std::atomic<bool>* cancel,
                                             const std::function<void(int, int, const QVector<TFileHit>&)>& step)
{
    QVector<TFileHit> all;
    const TSearchPattern pattern(r.SearchText, r.RegExp, r.MatchCase, r.WholeWords);
    if (pattern.IsEmpty() || !pattern.IsValid())
        return all;
    const int len = int(r.SearchText.size());
    if (!r.InFolder) {
        for (int i = 0; i < r.DocNames.size() && i < r.DocTexts.size(); ++i) {
            if (cancel && *cancel)
                break;
            const auto hits = HitsOfText(r.DocNames[i], r.DocTexts[i], pattern, len, FitLine);
            all += hits;
            if (step)
                step(i + 1, int(r.DocNames.size()), hits);
        }
        return all;
    }
    const QStringList files = ListSearchFiles(r.Folder, r.Mask, r.Recurse, cancel);
    if (step)
        step(0, int(files.size()), {});
    for (int i = 0; i < files.size(); ++i) {
        if (cancel && *cancel)
            break;
        QFile f(files[i]);
        QVector<TFileHit> hits;
        // Listed files that went away since are passed over.
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = DecodeFileText(f.readAll());
            hits = HitsOfText(files[i], text, pattern, len, FitLine);
            all += hits;
        }
        if (step)
            step(i + 1, int(files.size()), hits);
    }
    return all;
}

TFindInFilesWorker::TFindInFilesWorker(TFindInFilesRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request))
{
    qRegisterMetaType<QVector<zkl::TFileHit>>("QVector<zkl::TFileHit>");
}

TFindInFilesWorker::~TFindInFilesWorker()
{
    cancel_ = true;
    Wait();
}

void TFindInFilesWorker::Start()
{
    thread_ = QThread::create([this] {
        QString last;
        RunNow(request_, &cancel_, [&](int done, int total, const QVector<TFileHit>& hits) {
            if (done == 0)
                Q_EMIT listed(total);
            if (!hits.isEmpty())
                Q_EMIT hitsFound(hits);
            Q_EMIT progress(done, total, hits.isEmpty() ? QString() : hits.last().Path);
        });
    });
    connect(thread_, &QThread::finished, this, &TFindInFilesWorker::finished);
    thread_->start();
}

bool TFindInFilesWorker::IsRunning() const
{
    return thread_ && thread_->isRunning();
}

void TFindInFilesWorker::Wait()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
}

} // namespace zkl

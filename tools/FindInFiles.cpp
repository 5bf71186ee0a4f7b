#include "tools/FindInFiles.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QThread>
#include <cstring>

#include "core/FileWalk.h"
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
                            const std::atomic<bool>* cancel, int* unreadableFolders)
{
    return ListMatchingFiles(folder, mask, recurse, [cancel] { return cancel && *cancel; }, unreadableFolders);
}

QVector<TFileHit> HitsOfText(const QString& name, const QString& text, const TSearchPattern& pattern,
                             int searchLength, const std::function<QString(const QString&, int)>& fit,
                             const std::atomic<bool>* cancel)
{
    QVector<TFileHit> out;
    const std::vector<TSearchHit> hits = CollectHits(text, pattern, cancel);
    out.reserve(int(hits.size()));
    const int headBase = int(name.size()) + 4; // "(" + "): "
    // Hits on one line share its item text (cut once however many they are).
    qsizetype lastLine = -1;
    QString lastText;
    for (const TSearchHit& h : hits) {
        TFileHit f;
        f.Path = name;
        f.Line = h.Line;
        f.Column = h.Column;
        f.Length = searchLength;
        if (h.LineStart != lastLine) {
            lastLine = h.LineStart;
            lastText = HitItemText(name, h.Line, text.mid(h.LineStart, h.LineEnd - h.LineStart), fit);
        }
        f.Text = lastText;
        const int head = headBase + int(QString::number(h.Line).size());
        f.Value = HitItemValue(h.Column + head, searchLength, h.Column);
        out.push_back(f);
    }
    return out;
}

QString FitHitLine(const QString& text, int width)
{
    static const QFontMetrics fm{QFont()};
    return FitPrefixWithEllipsis(text, width, [](QStringView t) { return fm.horizontalAdvance(t.toString()); });
}

namespace {

bool HasHighByte(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            return true;
    }
    for (; i < n; ++i)
        if (uchar(p[i]) >= 0x80)
            return true;
    return false;
}

// Tells, before a file is decoded, that it cannot hold a hit, as grep
// would: most files of a tree hold none, and only the others are decoded
// and searched line by line. It may let a file through that holds none,
// never the other way round.
class TFilePrefilter {
public:
    TFilePrefilter(const TFindInFilesRequest& r)
    {
        const QString& t = r.SearchText;
        if (r.RegExp) {
            // The whole text at once, with the line anchors of a line search:
            // a line that matches alone matches inside the whole text too,
            // unless the pattern looks at the subject's ends or asserts
            // what may not follow or precede, which a line search sees
            // differently.
            static const QRegularExpression unsafe(QStringLiteral("\\\\[AzZG]|\\\\[1-9]|\\(\\?(?![:=]|<=)|\\(\\*"));
            if (unsafe.match(t).hasMatch())
                return;
            QRegularExpression::PatternOptions o =
                QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
            if (!r.MatchCase)
                o |= QRegularExpression::CaseInsensitiveOption;
            whole_ = QRegularExpression(QStringLiteral("(*ANYCRLF)") + t, o);
            if (whole_.isValid())
                kind_ = Kind::WholeText;
            return;
        }
        if (t.isEmpty() || t.contains(u'\n') || t.contains(u'\r'))
            return;
        for (QChar c : t)
            if (c.unicode() >= 0x80 || c.unicode() == 0)
                return; // a non-ASCII needle depends on the file's code page
        needle_ = t.toLatin1();
        if (r.MatchCase) {
            kind_ = Kind::Bytes;
        } else {
            kind_ = Kind::FoldedAscii;
            needle_ = needle_.toLower();
        }
    }

    // From the file's bytes.
    bool MayHold(const QByteArray& bytes)
    {
        switch (kind_) {
        case Kind::Bytes:
            return ::memmem(bytes.constData(), size_t(bytes.size()), needle_.constData(), size_t(needle_.size()));
        case Kind::FoldedAscii: {
            // Outside ASCII, case folding may join other letters to the
            // needle's (the Kelvin sign and k): such files are searched.
            if (HasHighByte(bytes))
                return true;
            folded_.resize(bytes.size());
            const char* src = bytes.constData();
            char* dst = folded_.data();
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const char c = src[i];
                dst[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
            }
            return ::memmem(dst, size_t(bytes.size()), needle_.constData(), size_t(needle_.size()));
        }
        default:
            return true;
        }
    }

    // From the decoded text.
    bool MayHold(const QString& text) const
    {
        return kind_ != Kind::WholeText || whole_.match(text).hasMatch();
    }

private:
    enum class Kind { None, Bytes, FoldedAscii, WholeText };
    Kind kind_ = Kind::None;
    QByteArray needle_;
    QByteArray folded_;
    QRegularExpression whole_;
};

} // namespace

QVector<TFileHit> TFindInFilesWorker::RunNow(const TFindInFilesRequest& r, const std::atomic<bool>* cancel,
                                             const std::function<void(int, int, const QVector<TFileHit>&)>& step,
                                             TFindInFilesSkipped* skipped, bool keepHits)
{
    QVector<TFileHit> all;
    TFindInFilesSkipped none;
    TFindInFilesSkipped& skip = skipped ? *skipped : none;
    skip = {};
    // An empty match is no hit here; the engine is told so and skips them itself.
    const TSearchPattern pattern(r.SearchText, r.RegExp, r.MatchCase, r.WholeWords, true);
    if (pattern.IsEmpty() || !pattern.IsValid())
        return all;
    const int len = int(r.SearchText.size());
    if (!r.InFolder) {
        for (int i = 0; i < r.DocNames.size() && i < r.DocTexts.size(); ++i) {
            if (cancel && *cancel)
                break;
            const auto hits = HitsOfText(r.DocNames[i], r.DocTexts[i], pattern, len, FitHitLine, cancel);
            if (keepHits)
                all += hits;
            if (step)
                step(i + 1, int(r.DocNames.size()), hits);
        }
        return all;
    }
    const QStringList files = ListSearchFiles(r.Folder, r.Mask, r.Recurse, cancel, &skip.Folders);
    if (step)
        step(0, int(files.size()), {});
    QByteArray bytes;
    TFilePrefilter prefilter(r);
    for (int i = 0; i < files.size(); ++i) {
        if (cancel && *cancel)
            break;
        QVector<TFileHit> hits;
        // Listed files that went away since are passed over.
        switch (ReadRegularFile(files[i], bytes, cancel)) {
        case TReadOutcome::Read:
            if (prefilter.MayHold(bytes)) {
                const QString text = DecodeFileText(bytes);
                if (prefilter.MayHold(text)) {
                    hits = HitsOfText(files[i], text, pattern, len, FitHitLine, cancel);
                    if (keepHits)
                        all += hits;
                }
            }
            break;
        case TReadOutcome::Unreadable:
            ++skip.Files;
            break;
        case TReadOutcome::Gone:
        case TReadOutcome::Stopped:
            break;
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
        // Hits and progress go over in batches a few times a second, not
        // per file: waking the window's thread for each of ten thousand
        // files costs more than the search.
        QVector<TFileHit> batch;
        int done = 0, total = 0, told = -1;
        QElapsedTimer since;
        since.start();
        auto tell = [&] {
            if (!batch.isEmpty())
                Q_EMIT hitsFound(batch);
            if (done != told)
                Q_EMIT progress(done, total, batch.isEmpty() ? QString() : batch.last().Path);
            batch.clear();
            told = done;
            since.restart();
        };
        RunNow(request_, &cancel_, [&](int d, int t, const QVector<TFileHit>& hits) {
            if (d == 0)
                Q_EMIT listed(t);
            done = d;
            total = t;
            batch += hits;
            if (since.elapsed() >= 50 || d == t)
                tell();
        }, &skipped_, false);
        tell();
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

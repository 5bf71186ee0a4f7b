#include "app/designer/SampleEditor.h"

#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <algorithm>

#include "core/editor/SynEdit.h"
#include "platform/Colors.h"

namespace zkl {

namespace {

using B = QsciScintillaBase;

// The editor kit's hand cursor, which the widget takes for a margin.
constexpr long kHandCursor = 8;

// Trailing blanks go from a line once the caret has left it: looked at
// before every key and click, and after one once the events are done.
// Undo and redo put back what they put back: the caret moving through them
// trims nothing, or the redo steps would be lost.
class TTrimTrailingBlanks : public QObject {
public:
    explicit TTrimTrailingBlanks(TSynEdit* e) : QObject(e), e_(e)
    {
        e->installEventFilter(this);
        e->viewport()->installEventFilter(this);
        connect(e, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int, int type, const char*, int, int, int, int, int, int, int) {
                    if (type & (B::SC_PERFORMED_UNDO | B::SC_PERFORMED_REDO))
                        restored_ = true;
                });
    }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::FocusOut:
            Check();
            if (!posted_) {
                posted_ = true;
                QMetaObject::invokeMethod(this, [this] { posted_ = false; Check(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    long CaretLine() const
    {
        return e_->SendScintilla(B::SCI_LINEFROMPOSITION,
                                 static_cast<unsigned long>(e_->SendScintilla(B::SCI_GETCURRENTPOS)));
    }
    void Check()
    {
        const long now = CaretLine();
        const long left = line_;
        line_ = now;
        if (restored_) {
            restored_ = false;
            return;
        }
        if (left < 0 || left == now || left >= e_->SendScintilla(B::SCI_GETLINECOUNT) || e_->isReadOnly())
            return;
        const long start = e_->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(left));
        const long end = e_->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(left));
        long cut = end;
        while (cut > start) {
            const char c = char(e_->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(cut - 1)));
            if (c != ' ' && c != '\t')
                break;
            --cut;
        }
        if (cut == end)
            return;
        e_->SendScintilla(B::SCI_SETTARGETRANGE, static_cast<unsigned long>(cut), end);
        e_->SendScintilla(B::SCI_REPLACETARGET, 0UL, "");
    }

    TSynEdit* e_;
    long line_ = -1;
    bool restored_ = false, posted_ = false;
};

// While the scroll box is dragged, a hint names the line at the top.
void ScrollHint(TSynEdit* e)
{
    QScrollBar* bar = e->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::sliderMoved, e, [e](int value) {
        const long line = e->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(value)) + 1;
        QToolTip::showText(QCursor::pos(), QStringLiteral("Строка: %1").arg(line), e);
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, e, [] { QToolTip::hideText(); });
}

// Ctrl+J: the words of the sample that begin with the word before the
// caret, as a list to choose from (the widget's own document completion
// finds nothing behind a custom lexer).
void CompleteFromSample(TSynEdit* e)
{
    const long caret = e->SendScintilla(B::SCI_GETCURRENTPOS);
    const long start = e->SendScintilla(B::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L);
    const QByteArray bytes = e->Utf8Bytes();
    const QByteArray prefix = bytes.mid(start, caret - start);
    if (prefix.isEmpty())
        return;
    const QByteArray chars = [&] {
        QByteArray buf(int(e->SendScintilla(B::SCI_GETWORDCHARS, 0UL, static_cast<const char*>(nullptr))) + 1, '\0');
        e->SendScintilla(B::SCI_GETWORDCHARS, 0UL, buf.data());
        return QByteArray(buf.constData());
    }();
    auto wordByte = [&chars](char c) { return (static_cast<unsigned char>(c) & 0x80) || chars.contains(c); };
    QSet<QByteArray> seen;
    QList<QByteArray> words;
    for (qsizetype i = 0; i < bytes.size();) {
        if (!wordByte(bytes.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < bytes.size() && wordByte(bytes.at(end)))
            ++end;
        const QByteArray word = bytes.mid(i, end - i);
        // The word being typed is no choice of its own.
        if (word.size() > prefix.size() && word.startsWith(prefix) && !seen.contains(word)) {
            seen.insert(word);
            words << word;
        }
        i = end;
    }
    if (words.isEmpty())
        return;
    std::sort(words.begin(), words.end());
    e->SendScintilla(B::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
    e->SendScintilla(B::SCI_AUTOCSHOW, static_cast<unsigned long>(prefix.size()), words.join('\n').constData());
}

} // namespace

void SetUpSampleEditor(TSynEdit* e, int dpiY, std::function<void()> contextHelp)
{
    // 13 pixels high; the editor takes sizes in points only (a pixel-sized
    // font reaches it as size -1), so the points are worked out here.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(13.0 * 72.0 / std::max(1, dpiY));
    e->setFont(mono);
    // The gutter: line numbers for three digits in "Terminal" (a fixed font
    // where it is missing) in the workspace colour, on the 3-D light colour
    // (the editor draws no gradient), with the hand cursor.
    e->setMarginType(0, QsciScintilla::NumberMargin);
    QFont gutter(QStringLiteral("Terminal"));
    gutter.setStyleHint(QFont::TypeWriter);
    gutter.setPointSizeF(mono.pointSizeF());
    e->setMarginsFont(gutter);
    e->setMarginsForegroundColor(
        ColorToQColor(StringToColor(QStringLiteral("clAppWorkSpace")).value_or(TColor(clSystemColor | 12))));
    e->setMarginsBackgroundColor(
        ColorToQColor(StringToColor(QStringLiteral("cl3DLight")).value_or(TColor(clSystemColor | 22))));
    e->setMarginWidth(0, QStringLiteral("0000"));
    e->SendScintilla(B::SCI_SETMARGINCURSORN, 0UL, kHandCursor);
    // Tab width 2; the Tab key is the editor's and, tabs to spaces, inserts
    // blanks.
    e->setTabWidth(2);
    e->setIndentationsUseTabs(false);
    e->setTabIndents(true);
    // Auto indent, smart tab delete, scrolling past the end of a line; the
    // editor's own Home goes to the first non-blank first, Alt with the
    // mouse or Alt+Shift with the arrows selects a column, a selection can
    // be dragged, and typing is undone a group at a time.
    e->setAutoIndent(true);
    e->setBackspaceUnindents(true);
    e->SetCaretPastEol(true);
    new TTrimTrailingBlanks(e);
    ScrollHint(e);
    // Ctrl+J completes from the sample's own words; Ctrl+F1 is the context
    // help (F1 is left to the window).
    QObject::connect(e, &TSynEdit::autoCompletionRequested, e, [e] { CompleteFromSample(e); });
    QObject::connect(e, &TSynEdit::commandProcessed, e, [contextHelp = std::move(contextHelp)](int command) {
        if (command == ecContextHelp && contextHelp)
            contextHelp();
    });
}

} // namespace zkl

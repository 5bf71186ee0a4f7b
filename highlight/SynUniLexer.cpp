#include "highlight/SynUniLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>

#include "platform/CodePage.h"

namespace zkl {

QColor SchemeColour(int32_t value, bool foreground)
{
    const QPalette pal = QApplication::palette();
    if (value >= 0 && value <= 0xFFFFFF)
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    if (value < 0) {
        switch (value & 0xFF) {
        case 5: return pal.color(QPalette::Base);             // window
        case 8: return pal.color(QPalette::Text);             // window text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);          // button face
        case 17: return pal.color(QPalette::PlaceholderText); // grey text
        case 18: return pal.color(QPalette::ButtonText);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: break;
        }
    }
    return pal.color(foreground ? QPalette::Text : QPalette::Base);
}

TSynUniLexer::TSynUniLexer(std::shared_ptr<THighlightScheme> scheme, QObject* parent)
    : QsciLexerCustom(parent), scheme_(std::move(scheme)), base_(QsciLexer::defaultFont())
{
    wordChars_ = scheme_->Syn().WordCharacters();
    appliedGeneration_ = scheme_->Generation();
    connect(scheme_.get(), &THighlightScheme::reloaded, this, &TSynUniLexer::Restyle);
    const TSynAttributes& root = scheme_->StyleLook(0);
    setDefaultColor(SchemeColour(root.Foreground, true));
    setDefaultPaper(SchemeColour(root.Background, false));
    setDefaultFont(base_);
}

TSynUniLexer::~TSynUniLexer() = default;

int TSynUniLexer::LookIndex(int style) const
{
    const int index = style < 32 ? style : (style >= 40 ? style - 8 : -1);
    return (index >= 0 && index < scheme_->StyleCount()) ? index : -1;
}

QString TSynUniLexer::description(int style) const
{
    const int i = LookIndex(style);
    if (i < 0)
        return {};
    const QString name = scheme_->StyleLook(i).Name;
    return name.isEmpty() ? QStringLiteral("Style %1").arg(style) : name;
}

QColor TSynUniLexer::defaultColor(int style) const
{
    const int i = LookIndex(style);
    return i < 0 ? QsciLexerCustom::defaultColor(style) : SchemeColour(scheme_->StyleLook(i).Foreground, true);
}

QColor TSynUniLexer::defaultPaper(int style) const
{
    const int i = LookIndex(style);
    return i < 0 ? QsciLexerCustom::defaultPaper(style) : SchemeColour(scheme_->StyleLook(i).Background, false);
}

QFont TSynUniLexer::defaultFont(int style) const
{
    const int i = LookIndex(style);
    QFont f = base_;
    if (i >= 0) {
        // Strike-out stays in the scheme; the editor does not draw it.
        const TFontStyles s = scheme_->StyleLook(i).Style;
        f.setBold(s & fsBold);
        f.setItalic(s & fsItalic);
        f.setUnderline(s & fsUnderline);
    }
    return f;
}

void TSynUniLexer::SetBaseFont(const QFont& font)
{
    base_ = font;
    setDefaultFont(font);
    ApplyStyles();
}

void TSynUniLexer::ApplyStyles()
{
    // Styles interned after the editor took the lexer reach it only through
    // these setters.
    for (int i = 0; i < scheme_->StyleCount(); ++i) {
        const int style = THighlightScheme::StyleNumber(i);
        setColor(defaultColor(style), style);
        setPaper(defaultPaper(style), style);
        setFont(defaultFont(style), style);
    }
    appliedGeneration_ = scheme_->Generation();
}

void TSynUniLexer::Restyle()
{
    wordChars_ = scheme_->Syn().WordCharacters();
    const TSynAttributes& root = scheme_->StyleLook(0);
    setDefaultColor(SchemeColour(root.Foreground, true));
    setDefaultPaper(SchemeColour(root.Background, false));
    ApplyStyles();
    if (QsciScintilla* ed = editor()) {
        // Stored line states belong to the old compiled scheme: start again
        // from line 0; what lies below the screen is styled when it shows.
        using B = QsciScintillaBase;
        ed->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
        const long first = ed->SendScintilla(B::SCI_GETFIRSTVISIBLELINE);
        const long shown = ed->SendScintilla(B::SCI_LINESONSCREEN);
        const long docLine = ed->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(first + shown + 1));
        const long upTo = ed->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(docLine));
        ed->SendScintilla(B::SCI_COLOURISE, 0UL, upTo);
        ed->viewport()->update();
    }
}

void TSynUniLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    if (appliedGeneration_ != scheme_->Generation())
        ApplyStyles();
    using B = QsciScintillaBase;
    const bool utf8 = ed->SendScintilla(B::SCI_GETCODEPAGE) == B::SC_CP_UTF8;
    const long docLen = ed->SendScintilla(B::SCI_GETLENGTH);
    const int firstLine = int(ed->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    // Styling that reaches the end of the text takes the empty line after the
    // last line end too: its fold level follows the line above it, however the
    // styling got there (a whole pass or a paint that starts on that line).
    const int lastLine = end >= docLen
        ? int(ed->lines()) - 1
        : int(ed->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max(start, end - 1))));
    int state = firstLine > 0 ? int(ed->SendScintilla(B::SCI_GETLINESTATE, static_cast<unsigned long>(firstLine - 1))) : 0;
    const long from = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    ed->SendScintilla(B::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);

    for (int line = firstLine; line <= lastLine; ++line) {
        const long ls = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long le = ed->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        long next = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
        if (next < le || line + 1 >= ed->lines())
            next = docLen;
        const long total = next - ls;
        const auto* p = reinterpret_cast<const unsigned char*>(
            ed->SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(ls), total));
        const int n = int(le - ls);

        // The line's bytes in the scheme's code page, one per character.
        cp_.clear();
        widths_.clear();
        if (!utf8) {
            cp_.assign(p, p + n);
            widths_.assign(size_t(n), 1);
        } else {
            int i = 0;
            while (i < n) {
                const unsigned char c = p[i];
                int w = 1;
                char32_t u = c;
                if (c >= 0xC0 && c < 0xE0 && i + 1 < n) {
                    w = 2;
                    u = char32_t(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
                } else if (c >= 0xE0 && c < 0xF0 && i + 2 < n) {
                    w = 3;
                    u = char32_t(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
                } else if (c >= 0xF0 && i + 3 < n) {
                    w = 4;
                    u = 0xFFFD;
                } else if (c >= 0x80) {
                    u = 0xFFFD;
                }
                unsigned char b = static_cast<unsigned char>(u);
                if (u >= 0x80 && (u > 0xFFFF || !UnicodeToCp1251(char16_t(u), b)))
                    b = '?';
                cp_.push_back(b);
                widths_.push_back(static_cast<unsigned char>(w));
                i += w;
            }
        }
        styles_.resize(cp_.size() + 1);
        const auto r = scheme_->StyleLine(cp_.data(), int(cp_.size()), state, styles_.data());

        out_.resize(size_t(total));
        size_t o = 0;
        for (size_t k = 0; k < cp_.size(); ++k)
            for (int w = 0; w < widths_[k]; ++w)
                out_[o++] = char(styles_[k]);
        const char eolStyle = char(scheme_->DefaultStyle());
        while (o < size_t(total))
            out_[o++] = eolStyle;
        ed->SendScintilla(B::SCI_SETSTYLINGEX, static_cast<unsigned long>(total), out_.data());
        ed->SendScintilla(B::SCI_SETLINESTATE, static_cast<unsigned long>(line), long(r.State));
        ed->SendScintilla(B::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), long(r.FoldLevel));
        state = r.State;
    }
}

TSynUniLexer* AttachHighlighter(QsciScintilla* editor, std::shared_ptr<THighlightScheme> scheme)
{
    QsciLexer* old = editor->lexer();
    if (!scheme) {
        editor->setLexer(nullptr);
        if (old && old->parent() == editor)
            old->deleteLater();
        return nullptr;
    }
    auto* lexer = new TSynUniLexer(std::move(scheme), editor);
    lexer->SetBaseFont(editor->font());
    editor->setLexer(lexer);
    if (old && old->parent() == editor)
        old->deleteLater();
    return lexer;
}

} // namespace zkl

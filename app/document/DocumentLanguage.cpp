// The document window's language and scheme, and how the editor is coloured
// from it. Kept apart from the rest of the window: everything that knows the
// highlighter's classes stays in this file.
#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "highlight/HighlightScheme.h"
#include "highlight/LangCodes.h"
#include "highlight/SynUniHighlighter.h"
#include "highlight/SynUniLexer.h"
#include "platform/MessageBox.h"

#include <QFileInfo>

#include <vector>

namespace zkl {

TSynUniSyn* CreateHighlighter(QObject* parent)
{
    return new TSynUniSyn(parent);
}

int TfmEditor::LangCode() const
{
    return SynUniSyn->Tag;
}

namespace {

// The font the user chose for the editor: the options put it into the
// editor's default style (a lexer's styles are built on it).
QFont EditorBaseFont(TSynEdit* e)
{
    using B = QsciScintillaBase;
    char family[256] = {};
    e->SendScintilla(B::SCI_STYLEGETFONT, B::STYLE_DEFAULT, family);
    QFont font = e->font();
    if (family[0])
        font.setFamily(QString::fromUtf8(family));
    const long size = e->SendScintilla(B::SCI_STYLEGETSIZE, B::STYLE_DEFAULT);
    if (size > 0)
        font.setPointSize(int(size));
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// The editor's own styles (gutter numbers, matched braces, indent guides,
// ...) belong to the options. Attaching a lexer or clearing the styles
// resets them, so they are kept across.
class TPredefinedStyles {
public:
    explicit TPredefinedStyles(TSynEdit* e) : e_(e)
    {
        using B = QsciScintillaBase;
        for (int s = B::STYLE_LINENUMBER; s <= B::STYLE_LASTPREDEFINED; ++s) {
            Saved v;
            const auto n = static_cast<unsigned long>(s);
            e->SendScintilla(B::SCI_STYLEGETFONT, n, v.font);
            v.size = e->SendScintilla(B::SCI_STYLEGETSIZE, n);
            v.fore = e->SendScintilla(B::SCI_STYLEGETFORE, n);
            v.back = e->SendScintilla(B::SCI_STYLEGETBACK, n);
            v.bold = e->SendScintilla(B::SCI_STYLEGETBOLD, n);
            v.italic = e->SendScintilla(B::SCI_STYLEGETITALIC, n);
            v.underline = e->SendScintilla(B::SCI_STYLEGETUNDERLINE, n);
            saved_.push_back(v);
        }
    }
    ~TPredefinedStyles()
    {
        using B = QsciScintillaBase;
        int s = B::STYLE_LINENUMBER;
        for (const Saved& v : saved_) {
            const auto n = static_cast<unsigned long>(s++);
            if (v.font[0])
                e_->SendScintilla(B::SCI_STYLESETFONT, n, v.font);
            e_->SendScintilla(B::SCI_STYLESETSIZE, n, v.size);
            e_->SendScintilla(B::SCI_STYLESETFORE, n, v.fore);
            e_->SendScintilla(B::SCI_STYLESETBACK, n, v.back);
            e_->SendScintilla(B::SCI_STYLESETBOLD, n, v.bold);
            e_->SendScintilla(B::SCI_STYLESETITALIC, n, v.italic);
            e_->SendScintilla(B::SCI_STYLESETUNDERLINE, n, v.underline);
        }
    }

private:
    struct Saved {
        char font[256] = {};
        long size = 0, fore = 0, back = 0, bold = 0, italic = 0, underline = 0;
    };
    TSynEdit* e_;
    std::vector<Saved> saved_;
};

// A scheme file that is there but cannot be read leaves its documents
// uncoloured; the user hears of it once per file and run, with the reason.
void ReportBrokenScheme(int code, const QString& error, QWidget* parent)
{
    const QString file = SchemeFileByCode(code, SchemesDir());
    if (error.isEmpty() || file.isEmpty() || !FirstReportOfScheme(file))
        return;
    ShowMessage(MsgKind::Warning,
                FormatText(QStringLiteral("Не удалось прочитать схему подсветки \"%s\" из файла\n\r%s\n\r\n\rПричина: %s\n\r\n\r"
                                          "Документы этого языка будут показаны без подсветки."),
                           {QFileInfo(file).completeBaseName(), file, error}),
                MsgButtons::Ok, parent);
}

} // namespace

void TfmEditor::SetLanguage(int code)
{
    // The one place where a document's language and the scheme of that
    // language are attached to its editor. A scheme that is missing, or
    // that cannot be read, leaves the document without one (code 0). The
    // rules live in the one compiled scheme of the language, shared by its
    // documents; holding it across the attach keeps it compiled once.
    QString error;
    const std::shared_ptr<THighlightScheme> scheme = SharedSchemeFor(code, SchemesDir(), &error);
    HighlighterEnabled = scheme != nullptr;
    SynUniSyn->Tag = HighlighterEnabled ? code : 0;
    ReapplyHighlighter();
    ReportBrokenScheme(code, error, this);
}

void TfmEditor::ReloadScheme()
{
    // The scheme file changed (the designer saved it): the shared compiled
    // scheme reloads and restyles every document of the language from
    // line 0. A file that cannot be read leaves this one uncoloured.
    const int code = SynUniSyn->Tag;
    HighlighterEnabled = false;
    QString error;
    if (const auto scheme = SharedSchemeFor(code, SchemesDir(), &error)) {
        try {
            scheme->Reload(SchemeFileByCode(code, SchemesDir()));
            HighlighterEnabled = true;
        } catch (const ESynUniError& e) {
            error = e.message();
        }
    }
    ReapplyHighlighter();
    ReportBrokenScheme(code, error, this);
}

void TfmEditor::ReapplyHighlighter()
{
    std::shared_ptr<THighlightScheme> scheme;
    if (HighlighterEnabled && SynUniSyn->Tag > 0)
        scheme = SharedSchemeFor(SynUniSyn->Tag, SchemesDir());
    const QFont font = EditorBaseFont(seEditor);
    const TPredefinedStyles keep(seEditor);
    auto* current = qobject_cast<TSynUniLexer*>(seEditor->lexer());
    if (scheme && current && current->Scheme() == scheme) {
        // The same scheme: only the user's font may have changed, and the
        // options' STYLECLEARALL has put every style back to the default.
        current->SetBaseFont(font);
        current->RestyleShown();
    } else {
        TSynUniLexer* lexer = AttachHighlighter(seEditor, scheme);
        if (lexer) {
            lexer->SetBaseFont(font);
        } else {
            // Plain text: the user's font in every style, nothing coloured.
            seEditor->setFont(font);
            using B = QsciScintillaBase;
            seEditor->SendScintilla(B::SCI_STYLESETFONT, B::STYLE_DEFAULT, font.family().toUtf8().constData());
            seEditor->SendScintilla(B::SCI_STYLESETSIZE, B::STYLE_DEFAULT, font.pointSize());
            seEditor->SendScintilla(B::SCI_STYLECLEARALL);
            seEditor->SendScintilla(B::SCI_CLEARDOCUMENTSTYLE);
        }
    }
    seEditor->viewport()->update();
}

void TfmEditor::CollapseAllFolds()
{
    zkl::CollapseAllFolds(seEditor);
}

namespace {

bool IsFoldHeader(TSynEdit* e, unsigned long line)
{
    return e->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
}

} // namespace

void CollapseAllFolds(TSynEdit* e)
{
    // Fold levels are set as lines are styled, and lines are styled when they
    // are shown: style the whole text first, so that folds below the screen
    // exist before they are collapsed.
    using B = QsciScintillaBase;
    e->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    // The outermost folds in one step: folding line by line updates the
    // scroll bars and the view at every fold, seconds on a big page.
    e->SendScintilla(B::SCI_FOLDALL, 0UL /* SC_FOLDACTION_CONTRACT */);
    // Every node, nested ones too: expanding an outer fold shows its inner
    // folds collapsed. A fold that no outer one hides (its level starts
    // above the outermost) is folded as a line of its own.
    const int lines = e->lines();
    for (int line = 0; line < lines; ++line) {
        const auto at = static_cast<unsigned long>(line);
        if (!IsFoldHeader(e, at))
            continue;
        if (e->SendScintilla(B::SCI_GETLINEVISIBLE, at) && line + 1 < lines
            && e->SendScintilla(B::SCI_GETLINEVISIBLE, at + 1))
            e->SendScintilla(B::SCI_FOLDLINE, at, 0L /* SC_FOLDACTION_CONTRACT */);
        else
            e->SendScintilla(B::SCI_SETFOLDEXPANDED, at, 0L);
    }
    // A caret left on a hidden line would take the next keys out of sight:
    // it goes to the end of the shown line that folds it.
    const auto caretLine = static_cast<unsigned long>(
        e->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(e->SendScintilla(B::SCI_GETCURRENTPOS))));
    long shown = long(caretLine);
    while (shown > 0 && !e->SendScintilla(B::SCI_GETLINEVISIBLE, static_cast<unsigned long>(shown))) {
        const long parent = e->SendScintilla(B::SCI_GETFOLDPARENT, static_cast<unsigned long>(shown));
        shown = parent >= 0 && parent < shown ? parent : shown - 1;
    }
    if (shown != long(caretLine))
        e->SendScintilla(B::SCI_GOTOPOS, e->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(shown)));
}

void ExpandAllFolds(TSynEdit* e)
{
    // Every line shown in one step and every node marked open; nothing is
    // styled (only styled lines can have been folded).
    using B = QsciScintillaBase;
    const int lines = e->lines();
    e->SendScintilla(B::SCI_SHOWLINES, 0UL, long(lines - 1));
    for (unsigned long line = 0; line < static_cast<unsigned long>(lines); ++line)
        if (IsFoldHeader(e, line))
            e->SendScintilla(B::SCI_SETFOLDEXPANDED, line, 1L);
}

} // namespace zkl

#include "app/tools/EditingToolHooks.h"

#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/CodeCheckCommand.h"
#include "app/tools/CompareFilesDialog.h"
#include "app/tools/AutoCorrectTools.h"
#include "app/tools/MacroCommands.h"
#include "app/tools/MacroRecorder.h"
#include "app/tools/SnippetEditorDialog.h"
#include "app/tools/UserTextDialogs.h"
#include "app/tools/TextToolDialogs.h"
#include "core/editor/SynEdit.h"
#include "highlight/Exporters.h"
#include "tools/CaseChange.h"
#include "tools/CodePageConvertor.h"
#include "tools/CommentText.h"
#include "tools/LineMarks.h"
#include "tools/Recode.h"
#include "tools/Transliteration.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPalette>
#include <QPointer>
#include <Qsci/qscilexer.h>

namespace zkl {

namespace {

// Markers that belong to a line: the bookmarks and the line marks.
constexpr int kLastKeptMarker = mkError;

struct TLineMarkers {
    int Line = 0; // 0-based
    unsigned Mask = 0;
};

QString SelectedText(TfmEditor* w)
{
    return w ? w->seEditor->SelText() : QString();
}

} // namespace

void ReplaceSelectionWith(TfmEditor* window, const QString& text)
{
    if (!window || text.isEmpty())
        return;
    TSynEdit* e = window->seEditor;
    // A read-only document is neither changed nor marked modified.
    if (e->ReadOnly())
        return;
    const int firstLine = e->LineOfIndex(e->SelStart()) - 1;
    const int lastLine = e->LineOfIndex(e->SelEnd()) - 1;
    // Replacing several lines gathers their markers on the first one (or
    // drops them); each goes back to its line by its offset in the
    // selection, onto the new text's last line when the text got shorter.
    QList<TLineMarkers> saved;
    int column[kBookmarkCount];
    for (int n = 0; n < kBookmarkCount; ++n)
        column[n] = e->BookmarkColumn(n);
    for (int line = firstLine; line <= lastLine; ++line)
        saved.append({line, unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line)) &
                                ((2u << kLastKeptMarker) - 1)});
    auto replace = [&] {
        e->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
        InsertAtCaret(window, text, true);
        e->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    };
    // A recording macro would keep the result as typed text, merged with the
    // typing around it: the tools' own changes are not recorded.
    if (TMacroRecorder* rec = MacroRecorderOf(fmZKLMain))
        rec->Unrecorded(replace);
    else
        replace();
    if (lastLine == firstLine)
        return;
    const int newLast = e->LineOfIndex(e->SelEnd()) - 1;
    QList<unsigned> wanted(newLast - firstLine + 1, 0u);
    for (const TLineMarkers& m : saved)
        wanted[std::min(m.Line, newLast) - firstLine] |= m.Mask;
    for (int i = 0; i < wanted.size(); ++i) {
        const int line = firstLine + i;
        bool lineMarkKept = false; // one line mark a line, as the gutter keeps them
        for (int n = 0; n <= kLastKeptMarker; ++n) {
            bool want = wanted[i] & (1u << n);
            if (n < kBookmarkCount) {
                if (want && e->BookmarkLine(n) != line + 1)
                    e->SetBookmark(n, line + 1, column[n]);
                continue;
            }
            want = want && !lineMarkKept;
            lineMarkKept = lineMarkKept || want;
            const bool has = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line)) & (1u << n);
            if (want && !has)
                e->SendScintilla(QsciScintillaBase::SCI_MARKERADD, line, n);
            else if (!want && has)
                e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, line, n);
        }
    }
    window->RefreshSpecialLines();
}

namespace {

void ChangeTextCase(TfmZKLMain* main)
{
    QPointer<TfmEditor> w = main->ActiveDocWindow();
    if (!w || w->seEditor->SelLength() == 0)
        return;
    TfmChangeCase dialog(main);
    dialog.SelectChoice(main->LastCaseChoice);
    if (dialog.exec() != QDialog::Accepted)
        return;
    main->LastCaseChoice = dialog.ConfirmedChoice;
    w = main->ActiveDocWindow();
    const int choice = dialog.CheckedIndex();
    if (!w || choice < 0)
        return;
    RunMacroCommand(w->seEditor, QStringLiteral("dxChangeTextCase"), {choice});
}

void CommentSelection(TfmZKLMain* main)
{
    QPointer<TfmEditor> w = main->ActiveDocWindow();
    if (!w || w->seEditor->SelLength() == 0)
        return;
    const TCommentStyleFound found = DetectCommentStyle(SelectedText(w));
    TfmComment dialog(main, found.Found, found.Found ? found.Style : main->CommentStyle);
    if (dialog.exec() != QDialog::Accepted)
        return;
    w = main->ActiveDocWindow();
    if (!w)
        return;
    const int style = dialog.Style();
    if (!dialog.Uncomment)
        main->CommentStyle = style;
    RunMacroCommand(w->seEditor, QStringLiteral("dxComment"), {style, dialog.Uncomment ? 1 : 0});
}

void RecodeSelection(TfmZKLMain* main)
{
    QPointer<TfmEditor> w = main->ActiveDocWindow();
    if (!w || w->seEditor->SelLength() == 0)
        return;
    TfmRecode dialog(main);
    if (dialog.exec() != QDialog::Accepted)
        return;
    w = main->ActiveDocWindow();
    const int choice = dialog.CheckedIndex();
    if (!w || choice < 0)
        return;
    RunMacroCommand(w->seEditor, QStringLiteral("dxRecode"),
                    {choice, dialog.peCPageFrom->currentIndex(), dialog.peCPageTo->currentIndex()});
}

enum class TExportFormat { Html, Rtf, Tex };

void CopyAs(TfmZKLMain* main, TExportFormat format)
{
    TfmEditor* w = main->ActiveDocWindow();
    if (!w)
        return;
    TSynEdit* e = w->seEditor;
    QsciLexer* lexer = e->lexer();
    if (!lexer)
        return;
    long a = e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    long b = e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    if (a == b) {
        a = 0;
        b = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    }
    if (a >= b)
        return;
    // Styling is lazy: lines never shown would export unstyled.
    e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    const QByteArray utf8 = e->Utf8Bytes(a, b);
    QByteArray styles(utf8.size(), '\0');
    int maxStyle = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const int s = int(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(a + i)));
        styles[i] = char(s);
        maxStyle = std::max(maxStyle, s);
    }
    QList<TExportStyle> looks;
    for (int s = 0; s <= maxStyle; ++s) {
        const QFont f = lexer->font(s);
        looks.append({lexer->color(s), lexer->paper(s), f.bold(), f.italic(), f.underline()});
    }
    TExportOptions options;
    options.Title = DocKey(w);
    options.Background = QApplication::palette().color(QPalette::Base);
    options.UseBackground = format == TExportFormat::Html;
    const TStyledText text = StyledTextFromUtf8(utf8, styles);
    const QString out = format == TExportFormat::Html  ? ExportHtml(text, looks, options)
                        : format == TExportFormat::Rtf ? ExportRtf(text, looks, options)
                                                       : ExportTex(text, looks, options);
    if (!out.isEmpty())
        QApplication::clipboard()->setText(out);
}

bool InRange(long long v, long long low, long long high) { return v >= low && v <= high; }

// The text tools as a macro runs them, by hand and when played: each
// rewrites the selection of the document it is run in.
void AddToolMacroCommands()
{
    using TArgs = const QList<long long>&;
    auto rewrite = [](TSynEdit* e, const std::function<QString(const QString&)>& transform) {
        TfmEditor* w = WindowOfEditor(e);
        if (!w || e->SelLength() == 0)
            return false;
        ReplaceSelectionWith(w, transform(SelectedText(w)));
        return true;
    };
    // All seven case choices go through one map that stays inside
    // Windows-1251: the editor's own block commands would write characters
    // the document's code page lacks ("µ" to Greek capital mu).
    TMacroRecorder::SetCommand(QStringLiteral("dxChangeTextCase"), [rewrite](TSynEdit* e, TArgs a) {
        const int kChoices = int(TCaseChoice::TagsLower) + 1;
        return InRange(a.at(0), 0, kChoices - 1)
               && rewrite(e, [c = TCaseChoice(a.at(0))](const QString& t) { return ChangeCase(t, c); });
    });
    TMacroRecorder::SetCommand(QStringLiteral("dxComment"), [rewrite](TSynEdit* e, TArgs a) {
        const int style = int(a.at(0));
        const bool uncomment = a.at(1) != 0;
        return InRange(a.at(0), 1, 5) && InRange(a.at(1), 0, 1) && rewrite(e, [style, uncomment](const QString& t) {
                   return uncomment ? UncommentText(t, style) : CommentText(t, style);
               });
    });
    TMacroRecorder::SetCommand(QStringLiteral("dxRecode"), [rewrite](TSynEdit* e, TArgs a) {
        const int kChoices = int(TRecodeChoice::CodePages) + 1;
        if (!InRange(a.at(0), 0, kChoices - 1) || !InRange(a.at(1), cpALT, cpWIN) || !InRange(a.at(2), cpALT, cpWIN))
            return false;
        return rewrite(e, [a](const QString& t) {
            return RecodeText(t, TRecodeChoice(a.at(0)), int(a.at(1)), int(a.at(2)));
        });
    });
    TMacroRecorder::SetCommand(QStringLiteral("dxRus2Eng"), [rewrite](TSynEdit* e, TArgs) {
        return rewrite(e, Transliterate);
    });
    TMacroRecorder::SetCommand(QStringLiteral("dxChangeLayout2Rus"), [rewrite](TSynEdit* e, TArgs) {
        return rewrite(e, [](const QString& t) { return SwapLayout(t, true); });
    });
    TMacroRecorder::SetCommand(QStringLiteral("dxChangeLayout2Eng"), [rewrite](TSynEdit* e, TArgs) {
        return rewrite(e, [](const QString& t) { return SwapLayout(t, false); });
    });
}

} // namespace

void InstallEditingTools(TfmZKLMain* main)
{
    if (!main)
        return;
    auto on = [main](const char* name, std::function<void()> handler) {
        main->SetCommand(QString::fromLatin1(name), std::move(handler));
    };
    on("dxChangeTextCase", [main] { ChangeTextCase(main); });
    on("dxComment", [main] { CommentSelection(main); });
    on("dxRecode", [main] { RecodeSelection(main); });
    for (const char* name : {"dxRus2Eng", "dxChangeLayout2Rus", "dxChangeLayout2Eng"})
        on(name, [main, name] {
            if (TfmEditor* w = main->ActiveDocWindow())
                RunMacroCommand(w->seEditor, QString::fromLatin1(name), {});
        });
    AddToolMacroCommands();
    on("dxCopyAsHTML", [main] { CopyAs(main, TExportFormat::Html); });
    on("dxCopyAsRTF", [main] { CopyAs(main, TExportFormat::Rtf); });
    on("dxCopyAsTex", [main] { CopyAs(main, TExportFormat::Tex); });
    InstallCodeCheck(main);
    InstallCompareFiles(main);
    InstallMacroTools(main);
    InstallAutoCorrect(main);
    InstallUserTextTools(main);
    InstallSnippetEditor(main);
}

} // namespace zkl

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
#include "core/LongWork.h"
#include "core/editor/SynEdit.h"
#include "app/files/Saving.h"
#include "core/editor/TextFormat.h"
#include "highlight/Exporters.h"
#include "highlight/SynUniLexer.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "tools/CaseChange.h"
#include "tools/CodePageConvertor.h"
#include "tools/CommentText.h"
#include "tools/LineMarks.h"
#include "tools/Recode.h"
#include "tools/SelectionRewrite.h"
#include "tools/Transliteration.h"

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <cstring>
#include <memory>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <functional>
#include <map>
#include <optional>
#include <Qsci/qscilexer.h>

namespace zkl {

namespace {

QString SelectedText(TfmEditor* w)
{
    return w ? w->seEditor->SelText() : QString();
}

void RunUnrecorded(const std::function<void()>& change)
{
    // A recording macro would keep the result as typed text, merged with the
    // typing around it: the tools' own changes are not recorded.
    if (TMacroRecorder* rec = MacroRecorderOf(fmZKLMain))
        rec->Unrecorded(change);
    else
        change();
}


// A replacement never starts or ends inside a character.
bool CharStart(const QByteArray& b, qsizetype i)
{
    return i >= b.size() || (static_cast<unsigned char>(b.at(i)) & 0xC0) != 0x80;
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
    TKeptMarkers markers(e, firstLine, lastLine);
    RunUnrecorded([&] {
        e->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
        InsertAtCaret(window, text, true);
        e->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    });
    if (lastLine == firstLine)
        return;
    markers.Restore(e->LineOfIndex(e->SelEnd()) - 1);
    window->RefreshSpecialLines();
}

namespace {

// The start of the selected text as far as its comment style shows: the
// blanks and line breaks first and some bytes after them (a cut character
// at the end is no marker), read a slice at a time rather than the whole
// of a big selection.
QString SelectionHead(TSynEdit* e, long* solidAt = nullptr)
{
    constexpr long kSlice = 4096;
    constexpr qsizetype kEnough = 16; // bytes from the first solid one on: more than any marker
    const QByteArray lineBreak = e->LineBreak().toUtf8();
    const std::vector<TSynEdit::SelRange> ranges = e->SelRanges();
    QByteArray head;
    qsizetype solid = -1, scanned = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            head += lineBreak; // as the pieces of a block are joined
        for (long a = ranges[i].Start; a < ranges[i].End; a += kSlice) {
            const qsizetype base = head.size();
            head += e->Utf8Bytes(a, qMin<long>(ranges[i].End, a + kSlice));
            for (; solid < 0 && scanned < head.size(); ++scanned)
                if (static_cast<unsigned char>(head.at(scanned)) > 0x20) {
                    solid = scanned;
                    if (solidAt)
                        *solidAt = a + long(solid - base);
                }
            if (solid >= 0 && head.size() >= solid + kEnough)
                return QString::fromUtf8(head.left(solid + kEnough));
        }
    }
    return QString::fromUtf8(head);
}

// Whether the marker of comment style `style` at editor position `at` opens
// a comment where it stands, as the document's highlighter reads it: a PHP
// array line that begins with a quoted key is no VBScript comment, nor a CSS
// selector "#id" a Perl one. Without a highlighter the text alone decides.
// The carried schemes name their comment ranges in Russian; those imported
// from other editors' syntax files (and many a user's) in English.
bool MarkerOpensComment(TSynEdit* e, long at, int style)
{
    auto* lexer = qobject_cast<TSynUniLexer*>(e->lexer());
    if (!lexer || at < 0)
        return true;
    static const int kMarkerLength[] = {1, 2, 2, 4, 1};
    if (style < 1 || style > 5)
        return false;
    for (const QString& name : lexer->RangeNamesBefore(at + kMarkerLength[style - 1]))
        if (name.contains(QStringLiteral("комментари"), Qt::CaseInsensitive)
            || name.contains(QStringLiteral("comment"), Qt::CaseInsensitive))
            return true;
    return false;
}

// Nothing selected: no stream selection and no block with a character in it.
bool NothingSelected(TSynEdit* e)
{
    return e->SelRanges().empty();
}

} // namespace

namespace {

int g_toolProgressDelayMs = 300;

// From this size on, a tool's rewrite runs off the window's thread.
constexpr qsizetype kRewriteAside = 1 << 20;

} // namespace

void TransformSelection(TfmEditor* window, const std::function<QString(const QString&)>& transform)
{
    if (!window)
        return;
    TSynEdit* e = window->seEditor;
    if (e->ReadOnly())
        return;
    const std::vector<TSynEdit::SelRange> ranges = e->SelRanges();
    if (ranges.empty())
        return;
    // The selection read once, the tool run on it (off the window's thread
    // for a big one, with a progress window that can stop it) and the
    // result put back as one replacement.
    TRewriteInput in;
    in.Column = e->ColumnSelection();
    in.LineBreak = e->LineBreak();
    in.Cp1251 = e->Encoding() == TTextEncoding::Cp1251;
    const long spanStart = ranges.front().Start, spanEnd = ranges.back().End;
    in.Span = e->Utf8Bytes(spanStart, spanEnd);
    in.Pieces.reserve(ranges.size());
    for (const TSynEdit::SelRange& r : ranges)
        in.Pieces.push_back({r.Start - spanStart, r.End - spanStart, r.StartVirtual});
    TRewriteResult out;
    QPointer<TfmEditor> alive(window);
    std::optional<TLongWork> work;
    if (in.Span.size() < kRewriteAside) {
        out = RewriteSelection(in, transform, std::atomic_bool(false));
    } else {
        work.emplace(fmZKLMain, QStringLiteral("Выделенный текст"), QStringLiteral("Обработка выделенного текста..."),
                     QStringLiteral("fmToolProgress"), g_toolProgressDelayMs);
        // Input waits meanwhile: nothing edits the text under the tool.
        if (!work->RunAside([&](const std::atomic_bool& stop) { out = RewriteSelection(in, transform, stop); })
            || !alive)
            return;
    }
    if (!out.Refused.isEmpty()) {
        e->Accepts(out.Refused); // tells the user, as typing it would
        return;
    }
    if (!out.Changed)
        return;
    // Only what differs is replaced: the undo history keeps no second copy
    // of an unchanged head and tail.
    const QByteArray& was = in.Span;
    const QByteArray& now = out.Span;
    qsizetype head = 0;
    const qsizetype shorter = qMin(was.size(), now.size());
    while (head < shorter && was.at(head) == now.at(head))
        ++head;
    while (head > 0 && !(CharStart(was, head) && CharStart(now, head)))
        --head;
    qsizetype tail = 0;
    while (tail < shorter - head && was.at(was.size() - 1 - tail) == now.at(now.size() - 1 - tail))
        ++tail;
    while (tail > 0 && !(CharStart(was, was.size() - tail) && CharStart(now, now.size() - tail)))
        --tail;
    // A selection the tool left as it was is not written: the document
    // stays unmodified, as the text is.
    if (was == now) {
        FocusEditor(e);
        window->SetPage(0);
        return;
    }
    const int firstLine = int(e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, spanStart));
    const int lastLine = int(e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, spanEnd));
    TKeptMarkers markers(e, firstLine, lastLine);
    if (work)
        work->Finishing(QStringLiteral("Запись результата в документ..."));
    RunUnrecorded([&] {
        if (head < was.size() - tail || head < now.size() - tail)
            e->ReplaceBytes(int(spanStart + head), int(spanEnd - tail), now.mid(head, now.size() - tail - head));
        // The result selected: a stream whole, a block as a block.
        if (!in.Column) {
            e->SendScintilla(QsciScintillaBase::SCI_SETSEL, spanStart, long(spanStart + now.size()));
            return;
        }
        long shift = 0;
        std::vector<TSynEdit::SelRange> placed;
        for (size_t i = 0; i < ranges.size(); ++i) {
            const TSynEdit::SelRange& r = ranges[i];
            const long start = r.Start + shift;
            const qsizetype size = out.PieceSizes[i];
            if (size == 0)
                placed.push_back({int(start), int(start), r.StartVirtual, r.Start == r.End ? r.EndVirtual : r.StartVirtual});
            else
                placed.push_back({int(start), int(start + size), 0, 0});
            shift += long(size) - (r.End - r.Start);
        }
        e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, placed.front().Start);
        e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, placed.front().StartVirtual);
        e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, placed.back().End);
        e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, placed.back().EndVirtual);
    });
    markers.Restore(int(e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(spanStart + now.size()))));
    FocusEditor(e);
    window->SetPage(0);
    window->RefreshSpecialLines();
}

void SetToolProgressDelay(int ms)
{
    g_toolProgressDelayMs = qMax(0, ms);
    TSynEdit::SetLongWorkDelay(ms);
}

namespace {

TCaseMap CaseMapOf(TfmEditor* w)
{
    return w->seEditor->Encoding() == TTextEncoding::Utf8 ? TCaseMap::Unicode : TCaseMap::Cp1251;
}

void ChangeTextCase(TfmZKLMain* main)
{
    QPointer<TfmEditor> w = main->ActiveDocWindow();
    if (!w || NothingSelected(w->seEditor))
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
    if (!w || NothingSelected(w->seEditor))
        return;
    long markerAt = -1;
    TCommentStyleFound found = DetectCommentStyle(SelectionHead(w->seEditor, &markerAt));
    if (found.Found && !MarkerOpensComment(w->seEditor, markerAt, found.Style))
        found = {};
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

// The whole text selected as one stream.
bool WholeDocumentSelected(TSynEdit* e)
{
    return !e->ColumnSelection() && e->SelStart() == 0 && e->SelEnd() == e->TextLength();
}

// Text whose Windows-1251 bytes already read as UTF-8 (with characters
// beyond ASCII): encoding it again would garble it.
bool AlreadyUtf8(const QString& text)
{
    qsizetype bad = -1;
    const QByteArray bytes = EncodeCp1251(text, &bad);
    return bad < 0 && ScanText(bytes).Format.Encoding == TTextEncoding::Utf8;
}

// The recodes between Windows-1251 and UTF-8 that concern the document's
// own code page: the whole document changes the code page it is kept and
// saved in (its text shown as it was), and what would encode UTF-8 twice is
// refused. True when the command is done with.
bool RecodeCodePage(TfmEditor* w, TRecodeChoice choice)
{
    TSynEdit* e = w->seEditor;
    const bool utf8Doc = e->Encoding() == TTextEncoding::Utf8;
    if (choice == TRecodeChoice::AnsiToUtf8) {
        if (utf8Doc) {
            ShowMessage(MsgKind::Warning,
                        QStringLiteral("Документ уже в кодировке UTF-8!\n\rПовторное перекодирование испортило бы текст."),
                        MsgButtons::Ok, w);
            return true;
        }
        if (AlreadyUtf8(SelectedText(w))) {
            ShowMessage(MsgKind::Warning,
                        QStringLiteral("Выделенный текст уже в кодировке UTF-8!\n\rПовторное перекодирование испортило бы его."),
                        MsgButtons::Ok, w);
            return true;
        }
        if (!WholeDocumentSelected(e) || e->ReadOnly())
            return false;
        RunUnrecorded([e] { e->ChangeEncoding(TTextEncoding::Utf8); });
        return true;
    }
    if (choice != TRecodeChoice::Utf8ToAnsi || !utf8Doc || !WholeDocumentSelected(e) || e->ReadOnly())
        return false;
    if (const std::optional<TUnsavableChar> bad = FindUnsavableChar(e->Text())) {
        ShowMessage(MsgKind::Warning,
                    FormatText(QStringLiteral("Документ нельзя перевести в кодировку Windows-1251: символа \"%s\" "
                                              "в строке %s в ней нет!"),
                               {bad->Char, QString::number(bad->Line)}),
                    MsgButtons::Ok, w);
        return true;
    }
    RunUnrecorded([e] { e->ChangeEncoding(TTextEncoding::Cp1251); });
    return true;
}

void RecodeSelection(TfmZKLMain* main)
{
    QPointer<TfmEditor> w = main->ActiveDocWindow();
    if (!w || NothingSelected(w->seEditor))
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

int g_copyProgressDelayMs = 300;

// Styling is lazy: lines never shown would export unstyled. Styled here up
// to `end` a piece at a time; false when stopped.
bool StyleUpTo(TSynEdit* e, long end, TLongWork& progress, qsizetype total)
{
    constexpr long kStep = 512 * 1024;
    long styled = e->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    while (styled < end) {
        const long next = qMin(end, styled + kStep);
        e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, styled, next);
        const long now = e->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        styled = now > styled ? now : next;
        // Styling is the first half of the work, reading the second.
        if (!progress.Step(qMin<qsizetype>(styled, total) / 2, total))
            return false;
    }
    return true;
}

void CopyAs(TfmZKLMain* main, TExportFormat format)
{
    QPointer<TfmEditor> w = main->ActiveDocWindow();
    if (!w)
        return;
    TSynEdit* e = w->seEditor;
    // The selection's pieces (a column block's lines), else the whole text.
    std::vector<TSynEdit::SelRange> ranges = e->SelRanges();
    if (ranges.empty())
        ranges.push_back({0, int(e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)), 0, 0});
    const bool empty = std::all_of(ranges.begin(), ranges.end(), [](const auto& r) { return r.Start == r.End; });
    if (empty)
        return;
    QsciLexer* lexer = e->lexer();
    const long end = ranges.back().End;
    qsizetype total = 0;
    for (const auto& r : ranges)
        total += qMax(0, r.End - r.Start);
    const bool longWork = end > 1024 * 1024;
    if (longWork)
        main->ShowProgressMessage(QStringLiteral("Копирование..."));
    auto hideProgress = qScopeGuard([&] {
        if (longWork)
            main->ShowProgressMessage(QString());
    });
    // A window after a moment, whose "&Отмена" stops the copy (nothing
    // reaches the clipboard then), as a long replace does.
    TLongWork progress(main, QStringLiteral("Копирование"), QStringLiteral("Копирование..."),
                       QStringLiteral("fmCopyProgress"), g_copyProgressDelayMs);
    if (lexer && !StyleUpTo(e, end, progress, end))
        return;
    // Text and styles read in bulk a piece at a time, into one buffer each.
    constexpr long kPiece = 1 << 20;
    const QByteArray lineBreak = e->LineBreak().toUtf8();
    QByteArray utf8(total + qsizetype(ranges.size()) * lineBreak.size(), Qt::Uninitialized);
    QByteArray styles(utf8.size(), '\0');
    char* text = utf8.data();
    char* style = styles.data();
    qsizetype at = 0, done = 0;
    QByteArray styled;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) {
            std::memcpy(text + at, lineBreak.constData(), size_t(lineBreak.size()));
            at += lineBreak.size();
        }
        for (long a = ranges[i].Start; a < ranges[i].End; a += kPiece) {
            const long b = qMin<long>(ranges[i].End, a + kPiece);
            styled.resize(2 * (b - a) + 2);
            e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, a, b, styled.data());
            const char* p = styled.constData();
            for (long k = 0; k < b - a; ++k) {
                text[at + k] = p[2 * k];
                style[at + k] = lexer ? p[2 * k + 1] : '\0';
            }
            at += b - a;
            done += b - a;
            if (!progress.Step(lexer ? total / 2 + done / 2 : done, total) || !w)
                return;
        }
    }
    utf8.truncate(at);
    styles.truncate(at);
    int maxStyle = 0;
    for (char s : styles)
        maxStyle = std::max(maxStyle, int(static_cast<unsigned char>(s)));
    QList<TExportStyle> looks;
    if (lexer) {
        for (int s = 0; s <= maxStyle; ++s) {
            const QFont f = lexer->font(s);
            looks.append({lexer->color(s), lexer->paper(s), f.bold(), f.italic(), f.underline()});
        }
    } else {
        // A document without scheme rules: its text in the editor's own colours.
        looks.append({e->color(), e->paper(), false, false, false});
    }
    TExportOptions options;
    options.Title = DocKey(w);
    options.Background = QApplication::palette().color(QPalette::Base);
    options.UseBackground = format == TExportFormat::Html;
    options.TabWidth = e->tabWidth();
    const TStyledText styledText = StyledTextFromUtf8(utf8, styles);
    utf8 = QByteArray();
    styles = QByteArray();
    const QString out = format == TExportFormat::Html  ? ExportHtml(styledText, looks, options)
                        : format == TExportFormat::Rtf ? ExportRtf(styledText, looks, options)
                                                       : ExportTex(styledText, looks, options);
    if (!out.isEmpty())
        QApplication::clipboard()->setText(out);
}

bool InRange(long long v, long long low, long long high) { return v >= low && v <= high; }

// The text tools as a macro runs them, by hand and when played: each
// rewrites the selection of the document it is run in.
void AddToolMacroCommands()
{
    using TArgs = const QList<long long>&;
    // Stream and column selections alike: a block goes back line by line.
    auto rewrite = [](TSynEdit* e, const std::function<QString(const QString&)>& transform) {
        TfmEditor* w = WindowOfEditor(e);
        if (!w || NothingSelected(e))
            return false;
        TransformSelection(w, transform);
        return true;
    };
    // All seven case choices go through one map: in a Windows-1251 document
    // it stays inside that code page, where the editor's own block commands
    // would write characters it lacks ("µ" to Greek capital mu).
    TMacroRecorder::SetCommand(QStringLiteral("dxChangeTextCase"), [rewrite](TSynEdit* e, TArgs a) {
        const int kChoices = int(TCaseChoice::TagsLower) + 1;
        TfmEditor* w = WindowOfEditor(e);
        if (!w || !InRange(a.at(0), 0, kChoices - 1))
            return false;
        const TCaseMap map = CaseMapOf(w);
        return rewrite(e, [c = TCaseChoice(a.at(0)), map](const QString& t) { return ChangeCase(t, c, map); });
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
        // The whole document between its two code pages changes the code
        // page it is kept in; what would encode UTF-8 twice is refused.
        TfmEditor* w = WindowOfEditor(e);
        if (w && RecodeCodePage(w, TRecodeChoice(a.at(0))))
            return true;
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

void SetCopyProgressDelay(int ms)
{
    g_copyProgressDelayMs = qMax(0, ms);
}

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

// Copy as HTML of a 3 MB page: reading the styles byte by byte (one query
// per byte, as the command once did) against one bulk read, and the export
// itself with its output size. Run by hand.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <Qsci/qscilexer.h>
#include <memory>

#include "bench/BenchCorpus.h"
#include "core/editor/SynEdit.h"
#include "highlight/Exporters.h"
#include "highlight/SynUniLexer.h"

using namespace zkl;
using namespace zkl::bench;
using B = QsciScintillaBase;

namespace {

// Whole blocks are added until the length reaches the target, so the page overshoots by less than
// one block. size() counts UTF-16 units, and each Cyrillic letter takes two bytes in the editor's
// UTF-8, so the buffer ends up larger than approxBytes.
QString Page(int approxBytes)
{
    const QString block = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<title>Каталог товаров</title>\n<style>\n"
        "body { margin: 0; padding: 0; font: 12px Arial }\n.item { color: #333; border: 1px solid #ccc }\n</style>\n"
        "</head>\n<body class=\"page\">\n<!-- шапка страницы -->\n<div id=\"head\"><h1>Товары &amp; услуги</h1></div>\n"
        "<table><tr><td class='c'>1</td><td>Цена: 100 руб.</td></tr></table>\n"
        "<script type=\"text/javascript\">\nfunction show(id) {\n  var e = document.getElementById(id);\n"
        "  if (e) { e.style.display = 'block'; }\n  return false;\n}\n</script>\n</body>\n</html>\n");
    QString t;
    while (t.size() < approxBytes)
        t += block;
    return t;
}

// One editor with the page, coloured whole, for every case.
TSynEdit* Styled()
{
    // The lambda runs once, on the first call, which must come after main has made the
    // QApplication, as a widget cannot exist without it. The editor is never deleted, and the
    // cases only read from it, so their order doesn't matter.
    static TSynEdit* ed = [] {
        auto* e = new TSynEdit;
        e->SetEncoding(TTextEncoding::Utf8);
        AttachHighlighter(e, SchemeOf(QStringLiteral("HTML")));
        e->setText(Page(3 << 20));
        // Scintilla normally styles text only as it is needed for display. The range 0 to -1
        // forces styling to the end of the document; without it the cases would read mostly unset
        // styles.
        e->SendScintilla(B::SCI_COLOURISE, 0L, -1L);
        return e;
    }();
    return ed;
}

void BM_StylesByteByByte(benchmark::State& state)
{
    TSynEdit* e = Styled();
    // The length is in bytes, not characters, so it matches the byte positions that the style
    // queries take.
    const long n = e->SendScintilla(B::SCI_GETLENGTH);
    for (auto _ : state) {
        QByteArray styles(n, '\0');
        for (qsizetype i = 0; i < n; ++i)
            styles[i] = char(e->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
        benchmark::DoNotOptimize(styles.data());
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_StylesByteByByte)->Unit(benchmark::kMillisecond);

void BM_StylesInBulk(benchmark::State& state)
{
    TSynEdit* e = Styled();
    const long n = e->SendScintilla(B::SCI_GETLENGTH);
    for (auto _ : state) {
        // Each text byte comes back followed by its style byte, and Scintilla closes the run with
        // two zero bytes. For n = 3 that makes 8 bytes, hence 2 * n + 2.
        QByteArray styled(2 * n + 2, '\0');
        e->SendScintilla(B::SCI_GETSTYLEDTEXT, 0L, n, styled.data());
        benchmark::DoNotOptimize(styled.data());
    }
    // The rate counts the n text bytes, not the 2 * n copied, so it compares directly with the
    // byte-by-byte case.
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_StylesInBulk)->Unit(benchmark::kMillisecond);

void BM_ExportHtml(benchmark::State& state)
{
    TSynEdit* e = Styled();
    const long n = e->SendScintilla(B::SCI_GETLENGTH);
    QByteArray styled(2 * n + 2, '\0');
    e->SendScintilla(B::SCI_GETSTYLEDTEXT, 0L, n, styled.data());
    QByteArray utf8(n, '\0'), styles(n, '\0');
    // Pulls the pairs apart: text byte 5 lies at index 10 and its style at index 11. This happens
    // before the loop and is not timed.
    for (qsizetype i = 0; i < n; ++i) {
        utf8[i] = styled[2 * i];
        styles[i] = styled[2 * i + 1];
    }
    // The looks of the scheme's styles, as the command takes them.
    QList<TExportStyle> looks;
    QsciLexer* lexer = e->lexer();
    // A style is one byte, so 256 entries cover every value, and an entry's place in the list is
    // its style number.
    for (int s = 0; s < 256; ++s) {
        const QFont f = lexer->font(s);
        looks.append({lexer->color(s), lexer->paper(s), f.bold(), f.italic(), f.underline()});
    }
    qsizetype size = 0;
    for (auto _ : state) {
        // The timed part covers decoding the styled bytes, the export and, through the next line,
        // the conversion of the result to UTF-8.
        const QString html = ExportHtml(StyledTextFromUtf8(utf8, styles), looks, TExportOptions{});
        size = html.toUtf8().size();
    }
    state.counters["html_MB"] = double(size) / (1 << 20);
    state.counters["text_MB"] = double(n) / (1 << 20);
}
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so this has to come
    // first. A value already set is kept; only an unset or empty one becomes offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

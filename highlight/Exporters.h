#pragma once
// HTML, RTF and TeX source of a highlighted text: the text cut into runs of
// one style each, and the look of every style. The exporters only write
// markup; the caller takes the runs from the editor's styling.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

namespace zkl {

struct TExportStyle {
    QColor Fore = Qt::black;
    QColor Back = Qt::white;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// A stretch of text of one style; Start and Length count characters of the
// exported text.
struct TStyleRun {
    qsizetype Start = 0;
    qsizetype Length = 0;
    int Style = 0;
};

struct TExportOptions {
    QString Title;
    QString FontName = QStringLiteral("Courier New");
    int FontPixels = 13;
    QColor Background = Qt::white; // the page behind the text
    bool UseBackground = false;    // the styles' own backgrounds
    int TabWidth = 8;              // TeX keeps a TAB's indent as blanks
};

struct TStyledText {
    QString Text;
    QList<TStyleRun> Runs;
};

// Text and runs from UTF-8 bytes with one style byte each (as the editor
// holds them): a character takes the style of its first byte.
TStyledText StyledTextFromUtf8(const QByteArray& utf8, const QByteArray& styles);

// A style missing from `styles` is written in the first one (or black on
// white). Line breaks of the text (CR LF, LF or CR) end lines of the output.
QString ExportHtml(const TStyledText& text, const QList<TExportStyle>& styles, const TExportOptions& options);
QString ExportRtf(const TStyledText& text, const QList<TExportStyle>& styles, const TExportOptions& options);
QString ExportTex(const TStyledText& text, const QList<TExportStyle>& styles, const TExportOptions& options);

} // namespace zkl

#pragma once
// Text for the benchmarks: real files of each language, written by others
// (tests/data, origin and licence in tests/data/SOURCES.md), repeated to
// the size a benchmark asks for. Our own samples are left out; the one
// made-up page is the shop page that the search and tool benchmarks share.
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexerxml.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "highlight/HighlightScheme.h"

namespace zkl::bench {

// About `bytes` of a shop page in UTF-8 (Cyrillic, an entity, a link and a
// script every few lines), then `tail` and the page's end.
inline QByteArray ShopPage(qsizetype bytes, const QByteArray& tail = QByteArray())
{
    const QByteArray block = QStringLiteral(
        "<div class=\"item\"><h2>Товары &amp; услуги</h2>\n"
        "<p>Цена: 100 руб. <a href=\"/buy?id=1\">Купить</a></p>\n"
        "<script>function show(id) { var e = document.getElementById(id); return e; }</script>\n"
        "<!-- конец -->\n</div>\n").toUtf8();
    QByteArray page = "<!DOCTYPE html>\n<html>\n<body>\n";
    page.reserve(bytes + block.size() + tail.size());
    while (page.size() < bytes)
        page += block;
    return page + tail + "</body>\n</html>\n";
}

inline QString SourceDir()
{
    return QString::fromStdString(std::filesystem::path(__FILE__).parent_path().parent_path().string());
}

// One language: its test data folder, the names of its files there, the
// carried scheme that colours them and QScintilla's lexer for them ("" when
// the widget has none).
struct Language {
    const char* name;
    const char* dir;
    const char* filter;
    const char* scheme;
    const char* yardstick;
};

inline const std::vector<Language>& Languages()
{
    static const std::vector<Language> all = {
        {"HTML", "html", "*.html", "HTML", "html"},
        // Pages with PHP open with the HTML scheme; the PHP scheme is the
        // one picked from the highlighter menu.
        {"PHP (HTML scheme)", "php", "*.php", "HTML", "html"},
        {"PHP (PHP scheme)", "php", "*.php", "PHP", "html"},
        {"CSS", "css", "*.css", "CSS", "css"},
        {"JavaScript", "js", "*.js", "JS", "javascript"},
        {"Perl", "perl", "*.pm", "PERL", "perl"},
        {"Java", "java", "*.java", "JAVA", "java"},
        {"XML", "xml", "*.xml", "XML", "xml"},
        {"VBScript", "vbs", "*.vbs", "VBS", "vbscript"},
        {"VRML", "vrml", "*.wrl", "VRML", ""},
    };
    return all;
}

// About `bytes` UTF-8 bytes of the language's real files in turn, with LF
// line breaks; empty when the folder holds none.
inline const QByteArray& RealText(const Language& l, qsizetype bytes)
{
    static std::map<std::pair<std::string, qsizetype>, QByteArray> texts;
    QByteArray& t = texts[{l.dir, bytes}];
    if (t.isEmpty()) {
        const QDir dir(SourceDir() + QStringLiteral("/tests/data/") + QLatin1String(l.dir));
        QList<QByteArray> parts;
        for (const QString& f : dir.entryList({QLatin1String(l.filter)}, QDir::Files, QDir::Name)) {
            if (f.startsWith(QStringLiteral("sample.")))
                continue;
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QByteArray part = file.readAll().replace("\r\n", "\n");
            // A PHP file may end inside its code; in one long text the next
            // file's "<?php" would open a block inside that one, and so on.
            if (f.endsWith(QStringLiteral(".php")) && part.lastIndexOf("<?") > part.lastIndexOf("?>"))
                part += "\n?>\n";
            parts << part;
        }
        if (parts.isEmpty())
            return t;
        t.reserve(bytes + 100000);
        for (int i = 0; t.size() < bytes; ++i)
            t += parts[i % parts.size()];
    }
    return t;
}

// A carried scheme, compiled once and shared as documents share it.
inline std::shared_ptr<THighlightScheme> SchemeOf(const QString& lang)
{
    static std::map<QString, std::shared_ptr<THighlightScheme>> schemes;
    auto& s = schemes[lang];
    if (!s) {
        auto syn = std::make_shared<TSynUniSyn>();
        syn->LoadFromFile(SourceDir() + QStringLiteral("/data/schemes/%1.hlr").arg(lang));
        s = std::make_shared<THighlightScheme>(syn);
    }
    return s;
}

// QScintilla's own lexer of a kind ("html", "css", ...), none for a kind it
// has no class for.
inline QsciLexer* Yardstick(const QString& kind, QObject* parent)
{
    if (kind == QLatin1String("html")) {
        auto* l = new QsciLexerHTML(parent);
        l->setFoldCompact(false);
        return l;
    }
    if (kind == QLatin1String("css"))
        return new QsciLexerCSS(parent);
    if (kind == QLatin1String("javascript")) {
        auto* l = new QsciLexerJavaScript(parent);
        l->setFoldCompact(false);
        return l;
    }
    if (kind == QLatin1String("perl")) {
        auto* l = new QsciLexerPerl(parent);
        l->setFoldCompact(false);
        return l;
    }
    if (kind == QLatin1String("java")) {
        auto* l = new QsciLexerJava(parent);
        l->setFoldCompact(false);
        return l;
    }
    if (kind == QLatin1String("xml")) {
        auto* l = new QsciLexerXML(parent);
        l->setFoldCompact(false);
        return l;
    }
    return nullptr;
}

} // namespace zkl::bench

/*
 * Walks XML text token by token, passing callers only element starts and ends, character data and
 * the end of the document. Next drives the rest: it moves the reader, keeps the depth SkipElement
 * counts on and stores the attributes Attr searches, so attributes must be read before moving to
 * another tag. Malformed or refused input leaves as an ESynUniError prefixed with where_.
 * SchemeBool and SchemeInt convert text without throwing.
 */
#include "highlight/SchemeXml.h"

namespace zkl {

TSchemeXml::TSchemeXml(const QString& text, QString where)
    : reader_(text), where_(std::move(where))
{
    // Entities are never loaded: the first DTD token stops the read below.
    reader_.setNamespaceProcessing(false);
}

void TSchemeXml::Fail(const QString& reason) const
{
    throw ESynUniError(where_ + QStringLiteral(" - ") + reason);
}

QXmlStreamReader::TokenType TSchemeXml::Next()
{
    for (;;) {
        const auto t = reader_.readNext();
        // Fail always throws, so the cases that call it never fall through into the next one.
        switch (t) {
        case QXmlStreamReader::Invalid:
            Fail(QStringLiteral("файл не является правильным XML (строка %1, столбец %2): %3")
                     .arg(reader_.lineNumber())
                     .arg(reader_.columnNumber())
                     .arg(reader_.errorString()));
        case QXmlStreamReader::DTD:
            Fail(QStringLiteral("объявление типа документа (DTD) не допускается"));
        case QXmlStreamReader::EntityReference:
            Fail(QStringLiteral("ссылки на сущности не допускаются"));
        case QXmlStreamReader::StartElement:
            if (++depth_ > kMaxSchemeDepth)
                Fail(QStringLiteral("элементы вложены друг в друга слишком глубоко"));
            attrs_ = reader_.attributes();
            return t;
        case QXmlStreamReader::EndElement:
            --depth_;
            // A parent's attributes do not come back after a child ends.
            attrs_.clear();
            return t;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EndDocument:
            return t;
        default:
            continue; // StartDocument, comments, processing instructions
        }
    }
}

void TSchemeXml::SkipElement()
{
    // Call it while on a start tag, whose depth is already counted. Entered at depth 3, the loop
    // ends when the element's own end tag brings depth_ to 2; nested elements only return it to 3.
    const int level = depth_;
    while (depth_ >= level) {
        if (Next() == QXmlStreamReader::EndDocument)
            Fail(QStringLiteral("файл обрывается внутри элемента"));
    }
}

bool TSchemeXml::IsStart(QStringView name) const
{
    return reader_.tokenType() == QXmlStreamReader::StartElement
        && reader_.name().compare(name, Qt::CaseInsensitive) == 0;
}

// The first match wins; `found` tells a missing attribute from an empty one.
QString TSchemeXml::Attr(QStringView name, bool exactCase, bool* found) const
{
    for (const auto& a : attrs_) {
        if (a.name().compare(name, exactCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return a.value().toString();
        }
    }
    if (found)
        *found = false;
    return {};
}

bool SchemeBool(const QString& value)
{
    // Anything but "true" in some letter case, even "1" or " true", gives false.
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

int SchemeInt(const QString& value, bool* ok)
{
    const QString v = value.trimmed();
    bool good = false;
    int result = 0;
    if (v.startsWith(QLatin1Char('$'))) {
        const qlonglong x = v.mid(1).toLongLong(&good, 16);
        // The full 32-bit range is accepted and its bits kept, so "$FF" gives 255 and "$FFFFFFFF"
        // gives -1.
        good = good && x >= 0 && x <= 0xFFFFFFFFLL;
        result = good ? int(uint32_t(x)) : 0;
    } else {
        result = v.toInt(&good, 10);
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

} // namespace zkl

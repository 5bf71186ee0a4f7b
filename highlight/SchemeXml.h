#pragma once
// A guarded pull reader for scheme and styles files: no DTD (so no entity
// of any kind), a bounded nesting depth, and errors raised as ESynUniError
// in the form "ClassName.Operation - reason".
#include <QString>
#include <QXmlStreamReader>

#include "highlight/SynUniClasses.h"

namespace zkl {

class TSchemeXml {
public:
    TSchemeXml(const QString& text, QString where);

    // The next token that is a start tag, an end tag or text; comments and
    // processing instructions are passed over. Throws on malformed input,
    // a DTD or too deep a nesting. Returns EndDocument at the end.
    QXmlStreamReader::TokenType Next();
    // Skips the rest of the element whose start tag was just read.
    void SkipElement();

    QStringView Name() const { return reader_.name(); }
    bool IsStart(QStringView name) const; // start tag, name in any case
    bool IsEnd() const { return reader_.tokenType() == QXmlStreamReader::EndElement; }
    QString Text() const { return reader_.text().toString(); }
    const QXmlStreamAttributes& Attributes() const { return attrs_; }
    int Depth() const { return depth_; }

    // An attribute of the current start tag; `exactCase` for the names the
    // fold block compares exactly. `found` tells whether it was there.
    QString Attr(QStringView name, bool exactCase = false, bool* found = nullptr) const;

    [[noreturn]] void Fail(const QString& reason) const;

private:
    QXmlStreamReader reader_;
    QXmlStreamAttributes attrs_;
    QString where_;
    int depth_ = 0;
};

// "true" in any case, or "1".
bool SchemeBool(const QString& value);
// Integer like the platform's: decimal, or hexadecimal after "$";
// `ok` false when it is not a number.
int SchemeInt(const QString& value, bool* ok);

} // namespace zkl

#pragma once
// The nine carried highlighting schemes as code: each is built as a rule
// tree and written by the scheme writer, so the files under data/schemes
// are exactly what the writer makes of these trees. Word lists of tags,
// attributes, properties and functions come from the reference tables.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "highlight/SynUniHighlighter.h"

namespace zkl::schemes {

// The nine language names in install order: HTML, PERL, JAVA, VRML, XML,
// CSS, JS, VBS, PHP.
QStringList SchemeLanguages();

// The scheme of a language as a tree, with its default fold block.
std::unique_ptr<TSynUniSyn> BuildScheme(const QString& lang);
// The scheme file's bytes as the writer writes them.
QByteArray BuildSchemeBytes(const QString& lang);

// Words that a sample of the language holds and that must never come out
// in the plain colour of the range they stand in.
QStringList KeywordsThatMustBeStyled(const QString& lang);

} // namespace zkl::schemes

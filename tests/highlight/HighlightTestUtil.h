#pragma once
// Helpers for the highlighter tests: schemes from short XML texts and
// readable token dumps.
#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

#include "highlight/SynUniHighlighter.h"

namespace zkl::test {

// A scheme whose root range holds `body` (Rule, Keywords, Set and Range
// elements). `rootAttrs` go into the root's start tag.
std::unique_ptr<TSynUniSyn> SchemeFromXml(const std::string& body, const std::string& rootAttrs = {});

// Gives every rule's attributes the rule's name, so dumps can name them.
void NameAttributes(TSynRange& r);

// Tokens of one line as "Name(text)" joined by blanks, then " | " and the
// name of the range the line ends in. The highlighter's state carries over.
std::string DumpLine(TSynUniSyn& h, const std::string& line);

// A structural dump of a whole scheme (rules, attributes, symbols, flags,
// Info, fold block), for comparing trees.
std::string DumpScheme(const TSynUniSyn& h);

} // namespace zkl::test

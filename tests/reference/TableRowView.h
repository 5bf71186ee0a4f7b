#pragma once
// A uniform view of one row of any reference table, so that checks can be
// written as tables of cases.
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "reference/RefTables.h"

namespace zkl::test {

struct RowView {
    bool exists = false;
    std::map<std::string, QString> texts;      // Name, Category, Syntax, ...
    std::map<std::string, QStringList> lists;  // Description, Attributes, ...
    std::map<std::string, bool> flags;         // NoCloseTag, NoValue
};

// Row count of the table of that name, -1 for an unknown name.
int TableRowCount(const std::string& table);
RowView ViewRow(const std::string& table, int row);

// The names of the 25 tables in their order of declaration.
const std::vector<std::string>& TableNames();

} // namespace zkl::test

// Readable QString values in test failure messages.
#include <ostream>
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

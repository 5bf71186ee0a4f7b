#pragma once
// Small helpers of the code-check tests.
#include <QStandardPaths>
#include <QString>

namespace zkl::test {

inline QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Whether a checker program is installed (its tests skip without it).
inline bool Have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

} // namespace zkl::test

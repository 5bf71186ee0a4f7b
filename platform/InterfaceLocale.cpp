#include "platform/InterfaceLocale.h"

#include <QByteArray>
#include <QLocale>

namespace zkl {

void UseRussianInterfaceLocale()
{
    // Qt takes its system locale from LC_ALL (before LC_NUMERIC, LC_TIME,
    // LC_MESSAGES and LANG) the first time it is asked; the variable goes
    // back as it was at once, so setlocale() and the programs started later
    // see the user's environment.
    const QByteArray all = qgetenv("LC_ALL");
    const bool had = qEnvironmentVariableIsSet("LC_ALL");
    qputenv("LC_ALL", "ru_RU.UTF-8");
    (void)QLocale::system();
    if (had)
        qputenv("LC_ALL", all);
    else
        qunsetenv("LC_ALL");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

} // namespace zkl

#include "assist/CodeSnippets.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zkl {

QList<TCodeSnippet> ParseCodeSnippets(const QString& text)
{
    QList<TCodeSnippet> out;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    TCodeSnippet* cur = nullptr;
    QStringList body;
    auto finish = [&] {
        if (!cur)
            return;
        while (!body.isEmpty() && body.last().isEmpty())
            body.removeLast();
        cur->Text = body.join(QStringLiteral("\r\n"));
        body.clear();
        cur = nullptr;
    };
    for (const QString& line : lines) {
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            finish();
            const QString inner = line.mid(1, line.size() - 2);
            const qsizetype bar = inner.indexOf(u'|');
            TCodeSnippet s;
            s.Shortcut = (bar < 0 ? inner : inner.left(bar)).trimmed();
            s.Description = bar < 0 ? QString() : inner.mid(bar + 1).trimmed();
            out.push_back(s);
            cur = &out.last();
        } else if (cur) {
            body << line;
        }
    }
    finish();
    return out;
}

QList<TCodeSnippet> BuiltInCodeSnippets()
{
    // The built-in list arrives with the snippets work.
    return {};
}

void LoadCodeSnippets(TCodeSnippets& snippets, const QString& dataDir)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("AC.dci"));
    snippets.LoadedFromFile = false;
    snippets.LoadFailed = false;
    if (QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            snippets.Items = ParseCodeSnippets(DecodeCp1251(f.readAll()));
            snippets.LoadedFromFile = true;
            return;
        }
        snippets.LoadFailed = true;
    }
    snippets.Items = BuiltInCodeSnippets();
}

} // namespace zkl

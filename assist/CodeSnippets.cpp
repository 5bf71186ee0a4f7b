/*
 * Reads, writes and expands code snippets, short words that are replaced by a longer text. Loading
 * parses the user's file, or the built-in text when there is no usable file, and both go through
 * the same parser into a list of entries. Expansion takes the word before the caret, picks an
 * entry for it, indents its lines and turns the first "|" into the caret position. The writer
 * produces the bracketed form that the parser reads back.
 */
#include "assist/CodeSnippets.h"
#include "core/FileWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/CodePage.h"

namespace zkl {

// Characters added here cut words short when the string is passed to ExpandSnippet as `eot`:
// built-in shortcuts such as "--", "!doct", "@mail" and "{" can be typed because theirs are not in
// it.
QString SnippetEndOfTokenChars() { return QStringLiteral("()[]>=\":;,. "); }

namespace {

// Accepts "\r\n", "\r" and "\n", a pair counting as one break. A break at the very end adds no
// empty line: "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and an empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString cur;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << cur;
            cur.clear();
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        lines << cur;
    return lines;
}

// Covers space, tab and the other control characters up to 32; a no-break space (U+00A0) is not
// among them.
bool IsControlOrBlank(QChar c) { return c.unicode() <= 32; }

} // namespace

// The first line decides between two layouts. If it starts with "[", entries are headers in
// brackets followed by their body; otherwise a plain line is a shortcut and the lines after it
// that start with "=" are its body.
QList<TCodeSnippet> ParseCodeSnippets(const QString& text)
{
    QList<TCodeSnippet> out;
    const QStringList lines = SplitLines(text);
    if (lines.isEmpty())
        return out;
    TCodeSnippet cur;
    QStringList body;
    bool open = false;
    // Closes the entry being read and resets the state for the next one. It does nothing when none
    // is open, so it can be called before every header and once at the end. An entry without a
    // shortcut is dropped.
    auto finish = [&] {
        if (!open)
            return;
        // The one empty line that ends an entry adds nothing; empty lines
        // before it belong to the snippet.
        if (!body.isEmpty() && body.last().isEmpty())
            body.removeLast();
        cur.Text = body.join(QStringLiteral("\r\n"));
        if (!cur.Shortcut.isEmpty())
            out.append(cur);
        cur = TCodeSnippet();
        body.clear();
        open = false;
    };
    if (lines.first().startsWith(u'[')) {
        for (const QString& line : lines) {
            // In this layout a line starting with "[" opens a new entry wherever it stands, so a
            // body cannot hold such a line.
            if (line.startsWith(u'[')) {
                finish();
                // For "[td | Cell]" the first loop stops at index 3 and the shortcut is "td"; the
                // blanks and the bar are skipped up to index 6, and "Cell]" loses its bracket to
                // become the description.
                qsizetype i = 1;
                while (i < line.size() && !IsControlOrBlank(line[i]))
                    ++i;
                cur.Shortcut = line.mid(1, i - 1);
                while (i < line.size() && IsControlOrBlank(line[i]))
                    ++i;
                if (i < line.size() && line[i] == u'|')
                    ++i;
                while (i < line.size() && IsControlOrBlank(line[i]))
                    ++i;
                QString d = line.mid(i);
                if (d.endsWith(u']'))
                    d.chop(1);
                cur.Description = d;
                open = true;
            } else if (open) {
                if (line.isEmpty() && body.isEmpty())
                    continue; // leading empty lines are dropped
                body << line;
            }
        }
    } else {
        for (const QString& line : lines) {
            // Empty lines mean nothing in this layout; an empty line inside a body is written as a
            // lone "=".
            if (line.isEmpty())
                continue;
            if (line.startsWith(u'=')) {
                // Only the first "=" is removed, so "==x" puts "=x" into the body.
                if (open)
                    body << line.mid(1);
            } else {
                finish();
                cur.Shortcut = line;
                open = true;
            }
        }
    }
    finish();
    return out;
}

QString DefaultCodeSnippetsText()
{
    // The text has to begin with "[" right after the opening parenthesis: a line break there would
    // make the first line empty and switch ParseCodeSnippets to its other layout. In each body the
    // first "|" marks the caret. The literal is raw, so the "\n\n" in the perl entry is inserted
    // as backslashes and letters.
    return QStringLiteral(R"ZKLSNIP([html | Структура HTML-файла]
<html>
  <head>
    <title>|</title>
  </head>
  <body>
    
  </body>
</html>

[body | Тело документа]
<body>
  |
</body>

[head | Заголовок документа]
<head>
  <title>|</title>
  <meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
  <meta name="generator" content="Zelkora">
</head>

[linki | Иконка файла в избранном]
<link rel="shortcut icon" href="|favicon.ico">

[link | Внешний файл CSS]
<link rel="stylesheet" type="text/css" href="|">

[meta | Meta-теги]
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<meta name="description" content="|">
<meta name="keywords" content="">
<meta name="generator" content="Zelkora">

[html_ | Полная структура HTML-файла]
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">
<html>
  <head>
    <title>|</title>
    <meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
    <meta name="generator" content="Zelkora">
  </head>
  <body>
    
  </body>
</html>

[-- | Комментарии HTML]
<!-- | -->

[!doct | Тип HTML 4.0 Transitional]
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">|

[!doctx | Тип XHTML 1.0 Transitional]
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">|

[a | Гиперссылка]
<a href="|"></a>

[an | Гиперссылка в новом окне]
<a href="|" target="_blank"></a>

[form | Web-форма]
<form action="|" method="post">
  
</form>

[formi | Форма с компонентами]
<form action="|" method="post">
  <input type="text" name="name" value="">
  <textarea name="text" rows="5" cols="40"></textarea>
  <input type="submit" value="Отправить">
</form>

[input | Компонент формы]
<input type="|text" name="" value="">

[applet | Апплет]
<applet code="|" width="" height="">
  <param name="" value="">
</applet>

[frameset | Набор фреймов]
<frameset cols="25%,*">
  <frame name="left" src="|">
  <frame name="main" src="">
  <noframes>
    <body>
      
    </body>
  </noframes>
</frameset>

[img | Вставка изображения]
<img src="|" width="" height="" border="0" alt="">

[js | Вставка JavaScript]
<script language="JavaScript" type="text/javascript" src="|"></script>

[script | Скрипт]
<script language="JavaScript" type="text/javascript">
<!--
  |
//-->
</script>

[style | Каскадные стили]
<style type="text/css">
<!--
  |
-->
</style>

[table | Таблица]
<table width="100%" border="0" cellspacing="0" cellpadding="0">
  <tr>
    <td>|</td>
  </tr>
</table>

[tableh | Таблица с заголовками]
<table width="100%" border="1" cellspacing="0" cellpadding="2">
  <tr>
    <th>|</th>
    <th></th>
  </tr>
  <tr>
    <td></td>
    <td></td>
  </tr>
</table>

[tr | Новая строка]
<tr>
  <td>|</td>
</tr>

[td | Ячейка таблицы]
<td>|</td>

[ul | Маркерованный список]
<ul>
  <li>|</li>
  <li></li>
</ul>

[ol | Нумерованный список]
<ol>
  <li>|</li>
  <li></li>
</ol>

[xml | XML Документ]
<?xml version="1.0" encoding="windows-1251"?>
<root>
  |
</root>

[xmlcss | XML Документ с CSS]
<?xml version="1.0" encoding="windows-1251"?>
<?xml-stylesheet type="text/css" href="style.css"?>
<root>
  |
</root>

[perl | Perl Документ]
#!/usr/bin/perl
use strict;
use warnings;

print "Content-Type: text/html\n\n";
|

[vrml | Vrml Документ]
#VRML V2.0 utf8
Transform {
  translation 0 0 0
  rotation 0 1 0 0
  children Shape {
    geometry Box { size 2 2 2 }
  }
  |
}

[wml | Wml Документ]
<?xml version="1.0"?>
<!DOCTYPE wml PUBLIC "-//WAPFORUM//DTD WML 1.1//EN" "http://www.wapforum.org/DTD/wml_1.1.xml">
<wml>
  <card id="main" title="">
    <p>|</p>
  </card>
</wml>

[curl | Curl Документ]
{curl 7.0 applet}
{title |}
{paragraph
  
}

[if | Условие]
if (|)
{

}
else
{

}

[function | Функция function]
function |()
{
  
}

[sub | Функция sub]
sub |
{
  my () = @_;
  
}

[for | Цикл for]
for ($|i = 0; $i < $n; $i++)
{

}

[while | Цикл while]
while (|)
{

}

[do | Цикл do..while]
do
{
  |
}
while ();

[switch | Выбор switch..case]
switch ($|i)
{
  case 0:

    break;
  case 1:

    break;
  case 2:

    break;
}

[print | Вывод строки print]
print "|";

[echo | Вывод строки echo]
echo "|";

[@mail | Отправить e-mail]
@mail("|", "Тема", "Текст письма", "From: webmaster@example.com");

[setcookie | Установить Cookie]
setcookie("|", $value, time() + 3600, "/");

[mysql_connect | Подключение к MySQL]
$link = mysql_connect("localhost", "|", "")
  or die("Не удалось подключиться: " . mysql_error());
mysql_select_db("", $link);

[mysql_query | Запрос MySQL]
$result = mysql_query("SELECT |", $link);
while ($row = mysql_fetch_array($result))
{
  
}
mysql_free_result($result);

[mysql_close | Закрыть соединение MySQL]
mysql_close($link|);

[header | Заголовок - тип содержимого]
header("Content-Type: text/html; charset=windows-1251");|

[h_location | Заголовок - перенаправление]
header("Location: http://www.example.com/login.php|");
exit;

[fwrite | Запись в файл]
$fp = fopen("|", "w");
fwrite($fp, $data);
fclose($fp);

[fread | Чтение из файла]
$fp = fopen("|", "r");
$data = fread($fp, filesize(""));
fclose($fp);

[{ | Скобки]
{
  |
})ZKLSNIP");
}

QList<TCodeSnippet> BuiltInCodeSnippets() { return ParseCodeSnippets(DefaultCodeSnippetsText()); }

// There are three outcomes. A file that was read sets LoadedFromFile, even if it holds no entries
// and leaves the list empty. A missing file gives the built-in set with both flags off. A file
// that exists but can't be used gives the built-in set with LoadFailed on, so a caller can tell
// the last two apart.
void LoadCodeSnippets(TCodeSnippets& snippets, const QString& dataDir)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("AC.dci"));
    snippets.LoadedFromFile = false;
    snippets.LoadFailed = false;
    const QFileInfo info(path);
    if (info.exists()) {
        QFile f(path);
        if (info.isFile() && info.size() <= kMaxSnippetFileSize && OpenRegularFile(f)) {
            // Asks for one byte more than the limit, so a file that has grown since its size was
            // taken shows up as too long instead of being cut off unnoticed.
            const QByteArray bytes = f.read(kMaxSnippetFileSize + 1);
            if (bytes.size() <= kMaxSnippetFileSize && f.error() == QFileDevice::NoError) {
                snippets.Items = ParseCodeSnippets(DecodeCp1251(bytes));
                snippets.LoadedFromFile = true;
                return;
            }
        }
        snippets.LoadFailed = true;
    }
    snippets.Items = BuiltInCodeSnippets();
}

// Each entry ends with an empty line, the one the parser takes off again. The text "a" is written
// as "a", a line break and an empty line, and reads back as "a"; an empty text writes no body
// line.
QString CodeSnippetsFileText(const QList<TCodeSnippet>& items)
{
    QString s;
    for (const TCodeSnippet& e : items) {
        s += u'[' + e.Shortcut + QStringLiteral(" | ") + e.Description + QStringLiteral("]\r\n");
        if (!e.Text.isEmpty())
            s += e.Text + QStringLiteral("\r\n");
        s += QStringLiteral("\r\n");
    }
    return s;
}

// With "  td" before the caret and the built-in entries, the token starts at 2 and is 2 long; the
// result is "<td></td>" with the caret at offset 4. Nothing is returned when there is no token or
// no single match.
std::optional<TSnippetExpansion> ExpandSnippet(const QList<TCodeSnippet>& items, const QString& lineBefore,
                                               const QString& eot, const QString& eol)
{
    qsizetype start = lineBefore.size();
    while (start > 0 && !IsControlOrBlank(lineBefore[start - 1]) && !eot.contains(lineBefore[start - 1]))
        --start;
    const QString token = lineBefore.mid(start);
    if (token.isEmpty() || items.isEmpty())
        return std::nullopt;
    const TCodeSnippet* hit = nullptr;
    const TCodeSnippet* prefixHit = nullptr;
    int prefixCount = 0;
    // Runs from the end, so the last of several entries with the same shortcut wins. An exact
    // match ends the search and beats prefixes met before it: "table" passes "tableh" first and
    // still finds "table".
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const TCodeSnippet& e = items[i];
        if (e.Shortcut.compare(token, Qt::CaseInsensitive) == 0) {
            hit = &e;
            break;
        }
        if (e.Shortcut.startsWith(token, Qt::CaseInsensitive)) {
            ++prefixCount;
            prefixHit = &e;
        }
    }
    // A prefix counts only when a single entry has it: among the built-in ones "inp" expands
    // "input", but "tab" fits both "table" and "tableh" and expands nothing.
    if (!hit && prefixCount == 1)
        hit = prefixHit;
    if (!hit)
        return std::nullopt;

    TSnippetExpansion x;
    x.TokenStart = int(start);
    x.TokenLength = int(token.size());
    const QString lead = lineBefore.left(start);
    bool leadBlank = true;
    for (QChar c : lead)
        if (c != u' ' && c != u'\t')
            leadBlank = false;
    // Blank text before the token is reused as it is, which keeps tabs. Otherwise each character
    // becomes one space: "x=td" indents the following lines by two.
    const QString indent = leadBlank ? lead : QString(lead.size(), u' ');
    QStringList lines = SplitLines(hit->Text);
    // SplitLines drops a final line break; the empty line added here makes the joined text end
    // with one again.
    if (hit->Text.endsWith(u'\n') || hit->Text.endsWith(u'\r'))
        lines << QString();
    int markerLine = -1, markerCol = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The first line gets no indent because it takes the token's place, already behind the
        // lead. The indent goes in before the search for the bar, so markerCol includes it.
        if (i > 0 && !indent.isEmpty())
            lines[i].prepend(indent);
        if (markerLine < 0) {
            const qsizetype bar = lines[i].indexOf(u'|');
            if (bar >= 0) {
                // Only the first bar in the whole snippet is taken out; later ones stay as
                // ordinary text.
                lines[i].remove(bar, 1);
                markerLine = i;
                markerCol = int(bar);
            }
        }
    }
    x.Text = lines.join(eol);
    if (markerLine >= 0) {
        // Each line before the marker counts with its line end. For the built-in "tr" with a
        // two-space indent and "\n", the first line gives 4 + 1 = 5 and the bar stands at column
        // 8, so the caret offset is 13.
        int offset = 0;
        for (int i = 0; i < markerLine; ++i)
            offset += int(lines[i].size() + eol.size());
        x.CaretOffset = offset + markerCol;
    }
    return x;
}

} // namespace zkl

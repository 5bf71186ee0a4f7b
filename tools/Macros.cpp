/*
 * Stores macros as text files and converts between that text and lists of entries. An entry is a
 * message number, a number argument and a text length, followed by an escaped text field when the
 * length is not zero, all parted by single spaces. ReadMacroFile supplies text for ParseMacro,
 * which accepts only messages and commands listed in the two constant tables, and FormatMacro
 * produces text for WriteMacroFile. Program commands travel as the text of one special message, a
 * name and numbers parted by tabs. Escaping keeps blanks out of the text fields, so normalizing
 * white space cannot damage them.
 */
#include "tools/Macros.h"
#include "core/FileWalk.h"
#include "core/Stores.h"
#include "tools/NameOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>

namespace zkl {

namespace {

// The readers ask for one byte more than this, which tells a file over the limit from one exactly
// at it.
constexpr qint64 kMaxMacroFileSize = 16 * 1024 * 1024;
const QString kMacroExt = QStringLiteral(".mcr");

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'!' || u == u'-' || u == u'_')
        return true;
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    // The Cyrillic letters А to я are one run; Ё and ё lie outside it and are tested separately.
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

} // namespace

bool IsValidItemName(const QString& name)
{
    // all_of is true for an empty range, so an empty name has to be refused here, together with
    // one made of blanks only.
    if (name.trimmed().isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

QStringList ListMacros(const QString& dir)
{
    QStringList names;
    const QDir d(dir);
    // A QDir made from an empty string means the current directory, which must not be listed by
    // accident.
    if (dir.isEmpty() || !d.exists())
        return names;
    const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // The extension is matched in any case, and the name ends at the first dot. Names that
    // IsValidItemName accepts hold no dot, so for them this is the whole base name.
    for (const QFileInfo& f : files)
        if (f.fileName().endsWith(kMacroExt, Qt::CaseInsensitive))
            names << f.fileName().section(u'.', 0, 0);
    SortIgnoringCase(names);
    return names;
}

// An empty result means the name cannot be a file directly in dir; ReadMacroFile and
// WriteMacroFile both fail on an empty path.
QString MacroFilePath(const QString& dir, const QString& name)
{
    if (dir.isEmpty() || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')
        || name.contains(u'\\') || name.contains(QChar(0)))
        return QString();
    const QDir d(dir);
    const QString wanted = name + kMacroExt;
    // The exact spelling wins. Otherwise a file that differs only in case is used, so on a
    // case-sensitive file system saving "Test" goes to an existing "test.mcr" rather than beside
    // it.
    if (QFileInfo(d.filePath(wanted)).isFile())
        return d.filePath(wanted);
    const QStringList files = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    // No such file yet: this is the path for creating one.
    return d.filePath(wanted);
}

QString NormalizeMacroText(const QString& text) { return text.simplified(); }

QString JoinMacroTexts(const QString& first, const QString& second)
{
    const QString a = NormalizeMacroText(first), b = NormalizeMacroText(second);
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    // The blank keeps the fields apart; without it a final "0" and a following "2176" would merge
    // into "02176".
    return a + u' ' + b;
}

// The three fields are the message, a zero argument and a zero text length, so no text field
// follows.
QString UndoMacroEntry() { return QString::number(QsciScintillaBase::SCI_UNDO) + QStringLiteral(" 0 0"); }
QString RedoMacroEntry() { return QString::number(QsciScintillaBase::SCI_REDO) + QStringLiteral(" 0 0"); }

bool ReadMacroFile(const QString& path, QString* text)
{
    QFile f(path);
    if (path.isEmpty() || !OpenRegularFile(f))
        return false;
    const QByteArray bytes = f.read(kMaxMacroFileSize + 1);
    // A failed read can look like an empty or shorter file, hence the check of error() as well as
    // of the size.
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxMacroFileSize)
        return false;
    // Latin-1 turns each byte into one character and cannot fail; a byte outside ASCII is left for
    // ParseMacro to refuse. A null text just tests that the file can be read.
    if (text)
        *text = NormalizeMacroText(QString::fromLatin1(bytes));
    return true;
}

// Gives the file's text as it stands, line breaks included. A file that cannot be opened, is too
// large, holds a NUL or is not valid UTF-8 gives an empty string, the same as an empty file.
QString ReadMacroFileRaw(const QString& path)
{
    QFile f(path);
    if (!OpenRegularFile(f))
        return QString();
    const QByteArray bytes = f.read(kMaxMacroFileSize + 1);
    if (bytes.size() > kMaxMacroFileSize || bytes.contains('\0'))
        return QString();
    // Stateless makes a character cut off at the end of the data count as an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // hasError is meaningful only after the line above, where the conversion to QString does the
    // decoding.
    return utf8.hasError() ? QString() : text;
}

bool WriteMacroFile(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a return before
    // that leaves the old macro untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The macro text is ASCII: the editor escapes every other byte.
    const QByteArray bytes = NormalizeMacroText(text).toLatin1();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// ---------------------------------------------------------------- entries

namespace {

using B = QsciScintillaBase;

// Bit 1 says the message changes the document, bit 2 that it carries text. mkText sets both, so
// the table writes mkText & ~mkEdit for the searches, which take text but change nothing.
enum TMessageKind { mkMove = 0, mkEdit = 1, mkText = 2 | mkEdit };

struct TMessageInfo {
    unsigned Msg;
    int Kind;
};

// What the editor's recorder reports (its own list of recordable messages,
// less the display-only ones), with undo and redo, which this program adds.
// Playing hands a message nothing but its number, its number argument and,
// for a text message, a copy of its text: no other message may be played.
constexpr TMessageInfo kMacroMessages[] = {
    {B::SCI_ADDTEXT, mkText}, {B::SCI_INSERTTEXT, mkText}, {B::SCI_CLEARALL, mkEdit}, {B::SCI_REDO, mkEdit},
    {B::SCI_SELECTALL, mkMove}, {B::SCI_GOTOLINE, mkMove}, {B::SCI_GOTOPOS, mkMove},
    {B::SCI_REPLACESEL, mkText}, {B::SCI_UNDO, mkEdit}, {B::SCI_CUT, mkEdit}, {B::SCI_COPY, mkMove},
    {B::SCI_PASTE, mkEdit}, {B::SCI_CLEAR, mkEdit}, {B::SCI_APPENDTEXT, mkText},
    {B::SCI_LINEDOWN, mkMove}, {B::SCI_LINEDOWNEXTEND, mkMove}, {B::SCI_LINEUP, mkMove},
    {B::SCI_LINEUPEXTEND, mkMove}, {B::SCI_CHARLEFT, mkMove}, {B::SCI_CHARLEFTEXTEND, mkMove},
    {B::SCI_CHARRIGHT, mkMove}, {B::SCI_CHARRIGHTEXTEND, mkMove}, {B::SCI_WORDLEFT, mkMove},
    {B::SCI_WORDLEFTEXTEND, mkMove}, {B::SCI_WORDRIGHT, mkMove}, {B::SCI_WORDRIGHTEXTEND, mkMove},
    {B::SCI_HOME, mkMove}, {B::SCI_HOMEEXTEND, mkMove}, {B::SCI_LINEEND, mkMove}, {B::SCI_LINEENDEXTEND, mkMove},
    {B::SCI_DOCUMENTSTART, mkMove}, {B::SCI_DOCUMENTSTARTEXTEND, mkMove}, {B::SCI_DOCUMENTEND, mkMove},
    {B::SCI_DOCUMENTENDEXTEND, mkMove}, {B::SCI_PAGEUP, mkMove}, {B::SCI_PAGEUPEXTEND, mkMove},
    {B::SCI_PAGEDOWN, mkMove}, {B::SCI_PAGEDOWNEXTEND, mkMove}, {B::SCI_EDITTOGGLEOVERTYPE, mkMove},
    {B::SCI_CANCEL, mkMove}, {B::SCI_DELETEBACK, mkEdit}, {B::SCI_TAB, mkEdit}, {B::SCI_BACKTAB, mkEdit},
    {B::SCI_FORMFEED, mkEdit}, {B::SCI_VCHOME, mkMove}, {B::SCI_VCHOMEEXTEND, mkMove},
    {B::SCI_DELWORDLEFT, mkEdit}, {B::SCI_DELWORDRIGHT, mkEdit}, {B::SCI_LINECUT, mkEdit},
    {B::SCI_LINEDELETE, mkEdit}, {B::SCI_LINETRANSPOSE, mkEdit}, {B::SCI_LOWERCASE, mkEdit},
    {B::SCI_UPPERCASE, mkEdit}, {B::SCI_LINESCROLLDOWN, mkMove}, {B::SCI_LINESCROLLUP, mkMove},
    {B::SCI_DELETEBACKNOTLINE, mkEdit}, {B::SCI_HOMEDISPLAY, mkMove}, {B::SCI_HOMEDISPLAYEXTEND, mkMove},
    {B::SCI_LINEENDDISPLAY, mkMove}, {B::SCI_LINEENDDISPLAYEXTEND, mkMove}, {B::SCI_LINEREVERSE, mkEdit},
    {B::SCI_SEARCHANCHOR, mkMove}, {B::SCI_SEARCHNEXT, mkText & ~mkEdit}, {B::SCI_SEARCHPREV, mkText & ~mkEdit},
    {B::SCI_WORDPARTLEFT, mkMove}, {B::SCI_WORDPARTLEFTEXTEND, mkMove}, {B::SCI_WORDPARTRIGHT, mkMove},
    {B::SCI_WORDPARTRIGHTEXTEND, mkMove}, {B::SCI_DELLINELEFT, mkEdit}, {B::SCI_DELLINERIGHT, mkEdit},
    {B::SCI_LINEDUPLICATE, mkEdit}, {B::SCI_PARADOWN, mkMove}, {B::SCI_PARADOWNEXTEND, mkMove},
    {B::SCI_PARAUP, mkMove}, {B::SCI_PARAUPEXTEND, mkMove}, {B::SCI_SETSELECTIONMODE, mkMove},
    {B::SCI_LINEDOWNRECTEXTEND, mkMove}, {B::SCI_LINEUPRECTEXTEND, mkMove}, {B::SCI_CHARLEFTRECTEXTEND, mkMove},
    {B::SCI_CHARRIGHTRECTEXTEND, mkMove}, {B::SCI_HOMERECTEXTEND, mkMove}, {B::SCI_VCHOMERECTEXTEND, mkMove},
    {B::SCI_LINEENDRECTEXTEND, mkMove}, {B::SCI_PAGEUPRECTEXTEND, mkMove}, {B::SCI_PAGEDOWNRECTEXTEND, mkMove},
    {B::SCI_STUTTEREDPAGEUP, mkMove}, {B::SCI_STUTTEREDPAGEUPEXTEND, mkMove}, {B::SCI_STUTTEREDPAGEDOWN, mkMove},
    {B::SCI_STUTTEREDPAGEDOWNEXTEND, mkMove}, {B::SCI_WORDLEFTEND, mkMove}, {B::SCI_WORDLEFTENDEXTEND, mkMove},
    {B::SCI_WORDRIGHTEND, mkMove}, {B::SCI_WORDRIGHTENDEXTEND, mkMove}, {B::SCI_HOMEWRAP, mkMove},
    {B::SCI_HOMEWRAPEXTEND, mkMove}, {B::SCI_LINEENDWRAP, mkMove}, {B::SCI_LINEENDWRAPEXTEND, mkMove},
    {B::SCI_VCHOMEWRAP, mkMove}, {B::SCI_VCHOMEWRAPEXTEND, mkMove}, {B::SCI_LINECOPY, mkMove},
    {B::SCI_SELECTIONDUPLICATE, mkEdit}, {B::SCI_DELWORDRIGHTEND, mkEdit}, {B::SCI_COPYALLOWLINE, mkMove},
    {B::SCI_VERTICALCENTRECARET, mkMove}, {B::SCI_MOVESELECTEDLINESUP, mkEdit},
    {B::SCI_MOVESELECTEDLINESDOWN, mkEdit}, {B::SCI_SCROLLTOSTART, mkMove}, {B::SCI_SCROLLTOEND, mkMove},
    {B::SCI_VCHOMEDISPLAY, mkMove}, {B::SCI_VCHOMEDISPLAYEXTEND, mkMove},
    {kMacroCommandMessage, mkText},
};

const TMessageInfo* MessageInfo(unsigned msg)
{
    for (const TMessageInfo& m : kMacroMessages)
        if (m.Msg == msg)
            return &m;
    return nullptr;
}

struct TCommandInfo {
    const char* Name;
    // An exact count, or one of the marks kMacroTitleArgs and kMacroListArgs for a variable
    // number. The marks must differ from -1, which stands for an unknown command, and from every
    // real count.
    int Args;
};

// The program commands a macro replays, with their arguments.
constexpr TCommandInfo kMacroCommands[] = {
    {"dxChangeTextCase", 1},   // the case choice
    {"dxComment", 2},          // the style, 1 to uncomment
    {"dxRecode", 3},           // the choice, the pages from and to
    {"dxRus2Eng", 0},
    {"dxChangeLayout2Rus", 0},
    {"dxChangeLayout2Eng", 0},
    {"dxGo", 3},               // line, column, absolute position
    {"SynAutoCorrect", 1},     // the typed character that ended the word
    {"EditorCommand", 1},      // the editor command's number
    {"DocumentKey", 3},        // a key of the document window: key, modifiers, character
    {"Caret", 2},              // the program moved the caret: line and column (characters)
    {"dxNewWithTemplate", kMacroTitleArgs}, // the template's title, one code unit an argument
    {"dxSearch", kMacroListArgs},  // a find or replace run: its options, texts and answers
    {"Edit", kMacroListArgs},      // a program's change at the caret (a completion, a snippet)
};

// A list of arguments: 1 to this many (texts one code unit an argument).
constexpr qsizetype kMaxListArgs = 1 << 20;

// A title as arguments: 1 to 260 UTF-16 code units (a template's title
// at its longest), none of them NUL.
constexpr qsizetype kMaxTitleArgs = kMaxTemplateTitleLength;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One escaped text field: printable ASCII but the quote, other bytes as
// "\xx"; false for anything else.
bool UnescapeField(const QString& field, QByteArray* out)
{
    out->clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char16_t c = field.at(i).unicode();
        // A raw blank or quote never belongs in a field, since the writer escapes them.
        if (c == u'"' || c <= u' ' || c >= 0x7f)
            return false;
        if (c != u'\\') {
            out->append(char(c));
            continue;
        }
        // Both digits must be present: "\41" gives 4 * 16 + 1 = 65, the letter A, while "\4" at
        // the end is refused.
        if (i + 2 >= field.size())
            return false;
        // toLatin1 gives 0 for a character outside Latin-1, which HexDigit refuses like any other
        // non-digit.
        const int hi = HexDigit(field.at(i + 1).toLatin1());
        const int lo = HexDigit(field.at(i + 2).toLatin1());
        if (hi < 0 || lo < 0)
            return false;
        out->append(char(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// Reads "dxGo\t12\t1\t0" as the name dxGo and the values 12, 1 and 0. Both outputs may be null and
// are written only after every check has passed.
bool ParseCommandText(const QByteArray& text, QString* name, QList<long long>* args)
{
    const QList<QByteArray> parts = text.split('\t');
    // split returns at least one part, so first() is valid even for an empty text; the empty name
    // then fails as an unknown command.
    const QString n = QString::fromLatin1(parts.first());
    if (!MacroCommandArgsFit(n, parts.size() - 1))
        return false;
    QList<long long> values;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const long long v = parts.at(i).toLongLong(&ok);
        if (!ok)
            return false;
        values << v;
    }
    // The count was checked above; this adds the range of each code unit, which only titles need.
    if (MacroCommandArgCount(n) == kMacroTitleArgs && !MacroTitleOf(values, nullptr))
        return false;
    if (name)
        *name = n;
    if (args)
        *args = values;
    return true;
}

} // namespace

bool IsMacroMessage(unsigned msg) { return MessageInfo(msg) != nullptr; }

bool IsMacroTextMessage(unsigned msg)
{
    const TMessageInfo* m = MessageInfo(msg);
    // Tests bit 2 alone, because mkText also contains the edit bit and would match plain edits.
    return m && (m->Kind & 2);
}

bool IsMacroEditMessage(unsigned msg)
{
    const TMessageInfo* m = MessageInfo(msg);
    return m && (m->Kind & mkEdit);
}

int MacroCommandArgCount(const QString& name)
{
    for (const TCommandInfo& c : kMacroCommands)
        if (name == QLatin1String(c.Name))
            return c.Args;
    return -1;
}

bool MacroCommandArgsFit(const QString& name, qsizetype count)
{
    const int wanted = MacroCommandArgCount(name);
    if (wanted == kMacroTitleArgs)
        return count >= 1 && count <= kMaxTitleArgs;
    if (wanted == kMacroListArgs)
        return count >= 1 && count <= kMaxListArgs;
    // The first condition refuses an unknown name, whose count is -1.
    return wanted >= 0 && count == wanted;
}

// A character outside the basic plane takes two arguments, one for each surrogate, and counts
// twice towards the title limit.
QList<long long> MacroTitleArgs(const QString& title)
{
    QList<long long> args;
    for (const QChar c : title)
        args << c.unicode();
    return args;
}

bool MacroTitleOf(const QList<long long>& args, QString* title)
{
    if (args.isEmpty() || args.size() > kMaxTitleArgs)
        return false;
    QString t;
    for (long long a : args) {
        // Refuses NUL and keeps the cast below from cutting a larger number down to some other
        // character.
        if (a < 1 || a > 0xFFFF)
            return false;
        t += QChar(char16_t(a));
    }
    if (title)
        *title = t;
    return true;
}

// All or nothing: the entries gather in a local list, and macro is set only when every field was
// accepted. Empty text is a valid macro with no entries.
bool ParseMacro(const QString& text, TMacro* macro)
{
    TMacro out;
    const QString t = NormalizeMacroText(text);
    // Splitting an empty string would give one empty field, which would fail the test for three
    // fields.
    const QStringList fields = t.isEmpty() ? QStringList() : t.split(u' ');
    qsizetype f = 0;
    while (f < fields.size()) {
        if (f + 3 > fields.size())
            return false;
        bool ok1 = false, ok2 = false, ok3 = false;
        TMacroEntry e;
        e.Msg = fields.at(f).toUInt(&ok1);
        e.WParam = fields.at(f + 1).toULong(&ok2);
        const unsigned len = fields.at(f + 2).toUInt(&ok3);
        f += 3;
        if (!ok1 || !ok2 || !ok3 || !IsMacroMessage(e.Msg))
            return false;
        // The editor's own writer gives the length; its text is the next
        // field whatever the length says, as its reader takes it.
        if (len > 0) {
            // The tests run in this order so that fields.at(f) is reached only when the field
            // exists. A length above zero on a message that takes no text fails the whole macro.
            if (!IsMacroTextMessage(e.Msg) || f >= fields.size() || !UnescapeField(fields.at(f), &e.Text))
                return false;
            ++f;
            // The component's own writer ends every text with a NUL it
            // does not count.
            if (e.Text.size() == qsizetype(len) + 1 && e.Text.endsWith('\0'))
                e.Text.chop(1);
        }
        // Has to follow the unescaping, as the tabs between the arguments are stored as "\09". The
        // nulls ask for the check alone.
        if (e.Msg == kMacroCommandMessage && !ParseCommandText(e.Text, nullptr, nullptr))
            return false;
        out << e;
    }
    if (macro)
        *macro = out;
    return true;
}

QString FormatMacro(const TMacro& macro)
{
    QString out;
    for (const TMacroEntry& e : macro) {
        if (!out.isEmpty())
            out += u' ';
        // The length counts bytes before escaping: message 2170 with the text "a b" is written as
        // "2170 0 3 a\20b".
        out += QStringLiteral("%1 %2 %3").arg(e.Msg).arg(e.WParam).arg(e.Text.size());
        // ParseMacro expects a text field only after a length above zero, so none is written for
        // an empty text.
        if (e.Text.isEmpty())
            continue;
        out += u' ';
        for (const char ch : e.Text) {
            // Where plain char is signed, a byte from 0x80 up would be negative and not print as
            // two hex digits.
            const unsigned char b = static_cast<unsigned char>(ch);
            // Escapes exactly what UnescapeField will not take as a plain character, and the
            // backslash that starts an escape.
            if (b == '\\' || b == '"' || b <= ' ' || b >= 0x7f)
                out += QStringLiteral("\\%1").arg(b, 2, 16, QLatin1Char('0'));
            else
                out += QLatin1Char(ch);
        }
    }
    return out;
}

// Builds the form that ParseCommandText reads but checks nothing: an unknown name or a wrong
// number of arguments is refused only when the entry is read back.
TMacroEntry MacroCommandEntry(const QString& name, const QList<long long>& args)
{
    TMacroEntry e;
    e.Msg = kMacroCommandMessage;
    e.Text = name.toLatin1();
    for (long long a : args)
        e.Text += '\t' + QByteArray::number(a);
    return e;
}

bool MacroCommandOf(const TMacroEntry& entry, QString* name, QList<long long>* args)
{
    // For an entry of another message, or one whose text does not parse, name and args keep their
    // old values.
    return entry.Msg == kMacroCommandMessage && ParseCommandText(entry.Text, name, args);
}

} // namespace zkl

#pragma once
// Importers of two other editors' syntax definitions into a scheme's root
// range: EditPlus syntax files (".stx") and one language section of an
// UltraEdit wordfile (".txt"). Both read the file as lines of Windows-1251
// bytes (a UTF-8 file is carried over into them) and build keyword lists, ranges for strings, comments and prefixes,
// and (for wordfiles) a set of digits.
//
// The files come from outside. Each import is built in a scratch root and
// Info that start as copies of the caller's; only an import that read the
// whole section is moved into the caller's root and Info, so a failed one
// changes nothing.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "highlight/SynUniHighlighter.h"
#include "highlight/SynUniRules.h"

namespace zkl {

// Text colours of imported rules ($00BBGGRR), indexed from 0.
extern const std::array<int32_t, 13> ImportColors;

// A syntax file is a few kilobytes; anything larger than this is refused.
constexpr qint64 kMaxImportFileSize = 8 * 1024 * 1024;
// Every rule costs memory and a row in the designer's tree; a real file
// makes a few dozen, and one that would make more than this is refused.
constexpr int kMaxImportedRules = 10000;

// The lines of a file's bytes, split at CR LF, LF or CR; a line break at
// the very end makes no empty last line. A file with a UTF-8 mark, or valid
// UTF-8 with bytes above 127, is read as UTF-8 and carried into Windows-1251:
// a byte of a marked file that is not UTF-8, and a character the code page
// lacks, become "?", and `notes` (when given) receives a line for each kind
// naming them with their places.
std::vector<std::string> SplitImportLines(const QByteArray& bytes, QStringList* notes = nullptr);

class TSynUniImport {
public:
    virtual ~TSynUniImport() = default;
    std::vector<std::string> Lines;
    // What reading the file changed of its text (see SplitImportLines).
    QStringList Notes;

protected:
    // Reads `path` into Lines; throws ESynUniError. `where` names the class.
    void ReadLines(const QString& path, const QString& where);
};

class TSynUniImportEditPlus : public TSynUniImport {
public:
    // Throws ESynUniError when the file is missing, unreadable or too large.
    void LoadFromFile(const QString& path);
    void LoadFromBytes(const QByteArray& bytes)
    {
        Notes.clear();
        Lines = SplitImportLines(bytes, &Notes);
    }
    // Fills Root and Info from Lines. Throws ESynUniError (the design's
    // list-index and conversion errors, or too many rules) and then leaves
    // both as they were.
    void Import(TSynRange& root, TSynInfo& info);
};

class TSynUniImportUltraEdit : public TSynUniImport {
public:
    // The line at which the next import begins.
    int LineIndex = 0;
    // The wordfile's path; a scheme without a name takes its file name.
    QString FileName;

    void LoadFromFile(const QString& path);
    void LoadFromBytes(const QByteArray& bytes, const QString& fileName);
    // Imports the section that begins at LineIndex (lines before a file's
    // first section are passed over) and leaves LineIndex on the next
    // section line, so repeated calls take the sections one after the
    // other. False, with Root and Info untouched, when there is no section
    // left. Throws ESynUniError as the EditPlus importer does.
    bool Import(TSynRange& root, TSynInfo& info);
};

// The entry points of the scheme designer's "load root from file" command.
// Each imports into `root` and `info` and returns the empty text, or leaves
// both unchanged and returns the message for the error box. `changed`, when
// given, tells whether anything was imported (a wordfile without a section
// imports nothing and is no error); `notes`, what reading the file changed
// of its text (bad bytes, characters made "?"). The root's sub-ranges are
// replaced, so a highlighter that holds the root is unprepared before it is
// used again.
QString ImportEditPlusFile(const QString& path, TSynRange& root, TSynInfo& info, bool* changed = nullptr,
                           QStringList* notes = nullptr);
QString ImportUltraEditFile(const QString& path, TSynRange& root, TSynInfo& info, bool* changed = nullptr,
                            QStringList* notes = nullptr);
// The same into a highlighter's scheme (its RootRange and Info): after an
// import that changed it, its compiled state is dropped and `changed` is
// emitted, as after a load, so attached editors restyle from line 0.
QString ImportEditPlusFile(const QString& path, TSynUniSyn& syn, bool* changed = nullptr, QStringList* notes = nullptr);
QString ImportUltraEditFile(const QString& path, TSynUniSyn& syn, bool* changed = nullptr, QStringList* notes = nullptr);
// The same from bytes; `fileName` stands for the wordfile's path.
QString ImportEditPlusBytes(const QByteArray& bytes, TSynRange& root, TSynInfo& info, bool* changed = nullptr,
                            QStringList* notes = nullptr);
QString ImportUltraEditBytes(const QByteArray& bytes, const QString& fileName, TSynRange& root, TSynInfo& info,
                             bool* changed = nullptr, QStringList* notes = nullptr);

} // namespace zkl

#pragma once
// Small shared pieces of the highlighter: display attributes, the scheme's
// descriptive block, character sets and font-style letters, the styles list
// and the error type every loader and writer raises.
#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Colors.h"

namespace zkl {

// A set of the 256 byte values.
using TCharSet = std::bitset<256>;

// Colour values in scheme files are the program's own ($00BBGGRR, system
// colours negative, clNone and clDefault): see platform/Colors.h.

enum TFontStyleBit : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// Raised by the loaders and writers; the message follows the form
// "ClassName.Operation - reason".
class ESynUniError : public std::runtime_error {
public:
    explicit ESynUniError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct TSynAttributes {
    QString Name = QStringLiteral("unknown");
    int32_t Foreground = clNone;
    int32_t Background = clNone;
    TFontStyles Style = 0;
    int32_t OwnForeground = clNone;
    int32_t OwnBackground = clNone;
    bool ParentForeground = false;
    bool ParentBackground = false;
    // The editor style this look was interned as; kept by the editor
    // adapter, -1 until then. Not part of the scheme.
    mutable int StyleNo = -1;

    // What the tokenizer and the editor see: colours and style.
    bool SameLook(const TSynAttributes& o) const
    {
        return Foreground == o.Foreground && Background == o.Background && Style == o.Style;
    }
    bool operator==(const TSynAttributes& o) const
    {
        return Name == o.Name && SameLook(o) && OwnForeground == o.OwnForeground && OwnBackground == o.OwnBackground
            && ParentForeground == o.ParentForeground && ParentBackground == o.ParentBackground;
    }
};
using TSynAttributesPtr = std::shared_ptr<TSynAttributes>;

struct TSynInfo {
    QString AuthorName, Email, Web, Copyright, Company, Remark;
    int Version = 0;
    int Revision = 0;
    int VersionType = 0; // 0 none, 1 "Beta", 2 "Release"
    double Date = 0;
    QString Name, Extensions;
    QStringList History, Sample;

    void ClearInfo() { *this = TSynInfo(); }
    bool operator==(const TSynInfo&) const = default;
};

// The 31 printable ASCII characters that are neither letters, digits,
// the underscore nor the blank.
TCharSet DefaultDelimiters();

// The members of a text; order and repetition do not matter.
TCharSet StrToCharSet(const std::string& text);
// Members #1..#255 in ascending order. The blank, TAB, LF and CR are kept
// when the set holds them (a set of white space would otherwise lose its
// members on a save); #0 is never written.
std::string CharSetToStr(const TCharSet& set);

// "B", "I", "U", "S" in this order.
QString FontStyleToStr(TFontStyles style);
// Capital letters only; anything else is ignored.
TFontStyles StrToFontStyle(const QString& text);

// A list of named display attributes that rules refer to by name. The list
// owns them through shared pointers, so a rule that took one keeps it alive
// when the list is replaced.
class TSynUniStyles {
public:
    QString FileName;
    std::vector<TSynAttributesPtr> Items;

    TSynAttributesPtr GetStyle(const QString& name) const;
    TSynAttributesPtr GetStyleDef(const QString& name, const TSynAttributesPtr& def) const;
    TSynAttributesPtr AddStyle(const QString& name, int32_t fore, TFontStyles style, int32_t back);
    // Reads FileName. Throws ESynUniError.
    void Load();
    // Reads a styles file held in memory (the same rules as Load).
    void LoadFromBytes(const QByteArray& bytes);
};

// Scheme and styles files are Windows-1251 bytes. The XML reader refuses
// raw control characters, so every C0 byte other than TAB, LF and CR is
// carried as a private-use character (U+E000 + byte) on the way in and
// turned back into its byte on the way out.
QString SchemeBytesToText(const QByteArray& bytes);
std::string SchemeTextToBytes(const QString& text);
QString BytesToQString(const std::string& bytes); // same mapping

// Limits on files we parse: a scheme is a few hundred kilobytes at most.
constexpr qint64 kMaxSchemeFileSize = 32 * 1024 * 1024;
constexpr int kMaxSchemeDepth = 128;

// The bytes of a scheme or rule file; `where` names the caller in the
// errors (a missing file: "<where> - \"<path>\" does not exists.").
QByteArray ReadSchemeFile(const QString& path, const QString& where);

} // namespace zkl

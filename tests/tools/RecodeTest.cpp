// The Cyrillic code-page converter and the recodings of the Recode tool.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "tools/CodePageConvertor.h"
#include "tools/Recode.h"

#include <QString>
#include <iconv.h>

using namespace zkl;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Takes ints so that callers can write values from 0x80 up without a cast; each is narrowed to one
// byte here.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int x : bytes)
        b += char(x);
    return b;
}

// The 66 Russian letters in Unicode: А..Я, а..я, Ё, ё.
QString RussianLetters()
{
    QString s;
    // These 64 letters lie in one unbroken range. Ё and ё stand outside it and are appended as
    // numbers 64 and 65, the order in which RussianLetterBytes is compared with them.
    for (char16_t c = 0x410; c <= 0x44F; ++c)
        s += QChar(c);
    return s + QChar(0x401) + QChar(0x451);
}

// One byte through iconv, or -1 when it has none there.
int IconvByte(const char* charset, char16_t letter)
{
    // Returns -2 when iconv does not know the charset, which a caller can tell from -1, a letter
    // the charset lacks.
    iconv_t cd = iconv_open(charset, "UTF-16LE");
    if (cd == iconv_t(-1))
        return -2;
    // UTF-16LE puts the low byte first: "А", 0x0410, goes in as 10 04 and comes out of CP1251 as
    // C0.
    char in[2] = {char(letter & 0xFF), char(letter >> 8)};
    char out[4];
    char* ip = in;
    char* op = out;
    size_t il = 2, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // A result counts only if the call succeeded and wrote exactly one byte. The cast through
    // unsigned char makes C0 the value 192; a signed char would give -64 and could be confused
    // with the error codes.
    return r == size_t(-1) || op - out != 1 ? -1 : static_cast<unsigned char>(out[0]);
}

// Indexed by TCodePage value, so the order must follow the constants from cpALT to cpWIN.
const char* const kCharsets[5] = {"CP866", "ISO-8859-5", "KOI8-R", "MACCYRILLIC", "CP1251"};

} // namespace

// Holds the converter's own letter tables against an independent source, so that a wrong entry
// cannot hide behind a round trip that undoes it.
TEST(CodePageConvertorTest, LetterPlacesAgreeWithIconv)
{
    const QString letters = RussianLetters();
    for (int page = cpALT; page <= cpWIN; ++page) {
        const auto bytes = RussianLetterBytes(TCodePage(page));
        for (int k = 0; k < 66; ++k) {
            const int expected = IconvByte(kCharsets[page], letters[k].unicode());
            // A missing charset skips the rest of the whole test, later pages included, and not
            // just this page.
            if (expected == -2)
                GTEST_SKIP() << "iconv lacks " << kCharsets[page];
            EXPECT_EQ(bytes[k], expected) << kCharsets[page] << " letter " << k;
        }
    }
}

// All 25 pairs are tried, a page with itself included. The first check compares with the target
// page's own letters, the second with the start, so a mapping that is wrong but reversible is
// caught too.
TEST(CodePageConvertorTest, EveryLetterRoundTripsThroughEveryPair)
{
    for (int from = cpALT; from <= cpWIN; ++from)
        for (int to = cpALT; to <= cpWIN; ++to) {
            QByteArray text;
            for (unsigned char b : RussianLetterBytes(TCodePage(from)))
                text += char(b);
            QByteArray target;
            for (unsigned char b : RussianLetterBytes(TCodePage(to)))
                target += char(b);
            EXPECT_EQ(ConvertCodePage(text, from, to), target) << from << "->" << to;
            EXPECT_EQ(ConvertCodePage(ConvertCodePage(text, from, to), to, from), text) << from << "<->" << to;
        }
}

TEST(CodePageConvertorTest, EdgeCases)
{
    // Ё and ё lie apart from the other letters in these code pages and are easily missed by a
    // mapping made of ranges.
    EXPECT_EQ(ConvertCodePage(Bytes({0xA8, 0xB8}), cpWIN, cpKOI), Bytes({0xB3, 0xA3}));
    EXPECT_EQ(ConvertCodePage(Bytes({0xA8, 0xB8}), cpWIN, cpALT), Bytes({0xF0, 0xF1}));
    // 0xFC is the № of CP866. It is no letter, so it passes through unchanged instead of becoming
    // 0xB9.
    EXPECT_EQ(ConvertCodePage(Bytes({0xFC}), cpALT, cpWIN), Bytes({0xFC}));
    // №, « and » are translated on the way from WIN to MAC, while the next line shows that MAC to
    // WIN leaves the same bytes alone: these three do not round-trip.
    EXPECT_EQ(ConvertCodePage(Bytes({0xB9, 0xAB, 0xBB}), cpWIN, cpMAC), Bytes({0xDC, 0xC7, 0xC8}));
    EXPECT_EQ(ConvertCodePage(Bytes({0xDC, 0xC7, 0xC8}), cpMAC, cpWIN), Bytes({0xDC, 0xC7, 0xC8}));
    // Unlike the signs above, this pair of bytes is mapped in both directions.
    EXPECT_EQ(ConvertCodePage(Bytes({0xA5, 0xB4}), cpWIN, cpMAC), Bytes({0xAE, 0xAF}));
    EXPECT_EQ(ConvertCodePage(Bytes({0xAE, 0xAF}), cpMAC, cpWIN), Bytes({0xA5, 0xB4}));
    // Є and є have no counterpart in the converter for these targets and keep their bytes.
    for (int to : {cpKOI, cpISO, cpALT})
        EXPECT_EQ(ConvertCodePage(Bytes({0xAA, 0xBA}), cpWIN, to), Bytes({0xAA, 0xBA})) << to;
    QByteArray ascii;
    for (int b = 0; b < 0x80; ++b)
        ascii += char(b);
    for (int from = cpALT; from <= cpWIN; ++from)
        for (int to = cpALT; to <= cpWIN; ++to)
            EXPECT_EQ(ConvertCodePage(ascii, from, to), ascii);
    const QByteArray any = Bytes({0x00, 0xFF, 0x98, 0xC0});
    // The same page on both sides returns the input untouched, bytes that are no letters included.
    EXPECT_EQ(ConvertCodePage(any, cpKOI, cpKOI), any);
    // A code page outside cpALT to cpWIN, above or below, gives an empty result and not the input.
    EXPECT_TRUE(ConvertCodePage(any, cpWIN, 5).isEmpty());
    EXPECT_TRUE(ConvertCodePage(any, -1, cpWIN).isEmpty());
    EXPECT_TRUE(ConvertCodePage({}, cpWIN, cpKOI).isEmpty());
    // The last byte differs from the 100000 before it: я must come out as 0xEF, which shows that
    // the end of a long text is converted and not just its length kept.
    const QByteArray longText = QByteArray(100000, char(0xC0)) + char(0xFF);
    const QByteArray converted = ConvertCodePage(longText, cpWIN, cpALT);
    ASSERT_EQ(converted.size(), longText.size());
    EXPECT_EQ(static_cast<unsigned char>(converted.back()), 0xEF);
}

// The output always belongs to the current input and pages: changing any of the three converts
// again, in whatever order they are set.
TEST(CodePageConvertorTest, EverySetterConvertsAndOutputIgnoresWrites)
{
    TCodePageConvertor c;
    c.SetInputString(Bytes({0xC0}));
    EXPECT_EQ(c.OutputString(), Bytes({0xC0})); // ALT to ALT at first
    c.SetOutputCodePage(cpWIN);
    EXPECT_EQ(c.OutputString(), Bytes({0xC0}));   // ALT "А" is 0x80; 0xC0 is no letter there
    // The input page now makes 0xC0 the letter "А", so KOI gives 0xE1 where the former setting had
    // no letter to convert.
    c.SetInputCodePage(cpWIN);
    c.SetOutputCodePage(cpKOI);
    EXPECT_EQ(c.OutputString(), Bytes({0xE1}));
    // The write is dropped without an error, and the next read still gives the converted text.
    c.SetOutputString("x");
    EXPECT_EQ(c.OutputString(), Bytes({0xE1}));
    c.SetInputString(Bytes({0xE0}));
    EXPECT_EQ(c.OutputString(), Bytes({0xC1}));
}

TEST(RecodeTest, KoiTables)
{
    // Ё ё, no-break space, №, і.
    EXPECT_EQ(MapByTable(Bytes({0xA8, 0xB8, 0xA0, 0xB9, 0xB3, 0x00, 0x41}), AnsiToKoi8R()),
              Bytes({0xB3, 0xA3, 0x20, 0x97, 0xB3, 0x00, 0x41}));
    // The bytes of Ё and ё return exactly, unlike the no-break space and № above, which the KOI8-R
    // table folds into other bytes.
    EXPECT_EQ(MapByTable(Bytes({0xB3, 0xA3}), Koi8RToAnsi()), Bytes({0xA8, 0xB8}));
    // і went to KOI8-R unchanged and comes back as Ё.
    EXPECT_EQ(MapByTable(MapByTable(Bytes({0xB3}), AnsiToKoi8R()), Koi8RToAnsi()), Bytes({0xA8}));
    // A KOI8-R box frame.
    EXPECT_EQ(MapByTable(Bytes({0x82, 0x80, 0x83, 0x81, 0x84, 0x85, 0x8A, 0xA6, 0xA4}), Koi8RToAnsi()),
              Bytes({'-', '-', 0xAC, 0xA6, 'L', '-', '+', 0xAC, 0xE3}));
    // Signs that Windows-1251 also has keep their meaning (the degree sign, the middle dot, ©).
    // The no-break space becomes a plain blank, the root sign the look-alike "v", and the integral
    // part, which has no likeness, "?".
    EXPECT_EQ(MapByTable(Bytes({0x9A, 0x9C, 0x9E, 0xBF, 0x95, 0x96, 0x93}), Koi8RToAnsi()),
              Bytes({' ', 0xB0, 0xB7, 0xA9, 0x95, 'v', '?'}));
    // KOI8-U keeps Ў and ў at 0xBE and 0xAE.
    EXPECT_EQ(MapByTable(Bytes({0xA1, 0xA2}), AnsiToKoi8U()), Bytes({0xBE, 0xAE}));
}

TEST(RecodeTest, KoiRoundTripsEveryLetterOfTheTables)
{
    QByteArray russian;
    // А to я fill 0xC0 to 0xFF in Windows-1251 without a gap.
    for (int b = 0xC0; b <= 0xFF; ++b)
        russian += char(b);
    russian += Bytes({0xA8, 0xB8});
    // These letters take part in the KOI8-U trip only. Through KOI8-R і would come back as Ё, so
    // adding them to the first check would make it fail.
    const QByteArray ukrainian = Bytes({0xAA, 0xBA, 0xB2, 0xB3, 0xAF, 0xBF, 0xA5, 0xB4, 0xA1, 0xA2});
    EXPECT_EQ(MapByTable(MapByTable(russian, AnsiToKoi8R()), Koi8RToAnsi()), russian);
    EXPECT_EQ(MapByTable(MapByTable(russian + ukrainian, AnsiToKoi8U()), Koi8UToAnsi()), russian + ukrainian);
    // The Russian letters agree with iconv's KOI8-R.
    const QByteArray koi = MapByTable(russian, AnsiToKoi8R());
    for (qsizetype i = 0; i < russian.size(); ++i) {
        // iconv is asked with the Unicode letter, so the Windows-1251 byte is decoded first; the
        // table's byte for the same position must equal the answer.
        const char16_t letter = Cp1251ToUnicode(static_cast<unsigned char>(russian[i]));
        EXPECT_EQ(static_cast<unsigned char>(koi[i]), IconvByte("KOI8-R", letter)) << i;
    }
}

TEST(RecodeTest, EntitiesBothWays)
{
    // Only the Russian letters turn into entities, under their decimal codes: Ё is U+0401, 1025.
    // The comma, the blank and "!" stay as they are.
    EXPECT_EQ(CyrToEntities(U("Ёж, А я!")), U("&#1025;&#1078;, &#1040; &#1103;!"));
    EXPECT_EQ(CyrToEntityChar(QChar(u'і')), U("і"));
    EXPECT_EQ(EntitiesToCyr(U("&#1025;&#1078;")), U("Ёж"));
    // The first "&" begins no entity and is kept; the reading resumes at the very next character
    // and finds the real one.
    EXPECT_EQ(EntitiesToCyr(U("&&#1040;")), U("&А"));
    // Hex and named entities, a missing semicolon, a blank before it and a code outside the
    // Russian letters are all left letter for letter, so other markup in the text survives.
    for (const char* kept : {"&#x410;", "&#1040", "&#1200;", "&amp;", "&#1040 ;"})
        EXPECT_EQ(EntitiesToCyr(U(kept)), U(kept)) << kept;
    // The result is a Windows-1251 byte, not a Unicode value. 0 can mean "none" because no letter
    // has that byte.
    EXPECT_EQ(EntityToCyrChar(u"&#1040;"), 0xC0);
    EXPECT_EQ(EntityToCyrChar(u"&#1105;"), 0xB8);
    EXPECT_EQ(EntityToCyrChar(u"&#1110;"), 0); // і is not one of the 66
    EXPECT_EQ(EntitiesToCyr(CyrToEntities(RussianLetters())), RussianLetters());
}

TEST(RecodeTest, Utf8IsStrict)
{
    // Every Windows-1251 byte, 0x98 and NUL included, survives the trip.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
    EXPECT_EQ(AnsiToUtf8(Bytes({0xC8})), Bytes({0xD0, 0x98})); // И
    // A well-formed character without a Windows-1251 byte becomes "?" and the rest of the text is
    // still converted. Malformed input is treated differently below.
    EXPECT_EQ(Utf8ToAnsi(Bytes({0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xB9})), Bytes({0x88, '?'})); // € and ₹
    // Two overlong forms, half a surrogate pair, a four-byte emoji, a cut sequence, a stray
    // continuation byte and a bad byte after good text. One such sequence empties the whole
    // result. The emoji is valid UTF-8, yet it is refused and does not become "?".
    for (const QByteArray& bad : {Bytes({0xC0, 0x80}), Bytes({0xE0, 0x80, 0x80}), Bytes({0xED, 0xA0, 0x80}),
                                  Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xD0}), Bytes({0x80}), Bytes({'a', 0xFF})})
        EXPECT_TRUE(Utf8ToAnsi(bad).isEmpty()) << bad.toHex().toStdString();
}

TEST(RecodeTest, OemEveryByteNoLookAlikes)
{
    // Letters, Ё, NBSP, NUL in the middle; « has no OEM byte.
    EXPECT_EQ(AnsiToOem(Bytes({0xC0, 0xFF, 0xA8, 0x00, 0xA0, 0xAB, 'x'})), Bytes({0x80, 0xEF, 0xF0, 0x00, 0xFF, '?', 'x'}));
    // 0xC4 is a horizontal frame line in the OEM page. It becomes "?" here, while the KOI table
    // above draws its frame lines as "-".
    EXPECT_EQ(OemToAnsi(Bytes({0x80, 0xEF, 0xF1, 0x00, 0xFC, 0xC4})), Bytes({0xC0, 0xFF, 0xB8, 0x00, 0xB9, '?'}));
    QByteArray letters;
    for (int b = 0xC0; b <= 0xFF; ++b)
        letters += char(b);
    EXPECT_EQ(OemToAnsi(AnsiToOem(letters)), letters);
}

TEST(RecodeTest, RecodeTextOnTheSelection)
{
    const QString text = U("Ёж\u00A0№");
    // The recoded text is again a QString: each result byte is shown as the Windows-1251 character
    // with that value. Encoding it as Windows-1251 therefore brings the KOI8-R bytes to light.
    const QString koi = RecodeText(text, TRecodeChoice::AnsiToKoi8R);
    EXPECT_EQ(EncodeCp1251(koi), Bytes({0xB3, 0xD6, 0x20, 0x97}));
    EXPECT_EQ(RecodeText(koi, TRecodeChoice::Koi8RToAnsi), U("Ёж ?")); // № comes back as "?"
    // WIN to WIN gives the text itself.
    EXPECT_EQ(RecodeText(U("тест"), TRecodeChoice::CodePages, cpWIN, cpWIN), U("тест"));
    // The OEM byte of "А" is 0x80, and the user sees it as the character Windows-1251 has at 0x80.
    EXPECT_EQ(RecodeText(U("А"), TRecodeChoice::CodePages, cpWIN, cpALT), DecodeCp1251(Bytes({0x80})));
    // A character outside Windows-1251 leaves the selection as it was.
    EXPECT_TRUE(RecodeText(U("Ω тест"), TRecodeChoice::AnsiToUtf8).isEmpty());
    // Entities work on any text.
    EXPECT_EQ(RecodeText(U("Ω Я"), TRecodeChoice::AnsiToEntities), U("Ω &#1071;"));
    // UTF-8 there and back, and invalid UTF-8 gives nothing.
    EXPECT_EQ(RecodeText(RecodeText(U("Привет"), TRecodeChoice::AnsiToUtf8), TRecodeChoice::Utf8ToAnsi), U("Привет"));
    // The word's Windows-1251 bytes begin with CF F0, a lead byte without its continuation, so
    // they cannot be read as UTF-8 and the result is empty.
    EXPECT_TRUE(RecodeText(U("Привет"), TRecodeChoice::Utf8ToAnsi).isEmpty());
}

// Addresses of the preview page: folder mapping, the query codec, the
// parameter list and the address history.
#include <gtest/gtest.h>

#include "app/preview/InputParams.h"
#include "app/preview/PreviewAddress.h"
#include "app/preview/PreviewPage.h"

#include <QFile>
#include <QTemporaryDir>

using namespace zkl;

namespace {

const QList<TReplaceAddrsList> kPairs = {
    {QStringLiteral("/var/www/html/"), QStringLiteral("http://localhost/")},
    {QStringLiteral("/var/www/"), QStringLiteral("http://other/")},
    {QStringLiteral("/srv/site"), QStringLiteral("http:\\\\intra\\site\\")},
};

} // namespace

TEST(LocalPathToUrl, MapsOnceByFirstMatchingPrefix)
{
    struct Case {
        QString path;
        bool replace;
        QString expected;
    };
    const Case cases[] = {
        // The earlier pair wins although both match; the rest keeps its case.
        {QStringLiteral("/var/www/html/Shop/Cart.php"), true, QStringLiteral("http://localhost/Shop/Cart.php")},
        {QStringLiteral("/VAR/WWW/HTML/a.html"), true, QStringLiteral("http://localhost/a.html")},
        {QStringLiteral("/var/www/x.html"), true, QStringLiteral("http://other/x.html")},
        // No pair matches, or replacing is off: the path itself.
        {QStringLiteral("/home/u/notes/a.html"), true, QStringLiteral("/home/u/notes/a.html")},
        {QStringLiteral("/var/www/html/a.html"), false, QStringLiteral("/var/www/html/a.html")},
        // A Linux name may hold "?", "#", "%", "\" and blanks: encoded per segment.
        {QStringLiteral("/var/www/html/a?b/c#d%e\\f g.html"), true,
         QStringLiteral("http://localhost/a%3Fb/c%23d%25e%5Cf%20g.html")},
        // A Windows-style web prefix gets "/" for its "\".
        {QStringLiteral("/srv/site/p.html"), true, QStringLiteral("http://intra/site/p.html")},
        // A web address is never mapped again (the result of a mapping).
        {QStringLiteral("http://localhost/var/www/html/a.html"), true, QStringLiteral("http://localhost/var/www/html/a.html")},
        {QString(), true, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalPathToUrl(c.path, c.replace, kPairs), c.expected) << c.path.toStdString();
    EXPECT_EQ(LocalPathToUrl(QStringLiteral("/var/www/html/a.html"), true, {}), QStringLiteral("/var/www/html/a.html"));
}

TEST(LocalPathToUrl, MappingToAnotherMappedPrefixHappensOnce)
{
    // A pair whose result would match again must not be applied twice.
    const QList<TReplaceAddrsList> pairs = {{QStringLiteral("/a/"), QStringLiteral("http://h/a/")}};
    const QString once = LocalPathToUrl(QStringLiteral("/a/x.html"), true, pairs);
    EXPECT_EQ(once, QStringLiteral("http://h/a/x.html"));
    EXPECT_EQ(LocalPathToUrl(once, true, pairs), once);
}

TEST(UrlCodec, EncodesAsDesignedAndDecodesBack)
{
    struct Case {
        QString plain;
        QString encoded;
    };
    const Case cases[] = {
        {QStringLiteral("abcXYZ019"), QStringLiteral("abcXYZ019")},
        {QStringLiteral("a-b.c"), QStringLiteral("a%2Db%2Ec")}, // "-" and "." are encoded too
        {QStringLiteral("a b"), QStringLiteral("a+b")},
        {QStringLiteral("я"), QStringLiteral("%FF")}, // one Windows-1251 byte, not UTF-8
        {QStringLiteral("Ёж"), QStringLiteral("%A8%E6")},
        {QStringLiteral("a&b=c~_"), QStringLiteral("a%26b%3Dc%7E%5F")},
        {QStringLiteral("+%"), QStringLiteral("%2B%25")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.plain), c.encoded) << c.plain.toStdString();
        EXPECT_EQ(UrlDecode(c.encoded), c.plain) << c.encoded.toStdString();
    }
    // Outside the code page: the numeric reference, never a lost character.
    EXPECT_EQ(UrlEncode(QStringLiteral("中")), QStringLiteral("%26%2320013%3B"));
}

TEST(UrlCodec, DecodingKeepsOtherCharactersAndRefusesBrokenEscapes)
{
    EXPECT_EQ(UrlDecode(QStringLiteral("%e6%E6")), QStringLiteral("жж"));
    EXPECT_EQ(UrlDecode(QStringLiteral("Привет+мир")), QStringLiteral("Привет мир"));
    // A "%" without two hex digits leaves the whole text undecoded.
    for (const QString& broken : {QStringLiteral("a+b%"), QStringLiteral("a+b%4"), QStringLiteral("a+b%zz"),
                                  QStringLiteral("%41+%G1")})
        EXPECT_EQ(UrlDecode(broken), broken) << broken.toStdString();
}

TEST(InputParams, QueryItemsAsDesigned)
{
    struct Case {
        QString address;
        QStringList items;
    };
    const Case cases[] = {
        {QStringLiteral("http://h/p.php?a=1&b=2"), {QStringLiteral("a=1"), QStringLiteral("b=2")}},
        // Decoded before the split: an encoded "&" splits too.
        {QStringLiteral("http://h/p.php?q=a%26b"), {QStringLiteral("q=a"), QStringLiteral("b")}},
        {QStringLiteral("http://h/p.php?a=1&&b=2"), {QStringLiteral("a=1"), QString(), QStringLiteral("b=2")}},
        {QStringLiteral("http://h/p.php?"), {}},
        {QStringLiteral("http://h/p.php"), {}},
        {QStringLiteral("http://h/p.php?n=%FF+x"), {QStringLiteral("n=я x")}},
        // A broken escape leaves the query undecoded, then it is split.
        {QStringLiteral("http://h/p.php?a=5%&b=+"), {QStringLiteral("a=5%"), QStringLiteral("b=+")}},
        // A local file name may hold "?": it has no query.
        {QStringLiteral("/home/u/a?b/x.html"), {}},
        {QStringLiteral("file:///home/u/a.html?x=1"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitQueryParams(c.address), c.items) << c.address.toStdString();
}

TEST(InputParams, JoinEncodesValuesNeverNames)
{
    EXPECT_EQ(JoinParams({QStringLiteral("q=a b"), QStringLiteral("x")}, QStringLiteral("&")), QStringLiteral("q=a+b&x"));
    EXPECT_EQ(JoinParams({QStringLiteral("имя=я=1")}, QStringLiteral("&")), QStringLiteral("имя=%FF%3D1"));
    EXPECT_EQ(JoinParams({}, QStringLiteral("&")), QString());
    EXPECT_EQ(JoinParams({QString(), QStringLiteral("a=")}, QStringLiteral("&")), QStringLiteral("&a="));
    // Round trip through the address: what is sent is what comes back.
    const QStringList items = {QStringLiteral("q=a b"), QStringLiteral("w=ж-1")};
    EXPECT_EQ(SplitQueryParams(QStringLiteral("http://h/?") + JoinParams(items, QStringLiteral("&"))), items);

    QString name, value;
    SplitParam(QStringLiteral("a=b=c"), name, value);
    EXPECT_EQ(name, QStringLiteral("a"));
    EXPECT_EQ(value, QStringLiteral("b=c"));
    SplitParam(QStringLiteral("plain"), name, value);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(value, QStringLiteral("plain"));
}

TEST(BrowseHistory, VisitsTruncateAndMove)
{
    TBrowseHistory h;
    for (const char* a : {"http://h/A", "http://h/B", "http://h/C"})
        h.Visit(QString::fromLatin1(a));
    // Visiting B again only moves the index.
    h.Visit(QStringLiteral("http://H/b"));
    EXPECT_EQ(h.Items.size(), 3);
    EXPECT_EQ(h.Index, 1);
    // Back to A and a new visit D: B and C are gone.
    h.Visit(QStringLiteral("http://h/A"));
    h.Visit(QStringLiteral("http://h/D"));
    EXPECT_EQ(h.Items, (QStringList{QStringLiteral("http://h/A"), QStringLiteral("http://h/D")}));
    EXPECT_TRUE(h.CanGoBack());
    EXPECT_FALSE(h.CanGoForward());
}

TEST(BrowseHistory, LocalFilesCompareExactly)
{
    TBrowseHistory h;
    h.Visit(QStringLiteral("/w/A.html"));
    h.Visit(QStringLiteral("/w/a.html"));
    EXPECT_EQ(h.Items.size(), 2);
    EXPECT_TRUE(SameAddress(QStringLiteral("HTTP://X/"), QStringLiteral("http://x/")));
    EXPECT_FALSE(SameAddress(QStringLiteral("/w/A.html"), QStringLiteral("/w/a.html")));
}

TEST(BrowseHistory, DropDownShowsFifteenNearestFirstWithoutBlanks)
{
    TBrowseHistory h;
    for (int i = 0; i < 20; ++i)
        h.Visit(QStringLiteral("http://h/%1").arg(i));
    const QStringList back = h.MenuEntries(true);
    ASSERT_EQ(back.size(), 15);
    EXPECT_EQ(back.first(), QStringLiteral("http://h/18"));
    EXPECT_EQ(back.last(), QStringLiteral("http://h/4"));
    EXPECT_TRUE(h.MenuEntries(false).isEmpty());
    h.Items[17] = QStringLiteral(" ");
    EXPECT_EQ(h.MenuEntries(true).at(1), QStringLiteral("http://h/16"));

    QStringList list = {QStringLiteral("http://a/"), QStringLiteral("http://b/")};
    MoveAddressToTop(list, QStringLiteral("HTTP://B/"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("HTTP://B/"), QStringLiteral("http://a/")}));
}

TEST(PreviewNotice, ByExtensionAndAddress)
{
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("/w/site.CSS")), TPreviewNotice::Included);
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("/w/lib.inc")), TPreviewNotice::Included);
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("/w/index.php")), TPreviewNotice::Php);
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("/w/index.php5")), TPreviewNotice::Php);
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("http://localhost/index.php")), TPreviewNotice::None);
    // A pair mapped to https is served too.
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("https://localhost/index.php?a=1")), TPreviewNotice::None);
    EXPECT_EQ(PreviewNoticeFor(QStringLiteral("/w/index.html")), TPreviewNotice::None);
}

TEST(ExternalView, OnlyWebAddressesAndWebDocuments)
{
    QTemporaryDir dir;
    auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.filePath(name);
    };
    EXPECT_TRUE(ExternalViewAllowed(QStringLiteral("http://localhost/a.php")));
    EXPECT_TRUE(ExternalViewAllowed(QStringLiteral("HTTPS://example.org/")));
    EXPECT_TRUE(ExternalViewAllowed(touch(QStringLiteral("page.HTML"))));
    // Scripts, programs and launchers are never handed to the desktop.
    EXPECT_FALSE(ExternalViewAllowed(touch(QStringLiteral("run.sh"))));
    EXPECT_FALSE(ExternalViewAllowed(touch(QStringLiteral("app.desktop"))));
    EXPECT_FALSE(ExternalViewAllowed(touch(QStringLiteral("index.php"))));
    EXPECT_FALSE(ExternalViewAllowed(dir.filePath(QStringLiteral("missing.html"))));
    EXPECT_FALSE(ExternalViewAllowed(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(ExternalViewAllowed(QStringLiteral("javascript:alert(1)")));
}

// The default mappings are this system's web roots: a page under
// /var/www/html/ previews through the local server.
TEST(LocalPathToUrl, DefaultMappingsAreThisSystemsWebRoots)
{
    const QList<TReplaceAddrsList> defaults = DefaultReplaceAddrs();
    ASSERT_EQ(defaults.size(), 3);
    EXPECT_EQ(LocalPathToUrl(QStringLiteral("/var/www/html/site/index.php"), true, defaults),
              QStringLiteral("http://localhost/site/index.php"));
    for (const TReplaceAddrsList& row : defaults) {
        EXPECT_TRUE(row.LocalPrefix.startsWith(u'/')) << row.LocalPrefix.toStdString();
        EXPECT_TRUE(row.LocalPrefix.endsWith(u'/')) << row.LocalPrefix.toStdString();
    }
}

#include <gtest/gtest.h>

#include "platform/MemoryTrim.h"

#include <QByteArray>
#include <QString>

namespace zkl {

namespace {

bool AllAre(const QByteArray& bytes, char c)
{
    return bytes.count(c) == bytes.size();
}

} // namespace

// A big buffer handed back in steps: emptied; a copy that still shares it
// keeps every byte (its pages are not dropped under it); the neighbours in
// the allocator and the next allocations of the same size are whole. Sizes
// below, at and above the point where the steps begin, at odd lengths.
TEST(MemoryTrimTest, ReleaseInStepsEmptiesOnlyWhatNobodyElseHolds)
{
    for (qsizetype size : {qsizetype(100), qsizetype(8 << 20) - 1, qsizetype(8 << 20), qsizetype(33 << 20) + 17}) {
        QByteArray before(4096, 'b');
        QByteArray big(size, 'x');
        QByteArray after(4096, 'a');
        QByteArray shared(size, 'y');
        QByteArray other = shared;
        ReleaseInSteps(big);
        ReleaseInSteps(shared);
        EXPECT_TRUE(big.isEmpty()) << size;
        EXPECT_TRUE(shared.isEmpty()) << size;
        EXPECT_EQ(other.size(), size);
        EXPECT_TRUE(AllAre(other, 'y')) << size;
        EXPECT_TRUE(AllAre(before, 'b') && AllAre(after, 'a')) << size;
        QByteArray again(size, 'z');
        EXPECT_TRUE(AllAre(again, 'z')) << size;

        QString text(size / 2, QChar(0x0416));
        QString copy = text;
        QString alone(size / 2 + 1, u'q');
        ReleaseInSteps(text);
        ReleaseInSteps(alone);
        EXPECT_TRUE(text.isEmpty() && alone.isEmpty()) << size;
        EXPECT_EQ(copy.count(QChar(0x0416)), size / 2) << size;
    }
}

} // namespace zkl

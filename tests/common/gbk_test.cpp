#include "common/gbk.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using songtao::fromGbk;
using songtao::gbkCharLength;
using songtao::invalidGb18030At;
using songtao::toGbk;

namespace {

TEST(GbkText, EncodesAsGbkBytes)
{
    // "红楼梦" as the Windows code page 936 writes it.
    EXPECT_EQ(toGbk(u"红楼梦"_s), QByteArray("\xBA\xEC\xC2\xA5\xC3\xCE"));
    EXPECT_EQ(fromGbk(QByteArray("\xBA\xEC\xC2\xA5\xC3\xCE")), u"红楼梦"_s);
    EXPECT_EQ(toGbk(u"A00001"_s), QByteArray("A00001"));
    // A character whose second byte is '|' (0x7C) stays one character.
    EXPECT_EQ(toGbk(u"亅"_s), QByteArray("\x81\x7C"));
    EXPECT_EQ(fromGbk(QByteArray("\x81\x7C")), u"亅"_s);
}

TEST(GbkText, CarriesCharactersOutsideGbkWithoutLoss)
{
    const QString names[] = {u"𠮷野家"_s, u"王喆"_s, u"李珺"_s, u"€ and ½ and 😀"_s, u"彅"_s};
    for (const QString &name : names) {
        const QByteArray bytes = toGbk(name);
        EXPECT_FALSE(bytes.contains('?')) << name.toStdString();
        EXPECT_EQ(fromGbk(bytes), name) << name.toStdString();
    }
    // 𠮷 (U+20BB7) takes four bytes in GB18030.
    EXPECT_EQ(toGbk(u"𠮷"_s).size(), 4);
}

TEST(GbkText, CharacterLengthsNeverSplitACharacter)
{
    const QByteArray mixed = toGbk(u"a红|𠮷b"_s);
    QList<qsizetype> lengths;
    for (qsizetype at = 0; at < mixed.size(); at += gbkCharLength(mixed, at))
        lengths << gbkCharLength(mixed, at);
    EXPECT_EQ(lengths, (QList<qsizetype>{1, 2, 1, 4, 1}));
    // A lead byte at the very end counts as one byte.
    EXPECT_EQ(gbkCharLength(QByteArray("\xBA"), 0), 1);
}

TEST(GbkText, BytesNoGb18030ReaderTakesAreFoundWhereTheyStart)
{
    struct Case
    {
        QByteArray bytes;
        qsizetype at;
    };
    const QList<Case> cases = {
        {toGbk(u"a红䶮𠀀镕"_s), -1},
        {QByteArray("\xA8\xBC\x95\x5C"), -1}, // a backslash as a trail byte is part of it
        {QByteArray("\x84\x31\xA4\x39"), -1}, // the last four-byte code of the basic plane
        {QByteArray("\xE3\x32\x9A\x35"), -1}, // U+10FFFF
        {QByteArray("a\x80"), 1}, // no lead byte
        {QByteArray("ab\xFF\x41"), 2},
        {QByteArray("\xBA"), 0}, // cut off
        {QByteArray("\xBA\x7F"), 0},
        {QByteArray("\x81\x30\x81"), 0},
        {QByteArray("\x84\x31\xA5\x30"), 0}, // between the planes
        {QByteArray("\xE3\x32\x9A\x36"), 0}, // beyond Unicode
    };
    for (const Case &test : cases)
        EXPECT_EQ(invalidGb18030At(test.bytes), test.at) << test.bytes.toHex().toStdString();
}

} // namespace

#include "workbook/textlist.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

QStringList all(const xls::TextList &texts)
{
    QStringList out;
    for (size_t i = 0; i < texts.size(); ++i)
        out << texts.at(i);
    return out;
}

// Texts end to end must each come back exactly, whatever they hold: empty
// ones between others, characters outside the BMP, a lone half of a
// surrogate pair (a damaged .xls may hold one) and NUL.
TEST(TextList, EveryTextComesBackAsAppendedAlsoAfterJoiningTwoLists)
{
    const QStringList first{u"共享"_s, QString(), u"A00001"_s, u"𠀀字"_s};
    const QStringList second{QString(QChar(0xD800)) + u'x', QString(), u"a\0b"_s, u"尾"_s};
    xls::TextList texts, more;
    for (const QString &text : first)
        ASSERT_TRUE(texts.append(text));
    for (const QString &text : second)
        ASSERT_TRUE(more.append(text));
    EXPECT_EQ(all(texts), first);
    EXPECT_TRUE(texts.isEmptyAt(1));
    EXPECT_FALSE(texts.isEmptyAt(2));

    ASSERT_TRUE(texts.appendAll(more));
    EXPECT_EQ(all(texts), first + second);
    EXPECT_EQ(texts.at(5).size(), 0);
    EXPECT_TRUE(texts.isEmptyAt(5));
    // Past the last: empty, as for a cell that names no text.
    EXPECT_EQ(texts.at(8), QString());
    EXPECT_TRUE(texts.isEmptyAt(8));

    // The list joined onto an empty one keeps its texts too.
    xls::TextList joined;
    ASSERT_TRUE(joined.appendAll(more));
    ASSERT_TRUE(joined.append(u"后"_s));
    EXPECT_EQ(all(joined), second + QStringList{u"后"_s});
    EXPECT_EQ(all(more), second);
}

} // namespace

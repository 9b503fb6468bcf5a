#include "catalogue/chinesefold.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Whether `typed` finds `title` with 繁简通查: both folded, then contained.
bool findsAcrossScripts(const QString &title, const QString &typed)
{
    return foldTraditional(title).contains(foldTraditional(typed));
}

TEST(ChineseFoldTest, TraditionalAndSimplifiedFindEachOther)
{
    const struct
    {
        QString title;
        QString typed;
        bool found;
    } cases[] = {
        {u"東坡詞選"_s, u"东坡"_s, true},
        {u"东坡词选"_s, u"東坡"_s, true},
        {u"紅樓夢"_s, u"红楼梦"_s, true},
        {u"紅樓夢"_s, u"樓夢"_s, true}, // traditional on both sides
        {u"頭髮與發財"_s, u"头发"_s, true}, // two traditional forms, one simplified
        {u"Harry Potter與魔法石"_s, u"harry potter与"_s, false}, // letter case is not its business
        {u"Harry Potter與魔法石"_s, u"Potter与魔"_s, true},
        {u"三國演義"_s, u"三国演义"_s, true},
        {u"西游记"_s, u"東坡"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findsAcrossScripts(c.title, c.typed), c.found)
            << c.title.toStdString() << " / " << c.typed.toStdString();
    // Texts with nothing to simplify come back as they were, rare characters too.
    for (const QString &text : {u"西游记 2nd ed."_s, u"𠀀"_s, u""_s})
        EXPECT_EQ(foldTraditional(text), text);
}

TEST(ChineseFoldTest, PinyinInitialsFindTitles)
{
    const struct
    {
        QString title;
        QString typed;
        bool found;
    } cases[] = {
        {u"红楼梦"_s, u"hlm"_s, true},
        {u"红楼梦"_s, u"HLM"_s, true}, // either case
        {u"红楼梦"_s, u"lm"_s, true}, // anywhere in the title
        {u"红楼梦"_s, u"hm"_s, false}, // characters in a row, none skipped
        {u"红楼梦"_s, u"红lm"_s, true}, // hanzi and letters mixed
        {u"红楼梦"_s, u"绿lm"_s, false},
        {u"中国银行史"_s, u"yh"_s, true}, // 行 read háng
        {u"中国银行史"_s, u"yx"_s, true}, // and xíng
        {u"音乐之声"_s, u"yy"_s, true}, // 乐 read yuè
        {u"音乐之声"_s, u"yl"_s, true},
        {u"重庆旅游"_s, u"cq"_s, true}, // 重 read chóng
        {u"长城"_s, u"cc"_s, true}, // 长 read cháng
        {u"长城"_s, u"zc"_s, true},
        {u"Harry波特"_s, u"harrybt"_s, true}, // Latin letters stand for themselves
        {u"Harry波特"_s, u"rrybt"_s, true},
        {u"Harry波特"_s, u"hbt"_s, false},
        {u"C++程序设计"_s, u"c++cx"_s, true}, // other characters for themselves
        {u"C++程序设计"_s, u"c+-"_s, false},
        {u"西游记"_s, u""_s, true},
        {u""_s, u"x"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matchesInitials(titleInitials(c.title), c.typed), c.found)
            << c.title.toStdString() << " / " << c.typed.toStdString();
}

} // namespace

/*
 * Checks that sortClasses puts class names into the fixed school order of kSchoolOrder and that
 * compareClasses is a consistent three-way comparison. Sorting is tried on shuffled copies, and
 * the comparison on every ordered pair of the list. A second test uses pairs of texts that read
 * alike but must still compare unequal.
 */
#include "common/classorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Qt::Literals::StringLiterals;
using songtao::compareClasses;
using songtao::sortClasses;

namespace {

// One school's classes in the order every list shows them.
const QStringList kSchoolOrder = {
    u"一年级1班"_s,  u"一年级2班"_s,     u"二年级(1)班"_s, u"三年级2班"_s,     u"三年级10班"_s,
    u"四年级一班"_s, u"四年级二班"_s,    u"四年级十班"_s,  u"四年级十二班"_s,  u"五年级"_s,
    u"六年级3班"_s,  u"七年级1班"_s,     u"初一(2)班"_s,   u"初中一年级3班"_s, u"初二(1)班"_s,
    u"八年级1班 "_s, u"八年级2班"_s,     u"初二(11)班"_s,  u"初三1班"_s,       u"九年级9班"_s,
    u"高一1班"_s,    u"高中二年级1班"_s, u"高三(2)班"_s,   u"十年级"_s,        u"2014级3班"_s,
    u"教师"_s,       u"教师2组"_s,       u"教师10组"_s,    u"毕业"_s,          u""_s,
};

TEST(ClassOrder, SchoolYearsThenClassNumbersByValue)
{
    // Whatever order the classes come in.
    QStringList shuffled = kSchoolOrder;
    // A fixed seed makes the five shuffles the same on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        QStringList sorted = shuffled;
        sortClasses(sorted);
        EXPECT_EQ(sorted, kSchoolOrder);
    }
    // Every ordered pair is compared, the diagonal included, and only the sign counts: index 3
    // against 4 must give a negative result, 4 against 3 a positive one, and 3 against 3 zero.
    for (qsizetype i = 0; i < kSchoolOrder.size(); ++i)
        for (qsizetype j = 0; j < kSchoolOrder.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            const int got = compareClasses(kSchoolOrder[i], kSchoolOrder[j]);
            EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), expected)
                << kSchoolOrder[i].toStdString() << " / " << kSchoolOrder[j].toStdString();
        }
}

TEST(ClassOrder, TextsThatReadAlikeStillKeepOneOrder)
{
    const struct
    {
        QString a;
        QString b;
    } cases[] = {
        {u"三年级01班"_s, u"三年级1班"_s}, // the same number
        {u" 三年级1班"_s, u"三年级1班"_s}, // a blank at the start
        {u"三年级１班"_s, u"三年级1班"_s}, // full-width digit
        {u"三年级2班"_s, u"三年级二班"_s}, {u" "_s, u""_s}, // both blank
    };
    // Texts that differ must never compare equal, the two directions must have opposite signs, and
    // each text equals itself, which is what sorting needs from a strict ordering.
    for (const auto &c : cases) {
        const int ab = compareClasses(c.a, c.b);
        EXPECT_NE(ab, 0) << c.a.toStdString();
        EXPECT_EQ(ab<0, compareClasses(c.b, c.a)> 0) << c.a.toStdString();
        EXPECT_EQ(compareClasses(c.a, c.a), 0);
    }
}

} // namespace

/*
 * Pins down the number-to-text and text-to-number helpers. textToInt reads an integer prefix as
 * its cases show, integerText prints plain integers, and realText must print doubles exactly as
 * the C library's "%.13g" does. The last test builds its expected strings with snprintf at run
 * time, so it follows the host C library instead of hand-written text.
 */
#include "common/numbertext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using songtao::integerText;
using songtao::realText;
using songtao::textToInt;

namespace {

// The cases fix the rules: leading blanks and tabs are skipped, full-width digits and minus count
// like ASCII ones, and reading stops at the first other character. No digits gives 0, and values
// beyond int saturate at its limits.
TEST(TextToInt, ReadsLeadingDigitsWithSignAndBlanks)
{
    const struct
    {
        QString text;
        int value;
    } cases[] = {
        {u"500"_s, 500},
        {u"  42abc"_s, 42},
        {u"-7"_s, -7},
        {u"+8"_s, 8},
        {u"０５００"_s, 500},
        {u"１2３"_s, 123},
        {u"－３"_s, -3},
        {u"\t 15,20"_s, 15},
        {u""_s, 0},
        {u"abc"_s, 0},
        {u"-"_s, 0},
        {u"1 2"_s, 1},
        {u"99999999999"_s, std::numeric_limits<int>::max()},
        {u"-99999999999"_s, std::numeric_limits<int>::min()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textToInt(c.text), c.value) << c.text.toStdString();
}

TEST(NumberText, IntegersPlainRealsShortest)
{
    EXPECT_EQ(integerText(0), u"0"_s);
    EXPECT_EQ(integerText(-1234567), u"-1234567"_s);
    EXPECT_EQ(integerText(100000), u"100000"_s);

    // 1.0 / 3.0 shows thirteen significant digits, and 0.1 + 0.2 rounds to "0.3" at that
    // precision. 9787020002207 has exactly thirteen digits and so prints without an exponent.
    const struct
    {
        double value;
        QString text;
    } reals[] = {
        {15.0, u"15"_s},       {9.5, u"9.5"_s},
        {12345, u"12345"_s},   {9787020002207.0, u"9787020002207"_s},
        {0.1 + 0.2, u"0.3"_s}, {1.0 / 3.0, u"0.3333333333333"_s},
        {-2.25, u"-2.25"_s},   {0.0, u"0"_s},
    };
    for (const auto &c : reals)
        EXPECT_EQ(realText(c.value), c.text) << c.value;
}

// The stored texts of numbers came from the C library's "%.13g": every form
// it takes (exponents both ways, rounding at the 13th digit, the limits of
// double, signed zero, infinities) must come out the same.
TEST(NumberText, RealsMatchTheCFormatExactly)
{
    // For example 1e13 needs fourteen digits, so %.13g switches to "1e+13", while 1e-5 lies below
    // the exponent threshold of -4 and prints as "1e-05".
    const double values[] = {1e13,
                             1e15,
                             1.5e-7,
                             1e-5,
                             0.0001,
                             123456789012345.0,
                             -0.0,
                             5e-324,
                             1.7976931348623157e308,
                             0.99999999999995,
                             9.99999999999949e12,
                             2.5e-310,
                             -1e100,
                             6.02214076e23,
                             73.5,
                             1234.5678,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        // 64 bytes exceed any %.13g output of a double, which stays around twenty characters at
        // most.
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.13g", value);
        EXPECT_EQ(realText(value), QString::fromLatin1(expected)) << expected;
    }
}

} // namespace

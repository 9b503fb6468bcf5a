/*
 * Checks drawVerificationCode against scripted and clock-seeded random sources. It checks the
 * exact sequence of ranges asked for, and the code and positions that follow from always taking
 * the low or the high end. It also checks which characters can appear in each slot.
 * RecordingRandom logs a reseed as the pair -1,-1 and each between call as its range.
 */
#include "app/verificationcode.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Records every range asked for and answers with its low or high end.
class RecordingRandom final : public RandomSource
{
public:
    // high chooses which end of every range is answered.
    explicit RecordingRandom(bool high) : m_high(high) { }
    void reseed() override { m_calls.append({-1, -1}); }
    int between(int low, int high) override
    {
        m_calls.append({low, high});
        return m_high ? high : low;
    }
    const QList<QPair<int, int>> &calls() const { return m_calls; }

private:
    bool m_high;
    QList<QPair<int, int>> m_calls;
};

TEST(VerificationCode, DrawsFromTheExactRangesInOrder)
{
    RecordingRandom random(false);
    // A 108 by 33 picture, so line ends are drawn from 0..108 and 0..33.
    drawVerificationCode(108, 33, random);

    QList<QPair<int, int>> expected = {{-1, -1}}; // reseeded first
    for (int line = 0; line < 5; ++line)
        expected << QPair(0, 108) << QPair(0, 33) << QPair(0, 108) << QPair(0, 33);
    // Per character its place among 8 digits, 24 or 24 letters, then left and top.
    expected << QPair(0, 7) << QPair(0, 12) << QPair(2, 10);
    // Left ranges step by 108 / 4 = 27 per slot, e.g. slot 1 draws from 27..39 and slot 3 from
    // 81..93. Every top is drawn from 2..10.
    expected << QPair(0, 23) << QPair(27, 39) << QPair(2, 10);
    expected << QPair(0, 7) << QPair(54, 66) << QPair(2, 10);
    expected << QPair(0, 23) << QPair(81, 93) << QPair(2, 10);
    EXPECT_EQ(random.calls(), expected);
}

TEST(VerificationCode, CodeIsTheCharactersDrawnWhereTheyWereDrawn)
{
    RecordingRandom low(false);
    const VerificationDrawing first = drawVerificationCode(108, 33, low);
    // Low ends give index 0 of each alphabet: 2 among the digits, since 0 and 1 are left out, then
    // A and a.
    EXPECT_EQ(first.code, u"2A2a"_s);
    ASSERT_EQ(first.lines.size(), 5);
    EXPECT_EQ(first.lines[0], QLine(0, 0, 0, 0));
    ASSERT_EQ(first.characters.size(), 4);
    // The second character sits at the low ends of its ranges, left 27 and top 2.
    EXPECT_EQ(first.characters[1].topLeft, QPoint(27, 2));

    RecordingRandom high(true);
    const VerificationDrawing last = drawVerificationCode(108, 33, high);
    // High ends give the last of each alphabet, e.g. index 7 of the 8 digits is 9.
    EXPECT_EQ(last.code, u"9Z9z"_s);
    EXPECT_EQ(last.lines[4], QLine(108, 33, 108, 33));
    EXPECT_EQ(last.characters[3].character, u'z');
    // The last character's top-left is 93,10, the high ends of its left and top ranges.
    EXPECT_EQ(last.characters[3].topLeft, QPoint(93, 10));
}

// Every character of its kind can come up, and none that passes for
// another: no 0, 1, O, I, o or l.
TEST(VerificationCode, CodesUseEveryCharacterOfTheirKindButLookAlikes)
{
    ClockSeededRandom random;
    QString seen[4];
    // Each slot collects the distinct characters it shows over 2000 codes.
    for (int i = 0; i < 2000; ++i) {
        const QString code = drawVerificationCode(108, 33, random).code;
        ASSERT_EQ(code.size(), 4);
        EXPECT_TRUE(code[0].isDigit() && code[2].isDigit()) << code.toStdString();
        EXPECT_TRUE(code[1] >= u'A' && code[1] <= u'Z') << code.toStdString();
        EXPECT_TRUE(code[3] >= u'a' && code[3] <= u'z') << code.toStdString();
        for (const QChar lookAlike : u"01OIol"_s)
            ASSERT_FALSE(code.contains(lookAlike)) << code.toStdString();
        for (int k = 0; k < 4; ++k) {
            if (!seen[k].contains(code[k]))
                seen[k] += code[k];
        }
    }
    // 8 digits, 2 to 9. Capitals and small letters each number 26 less their 2 look-alikes, so 24
    // each.
    EXPECT_EQ(seen[0].size(), 8);
    EXPECT_EQ(seen[1].size(), 24);
    EXPECT_EQ(seen[3].size(), 24);
}

TEST(VerificationCode, ClockSeededRandomReachesBothEnds)
{
    ClockSeededRandom random;
    random.reseed();
    bool low = false;
    bool high = false;
    for (int i = 0; i < 1000; ++i) {
        // between must be inclusive at both ends, so both 2 and 5 have to come up.
        const int value = random.between(2, 5);
        ASSERT_GE(value, 2);
        ASSERT_LE(value, 5);
        low = low || value == 2;
        high = high || value == 5;
    }
    EXPECT_TRUE(low && high);
}

} // namespace

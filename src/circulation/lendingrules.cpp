/*
 * Reads, saves and applies the lending rules that the library's settings table keeps as text
 * values. readLendingRules starts from the LendingRules defaults and replaces each rule only with
 * a stored value that parses and lies in range. saveLendingRules writes all of them in one write
 * transaction, first fixing the open due dates when the period changes. lendingRefusal checks a
 * reader's current loans against the rules before one more book goes out.
 */
#include "circulation/lendingrules.h"

#include "circulation/duedates.h"
#include "common/numbertext.h"
#include "store/database.h"
#include "store/settingstable.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The keys under which each rule is stored; readLendingRules and saveLendingRules share them, so a
// value kept under an old key is no longer read and the default comes back.
const QString kPeriodName = u"借期天数"_s;
const QString kMaxBooksName = u"每人最多借书数"_s;
const QString kOverdueName = u"超期可借"_s;
const QString kReaderIdleName = u"扫码读者保持秒数"_s;
const QString kRenewalsName = u"续借次数"_s;
const QString kHoldDaysName = u"预约保留天数"_s;

// A stored number within [low, high], or `fallback` for anything else: a
// value changed by hand in the file must not stop lending.
int storedNumber(const QHash<QString, QString> &values, const QString &name, int low, int high,
                 int fallback)
{
    bool ok = false;
    const int value = values.value(name).toInt(&ok);
    // Example: with range 1 to 999 and a fallback of 5, the stored texts "0", "abc", "1000" and a
    // missing value (empty text, toInt fails) all give 5.
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

LendingRules readLendingRules(Database &database)
{
    LendingRules rules;
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    // No settings could be read (the optional is empty), so every rule keeps its default.
    if (!values)
        return rules;
    rules.loanPeriodDays =
        storedNumber(*values, kPeriodName, 1, kMaxLoanPeriodDays, rules.loanPeriodDays);
    rules.maxBooks = storedNumber(*values, kMaxBooksName, 0, 9999, rules.maxBooks);
    // Any text other than "0", a missing value included, lets overdue readers borrow; only an
    // explicit "0" refuses them.
    rules.overdueMayBorrow = values->value(kOverdueName, u"1"_s) != u"0"_s;
    rules.readerIdleSeconds = storedNumber(*values, kReaderIdleName, kMinReaderIdleSeconds,
                                           kMaxReaderIdleSeconds, rules.readerIdleSeconds);
    rules.renewals = storedNumber(*values, kRenewalsName, 0, kMaxRenewals, rules.renewals);
    rules.holdDays = storedNumber(*values, kHoldDaysName, 1, kMaxHoldDays, rules.holdDays);
    return rules;
}

bool saveLendingRules(Database &database, const LendingRules &rules)
{
    // The old period is read inside this transaction, so the due-date fix and the new values are
    // committed together or not at all.
    if (!database.beginWriteTransaction())
        return false;
    // Loans already out keep the due date the rule in force gave them: they
    // are fixed under the old period before the new one is stored.
    const int oldPeriod = readLendingRules(database).loanPeriodDays;
    SettingsTable settings(database);
    // The && chain stops at the first step that fails, and nothing after it is written; the
    // rollback below then undoes the steps already done. Example: when the period stays 5,
    // fixOpenDueDates is skipped entirely.
    const bool written = (oldPeriod == rules.loanPeriodDays || fixOpenDueDates(database, oldPeriod))
        && settings.write(kPeriodName, QString::number(rules.loanPeriodDays))
        && settings.write(kMaxBooksName, QString::number(rules.maxBooks))
        && settings.write(kOverdueName, rules.overdueMayBorrow ? u"1"_s : u"0"_s)
        && settings.write(kReaderIdleName, QString::number(rules.readerIdleSeconds))
        && settings.write(kRenewalsName, QString::number(rules.renewals))
        && settings.write(kHoldDaysName, QString::number(rules.holdDays));
    if (written && database.commitTransaction())
        return true;
    database.rollbackTransaction();
    return false;
}

QString lendingRefusal(const LendingRules &rules, const QList<LoanRow> &loans)
{
    // maxBooks 0 means no limit. Example: with maxBooks 3, a reader holding 3 loans is refused and
    // one holding 2 is allowed.
    if (rules.maxBooks > 0 && loans.size() >= rules.maxBooks)
        return u"该读者已借 "_s + integerText(loans.size()) + u" 本，按规定每人最多可借 "_s
            + integerText(rules.maxBooks) + u" 本，不能再借！"_s;
    // isOverdue reads daysLeft, so a loan whose lending date could not be read never counts as
    // overdue here.
    if (!rules.overdueMayBorrow && std::any_of(loans.begin(), loans.end(), isOverdue))
        return u"该读者有超期未还的图书，按规定须先还书才能再借！"_s;
    return {};
}

} // namespace songtao

#include "reports/lendingattribution.h"

#include "common/datetimetext.h"
#include "store/classrenamestable.h"
#include "store/readerrecord.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

QString classOrUnknown(const QString &className)
{
    return className.trimmed().isEmpty() ? kUnknownClass : className;
}

} // namespace

LendingAttribution::LendingAttribution(const QList<ReaderRecord> &readers,
                                       const QList<ClassRename> &renames)
    : m_readers(readers)
{
    for (qsizetype i = 0; i < readers.size(); ++i) {
        const ReaderRecord &reader = readers[i];
        // The first reader of a text or card wins, as the first row of a
        // card does everywhere else.
        const QString text = reader.className + u' ' + reader.name;
        if (!m_byText.contains(text))
            m_byText.insert(text, i);
        if (!m_byCard.contains(reader.cardNumber))
            m_byCard.insert(reader.cardNumber, i);
        if (!reader.className.trimmed().isEmpty())
            m_classes.insert(reader.className);
    }

    // A rename whose date cannot be read follows no lending.
    QList<std::pair<int, const ClassRename *>> dated;
    for (const ClassRename &rename : renames) {
        const QDateTime on = parseDateTimeText(rename.changedOn);
        if (on == invalidDateTime())
            continue;
        const QDate day = on.date();
        dated.append({day.year() * 10000 + day.month() * 100 + day.day(), &rename});
        m_renameDays.append(dated.constLast().first);
    }
    std::sort(m_renameDays.begin(), m_renameDays.end());
    m_renameDays.erase(std::unique(m_renameDays.begin(), m_renameDays.end()), m_renameDays.end());
    const QString *batch = nullptr;
    for (const auto &[day, rename] : std::as_const(dated)) {
        if (!batch || *batch != rename->batch) {
            batch = &rename->batch;
            const int dayIndex =
                int(std::lower_bound(m_renameDays.cbegin(), m_renameDays.cend(), day)
                    - m_renameDays.cbegin());
            m_batches.append(Batch{dayIndex, {}});
        }
        m_batches.last().moves.insert(rename->from, rename->to);
        m_renamedClasses.insert(rename->from);
    }
}

int LendingAttribution::eraOf(int day) const
{
    // A lending on a rename's own day is taken as made after it: a new school
    // year begins with the renaming.
    return int(std::upper_bound(m_renameDays.cbegin(), m_renameDays.cend(), day)
               - m_renameDays.cbegin());
}

QString LendingAttribution::classToday(const QString &className, int era) const
{
    QString today = className;
    // The renames of one new school year are made at once: each class moves
    // by one step of each, whatever the others became.
    for (const Batch &batch : m_batches) {
        if (batch.dayIndex < era)
            continue;
        if (const auto found = batch.moves.constFind(today); found != batch.moves.constEnd())
            today = *found;
    }
    return today;
}

Borrower LendingAttribution::registered(qsizetype reader) const
{
    const ReaderRecord &record = m_readers[reader];
    return {classOrUnknown(record.className), record.name, reader};
}

Borrower LendingAttribution::borrowerOf(const QString &borrower, int era,
                                        const QString &cardNumber) const
{
    if (!cardNumber.isEmpty())
        if (const auto found = m_byCard.constFind(cardNumber); found != m_byCard.constEnd())
            return registered(*found);

    // Every place of a space could end the class (classes and names may
    // hold spaces of their own); the longest class first. A text holds few
    // spaces.
    QList<std::pair<QString, QString>> splits; // class of today, name
    for (qsizetype space = borrower.lastIndexOf(u' '); space >= 0;
         space = space > 0 ? borrower.lastIndexOf(u' ', space - 1) : -1) {
        const QString className = classToday(borrower.left(space), era);
        const QString name = borrower.mid(space + 1);
        if (const auto found = m_byText.constFind(className + u' ' + name);
            found != m_byText.constEnd())
            return registered(*found);
        splits.append({className, name});
    }
    for (qsizetype i = 0; i < splits.size(); ++i) {
        const QString &className = splits[i].first;
        if (className.isEmpty())
            continue;
        const qsizetype space = borrower.size() - splits[i].second.size() - 1;
        if (m_classes.contains(className) || m_renamedClasses.contains(borrower.left(space)))
            return {className, splits[i].second, -1};
    }
    if (splits.isEmpty())
        return {kUnknownClass, borrower, -1};
    return {classOrUnknown(splits.constFirst().first), splits.constFirst().second, -1};
}

} // namespace songtao

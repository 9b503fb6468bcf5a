#pragma once

#include <QString>
#include <QStringList>

namespace songtao {

// Classes in school-year order: 一年级 … 六年级, then 七年级 / 初一 / 初中一年级
// … 九年级 / 初三, then 高一 … 高三; within a year by the class's number
// however written (三年级2班 before 三年级(10)班, 三年级二班 before 三年级十班),
// then by the rest of the name. Names of no known year come after the years,
// compared with the numbers in them by value, then 毕业, then a class that
// is blank. Negative, zero or positive like QString::compare; only
// equal texts compare equal.
int compareClasses(const QString &a, const QString &b);

inline bool classBefore(const QString &a, const QString &b)
{
    return compareClasses(a, b) < 0;
}

// Sorts `classes` by compareClasses().
void sortClasses(QStringList &classes);

} // namespace songtao

#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace songtao {

class Database;

// The classes each new school year renamed (班级变更), so that a class a
// lending recorded can be followed to the class its pupils are in now. Made
// by the first new school year that writes one.
inline const QString kClassRenamesTable = QStringLiteral("班级变更");

struct ClassRename
{
    QString batch; // 变更批次: "1", "2", … one per new school year, in order
    QString from; // 原班别
    QString to; // 新班别
    QString changedOn; // 变更日期, a date text as 借书日期 holds one
};

// Every statement on 班级变更.
class ClassRenamesTable
{
public:
    explicit ClassRenamesTable(Database &database) : m_database(database) { }

    // Every rename in the order made; empty when the table does not exist
    // yet; nothing when it cannot be read.
    std::optional<QList<ClassRename>> all();
    // Adds the renames of one new school year (each pair old, new class),
    // all under one new batch number, making the table first if needed.
    bool insertBatch(const QList<std::pair<QString, QString>> &renames, const QString &changedOn);

private:
    Database &m_database;
};

} // namespace songtao

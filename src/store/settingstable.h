#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// The table of the library's own settings (系统设置: one row per name).
inline const QString kSettingsTable = QStringLiteral("系统设置");

// Every statement on 系统设置. The table is made by the first setting saved,
// so a file that is only opened and read stays byte for byte as it was, and
// files of earlier versions, which have no such table, read as all defaults.
class SettingsTable
{
public:
    explicit SettingsTable(Database &database) : m_database(database) { }

    // Every stored setting by name; empty when the table does not exist yet;
    // nothing when it cannot be read.
    std::optional<QHash<QString, QString>> all();
    // Stores the value under the name, creating the table first if needed.
    bool write(const QString &name, const QString &value);

private:
    Database &m_database;
};

} // namespace songtao

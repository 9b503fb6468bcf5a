/*
 * Wraps one libpq result so it is cleared exactly once: the destructor frees it, a move hands the
 * pointer over and leaves the source null, and copies are refused. Most readers answer empty, zero
 * or null for a null result, and the cell readers check row and column against the counts before
 * touching libpq.
 */
#include "store/server/serverresult.h"

#include <libpq-fe.h>

#include <utility>

namespace songtao {

ServerResult::~ServerResult()
{
    PQclear(m_result);
}

// The moved-from object is left null, so its own destructor's PQclear has nothing to free a second
// time.
ServerResult::ServerResult(ServerResult &&other) noexcept
    : m_result(std::exchange(other.m_result, nullptr))
{ }

ServerResult &ServerResult::operator=(ServerResult &&other) noexcept
{
    // Without this check, a self-move would clear the result and then take back the pointer it had
    // just freed.
    if (this != &other) {
        PQclear(m_result);
        m_result = std::exchange(other.m_result, nullptr);
    }
    return *this;
}

bool ServerResult::succeeded() const
{
    const ExecStatusType status = PQresultStatus(m_result);
    return m_result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

bool ServerResult::awaitsCopyData() const
{
    return m_result != nullptr && PQresultStatus(m_result) == PGRES_COPY_IN;
}

QByteArray ServerResult::errorCode() const
{
    return QByteArray(PQresultErrorField(m_result, PG_DIAG_SQLSTATE));
}

QByteArray ServerResult::errorMessage() const
{
    if (m_result == nullptr)
        return {};
    return QByteArray(PQresultErrorMessage(m_result)).trimmed();
}

QByteArray ServerResult::commandTag() const
{
    return m_result == nullptr ? QByteArray() : QByteArray(PQcmdStatus(m_result));
}

qint64 ServerResult::changedRows() const
{
    // PQcmdTuples gives the count as text, empty for commands that report none, which toLongLong
    // turns into 0; a tag of "INSERT 0 1" yields 1.
    return m_result == nullptr ? 0 : QByteArray(PQcmdTuples(m_result)).toLongLong();
}

int ServerResult::rowCount() const
{
    return m_result == nullptr ? 0 : PQntuples(m_result);
}

int ServerResult::columnCount() const
{
    return m_result == nullptr ? 0 : PQnfields(m_result);
}

QByteArray ServerResult::columnName(int column) const
{
    return QByteArray(PQfname(m_result, column));
}

QByteArrayView ServerResult::value(int row, int column) const
{
    // A cell outside the result reads as an empty view instead of reaching libpq.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return QByteArrayView(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

bool ServerResult::isNull(int row, int column) const
{
    // A cell outside the result counts as null, matching the empty view value gives for it.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return true;
    return PQgetisnull(m_result, row, column) != 0;
}

} // namespace songtao

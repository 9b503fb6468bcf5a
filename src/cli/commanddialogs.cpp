/*
 * Answers dialog calls without a screen: notices are kept and written to standard error,
 * confirmations are yes, file choices return a preset path.
 */
#include "cli/commanddialogs.h"

#include <QTextStream>

namespace songtao::cli {

void CommandDialogs::notify(const QString &text, const QString &, MessageIcon)
{
    m_notices << text;
    m_err << text << u'\n';
    m_err.flush();
}

bool CommandDialogs::confirm(const QString &, const QString &)
{
    return true;
}

QString CommandDialogs::chooseFile(FileChoiceMode, const QString &)
{
    return m_chosenFile;
}

} // namespace songtao::cli

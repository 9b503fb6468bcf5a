#pragma once

#include "common/dialogs.h"

#include <QStringList>

class QTextStream;

namespace songtao::cli {

// The boxes of an operation run from the command line: notices go to
// standard error as lines, a question is answered yes (the command itself
// was the librarian's answer), and the file to choose is the one named on
// the command line.
class CommandDialogs final : public Dialogs
{
public:
    explicit CommandDialogs(QTextStream &err) : m_err(err) { }

    void notify(const QString &text, const QString &title, MessageIcon icon) override;
    bool confirm(const QString &text, const QString &title) override;
    QString chooseFile(FileChoiceMode mode, const QString &initialFolder) override;

    void setChosenFile(const QString &path) { m_chosenFile = path; }
    const QStringList &notices() const { return m_notices; }

private:
    QTextStream &m_err;
    QString m_chosenFile;
    QStringList m_notices;
};

} // namespace songtao::cli

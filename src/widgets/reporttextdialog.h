#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;

namespace songtao {

// A summary and the list under it (the rows an import left out, and why),
// which the librarian can copy or save as a text file. Shown without
// blocking the page; it deletes itself when closed.
class ReportTextDialog final : public QDialog
{
    Q_OBJECT
public:
    ReportTextDialog(const QString &title, const QString &summary, const QStringList &lines,
                     QString savePath, QWidget *parent = nullptr);

    // The whole text: the summary, then one line per item.
    QString text() const;
    // Copies text() to the clipboard.
    void copy();
    // Writes text() (UTF-8) to the save path; false when it could not.
    bool save();

private:
    QString m_summary;
    QStringList m_lines;
    QString m_savePath;
    QLabel *m_saved = nullptr;
};

} // namespace songtao

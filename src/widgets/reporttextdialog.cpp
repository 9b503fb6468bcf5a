/*
 * Builds a non-modal dialog with a summary over a read-only list, and buttons that copy the same
 * text to the clipboard or save it as UTF-8 to a path fixed at construction. copy() and save()
 * build their text from the stored summary and lines, not from the widgets. Each reports its
 * outcome in a selectable label under the list. Closing the dialog deletes it.
 */
#include "widgets/reporttextdialog.h"

#include "common/atomicfile.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ReportTextDialog::ReportTextDialog(const QString &title, const QString &summary,
                                   const QStringList &lines, QString savePath, QWidget *parent)
    : QDialog(parent), m_summary(summary), m_lines(lines), m_savePath(std::move(savePath))
{
    setObjectName(u"结果清单"_s);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 380);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(summary, this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto *list = new QPlainTextEdit(lines.join(u'\n'), this);
    list->setObjectName(u"文本_清单"_s);
    list->setReadOnly(true);
    layout->addWidget(list);
    m_saved = new QLabel(this);
    m_saved->setObjectName(u"标签_保存位置"_s);
    m_saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_saved);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *copyButton = buttons->addButton(u"复制"_s, QDialogButtonBox::ActionRole);
    copyButton->setObjectName(u"按钮_复制清单"_s);
    QPushButton *saveButton = buttons->addButton(u"保存"_s, QDialogButtonBox::ActionRole);
    saveButton->setObjectName(u"按钮_保存清单"_s);
    // The tooltip shows where Save will write, before it is pressed.
    saveButton->setToolTip(QDir::toNativeSeparators(m_savePath));
    QPushButton *close = buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    // Copy and Save take the action role, so clicking them leaves the dialog open; only this
    // button leads to reject(), which closes the dialog and, by WA_DeleteOnClose, deletes it.
    close->setDefault(true);
    connect(copyButton, &QPushButton::clicked, this, &ReportTextDialog::copy);
    connect(saveButton, &QPushButton::clicked, this, &ReportTextDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString ReportTextDialog::text() const
{
    // Summary "S" with lines "a" and "b" gives "S\na\nb\n"; with no lines, the summary is followed
    // by two line breaks.
    return m_summary + u'\n' + m_lines.join(u'\n') + u'\n';
}

void ReportTextDialog::copy()
{
    QGuiApplication::clipboard()->setText(text());
    m_saved->setText(u"已复制到剪贴板"_s);
}

bool ReportTextDialog::save()
{
    const bool saved = writeFileAtomically(m_savePath, text().toUtf8());
    // Success and failure both name the path, so the librarian sees which file was meant.
    m_saved->setText(saved ? u"已保存到："_s + QDir::toNativeSeparators(m_savePath)
                           : u"保存失败："_s + QDir::toNativeSeparators(m_savePath));
    return saved;
}

} // namespace songtao

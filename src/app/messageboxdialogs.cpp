/*
 * Implements the Dialogs interface with modal Qt boxes parented to the widget held in m_parent.
 * Each call shows its box, waits for it to close, and turns the result into a plain value: true
 * for Ok, an index into the given list, or -1, an empty string or nullopt when the librarian backs
 * out. chooseFile picks its filters and default suffix from the mode and the start path's suffix
 * before showing the dialog.
 */
#include "app/messageboxdialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Maps the program's icon kinds to QMessageBox's; None, or any value outside the cases, falls
// through to NoIcon.
QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBoxDialogs::notify(const QString &text, const QString &title, MessageIcon icon)
{
    // An empty title is replaced by kUntitledTitle; the box has only Ok, so nothing is returned.
    QMessageBox box(toQt(icon), title.isEmpty() ? kUntitledTitle : title, text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}

namespace {

// Shared by confirm and confirmCancelByDefault: `preset` decides which button Enter presses, Esc
// counts as Cancel, and any close other than Ok gives false.
bool askOkCancel(const QString &text, const QString &title, QMessageBox::StandardButton preset,
                 QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setDefaultButton(preset);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

bool MessageBoxDialogs::confirm(const QString &text, const QString &title)
{
    return askOkCancel(text, title, QMessageBox::Ok, m_parent);
}

bool MessageBoxDialogs::confirmCancelByDefault(const QString &text, const QString &title)
{
    return askOkCancel(text, title, QMessageBox::Cancel, m_parent);
}

int MessageBoxDialogs::choose(const QString &text, const QString &title, const QStringList &options)
{
    // Options are added in order, so an option's place in `buttons` equals its index in `options`.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton *> buttons;
    for (const QString &option : options)
        buttons << box.addButton(option, QMessageBox::AcceptRole);
    // The first option is the default, so Enter picks index 0.
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.constFirst()));
    // Esc closes the box (-1) even when no option is a "cancel": without an
    // escape button QMessageBox ignores it among several accepting ones.
    QPushButton *close = box.addButton(QMessageBox::Cancel);
    close->hide();
    box.setEscapeButton(close);
    box.exec();
    // The hidden close button is not in `buttons`, so Esc gives -1; with options {"A", "B"},
    // clicking "B" gives 1.
    return int(buttons.indexOf(box.clickedButton()));
}

int MessageBoxDialogs::chooseItem(const QString &text, const QString &title,
                                  const QStringList &items)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setComboBoxItems(items);
    // A list shows every hit at once; a drop-down would hide all but one.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setOkButtonText(u"填入"_s);
    dialog.setCancelButtonText(u"取消"_s);
    dialog.resize(640, 320);
    // Cancel or closing the dialog gives -1.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // Found by text: with duplicate items the first match's index is returned.
    return int(items.indexOf(dialog.textValue()));
}

std::optional<QString> MessageBoxDialogs::inputText(const QString &text, const QString &title,
                                                    const QString &initial)
{
    bool accepted = false;
    const QString typed =
        QInputDialog::getText(m_parent, title, text, QLineEdit::Normal, initial, &accepted);
    // nullopt on cancel keeps a cancel apart from an accepted empty string.
    if (!accepted)
        return std::nullopt;
    return typed;
}

QString MessageBoxDialogs::chooseFile(FileChoiceMode mode, const QString &start)
{
    QFileDialog dialog(m_parent);
    const QFileInfo startInfo(start);
    // An empty start counts as a folder, so no file name is preselected.
    const bool startIsFolder = start.isEmpty() || startInfo.isDir();
    // Lowercased, so "LIST.PDF" takes the PDF branch; a folder has no suffix and goes by mode
    // alone. Example: Save with start "out.xlsx" falls to the Excel filters with default suffix
    // xls.
    const QString suffix = startIsFolder ? QString() : startInfo.suffix().toLower();
    // Shown as "Excel文件（*.xls *.xlsx）" and, as before, "Excel文件（*.xls）";
    // the pattern in brackets is Qt's own syntax. An export's format follows
    // the name chosen, a read the file's content. A suggested PDF or picture
    // gets its own filter, or the dialog would hide the name it offers.
    if (suffix == u"pdf"_s) {
        dialog.setNameFilters({u"PDF文件（*.pdf） (*.pdf)"_s});
        dialog.setDefaultSuffix(suffix);
    } else if (suffix == u"png"_s) {
        dialog.setNameFilters({u"PNG图片（*.png） (*.png)"_s});
        dialog.setDefaultSuffix(suffix);
    } else if (mode == FileChoiceMode::Save && (suffix == u"mrc"_s || suffix == u"xml"_s)) {
        // ISO 2709 unless the name asks for MARCXML.
        dialog.setNameFilters({u"MARC记录（*.mrc） (*.mrc)"_s, u"MARCXML（*.xml） (*.xml)"_s});
        dialog.setDefaultSuffix(suffix);
    } else if (mode == FileChoiceMode::OpenBooks) {
        dialog.setNameFilters(
            {u"图书文件（*.xls *.xlsx *.mrc *.iso *.marc *.xml） (*.xls *.xlsx *.mrc *.iso *.marc *.xml)"_s,
             u"Excel文件（*.xls *.xlsx） (*.xls *.xlsx)"_s,
             u"MARC记录（*.mrc *.iso *.marc *.xml） (*.mrc *.iso *.marc *.xml)"_s});
    } else {
        dialog.setNameFilters(
            {u"Excel文件（*.xls *.xlsx） (*.xls *.xlsx)"_s, u"Excel文件（*.xls） (*.xls)"_s});
        dialog.setDefaultSuffix(u"xls"_s);
    }
    // Hides the bracketed patterns in the filter list, leaving the labels, which already show
    // them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (startIsFolder) {
        dialog.setDirectory(start);
    } else {
        dialog.setDirectory(startInfo.absolutePath());
        // Opens in the file's folder with its name already filled in.
        dialog.selectFile(startInfo.fileName());
    }
    // Every mode but Save picks an existing file only.
    if (mode != FileChoiceMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    // An empty string means cancelled or nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace songtao

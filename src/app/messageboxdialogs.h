/*
 * Declares the Dialogs implementation whose boxes all hang off one parent widget, which can be
 * swapped after construction so that boxes opened later attach to another window.
 */
#pragma once

#include "common/dialogs.h"

class QWidget;

namespace songtao {

// The real boxes: QMessageBox, QFileDialog and QInputDialog.
class MessageBoxDialogs final : public Dialogs
{
public:
    explicit MessageBoxDialogs(QWidget *parent = nullptr) : m_parent(parent) { }
    // Affects only boxes opened after the call; a null parent leaves them top-level.
    void setParent(QWidget *parent) { m_parent = parent; }

    void notify(const QString &text, const QString &title, MessageIcon icon) override;
    bool confirm(const QString &text, const QString &title) override;
    bool confirmCancelByDefault(const QString &text, const QString &title) override;
    QString chooseFile(FileChoiceMode mode, const QString &start) override;
    int choose(const QString &text, const QString &title, const QStringList &options) override;
    int chooseItem(const QString &text, const QString &title, const QStringList &items) override;
    std::optional<QString> inputText(const QString &text, const QString &title,
                                     const QString &initial) override;

private:
    // Never deleted here; may be null.
    QWidget *m_parent;
};

} // namespace songtao

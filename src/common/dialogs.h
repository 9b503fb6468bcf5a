#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

enum class MessageIcon { None, Information, Warning, Error };
// OpenBooks: a file of books to import, a workbook or a MARC file.
enum class FileChoiceMode { Open, Save, OpenBooks };

// Every modal box and file choice goes through here, so that operations and
// pages can be driven by tests with scripted answers.
class Dialogs
{
public:
    Dialogs() = default;
    Dialogs(const Dialogs &) = delete;
    Dialogs &operator=(const Dialogs &) = delete;
    virtual ~Dialogs() = default;

    // A notice with one OK button.
    virtual void notify(const QString &text, const QString &title,
                        MessageIcon icon = MessageIcon::None) = 0;

    // OK and Cancel; true only for OK (closing the box counts as Cancel).
    virtual bool confirm(const QString &text, const QString &title) = 0;

    // The same with Cancel as the default button, for a step that deletes or
    // replaces data: an Enter pressed out of habit must not start it. Where
    // nobody presses keys (a command line), an ordinary confirmation.
    virtual bool confirmCancelByDefault(const QString &text, const QString &title)
    {
        return confirm(text, title);
    }

    // The chosen file's path, or the empty text when the choice was cancelled.
    // Open mode accepts only existing files; save mode asks before replacing.
    // The choice starts at `start`: a folder, or a file whose folder is shown
    // and whose name is offered (it need not exist).
    virtual QString chooseFile(FileChoiceMode mode, const QString &start) = 0;

    // One button per option, the first the default; the index of the one
    // pressed, or -1 when the box was closed. Without a way to ask (a
    // command line), -1.
    virtual int choose(const QString &text, const QString &title, const QStringList &options)
    {
        Q_UNUSED(text);
        Q_UNUSED(title);
        Q_UNUSED(options);
        return -1;
    }

    // One of a list of longer lines (records found, say), shown as a list
    // to pick from; the index chosen, or -1 when the box was closed. Where
    // there is no list to show, the same as choose().
    virtual int chooseItem(const QString &text, const QString &title, const QStringList &items)
    {
        return choose(text, title, items);
    }

    // One line typed in answer to `text`, `initial` offered; nothing when
    // the box was cancelled or closed. Without a way to ask (a command
    // line), nothing.
    virtual std::optional<QString> inputText(const QString &text, const QString &title,
                                             const QString &initial = {})
    {
        Q_UNUSED(text);
        Q_UNUSED(title);
        Q_UNUSED(initial);
        return std::nullopt;
    }
};

// Titles the application uses for its boxes.
inline const QString kNoticeTitle = QStringLiteral("提示");
inline const QString kWarningTitle = QStringLiteral("警告");
inline const QString kUntitledTitle = QStringLiteral("信息：");

} // namespace songtao

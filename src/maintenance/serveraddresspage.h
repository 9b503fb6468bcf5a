#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace songtao {

class Dialogs;

// "连接图书馆服务器": the server library this desk opens at every start,
// kept in the desk's own settings (never a password), with a test of the
// connection before it is kept, and the way back to the desk's own file.
// A change takes effect at the next start: the open window stays on the
// library it was opened on.
class ServerAddressPage final : public QDialog
{
    Q_OBJECT
public:
    ServerAddressPage(Dialogs &dialogs, const QString &shownLocation, QWidget *parent = nullptr);

    // Opens the box modally over `parent`; `shownLocation` is where the
    // open window's library lives.
    static void edit(Dialogs &dialogs, const QString &shownLocation, QWidget *parent);

private:
    void testConnection();
    void save();
    void useLocalFile();

    Dialogs &m_dialogs;
    QLineEdit *m_address;
    QLabel *m_result;
};

} // namespace songtao

#include "widgets/formsettings.h"

#include "common/cleankey.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

void applyFormSettings(QWidget *root)
{
    const auto tables = root->findChildren<QTableWidget *>();
    for (QTableWidget *table : tables) {
        const QStringList widths =
            table->property("columnWidths").toString().split(u',', Qt::SkipEmptyParts);
        for (qsizetype column = 0; column < widths.size(); ++column)
            table->setColumnWidth(static_cast<int>(column), widths[column].toInt());
    }

    const auto edits = root->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        // Digits only, as an edit box in number mode takes them: no sign.
        if (edit->property("integerOnly").toBool())
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
        // Nothing longer is stored; a paste of a whole file stops here.
        if (edit->maxLength() > kMaxTextCharacters)
            edit->setMaxLength(int(kMaxTextCharacters));
    }

    // Enter on a focused button presses it, as Space does: the librarian
    // works with the keyboard alone.
    const auto buttons = root->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setAutoDefault(true);

    const auto spinBoxes = root->findChildren<QSpinBox *>();
    for (QSpinBox *spinBox : spinBoxes) {
        if (!spinBox->property("spinnerOnly").toBool())
            continue;
        if (auto *edit = spinBox->findChild<QLineEdit *>())
            edit->setReadOnly(true);
    }
}

void letTabLeaveLists(QWidget *root)
{
    const auto views = root->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views)
        view->setTabKeyNavigation(false);
}

} // namespace songtao

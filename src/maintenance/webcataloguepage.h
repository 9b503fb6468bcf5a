#pragma once

#include "web/catalogueserving.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace songtao {

// "网上书目": whether this desk serves the catalogue to browsers while its
// window runs, on which port, and whether the school network may reach it.
// Each change is applied at once and kept for the next start; the line
// below says where browsers find it, or why it could not start.
class WebCataloguePage final : public QDialog
{
    Q_OBJECT
public:
    // `apply` starts, moves or stops the server and returns what to show.
    using Apply = std::function<QString(const CatalogueServing &)>;

    WebCataloguePage(const CatalogueServing &serving, const QString &status, Apply apply,
                     QWidget *parent = nullptr);

    QCheckBox *onBox() const { return m_on; }
    QSpinBox *portBox() const { return m_port; }
    QCheckBox *reachableBox() const { return m_reachable; }
    QLabel *statusLabel() const { return m_status; }

private:
    void changed();

    Apply m_apply;
    QCheckBox *m_on;
    QSpinBox *m_port;
    QCheckBox *m_reachable;
    QLabel *m_status;
};

} // namespace songtao

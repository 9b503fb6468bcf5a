/*
 * A dialog that shows how this desk serves its catalogue and passes every change to a callback. It
 * opens from the CatalogueServing and status text it is given. Ticking either box, or finishing an
 * edit of the port, reads all three controls into a new CatalogueServing and hands it to
 * `m_apply`. The text that comes back replaces the status line. The page starts no server and
 * stores nothing itself; that is left to the callback.
 */
#include "maintenance/webcataloguepage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

WebCataloguePage::WebCataloguePage(const CatalogueServing &serving, const QString &status,
                                   Apply apply, QWidget *parent)
    : QDialog(parent),
      m_apply(std::move(apply)),
      m_on(new QCheckBox(u"提供网上书目（窗口开着时）"_s)),
      m_port(new QSpinBox),
      m_reachable(new QCheckBox(u"校园网上的电脑和手机可以打开"_s)),
      m_status(new QLabel(status))
{
    setObjectName(u"WebCataloguePage"_s);
    setWindowTitle(u"网上书目"_s);
    m_on->setObjectName(u"选择框_提供网上书目"_s);
    m_port->setObjectName(u"数字框_网上书目端口"_s);
    m_reachable->setObjectName(u"选择框_校园网可以打开"_s);
    m_status->setObjectName(u"标签_网上书目地址"_s);
    m_on->setChecked(serving.on);
    // Port 0 is kept out, and the range keeps every value within the quint16 that changed()
    // converts it to.
    m_port->setRange(1, 65535);
    m_port->setValue(serving.port);
    m_reachable->setChecked(serving.reachable);
    m_reachable->setToolTip(
        u"不选时只有本机能打开；选中后，同一校园网上的电脑和手机用浏览器打开下面的地址"_s);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setWordWrap(true);

    auto *explanation = new QLabel(
        u"读者和老师用浏览器查书：书名、著译者、出版处、书架名称，在架、借出（应还日期）或丢失。"
        "只能查询，不显示任何读者的信息。"_s);
    explanation->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(m_on);
    form->addRow(u"端口："_s, m_port);
    form->addRow(m_reachable);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it ends the dialog; changes were already applied as
    // they were made, so closing undoes none of them.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // These connections come after the initial setChecked calls, so filling the controls does not
    // call `m_apply` when the page opens.
    connect(m_on, &QCheckBox::toggled, this, &WebCataloguePage::changed);
    connect(m_reachable, &QCheckBox::toggled, this, &WebCataloguePage::changed);
    // A port is applied once typed, not at each digit.
    connect(m_port, &QSpinBox::editingFinished, this, &WebCataloguePage::changed);
}

void WebCataloguePage::changed()
{
    // All three controls are read each time, so the callback always gets the whole setting. For
    // example, unticking the first box with port 8080 sends {false, 8080, reachable as shown}.
    const CatalogueServing serving{m_on->isChecked(), quint16(m_port->value()),
                                   m_reachable->isChecked()};
    // The returned text is shown as it comes, whether it is the address for browsers or the reason
    // serving failed.
    m_status->setText(m_apply(serving));
}

} // namespace songtao

#include "ui/dialogs/proxy_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ProxyDialog::ProxyDialog(const ProxySetting &current, const QovTheme &theme, QWidget *parent)
    : QovDialog(tr("手动设置代理"), theme, parent)
{
    setMinimumWidth(420);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    const auto field = [this, form](const QString &text, QWidget *widget) {
        auto *label = new QLabel(text, this);
        label->setProperty("role", QStringLiteral("fieldLabel"));
        label->setBuddy(widget); // the label names the field for screen readers and Alt keys
        widget->setAccessibleName(text.chopped(1)); // the label without its closing colon
        form->addRow(label, widget);
    };
    m_type = new QComboBox(this);
    m_type->addItem(QStringLiteral("HTTP"), int(QNetworkProxy::HttpProxy));
    m_type->addItem(QStringLiteral("SOCKS5"), int(QNetworkProxy::Socks5Proxy));
    m_type->setCurrentIndex(current.type == QNetworkProxy::Socks5Proxy ? 1 : 0);
    //: field label: the proxy's kind (HTTP or SOCKS5); keep one colon at the end
    field(tr("类型："), m_type);
    m_host = new QLineEdit(current.host, this);
    //: placeholder of the proxy server's address
    m_host->setPlaceholderText(tr("例如 127.0.0.1"));
    //: field label: the proxy server's address; keep one colon at the end
    field(tr("服务器："), m_host);
    m_port = new QSpinBox(this);
    m_port->setRange(1, 65535);
    m_port->setValue(current.port > 0 ? current.port : 7890);
    //: field label; keep one colon at the end
    field(tr("端口："), m_port);
    m_user = new QLineEdit(current.user, this);
    //: placeholder of the proxy's optional user name and password
    m_user->setPlaceholderText(tr("不需要时留空"));
    //: field label; keep one colon at the end
    field(tr("用户名："), m_user);
    m_password = new QLineEdit(current.password, this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("不需要时留空"));
    //: field label; keep one colon at the end
    field(tr("密码："), m_password);
    body()->addLayout(form);
    addText(tr("本机地址（127.0.0.1、localhost）总是直接连接；密码只以加密形式保存在本机。"), true);
    m_problem = addText(QString(), true);
    m_problem->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(QovTheme::kDanger).name()));
    m_problem->hide();

    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button
    connect(addButton(tr("保存"), ButtonKind::Primary), &QPushButton::clicked, this, &ProxyDialog::save);
    m_host->setFocus();
}

void ProxyDialog::keyPressEvent(QKeyEvent *event)
{
    // A form: Enter in any field saves it, as 保存 would, its checks included.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        save();
        return;
    }
    QovDialog::keyPressEvent(event);
}

void ProxyDialog::save()
{
    const QString host = m_host->text().trimmed();
    if (host.isEmpty() || host.contains(u' ') || host.contains(u'/')) {
        m_problem->setText(tr("请填写代理服务器的地址（不含 http:// 和路径）"));
        m_problem->show();
        m_host->setFocus();
        return;
    }
    ProxySetting setting;
    setting.mode = ProxyMode::Manual;
    setting.type = QNetworkProxy::ProxyType(m_type->currentData().toInt());
    setting.host = host;
    setting.port = quint16(m_port->value());
    setting.user = m_user->text();
    setting.password = m_password->text();
    m_answer = setting;
    accept();
}

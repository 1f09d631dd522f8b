#pragma once

#include "net/proxy_route.h"
#include "ui/dialogs/qov_dialog.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QSpinBox;

/// "手动设置代理": the kind (HTTP or SOCKS5), host, port, and an optional user and password.
class ProxyDialog final : public QovDialog
{
    Q_OBJECT

public:
    ProxyDialog(const ProxySetting &current, const QovTheme &theme, QWidget *parent = nullptr);

    /// The entry once 保存 was pressed with a host and a port; none otherwise.
    std::optional<ProxySetting> answer() const { return m_answer; }

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *hostField() const { return m_host; }
    QSpinBox *portField() const { return m_port; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void save();

    QComboBox *m_type = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_problem = nullptr;
    std::optional<ProxySetting> m_answer;
};

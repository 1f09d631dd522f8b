#pragma once

#include "models/server_config.h"
#include "net/certificate_probe.h"
#include "ui/theme/qov_theme.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QLineEdit;
class QPushButton;
class BusySpinner;
class QCheckBox;
class SavedServerList;

/// The login screen: server, user, password; the error of the last attempt; a busy button.
class LoginPage final : public QWidget
{
    Q_OBJECT

public:
    static QString kDefaultServer();
    static QString kDefaultUser();

    LoginPage(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);

    /// Decodes the page's pictures and draws its icons; safe on any thread, so the start-up can
    /// do it beside other work before the first page is made.
    static void prepareImages();

    /// Asks whether to trust a server's own certificate (`changed`: another one was trusted
    /// before); the certificate dialog unless a test replaces it.
    std::function<bool(const QString &server, const CertificateFacts &facts, bool changed)> askTrust;

    /// Logs in with the fields: the address trimmed and without trailing "/", the user trimmed.
    /// An https server whose certificate the system does not trust is shown to the user, and
    /// signed in to again once they trust exactly that certificate.
    QCoro::Task<> submit();
    /// Re-reads the error and the busy state.
    void sync();

    QLineEdit *serverField() const { return m_server; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *loginButton() const { return m_login; }
    QCheckBox *rememberBox() const { return m_remember; }
    SavedServerList *savedServers() const { return m_servers; }
    QLabel *errorLabel() const { return m_error; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Fills the form with a server from the list; signs in at once when its password is kept.
    void choose(const ServerConfig &server);

    AppState &m_state;
    QovTheme m_theme;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    SavedServerList *m_servers = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_login = nullptr;
    BusySpinner *m_spinner = nullptr;
    bool m_obscured = true;
};

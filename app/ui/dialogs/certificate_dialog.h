#pragma once

#include "net/certificate_probe.h"
#include "ui/dialogs/qov_dialog.h"

#include <optional>

/// "是否信任此服务器的证书？": the certificate a server showed and what the system holds against
/// it, for the user to look at before trusting exactly that certificate for that server. When
/// the server showed another certificate before (`changed`), a warning says the connection may
/// be intercepted.
class CertificateDialog final : public QovDialog
{
    Q_OBJECT

public:
    CertificateDialog(const QString &server, const CertificateFacts &facts, bool changed, const QovTheme &theme,
                      QWidget *parent = nullptr);

    /// True once 信任此证书 was pressed.
    std::optional<bool> answer() const { return m_trusted ? std::optional<bool>(true) : std::nullopt; }

private:
    bool m_trusted = false;
};

/// Asks; true when the user chose to trust the certificate.
bool askCertificateTrust(QWidget *parent, const QovTheme &theme, const QString &server, const CertificateFacts &facts,
                         bool changed);

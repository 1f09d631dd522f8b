#include "ui/dialogs/certificate_dialog.h"

#include "net/certificate_pin.h"

#include <QLabel>
#include <QPushButton>

CertificateDialog::CertificateDialog(const QString &server, const CertificateFacts &facts, bool changed,
                                     const QovTheme &theme, QWidget *parent)
    : QovDialog(changed ? QStringLiteral("服务器的证书已更改") : QStringLiteral("是否信任此服务器的证书？"), theme,
                parent)
{
    setMinimumWidth(480);
    if (changed) {
        QLabel *warning =
            addText(QStringLiteral("“%1”出示的证书与你之前信任的不同。如果服务器的证书没有被更换过，连接可能正被拦截。"
                                   "请先向服务器的管理员核实指纹，再决定是否信任。")
                        .arg(server));
        warning->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(QovTheme::kDanger).name()));
    } else {
        addText(QStringLiteral("“%1”的证书不被本机信任。家用 NAS 常用自己签发的证书；"
                               "请核对下面的指纹与 NAS 管理页面上显示的一致后再信任。")
                    .arg(server));
    }
    for (const QString &problem : facts.problems)
        addText(QStringLiteral("• ") + problem, true);
    const QString period = QStringLiteral("%1 至 %2")
                               .arg(facts.notBefore.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")),
                                    facts.notAfter.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    addText(QStringLiteral("颁发给：") + (facts.subject.isEmpty() ? QStringLiteral("（未注明）") : facts.subject),
            true);
    addText(QStringLiteral("颁发者：") + (facts.issuer.isEmpty() ? QStringLiteral("（未注明）") : facts.issuer), true);
    addText(QStringLiteral("有效期：") + period, true);
    QLabel *fingerprint =
        addText(QStringLiteral("SHA-256 指纹：") + CertificatePin::shownFingerprint(facts.sha256), true);
    fingerprint->setAccessibleName(QStringLiteral("SHA-256 指纹"));
    addText(QStringLiteral("信任后，只接受这一张证书连接这台服务器；证书一旦更换会再次询问。"), true);

    QPushButton *cancel = addButton(QStringLiteral("取消"), ButtonKind::Plain);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton *trust = addButton(QStringLiteral("信任此证书"), changed ? ButtonKind::Danger : ButtonKind::Primary);
    connect(trust, &QPushButton::clicked, this, [this] {
        m_trusted = true;
        accept();
    });
    cancel->setFocus(); // trusting is a choice made on purpose, never by Enter alone
}

bool askCertificateTrust(QWidget *parent, const QovTheme &theme, const QString &server, const CertificateFacts &facts,
                         bool changed)
{
    return answerOf(new CertificateDialog(server, facts, changed, theme, parent)).value_or(false);
}

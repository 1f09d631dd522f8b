#include "ui/dialogs/certificate_dialog.h"

#include "net/certificate_pin.h"

#include <QLabel>
#include <QPushButton>

CertificateDialog::CertificateDialog(const QString &server, const CertificateFacts &facts, bool changed,
                                     const QovTheme &theme, QWidget *parent)
    : QovDialog(changed ? tr("服务器的证书已更改") : tr("是否信任此服务器的证书？"), theme, parent)
{
    setMinimumWidth(480);
    if (changed) {
        QLabel *warning =
            addText(tr("“%1”出示的证书与你之前信任的不同。如果服务器的证书没有被更换过，连接可能正被拦截。"
                       "请先向服务器的管理员核实指纹，再决定是否信任。")
                        .arg(server));
        warning->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(QovTheme::kDanger).name()));
    } else {
        addText(tr("“%1”的证书不被本机信任。家用 NAS 常用自己签发的证书；"
                   "请核对下面的指纹与 NAS 管理页面上显示的一致后再信任。")
                    .arg(server));
    }
    for (const QString &problem : facts.problems)
        addText(QStringLiteral("• ") + problem, true);
    //: validity period of the certificate: from date %1 to date %2
    const QString period = tr("%1 至 %2")
                               .arg(facts.notBefore.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")),
                                    facts.notAfter.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    //: shown in place of the certificate's subject or issuer when it names none
    const QString unnamed = tr("（未注明）");
    //: certificate line: whom the certificate was issued to
    addText(tr("颁发给：%1").arg(facts.subject.isEmpty() ? unnamed : facts.subject), true);
    //: certificate line: who issued the certificate
    addText(tr("颁发者：%1").arg(facts.issuer.isEmpty() ? unnamed : facts.issuer), true);
    //: certificate line: its validity period
    addText(tr("有效期：%1").arg(period), true);
    QLabel *fingerprint = addText(tr("SHA-256 指纹：%1").arg(CertificatePin::shownFingerprint(facts.sha256)), true);
    //: screen-reader name of the fingerprint line
    fingerprint->setAccessibleName(tr("SHA-256 指纹"));
    addText(tr("信任后，只接受这一张证书连接这台服务器；证书一旦更换会再次询问。"), true);

    //: button
    QPushButton *cancel = addButton(tr("取消"), ButtonKind::Plain);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    //: button
    QPushButton *trust = addButton(tr("信任此证书"), changed ? ButtonKind::Danger : ButtonKind::Primary);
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

/*
 * Collects download links and a server download tool, checks the links with OfflineLinks::parse
 * and keeps the result for answer(). The constructor fills the base dialog's body with the links
 * field, the tool list and a hidden problem label. Both the 开始下载 button and Ctrl+Enter in the
 * links field lead to start(). start() either shows the parse problem and leaves the dialog open,
 * or records the answer and accepts. With no tools, the problem is shown at once and the button
 * starts disabled.
 */
#include "ui/dialogs/offline_download_dialog.h"

#include "utils/offline_links.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

OfflineDownloadDialog::OfflineDownloadDialog(const QString &folder, const QStringList &tools, const QovTheme &theme,
                                             QWidget *parent)
    //: dialog title: the server downloads links by itself
    : QovDialog(tr("离线下载"), theme, parent)
{
    setMinimumWidth(480);
    addText(tr("服务器会把这些链接下载到“%1”，关闭本程序也不影响。").arg(folder), true);

    m_links = new QPlainTextEdit(this);
    //: screen-reader name of the links field
    m_links->setAccessibleName(tr("下载链接"));
    m_links->setPlaceholderText(QStringLiteral("https://example.com/file.iso\nmagnet:?xt=urn:btih:…"));
    // Tab moves on to the next widget instead of typing a tab, so keyboard users can leave the
    // multi-line field.
    m_links->setTabChangesFocus(true);
    m_links->setMinimumHeight(120);
    //: field label; & marks the Alt key letter
    auto *linksLabel = new QLabel(tr("下载链接，每行一个(&L)"), this);
    linksLabel->setProperty("role", QStringLiteral("fieldLabel"));
    linksLabel->setBuddy(m_links);
    body()->addWidget(linksLabel);
    body()->addWidget(m_links);

    m_tool = new QComboBox(this);
    m_tool->addItems(tools);
    //: screen-reader name of the list of the server's download tools
    m_tool->setAccessibleName(tr("下载工具"));
    //: field label; & marks the Alt key letter
    auto *toolLabel = new QLabel(tr("下载工具(&T)"), this);
    toolLabel->setProperty("role", QStringLiteral("fieldLabel"));
    toolLabel->setBuddy(m_tool);
    body()->addWidget(toolLabel);
    body()->addWidget(m_tool);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("qovOfflineProblem"));
    m_problem->setProperty("role", QStringLiteral("dialogError"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    body()->addWidget(m_problem);
    // An empty tool list cannot be fixed from this dialog, so the message is shown before anything
    // is pressed.
    if (tools.isEmpty()) {
        m_problem->setText(tr("服务器没有可用的离线下载工具，请管理员在服务器设置中配置"));
        m_problem->show();
    }

    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button
    QPushButton *go = addButton(tr("开始下载"), ButtonKind::Primary);
    go->setEnabled(!tools.isEmpty());
    go->setToolTip(QStringLiteral("Ctrl+Enter"));
    connect(go, &QPushButton::clicked, this, &OfflineDownloadDialog::start);
    // Enter is a new line in the links: Ctrl+Enter starts.
    m_links->installEventFilter(this);
    // Focus given to the dialog itself lands in the links field.
    setFocusProxy(m_links);
    m_links->setFocus();
}

bool OfflineDownloadDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the links field are examined, so plain Enter still reaches the editor
    // and adds a line; Key_Enter is the keypad key.
    if (watched == m_links && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            start();
            // Consuming the event keeps the editor from also inserting a new line.
            return true;
        }
    }
    return QovDialog::eventFilter(watched, event);
}

void OfflineDownloadDialog::start()
{
    // Ctrl+Enter reaches this without the disabled button, so the empty tool list is checked again
    // here.
    if (m_tool->count() == 0)
        return;
    const OfflineLinks::Parsed parsed = OfflineLinks::parse(m_links->toPlainText());
    // On a problem, m_answer stays empty and the dialog stays open for the user to correct the
    // text.
    if (parsed.problem) {
        m_problem->setText(*parsed.problem);
        m_problem->show();
        m_links->setFocus();
        return;
    }
    // The tool is passed by the text shown in the list.
    m_answer = Answer{parsed.urls, m_tool->currentText()};
    accept();
}

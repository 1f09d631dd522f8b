/*
 * Lists saved server accounts as a column of buttons, one per entry, each holding a small remove
 * button inside its right end. setServers stores the list and rebuilds the rows only when it
 * changed. rebuild removes the old row widgets, makes new ones, keeps the focus near the row it
 * was on, and hides the whole widget when the list is empty. Clicks and the key filter on the rows
 * emit chosen or removeWanted with the entry. m_servers, m_rowButtons and m_removeButtons stay
 * index-aligned, so a row's index picks its server.
 */
#include "ui/widgets/saved_server_list.h"

#include "ui/theme/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 18;

} // namespace

SavedServerList::SavedServerList(const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("qovSavedServers"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *title = new QLabel(tr("最近登录的服务器"), this);
    title->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(title);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    layout->addLayout(m_rows);
    const auto c = [](const QColor &color) {
        return color.name();
    };
    // The 40-pixel right padding leaves room for the remove button inside the row: an 18-pixel
    // icon, 4 pixels of padding on each side and a 6-pixel margin make 32.
    setStyleSheet(
        QStringLiteral(
            "QPushButton#qovSavedServer { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
            " padding: 8px 40px 8px 10px; text-align: left; font-size: 14px; outline: none; }"
            "QPushButton#qovSavedServer:hover { border-color: %4; }"
            "QPushButton#qovSavedServer:focus { border: 2px solid %4; }"
            "QPushButton#qovForgetServer { background: transparent; border: none; border-radius: 6px; padding: 4px; }"
            "QPushButton#qovForgetServer:hover, QPushButton#qovForgetServer:focus { background: %5; }")
            .arg(c(theme.fieldBackground), c(theme.text), c(theme.border), c(theme.primary), c(theme.border)));
    // Stays hidden until setServers brings a non-empty list.
    hide();
}

QString SavedServerList::rowText(const ServerConfig &server)
{
    const QUrl url(server.baseUrl);
    QString place = url.host();
    if (url.port() > 0)
        place += u':' + QString::number(url.port());
    place += url.path();
    if (url.scheme() != u"http")
        place = url.scheme() + QStringLiteral("://") + place;
    // When nothing could be built from the parts, the raw base URL is shown as given.
    if (place.isEmpty())
        place = server.baseUrl;
    return QStringLiteral("%1 · %2").arg(server.username, place);
}

void SavedServerList::setServers(const QList<ServerConfig> &servers)
{
    // Rows are rebuilt when the list differs or when their count is out of step with it. An empty
    // list on a fresh widget returns here, so the widget stays hidden.
    if (servers == m_servers && m_rowButtons.size() == servers.size())
        return;
    m_servers = servers;
    rebuild();
}

QPushButton *SavedServerList::row(int index) const
{
    // Out-of-range indices give nullptr, so callers such as arrow-key navigation can step past
    // either end without a check.
    return index >= 0 && index < m_rowButtons.size() ? m_rowButtons.at(index) : nullptr;
}

QPushButton *SavedServerList::removeButton(int index) const
{
    return index >= 0 && index < m_removeButtons.size() ? m_removeButtons.at(index) : nullptr;
}

void SavedServerList::rebuild()
{
    // The focus stays on the list when a row it was on goes away.
    int focusedRow = -1;
    // The focused row must be recorded before the buttons are destroyed, or the place to restore
    // the focus is lost.
    for (int i = 0; i < m_rowButtons.size(); ++i) {
        if (m_rowButtons.at(i)->hasFocus() || m_removeButtons.at(i)->hasFocus())
            focusedRow = i;
    }
    // Each widget is hidden at once so it stops showing and holding focus. It is deleted later, so
    // a rebuild started from a row's own click or key handling does not destroy that button
    // mid-event. Remove buttons are children of their rows and go with them.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old pointers would dangle once the widgets are deleted.
    m_rowButtons.clear();
    m_removeButtons.clear();

    for (const ServerConfig &server : std::as_const(m_servers)) {
        auto *button = new QPushButton(rowText(server), this);
        button->setObjectName(QStringLiteral("qovSavedServer"));
        button->setIcon(Icons::icon(QStringLiteral("dns"), m_theme.mutedText, kIconSize));
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(42);
        button->setToolTip(server.baseUrl);
        //: screen-reader name of a saved server's row; %1 is "user · server"
        button->setAccessibleName(tr("登录 %1").arg(rowText(server)));
        button->setAccessibleDescription(server.password.isEmpty() ? tr("需要输入密码") : tr("已记住密码"));
        // Keys on a row go through eventFilter below.
        button->installEventFilter(this);
        // The entry is captured by value, so the signal carries this server even after m_servers
        // is replaced.
        connect(button, &QPushButton::clicked, this, [this, server] { emit chosen(server); });

        // The remove button sits over the row's right end, inside its frame.
        auto *remove = new QPushButton(button);
        remove->setObjectName(QStringLiteral("qovForgetServer"));
        remove->setIcon(Icons::icon(QStringLiteral("close"), m_theme.mutedText, kIconSize));
        remove->setIconSize(QSize(kIconSize, kIconSize));
        remove->setCursor(Qt::PointingHandCursor);
        //: tooltip of the button that forgets a saved server
        remove->setToolTip(tr("从列表中移除"));
        //: screen-reader name of that button; %1 is "user · server"
        remove->setAccessibleName(tr("从列表中移除 %1").arg(rowText(server)));
        connect(remove, &QPushButton::clicked, this, [this, server] { emit removeWanted(server); });
        auto *inside = new QHBoxLayout(button);
        inside->setContentsMargins(0, 0, 6, 0);
        inside->addStretch(1);
        inside->addWidget(remove);

        m_rows->addWidget(button);
        // A hidden widget cannot take the focus, so each row is shown before the focus is restored
        // below.
        button->show(); // at once, so that it can take the focus below
        m_rowButtons.append(button);
        m_removeButtons.append(remove);
    }
    setVisible(!m_servers.isEmpty());
    // The focus index is clamped to the new last row. For example, focus on row 3 of 4 with one
    // entry removed gives qMin(3, 2), so the focus goes to row 2.
    if (focusedRow >= 0 && !m_rowButtons.isEmpty())
        m_rowButtons.at(qMin(focusedRow, int(m_rowButtons.size()) - 1))->setFocus(Qt::OtherFocusReason);
}

bool SavedServerList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only row buttons install this filter; for any other object indexOf gives -1 and the
        // event passes on untouched.
        const int index = int(m_rowButtons.indexOf(static_cast<QPushButton *>(watched)));
        const auto *key = static_cast<QKeyEvent *>(event);
        if (index >= 0) {
            switch (key->key()) {
            case Qt::Key_Delete:
                // Returning true consumes the key, so the button does not also handle it.
                emit removeWanted(m_servers.at(index));
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                emit chosen(m_servers.at(index));
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // At the first or last row row() returns nullptr and the focus stays put. The
                // arrow key is still consumed, so it does not move the focus elsewhere.
                const int next = index + (key->key() == Qt::Key_Down ? 1 : -1);
                if (QPushButton *target = row(next))
                    target->setFocus(Qt::TabFocusReason);
                return true;
            }
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

#pragma once

#include "models/server_config.h"
#include "ui/theme/qov_theme.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

/// The servers signed in to before, newest first, above the login form: a row per server and
/// account (Enter or a click chooses it), each with a button that takes it off the list (Delete
/// on the row does the same). Hidden while the list is empty.
class SavedServerList final : public QWidget
{
    Q_OBJECT

public:
    SavedServerList(const QovTheme &theme, QWidget *parent = nullptr);

    /// Shows `servers`; rows are made again only when the list changed.
    void setServers(const QList<ServerConfig> &servers);
    const QList<ServerConfig> &servers() const { return m_servers; }
    /// The row of entry `index` (for focus and tests); nullptr past the end.
    QPushButton *row(int index) const;
    QPushButton *removeButton(int index) const;

    /// What a row says: "user · host:port/path" (the scheme only when it is not http).
    static QString rowText(const ServerConfig &server);

signals:
    void chosen(const ServerConfig &server);
    void removeWanted(const ServerConfig &server);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    QovTheme m_theme;
    QList<ServerConfig> m_servers;
    QVBoxLayout *m_rows = nullptr;
    QList<QPushButton *> m_rowButtons;
    QList<QPushButton *> m_removeButtons;
};

#pragma once

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

/// The server's folders as a tree with "/" as its one top row, each level read when a view first
/// asks for it (a folder is opened). A level that cannot be read shows no rows and says why in
/// its tool tip; read() tries it again.
class FolderTreeModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// The folder names directly inside a path; throws AlistApiException on a refusal.
    using Lister = std::function<QCoro::Task<QStringList>(QString path)>;
    enum Role { PathRole = Qt::UserRole + 1 };

    FolderTreeModel(Lister lister, QString rootLabel, QIcon folderIcon, QObject *parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// The row of `path` when every folder on the way to it has been read (invalid otherwise).
    QModelIndex indexOf(const QString &path) const;
    /// Reads the level inside `path` (again, when it was read before); nothing while it is read.
    void read(const QString &path);
    bool isRead(const QString &path) const;

signals:
    /// The level inside `path` has been read; `error` is "" or the reason it could not be.
    void levelRead(const QString &path, const QString &error);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    Node *find(const QString &path) const;
    QModelIndex indexOfNode(const Node *node) const;
    QCoro::Task<> readLevel(QString path, quint64 ticket);
    void settle(Node *node, const QStringList &names);

    Lister m_lister;
    QString m_rootLabel;
    QIcon m_folderIcon;
    std::unique_ptr<Node> m_root;
    quint64 m_tickets = 0;
};

/*
 * Shows the server's folders as a lazily read tree model. Each Node owns its children through
 * unique_ptr, and model indexes carry raw Node pointers, so an index is usable only while its node
 * lives. A view's fetchMore calls read(), which marks the level Reading, stamps it with a fresh
 * ticket and starts the coroutine readLevel. When the listing arrives, the node is found again by
 * path and, if its ticket still matches, settle() replaces its children or the level is marked
 * Failed with the reason in its tool tip. levelRead follows either outcome.
 */
#include "ui/lists/folder_tree_model.h"

#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "utils/remote_paths.h"
#include "utils/server_refusal.h"

#include <QPointer>

struct FolderTreeModel::Node
{
    // Unread: never asked for; Reading: a listing is pending; Read: the children are those of the
    // last listing; Failed: error holds the reason.
    enum class State { Unread, Reading, Read, Failed };

    QString path;
    QString name;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children = {};
    State state = State::Unread;
    QString error = {};
    quint64 ticket = 0; ///< which reading may settle this level
};

FolderTreeModel::FolderTreeModel(Lister lister, QString rootLabel, QIcon folderIcon, QObject *parent)
    : QAbstractItemModel(parent)
    , m_lister(std::move(lister))
    , m_rootLabel(std::move(rootLabel))
    , m_folderIcon(std::move(folderIcon))
    , m_root(std::make_unique<Node>(Node{QStringLiteral("/"), QString(), nullptr}))
{ }

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    // The invisible parent of the top row is null; the top row is the root folder.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // Under the invisible parent there is only row 0, the root node.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root.get()) : QModelIndex();
    const Node *node = nodeOf(parent);
    if (row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children.at(size_t(row)).get());
}

// The row is found by a linear search among the siblings. The root is always row 0, and a node
// missing from its parent's children gives an invalid index.
QModelIndex FolderTreeModel::indexOfNode(const Node *node) const
{
    if (!node)
        return {};
    if (!node->parent)
        return createIndex(0, 0, const_cast<Node *>(node));
    const auto &siblings = node->parent->children;
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == node)
            return createIndex(int(row), 0, const_cast<Node *>(node));
    }
    return {};
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    // For the root, node->parent is null, so indexOfNode gives the invalid index, that is, the
    // invisible top.
    return node ? indexOfNode(node->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    return int(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->parent ? node->name : m_rootLabel;
    case Qt::DecorationRole:
        return m_folderIcon;
    case Qt::ToolTipRole:
        // A failed level shows why in its tool tip; any other shows its full path.
        return node->state == Node::State::Failed ? node->error : node->path;
    case PathRole:
        return node->path;
    default:
        return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (!node)
        return true;
    // Unread levels may hold folders: the view offers to open them.
    return node->state != Node::State::Read || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    // Only Unread levels are fetched by the view on its own. Reading, Read and Failed levels are
    // read again only through read().
    return node && node->state == Node::State::Unread;
}

void FolderTreeModel::fetchMore(const QModelIndex &parent)
{
    if (const Node *node = nodeOf(parent); node && node->state == Node::State::Unread)
        read(node->path);
}

// Walks down from the root one path element at a time, matching names exactly, with empty elements
// skipped: "/" and "" both give the root, and "/a//b/" gives the same node as "/a/b". The result
// is null as soon as a level on the way is unread or lacks the name, for example "/a/b" while "/a"
// has not been read.
FolderTreeModel::Node *FolderTreeModel::find(const QString &path) const
{
    Node *node = m_root.get();
    for (const QString &name : path.split(u'/', Qt::SkipEmptyParts)) {
        const auto named = std::find_if(node->children.begin(), node->children.end(),
                                        [&name](const auto &child) { return child->name == name; });
        if (named == node->children.end())
            return nullptr;
        node = named->get();
    }
    return node;
}

QModelIndex FolderTreeModel::indexOf(const QString &path) const
{
    return indexOfNode(find(path));
}

bool FolderTreeModel::isRead(const QString &path) const
{
    const Node *node = find(path);
    return node && node->state == Node::State::Read;
}

void FolderTreeModel::read(const QString &path)
{
    Node *node = find(path);
    // Nothing happens for an unknown path or for a level already being read. Read and Failed
    // levels are read again.
    if (!node || node->state == Node::State::Reading)
        return;
    node->state = Node::State::Reading;
    // Each reading gets a new ticket, so an earlier reading of the same node no longer matches and
    // is dropped when it finishes.
    node->ticket = ++m_tickets;
    fireAndForget(readLevel(node->path, node->ticket));
}

QCoro::Task<> FolderTreeModel::readLevel(QString path, quint64 ticket)
{
    // The guard tells whether the model was destroyed while the coroutine waited for the lister.
    const QPointer<FolderTreeModel> self(this);
    QStringList names;
    QString error;
    try {
        names = co_await m_lister(path);
    } catch (const AlistApiException &refusal) {
        error = ServerRefusal::inWords(refusal.message(), QString());
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    if (!self)
        co_return;
    // The level may have gone (its parent read again) or be read anew meanwhile.
    Node *node = find(path);
    // The node is found again by path rather than through a kept pointer, because settling a
    // parent deletes the old child nodes.
    if (!node || node->ticket != ticket)
        co_return;
    if (error.isEmpty()) {
        settle(node, names);
    } else {
        node->state = Node::State::Failed;
        //: tooltip of a folder in the folder tree that could not be listed; %1 says why
        node->error = tr("无法读取：%1").arg(error);
        // dataChanged lets the view pick up the new tool tip.
        const QModelIndex index = indexOfNode(node);
        emit dataChanged(index, index);
    }
    emit levelRead(path, error);
}

void FolderTreeModel::settle(Node *node, const QStringList &names)
{
    const QModelIndex index = indexOfNode(node);
    // Old children are removed inside begin/endRemoveRows, which also deletes their nodes and any
    // levels below them.
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    QStringList shown;
    for (const QString &name : names) {
        // Only names that RemotePaths counts as one element and not as housekeeping become rows.
        if (RemotePaths::isOneElement(name) && !RemotePaths::isHousekeeping(name))
            shown.append(name);
    }
    // A case-insensitive sort, e.g. "b", "A", "c" become "A", "b", "c".
    shown.sort(Qt::CaseInsensitive);
    // The level becomes Read even when nothing is shown, so hasChildren turns false for an empty
    // folder and the view drops its expander.
    node->state = Node::State::Read;
    node->error.clear();
    if (!shown.isEmpty()) {
        beginInsertRows(index, 0, int(shown.size()) - 1);
        for (const QString &name : std::as_const(shown)) {
            node->children.push_back(std::make_unique<Node>(Node{RemotePaths::child(node->path, name), name, node}));
        }
        endInsertRows();
    }
    // Refreshes the level's own row: its tool tip goes back to the path and its expander follows
    // the new children.
    emit dataChanged(index, index);
}

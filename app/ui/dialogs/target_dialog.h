#pragma once

#include "ui/dialogs/qov_dialog.h"
#include "ui/lists/folder_tree_model.h"

#include <optional>

class QLabel;
class QListWidget;
class QTreeView;

/// Where a move or copy goes: the server's folder tree, read as folders are opened, with the
/// quick folders and the last targets as shortcuts beside it. A folder that cannot take the
/// items (their own folder, or one inside a moved folder) is refused with the reason; a new
/// folder can be made inside the chosen one.
class TargetDialog final : public QovDialog
{
    Q_OBJECT

public:
    /// Makes a folder `name` inside `parent`; throws AlistApiException on a refusal.
    using Maker = std::function<QCoro::Task<>(QString parent, QString name)>;

    struct Setup
    {
        bool copy = false;
        QStringList sources; ///< the items' full server paths
        QStringList quickFolders; ///< the quick-folder tabs, "/" among them or not
        QStringList recent; ///< the last targets, newest first
        QString start; ///< the folder chosen when the dialog opens
        FolderTreeModel::Lister lister;
        Maker maker;
    };

    struct Shortcut
    {
        QString path;
        QString label;
    };
    /// "根目录（全部存储）" first, then the quick folders but "/", then the recent targets not
    /// already listed, each without its leading "/".
    static QList<Shortcut> shortcutsFor(const QStringList &quickFolders, const QStringList &recent);

    /// Titled "复制到" for a copy, "移动到" for a move.
    TargetDialog(Setup setup, const QovTheme &theme, QWidget *parent = nullptr);

    QTreeView *tree() const { return m_tree; }
    QListWidget *shortcuts() const { return m_shortcuts; }
    FolderTreeModel *folders() const { return m_model; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *newFolderButton() const { return m_newFolder; }
    /// The folder chosen in the tree or the shortcuts, and why it cannot take the items ("" when it can).
    QString chosen() const { return m_chosen; }
    QString refusal() const;
    /// Set once the dialog was accepted.
    std::optional<QString> target() const { return m_target; }

    /// Chooses `path`, opening the tree down to it as far as its folders exist.
    void choose(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showChosen();
    void revealNext();
    void confirm();
    QCoro::Task<> makeFolder(QString parent, QString name);

    Setup m_setup;
    QList<Shortcut> m_shortcutList;
    FolderTreeModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QListWidget *m_shortcuts = nullptr;
    QLabel *m_where = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_newFolder = nullptr;
    QPushButton *m_accept = nullptr;
    QString m_chosen;
    QString m_revealing; ///< a chosen folder the tree is still being opened towards
    QString m_failure; ///< why the last level or new folder did not work
    bool m_making = false;
    std::optional<QString> m_target;
};

/// Asks for a move or copy target; none when dismissed.
std::optional<QString> pickTransferTarget(QWidget *parent, const QovTheme &theme, TargetDialog::Setup setup);

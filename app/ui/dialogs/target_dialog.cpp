/*
 * Lets the user pick a server folder to copy or move items into. The left side lists shortcuts
 * (root, quick folders, recent targets); the right side is a FolderTreeModel tree read level by
 * level. choose() sets m_chosen and m_revealing, then revealNext() walks down from "/", asking the
 * model to read each unread level. The model's levelRead signal resumes the walk until the target
 * is reached or found missing. After every state change, showChosen() derives the label, the
 * problem text and the button states. makeFolder() creates a folder through setup.maker, then
 * chooses it. pickTransferTarget() runs the dialog modally.
 */
#include "ui/dialogs/target_dialog.h"

#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/theme/icons.h"
#include "utils/remote_paths.h"
#include "utils/server_refusal.h"
#include "utils/target_rule.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

namespace {

// Root gets a translated label; other paths only lose the leading slash, e.g. "/a/b" → "a/b".
QString shownPath(const QString &path)
{
    //: the server's root folder, which holds every storage
    return path == u"/" ? QCoreApplication::translate("TargetDialog", "根目录（全部存储）") : path.mid(1);
}

QString titleFor(bool copy)
{
    if (copy) {
        //: dialog title when copying items
        return QCoreApplication::translate("TargetDialog", "复制到");
    }
    //: dialog title when moving items
    return QCoreApplication::translate("TargetDialog", "移动到");
}

/// The folders from "/" down to `path`: "/a/b" → "/", "/a", "/a/b".
QStringList waysTo(const QString &path)
{
    // Each step joins a name onto the previous folder, so empty parts from "//" are skipped.
    QStringList ways{QStringLiteral("/")};
    for (const QString &name : path.split(u'/', Qt::SkipEmptyParts))
        ways.append(RemotePaths::child(ways.last(), name));
    return ways;
}

} // namespace

QList<TargetDialog::Shortcut> TargetDialog::shortcutsFor(const QStringList &quickFolders, const QStringList &recent)
{
    // Root always comes first. Quick folders come before recent ones, duplicates and paths without
    // a leading "/" are dropped. Example: quick ["/a"], recent ["/a", "b", "/c"] → "/", "/a",
    // "/c".
    QList<Shortcut> shortcuts{{QStringLiteral("/"), shownPath(QStringLiteral("/"))}};
    QStringList listed{QStringLiteral("/")};
    for (const QStringList *paths : {&quickFolders, &recent}) {
        for (const QString &path : *paths) {
            if (listed.contains(path) || !path.startsWith(u'/'))
                continue;
            listed.append(path);
            shortcuts.append({path, shownPath(path)});
        }
    }
    return shortcuts;
}

TargetDialog::TargetDialog(Setup setup, const QovTheme &theme, QWidget *parent)
    : QovDialog(titleFor(setup.copy), theme, parent)
    , m_setup(std::move(setup))
    , m_shortcutList(shortcutsFor(m_setup.quickFolders, m_setup.recent))
{
    setMinimumWidth(620);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(12);

    m_shortcuts = new QListWidget(this);
    //: screen-reader name of the list of quick folders and recent targets
    m_shortcuts->setAccessibleName(tr("常用位置"));
    m_shortcuts->setFrameShape(QFrame::NoFrame);
    m_shortcuts->setFixedWidth(200);
    m_shortcuts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_shortcuts->setTextElideMode(Qt::ElideMiddle);
    m_shortcuts->setStyleSheet(QStringLiteral("QListWidget::item { padding: 6px 8px; }"));
    m_shortcuts->setCursor(Qt::PointingHandCursor);
    const QIcon folderIcon = Icons::icon(QStringLiteral("folder"), QColor::fromRgba(QovTheme::kFolderYellow), 20);
    const QIcon recentIcon = Icons::icon(QStringLiteral("restore"), theme.mutedText, 20);
    for (const Shortcut &shortcut : std::as_const(m_shortcutList)) {
        // Any entry that is neither root nor a quick folder came from the recent list.
        const bool recent = shortcut.path != u"/" && !m_setup.quickFolders.contains(shortcut.path);
        auto *item = new QListWidgetItem(recent ? recentIcon : folderIcon, shortcut.label, m_shortcuts);
        item->setToolTip(shortcut.path);
        if (recent) {
            //: screen-reader text of a recently used target folder %1
            item->setData(Qt::AccessibleTextRole, tr("最近使用：%1").arg(shortcut.label));
        }
    }
    panes->addWidget(m_shortcuts);

    m_model = new FolderTreeModel(m_setup.lister, shownPath(QStringLiteral("/")), folderIcon, this);
    m_tree = new QTreeView(this);
    m_tree->setAccessibleName(tr("服务器上的文件夹"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setMinimumSize(380, 380);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    panes->addWidget(m_tree, 1);
    body()->addLayout(panes);

    m_where = new QLabel(this);
    m_where->setProperty("role", QStringLiteral("dialogSmall"));
    m_where->setWordWrap(true);
    body()->addWidget(m_where);
    m_problem = new QLabel(this);
    m_problem->setProperty("role", QStringLiteral("dialogError"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->hide();
    body()->addWidget(m_problem);

    //: button
    m_newFolder = addButton(tr("新建文件夹"), ButtonKind::Plain);
    m_newFolder->setToolTip(tr("在选中的文件夹里新建文件夹 (Ctrl+Shift+N)"));
    //: button
    QPushButton *cancel = addButton(tr("取消"), ButtonKind::Plain);
    //: button when copying items into the chosen folder
    const QString copyHere = tr("复制到这里");
    //: button when moving items into the chosen folder
    const QString moveHere = tr("移动到这里");
    m_accept = addButton(m_setup.copy ? copyHere : moveHere, ButtonKind::Primary);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, &TargetDialog::confirm);
    connect(m_newFolder, &QPushButton::clicked, this, [this] {
        // Ignored while a creation is still running or when no parent folder is chosen.
        if (m_making || m_chosen.isEmpty())
            return;
        // No name comes back when the prompt is cancelled. The coroutine runs on its own and
        // reports through m_failure or by choosing the new folder.
        if (const std::optional<QString> name = askNewFolderName(this, this->theme()))
            fireAndForget(makeFolder(m_chosen, *name));
    });

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // Rows without a path are ignored.
        const QString path = current.data(FolderTreeModel::PathRole).toString();
        if (path.isEmpty())
            return;
        // The view makes the top row current when it first gets the focus: that is no
        // choice while the tree is still being opened towards one.
        if (!m_revealing.isEmpty() && RemotePaths::isInside(m_revealing, path))
            return;
        // Picking a row off the path being revealed ends the reveal.
        if (path != m_revealing)
            m_revealing.clear();
        m_chosen = path;
        m_failure.clear();
        showChosen();
    });
    // A level that could not be read is read again when it is opened again.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        const QString path = index.data(FolderTreeModel::PathRole).toString();
        // A level is read again only when it is unread and the model will not fetch it by itself.
        if (!m_model->isRead(path) && !m_model->canFetchMore(index))
            m_model->read(path);
    });
    connect(m_model, &FolderTreeModel::levelRead, this, [this](const QString &path, const QString &error) {
        if (!error.isEmpty()) {
            m_failure = error;
            // A failed level on the reveal path ends the reveal, since the walk cannot go past it.
            if (m_revealing == path || RemotePaths::isInside(m_revealing, path))
                m_revealing.clear();
            showChosen();
            return;
        }
        // Success resumes the walk, which restarts from root and passes levels already read.
        revealNext();
    });
    const auto pickShortcut = [this](QListWidgetItem *item) {
        if (item)
            choose(m_shortcutList.at(m_shortcuts->row(item)).path);
    };
    connect(m_shortcuts, &QListWidget::itemClicked, this, pickShortcut);
    // Both signals are connected: currentItemChanged covers keyboard moves, and itemClicked covers
    // clicking the item that is already current.
    connect(m_shortcuts, &QListWidget::currentItemChanged, this, pickShortcut);

    // No start folder means root.
    choose(m_setup.start.isEmpty() ? QStringLiteral("/") : m_setup.start);
    m_tree->setFocus();
}

QString TargetDialog::refusal() const
{
    if (m_chosen.isEmpty())
        return tr("请选择一个文件夹");
    // TargetRule decides whether the sources may go into this folder, e.g. by copy or move.
    if (const std::optional<QString> refused = TargetRule::refusal(m_setup.sources, m_chosen, m_setup.copy))
        return *refused;
    // A remembered folder that has gone since.
    const QString parent = RemotePaths::parent(m_chosen);
    // A missing row means the folder is gone only once its parent level has been read; root is
    // never reported.
    if (m_chosen != u"/" && m_model->isRead(parent) && !m_model->indexOf(m_chosen).isValid())
        return tr("文件夹“%1”已不存在").arg(m_chosen);
    return {};
}

void TargetDialog::choose(const QString &path)
{
    m_chosen = path;
    m_revealing = path;
    m_failure.clear();
    revealNext();
    showChosen();
}

void TargetDialog::revealNext()
{
    if (m_revealing.isEmpty())
        return;
    // Example: revealing "/a/b" visits "/", "/a" and "/a/b". It expands each read level and stops
    // at the first unread one.
    for (const QString &way : waysTo(m_revealing)) {
        const QModelIndex index = m_model->indexOf(way);
        if (!index.isValid()) {
            // Its parent was read and does not hold it.
            m_revealing.clear();
            showChosen();
            return;
        }
        if (way == m_revealing) {
            m_revealing.clear();
            m_tree->setCurrentIndex(index);
            m_tree->expand(index); // its own folders are the next choice
            m_tree->scrollTo(index);
            return;
        }
        // Reading is asynchronous, so the walk stops here; levelRead calls revealNext again.
        if (!m_model->isRead(way)) {
            m_model->read(way); // levelRead continues
            m_tree->expand(index);
            return;
        }
        m_tree->expand(index);
    }
}

void TargetDialog::showChosen()
{
    m_where->setText(m_chosen.isEmpty() ? QString() : tr("目标文件夹：%1").arg(shownPath(m_chosen)));
    const QString refused = refusal();
    // A refusal is shown in place of a failure from reading or creating.
    const QString problem = refused.isEmpty() ? m_failure : refused;
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    // Only accepting depends on the refusal; new folders may still be made in a refused folder.
    m_accept->setEnabled(!m_chosen.isEmpty() && refused.isEmpty() && !m_making);
    m_newFolder->setEnabled(!m_chosen.isEmpty() && !m_making);
}

void TargetDialog::confirm()
{
    // Enter reaches this without the button, so the button's conditions are checked again.
    if (m_chosen.isEmpty() || m_making || !refusal().isEmpty())
        return;
    m_target = m_chosen;
    accept();
}

void TargetDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    // Enter confirms only from the tree or the shortcut list.
    if (enter && (focus == m_tree || focus == m_shortcuts)) {
        event->accept();
        confirm();
        return;
    }
    // The modifiers must be exactly Ctrl+Shift. click() does nothing on a disabled button, so the
    // button's state also applies to the shortcut.
    if (event->key() == Qt::Key_N && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        event->accept();
        m_newFolder->click();
        return;
    }
    QovDialog::keyPressEvent(event);
}

QCoro::Task<> TargetDialog::makeFolder(QString parent, QString name)
{
    // Invalid names are rejected before anything is sent to the server.
    if (!RemotePaths::isOneElement(name)) {
        m_failure = tr("文件夹名不能包含“/”或“\\”，也不能是“.”或“..”");
        showChosen();
        co_return;
    }
    // The dialog may be destroyed while the request is awaited; the guard notices.
    const QPointer<TargetDialog> self(this);
    m_making = true;
    showChosen();
    QString failure;
    // Server refusals are put in words with the folder name; other errors use their generic text.
    try {
        co_await m_setup.maker(parent, name);
    } catch (const AlistApiException &refusal) {
        failure = ServerRefusal::inWords(refusal.message(), name);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The dialog is gone, so no member may be touched.
    if (!self)
        co_return;
    // Cleared before showChosen so the buttons become usable again.
    m_making = false;
    if (!failure.isEmpty()) {
        m_failure = failure;
        showChosen();
        co_return;
    }
    // The new folder is chosen once its parent has been read again.
    m_model->read(parent);
    choose(RemotePaths::child(parent, name));
}

std::optional<QString> pickTransferTarget(QWidget *parent, const QovTheme &theme, TargetDialog::Setup setup)
{
    // Same pattern as answerOf, but reading target().
    const QPointer<TargetDialog> dialog(new TargetDialog(std::move(setup), theme, parent));
    dialog->exec();
    // A dialog deleted together with its parent during exec yields none.
    const std::optional<QString> target = dialog ? dialog->target() : std::nullopt;
    delete dialog.data();
    return target;
}

#include "ui/pages/file_keys.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_bars.h"
#include "ui/lists/file_table.h"
#include "utils/remote_paths.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace FileKeys {

QList<FileKey> bindings()
{
    using C = FileCommand;
    const auto key = [](QKeyCombination keys, C command, const char *text, const char *what) {
        return FileKey{keys, command, QString::fromUtf8(text), QCoreApplication::translate("FileKeys", what)};
    };
    return {
        //: Key sheet: Enter opens the item
        key(Qt::Key_Return, C::Open, "Enter", QT_TRANSLATE_NOOP("FileKeys", "打开")),
        key(Qt::Key_Backspace, C::Up, "Backspace", QT_TRANSLATE_NOOP("FileKeys", "上一级文件夹")),
        key(Qt::Key_Delete, C::Trash, "Delete", QT_TRANSLATE_NOOP("FileKeys", "移到回收站")),
        key(Qt::ShiftModifier | Qt::Key_Delete, C::DeleteForever, "Shift+Delete",
            QT_TRANSLATE_NOOP("FileKeys", "彻底删除")),
        key(Qt::Key_F2, C::Rename, "F2", QT_TRANSLATE_NOOP("FileKeys", "重命名")),
        key(Qt::ControlModifier | Qt::Key_A, C::SelectAll, "Ctrl+A", QT_TRANSLATE_NOOP("FileKeys", "全选")),
        key(Qt::Key_Escape, C::ClearSelection, "Esc", QT_TRANSLATE_NOOP("FileKeys", "取消选择")),
        key(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_N, C::NewFolder, "Ctrl+Shift+N",
            QT_TRANSLATE_NOOP("FileKeys", "新建文件夹")),
        key(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_O, C::OfflineDownload, "Ctrl+Shift+O",
            QT_TRANSLATE_NOOP("FileKeys", "离线下载")),
        //: Key sheet: F5 reloads the folder
        key(Qt::Key_F5, C::Refresh, "F5", QT_TRANSLATE_NOOP("FileKeys", "刷新")),
        //: Key sheet: Ctrl+L turns the path bar into a field to type a path in
        key(Qt::ControlModifier | Qt::Key_L, C::EditPath, "Ctrl+L", QT_TRANSLATE_NOOP("FileKeys", "输入路径")),
        //: Key sheet: Ctrl+C copies the items (verb)
        key(Qt::ControlModifier | Qt::Key_C, C::Copy, "Ctrl+C", QT_TRANSLATE_NOOP("FileKeys", "复制")),
        //: Key sheet: Ctrl+X cuts the items (verb)
        key(Qt::ControlModifier | Qt::Key_X, C::Cut, "Ctrl+X", QT_TRANSLATE_NOOP("FileKeys", "剪切")),
        key(Qt::ControlModifier | Qt::Key_V, C::Paste, "Ctrl+V",
            QT_TRANSLATE_NOOP("FileKeys", "粘贴（本机复制的文件会上传）")),
        key(Qt::Key_F1, C::Help, "F1", QT_TRANSLATE_NOOP("FileKeys", "键盘快捷键")),
    };
}

QList<QPair<QString, QString>> viewKeys()
{
    return {
        {QStringLiteral("↑ ↓ ← →"), QCoreApplication::translate("FileKeys", "移动当前项")},
        //: Key sheet: Shift with the arrow keys, or Shift and a click
        {QCoreApplication::translate("FileKeys", "Shift+方向键 / Shift+单击"),
         QCoreApplication::translate("FileKeys", "连续选择")},
        //: Key sheet: Ctrl and a click
        {QCoreApplication::translate("FileKeys", "Ctrl+单击"),
         QCoreApplication::translate("FileKeys", "选择或取消一项")},
        //: Key sheet: press on an item and drag it onto a folder
        {QCoreApplication::translate("FileKeys", "按住再拖到文件夹上"),
         QCoreApplication::translate("FileKeys", "移到该文件夹（按住 Ctrl 复制，Esc 取消）")},
        //: Key sheet: typing the first letters of a name
        {QCoreApplication::translate("FileKeys", "输入名称开头"), QCoreApplication::translate("FileKeys", "跳到该项")},
        {QStringLiteral("Alt+← / Alt+→"), QCoreApplication::translate("FileKeys", "后退 / 前进")},
        //: Key sheet: Ctrl+F moves to the search box
        {QStringLiteral("Ctrl+F"), QCoreApplication::translate("FileKeys", "搜索")},
    };
}

std::optional<FileCommand> commandFor(QKeyCombination keys)
{
    // The keypad's Enter is Enter; the keypad flag says nothing about the command.
    Qt::KeyboardModifiers modifiers = keys.keyboardModifiers() & ~Qt::KeypadModifier;
    Qt::Key key = keys.key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const QKeyCombination plain(modifiers, key);
    for (const FileKey &binding : bindings()) {
        if (binding.keys == plain)
            return binding.command;
    }
    return std::nullopt;
}

} // namespace FileKeys

namespace {

bool takesText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

FileKeyHandler::FileKeyHandler(AppState &state, HomeActions &actions, FileBrowser *browser,
                               std::function<void()> showHelp, QObject *parent)
    : ApplicationKeyFilter(parent)
    , m_state(state)
    , m_actions(actions)
    , m_browser(browser)
    , m_showHelp(std::move(showHelp))
{ }

bool FileKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    // Only the delivery to a widget of the browser's window counts, once.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_browser || !m_browser->isVisible() || widget->window() != m_browser->window())
        return false;
    if (m_state.section() != HomeSection::Files || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return false;
    // A key a widget passed on to its parents arrives here again: only its first delivery, to
    // the focus widget (or the window without one), counts.
    QWidget *focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != widget->window())
        return false;
    if (takesText(widget))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<FileCommand> command = FileKeys::commandFor(key->keyCombination());
    if (!command)
        return false;
    // Esc means something else (closing a menu, leaving a page) when nothing is selected.
    if (*command == FileCommand::ClearSelection && m_state.selected().isEmpty())
        return false;
    // Enter opens the row the keys are on only in the list itself; elsewhere it is the control's.
    if (*command == FileCommand::Open && !(focus && m_browser->table()->isAncestorOf(focus)))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // comes back as a KeyPress, acted on there
        return true;
    }
    if (!key->isAutoRepeat())
        run(*command);
    return true;
}

void FileKeyHandler::run(FileCommand command)
{
    const std::optional<FileItem> current = m_browser->table()->currentItem();
    // The selection, else the row the keys are on.
    const std::optional<FileItem> alone = m_state.selected().isEmpty() ? current : std::nullopt;
    switch (command) {
    case FileCommand::Open:
        if (current)
            m_actions.onItemTap(*current);
        break;
    case FileCommand::Up:
        if (!m_state.isSearchMode() && m_state.currentPath() != u"/")
            fireAndForget(m_state.open(RemotePaths::parent(m_state.currentPath())));
        break;
    case FileCommand::Trash:
        m_actions.confirmDeleteOf(alone);
        break;
    case FileCommand::DeleteForever:
        m_actions.confirmDeleteForever(alone);
        break;
    case FileCommand::Rename:
        if (alone) {
            m_actions.rename(*alone);
        } else if (const QList<FileItem> chosen = m_state.selectedShown(); chosen.size() == 1) {
            m_actions.rename(chosen.first());
        }
        break;
    case FileCommand::SelectAll:
        if (!m_state.allSelected())
            m_state.selectAll();
        break;
    case FileCommand::ClearSelection:
        m_state.clearSelection();
        break;
    case FileCommand::NewFolder:
        if (!m_state.isSearchMode())
            m_actions.newFolder();
        break;
    case FileCommand::OfflineDownload:
        // As the tool bar offers it: only to accounts the server lets add offline downloads.
        if (!m_state.isSearchMode() && m_state.api() && m_state.api()->canOfflineDownload())
            m_actions.offlineDownload();
        break;
    case FileCommand::Refresh:
        fireAndForget(m_state.reload());
        break;
    case FileCommand::EditPath:
        m_browser->pathBar()->editPath();
        break;
    case FileCommand::Copy:
    case FileCommand::Cut:
        m_actions.clip(command == FileCommand::Cut, alone);
        break;
    case FileCommand::Paste:
        m_actions.paste();
        break;
    case FileCommand::Help:
        if (m_showHelp)
            m_showHelp();
        break;
    }
}

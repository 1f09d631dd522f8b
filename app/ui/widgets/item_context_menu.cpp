#include "ui/widgets/item_context_menu.h"

#include "ui/theme/icons.h"

#include <QCoreApplication>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

const char *const kDangerProperty = "qovDanger";
const char *const kValueProperty = "qovValue";

/// Menu icons at 18 logical pixels (styles draw them at 16).
class MenuIconStyle final : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize)
            return 18;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QList<ItemMenuEntry> itemMenuEntries(bool itemIsDir, int /*selectedCount*/)
{
    QList<ItemMenuEntry> entries;
    if (!itemIsDir) {
        //: context menu entry of a file
        entries.append({QStringLiteral("download"), QCoreApplication::translate("ItemContextMenu", "下载"),
                        QStringLiteral("download")});
    }
    //: context menu entry: copy the item's share link
    entries.append(
        {QStringLiteral("share"), QCoreApplication::translate("ItemContextMenu", "分享链接"), QStringLiteral("link")});
    // One item moves and copies as a selection does.
    //: context menu entry: opens a folder picker
    entries.append({QStringLiteral("move"), QCoreApplication::translate("ItemContextMenu", "移动到…"),
                    QStringLiteral("drive_file_move")});
    //: context menu entry: opens a folder picker
    entries.append({QStringLiteral("copy"), QCoreApplication::translate("ItemContextMenu", "复制到…"),
                    QStringLiteral("content_copy")});
    entries.append(ItemMenuEntry{});
    //: context menu entry
    entries.append({QStringLiteral("rename"), QCoreApplication::translate("ItemContextMenu", "重命名"),
                    QStringLiteral("drive_file_rename_outline")});
    //: context menu entry: shows the item's type, size, time and path
    entries.append(
        {QStringLiteral("props"), QCoreApplication::translate("ItemContextMenu", "属性"), QStringLiteral("info")});
    entries.append(ItemMenuEntry{});
    //: context menu entry
    entries.append({QStringLiteral("delete"), QCoreApplication::translate("ItemContextMenu", "移到回收站"),
                    QStringLiteral("delete"), true});
    //: context menu entry: delete without the recycle bin
    entries.append({QStringLiteral("delete_forever"), QCoreApplication::translate("ItemContextMenu", "彻底删除"),
                    QStringLiteral("delete_forever"), true});
    return entries;
}

QStringList actionTargets(const QStringList &selected, const QString &clickedName)
{
    return selected.isEmpty() ? QStringList{clickedName} : selected;
}

ItemContextMenu::ItemContextMenu(bool itemIsDir, int selectedCount, const QovTheme &theme,
                                 std::function<void(const QString &value)> onChoose, QWidget *parent)
    : QMenu(parent)
{
    // The style sheet wraps the widget's own style, so the icon size goes in first.
    auto *iconStyle = new MenuIconStyle;
    iconStyle->setParent(this);
    setStyle(iconStyle);
    dress(this, theme);
    const QColor danger(QovTheme::kDanger);
    for (const ItemMenuEntry &entry : itemMenuEntries(itemIsDir, selectedCount)) {
        if (entry.value.isEmpty()) {
            addSeparator();
            continue;
        }
        QAction *action = addAction(Icons::icon(entry.icon, entry.danger ? danger : theme.text, 18), entry.label);
        action->setProperty(kValueProperty, entry.value);
        action->setProperty(kDangerProperty, entry.danger);
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [onChoose, value] {
            if (onChoose)
                onChoose(value);
        });
    }
}

QAction *ItemContextMenu::actionFor(const QString &value) const
{
    for (QAction *action : actions()) {
        if (action->property(kValueProperty).toString() == value)
            return action;
    }
    return nullptr;
}

void ItemContextMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (action && action->property(kDangerProperty).toBool()) {
        const QColor danger(QovTheme::kDanger);
        for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText})
            option->palette.setColor(role, danger);
    }
}

void ItemContextMenu::dress(QMenu *menu, const QovTheme &theme)
{
    menu->setPalette(theme.palette());
    menu->setStyleSheet(styleSheetFor(theme));
}

QString ItemContextMenu::styleSheetFor(const QovTheme &theme)
{
    const auto c = [](const QColor &color) {
        return color.name();
    };
    const QColor hover = theme.dark ? theme.border : QColor(QovTheme::kSelectionTint);
    // Item colours come from the palette (not set here), so the red entries keep theirs.
    return QStringLiteral(R"(
QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 6px 0; font-size: 14px; }
QMenu::item { padding: 8px 28px 8px 12px; background: transparent; }
QMenu::item:selected { background: %3; }
QMenu::icon { padding-left: 12px; }
QMenu::separator { height: 1px; background: %2; margin: 4px 0; }
)")
        .arg(c(theme.surface), c(theme.border), c(hover));
}

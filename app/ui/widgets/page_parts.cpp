/*
 * Builds the pieces that management pages share: icon buttons, a header bar, dividers, sized
 * labels, a danger confirmation box and the page stylesheet. Most pieces carry a "role" property
 * or object name that the rules in styleSheet() match. They take that look once they sit under a
 * page prepared by setUpPage, which sets the sheet on the page. setUpPage also fills the page with
 * one surface widget and returns that surface's column for the page's content.
 */
#include "ui/widgets/page_parts.h"

#include <QVBoxLayout>

#include "ui/theme/icons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace PageParts {

QToolButton *iconButton(const QString &icon, const QString &tooltip, const QColor &colour, QWidget *parent,
                        int iconSize)
{
    auto *button = new QToolButton(parent);
    // The icon is rendered at the same size it is shown, so it is not scaled.
    button->setIcon(Icons::icon(icon, colour, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tooltip);
    // The button has no text, so the tooltip doubles as the name read by screen readers.
    button->setAccessibleName(tooltip);
    // The "icon" role matches the hover and disabled rules in styleSheet().
    button->setProperty("role", QStringLiteral("icon"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// `close` must point to a variable, since it is written unconditionally. The button is a child of
// the bar and is handed back through it.
QWidget *header(const QString &title, const QovTheme &theme, QToolButton **close, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("qovHeader"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The header keeps a height of 56 whatever its contents. Zero vertical margins let the layout
    // centre the title in that height.
    bar->setFixedHeight(56);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(24, 0, 16, 0);
    layout->setSpacing(12);
    auto *titleLabel = label(title, 18, bar, {}, 600);
    titleLabel->setObjectName(QStringLiteral("qovHeaderTitle"));
    layout->addWidget(titleLabel);
    //: tooltip of the close button of a management page: back to the file browser
    *close =
        iconButton(QStringLiteral("close"), QCoreApplication::translate("PageParts", "返回文件"), theme.mutedText, bar);
    return bar;
}

QFrame *divider(const QovTheme &theme, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // A 1-pixel frame whose background is the theme's border colour. Setting border to none keeps
    // the frame's own border from adding to the line.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.border.name()));
    return line;
}

QLabel *label(const QString &text, int pixelSize, QWidget *parent, const QString &role, int weight)
{
    auto *result = new QLabel(text, parent);
    QFont font = result->font();
    // Pixel size, not point size, so the text keeps the same number of pixels whatever the
    // screen's DPI. The int weight maps straight onto the QFont weight scale, where 400 is normal
    // and 600 is semibold.
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    result->setFont(font);
    // With an empty role no property is set, so no role rule in styleSheet() applies.
    if (!role.isEmpty())
        result->setProperty("role", role);
    return result;
}

bool confirmDanger(QWidget *parent, const QString &title, const QString &text, const QString &confirmText)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    //: button
    QPushButton *cancel = box.addButton(QCoreApplication::translate("PageParts", "取消"), QMessageBox::RejectRole);
    QPushButton *confirm = box.addButton(confirmText, QMessageBox::AcceptRole);
    // The red look is set on the button itself, because the message box is not under a page
    // carrying the page stylesheet.
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                          " border-radius: 6px; padding: 6px 16px; }")
                               .arg(QColor::fromRgba(QovTheme::kDanger).name()));
    // Cancel is both the default and the escape button, so Enter, Esc and closing the box all
    // count as cancelling.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // True only when the red button was the one clicked.
    return box.clickedButton() == confirm;
}

QString styleSheet(const QovTheme &theme)
{
    // QString::arg with several arguments fills the placeholders by their number, not by where
    // they appear. %1 surface, %2 border, %3 quietFill, %4 text, %5 primary, %6 disabled, %7
    // brandTint and %8 danger must keep this order below.
    return QStringLiteral(R"(
QWidget#qovHeader { background: %1; border-bottom: 1px solid %2; }
QWidget#qovSurface { background: %1; }
QPushButton[role="chip"] {
    background: %3; color: %4; border: none; border-radius: 14px; padding: 5px 14px; font-size: 13px;
}
QPushButton[role="chip"]:checked { background: %5; color: white; font-weight: 600; }
QPushButton[role="bar"] {
    background: transparent; color: %5; border: 1px solid %2; border-radius: 8px;
    padding: 6px 14px; font-size: 13px;
}
QPushButton[role="bar"][danger="true"] { color: %8; }
QPushButton[role="bar"]:hover { border-color: %5; }
QPushButton[role="bar"]:disabled { color: %6; border-color: %2; }
QPushButton[role="text"][danger="true"] { color: %8; }
QPushButton[role="text"]:disabled { color: %6; }
QToolButton[role="icon"]:hover { background: %3; border-radius: 6px; }
QToolButton[role="icon"]:disabled { background: transparent; }
QToolButton[role="box"] {
    background: %3; color: %4; border: none; border-radius: 8px; padding: 5px 10px; font-size: 13px;
}
QToolButton[role="box"]::menu-indicator { image: none; width: 0; }
QFrame[role="stat"] { background: %1; border: 1px solid %2; border-radius: 12px; }
QFrame[role="infoBox"] { background: %3; border: none; border-radius: 10px; }
QFrame[role="infoLine"] { background: %7; border: none; border-radius: 8px; }
QMenu { background: %1; color: %4; border: 1px solid %2; padding: 4px; }
QMenu::item { padding: 6px 24px 6px 12px; }
QMenu::item:selected { background: %3; }
QMenu::item:checked { color: %5; font-weight: 600; }
QScrollArea { border: none; background: transparent; }
QListView, QTreeView { background: %1; border: none; outline: none; }
)")
        .arg(theme.surface.name(), theme.border.name(), theme.quietFill.name(), theme.text.name(), theme.primary.name(),
             theme.disabled.name(), theme.brandTint.name(), QColor::fromRgba(QovTheme::kDanger).name());
}

QVBoxLayout *setUpPage(QWidget *page, const QovTheme &theme)
{
    page->setObjectName(QStringLiteral("qovPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    // A stylesheet set on the page applies to all of its descendants, including pieces built by
    // the functions above.
    page->setStyleSheet(styleSheet(theme));
    auto *layout = new QVBoxLayout(page);
    // Zero margins and spacing let the surface fill the whole page.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *surface = new QWidget(page);
    surface->setObjectName(QStringLiteral("qovSurface"));
    // Without WA_StyledBackground a plain QWidget would not paint the qovSurface background rule.
    surface->setAttribute(Qt::WA_StyledBackground);
    layout->addWidget(surface);
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace PageParts

#pragma once

#include "models/file_item.h"
#include "ui/theme/qov_theme.h"
#include "utils/target_rule.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <QLabel>

/// A folder that dragged items can be let go over: its server path, the name the card shows,
/// and the area that lights up (in `widget`'s coordinates).
struct DropSpot
{
    QString folder;
    QString label;
    QPointer<QWidget> widget;
    QRect rect;
};

class QAbstractButton;
class QPainter;

/// The folder a button stands for (its "dropFolder" property) when `global` is on it and it shows.
std::optional<DropSpot> dropSpotOn(QAbstractButton *button, QPoint global);

/// The frame drawn around the folder under dragged items; lets every click through.
class DropHighlight final : public QWidget
{
    Q_OBJECT

public:
    DropHighlight(const QovTheme &theme, QWidget *parent);
    /// The frame itself, around `area`; the drop overlay draws it too.
    static void paintFrame(QPainter &painter, const QRectF &area, const QovTheme &theme);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QovTheme m_theme;
};

/// Items dragged inside the window. A card follows the pointer and says what letting go does;
/// the folder under the pointer lights up when the items may go there (moved, or with Ctrl
/// copied).
class ItemDrag final : public QObject
{
    Q_OBJECT

public:
    /// The folder under a point on the screen, if any.
    using SpotAt = std::function<std::optional<DropSpot>(QPoint global)>;

    /// What letting go did: nothing, a move or copy into `folder`, or a refusal with its reason.
    struct Landing
    {
        TargetRule::DropVerdict verdict;
        QString folder = {};
        bool copy = false;
    };

    /// `items` as shown, `paths` their full server paths.
    ItemDrag(QWidget *window, QList<FileItem> items, QStringList paths, const QovTheme &theme, SpotAt spotAt,
             QObject *parent = nullptr);
    ~ItemDrag() override;

    const QList<FileItem> &items() const { return m_items; }
    /// Follows the pointer. False once it has left the window: the desktop takes over then.
    bool moveTo(QPoint global, Qt::KeyboardModifiers modifiers);
    /// Lets go where the pointer is.
    Landing release(QPoint global, Qt::KeyboardModifiers modifiers);

    /// What the card says now ("移动到“文档”", a refusal, or "" over no folder).
    QString caption() const { return m_caption; }
    /// The lit folder, when letting go would move or copy there.
    std::optional<QString> litFolder() const;
    DropHighlight *highlight() const { return m_highlight; }
    QLabel *card() const { return m_card; }

    /// The card: the item's name (or the count) and, below it, the caption.
    static QPixmap cardPixmap(const QList<FileItem> &items, const QString &caption, bool refused,
                              const QovTheme &theme);

private:
    struct Aim
    {
        std::optional<DropSpot> spot;
        TargetRule::DropVerdict verdict;
        bool copy = false;
    };
    Aim aimAt(QPoint global, Qt::KeyboardModifiers modifiers) const;
    void show(const Aim &aim, QPoint global);

    QPointer<QWidget> m_window;
    QList<FileItem> m_items;
    QStringList m_paths;
    QovTheme m_theme;
    SpotAt m_spotAt;
    QPointer<QLabel> m_card;
    QPointer<DropHighlight> m_highlight;
    QString m_caption;
    bool m_refused = false;
    std::optional<QString> m_lit;
};

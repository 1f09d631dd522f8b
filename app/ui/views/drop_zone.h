#pragma once

#include "ui/theme/qov_theme.h"
#include "ui/lists/item_drag.h"

#include <QStringList>
#include <QWidget>

#include <functional>

/// A translucent accent layer with a card "松开即可上传到当前目录"; over a folder, that folder
/// framed and the card "松开即可上传到“name”" at the bottom. Lets every click through.
class DropOverlay final : public QWidget
{
    Q_OBJECT

public:
    DropOverlay(const QovTheme &theme, QWidget *parent = nullptr);
    /// The folder under the pointer (its area in the overlay's coordinates), or none.
    void setSpot(std::optional<QRect> area, const QString &label);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QovTheme m_theme;
    std::optional<QRect> m_area;
    QString m_label;
};

/// Wraps the home page's content; shows the overlay while files are dragged over it. Drops from
/// the file manager travel through the host's queue, not through here.
class DropZone final : public QWidget
{
    Q_OBJECT

public:
    DropZone(QWidget *child, const QovTheme &theme, std::function<void(const QStringList &)> onDrop,
             QWidget *parent = nullptr);

    bool hovering() const { return m_hover; }
    DropOverlay *overlay() const { return m_overlay; }
    /// The folder row or tile under a point on the screen, which files dragged over it go into.
    void setSpotAt(ItemDrag::SpotAt spotAt) { m_spotAt = std::move(spotAt); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHover(bool hover);

    QWidget *m_child;
    DropOverlay *m_overlay;
    std::function<void(const QStringList &)> m_onDrop;
    ItemDrag::SpotAt m_spotAt;
    bool m_hover = false;
};

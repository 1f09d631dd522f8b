#pragma once

#include "ui/theme/qov_theme.h"

#include <QStringList>
#include <QWidget>

#include <functional>

/// A translucent accent layer with a card "松开即可上传到当前目录"; lets every click through.
class DropOverlay final : public QWidget
{
    Q_OBJECT

public:
    DropOverlay(const QovTheme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QovTheme m_theme;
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHover(bool hover);

    QWidget *m_child;
    DropOverlay *m_overlay;
    std::function<void(const QStringList &)> m_onDrop;
    bool m_hover = false;
};

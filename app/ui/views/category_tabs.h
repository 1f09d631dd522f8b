#pragma once

#include "ui/theme/view_colors.h"

#include <QScrollArea>
#include <QStringList>

class AppState;
class QHBoxLayout;
class QPushButton;
class QToolButton;

/// The quick-folder tabs: "全部" for the root, then each quick folder or storage; a tap opens it.
class CategoryTabs final : public QScrollArea
{
    Q_OBJECT

public:
    CategoryTabs(AppState &state, const ViewColors &colors, QWidget *parent = nullptr);

    /// Makes the tabs again only when the list of folders changed; marks the active one.
    void sync();
    QList<QPushButton *> tabs() const { return m_tabs; }
    /// "全部" for "/", otherwise the path without its first "/".
    static QString labelFor(const QString &path);
    QSize sizeHint() const override;
    /// The arrows at the ends, shown while tabs lie beyond that end (the row is wider than the
    /// room the tool bar leaves it); a click scrolls the row by most of its width.
    QToolButton *moreBefore() const { return m_before; }
    QToolButton *moreAfter() const { return m_after; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    /// The wheel moves the row sideways.
    void wheelEvent(QWheelEvent *event) override;

private:
    void placeArrows();
    AppState &m_state;
    ViewColors m_colors;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QStringList m_paths;
    QList<QPushButton *> m_tabs;
    QToolButton *m_before = nullptr;
    QToolButton *m_after = nullptr;
    int m_shownActive = -1;
};

#pragma once

#include "ui/theme/view_colors.h"

#include <QScrollArea>
#include <QStringList>

class AppState;
class QHBoxLayout;
class QPushButton;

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

private:
    AppState &m_state;
    ViewColors m_colors;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QStringList m_paths;
    QList<QPushButton *> m_tabs;
};

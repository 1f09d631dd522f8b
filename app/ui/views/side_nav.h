#pragma once

#include "state/enums.h"
#include "ui/theme/view_colors.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class QToolButton;
class TransferManager;

/// One item of the rail: icon over label, a badge at the icon's corner when its count is above 0.
class RailButton final : public QAbstractButton
{
    Q_OBJECT

public:
    RailButton(const QString &icon, const QString &label, const ViewColors &colors, QWidget *parent = nullptr);

    void setActive(bool active);
    bool active() const { return m_active; }
    void setBadge(int count);
    int badge() const { return m_badge; }
    /// "99+" above 99, the count otherwise, nothing at 0.
    static QString badgeText(int count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    ViewColors m_colors;
    bool m_active = false;
    int m_badge = 0;
};

/// The navigation rail at the home page's left edge: files, transfer, pictures, videos, docs,
/// settings, then at the bottom the recycle bin and a refresh button.
class SideNav final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 72;

    SideNav(AppState &state, const ViewColors &colors, std::function<void()> onRefresh, QWidget *parent = nullptr);

    void sync();
    RailButton *button(HomeSection section) const;
    QToolButton *refreshButton() const { return m_refresh; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tap(HomeSection section);
    void followTransferManager();

    AppState &m_state;
    ViewColors m_colors;
    QList<QPair<HomeSection, RailButton *>> m_buttons;
    QToolButton *m_refresh = nullptr;
    QPointer<TransferManager> m_watched;
    QMetaObject::Connection m_transferConnection;
};

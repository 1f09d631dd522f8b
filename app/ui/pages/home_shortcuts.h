#pragma once

#include "ui/pages/application_key_filter.h"

#include <QPointer>

class AppState;
class QLineEdit;
class QWidget;

/// The home page's keys, seen application-wide (also in the search box and over dialogs):
/// Esc back to the files outside them, Alt+Left / Alt+Right through the history, Alt+R to
/// reload, Ctrl+F into the search box. Does nothing while its page is not shown.
class HomeShortcuts final : public ApplicationKeyFilter
{
    Q_OBJECT

public:
    HomeShortcuts(AppState &state, QWidget *page, QLineEdit *searchBox, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppState &m_state;
    QPointer<QWidget> m_page;
    QPointer<QLineEdit> m_searchBox;
};

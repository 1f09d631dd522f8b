#pragma once

#include "ui/theme/qov_theme.h"

#include <QWidget>

class AppState;
class QLabel;

/// Stands in for the home screen: who is logged in, and a way out.
class SessionPage final : public QWidget
{
    Q_OBJECT

public:
    SessionPage(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);
    void sync();

private:
    AppState &m_state;
    QLabel *m_user = nullptr;
};

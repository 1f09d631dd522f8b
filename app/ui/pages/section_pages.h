#pragma once

#include "state/enums.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

class AppState;

/// Centred: an info icon, `text`, and below it "请退出后重新登录" when `relogin` is set.
class SectionPlaceholder final : public QWidget
{
    Q_OBJECT

public:
    SectionPlaceholder(const QString &text, bool relogin, const QovTheme &theme, QWidget *parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};

/// The page of a section other than the file browser. Each section's own page plugs in here.
QWidget *createSectionPage(HomeSection section, AppState &state, const QovTheme &theme,
                           QWidget *parent = nullptr);

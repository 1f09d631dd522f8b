#pragma once

#include "ui/theme/qov_theme.h"

#include <QAbstractButton>

class QLabel;
class QWidget;

/// The rows of the settings page: an icon, a title over a grey subtitle, and a control at the end.
namespace SettingsTiles {

/// A row; `subtitle` may be null when the tile has none. The row owns `trailing`.
QWidget *tile(const QString &icon, const QColor &iconColour, const QString &title, QLabel **subtitle, QWidget *trailing,
              const QovTheme &theme, QWidget *parent);
/// A small grey semi-bold section heading.
QLabel *heading(const QString &text, QWidget *parent);

} // namespace SettingsTiles

/// One of the three theme choices: an icon above a label; highlighted when checked.
class ThemeOption final : public QAbstractButton
{
    Q_OBJECT

public:
    ThemeOption(const QString &value, const QString &label, const QString &icon, const QovTheme &theme,
                QWidget *parent = nullptr);
    const QString &value() const { return m_value; }
    QSize sizeHint() const override { return {120, 72}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    QString m_icon;
    QovTheme m_theme;
};

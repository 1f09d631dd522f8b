#pragma once

#include "state/enums.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

#include <optional>

class AppState;
class HomeActions;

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

/// The page of a section other than the file browser: the transfer, recycle-bin, settings and
/// type pages, or a placeholder while the session lacks the service a page needs. Their message
/// bars go to the window's one feedback overlay; a type page hands the file it opens to
/// `actions` (none: nothing opens).
QWidget *createSectionPage(HomeSection section, AppState &state, const QovTheme &theme, QWidget *parent = nullptr,
                           HomeActions *actions = nullptr);

/// The kind of a type section; nullopt for the others.
std::optional<CategoryKind> categoryKindOf(HomeSection section);

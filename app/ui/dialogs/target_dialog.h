#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <optional>

class QListWidget;

/// Where a move or copy may go: the root and the top folders (the quick-folder tabs); it offers
/// no way into deeper folders.
class TargetDialog final : public QovDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        QString path;
        QString label;
    };

    /// "/" ("根目录（全部存储）") first, then every entry of `categories` but "/", in order,
    /// each shown without its leading "/".
    static QList<Choice> choicesFor(const QStringList &categories);

    /// Titled "复制到" for a copy, "移动到" for a move.
    TargetDialog(bool copy, const QStringList &categories, const QovTheme &theme,
                 QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    std::optional<QString> target() const { return m_target; }

private:
    QList<Choice> m_choices;
    QListWidget *m_list = nullptr;
    std::optional<QString> m_target;
};

/// Asks for a move or copy target; none when dismissed.
std::optional<QString> pickTransferTarget(QWidget *parent, const QovTheme &theme, bool copy,
                                          const QStringList &categories);

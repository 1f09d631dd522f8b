#pragma once

#include "ui/dialogs/qov_dialog.h"
#include "utils/name_conflicts.h"

#include <optional>

class QCheckBox;

/// "替换或跳过文件": the target folder already holds the name. Shows both sides, offers
/// 替换 / 跳过 / 保留两者, and "apply to all" when more conflicts follow; 取消 (or Esc) stops
/// the whole operation before anything changed.
class ConflictDialog final : public QovDialog
{
    Q_OBJECT

public:
    ConflictDialog(const ConflictQuestion &question, const QovTheme &theme, QWidget *parent = nullptr);

    /// The answer once a choice was clicked; none after 取消 or dismissing.
    std::optional<ConflictAnswer> answer() const { return m_answer; }
    QCheckBox *forAllBox() const { return m_forAll; }

    /// "12.0 KB · 2026-11-24 10:31" for one side ("大小未知" when unknown).
    static QString sideText(qint64 size, const QString &modified);

private:
    void choose(ConflictChoice choice);

    QCheckBox *m_forAll = nullptr;
    std::optional<ConflictAnswer> m_answer;
};

/// Asks one conflict question; none when the user cancelled.
std::optional<ConflictAnswer> askConflict(QWidget *parent, const QovTheme &theme,
                                          const ConflictQuestion &question);

#pragma once

#include "ui/dialogs/qov_dialog.h"

/// A question with "取消" and one confirming button (red for what cannot be taken back lightly).
class ConfirmDialog final : public QovDialog
{
    Q_OBJECT

public:
    ConfirmDialog(const QString &title, const QString &text, const QString &confirmText, bool danger,
                  const QovTheme &theme, QWidget *parent = nullptr);

    /// "移到回收站" for `count` targets (the one-item wording for one).
    static ConfirmDialog *moveToTrash(int count, const QovTheme &theme, QWidget *parent);
    /// "彻底删除" for `count` targets.
    static ConfirmDialog *deleteForever(int count, const QovTheme &theme, QWidget *parent);

    /// A storage kept `count` items out of the recycle bin (`refusal` says which and why):
    /// "永久删除" instead, with the server's own words in small print.
    static ConfirmDialog *deleteInstead(const QString &refusal, const QString &serverWords, int count,
                                        const QovTheme &theme, QWidget *parent);

    static QString trashQuestion(int count);
    static QString deleteForeverQuestion(int count);
};

/// Asks the recycle-bin question; true when confirmed.
bool confirmMoveToTrash(QWidget *parent, const QovTheme &theme, int count);
/// Asks whether to delete for good what a storage kept out of the recycle bin; true when confirmed.
bool confirmDeleteInstead(QWidget *parent, const QovTheme &theme, const QString &refusal, const QString &serverWords,
                          int count);
/// Asks the delete-forever question; true when confirmed.
bool confirmDeleteForever(QWidget *parent, const QovTheme &theme, int count);

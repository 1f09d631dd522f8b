#pragma once

#include "ui/dialogs/qov_dialog.h"

/// "键盘快捷键": every key of the file browser with what it does.
class KeySheetDialog final : public QovDialog
{
    Q_OBJECT

public:
    explicit KeySheetDialog(const QovTheme &theme, QWidget *parent = nullptr);
};

/// Shows the sheet modally over `parent`.
void showKeySheet(QWidget *parent, const QovTheme &theme);

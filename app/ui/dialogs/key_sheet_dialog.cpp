/*
 * Builds the shortcut sheet from FileKeys' bindings followed by its view keys. Each entry shows as
 * a key cap beside its description, laid out in two pairs of columns, with a closing note and a
 * focused close button below. showKeySheet runs it modally and deletes it through a QPointer, in
 * case the parent destroyed it in the meantime.
 */
#include "ui/dialogs/key_sheet_dialog.h"

#include "ui/pages/file_keys.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

KeySheetDialog::KeySheetDialog(const QovTheme &theme, QWidget *parent)
    : QovDialog(tr("键盘快捷键"), theme, parent)
{
    setMinimumWidth(760); // the longest line on one line, in English too
    QList<QPair<QString, QString>> rows;
    for (const FileKey &key : FileKeys::bindings())
        rows.append({key.keyText, key.what});
    rows += FileKeys::viewKeys();

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    const QString cap = QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 5px; padding: 2px 8px; font-size: 12px; }")
                            .arg(theme.fieldBackground.name(), theme.text.name(), theme.border.name());
    // Two columns of pairs keep the sheet short enough to read at once.
    const int half = int((rows.size() + 1) / 2);
    for (int i = 0; i < rows.size(); ++i) {
        // Entries fill the first pair of columns top to bottom, then the second pair. half rounds
        // up, so with 7 entries half is 4, and entry 5 lands in row 1, grid columns 2 and 3.
        const int row = i % half;
        const int column = (i / half) * 2;
        auto *keys = new QLabel(rows.at(i).first, this);
        keys->setStyleSheet(cap);
        auto *what = new QLabel(rows.at(i).second, this);
        what->setProperty("role", QStringLiteral("dialogText"));
        // Read as one: "Ctrl+C：复制".
        //: screen-reader name of one shortcut: %1 the keys, %2 what they do
        keys->setAccessibleName(tr("%1：%2").arg(rows.at(i).first, rows.at(i).second));
        grid->addWidget(keys, row, column, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(what, row, column + 1);
    }
    // Only the description columns 1 and 3 stretch, so the key caps keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body()->addLayout(grid);
    addText(tr("在输入框中时，这些快捷键不起作用。"), true);

    //: button
    QPushButton *close = addButton(tr("关闭"), ButtonKind::Primary);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    close->setFocus();
}

void showKeySheet(QWidget *parent, const QovTheme &theme)
{
    const QPointer<KeySheetDialog> dialog(new KeySheetDialog(theme, parent));
    dialog->exec();
    delete dialog.data();
}

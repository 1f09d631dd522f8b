/*
 * Two small modal dialogs about one file: one offers a download for a type that has no preview,
 * the other lists the item's properties in a grid. Each free function creates its dialog, runs it
 * with exec(), reads the result through a QPointer and then deletes it. This way the result is
 * read only while the dialog still exists.
 */
#include "ui/dialogs/file_info_dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

UnsupportedFileDialog::UnsupportedFileDialog(const QString &displayName, const QString &typeName,
                                             const QString &sizeText, const QovTheme &theme, QWidget *parent)
    : QovDialog(displayName, theme, parent)
{
    addText(message(typeName, sizeText));
    addText(tr("可下载到本地后用对应程序打开。"), true);
    //: button
    connect(addButton(tr("关闭"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button: download the file
    connect(addButton(tr("下载"), ButtonKind::Primary), &QPushButton::clicked, this, [this] {
        // The flag is set before accept(), so downloadChosen() is true only after this button; 关闭
        // rejects and leaves it false.
        m_download = true;
        accept();
    });
}

QString UnsupportedFileDialog::message(const QString &typeName, const QString &sizeText)
{
    //: %1 is the file type, %2 its size
    return tr("该格式暂不支持在线预览（%1，%2）").arg(typeName, sizeText);
}

PropertiesDialog::PropertiesDialog(const QString &name, const Values &values, const QovTheme &theme, QWidget *parent)
    : QovDialog(name, theme, parent)
{
    setMinimumWidth(420);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    QList<std::pair<QString, QString>> rows;
    //: property name: the item's type
    rows.append({tr("类型"), values.typeName});
    //: property name: the item's size
    rows.append({tr("大小"), values.size});
    //: property name: when the item was last changed
    rows.append({tr("修改时间"), values.modified});
    //: property name: where the item is on the server
    rows.append({tr("路径"), values.path});
    // One grid row per pair, in the order appended. The key goes in column 0 with a fixed width of
    // 70 and is top-aligned, so it stays beside the first line of a value that wraps.
    for (int row = 0; row < rows.size(); ++row) {
        auto *key = new QLabel(rows.at(row).first, this);
        key->setProperty("role", QStringLiteral("propKey"));
        key->setFixedWidth(70);
        auto *value = new QLabel(rows.at(row).second, this);
        value->setProperty("role", QStringLiteral("propValue"));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(key, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1);
    }
    // Only the value column stretches, so extra width goes to long values such as paths.
    grid->setColumnStretch(1, 1);
    body()->addLayout(grid);
    //: button
    connect(addButton(tr("关闭"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::accept);
}

bool offerDownloadOfUnsupported(QWidget *parent, const QovTheme &theme, const QString &displayName,
                                const QString &typeName, const QString &sizeText)
{
    // The parent may be destroyed during exec() and take the dialog with it. The QPointer then
    // becomes null, so the result is false and deleting its null data does nothing.
    const QPointer<UnsupportedFileDialog> dialog(
        new UnsupportedFileDialog(displayName, typeName, sizeText, theme, parent));
    dialog->exec();
    const bool download = dialog && dialog->downloadChosen();
    delete dialog.data();
    return download;
}

void showProperties(QWidget *parent, const QovTheme &theme, const QString &name, const PropertiesDialog::Values &values)
{
    const QPointer<PropertiesDialog> dialog(new PropertiesDialog(name, values, theme, parent));
    dialog->exec();
    delete dialog.data();
}

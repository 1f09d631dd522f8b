#pragma once

#include "ui/dialogs/qov_dialog.h"

/// Offered for a file the program cannot preview: its type and size, and a way to download it.
class UnsupportedFileDialog final : public QovDialog
{
    Q_OBJECT

public:
    /// `sizeText` is the file's size as the file views write it.
    UnsupportedFileDialog(const QString &displayName, const QString &typeName, const QString &sizeText,
                          const QovTheme &theme, QWidget *parent = nullptr);

    /// True when the dialog was closed with "下载".
    bool downloadChosen() const { return m_download; }

    static QString message(const QString &typeName, const QString &sizeText);

private:
    bool m_download = false;
};

/// The properties of one item: type, size, modification time and path, each as display text.
class PropertiesDialog final : public QovDialog
{
    Q_OBJECT

public:
    struct Values
    {
        QString typeName;
        QString size; ///< "—" for a folder
        QString modified;
        QString path;
    };

    PropertiesDialog(const QString &name, const Values &values, const QovTheme &theme, QWidget *parent = nullptr);
};

/// Shows the unsupported-file dialog; true when the user asked to download the file.
bool offerDownloadOfUnsupported(QWidget *parent, const QovTheme &theme, const QString &displayName,
                                const QString &typeName, const QString &sizeText);
/// Shows the properties of one item until closed.
void showProperties(QWidget *parent, const QovTheme &theme, const QString &name,
                    const PropertiesDialog::Values &values);

#pragma once

#include "models/file_item.h"
#include "ui/views/category_profile.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/keyed_rows_model.h"

#include <QStyledItemDelegate>

/// The files a type scan found, one row each (by full path); rows are painted only while in
/// view. A new scan's results move, insert and remove rows, so the current row stays with its file.
class CategoryListModel final : public KeyedRowsModel<FileItem, QString, FileRowKey>
{
    Q_OBJECT

public:
    enum Role { FileRole = Qt::UserRole + 1 };

    explicit CategoryListModel(QObject *parent = nullptr)
        : KeyedRowsModel(parent)
    { }

    void setFiles(QList<FileItem> files);
    const QList<FileItem> &files() const { return shownRows(); }

    QVariant data(const QModelIndex &index, int role) const override;
};

/// What a found file's row says for `role` (its name without the folder, the full path as
/// tooltip, the file itself for `fileRole`); the type pages' list and photo wall alike.
QVariant categoryFileData(const FileItem &file, int role, int fileRole);

/// One found file: a tinted tile with the kind's icon, its name over its folder, size and time,
/// and the extension tag at the right end.
class CategoryRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 60;

    CategoryRowDelegate(CategoryProfile profile, QovTheme theme, QObject *parent = nullptr);
    void setProfile(const CategoryProfile &profile) { m_profile = profile; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CategoryProfile m_profile;
    QovTheme m_theme;
};

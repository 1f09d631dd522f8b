#pragma once

#include "models/file_item.h"
#include "ui/views/category_profile.h"
#include "ui/theme/qov_theme.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

/// The files a type scan found, one row each; rows are painted only while in view.
class CategoryListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { FileRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setFiles(QList<FileItem> files);
    const QList<FileItem> &files() const { return m_files; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FileItem> m_files;
};

/// One found file: a tinted tile with the kind's icon, its name over its folder, size and time,
/// and the extension tag at the right end.
class CategoryRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 60;

    CategoryRowDelegate(CategoryProfile profile, QovTheme theme, QObject *parent = nullptr);
    void setProfile(const CategoryProfile &profile) { m_profile = profile; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CategoryProfile m_profile;
    QovTheme m_theme;
};

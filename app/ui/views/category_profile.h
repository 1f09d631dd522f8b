#pragma once

#include "utils/format.h"

#include "models/file_item.h"
#include "state/enums.h"

#include <QColor>
#include <QString>
#include <QStringList>

/// What a type page shows and collects for its kind.
struct CategoryProfile
{
    CategoryKind kind = CategoryKind::Picture;
    QString label;
    QString icon; ///< a Material icon name
    QColor color;
    QStringList extensions;

    static CategoryProfile of(CategoryKind kind);
    /// By extension first; a file whose extension says nothing counts when the server's type does.
    bool matches(const FileItem &file) const;
};

/// How one found file is labelled in the list: its own name, the folder holding it and the tag.
struct CategoryRowText
{
    QString displayName;
    QString folder;
    QString tag; ///< the extension in capitals, "" when there is none

    static CategoryRowText of(const QString &fullPath);
};

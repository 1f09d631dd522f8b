#pragma once

#include "models/file_item.h"

#include <QList>
#include <QString>

/// What tapping an item in the file browser does.
struct OpenDecision
{
    enum class Action {
        OpenFolder, ///< show `folder`
        ShowImages, ///< the image viewer over `images`, starting at `imageIndex`
        PlayMedia, ///< video or audio: the player
        PreviewText, ///< the text preview
        ShowUnsupported ///< the dialog with the type and size
    };

    Action action = Action::ShowUnsupported;
    QString folder;
    QList<FileItem> images;
    int imageIndex = 0;
};

/// Decides how to open `item`. A search result opens the folder that holds it; otherwise a
/// folder opens itself (`fullPath`) and a file is tested as image, then video or audio, then
/// text, so an extension two lists share ("ts") opens as the earlier kind. The images are the
/// files of `displayItems` that pass the image test, in list order.
OpenDecision decideOpen(const FileItem &item, bool searchMode, const QString &fullPath,
                        const QList<FileItem> &displayItems);

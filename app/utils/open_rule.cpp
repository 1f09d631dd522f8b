/*
 * Chooses what opening a list item does. In search mode the item's parent folder opens, and a
 * folder opens itself. An image opens the viewer over all images in the shown list, media plays
 * and text is previewed; any other file leaves the decision at its default.
 */
#include "utils/open_rule.h"

#include "utils/file_types.h"

OpenDecision decideOpen(const FileItem &item, bool searchMode, const QString &fullPath,
                        const QList<FileItem> &displayItems)
{
    OpenDecision decision;
    if (searchMode) {
        decision.action = OpenDecision::Action::OpenFolder;
        decision.folder = item.parentPath();
        return decision;
    }
    if (item.isDir()) {
        decision.action = OpenDecision::Action::OpenFolder;
        decision.folder = fullPath;
        return decision;
    }
    const QString name = item.displayName().toLower();
    if (isImageFile(name)) {
        decision.action = OpenDecision::Action::ShowImages;
        decision.imageIndex = -1;
        for (const FileItem &candidate : displayItems) {
            if (candidate.isDir() || !isImageFile(candidate.displayName().toLower()))
                continue;
            // The first image with the same display name counts as the tapped one; its index
            // counts only images, skipping folders and other files.
            if (decision.imageIndex < 0 && candidate.displayName() == item.displayName())
                decision.imageIndex = int(decision.images.size());
            decision.images.append(candidate);
        }
        // The viewer needs at least one picture: a tapped image missing from the list stands
        // alone rather than opening an empty viewer.
        if (decision.images.isEmpty())
            decision.images.append(item);
        // Index 0 is used when the tapped name is not among the listed images.
        if (decision.imageIndex < 0)
            decision.imageIndex = 0;
    } else if (isVideoFile(name) || isAudioFile(name)) {
        decision.action = OpenDecision::Action::PlayMedia;
    } else if (isTextFile(name)) {
        decision.action = OpenDecision::Action::PreviewText;
    }
    return decision;
}

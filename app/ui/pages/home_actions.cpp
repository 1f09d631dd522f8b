/*
 * Holds the shared state, the system pickers (replaceable through setPickers) and small helpers.
 * Each helper checks the hosting page pointer before showing a toast or snack bar.
 */
#include "ui/pages/home_actions.h"

#include "state/app_state.h"
#include "utils/virtual_level.h"

#include "platform/native_picker.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/widgets/feedback_overlay.h"

#include <QNetworkAccessManager>

HomeActions::HomeActions(AppState &state)
    : m_state(state)
    , m_pickers{[] { return NativePicker::pickFiles(); },
                [](const QString &title, const QString &start) {
                    return NativePicker::pickDirectory(title, start);
                }}
{ }

HomeActions::~HomeActions() = default;

bool HomeActions::pageShown() const
{
    // m_page is a QPointer, so this is false once the page is destroyed.
    return m_page && m_page->isVisible();
}

void HomeActions::toast(const QString &text) const
{
    if (m_page)
        FeedbackOverlay::toast(m_page, text);
}

// In search mode with no folder given, nothing is refused. Otherwise the folder shown is checked
// when none is passed.
bool HomeActions::refuseNewItems(const std::optional<QString> &folder) const
{
    const QString where = folder.value_or(m_state.currentPath());
    if (m_state.isSearchMode() && !folder)
        return false;
    if (!m_state.isVirtualLevel(where))
        return false;
    toast(VirtualLevel::reason());
    return true;
}

void HomeActions::snack(const QString &text, int milliseconds) const
{
    if (!m_page)
        return;
    FeedbackOverlay::SnackOptions options;
    options.durationMs = milliseconds;
    FeedbackOverlay::snackBar(m_page, text, options);
}

QWidget *HomeActions::window() const
{
    // Without a page there is no window, and callers get null.
    return m_page ? m_page->window() : nullptr;
}

ThumbnailLoader *HomeActions::thumbnails() const
{
    return m_thumbnails;
}

#include "ui/pages/home_shortcuts.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

HomeShortcuts::HomeShortcuts(AppState &state, QWidget *page, QLineEdit *searchBox, QObject *parent)
    : ApplicationKeyFilter(parent)
    , m_state(state)
    , m_page(page)
    , m_searchBox(searchBox)
{ }

bool HomeShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // Shortcuts first: a line edit would otherwise take Ctrl+F or Alt+R as its own override.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    // Each key reaches the filter once per receiver in the chain: only the window-level
    // delivery counts (the focus widget or, without one, the window).
    if (!watched->isWidgetType())
        return false;
    if (!m_page || !m_page->isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat() && key->key() == Qt::Key_Escape)
        return false;
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool alt = modifiers == Qt::AltModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool press = event->type() == QEvent::KeyPress;
    const auto consume = [event, press](auto action) {
        // ShortcutOverride is accepted so the key comes back as a KeyPress here, acted on once.
        if (press)
            action();
        else
            event->accept();
        return true;
    };
    switch (key->key()) {
    case Qt::Key_Escape:
        if (modifiers != Qt::NoModifier || m_state.section() == HomeSection::Files)
            return false;
        // A dialog over the page (a preview opened from a type page) closes on Esc itself;
        // switching the section behind it would leave it open.
        if (QApplication::activeModalWidget())
            return false;
        return consume([this] { m_state.goSection(HomeSection::Files); });
    case Qt::Key_Left:
        if (!alt)
            return false;
        return consume([this] { fireAndForget(m_state.goBack()); });
    case Qt::Key_Right:
        if (!alt)
            return false;
        return consume([this] { fireAndForget(m_state.goForward()); });
    case Qt::Key_R:
        if (!alt)
            return false;
        return consume([this] { fireAndForget(m_state.reload()); });
    case Qt::Key_F:
        if (!ctrl)
            return false;
        return consume([this] {
            if (m_searchBox && m_searchBox->isVisible()) {
                m_searchBox->setFocus(Qt::ShortcutFocusReason);
                m_searchBox->selectAll();
            }
        });
    default:
        return false;
    }
}

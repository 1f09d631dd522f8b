#include "state/app_state.h"
#include "transfers/queue_keeper.h"

AppState::AppState(ConfigStore configStore, std::shared_ptr<PreferenceStore> prefs, QObject *parent)
    : QObject(parent)
    , m_configStore(std::move(configStore))
    , m_serverFile(m_configStore.path())
    , m_prefs(std::move(prefs))
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDebounce);
}

AppState::~AppState()
{
    // Requests still in flight end now, while every member is still alive for their coroutines;
    // nobody is told.
    blockSignals(true);
    m_searchTimer.stop();
    endSession();
}

void AppState::notify()
{
    emit changed();
}

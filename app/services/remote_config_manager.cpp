#include "services/remote_config_manager.h"

#include <QtGlobal>

void RemoteConfigManager::initializeAndCheck(QWidget *context)
{
    // No backend yet: no configuration can block the app or define a dialog.
    Q_UNUSED(context);
}

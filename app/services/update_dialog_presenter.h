#pragma once

#include "services/app_version_info.h"

class QWidget;

// Shows the update dialog for the update service, which knows no screen. The
// shell installs the dialog's implementation at start-up.
class UpdateDialogPresenter
{
public:
    virtual ~UpdateDialogPresenter() = default;
    // Opens the dialog offering info above context; forced makes it modal
    // without a way out. Returns at once. When the dialog goes, by whatever
    // means, the presenter calls AppUpdateService::updateDialogClosed.
    virtual void showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced) = 0;
    // Closes the dialog it opened, if it is still open (never another route).
    virtual void closeUpdateDialog() {}
};

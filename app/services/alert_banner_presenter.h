#pragma once

#include <QString>

// Shows an administrators' alert as the banner at the top of the window, for
// the realtime channel, which knows no screen. The shell installs the
// banner's implementation at start-up; until then alerts show no banner.
class AlertBannerPresenter
{
public:
    virtual ~AlertBannerPresenter() = default;
    // Replaces any banner shown by one with this message and title.
    virtual void showBanner(const QString &message, const QString &title) = 0;

    static AlertBannerPresenter *installed() { return s_installed; }
    static void install(AlertBannerPresenter *presenter) { s_installed = presenter; }

private:
    static inline AlertBannerPresenter *s_installed = nullptr;
};

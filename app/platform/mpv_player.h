#pragma once

#include "platform/media_player.h"

#include <QPointer>

class MpvCore;
class MpvVideoSurface;
class SleepInhibitor;

// The media player on libmpv: opened paused, kept open at the end (later
// seeks still work), exact seeks. Deleting it stops its streams at once and
// leaves the core to shut down on its own without blocking the UI loop.
// Playback keeps the computer awake.
class MpvPlayer : public MediaPlayer
{
    Q_OBJECT
public:
    // None when libmpv is not loaded or cannot make a core.
    static std::unique_ptr<MpvPlayer> create();
    ~MpvPlayer() override;

    State state() const override { return m_state; }
    QCoro::Task<bool> open(QString localPath) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QWidget *createVideoSurface(QWidget *parent) override;

    // How long an open may take before it counts as not ready. With a video
    // surface, the open first waits (as long again at most) for its render
    // context: without one mpv would play no video.
    static constexpr int kOpenTimeoutMs = 10000;

private:
    explicit MpvPlayer(MpvCore *core);
    void setPlaying(bool playing);

    QPointer<MpvCore> m_core;
    QPointer<MpvVideoSurface> m_surface;
    SleepInhibitor *m_inhibitor;
    State m_state;
    bool m_paused = true;
};

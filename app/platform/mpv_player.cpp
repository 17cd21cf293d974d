/*
 * Plays a local file by turning awaitable calls into mpv commands and the core's signals into
 * player state. Position, duration and playing change only when the core reports them, so play,
 * pause and seek never write m_state themselves. A surface made before open is waited for there,
 * so that its render context exists when the file loads.
 */
#include "platform/mpv_player.h"

#include "platform/detached_task.h"
#include "platform/mpv_core.h"
#include "platform/mpv_video_surface.h"
#include "platform/sleep_inhibitor.h"

#include <QFileInfo>

#include <chrono>
#include <cmath>

std::unique_ptr<MpvPlayer> MpvPlayer::create()
{
    MpvCore *core = MpvCore::create();
    if (!core)
        return nullptr;
    return std::unique_ptr<MpvPlayer>(new MpvPlayer(core));
}

MpvPlayer::MpvPlayer(MpvCore *core)
    : m_core(core)
    , m_inhibitor(new SleepInhibitor(QStringLiteral("Playing a video"), this))
{
    // Seconds are rounded to whole milliseconds: 12.3456 becomes 12346.
    connect(core, &MpvCore::timePositionChanged, this, [this](double seconds) {
        m_state.positionMs = std::llround(seconds * 1000);
        emit positionChanged(m_state.positionMs);
    });
    connect(core, &MpvCore::durationChanged, this, [this](double seconds) {
        m_state.durationMs = std::llround(seconds * 1000);
        emit durationChanged(m_state.durationMs);
    });
    connect(core, &MpvCore::pauseChanged, this, [this](bool paused) {
        m_paused = paused;
        setPlaying(!paused);
    });
}

MpvPlayer::~MpvPlayer()
{
    m_inhibitor->setActive(false);
    if (m_core) {
        // The signals are cut first, so nothing the core emits while shutting down runs a handler
        // on a player that is being destroyed.
        disconnect(m_core, nullptr, this, nullptr);
        m_core->shutDown();
    }
}

void MpvPlayer::setPlaying(bool playing)
{
    // This comes before the early return, so the inhibitor follows each report even when the
    // playing state is unchanged.
    m_inhibitor->setActive(playing);
    if (m_state.playing == playing)
        return;
    m_state.playing = playing;
    emit playingChanged(playing);
}

QCoro::Task<bool> MpvPlayer::open(QString localPath)
{
    // The player can be deleted while this coroutine is suspended. The pointer is then null, and
    // it is tested before any member is read again.
    QPointer<MpvPlayer> self(this);
    if (!m_core)
        co_return false;
    // A context that already exists has sent its signal, so waiting would only run into the
    // timeout. A timeout here does not end the open; the file is still loaded.
    if (m_surface && !m_surface->hasRenderContext()) {
        co_await waitForSignalOf(m_surface.data(), &MpvVideoSurface::renderContextReady,
                                 std::chrono::milliseconds(kOpenTimeoutMs));
        if (!self || !m_core)
            co_return false;
    }
    // Loaded or failed: whichever the core says first.
    auto loaded = Completion::create();
    // Connected before the command goes out, so an early answer cannot be missed.
    QMetaObject::Connection onLoaded = connect(m_core, &MpvCore::fileLoaded, loaded.get(), &Completion::succeed);
    QMetaObject::Connection onError = connect(m_core, &MpvCore::fileEndedWithError, loaded.get(), &Completion::fail);
    const QByteArrayList command{"loadfile", QFileInfo(localPath).absoluteFilePath().toUtf8(), "replace"};
    auto request = m_core->command(command);
    // A refused command fails the open without waiting for the timeout. The weak references keep
    // this connection from extending the life of either completion.
    connect(request.get(), &Completion::done, loaded.get(),
            [loadedRef = std::weak_ptr<Completion>(loaded), requestRef = std::weak_ptr<Completion>(request)] {
                auto l = loadedRef.lock();
                auto r = requestRef.lock();
                if (l && r && !r->succeeded())
                    l->fail(r->failure());
            });
    const bool ended = co_await Completion::wait(loaded, std::chrono::milliseconds(kOpenTimeoutMs));
    QObject::disconnect(onLoaded);
    QObject::disconnect(onError);
    co_return self && ended && loaded->succeeded();
}

QCoro::Task<> MpvPlayer::play()
{
    if (!m_core)
        co_return;
    co_await Completion::wait(m_core->setFlag("pause", false));
}

QCoro::Task<> MpvPlayer::pause()
{
    if (!m_core)
        co_return;
    co_await Completion::wait(m_core->setFlag("pause", true));
}

QCoro::Task<> MpvPlayer::seek(qint64 positionMs)
{
    if (!m_core)
        co_return;
    // Seconds with a dot whatever the locale.
    const QByteArrayList command{"seek", QByteArray::number(positionMs / 1000.0, 'f', 3), "absolute+exact"};
    co_await Completion::wait(m_core->command(command));
}

QWidget *MpvPlayer::createVideoSurface(QWidget *parent)
{
    m_surface = new MpvVideoSurface(m_core, parent);
    return m_surface;
}

#pragma once

#include "platform/completion.h"
#include "platform/mpv_video_surface.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

// The functions of the libmpv that start-up loaded, resolved once; the
// types come from libmpv's headers, the code from the loaded library.
struct MpvApi
{
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_set_property_async) setPropertyAsync = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_render_context_create) renderContextCreate = nullptr;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback = nullptr;
    decltype(&::mpv_render_context_render) renderContextRender = nullptr;
    decltype(&::mpv_render_context_free) renderContextFree = nullptr;

    // None when libmpv is not loaded or lacks one of them.
    static const MpvApi *get();
};


// One mpv core: its options, its events drained on the UI loop after the
// wakeup callback, and replies to asynchronous requests as completions.
// It outlives its player: shutDown() frees the render context, asks the
// core to quit and destroys it once the core has shut down, without
// blocking the UI loop, then deletes itself.
class MpvCore : public QObject
{
    Q_OBJECT
public:
    static MpvCore *create(); // null when libmpv cannot make a core
    ~MpvCore() override;

    const MpvApi &api() const { return *m_api; }
    mpv_handle *handle() const { return m_handle; }

    // Completes when the core has answered: succeeded or failed with its error.
    std::shared_ptr<Completion> command(const QByteArrayList &arguments);
    std::shared_ptr<Completion> setFlag(const char *name, bool value);

    void setSurface(MpvVideoSurface *surface) { m_surface = surface; }
    void shutDown();
    bool isShuttingDown() const { return m_shuttingDown; }

    // Cores made and not yet destroyed, for tests of the teardown.
    static int liveCount();

signals:
    void fileLoaded();
    void fileEndedWithError(QString error);
    void timePositionChanged(double seconds);
    void pauseChanged(bool paused);
    void durationChanged(double seconds);

private:
    MpvCore(const MpvApi *api, mpv_handle *handle);
    static void wakeup(void *core);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    std::shared_ptr<Completion> track(quint64 id, int status);
    void destroyNow();
    void destroyHandle();

    const MpvApi *m_api;
    mpv_handle *m_handle;
    std::atomic_bool m_drainQueued{false};
    quint64 m_nextReplyId = 1;
    QHash<quint64, std::shared_ptr<Completion>> m_pending;
    QPointer<MpvVideoSurface> m_surface;
    bool m_shuttingDown = false;
};

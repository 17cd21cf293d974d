#include "platform/mpv_core.h"

#include "platform/mpv_library.h"
#include "platform/mpv_video_surface.h"

#include <QTimer>

#include <vector>

namespace {
std::atomic_int g_liveCores{0};

enum ObservedProperty : quint64 { TimePos = 1, Pause, Duration };

// How long a core may take to shut down after its quit before it is
// destroyed regardless.
constexpr int kShutdownGraceMs = 3000;
} // namespace

const MpvApi *MpvApi::get()
{
    static const std::unique_ptr<MpvApi> api = []() -> std::unique_ptr<MpvApi> {
        if (!MpvLibrary::isLoaded() && !MpvLibrary::load().ok)
            return nullptr;
        auto a = std::make_unique<MpvApi>();
        bool complete = true;
        auto resolve = [&complete](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(MpvLibrary::resolve(name));
            complete = complete && function;
        };
        resolve(a->create, "mpv_create");
        resolve(a->initialize, "mpv_initialize");
        resolve(a->terminateDestroy, "mpv_terminate_destroy");
        resolve(a->setOptionString, "mpv_set_option_string");
        resolve(a->commandAsync, "mpv_command_async");
        resolve(a->setPropertyAsync, "mpv_set_property_async");
        resolve(a->observeProperty, "mpv_observe_property");
        resolve(a->waitEvent, "mpv_wait_event");
        resolve(a->setWakeupCallback, "mpv_set_wakeup_callback");
        resolve(a->errorString, "mpv_error_string");
        resolve(a->renderContextCreate, "mpv_render_context_create");
        resolve(a->renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
        resolve(a->renderContextRender, "mpv_render_context_render");
        resolve(a->renderContextFree, "mpv_render_context_free");
        return complete ? std::move(a) : nullptr;
    }();
    return api.get();
}

MpvCore *MpvCore::create()
{
    const MpvApi *api = MpvApi::get();
    if (!api)
        return nullptr;
    mpv_handle *handle = api->create();
    if (!handle)
        return nullptr;
    // Frames go only to our render context; nothing of mpv's own interface,
    // and the file stays open at its end so later seeks still work.
    const std::pair<const char *, const char *> options[] = {
        {"vo", "libmpv"},         {"pause", "yes"},        {"keep-open", "yes"},
        {"hr-seek", "yes"},       {"osc", "no"},           {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"}, {"config", "no"},     {"terminal", "no"},
        {"idle", "yes"},          {"audio-display", "no"},
    };
    for (const auto &[name, value] : options)
        api->setOptionString(handle, name, value);
    if (api->initialize(handle) < 0) {
        api->terminateDestroy(handle);
        return nullptr;
    }
    auto *core = new MpvCore(api, handle);
    api->observeProperty(handle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    api->observeProperty(handle, Pause, "pause", MPV_FORMAT_FLAG);
    api->observeProperty(handle, Duration, "duration", MPV_FORMAT_DOUBLE);
    api->setWakeupCallback(handle, &MpvCore::wakeup, core);
    return core;
}

MpvCore::MpvCore(const MpvApi *api, mpv_handle *handle)
    : m_api(api)
    , m_handle(handle)
{
    ++g_liveCores;
}

MpvCore::~MpvCore()
{
    destroyHandle();
}

int MpvCore::liveCount()
{
    return g_liveCores.load();
}

void MpvCore::wakeup(void *core)
{
    // Called on an mpv thread: only queue one drain on the UI loop.
    auto *self = static_cast<MpvCore *>(core);
    if (!self->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(self, &MpvCore::drainEvents, Qt::QueuedConnection);
}

void MpvCore::drainEvents()
{
    m_drainQueued = false;
    while (m_handle) {
        const mpv_event *event = m_api->waitEvent(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_SHUTDOWN) {
            if (m_shuttingDown)
                QTimer::singleShot(0, this, &MpvCore::destroyNow);
            break;
        }
        handleEvent(*event);
    }
}

void MpvCore::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (auto completion = m_pending.take(event.reply_userdata)) {
            if (event.error < 0)
                completion->fail(QString::fromUtf8(m_api->errorString(event.error)));
            else
                completion->succeed();
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        if (!m_shuttingDown)
            emit fileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end && end->reason == MPV_END_FILE_REASON_ERROR && !m_shuttingDown)
            emit fileEndedWithError(QString::fromUtf8(m_api->errorString(end->error)));
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        if (m_shuttingDown)
            break;
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        if (event.reply_userdata == Pause && property->format == MPV_FORMAT_FLAG)
            emit pauseChanged(*static_cast<int *>(property->data) != 0);
        else if (property->format == MPV_FORMAT_DOUBLE) {
            const double value = *static_cast<double *>(property->data);
            if (event.reply_userdata == TimePos)
                emit timePositionChanged(value);
            else if (event.reply_userdata == Duration)
                emit durationChanged(value);
        }
        break;
    }
    default:
        break;
    }
}

std::shared_ptr<Completion> MpvCore::track(quint64 id, int status)
{
    auto completion = Completion::create();
    if (status < 0)
        completion->fail(QString::fromUtf8(m_api->errorString(status)));
    else
        m_pending.insert(id, completion);
    return completion;
}

std::shared_ptr<Completion> MpvCore::command(const QByteArrayList &arguments)
{
    if (!m_handle || m_shuttingDown) {
        auto completion = Completion::create();
        completion->fail(QStringLiteral("the player is closed"));
        return completion;
    }
    std::vector<const char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    const quint64 id = m_nextReplyId++;
    return track(id, m_api->commandAsync(m_handle, id, argv.data()));
}

std::shared_ptr<Completion> MpvCore::setFlag(const char *name, bool value)
{
    if (!m_handle || m_shuttingDown) {
        auto completion = Completion::create();
        completion->fail(QStringLiteral("the player is closed"));
        return completion;
    }
    int flag = value ? 1 : 0;
    const quint64 id = m_nextReplyId++;
    return track(id, m_api->setPropertyAsync(m_handle, id, name, MPV_FORMAT_FLAG, &flag));
}

void MpvCore::shutDown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    // The render context goes before the core, with its GL context current.
    if (m_surface)
        m_surface->releaseRenderContext();
    const auto pending = std::exchange(m_pending, {});
    for (const auto &completion : pending)
        completion->fail(QStringLiteral("the player is closed"));
    const char *quit[] = {"quit", nullptr};
    if (m_api->commandAsync(m_handle, 0, quit) < 0) {
        QTimer::singleShot(0, this, &MpvCore::destroyNow);
        return;
    }
    QTimer::singleShot(kShutdownGraceMs, this, &MpvCore::destroyNow);
}

void MpvCore::destroyNow()
{
    destroyHandle();
    deleteLater();
}

void MpvCore::destroyHandle()
{
    if (!m_handle)
        return;
    if (m_surface)
        m_surface->releaseRenderContext();
    m_api->setWakeupCallback(m_handle, nullptr, nullptr);
    m_api->terminateDestroy(m_handle);
    m_handle = nullptr;
    --g_liveCores;
}
